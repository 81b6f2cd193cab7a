#include "wiring/qt_ui_port.hpp"

#include <limits>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

namespace {

void release_shared_pixels(void* info) { delete static_cast<std::shared_ptr<const worker::PixelBytes>*>(info); }

int saturating_increment(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }

}  // namespace

QImage image_from_frame(const worker::PreviewFrame& frame) {
  if (!frame.pixels || frame.width == 0 || frame.height == 0 || frame.pixels->size() < frame.byte_size() ||
      frame.width > static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4) ||
      frame.height > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int width = static_cast<int>(frame.width);
  const int height = static_cast<int>(frame.height);
  // The const-data constructor makes the image read-only: a writer would get
  // its own copy, never touch the shared bytes.
  const uchar* data = frame.pixels->data();
  return {data,
          width,
          height,
          static_cast<qsizetype>(width) * 4,
          QImage::Format_RGBA8888_Premultiplied,
          &release_shared_pixels,
          new std::shared_ptr<const worker::PixelBytes>(frame.pixels)};
}

std::shared_ptr<UiLoopGate> UiLoopGate::open_on_application() {
  auto gate = std::make_shared<UiLoopGate>();
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return gate;
  gate->application_ = application;
  gate->open_ = true;
  const std::weak_ptr<UiLoopGate> weak = gate;
  const auto close_gate = [weak] {
    if (auto strong = weak.lock()) strong->close();
  };
  QObject::connect(application, &QCoreApplication::aboutToQuit, application, close_gate);
  QObject::connect(application, &QObject::destroyed, close_gate);
  return gate;
}

void UiLoopGate::close() {
  const std::lock_guard lock(mutex_);
  open_ = false;
  application_ = nullptr;
}

worker::PostResult UiLoopGate::post(std::function<void()> task) {
  // Held while posting, so the application cannot be closed under the post.
  const std::lock_guard lock(mutex_);
  if (!open_ || application_ == nullptr || QCoreApplication::closingDown()) {
    return std::unexpected(std::string("the UI event loop has ended"));
  }
  if (!QMetaObject::invokeMethod(application_, std::move(task), Qt::QueuedConnection)) {
    return std::unexpected(std::string("the UI event loop refused the task"));
  }
  return {};
}

QtUiPort::QtUiPort(const GlobalHolder& holder, std::shared_ptr<UiLoopGate> gate)
    : editor_(&holder.get<EditorStore>()),
      preview_(&holder.get<PreviewStore>()),
      export_(&holder.get<ExportBackend>()),
      gate_(std::move(gate)) {}

worker::PostResult QtUiPort::post_projection(worker::Projection projection) {
  // The records are built here, on the worker thread; the UI thread only
  // swaps them in.
  auto records = std::make_shared<const ProjectRecords>(build_project_records(projection));
  return gate_->post([editor = editor_, records] {
    if (editor) editor->apply_projection(*records);
  });
}

worker::PostResult QtUiPort::post_session_epoch() {
  return gate_->post([editor = editor_] {
    if (editor) editor->set_session_epoch(saturating_increment(editor->get_session_epoch()));
  });
}

worker::PostResult QtUiPort::post_session_error(std::string text) {
  return gate_->post([editor = editor_, text = QString::fromStdString(text)] {
    if (editor) editor->set_session_error(text);
  });
}

worker::PostResult QtUiPort::post_preview_frame(worker::PreviewFrame frame) {
  return gate_->post([preview = preview_, image = image_from_frame(frame)] {
    if (preview) preview->set_frame(image);
  });
}

worker::PostResult QtUiPort::post_gesture_frames(worker::GestureImages images) {
  QImage foreground = images.foreground ? image_from_frame(*images.foreground) : QImage();
  return gate_->post([preview = preview_, background = image_from_frame(images.background),
                      sprite = image_from_frame(images.sprite), foreground = std::move(foreground),
                      has_foreground = images.foreground.has_value()] {
    if (!preview) return;
    preview->set_gesture_background(background);
    preview->set_gesture_sprite(sprite);
    preview->set_gesture_foreground(foreground);
    preview->set_gesture_has_foreground(has_foreground);
    preview->set_gesture_layers_ready(true);
  });
}

worker::PostResult QtUiPort::post_gesture_ready_cleared() {
  return gate_->post([preview = preview_] {
    if (preview) preview->set_gesture_layers_ready(false);
  });
}

worker::PostResult QtUiPort::post_exit_frame(worker::PreviewFrame frame, bool was_sprite) {
  return gate_->post([preview = preview_, image = image_from_frame(frame), was_sprite] {
    if (!preview) return;
    if (was_sprite) preview->set_gesture_layers_ready(false);
    preview->set_frame(image);
  });
}

worker::PostResult QtUiPort::post_export_state(worker::ExportState state) {
  return gate_->post([exports = export_, state = std::move(state)] {
    if (!exports) return;
    exports->set_running(state.running);
    exports->set_frames_done(worker::clamp_ui_count(state.frames_done));
    exports->set_frames_total(worker::clamp_ui_count(state.frames_total));
    exports->set_progress(worker::export_progress(state));
    exports->set_done(state.done);
    exports->set_failed(state.failed);
    exports->set_status_text(QString::fromStdString(state.status_text));
  });
}

}  // namespace velmora::ui
