#include "wiring/road.hpp"

#include <thread>

#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"

#include "projection/project_projection.hpp"
#include "projection/timeline_index.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/storage/layout.hpp"
#include "wiring/cache_registry.hpp"
#include "wiring/catalog_registries.hpp"
#include "wiring/editor_session_handlers.hpp"
#include "wiring/graph_editor_handlers.hpp"
#include "wiring/inspector_wiring.hpp"
#include "wiring/library_drop_handlers.hpp"
#include "wiring/preview_handlers.hpp"
#include "wiring/project_handlers.hpp"
#include "wiring/qt_ui_port.hpp"
#include "wiring/strip_handlers.hpp"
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

media::proxy::ProxyReport proxy_report(std::shared_ptr<PreviewSlot> slot) {
  return [slot = std::move(slot)](std::uint64_t media, const std::string& source, const std::filesystem::path& proxy) {
    std::optional<worker::WorkerHandle> handle = slot->handle();
    if (!handle) {
      core::log::error(kEngineLog, "proxy finished before the preview worker wired up", {{"media_id", media}});
      return;
    }
    handle->send(worker::msg::BindProxy{media, source, proxy});
  };
}

namespace {

// Start-up's first half: audio, the picture and proxy workers, and the
// preview worker's thread, which builds its engine (with the GPU context).
struct RoadLaunch {
  EngineHandles handles;
  worker::StartingPreviewWorker preview;
  std::shared_ptr<UiLoopGate> loop;
};

std::expected<RoadLaunch, std::string> launch_road(GlobalHolder& globals, const RoadOptions& options) {
  EngineHandles handles;
  // Playback first: it never fails start-up, it only falls back to wall time.
  handles.audio_system = std::make_unique<media::AudioSystem>(media::AudioSystem::start(options.audio_device));
  handles.interaction_gate = std::make_shared<InteractionGate>();
  const std::shared_ptr<UiLoopGate> loop = UiLoopGate::open_on_application();

  // The picture workers hold back while the user plays or scrubs.
  const media::HoldBack hold_back = [gate = handles.interaction_gate] {
    return gate->busy(InteractionGate::Clock::now());
  };
  const std::shared_ptr<media::ThumbPort> thumb_port = make_thumb_port(globals, loop);
  auto thumbs = media::ThumbnailWorker::spawn(thumb_port, hold_back);
  if (!thumbs) return std::unexpected(thumbs.error());
  handles.thumbnail_worker = std::move(*thumbs);
  auto strips = media::StripWorker::spawn(make_strip_port(globals, loop), hold_back);
  if (!strips) return std::unexpected(strips.error());
  handles.strip_worker = std::move(*strips);
  // Made before the proxy worker, which must start before the preview worker;
  // filled once the preview worker runs.
  handles.preview_slot = std::make_shared<PreviewSlot>();

  std::optional<core::Sender<worker::ProxyMsg>> proxies;
  if (options.storage) {
    media::proxy::ProxyEnv env;
    env.gate = handles.interaction_gate;
    env.storage = options.storage;
    env.report = proxy_report(handles.preview_slot);
    auto proxy = media::proxy::ProxyWorker::spawn(std::move(env));
    if (!proxy) return std::unexpected(proxy.error());
    handles.proxy_worker = std::move(*proxy);
    proxies = handles.proxy_worker->sender();
  }

  worker::WorkerStart start;
  start.history_depth = 100;
  start.make_renderer = options.make_renderer;
  // Without the table every edit request would be dropped unanswered.
  start.handlers = worker::edit_handlers();
  start.sink.ui = std::make_shared<QtUiPort>(globals, loop, [](const worker::Projection& projection) {
    projection::Project records = projection::project_to_ui(projection.project, projection.generator_sizes,
                                                            projection.missing_media, library_thumbnail);
    // The drag and selection answers read an index of these rows: made
    // here, so the first pointer move after an edit does not pay for it.
    (void)projection::TimelineIndex::of(records.sequence);
    return records;
  });
  start.sink.thumbs = handles.thumbnail_worker->handle();
  start.sink.strips = handles.strip_worker->handle();
  start.sink.forget_thumbnail = [thumb_port](models::MediaId media) {
    if (auto posted = thumb_port->post_forget(media.value()); !posted) {
      core::log::error(media::kThumbTarget, "failed to evict thumbnail on delete: " + posted.error(),
                       {{"media_id", media.value()}});
    }
  };
  start.sink.audio = handles.audio_system->handle();
  start.sink.proxies = std::move(proxies);
  start.drafts = std::make_shared<StorageDrafts>(options.drafts);
  auto starting = worker::PreviewWorker::launch(std::move(start));
  if (!starting) return std::unexpected(starting.error());
  return RoadLaunch{std::move(handles), std::move(*starting), loop};
}

// The second half: waits for the preview worker's start-up reply, then the
// download cache and registry and every handler.
std::expected<EngineHandles, std::string> finish_road(GlobalHolder& globals, const RoadOptions& options,
                                                      RoadLaunch launched) {
  EngineHandles handles = std::move(launched.handles);
  const std::shared_ptr<UiLoopGate> loop = std::move(launched.loop);
  auto spawned = std::move(launched.preview).wait();
  if (!spawned) return std::unexpected(spawned.error());
  handles.preview_worker = std::move(*spawned);
  handles.preview_slot->fill(handles.preview_worker->handle());
  core::log::debug(kEngineLog, "engine session ready",
                   {{"duration_ticks", handles.preview_worker->session().duration_ticks}});
  const worker::WorkerHandle worker = handles.preview_worker->handle();

  if (options.storage) {
    storage::UserFolders folders = storage::user_folders();
    if (!options.drafts.root.empty()) folders.drafts_root = options.drafts.root;
    auto downloads = start_download_cache(*options.storage, options.download_quota_bytes, folders.drafts_root);
    if (!downloads) return std::unexpected(downloads.error());
    handles.download_cache = std::move(*downloads);
    const WeakGlobal<EditorStore> alive = globals.as_weak<EditorStore>();
    auto registry = build_cache_registry({
        .worker = preview_worker_port(worker),
        .layout = *options.storage,
        .ui_thread = std::this_thread::get_id(),
        .ui = ui_dispatcher(loop, [alive] { return alive.upgrade() != nullptr; }),
        .ui_caches = picture_caches(),
        .downloads = handles.download_cache,
        .operation_gate = std::make_shared<storage::OperationGate>(),
        .folders = folders,
        .settings = settings_file_access(),
    });
    if (!registry) return std::unexpected(registry.error());
    handles.cache_registry.emplace(std::move(*registry));
  }

  const worker::AudioHandle audio = handles.audio_system->handle();
  install_editor_session_handlers(
      globals, worker,
      {.gate = handles.interaction_gate, .audio = audio, .scale = options.scale, .dialogs = options.dialogs});
  install_timeline_edit_handlers(globals, worker);
  ProjectHandlersContext project{.drafts = options.drafts, .quit = options.quit, .dialogs = options.dialogs};
  if (!options.export_default.empty()) project.export_default = options.export_default;
  install_project_handlers(globals, worker, project);
  handles.font_families = wire_inspector(globals, worker);
  install_graph_editor_handlers(globals, worker);
  install_transport_handlers(globals, handles.interaction_gate, audio);
  // Empty until their catalogue workers fill them; only handlers keep them.
  const CatalogRegistries registries;
  install_library_drop_handlers(globals, worker, registries);
  install_clip_lut_handlers(globals, worker, registries.luts, options.dialogs);
  install_timeline_select_handlers(globals);
  install_preview_handlers(globals, worker);
  install_strip_handlers(globals, handles.strip_worker->handle());
  return handles;
}

}  // namespace

std::expected<EngineHandles, std::string> start_road(GlobalHolder& globals, const RoadOptions& options) {
  auto launched = launch_road(globals, options);
  if (!launched) return std::unexpected(launched.error());
  return finish_road(globals, options, std::move(*launched));
}

bool stop_road(EngineHandles handles, std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  const auto left = [&] {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                    std::chrono::milliseconds(1));
  };
  bool ended = true;
  // The slot's handle would keep the preview worker's channel open.
  if (handles.preview_slot) handles.preview_slot->clear();
  if (handles.proxy_worker) ended = handles.proxy_worker->shutdown(deadline) && ended;
  handles.cache_registry.reset();
  // The preview worker holds the picture workers' senders, so it goes before them.
  if (handles.preview_worker) ended = handles.preview_worker->shutdown(left()) && ended;
  if (handles.thumbnail_worker) ended = handles.thumbnail_worker->shutdown(left()) && ended;
  if (handles.strip_worker) ended = handles.strip_worker->shutdown(left()) && ended;
  if (handles.font_families) ended = handles.font_families->stop(deadline) && ended;
  // Stops the output and joins it and the mixer (both end within a period).
  handles.audio_system.reset();
  if (!ended) core::log::error(kEngineLog, "worker threads did not end in time");
  return ended;
}

}  // namespace velmora::ui
