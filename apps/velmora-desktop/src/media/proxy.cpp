#include "media/proxy.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "velmora/core/log.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/storage/cache_registry.hpp"

namespace velmora::media::proxy {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::string_view kPartialSuffix = ".part.mp4";
constexpr std::chrono::milliseconds kProxyRecvPoll{100};

std::uint64_t fnv_bytes(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

std::uint64_t fnv_u64(std::uint64_t hash, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xffU;
    hash *= kFnvPrime;
  }
  return hash;
}

std::uint64_t mtime_ns(const std::filesystem::path& source) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(source, ec);
  if (ec) return 0;
  const auto since_epoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

std::uint32_t scaled_side(std::uint32_t side, double s) {
  const double v = std::round(static_cast<double>(side) * s);  // halves away from zero
  if (!(v >= 1.0)) return 1;
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::uint64_t proxy_hash(std::string_view path_utf8, std::uint64_t size, std::uint64_t mtime) {
  return fnv_u64(fnv_u64(fnv_bytes(kFnvOffset, path_utf8), size), mtime);
}

std::optional<std::filesystem::path> proxy_output_path(const std::filesystem::path& folder,
                                                       const std::filesystem::path& source) {
  std::error_code ec;
  const auto status = std::filesystem::status(source, ec);
  if (ec || !std::filesystem::exists(status)) return std::nullopt;
  std::uint64_t size = 0;
  if (std::filesystem::is_regular_file(status)) {
    const auto bytes = std::filesystem::file_size(source, ec);
    if (ec) return std::nullopt;
    size = bytes;
  }
  const std::uint64_t hash = proxy_hash(storage::display_path(source), size, mtime_ns(source));
  return folder / fmt::format("{:016x}.mp4", hash);
}

std::filesystem::path partial_path(const std::filesystem::path& proxy) {
  std::filesystem::path partial = proxy;
  partial.replace_extension("part.mp4");
  return partial;
}

void sweep_partials(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    if (storage::display_path(it->path()).ends_with(kPartialSuffix)) remove_quietly(it->path());
  }
}

std::pair<std::uint32_t, std::uint32_t> proxy_size(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t longer = std::max(width, height);
  if (longer <= kProxyLongSide) return {std::max(width, 1U), std::max(height, 1U)};
  const double s = static_cast<double>(kProxyLongSide) / static_cast<double>(longer);
  return {scaled_side(width, s), scaled_side(height, s)};
}

HoldBack hold_back(const ui::InteractionGate& gate, Clock::time_point now, bool transition_waiting, bool stopping) {
  if (stopping) return HoldBack::CancelForStop;
  if (!gate.busy(now)) return HoldBack::Go;
  return transition_waiting ? HoldBack::CancelForMove : HoldBack::Wait;
}

ProxyExport gpu_proxy_export() {
  return [](const models::Project& project, decoder::VideoEncoder& encoder, const render::ExportSettings& settings,
            const render::ExportProgress& progress) -> std::expected<std::uint64_t, std::string> {
    auto renderer = render::Renderer::new_headless();
    if (!renderer) return std::unexpected(renderer.error().message());
    auto written = render::export_observed(*renderer, project, encoder, settings, progress);
    if (!written) return std::unexpected(written.error().message());
    return written->frames;
  };
}

std::expected<std::uint64_t, std::string> generate(const std::filesystem::path& source,
                                                   const std::filesystem::path& destination,
                                                   const render::ExportProgress& progress, const ProxyExport& run) {
  auto info = decoder::probe(source);
  if (!info) return std::unexpected(info.error().message());
  if (info->is_image) return std::unexpected(std::string("still image needs no proxy"));
  const core::Rational rate = info->frame_rate;

  auto project = models::Project::create("proxy", rate);
  if (!project) return std::unexpected(project.error().message());
  auto media_id = models::MediaId::next();
  if (!media_id) return std::unexpected(media_id.error().message());
  auto track_id = models::TrackId::next();
  if (!track_id) return std::unexpected(track_id.error().message());
  // One frame shorter than probed: the last frame of a stream often fails to decode.
  const std::int64_t length = std::max<std::int64_t>(info->duration - 1, 1);
  models::MediaSource media;
  media.id = *media_id;
  media.path = source.string();  // the file itself, not its display text
  media.width = info->width;
  media.height = info->height;
  media.frame_rate = rate;
  media.duration = {length, rate};
  media.has_audio = false;
  media.is_image = false;
  const models::MediaId stored = project->add_media(std::move(media));
  const models::TrackId track =
      project->timeline.add_track(models::Track::make(*track_id, models::TrackKind::Video, "Media"));
  if (auto clip = project->add_clip(track, stored, {{0, rate}, {length, rate}}, {0, rate}); !clip) {
    return std::unexpected(clip.error().message());
  }

  const auto [w, h] = proxy_size(info->width, info->height);
  const render::ExportSettings settings = render::ExportSettings{w, h, rate}.evened();
  decoder::EncoderConfig config = render::export_config_with(*project, settings);
  config.keyframe_interval = kProxyEncoderSetting;

  std::error_code ec;
  std::filesystem::create_directories(destination.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  const std::filesystem::path partial = partial_path(destination);
  std::expected<std::uint64_t, std::string> written;
  {
    auto encoder = decoder::open_encoder(partial, config);
    if (!encoder) {
      remove_quietly(partial);
      return std::unexpected(encoder.error().message());
    }
    written = run(*project, **encoder, settings, progress);
  }  // the encoder closes its file before it is renamed or removed
  if (!written) {
    remove_quietly(partial);
    return std::unexpected(written.error());
  }
  std::filesystem::rename(partial, destination, ec);
  if (ec) return std::unexpected(ec.message());
  return *written;
}

// ------------------------------------------------------------------ loop

void ProxyLoop::handle(const ProxyMsg& request) {
  if (std::max(request.width, request.height) <= kProxyThreshold) return;
  const std::uint64_t media = request.media_id;
  if (!env_.storage) {
    core::log::error(kProxyTarget, "proxy cache has no disk path", {{"media_id", media}});
    return;
  }
  // Held for the whole request: a cache move waits until it is done, unless
  // the export is held back, which then lets go (see hold_back).
  const storage::StorageLayoutLease lease = env_.storage->lease();
  const auto folder = lease.resolve(storage::CacheId::Proxies);
  if (!folder) {
    core::log::error(kProxyTarget, "proxy cache has no disk path", {{"media_id", media}});
    return;
  }
  if (!swept_ || *swept_ != lease.generation()) {
    sweep_partials(*folder);
    swept_ = lease.generation();
  }
  const auto proxy = proxy_output_path(*folder, request.src);
  if (!proxy) return;
  std::error_code ec;
  if (std::filesystem::exists(*proxy, ec)) {
    core::log::info(kProxyTarget, "proxy already on disk", {{"media_id", media}, {"proxy", *proxy}});
    if (env_.report) env_.report(media, request.src, *proxy);
    return;
  }

  core::log::info(kProxyTarget, "proxy generation started",
                  {{"media_id", media}, {"src", request.src}, {"width", request.width}, {"height", request.height}});
  const auto started = std::chrono::steady_clock::now();
  HoldBack cancelled = HoldBack::Go;
  const render::ExportProgress progress = [&](std::uint64_t, std::uint64_t) {
    while (true) {
      const HoldBack look = env_.gate ? hold_back(*env_.gate, env_.now(), lease.transition_waiting(), env_.stop->load())
                                      : (env_.stop->load() ? HoldBack::CancelForStop : HoldBack::Go);
      if (look == HoldBack::Go) return true;
      if (look != HoldBack::Wait) {
        cancelled = look;
        return false;
      }
      env_.sleep(kHoldBackPoll);
    }
  };
  auto written = generate(request.src, *proxy, progress, env_.run_export);
  if (!written) {
    if (cancelled == HoldBack::CancelForMove) {
      core::log::info(kProxyTarget, "proxy generation cancelled: the proxy cache is moving",
                      {{"media_id", media}, {"src", request.src}});
    } else if (cancelled == HoldBack::CancelForStop) {
      core::log::info(kProxyTarget, "proxy generation cancelled: shutting down",
                      {{"media_id", media}, {"src", request.src}});
    } else {
      core::log::error(kProxyTarget, "proxy generation failed: " + written.error(),
                       {{"media_id", media}, {"src", request.src}});
    }
    return;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  core::log::info(kProxyTarget, "proxy generated",
                  {{"media_id", media},
                   {"frames", *written},
                   {"elapsed_s", fmt::format("{:.1f}", elapsed.count())},
                   {"proxy", *proxy}});
  if (env_.report) env_.report(media, request.src, *proxy);
}

// ------------------------------------------------------------------ thread

std::expected<std::unique_ptr<ProxyWorker>, std::string> ProxyWorker::spawn(ProxyEnv env) {
  std::shared_ptr<std::atomic<bool>> stop = env.stop;
  auto thread = ChannelWorker<ProxyMsg>::start(
      "velmora-proxy", [loop = ProxyLoop(std::move(env)), stop](core::Receiver<ProxyMsg>& rx) mutable {
        while (!stop->load()) {
          auto next = rx.recv_timeout(kProxyRecvPoll);
          if (next) {
            loop.handle(*next);
          } else if (next.error() == core::RecvTimeoutError::Disconnected) {
            break;
          }
        }
      });
  if (!thread) return std::unexpected(thread.error());
  return std::unique_ptr<ProxyWorker>(new ProxyWorker(std::move(*thread), std::move(stop)));
}

bool ProxyWorker::shutdown(Clock::time_point deadline) {
  stop_->store(true);
  if (!thread_.shutdown(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()))) {
    core::log::error(kProxyTarget, "proxy thread did not end in time");
    return false;
  }
  return true;
}

// Before the thread's own shutdown, which would wait without cancelling.
ProxyWorker::~ProxyWorker() { (void)shutdown(Clock::now() + std::chrono::seconds(2)); }

}  // namespace velmora::media::proxy
