#include "wiring/desktop_drops.hpp"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

#include "projection/library_keys.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ui {
namespace {

// Local file paths of a drag, in order; other URLs are not files to import.
std::vector<std::string> local_files(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  return files;
}

std::optional<projection::DropTarget> timeline_target_at(const GlobalHolder& globals, QPointF point) {
  const auto& state = globals.get<AppState>();
  const auto& timeline = globals.get<TimelineStore>();
  const auto& view = globals.get<TimelineViewState>();
  const projection::DropTargetInputs inputs{.launch_screen_open = state.get_launch_screen_open(),
                                            .preview_maximized = state.get_preview_maximized(),
                                            .drop_x = static_cast<float>(state.get_timeline_drop_x()),
                                            .drop_y = static_cast<float>(state.get_timeline_drop_y()),
                                            .drop_width = static_cast<float>(state.get_timeline_drop_width()),
                                            .drop_height = static_cast<float>(state.get_timeline_drop_height()),
                                            .lane_height = static_cast<float>(state.get_timeline_lane_height()),
                                            .zoom = timeline.get_zoom(),
                                            .viewport_x = static_cast<float>(view.get_viewport_x()),
                                            .viewport_y = static_cast<float>(view.get_viewport_y()),
                                            .origin_x = static_cast<float>(state.get_timeline_origin_x()),
                                            .origin_y = static_cast<float>(state.get_timeline_origin_y())};
  return projection::os_drop_timeline_target(inputs, static_cast<float>(point.x()), static_cast<float>(point.y()));
}

}  // namespace

DesktopDropFilter::DesktopDropFilter(GlobalHolder& globals, worker::WorkerHandle worker, QObject* parent)
    : QObject(parent), globals_(globals), worker_(std::move(worker)) {}

void DesktopDropFilter::hover_ended() {
  auto& state = globals_.get<AppState>();
  state.set_os_drop_active(false);
  state.set_os_drop_file_count(0);
  state.set_os_drop_x(-1);
  state.set_os_drop_y(-1);
}

bool DesktopDropFilter::eventFilter(QObject* watched, QEvent* event) {
  auto& state = globals_.get<AppState>();
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      const auto files = local_files(enter->mimeData());
      if (files.empty()) return QObject::eventFilter(watched, event);
      int visual = 0;
      int audio = 0;
      for (const auto& file : files) {
        if (!projection::media_extension_supported(file)) continue;
        (projection::audio_extension(file) ? audio : visual) += 1;
      }
      if (visual + audio > 0) {
        state.set_os_drop_active(true);
        state.set_os_drop_file_count(visual + audio);
        state.set_os_drop_track_kind(visual == 0 ? 1 : 0);
        state.set_os_drop_x(enter->position().x());
        state.set_os_drop_y(enter->position().y());
      }
      enter->acceptProposedAction();
      return true;
    }
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      if (local_files(move->mimeData()).empty()) return QObject::eventFilter(watched, event);
      if (state.get_os_drop_active()) {
        state.set_os_drop_x(move->position().x());
        state.set_os_drop_y(move->position().y());
      }
      move->acceptProposedAction();
      return true;
    }
    case QEvent::DragLeave: hover_ended(); return QObject::eventFilter(watched, event);
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const auto files = local_files(drop->mimeData());
      if (files.empty()) return QObject::eventFilter(watched, event);
      hover_ended();
      worker::msg::DropFiles request;
      for (const auto& file : files) {
        if (!projection::media_extension_supported(file)) {
          core::log::warn("velmora_desktop::wire_engine", "ignored unsupported dropped file", {{"path", file}});
          continue;
        }
        request.paths.emplace_back(file);
      }
      drop->acceptProposedAction();
      if (request.paths.empty()) return true;
      if (auto target = timeline_target_at(globals_, drop->position())) {
        request.target = worker::msg::DropTarget{.row = target->track_index, .tick = target->tick};
      }
      worker_.send(std::move(request));
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

void install_desktop_drops(QObject& window, GlobalHolder& globals, const worker::WorkerHandle& worker) {
  window.installEventFilter(new DesktopDropFilter(globals, worker, &window));
}

}  // namespace velmora::ui
