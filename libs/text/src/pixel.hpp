#pragma once
// Compositing of one glyph image into a cluster image.

#include <cstdint>

#include "glyph_cache.hpp"
#include "velmora/core/image.hpp"
#include "velmora/text/style.hpp"

namespace velmora::text::detail {

// Draws the glyph with its top-left at (ox, oy) of dst: masks in the style
// colour, colour glyphs in their own colours, coverage scaled by the colour's
// alpha; faint pixels (coverage x alpha <= 127) are skipped.
void composite_glyph(core::RgbaImage& dst, std::int64_t ox, std::int64_t oy, const GlyphImage& glyph, Rgba color);

}  // namespace velmora::text::detail
