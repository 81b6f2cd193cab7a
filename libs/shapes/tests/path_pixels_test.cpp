#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "path_pixels.hpp"

namespace velmora::shapes::path::detail {
namespace {

TEST(StraightChannel, MatchesTheFormulaForEveryValue) {
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      int want = 0;
      if (a == 255) {
        want = c;
      } else if (a > 0) {
        want = static_cast<int>(std::min(255.0, c * 255.0 / a + 0.5));
      }
      ASSERT_EQ(straight_channel(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a)), want)
          << "c " << c << " a " << a;
    }
  }
}

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24U) | (r << 16U) | (g << 8U) | b;
}

TEST(StraightFromArgb32, ReordersChannelsAndUnpremultipliesRowByRow) {
  // Two rows of two pixels, rows padded to 12 bytes as the pixel library may do.
  const std::uint32_t words[2][2] = {
      {argb(255, 10, 20, 30), argb(128, 64, 32, 0)},
      {argb(0, 9, 9, 9), argb(1, 1, 0, 1)},
  };
  std::vector<unsigned char> data(24, 0xAB);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      std::memcpy(data.data() + y * 12 + x * 4, &words[y][x], 4);
    }
  }
  const core::RgbaImage img = straight_from_argb32(data.data(), 12, 2, 2);
  ASSERT_EQ(img.width, 2U);
  ASSERT_EQ(img.height, 2U);
  const std::vector<std::uint8_t> want = {
      10,  20, 30,  255,   // opaque: copied
      128, 64, 0,   128,   // 64 * 255 / 128 + 0.5 = 128.0; 32 -> 64.25 -> 64
      0,   0,  0,   0,        // alpha 0: transparent black whatever the colour bytes
      255, 0,  255, 1,    // 1 * 255 / 1 + 0.5 caps at 255
  };
  EXPECT_EQ(img.pixels, want);
}

}  // namespace
}  // namespace velmora::shapes::path::detail
