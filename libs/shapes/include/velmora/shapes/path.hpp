#pragma once
// CPU rasteriser of free-form shape paths, with a small cache of results.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/core/values.hpp"

namespace velmora::shapes::path {

// What to paint along a path.
struct PathPaint {
  std::uint32_t stroke_present = 0;  // 0 or 1
  core::Rgba stroke_color;
  float stroke_width = 0.0F;  // reference px
  bool fill_present = false;  // only closed paths are ever filled
  core::Rgba fill_color;

  friend bool operator==(const PathPaint&, const PathPaint&) = default;
};

// Every input of PathRaster::rasterize. Floats compare by their bits, so a
// NaN scale finds its own entry and 0.0 and -0.0 are different keys.
struct PathKey {
  std::vector<core::ShapePathPoint> points;
  bool closed = false;
  PathPaint paint;
  float scale = 1.0F;

  friend bool operator==(const PathKey& a, const PathKey& b);
};

struct PathKeyHash {
  std::size_t operator()(const PathKey& key) const noexcept;
};

// Largest image a path may rasterise to (8192 x 8192 pixels, 256 MiB), and the
// largest side the pixel library accepts. A bigger path rasterises to nothing
// rather than asking for gigabytes.
inline constexpr std::uint64_t kMaxPathPixels = std::uint64_t{1} << 26U;
inline constexpr std::uint32_t kMaxPathSide = 32767;
// The cache is emptied before storing when it holds this many images, or when
// the new image would take the bytes held past the byte budget.
inline constexpr std::size_t kMaxCachedPaths = 32;
inline constexpr std::uint64_t kMaxCachedBytes = std::uint64_t{512} << 20U;

class PathRaster {
 public:
  PathRaster() = default;  // an empty cache

  // Fills (closed paths only, non-zero rule) and strokes (round caps and
  // joins) the path into a straight-alpha image just large enough for it plus
  // a 2 px margin and half the stroke, with the path centred. Points are
  // reference px; `scale` (canvas px per reference px) applies when finite
  // and positive, else 1. Nothing to draw, or a degenerate or oversized path,
  // gives a 0 x 0 image. The result is always a fresh copy.
  [[nodiscard]] core::RgbaImage rasterize(std::span<const core::ShapePathPoint> points, bool closed,
                                          const PathPaint& paint, float scale);

  [[nodiscard]] std::size_t cached_count() const { return cache_.size(); }

 private:
  void store(PathKey key, const core::RgbaImage& image);

  std::unordered_map<PathKey, core::RgbaImage, PathKeyHash> cache_;
  std::uint64_t cached_bytes_ = 0;
};

}  // namespace velmora::shapes::path
