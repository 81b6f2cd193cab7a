#pragma once
// Proxy files: smaller picture-only copies of videos larger than 1920 pixels
// on their longer side, written by the "velmora-proxy" thread into the proxy
// cache folder and reported to the preview worker, which binds them.
//
// A proxy is named from a hash of the source's path, size and modification
// time, written first as "<stem>.part.mp4" and renamed when complete. Its
// export holds back while the user plays or scrubs; a cache move waiting
// meanwhile, or the program stopping, cancels it (partial file removed).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "media/worker_thread.hpp"
#include "velmora/core/channel.hpp"
#include "velmora/decoder/codec.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/export.hpp"
#include "velmora/storage/cache_table.hpp"
#include "wiring/interaction_gate.hpp"
#include "worker/media_messages.hpp"

namespace velmora::media::proxy {

using worker::ProxyMsg;
using Clock = ui::InteractionGate::Clock;

inline constexpr std::uint32_t kProxyThreshold = 1920;  // longer side above this gets a proxy
inline constexpr std::uint32_t kProxyLongSide = 960;
inline constexpr std::uint32_t kProxyEncoderSetting = 15;
inline constexpr const char* kProxyTarget = "velmora_desktop::proxy";

// 64-bit FNV-1a over the path's UTF-8 bytes, then size and mtime (ns since
// the epoch, 0 when unknown or earlier), each 8 bytes least significant first.
std::uint64_t proxy_hash(std::string_view path_utf8, std::uint64_t size, std::uint64_t mtime_ns);
// "<16 hex digits>.mp4" in `folder`; nothing when the source cannot be examined.
std::optional<std::filesystem::path> proxy_output_path(const std::filesystem::path& folder,
                                                       const std::filesystem::path& source);
// "<stem>.part.mp4" beside the proxy.
std::filesystem::path partial_path(const std::filesystem::path& proxy);
// Removes every "*.part.mp4" directly in `folder`; an unlistable folder is left alone.
void sweep_partials(const std::filesystem::path& folder);
// At most 960 on the longer side, halves rounded away from zero, each at least 1.
std::pair<std::uint32_t, std::uint32_t> proxy_size(std::uint32_t width, std::uint32_t height);

// What the export's progress callback does on each look.
enum class HoldBack : std::uint8_t { Go, Wait, CancelForMove, CancelForStop };
// Stopping cancels at once; a busy gate waits, unless a layout transition is
// waiting for this proxy's lease, which cancels.
HoldBack hold_back(const ui::InteractionGate& gate, Clock::time_point now, bool transition_waiting, bool stopping);

// Renders the project through `encoder` at `settings`; the frames written or
// the error text. `progress` answering false cancels.
using ProxyExport = std::function<std::expected<std::uint64_t, std::string>(
    const models::Project& project, decoder::VideoEncoder& encoder, const render::ExportSettings& settings,
    const render::ExportProgress& progress)>;
// A new headless renderer per proxy and the export loop.
ProxyExport gpu_proxy_export();

// Probes `source`, builds its one-clip picture-only project and exports it
// to the partial file, renamed to `destination` on success. Every failure,
// a cancel included, removes the partial file (a failed rename leaves it for
// the next sweep).
std::expected<std::uint64_t, std::string> generate(const std::filesystem::path& source,
                                                   const std::filesystem::path& destination,
                                                   const render::ExportProgress& progress, const ProxyExport& run);

// Where a finished or found proxy goes: (media id, source path, proxy path).
using ProxyReport = std::function<void(std::uint64_t, const std::string&, const std::filesystem::path&)>;

struct ProxyEnv {
  std::shared_ptr<const ui::InteractionGate> gate;
  std::optional<storage::SharedStorageLayout> storage;
  ProxyReport report;
  ProxyExport run_export = gpu_proxy_export();
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// The worker's loop body, one request at a time.
class ProxyLoop {
 public:
  explicit ProxyLoop(ProxyEnv env) : env_(std::move(env)) {}
  void handle(const ProxyMsg& request);

  [[nodiscard]] std::optional<std::uint64_t> swept_generation() const { return swept_; }

 private:
  ProxyEnv env_;
  std::optional<std::uint64_t> swept_;
};

// The "velmora-proxy" thread and its sender. The loop ends when every sender
// is gone; shutdown also cancels a running export and joins within a budget.
class ProxyWorker {
 public:
  static std::expected<std::unique_ptr<ProxyWorker>, std::string> spawn(ProxyEnv env);
  ProxyWorker(const ProxyWorker&) = delete;
  ProxyWorker& operator=(const ProxyWorker&) = delete;
  ~ProxyWorker();

  [[nodiscard]] core::Sender<ProxyMsg> sender() const { return thread_.handle(); }
  // Cancels a running export, drops this sender and waits for the thread
  // until `deadline`; false (and detached) when it did not end.
  bool shutdown(Clock::time_point deadline);

 private:
  ProxyWorker(ChannelWorker<ProxyMsg> thread, std::shared_ptr<std::atomic<bool>> stop)
      : thread_(std::move(thread)), stop_(std::move(stop)) {}
  ChannelWorker<ProxyMsg> thread_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace velmora::media::proxy
