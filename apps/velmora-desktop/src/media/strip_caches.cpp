#include "media/strip_caches.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "velmora/core/time.hpp"

namespace velmora::media {
namespace {

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kU64Max - a ? kU64Max : a + b; }

template <class Key>
StripImageCacheStats measure_cache(const StripCaches::Cache<Key>& cache) {
  StripImageCacheStats stats;
  for (const auto& [key, entry] : cache) {
    stats.entries = saturating_add(stats.entries, 1);
    stats.bytes = saturating_add(stats.bytes, image_bytes(entry.image));
  }
  return stats;
}

template <class Key>
void evict_lru(StripCaches::Cache<Key>& cache) {
  if (cache.size() <= kStripCacheHigh) return;
  std::vector<std::pair<std::uint64_t, Key>> order;
  order.reserve(cache.size());
  for (const auto& [key, entry] : cache) order.emplace_back(entry.last_used, key);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t drop = cache.size() - kStripCacheKeep;
  for (std::size_t i = 0; i < drop; ++i) cache.erase(order[i].second);
}

// Where the samples of one query lie: indices first..last of `step_us`.
struct SampleSpan {
  double pps = 0.0;  // pixels per source second
  std::int32_t level = 0;
  std::int64_t step_us = 0;
  double step_s = 0.0;
  double offset = 0.0;
  std::int64_t first = 0;
  std::int64_t last = -1;
};

std::optional<SampleSpan> sample_span(const StripTileArgs& args, double target_px) {
  if (!parse_media_id(args.media_id)) return std::nullopt;
  if (args.duration_frames <= 0 || args.rate_num <= 0 || args.rate_den <= 0 || !(args.px_per_frame > 0.0F)) {
    return std::nullopt;
  }
  const double speed = std::isfinite(args.speed) && args.speed > 0.0F ? static_cast<double>(args.speed) : 1.0;
  SampleSpan span;
  span.pps = static_cast<double>(args.rate_num) / args.rate_den * args.px_per_frame / speed;
  if (span.pps == 0.0 || !std::isfinite(span.pps)) return std::nullopt;
  span.level = strip_level(target_px, span.pps);
  span.step_us = strip_step_us(span.level);
  span.step_s = static_cast<double>(span.step_us) / 1'000'000.0;
  const double tile_px = span.pps * span.step_s;
  const double left = std::max(args.first_span * 256.0 - tile_px, 0.0);
  const double wide = (static_cast<double>(args.last_span) + 1.0) * 256.0 + tile_px;
  const double clip_px = static_cast<double>(args.duration_frames) * args.px_per_frame;
  double right = std::min(wide, clip_px);
  if (std::isnan(right)) right = wide;
  if (!(left < right)) return std::nullopt;
  span.offset = std::isnan(args.source_start) || args.source_start < 0.0F ? 0.0 : args.source_start;
  span.first = std::max<std::int64_t>(core::round_to_i64(std::floor((left / span.pps + span.offset) / span.step_s)), 0);
  // A start so far out that a sample time would not fit in 64 bits has no
  // tiles at all.
  const std::int64_t last_index = kI64Max / span.step_us;
  if (span.first > last_index - (kMaxTilesPerQuery - 1)) return std::nullopt;
  span.last = core::round_to_i64(std::floor((right / span.pps + span.offset) / span.step_s));
  span.last = std::clamp(span.last, span.first, span.first + (kMaxTilesPerQuery - 1));
  return span;
}

template <class Key, class MakeKey, class MakeMsg>
std::vector<StripTile> run_tile_query(const StripTileArgs& args, double target_px, StripCaches::Cache<Key>& cache,
                                      StripCaches::Pending<Key>& pending, std::uint64_t& use_tick,
                                      StripCaches::Sender* sender, MakeKey make_key, MakeMsg make_msg) {
  const std::optional<SampleSpan> span = sample_span(args, target_px);
  if (!span) return {};
  const std::uint64_t media = *parse_media_id(args.media_id);
  const std::uint64_t tick = ++use_tick;
  std::vector<StripTile> tiles;
  tiles.reserve(static_cast<std::size_t>(span->last - span->first + 1));
  std::vector<std::int64_t> missing;
  const auto width = static_cast<float>(span->pps * span->step_s);
  for (std::int64_t k = span->first; k <= span->last; ++k) {
    const std::int64_t time = k * span->step_us;
    StripTile tile;
    tile.x = static_cast<float>(span->pps * (static_cast<double>(k) * span->step_s - span->offset));
    tile.width = width;
    if (auto it = cache.find(make_key(media, time, span->level)); it != cache.end()) {
      it->second.last_used = tick;
      tile.image = it->second.image;
    } else {
      missing.push_back(time);
    }
    tiles.push_back(std::move(tile));
  }
  std::erase_if(missing, [&](std::int64_t time) { return !pending.insert(make_key(media, time, span->level)).second; });
  if (!missing.empty() && sender != nullptr) {
    (void)sender->send(make_msg(models::MediaId(media), std::move(missing), span->level));
  }
  return tiles;
}

SharedImage shared_image(std::optional<core::RgbaImage>& image) {
  if (!image) return nullptr;
  return std::make_shared<const core::RgbaImage>(std::move(*image));
}

}  // namespace

std::uint64_t image_bytes(const SharedImage& image) {
  if (!image) return 0;
  // Two 32-bit sides fit a 64-bit product; four bytes each may not.
  const std::uint64_t pixels = std::uint64_t{image->width} * image->height;
  return pixels > kU64Max / 4 ? kU64Max : pixels * 4;
}

std::optional<std::uint64_t> parse_media_id(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kU64Max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::int32_t strip_level(double target_px, double px_per_second) {
  const double raw = std::ceil(std::log2(target_px / px_per_second));
  if (std::isnan(raw)) return kMaxStripLevel;
  if (raw <= kMinStripLevel) return kMinStripLevel;
  if (raw >= kMaxStripLevel) return kMaxStripLevel;
  return static_cast<std::int32_t>(raw);
}

std::int64_t strip_step_us(std::int32_t level) {
  constexpr std::int64_t kSecond = 1'000'000;
  return level >= 0 ? kSecond << level : kSecond >> -level;
}

std::size_t StripCaches::KeyHash::operator()(const FrameKey& k) const noexcept {
  return std::hash<std::uint64_t>{}(k.media * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(k.time));
}
std::size_t StripCaches::KeyHash::operator()(const WaveKey& k) const noexcept {
  return std::hash<std::uint64_t>{}((k.media * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(k.time)) * 31 +
                                    static_cast<std::uint32_t>(k.level));
}

std::vector<StripTile> StripCaches::filmstrip_tiles(const StripTileArgs& args, Sender* sender) {
  return run_tile_query(
      args, kFilmstripTargetPx, filmstrips_, pending_frames_, use_tick_, sender,
      [](std::uint64_t media, std::int64_t time, std::int32_t) {
        return FrameKey{media, time};
      },
      [](models::MediaId media, std::vector<std::int64_t> times, std::int32_t) {
        return worker::StripMsg{worker::StripMsg::Frames{media, std::move(times)}};
      });
}

std::vector<StripTile> StripCaches::waveform_tiles(const StripTileArgs& args, Sender* sender) {
  return run_tile_query(
      args, kWaveformTargetPx, waves_, pending_waves_, use_tick_, sender,
      [](std::uint64_t media, std::int64_t time, std::int32_t level) {
        return WaveKey{media, time, level};
      },
      [](models::MediaId media, std::vector<std::int64_t> starts, std::int32_t level) {
        return worker::StripMsg{worker::StripMsg::Waves{media, std::move(starts), level}};
      });
}

void StripCaches::deliver_frames(std::uint64_t media, StripResults results) {
  const std::uint64_t tick = ++use_tick_;
  for (StripResult& result : results) {
    const FrameKey key{media, result.time};
    pending_frames_.erase(key);
    filmstrips_.insert_or_assign(key, Entry{shared_image(result.image), tick});
  }
  evict_lru(filmstrips_);
}

void StripCaches::deliver_waves(std::uint64_t media, std::int32_t level, StripResults results) {
  const std::uint64_t tick = ++use_tick_;
  for (StripResult& result : results) {
    const WaveKey key{media, result.time, level};
    pending_waves_.erase(key);
    waves_.insert_or_assign(key, Entry{shared_image(result.image), tick});
  }
  evict_lru(waves_);
}

void StripCaches::forget_media(std::uint64_t media) {
  std::erase_if(filmstrips_, [&](const auto& item) { return item.first.media == media; });
  std::erase_if(waves_, [&](const auto& item) { return item.first.media == media; });
  std::erase_if(pending_frames_, [&](const FrameKey& key) { return key.media == media; });
  std::erase_if(pending_waves_, [&](const WaveKey& key) { return key.media == media; });
}

std::pair<StripImageCacheStats, StripImageCacheStats> StripCaches::cache_stats() const {
  return {measure_cache(filmstrips_), measure_cache(waves_)};
}

StripImageCacheStats StripCaches::clear_filmstrips() {
  const StripImageCacheStats stats = measure_cache(filmstrips_);
  filmstrips_.clear();
  pending_frames_.clear();
  if (waves_.empty()) use_tick_ = 0;
  return stats;
}

StripImageCacheStats StripCaches::clear_waveforms() {
  const StripImageCacheStats stats = measure_cache(waves_);
  waves_.clear();
  pending_waves_.clear();
  if (filmstrips_.empty()) use_tick_ = 0;
  return stats;
}

StripCaches& ui_strip_caches() {
  thread_local StripCaches caches;
  return caches;
}

}  // namespace velmora::media
