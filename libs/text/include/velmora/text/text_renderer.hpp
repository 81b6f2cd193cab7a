#pragma once
// CPU text shaping and rasterising with shape and raster caches.
//
// A TextRenderer has one owner thread; every operation needs exclusive access
// and nothing is locked. Results are copies the caller owns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/text/shaped_text.hpp"
#include "velmora/text/style.hpp"

namespace velmora::text {

// Key of the shape cache: the text and exactly the style fields shaping reads.
// Floats compare by bit pattern (0.0 and -0.0 differ).
struct ShapeKey {
  std::string text;
  FontFamily family;
  std::optional<float> wrap_width;
  float size = 0.0F;
  float line_height = 0.0F;
  Rgba color{};
  float letter_spacing = 0.0F;
  bool bold = false;
  bool italic = false;
  std::uint8_t align = 0;

  static ShapeKey from(std::string_view text, const TextStyle& style);
  friend bool operator==(const ShapeKey& a, const ShapeKey& b) noexcept;
};

// Key of the raster cache: the shape key plus everything painting reads.
struct RasterKey {
  ShapeKey shape;
  std::optional<TextShadow> shadow;
  std::optional<TextStroke> stroke;
  std::optional<TextBackground> background;
  std::uint32_t min_padding = 0;
  bool underline = false;

  static RasterKey from(std::string_view text, const TextStyle& style);
  friend bool operator==(const RasterKey& a, const RasterKey& b) noexcept;
};

struct ShapeKeyHash {
  std::size_t operator()(const ShapeKey& key) const noexcept;
};
struct RasterKeyHash {
  std::size_t operator()(const RasterKey& key) const noexcept;
};

// Widest and tallest a text layer's block is laid out and painted; ink past
// it is cut, so no text costs more than this raster.
inline constexpr std::uint32_t kMaxTextSide = 8192;
// Most bytes of a text laid out: a longer text runs far past the raster cap
// at any readable size, and shaping it all would cost time for nothing.
inline constexpr std::size_t kMaxTextLayoutBytes = 64 * 1024;

class TextRenderer {
 public:
  // Most entries each cache holds; inserting into a full cache empties it first.
  static constexpr std::size_t kCacheCapacity = 64;

  // Loads the system's installed fonts; fonts installed later are seen by a new renderer.
  TextRenderer();
  ~TextRenderer();
  TextRenderer(TextRenderer&&) noexcept;
  TextRenderer& operator=(TextRenderer&&) noexcept;
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Lays out and rasterises the text (unchanged: the caller applies any text
  // case first) into per-cluster images.
  ShapedText shape(std::string_view text, const TextStyle& style);

  // The whole block painted with its background, shadow, stroke and underline;
  // 0 x 0 when the text has no ink.
  core::RgbaImage rasterize(std::string_view text, const TextStyle& style);

  [[nodiscard]] std::size_t shape_cache_len() const noexcept;
  [[nodiscard]] std::size_t raster_cache_len() const noexcept;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Installed font families for a font picker: sorted by bytes, without duplicates.
// Loads a fresh font database on every call; shares nothing with any renderer.
std::vector<std::string> system_font_families();

}  // namespace velmora::text
