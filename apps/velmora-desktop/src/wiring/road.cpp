#include "wiring/road.hpp"

#include <thread>

#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"

#include "projection/project_projection.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/storage/layout.hpp"
#include "wiring/audio_speed_handlers.hpp"
#include "wiring/cache_registry.hpp"
#include "wiring/editor_session_handlers.hpp"
#include "wiring/effect_handlers.hpp"
#include "wiring/project_handlers.hpp"
#include "wiring/qt_ui_port.hpp"
#include "wiring/timeline_edit_handlers.hpp"
#include "wiring/transport_handlers.hpp"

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
    const std::lock_guard lock(slot->mutex);
    if (!slot->handle) {
      core::log::error(kEngineLog, "proxy finished before the preview worker wired up", {{"media_id", media}});
      return;
    }
    slot->handle->send(worker::msg::BindProxy{media, source, proxy});
  };
}

std::expected<EngineHandles, std::string> start_road(GlobalHolder& globals, const RoadOptions& options) {
  EngineHandles handles;
  // Playback first: it never fails start-up, it only falls back to wall time.
  handles.audio_system = std::make_unique<media::AudioSystem>(media::AudioSystem::start(options.audio_device));
  handles.interaction_gate = std::make_shared<InteractionGate>();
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
  const std::shared_ptr<UiLoopGate> loop = UiLoopGate::open_on_application();
  start.sink.ui = std::make_shared<QtUiPort>(globals, loop, [](const worker::Projection& projection) {
    return projection::project_to_ui(projection.project, projection.generator_sizes, projection.missing_media);
  });
  start.sink.audio = handles.audio_system->handle();
  start.sink.proxies = std::move(proxies);
  start.drafts = std::make_shared<StorageDrafts>(options.drafts);
  auto spawned = worker::PreviewWorker::spawn(std::move(start));
  if (!spawned) return std::unexpected(spawned.error());
  handles.preview_worker = std::move(*spawned);
  {
    const std::lock_guard lock(handles.preview_slot->mutex);
    handles.preview_slot->handle = handles.preview_worker->handle();
  }
  core::log::debug(kEngineLog, "engine session ready",
                   {{"duration_ticks", handles.preview_worker->session().duration_ticks}});
  const worker::WorkerHandle worker = handles.preview_worker->handle();

  if (options.storage) {
    const std::filesystem::path drafts =
        options.drafts.root.empty() ? storage::user_folders().drafts_root : options.drafts.root;
    auto downloads = start_download_cache(*options.storage, options.download_quota_bytes, drafts);
    if (!downloads) return std::unexpected(downloads.error());
    handles.download_cache = std::move(*downloads);
    storage::UserFolders folders = storage::user_folders();
    folders.drafts_root = drafts;
    const WeakGlobal<EditorStore> alive = globals.as_weak<EditorStore>();
    auto registry = build_cache_registry({
        .worker = preview_worker_port(worker),
        .layout = *options.storage,
        .ui_thread = std::this_thread::get_id(),
        .ui = ui_dispatcher(loop, [alive] { return alive.upgrade() != nullptr; }),
        .ui_caches = nullptr,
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
  install_effect_handlers(globals, worker);
  install_audio_speed_handlers(globals, worker);
  install_transport_handlers(globals, handles.interaction_gate, audio);
  return handles;
}

bool stop_road(EngineHandles handles, std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  bool ended = true;
  // The slot's handle would keep the preview worker's channel open.
  if (handles.preview_slot) {
    const std::lock_guard lock(handles.preview_slot->mutex);
    handles.preview_slot->handle.reset();
  }
  if (handles.proxy_worker) ended = handles.proxy_worker->shutdown(deadline) && ended;
  handles.cache_registry.reset();
  if (handles.preview_worker) {
    const auto left =
        std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                 std::chrono::milliseconds(1));
    ended = handles.preview_worker->shutdown(left) && ended;
  }
  // Stops the output and joins it and the mixer (both end within a period).
  handles.audio_system.reset();
  if (!ended) core::log::error(kEngineLog, "worker threads did not end in time");
  return ended;
}

}  // namespace velmora::ui
