#include "velmora/render/media_cache.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "velmora/core/log.hpp"
#include "velmora/decoder/animation.hpp"
#include "velmora/decoder/image.hpp"
#include "velmora/render/renderer.hpp"

namespace velmora::render {

namespace media_cache {

std::size_t StickerSequence::frame_at(double seconds) const {
  if (frames.size() < 2 || total_ms == 0) return 0;
  // Truncating with saturation; NaN and negative times count as 0 ms.
  const double ms = seconds > 0.0 ? seconds * 1000.0 : 0.0;
  constexpr double kLimit = 18446744073709551616.0;  // 2^64
  const std::uint64_t t =
      (ms >= kLimit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(ms)) % total_ms;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < delays.size(); ++i) {
    end += delays[i];
    if (t < end) return i;
  }
  return frames.size() - 1;
}

std::uint64_t LottieState::cached_bytes() const {
  std::uint64_t sum = 0;
  for (const auto& [index, cached] : frames) sum += cached.image->pixels.size();
  return sum;
}

void LottieState::evict_to_budget(std::uint64_t budget, std::uint64_t current) {
  std::uint64_t held = cached_bytes();
  while (held > budget) {
    auto victim = frames.end();
    for (auto it = frames.begin(); it != frames.end(); ++it) {
      if (it->second.stamp == current) continue;
      if (victim == frames.end() || it->second.stamp < victim->second.stamp) victim = it;
    }
    // Everything left belongs to the frame being drawn.
    if (victim == frames.end()) return;
    held -= victim->second.image->pixels.size();
    frames.erase(victim);
  }
}

ImagePtr StillCache::touch(models::MediaId media, std::uint64_t stamp) {
  auto found = entries_.find(media);
  if (found == entries_.end()) return nullptr;
  found->second.stamp = stamp;
  return found->second.image;
}

void StillCache::insert(models::MediaId media, ImagePtr image, std::uint64_t stamp) {
  erase(media);
  bytes_ += image->pixels.size();
  entries_.emplace(media, Entry{std::move(image), stamp});
  evict_to_budget(stamp);
}

void StillCache::set_budget(std::uint64_t budget, std::uint64_t stamp) {
  budget_ = budget;
  evict_to_budget(stamp);
}

void StillCache::erase(models::MediaId media) {
  auto found = entries_.find(media);
  if (found == entries_.end()) return;
  bytes_ -= found->second.image->pixels.size();
  entries_.erase(found);
}

void StillCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

ImagePtr DrawnBitmaps::share(ImagePtr image, std::uint64_t stamp) {
  std::erase_if(entries_, [stamp](const Entry& e) { return e.stamp + 1 < stamp; });
  for (Entry& e : entries_) {
    if (*e.image == *image) {
      e.stamp = stamp;
      return e.image;
    }
  }
  entries_.push_back(Entry{image, stamp});
  return image;
}

void StillCache::evict_to_budget(std::uint64_t current) {
  while (bytes_ > budget_) {
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.stamp == current) continue;
      if (victim == entries_.end() || it->second.stamp < victim->second.stamp) victim = it;
    }
    // Everything left belongs to the frame being drawn.
    if (victim == entries_.end()) return;
    bytes_ -= victim->second.image->pixels.size();
    entries_.erase(victim);
  }
}

std::optional<compositor::LutRef> layer_lut(const std::optional<LayerLut>& reference,
                                            const std::unordered_map<std::string, CubeLutState>& luts) {
  if (!reference) return std::nullopt;
  // Realisation keeps a reference only for a loaded table.
  const CubeLutState& state = luts.at(reference->path);
  return compositor::LutRef{reference->path, state.lut, reference->intensity};
}

}  // namespace media_cache

using media_cache::kLogTarget;

std::expected<void, RenderError> Renderer::ensure_still(const models::Project& project, models::MediaId media) {
  if (caches_.stills.touch(media, frames_rendered_)) return {};
  const models::MediaSource* source = project.media_source(media);
  if (source == nullptr) return std::unexpected(RenderError::media_not_found(media));
  // Stills always come from the media's own file, never a proxy.
  auto image = decoder::decode_image_within(source->path, still_box_);
  if (!image) return std::unexpected(RenderError(image.error()));
  caches_.stills.insert(media, std::make_shared<const core::RgbaImage>(std::move(*image)), frames_rendered_);
  return {};
}

std::expected<void, RenderError> Renderer::ensure_sticker(const models::StickerSpec& entry) {
  const std::string id(entry.id);
  if (caches_.stickers.contains(id)) return {};
  auto frames = decoder::decode_animation(entry.bytes);
  if (!frames) return std::unexpected(RenderError(frames.error()));
  media_cache::StickerSequence sequence;
  sequence.frames.reserve(frames->size());
  sequence.delays.reserve(frames->size());
  for (decoder::AnimationFrame& frame : *frames) {
    sequence.delays.push_back(frame.delay_ms);
    sequence.total_ms += frame.delay_ms;
    sequence.frames.push_back(std::make_shared<const core::RgbaImage>(std::move(frame.image)));
  }
  caches_.stickers.emplace(id, std::move(sequence));
  return {};
}

std::optional<std::size_t> Renderer::ensure_lottie_frame(const std::string& path, double seconds) {
  const std::uint64_t stamp = frames_rendered_;
  auto found = caches_.lotties.find(path);
  if (found == caches_.lotties.end()) {
    auto loaded = decoder::LottieAnimation::load(path);
    std::unique_ptr<media_cache::LottieState> state;
    if (loaded) {
      state = std::make_unique<media_cache::LottieState>(std::move(*loaded));
    } else {
      VELMORA_LOG_WARN(kLogTarget, fmt::format("lottie '{}' failed to load: {}", path, loaded.error().message()));
    }
    found = caches_.lotties.emplace(path, std::move(state)).first;
  }
  media_cache::LottieState* state = found->second.get();
  if (state == nullptr) return std::nullopt;

  const std::uint64_t frame = state->animation.frame_index_at(seconds);
  const auto index = static_cast<std::size_t>(frame);
  if (auto cached = state->frames.find(index); cached != state->frames.end()) {
    cached->second.stamp = stamp;
    return index;
  }
  auto image = state->animation.render_frame(frame);
  if (!image) {
    VELMORA_LOG_WARN(kLogTarget,
                     fmt::format("lottie '{}' frame {} failed to render: {}", path, index, image.error().message()));
    return std::nullopt;
  }
  state->frames.emplace(
      index, media_cache::LottieState::CachedFrame{std::make_shared<const core::RgbaImage>(std::move(*image)), stamp});
  state->evict_to_budget(media_cache::kLottieFrameBudget, stamp);
  return index;
}

std::expected<std::shared_ptr<const core::VideoFrame>, RenderError> Renderer::decode(
    const models::Project& project, models::MediaId media, std::uint32_t lane, core::RationalTime time, bool exact) {
  const DecoderKey key{media, lane};
  auto found = decoders_.find(key);
  if (found == decoders_.end()) {
    const models::MediaSource* source = project.media_source(media);
    if (source == nullptr) return std::unexpected(RenderError::media_not_found(media));
    std::string file = source->path;
    if (use_proxies_) {
      if (auto proxy = proxies_.find(media); proxy != proxies_.end()) file = proxy->second;
    }
    auto opened = decoder::open_video_decoder(file);
    if (!opened) {
      // A platform without a decoder for the file says so in its own words.
      if (opened.error().kind == core::DecodeError::Kind::Unsupported) {
        return std::unexpected(RenderError::unsupported(opened.error().detail));
      }
      return std::unexpected(RenderError(opened.error()));
    }
    found = decoders_.emplace(key, std::move(*opened)).first;
  }

  decoder::VideoDecoder& decoder = *found->second;
  decoder::FrameResult frame = exact ? decoder.decode_frame_exact(time) : decoder.decode_frame(time);
  // A decoder reading on may have passed the time: seek once.
  if (frame && !*frame) frame = decoder.decode_frame_exact(time);
  if (!frame) return std::unexpected(RenderError(frame.error()));
  if (!*frame) return std::unexpected(RenderError::no_frame(media, time));
  return std::make_shared<const core::VideoFrame>(std::move(**frame));
}

std::optional<LayerLut> Renderer::resolve_scene_lut(const LayerLut& reference) {
  auto found = caches_.luts.find(reference.path);
  if (found == caches_.luts.end()) {
    media_cache::CubeLutState state;
    auto loaded = compositor::CubeLut::load(reference.path);
    if (loaded) {
      state.lut = std::make_shared<const compositor::CubeLut>(std::move(*loaded));
    } else if (loaded.error().stage() == compositor::LutFileError::Stage::Read) {
      VELMORA_LOG_WARN(kLogTarget,
                       fmt::format("LUT '{}' failed to read: {}", reference.path, loaded.error().message()));
    } else {
      VELMORA_LOG_WARN(kLogTarget,
                       fmt::format("LUT '{}' failed to parse: {}", reference.path, loaded.error().message()));
    }
    found = caches_.luts.emplace(reference.path, std::move(state)).first;
  }
  if (!found->second.lut) return std::nullopt;
  return reference;
}

}  // namespace velmora::render
