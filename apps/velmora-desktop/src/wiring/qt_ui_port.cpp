#include "wiring/qt_ui_port.hpp"

#include <filesystem>
#include <limits>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/storage/drafts.hpp"

namespace velmora::ui {

namespace {

// A task that runs `apply` on the global only while it still exists.
template <class G, class F>
std::function<void()> guarded(const QPointer<G>& target, F apply) {
  return [target, apply = std::move(apply)]() mutable {
    G* global = target.data();
    if (global != nullptr) apply(*global);
  };
}

int saturating_increment(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }

}  // namespace

QImage image_from_frame(const worker::PreviewFrame& frame) {
  // A frame whose bytes fall short of its size would be read past its end.
  if (!frame.pixels || frame.pixels->size() < frame.byte_size()) return {};
  return image_over_pixels(frame.pixels, frame.pixels->data(), frame.width, frame.height,
                           QImage::Format_RGBA8888_Premultiplied);
}

std::string project_display_name(const worker::Projection& projection) {
  if (!projection.has_project_file) return projection.file_stem;
  // Every draft's file has the same name, so its stem says nothing: the
  // draft's own name is in the meta file beside it.
  const std::filesystem::path file(projection.project_file_path);
  if (file.filename() == storage::kProjectFileName) return storage::read_name(file.parent_path());
  return projection.file_stem;
}

ProjectRecords project_records(const worker::Projection& projection, const ProjectBuilder& build_project) {
  ProjectRecords records;
  records.project = face_of(build_project ? build_project(projection) : projection::Project{});
  records.missing_media_count = worker::clamp_ui_count(projection.missing_media.size());
  records.can_undo = projection.can_undo;
  records.can_redo = projection.can_redo;
  records.project_dirty = projection.project_dirty;
  records.has_project_file = projection.has_project_file;
  records.project_name = QString::fromStdString(project_display_name(projection));
  records.project_file_path = QString::fromStdString(projection.project_file_path);
  return records;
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

QtUiPort::QtUiPort(const GlobalHolder& holder, std::shared_ptr<UiLoopGate> gate, ProjectBuilder build_project)
    : editor_(&holder.get<EditorStore>()),
      preview_(&holder.get<PreviewStore>()),
      export_(&holder.get<ExportBackend>()),
      gate_(std::move(gate)),
      build_project_(std::move(build_project)) {}

worker::PostResult QtUiPort::post_projection(worker::Projection projection) {
  // The records are built here, on the worker thread; the UI thread only
  // swaps them in.
  auto records = std::make_shared<const ProjectRecords>(project_records(projection, build_project_));
  return gate_->post(guarded(editor_, [records](EditorStore& editor) { editor.apply_projection(*records); }));
}

worker::PostResult QtUiPort::post_session_epoch() {
  return gate_->post(guarded(editor_, [](EditorStore& editor) {
    editor.set_session_epoch(saturating_increment(editor.get_session_epoch()));
  }));
}

worker::PostResult QtUiPort::post_keyframe_commit_epoch() {
  return gate_->post(guarded(editor_, [](EditorStore& editor) {
    editor.set_keyframe_commit_epoch(worker::next_keyframe_commit_epoch(editor.get_keyframe_commit_epoch()));
  }));
}

worker::PostResult QtUiPort::post_session_error(std::string text) {
  return gate_->post(
      guarded(editor_, [text = QString::fromStdString(text)](EditorStore& editor) { editor.set_session_error(text); }));
}

worker::PostResult QtUiPort::post_preview_frame(worker::PreviewFrame frame) {
  return gate_->post(
      guarded(preview_, [image = image_from_frame(frame)](PreviewStore& preview) { preview.set_frame(image); }));
}

worker::PostResult QtUiPort::post_gesture_frames(worker::GestureImages images) {
  QImage foreground = images.foreground ? image_from_frame(*images.foreground) : QImage();
  return gate_->post(guarded(preview_, [background = image_from_frame(images.background),
                                        sprite = image_from_frame(images.sprite), foreground = std::move(foreground),
                                        has_foreground = images.foreground.has_value()](PreviewStore& preview) {
    preview.set_gesture_background(background);
    preview.set_gesture_sprite(sprite);
    preview.set_gesture_foreground(foreground);
    preview.set_gesture_has_foreground(has_foreground);
    preview.set_gesture_layers_ready(true);
  }));
}

worker::PostResult QtUiPort::post_gesture_ready_cleared() {
  return gate_->post(guarded(preview_, [](PreviewStore& preview) { preview.set_gesture_layers_ready(false); }));
}

worker::PostResult QtUiPort::post_exit_frame(worker::PreviewFrame frame, bool was_sprite) {
  return gate_->post(guarded(preview_, [image = image_from_frame(frame), was_sprite](PreviewStore& preview) {
    if (was_sprite) preview.set_gesture_layers_ready(false);
    preview.set_frame(image);
  }));
}

worker::PostResult QtUiPort::post_export_state(worker::ExportState state) {
  return gate_->post(guarded(export_, [state = std::move(state)](ExportBackend& exports) {
    exports.set_running(state.running);
    exports.set_frames_done(worker::clamp_ui_count(state.frames_done));
    exports.set_frames_total(worker::clamp_ui_count(state.frames_total));
    exports.set_progress(worker::export_progress(state));
    exports.set_done(state.done);
    exports.set_failed(state.failed);
    exports.set_status_text(QString::fromStdString(state.status_text));
  }));
}

}  // namespace velmora::ui
