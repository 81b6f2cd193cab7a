#pragma once
// What a renderer keeps decoded between frames: still images, built-in
// stickers, Lottie animations with their rendered frames, and LUT tables.
// Images are shared with the compositor's layers rather than copied, so a
// still drawn on every frame is uploaded once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "velmora/compositor/layers.hpp"
#include "velmora/compositor/lut.hpp"
#include "velmora/core/image.hpp"
#include "velmora/decoder/lottie.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::media_cache {

// The log target of the cache's warnings.
inline constexpr const char* kLogTarget = "velmora_render::render::media_cache";

// Rendered frames one Lottie animation may keep, in pixel bytes.
inline constexpr std::uint64_t kLottieFrameBudget = std::uint64_t{32} << 20U;

// Decoded stills one renderer may keep, in pixel bytes: a project of
// hundreds of large pictures decodes again what it has not drawn lately
// instead of holding every one.
inline constexpr std::uint64_t kStillCacheBudget = std::uint64_t{512} << 20U;

using ImagePtr = std::shared_ptr<const core::RgbaImage>;

// Decoded stills by media, the least recently drawn going first once their
// pixels pass the budget. Stills used by the scene render being drawn are
// never dropped (its layers look them up when they reach the compositor), so
// one frame may hold more than the budget for as long as it is drawn.
class StillCache {
 public:
  explicit StillCache(std::uint64_t budget = kStillCacheBudget) : budget_(budget) {}

  // The still, marked as used by render `stamp`; null when not cached.
  ImagePtr touch(models::MediaId media, std::uint64_t stamp);
  // Keeps `image` as used by render `stamp`, then evicts down to the budget.
  void insert(models::MediaId media, ImagePtr image, std::uint64_t stamp);
  // A still that is cached (realised layers refer only to those).
  [[nodiscard]] const ImagePtr& at(models::MediaId media) const { return entries_.at(media).image; }
  [[nodiscard]] bool contains(models::MediaId media) const { return entries_.contains(media); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  // Pixel bytes held.
  [[nodiscard]] std::uint64_t bytes() const { return bytes_; }
  [[nodiscard]] std::uint64_t budget() const { return budget_; }
  // Evicts at once when the new budget is lower, sparing render `stamp`.
  void set_budget(std::uint64_t budget, std::uint64_t stamp);
  void erase(models::MediaId media);
  void clear();

 private:
  struct Entry {
    ImagePtr image;
    std::uint64_t stamp = 0;  // the scene render that last used it
  };
  void evict_to_budget(std::uint64_t current);

  std::unordered_map<models::MediaId, Entry> entries_;
  std::uint64_t bytes_ = 0;
  std::uint64_t budget_;
};

// Bitmaps rasterised again on every frame (text blocks, paths) that mostly
// come out the same: one equal in size and pixels to a bitmap handed out by
// this or the previous scene render is handed out as that same image, so the
// compositor draws it from the upload it already made. Bitmaps not used by
// the latest render go at the next, so it holds about one frame's worth.
class DrawnBitmaps {
 public:
  ImagePtr share(ImagePtr image, std::uint64_t stamp);
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    ImagePtr image;
    std::uint64_t stamp = 0;  // the scene render that last used it
  };
  std::vector<Entry> entries_;
};

// One decoded built-in sticker.
struct StickerSequence {
  std::vector<ImagePtr> frames;      // display order
  std::vector<std::uint32_t> delays;  // ms, one per frame
  std::uint64_t total_ms = 0;         // sum of delays

  // The frame shown `seconds` into the sticker; stickers loop, and negative or
  // NaN times show the first frame.
  [[nodiscard]] std::size_t frame_at(double seconds) const;
};

// One loaded Lottie file with the frames rendered so far.
struct LottieState {
  struct CachedFrame {
    ImagePtr image;
    std::uint64_t stamp = 0;  // the scene render that last used it
  };

  decoder::LottieAnimation animation;
  std::unordered_map<std::size_t, CachedFrame> frames;

  explicit LottieState(decoder::LottieAnimation loaded) : animation(std::move(loaded)) {}

  // Bytes of pixels held by the rendered frames.
  [[nodiscard]] std::uint64_t cached_bytes() const;
  // Drops the least recently used frames while more than `budget` bytes are
  // held; frames used by render `current` are never dropped.
  void evict_to_budget(std::uint64_t budget, std::uint64_t current);
};

// A LUT file as loaded: empty when it could not be read or parsed, so a broken
// file is tried once per renderer.
struct CubeLutState {
  std::shared_ptr<const compositor::CubeLut> lut;
};

// The caches that realised layers refer to by key.
struct MediaCaches {
  StillCache stills;
  std::unordered_map<std::string, StickerSequence> stickers;
  // Empty value: the file failed to load.
  std::unordered_map<std::string, std::unique_ptr<LottieState>> lotties;
  std::unordered_map<std::string, CubeLutState> luts;
  DrawnBitmaps drawn;
};

// The compositor's form of a layer's LUT reference: nothing without one. A
// reference is only kept for a table that loaded, so the lookup cannot miss.
std::optional<compositor::LutRef> layer_lut(const std::optional<LayerLut>& reference,
                                            const std::unordered_map<std::string, CubeLutState>& luts);

}  // namespace velmora::render::media_cache
