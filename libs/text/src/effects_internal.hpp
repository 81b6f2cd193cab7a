#pragma once
// Painting with bars given by the caller (animated text places underline
// segments per cluster).

#include <cstdint>
#include <span>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/text/effects.hpp"

namespace velmora::text::effects::detail {

// Paints like effects::paint with the given padding, taking `bars` (canvas
// pixels) as the underline: they join the coverage mask and are filled with
// the text colour when its alpha is not 0. The style's underline flag is not
// read. Without `glyphs` the clusters neither shape the mask nor get drawn.
core::RgbaImage paint_with_bars(const ShapedText& shaped, const TextStyle& style, std::uint32_t padding,
                                std::span<const UnderlineRect> bars, bool glyphs = true);

// The mask grown by r: each byte the maximum over integer offsets (dx, dy)
// with dx^2 + dy^2 <= r^2, in (ceil(r) + 1) running-maximum passes.
std::vector<std::uint8_t> dilate_mask(const std::vector<std::uint8_t>& mask, std::size_t w, std::size_t h, float r);

// Offset below the baseline and thickness of underline bars at a font size.
float underline_offset(float font_size);
float underline_thickness(float font_size);

}  // namespace velmora::text::effects::detail
