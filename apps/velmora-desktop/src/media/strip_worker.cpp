#include "media/strip_worker.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "media/wave_tile.hpp"
#include "velmora/core/log.hpp"
#include "velmora/core/time.hpp"

namespace velmora::media {
namespace {

bool same_strip_path(const std::string& a, const std::string& b) {
  return std::filesystem::path(a) == std::filesystem::path(b);
}

}  // namespace

std::int64_t strip_frame_index(const ScratchClip& scratch, std::int64_t time_us) {
  const double f = std::floor(static_cast<double>(scratch.rate.num) * (static_cast<double>(time_us) / 1'000'000.0) /
                              static_cast<double>(scratch.rate.den));
  const std::int64_t index = std::max<std::int64_t>(core::round_to_i64(f), 0);
  const std::int64_t last = scratch.frames - 1 < 1 ? 0 : scratch.frames - 1;
  return std::min(index, last);
}

StripWorkerCore::StripWorkerCore(std::shared_ptr<StripPort> port, PictureRendererFactory make_renderer)
    : port_(std::move(port)), make_renderer_(std::move(make_renderer)) {
  if (!make_renderer_) {
    make_renderer_ = [] { return make_picture_renderer(kFilmstripWidth, kFilmstripHeight); };
  }
}

void StripWorkerCore::triage(worker::StripMsg message) {
  std::visit(
      [&](auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, worker::StripMsg::RegisterMedia>) {
          register_media(std::move(m));
        } else if constexpr (std::is_same_v<T, worker::StripMsg::UseProxy>) {
          use_proxy(std::move(m));
        } else if constexpr (std::is_same_v<T, worker::StripMsg::ForgetProxies>) {
          clear_proxies();
        } else {
          jobs_.emplace_back(std::move(m));
        }
      },
      message.value);
}

void StripWorkerCore::forget_state(models::MediaId media) {
  proxy_paths_.erase(media);
  scratch_.erase(media);
  peaks_.erase(media);
  failed_frames_.erase(media);
  failed_peaks_.erase(media);
}

void StripWorkerCore::register_media(worker::StripMsg::RegisterMedia message) {
  const models::MediaId media = message.media;
  core::log::info(kStripTarget, "strip worker registered media", {{"media_id", media.value()}, {"path", message.path}});
  const auto known = media_paths_.find(media);
  const bool same_file = known != media_paths_.end() && same_strip_path(known->second, message.path);
  const bool failed = failed_frames_.contains(media) || failed_peaks_.contains(media);
  // Ids repeat across projects: another file under a known id, or a retry
  // of one that failed, must not show what the UI kept for the old one.
  if (!same_file || failed) {
    const bool ui_may_hold = known != media_paths_.end() || failed;
    forget_state(media);
    if (ui_may_hold) {
      if (auto posted = port_->post_forget(media.value()); !posted) {
        core::log::error(kStripTarget, "failed to forget strip images in UI: " + posted.error(),
                         {{"media_id", media.value()}});
      }
    }
  }
  media_paths_.insert_or_assign(media, std::move(message.path));
}

void StripWorkerCore::use_proxy(worker::StripMsg::UseProxy message) {
  const models::MediaId media = message.media;
  core::log::info(kStripTarget, "strip worker switched to proxy",
                  {{"media_id", media.value()}, {"proxy", message.proxy_path}});
  if (auto it = proxy_paths_.find(media); it != proxy_paths_.end() && same_strip_path(it->second, message.proxy_path)) {
    return;
  }
  scratch_.erase(media);
  failed_frames_.erase(media);
  proxy_paths_.insert_or_assign(media, std::move(message.proxy_path));
}

void StripWorkerCore::clear_proxies() {
  const std::size_t count = proxy_paths_.size();
  proxy_paths_.clear();
  renderer_.reset();
  scratch_.clear();
  failed_frames_.clear();
  core::log::info(kStripTarget, "strip worker cleared proxy substitutions and scratch decode state",
                  {{"proxy_count", count}});
}

void StripWorkerCore::run_next_job() {
  if (jobs_.empty()) return;
  Job job = std::move(jobs_.back());
  jobs_.pop_back();
  if (const auto* frames = std::get_if<worker::StripMsg::Frames>(&job)) {
    run_frames(*frames);
  } else {
    run_waves(std::get<worker::StripMsg::Waves>(job));
  }
}

std::optional<core::RgbaImage> StripWorkerCore::render_strip_frame(models::MediaId media, std::int64_t time) {
  if (failed_frames_.contains(media)) return std::nullopt;
  auto scratch = scratch_.find(media);
  if (scratch == scratch_.end()) {
    const std::string* path = nullptr;
    if (auto p = proxy_paths_.find(media); p != proxy_paths_.end()) {
      path = &p->second;
    } else if (auto r = media_paths_.find(media); r != media_paths_.end()) {
      path = &r->second;
    }
    if (path == nullptr) {
      core::log::error(kStripTarget, "filmstrip request for unregistered media", {{"media_id", media.value()}});
      failed_frames_.insert(media);
      return std::nullopt;
    }
    auto probe = decoder::probe(*path);
    std::expected<ScratchClip, std::string> built =
        probe ? build_scratch_clip("strip", *path, *probe) : std::unexpected(probe.error().message());
    if (!built) {
      core::log::error(kStripTarget, "filmstrip source open failed: " + built.error(), {{"media_id", media.value()}});
      failed_frames_.insert(media);
      return std::nullopt;
    }
    scratch = scratch_.emplace(media, std::move(*built)).first;
  }
  if (!renderer_) {
    auto made = make_renderer_();
    if (!made) {
      core::log::error(kStripTarget, "strip renderer init failed: " + made.error().message());
      failed_frames_.insert(media);
      return std::nullopt;
    }
    renderer_.emplace(std::move(*made));
  }
  const ScratchClip& clip = scratch->second;
  const std::int64_t index = strip_frame_index(clip, time);
  auto image = renderer_->render_frame_fit(clip.project, core::RationalTime{index, clip.rate}, kFilmstripWidth,
                                           kFilmstripHeight);
  if (!image) {
    core::log::error(kStripTarget, "filmstrip render failed: " + image.error().message(),
                     {{"media_id", media.value()}, {"frame", index}});
    return std::nullopt;
  }
  return std::move(*image);
}

void StripWorkerCore::run_frames(const worker::StripMsg::Frames& job) {
  std::vector<std::int64_t> times = job.times;
  std::sort(times.begin(), times.end());
  StripResults results;
  results.reserve(times.size());
  for (const std::int64_t t : times) results.push_back(StripResult{t, render_strip_frame(job.media, t)});
  if (results.empty()) return;
  if (auto posted = port_->post_frames(job.media.value(), std::move(results)); !posted) {
    core::log::error(kStripTarget, "failed to deliver filmstrip frames to UI: " + posted.error(),
                     {{"media_id", job.media.value()}});
  }
}

const decoder::AudioPeaks* StripWorkerCore::ensure_peaks(models::MediaId media) {
  if (auto it = peaks_.find(media); it != peaks_.end()) return &it->second;
  if (failed_peaks_.contains(media)) return nullptr;
  const auto path = media_paths_.find(media);
  if (path == media_paths_.end()) {
    core::log::error(kStripTarget, "waveform request for unregistered media", {{"media_id", media.value()}});
    failed_peaks_.insert(media);
    return nullptr;
  }
  // Peaks always come from the registered file, never from a proxy.
  auto peaks = decoder::audio_peaks_per_second(path->second, kPeakLimit, kPeaksPerSecond);
  if (!peaks) {
    core::log::error(kStripTarget, "audio peak decode failed: " + peaks.error().message(),
                     {{"media_id", media.value()}, {"path", path->second}});
    failed_peaks_.insert(media);
    return nullptr;
  }
  core::log::info(kStripTarget, "computed audio peak file",
                  {{"media_id", media.value()}, {"peaks", peaks->peaks.size()}, {"per_second", kPeaksPerSecond}});
  return &peaks_.insert_or_assign(media, std::move(*peaks)).first->second;
}

void StripWorkerCore::run_waves(const worker::StripMsg::Waves& job) {
  const decoder::AudioPeaks* peaks = ensure_peaks(job.media);
  const std::int64_t step = strip_step_us(std::clamp(job.level, kMinStripLevel, kMaxStripLevel));
  const double duration = static_cast<double>(step) / 1'000'000.0;
  StripResults results;
  results.reserve(job.starts.size());
  for (const std::int64_t start : job.starts) {
    StripResult result{start, std::nullopt};
    if (peaks != nullptr) {
      core::RgbaImage image;
      image.width = kWaveTileWidth;
      image.height = kWaveTileHeight;
      image.pixels = render_wave_tile(peaks->peaks, kWaveTileWidth, kWaveTileHeight, kPeaksPerSecond,
                                      static_cast<double>(start) / 1'000'000.0, duration);
      result.image = std::move(image);
    }
    results.push_back(std::move(result));
  }
  if (results.empty()) return;
  if (auto posted = port_->post_waves(job.media.value(), job.level, std::move(results)); !posted) {
    core::log::error(kStripTarget, "failed to deliver waveform tiles to UI: " + posted.error(),
                     {{"media_id", job.media.value()}});
  }
}

void run_strip_loop(core::Receiver<worker::StripMsg>& receiver, StripWorkerCore& strips, const HoldBack& hold_back) {
  for (;;) {
    auto first = receiver.recv();
    if (!first) return;
    strips.triage(std::move(*first));
    for (;;) {
      while (auto more = receiver.try_recv()) strips.triage(std::move(*more));
      if (hold_back && hold_back()) {
        auto waited = receiver.recv_timeout(kHoldBackPoll);
        if (waited) {
          strips.triage(std::move(*waited));
        } else if (waited.error() == core::RecvTimeoutError::Disconnected) {
          return;
        }
      } else {
        strips.run_next_job();
      }
      if (!strips.has_jobs()) break;
    }
  }
}

std::expected<std::unique_ptr<StripWorker>, std::string> StripWorker::spawn(std::shared_ptr<StripPort> port,
                                                                            HoldBack hold_back,
                                                                            PictureRendererFactory make_renderer) {
  auto thread = ChannelWorker<worker::StripMsg>::start(
      "velmora-strips", [port = std::move(port), hold_back = std::move(hold_back),
                         make_renderer = std::move(make_renderer)](core::Receiver<worker::StripMsg>& rx) mutable {
        StripWorkerCore strips(std::move(port), std::move(make_renderer));
        run_strip_loop(rx, strips, hold_back);
      });
  if (!thread) return std::unexpected(thread.error());
  return std::unique_ptr<StripWorker>(new StripWorker(std::move(*thread)));
}

}  // namespace velmora::media
