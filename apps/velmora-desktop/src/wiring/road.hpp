#pragma once
// Start-up and stopping of the worker side of the program: the interaction
// gate and the preview worker, then every handler whose worker runs, and the
// first project list. Stopping drops every handler (with its sender) before
// the worker threads are joined, so the worker loops see their channel close.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/output.hpp"
#include "media/proxy.hpp"
#include "media/strip_worker.hpp"
#include "media/thumbnails.hpp"
#include "velmora/storage/cache_registry.hpp"
#include "wiring/file_dialogs.hpp"
#include "wiring/inspector_wiring.hpp"
#include "wiring/interaction_gate.hpp"
#include "wiring/portal_file_dialogs.hpp"
#include "wiring/session.hpp"
#include "worker/handle.hpp"
#include "worker/worker_loop.hpp"

namespace velmora::ui {

class GlobalHolder;
class UiLoopGate;

struct RoadOptions {
  session::DraftsRoot drafts;
  std::function<void()> quit;                    // ends the UI event loop
  std::function<float()> scale = [] { return 1.0F; };  // the window's scale factor
  // Builds the worker's renderer; the GPU one when empty.
  std::function<engine::RendererResult()> make_renderer;
  std::filesystem::path export_default;  // empty: the videos folder's "untitled.mp4"
  std::shared_ptr<FileDialogs> dialogs = native_file_dialogs();
  // The ALSA output playback opens ("default"); tests name another.
  std::string audio_device = media::AudioSystem::kDefaultDevice;
  // The caches' places; without one there are no proxies, no download cache
  // and no cache registry.
  std::optional<storage::SharedStorageLayout> storage;
  std::uint64_t download_quota_bytes = 0;
};

// The preview worker's handle for the proxy report. It is made before the
// proxy worker starts, which must start before the preview worker, and is
// filled once the preview worker runs.
class PreviewSlot {
 public:
  void fill(worker::WorkerHandle handle) {
    const std::lock_guard lock(mutex_);
    handle_ = std::move(handle);
  }
  // Drops the handle, so the slot no longer keeps the worker's channel open.
  void clear() {
    const std::lock_guard lock(mutex_);
    handle_.reset();
  }
  [[nodiscard]] std::optional<worker::WorkerHandle> handle() const {
    const std::lock_guard lock(mutex_);
    return handle_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<worker::WorkerHandle> handle_;
};

struct EngineHandles {
  std::unique_ptr<worker::PreviewWorker> preview_worker;
  std::shared_ptr<storage::DownloadCache> download_cache;
  std::optional<storage::CacheRegistry> cache_registry;
  std::unique_ptr<media::AudioSystem> audio_system;
  std::shared_ptr<InteractionGate> interaction_gate;
  std::unique_ptr<media::StripWorker> strip_worker;          // "velmora-strips"
  std::unique_ptr<media::ThumbnailWorker> thumbnail_worker;  // "velmora-thumbs"
  std::unique_ptr<media::proxy::ProxyWorker> proxy_worker;
  std::shared_ptr<PreviewSlot> preview_slot;
  std::unique_ptr<FontFamilyLister> font_families;
};

// Sends a finished proxy to the preview worker in `slot`; logged and dropped
// while the slot is empty.
media::proxy::ProxyReport proxy_report(std::shared_ptr<PreviewSlot> slot);

// Start-up: audio, the picture and proxy workers, the preview worker (posting
// to `globals` through the UI loop; an error when it did not start), then the
// download cache and registry and every handler.
std::expected<EngineHandles, std::string> start_road(GlobalHolder& globals, const RoadOptions& options);

// Cancels a running proxy, joins the proxy, preview and picture workers and
// the font listing and stops the audio within about `budget` in all; false
// (and logged) when one did not end.
bool stop_road(EngineHandles handles, std::chrono::milliseconds budget = std::chrono::seconds(2));

}  // namespace velmora::ui
