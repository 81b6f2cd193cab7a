#pragma once
// The UI thread's half of the timeline strips: the cached filmstrip frames and
// waveform tiles, the keys already asked of the strip worker, and the tile
// queries the clip view's bindings run. A query never waits: it answers from
// the cache and asks the worker, once per key, for what is missing.
//
// One instance per UI thread (ui_strip_caches); nothing here locks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "velmora/core/channel.hpp"
#include "velmora/core/image.hpp"
#include "worker/media_messages.hpp"

namespace velmora::media {

using SharedImage = std::shared_ptr<const core::RgbaImage>;
// The pixel bytes of an image (0 for none), saturating.
std::uint64_t image_bytes(const SharedImage& image);

// The clip geometry a tile binding passes (its tenth argument is not read).
struct StripTileArgs {
  std::string_view media_id;  // decimal
  float source_start = 0.0F;  // seconds at the clip's left edge
  std::int32_t duration_frames = 0;
  std::int32_t rate_num = 0;
  std::int32_t rate_den = 0;
  float speed = 1.0F;
  float px_per_frame = 0.0F;
  std::int32_t first_span = 0;  // 256-pixel spans of the clip body
  std::int32_t last_span = 0;
};

struct StripTile {
  SharedImage image;  // null while missing, or when nothing can be drawn
  float x = 0.0F;     // from the clip's left edge
  float width = 0.0F;
};

struct StripImageCacheStats {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  friend bool operator==(const StripImageCacheStats&, const StripImageCacheStats&) = default;
};

// One answer of the strip worker: a time (microseconds) and its picture, or
// none when nothing can be drawn there.
struct StripResult {
  std::int64_t time = 0;
  std::optional<core::RgbaImage> image;
};
using StripResults = std::vector<StripResult>;

inline constexpr std::int32_t kMinStripLevel = -6;
inline constexpr std::int32_t kMaxStripLevel = 26;
inline constexpr double kFilmstripTargetPx = 64.0;
inline constexpr double kWaveformTargetPx = 128.0;
inline constexpr std::int64_t kMaxTilesPerQuery = 256;
inline constexpr std::size_t kStripCacheHigh = 1024;  // evict above this many entries
inline constexpr std::size_t kStripCacheKeep = 768;   // down to this many

// An unsigned decimal id: an optional '+' then digits, no overflow.
std::optional<std::uint64_t> parse_media_id(std::string_view text);
// The tile level for `px_per_second` and a target tile width: ceil(log2(target
// / pps)) clamped to -6..26.
std::int32_t strip_level(double target_px, double px_per_second);
// 1,000,000 microseconds shifted by the level (right for negative levels).
std::int64_t strip_step_us(std::int32_t level);

class StripCaches {
 public:
  using Sender = core::Sender<worker::StripMsg>;

  // The tiles of the visible part of a clip, at most 256. Missing keys not
  // yet pending are sent in one request on `sender` (null: sent nowhere).
  std::vector<StripTile> filmstrip_tiles(const StripTileArgs& args, Sender* sender);
  std::vector<StripTile> waveform_tiles(const StripTileArgs& args, Sender* sender);

  // The worker's answers; the keys stop pending, the cache is trimmed.
  void deliver_frames(std::uint64_t media, StripResults results);
  void deliver_waves(std::uint64_t media, std::int32_t level, StripResults results);
  // A media id now names another file: its entries and pending keys go.
  void forget_media(std::uint64_t media);

  [[nodiscard]] std::pair<StripImageCacheStats, StripImageCacheStats> cache_stats() const;
  StripImageCacheStats clear_filmstrips();
  StripImageCacheStats clear_waveforms();

  [[nodiscard]] std::uint64_t use_tick() const { return use_tick_; }
  [[nodiscard]] std::size_t pending_frame_count() const { return pending_frames_.size(); }
  [[nodiscard]] std::size_t pending_wave_count() const { return pending_waves_.size(); }

  struct FrameKey {
    std::uint64_t media = 0;
    std::int64_t time = 0;
    friend bool operator==(const FrameKey&, const FrameKey&) = default;
  };
  struct WaveKey {
    std::uint64_t media = 0;
    std::int64_t time = 0;
    std::int32_t level = 0;
    friend bool operator==(const WaveKey&, const WaveKey&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const FrameKey& k) const noexcept;
    std::size_t operator()(const WaveKey& k) const noexcept;
  };
  struct Entry {
    SharedImage image;  // null: nothing can be drawn for this key
    std::uint64_t last_used = 0;
  };

  template <class Key>
  using Cache = std::unordered_map<Key, Entry, KeyHash>;
  template <class Key>
  using Pending = std::unordered_set<Key, KeyHash>;

 private:
  Cache<FrameKey> filmstrips_;
  Cache<WaveKey> waves_;
  Pending<FrameKey> pending_frames_;
  Pending<WaveKey> pending_waves_;
  std::uint64_t use_tick_ = 0;
};

// The UI thread's caches, made on first use.
StripCaches& ui_strip_caches();

}  // namespace velmora::media
