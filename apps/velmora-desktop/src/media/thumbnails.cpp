#include "media/thumbnails.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "velmora/core/log.hpp"
#include "velmora/decoder/codec.hpp"

namespace velmora::media {
namespace {

std::string_view thumb_kind_name(worker::ThumbRequest::Kind kind) {
  switch (kind) {
    case worker::ThumbRequest::Kind::Visual: return "Video";
    case worker::ThumbRequest::Kind::AudioOnly: return "Audio";
    case worker::ThumbRequest::Kind::StillImage: return "Image";
  }
  return "Video";
}

void fill_thumb_rect(core::RgbaImage& image, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1,
                     const std::uint8_t (&rgba)[4]) {
  for (std::uint32_t y = y0; y < y1; ++y) {
    std::uint8_t* row = image.pixels.data() + std::size_t{y} * image.width * 4;
    for (std::uint32_t x = x0; x < x1; ++x) std::memcpy(row + std::size_t{x} * 4, rgba, 4);
  }
}

ThumbnailCacheStats measure_thumbs(const std::map<std::uint64_t, SharedImage>& images) {
  ThumbnailCacheStats out;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const auto& [media, image] : images) {
    ++out.entries;
    const std::uint64_t bytes = image_bytes(image);
    out.bytes = bytes > kMax - out.bytes ? kMax : out.bytes + bytes;
  }
  return out;
}

}  // namespace

core::RgbaImage audio_thumbnail(const std::vector<float>& peaks) {
  static constexpr std::uint8_t kBackground[4] = {0x2A, 0x46, 0xC8, 0xFF};
  static constexpr std::uint8_t kBar[4] = {0xA9, 0xC0, 0xFF, 0xFF};
  constexpr std::uint32_t side = kAudioThumbSide;
  core::RgbaImage image;
  image.width = side;
  image.height = side;
  image.pixels.resize(std::size_t{side} * side * 4);
  fill_thumb_rect(image, 0, side, 0, side, kBackground);
  const std::size_t n = peaks.size();
  if (n == 0) return image;
  const std::uint32_t step = n > side ? 1 : std::max<std::uint32_t>(side / static_cast<std::uint32_t>(n), 1);
  const std::uint32_t bar = std::max<std::uint32_t>(step * 3 / 5, 1);
  const std::uint32_t offset = (step - bar) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t x0 = i * std::uint64_t{step} + offset;
    const std::uint64_t x1 = x0 + bar;
    if (x1 > side) break;
    const float clamped = std::isnan(peaks[i]) ? 0.0F : std::clamp(peaks[i], 0.0F, 1.0F);
    const auto half = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(clamped * 80.0F), 4, 80);
    fill_thumb_rect(image, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(x1), 100 - half, 100 + half,
                    kBar);
  }
  return image;
}

std::int64_t thumbnail_frame(core::Rational rate, std::int64_t length) {
  if (rate.num <= 0 || rate.den <= 0) return 0;
  const std::int64_t three_seconds = 3 * rate.num / rate.den;
  return std::max<std::int64_t>(std::min({three_seconds, length / 10, length - 1}), 0);
}

std::expected<core::RgbaImage, std::string> generate_thumbnail(const worker::ThumbRequest& request,
                                                               std::optional<render::Renderer>& renderer,
                                                               const PictureRendererFactory& make_renderer) {
  if (request.kind == worker::ThumbRequest::Kind::AudioOnly) {
    auto peaks = decoder::audio_peaks(request.path, kAudioThumbPeaks);
    if (!peaks) return std::unexpected(peaks.error().message());
    return audio_thumbnail(peaks->peaks);
  }
  if (!renderer) {
    auto made = make_renderer();
    if (!made) return std::unexpected(made.error().message());
    renderer.emplace(std::move(*made));
  }
  auto probe = decoder::probe(request.path);
  if (!probe) return std::unexpected(probe.error().message());
  auto scratch = build_scratch_clip("thumbnail", request.path, *probe);
  if (!scratch) return std::unexpected(scratch.error());
  const std::int64_t frame = thumbnail_frame(scratch->rate, scratch->frames);
  auto image =
      renderer->render_frame_fit(scratch->project, core::RationalTime{frame, scratch->rate}, kThumbBox, kThumbBox);
  // The scratch media is never shown again: its decoded picture goes now.
  renderer->invalidate_media_source(scratch->media);
  if (!image) return std::unexpected(image.error().message());
  return std::move(*image);
}

void ThumbnailCache::insert(std::uint64_t media, SharedImage image) {
  std::lock_guard lock(mutex_);
  images_.insert_or_assign(media, std::move(image));
}

void ThumbnailCache::remove(std::uint64_t media) {
  SharedImage dropped;
  std::lock_guard lock(mutex_);
  if (auto it = images_.find(media); it != images_.end()) {
    dropped = std::move(it->second);
    images_.erase(it);
  }
}

SharedImage ThumbnailCache::thumbnail_for(std::uint64_t media) const {
  std::lock_guard lock(mutex_);
  auto it = images_.find(media);
  return it == images_.end() ? nullptr : it->second;
}

ThumbnailCacheStats ThumbnailCache::stats() const {
  std::lock_guard lock(mutex_);
  return measure_thumbs(images_);
}

ThumbnailCacheStats ThumbnailCache::clear_all() {
  std::map<std::uint64_t, SharedImage> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(images_);
  }
  return measure_thumbs(dropped);
}

ThumbnailCache& thumbnail_cache() {
  static ThumbnailCache cache;
  return cache;
}

ThumbWorkerCore::ThumbWorkerCore(std::shared_ptr<ThumbPort> port, PictureRendererFactory make_renderer)
    : port_(std::move(port)), make_renderer_(std::move(make_renderer)) {
  if (!make_renderer_) make_renderer_ = [] { return make_picture_renderer(kThumbBox, kThumbBox); };
}

void ThumbWorkerCore::run_next() {
  if (queue_.empty()) return;
  const worker::ThumbRequest request = std::move(queue_.front());
  queue_.pop_front();
  const std::uint64_t media = request.media.value();
  auto image = generate_thumbnail(request, renderer_, make_renderer_);
  if (!image) {
    core::log::error(kThumbTarget, "thumbnail failed: " + image.error(), {{"media_id", media}, {"path", request.path}});
    // A picture of whatever the id named before must not stay on the row.
    if (auto posted = port_->post_forget(media); !posted) {
      core::log::error(kThumbTarget, "failed to evict thumbnail on failure: " + posted.error(), {{"media_id", media}});
    }
    return;
  }
  core::log::info(kThumbTarget, "thumbnail ready",
                  {{"media_id", media},
                   {"width", image->width},
                   {"height", image->height},
                   {"kind", thumb_kind_name(request.kind)}});
  if (auto posted = port_->post_thumbnail(media, std::move(*image)); !posted) {
    core::log::error(kThumbTarget, "failed to deliver thumbnail to UI: " + posted.error(), {{"media_id", media}});
  }
}

void run_thumb_loop(core::Receiver<worker::ThumbRequest>& receiver, ThumbWorkerCore& thumbs,
                    const HoldBack& hold_back) {
  for (;;) {
    if (!thumbs.has_requests()) {
      auto first = receiver.recv();
      if (!first) return;
      thumbs.enqueue(std::move(*first));
    }
    while (auto more = receiver.try_recv()) thumbs.enqueue(std::move(*more));
    if (hold_back && hold_back()) {
      auto waited = receiver.recv_timeout(kHoldBackPoll);
      if (waited) {
        thumbs.enqueue(std::move(*waited));
      } else if (waited.error() == core::RecvTimeoutError::Disconnected) {
        return;
      }
      continue;
    }
    thumbs.run_next();
  }
}

std::expected<std::unique_ptr<ThumbnailWorker>, std::string> ThumbnailWorker::spawn(
    std::shared_ptr<ThumbPort> port, HoldBack hold_back, PictureRendererFactory make_renderer) {
  auto thread = ChannelWorker<worker::ThumbRequest>::start(
      "velmora-thumbs", [port = std::move(port), hold_back = std::move(hold_back),
                         make_renderer = std::move(make_renderer)](core::Receiver<worker::ThumbRequest>& rx) mutable {
        ThumbWorkerCore thumbs(std::move(port), std::move(make_renderer));
        run_thumb_loop(rx, thumbs, hold_back);
      });
  if (!thread) return std::unexpected(thread.error());
  return std::unique_ptr<ThumbnailWorker>(new ThumbnailWorker(std::move(*thread)));
}

}  // namespace velmora::media
