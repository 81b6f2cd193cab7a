#pragma once
// Rasterised glyph images keyed by face, glyph, size and subpixel position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "font_system.hpp"

namespace velmora::text::detail {

struct GlyphKey {
  FontRef font;
  std::uint32_t glyph_id = 0;
  std::uint32_t size_bits = 0;  // bit pattern of the f32 font size
  std::uint8_t bin_x = 0;       // subpixel offset in quarters of a pixel
  std::uint8_t bin_y = 0;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const noexcept;
};

enum class GlyphContent : std::uint8_t {
  Mask,          // 1 byte of coverage per pixel
  SubpixelMask,  // 4 bytes per pixel: red, green, blue coverage, unused
  Color,         // 4 bytes per pixel: straight RGBA
};

struct GlyphImage {
  std::int32_t left = 0;  // from the pen position to the left edge
  std::int32_t top = 0;   // from the baseline up to the top edge
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  GlyphContent content = GlyphContent::Mask;
  std::vector<std::uint8_t> data;
};

class GlyphCache {
 public:
  // The glyph's image, rasterised on first request; null when it has none.
  // The pointer is valid until the next call.
  const GlyphImage* get_image(FontSystem& fonts, const GlyphKey& key);

  [[nodiscard]] std::size_t len() const noexcept { return map_.size(); }

 private:
  // Emptied whole when it grows past these bounds (sizes animate, so keys do not repeat forever).
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20U;
  static constexpr std::size_t kMaxEntries = 16384;

  std::unordered_map<GlyphKey, std::optional<GlyphImage>, GlyphKeyHash> map_;
  std::size_t bytes_ = 0;
};

// Renders one glyph without caching.
std::optional<GlyphImage> render_glyph(FontSystem& fonts, const GlyphKey& key);

}  // namespace velmora::text::detail
