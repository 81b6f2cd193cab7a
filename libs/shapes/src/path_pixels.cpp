#include "path_pixels.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace velmora::shapes::path::detail {

std::uint8_t straight_channel(std::uint8_t c, std::uint8_t a) {
  if (a == 255) {
    return c;
  }
  if (a == 0) {
    return 0;
  }
  // floor(c * 255 / a + 0.5) in integers: floor((510 c + a) / (2 a)).
  const std::uint32_t v = (510U * c + a) / (2U * a);
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255U));
}

core::RgbaImage straight_from_argb32(const unsigned char* data, int stride, std::uint32_t width, std::uint32_t height) {
  core::RgbaImage out = core::RgbaImage::transparent(width, height);
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, row + std::size_t{x} * 4U, sizeof word);
      const auto a = static_cast<std::uint8_t>(word >> 24U);
      if (a == 0) {
        continue;  // already transparent black
      }
      dst[0] = straight_channel(static_cast<std::uint8_t>(word >> 16U), a);
      dst[1] = straight_channel(static_cast<std::uint8_t>(word >> 8U), a);
      dst[2] = straight_channel(static_cast<std::uint8_t>(word), a);
      dst[3] = a;
    }
  }
  return out;
}

}  // namespace velmora::shapes::path::detail
