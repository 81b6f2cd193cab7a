#pragma once
// Conversion of the pixel library's premultiplied pixels to straight RGBA.

#include <cstdint>

#include "velmora/core/image.hpp"

namespace velmora::shapes::path::detail {

// min(255, c * 255 / a + 0.5) truncated; 0 when a is 0; c itself when a is 255.
[[nodiscard]] std::uint8_t straight_channel(std::uint8_t c, std::uint8_t a);

// Rows of 32-bit premultiplied ARGB words in host order (alpha in the top
// byte), `stride` bytes apart, into a straight-alpha image.
[[nodiscard]] core::RgbaImage straight_from_argb32(const unsigned char* data, int stride, std::uint32_t width,
                                                   std::uint32_t height);

}  // namespace velmora::shapes::path::detail
