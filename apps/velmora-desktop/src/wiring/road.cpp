#include "wiring/road.hpp"

#include "projection/project_projection.hpp"
#include "projection/timeline_index.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "wiring/editor_session_handlers.hpp"
#include "wiring/graph_editor_handlers.hpp"
#include "wiring/inspector_wiring.hpp"
#include "wiring/library_drop_handlers.hpp"
#include "wiring/preview_handlers.hpp"
#include "wiring/project_handlers.hpp"
#include "wiring/qt_ui_port.hpp"
#include "wiring/timeline_edit_handlers.hpp"
#include "wiring/timeline_select_handlers.hpp"
#include "wiring/transport_handlers.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::ui {
namespace {

constexpr std::string_view kEngineLog = "velmora_desktop::wire_engine";

// The worker's view of the drafts store.
class StorageDrafts final : public worker::Drafts {
 public:
  explicit StorageDrafts(session::DraftsRoot drafts) : drafts_(std::move(drafts)) {}

  std::expected<std::filesystem::path, std::string> create() override {
    if (drafts_.root.empty()) {
      auto made = storage::create();
      if (!made) return std::unexpected(made.error().message());
      return *made;
    }
    auto slot = storage::create_slot_in_root(drafts_.root);
    if (!slot) return std::unexpected(slot.error().message());
    return slot->project_path;
  }
  void write_meta(const std::filesystem::path& project_file, const std::string& name) override {
    if (drafts_.root.empty()) {
      storage::write_meta(project_file, name);
    } else {
      (void)storage::write_meta_in_root(drafts_.root, project_file, name);
    }
  }
  std::expected<void, std::string> remove(const std::filesystem::path& project_file) override {
    if (drafts_.root.empty()) {
      storage::delete_draft(project_file);
    } else {
      storage::delete_in_root(drafts_.root, project_file);
    }
    return {};
  }

 private:
  session::DraftsRoot drafts_;
};

}  // namespace

std::expected<EngineHandles, std::string> start_road(GlobalHolder& globals, const RoadOptions& options) {
  EngineHandles handles;
  handles.interaction_gate = std::make_shared<InteractionGate>();

  worker::WorkerStart start;
  start.history_depth = 100;
  start.make_renderer = options.make_renderer;
  // Without the table every edit request would be dropped unanswered.
  start.handlers = worker::edit_handlers();
  start.sink.ui =
      std::make_shared<QtUiPort>(globals, UiLoopGate::open_on_application(), [](const worker::Projection& projection) {
        projection::Project records =
            projection::project_to_ui(projection.project, projection.generator_sizes, projection.missing_media);
        // The drag and selection answers read an index of these rows: made
        // here, so the first pointer move after an edit does not pay for it.
        (void)projection::TimelineIndex::of(records.sequence);
        return records;
      });
  start.drafts = std::make_shared<StorageDrafts>(options.drafts);
  // Made before the preview worker so the proxy worker, which starts first,
  // can hold it; filled as soon as the preview worker runs.
  auto preview_slot = std::make_shared<PreviewSlot>();
  auto spawned = worker::PreviewWorker::spawn(std::move(start));
  if (!spawned) return std::unexpected(spawned.error());
  handles.preview_worker = std::move(*spawned);
  preview_slot->fill(handles.preview_worker->handle());
  core::log::debug(kEngineLog, "engine session ready",
                   {{"duration_ticks", handles.preview_worker->session().duration_ticks}});

  const worker::WorkerHandle worker = handles.preview_worker->handle();
  install_editor_session_handlers(
      globals, worker, {.gate = handles.interaction_gate, .scale = options.scale, .dialogs = options.dialogs});
  install_timeline_edit_handlers(globals, worker);
  ProjectHandlersContext project{.drafts = options.drafts, .quit = options.quit, .dialogs = options.dialogs};
  if (!options.export_default.empty()) project.export_default = options.export_default;
  install_project_handlers(globals, worker, project);
  wire_inspector(globals, worker);
  install_graph_editor_handlers(globals, worker);
  install_transport_handlers(globals, handles.interaction_gate);
  // Empty until their catalogue workers fill them; only handlers keep them.
  const CatalogRegistries registries;
  install_library_drop_handlers(globals, worker, registries);
  install_clip_lut_handlers(globals, worker, registries.luts, options.dialogs);
  install_timeline_select_handlers(globals);
  install_preview_handlers(globals, worker);
  return handles;
}

bool stop_road(EngineHandles handles, std::chrono::milliseconds budget) {
  if (!handles.preview_worker) return true;
  const bool ended = handles.preview_worker->shutdown(budget);
  if (!ended) core::log::error(kEngineLog, "worker threads did not end in time");
  return ended;
}

}  // namespace velmora::ui
