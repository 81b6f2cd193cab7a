#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "resample.hpp"

namespace velmora::compositor {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  Bytes out(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = px[i % 4];
  return out;
}

std::array<std::uint8_t, 4> pixel(const Bytes& b, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * w + x) * 4;
  return {b[at], b[at + 1], b[at + 2], b[at + 3]};
}

// A grey opaque image whose level depends on one coordinate only.
template <class Level>
Bytes along(std::uint32_t w, std::uint32_t h, bool vertical, Level level) {
  Bytes out(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t v = level(vertical ? y : x);
      const std::size_t at = (std::size_t{y} * w + x) * 4;
      out[at] = out[at + 1] = out[at + 2] = v;
      out[at + 3] = 255;
    }
  return out;
}

TEST(FitWithinTextureLimit, ScalesTheLargerSideToTheLimit) {
  struct Case {
    std::uint32_t w, h, max;
    ImageSize expected;
  };
  const Case cases[] = {
      {100, 50, 8192, {100, 50}},         // fits: unchanged
      {8192, 8192, 8192, {8192, 8192}},   // exactly at the limit
      {10000, 5000, 8192, {8192, 4096}},  // wide
      {3000, 5000, 4096, {2458, 4096}},   // tall; 2457.6 rounds up
      {4097, 4097, 4096, {4096, 4096}},    {20000, 1, 4096, {4096, 1}},  // a side that would round to 0 stays 1
      {4294967295U, 3, 16384, {16384, 1}}, {0, 9000, 8192, {1, 8192}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " max " << c.max);
    EXPECT_EQ(fit_within_texture_limit(c.w, c.h, c.max), c.expected);
  }
  EXPECT_EQ(fit_within_texture_limit(10, 10, 0), std::nullopt);
  EXPECT_EQ(fit_within_texture_limit(0, 0, 0), (ImageSize{0, 0}));
}

TEST(ResampleLanczos3, RefusesBadSizesAndBuffers) {
  struct Case {
    std::size_t bytes;
    std::uint32_t sw, sh, dw, dh;
    ResampleError::Kind kind;
    const char* message;
  };
  using K = ResampleError::Kind;
  const Case cases[] = {
      {0, 0, 5, 1, 1, K::EmptyImage, "source image is 0x5"},
      {16, 2, 2, 5, 0, K::EmptyImage, "target size is 5x0"},
      {15, 2, 2, 1, 1, K::ShortBuffer, "RGBA buffer holds 15 bytes, 2x2 needs 16"},
      {0, 4294967295U, 4294967295U, 1, 1, K::SizeOverflow, "RGBA image size overflow"},
      {16, 2, 2, 4294967295U, 4294967295U, K::SizeOverflow, "RGBA image size overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Bytes src(c.bytes, 7);
    const auto out = resample_lanczos3(src, c.sw, c.sh, c.dw, c.dh, AlphaMode::Straight);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().kind, c.kind);
    EXPECT_EQ(out.error().message(), c.message);
  }
}

TEST(ResampleLanczos3, ConstantImageStaysConstantAtAnySize) {
  struct Case {
    std::uint32_t sw, sh, dw, dh;
  };
  const Case sizes[] = {{640, 480, 123, 77}, {37, 53, 12, 40}, {10, 10, 31, 29}, {9, 1, 2, 1}, {5, 5, 1, 1}};
  const std::array<std::uint8_t, 4> colours[] = {{200, 100, 50, 255}, {10, 200, 30, 128}, {255, 255, 255, 1}};
  for (const auto& s : sizes) {
    for (const auto& c : colours) {
      for (const AlphaMode mode : {AlphaMode::Straight, AlphaMode::Premultiplied}) {
        SCOPED_TRACE(::testing::Message() << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " alpha "
                                          << int{c[3]} << " mode " << static_cast<int>(mode));
        // Premultiplied input must keep colour <= alpha.
        const std::array<std::uint8_t, 4> px =
            mode == AlphaMode::Straight
                ? c
                : std::array<std::uint8_t, 4>{std::min(c[0], c[3]), std::min(c[1], c[3]), std::min(c[2], c[3]), c[3]};
        const auto out = resample_lanczos3(filled(s.sw, s.sh, px), s.sw, s.sh, s.dw, s.dh, mode);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, filled(s.dw, s.dh, px));
      }
    }
  }
}

TEST(ResampleLanczos3, EqualSizeIsAnExactCopy) {
  Bytes src(6 * 4 * 4);
  std::mt19937 rng(7);
  for (auto& b : src) b = static_cast<std::uint8_t>(rng());
  const auto out = resample_lanczos3(src, 6, 4, 6, 4, AlphaMode::Straight);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, src);
}

TEST(ResampleLanczos3, RampKeepsItsPlaceOnBothAxes) {
  // Output pixel centre i sits on source coordinate (i + 0.5) * src / dst - 0.5;
  // away from the borders a linear ramp must come out on that line.
  struct Case {
    std::uint32_t src, dst;
  };
  const Case cases[] = {{1021, 100}, {500, 333}, {10, 30}, {64, 32}};
  for (const auto& c : cases) {
    for (const bool vertical : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.src << " -> " << c.dst << (vertical ? " vertical" : " horizontal"));
      const double step = 200.0 / (c.src - 1);
      const auto level = [&](std::uint32_t i) { return static_cast<std::uint8_t>(std::lround(20.0 + step * i)); };
      const std::uint32_t sw = vertical ? 3 : c.src;
      const std::uint32_t sh = vertical ? c.src : 3;
      const std::uint32_t dw = vertical ? 3 : c.dst;
      const std::uint32_t dh = vertical ? c.dst : 3;
      const auto out = resample_lanczos3(along(sw, sh, vertical, level), sw, sh, dw, dh, AlphaMode::Straight);
      ASSERT_TRUE(out.has_value());
      const double ratio = static_cast<double>(c.src) / c.dst;
      const double margin = 3.0 * std::max(ratio, 1.0) + 1.0;
      for (std::uint32_t i = 0; i < c.dst; ++i) {
        const double centre = (i + 0.5) * ratio - 0.5;
        if (centre < margin || centre > c.src - 1 - margin) continue;
        const auto px = pixel(*out, dw, vertical ? 1 : i, vertical ? i : 1);
        EXPECT_NEAR(px[0], 20.0 + step * centre, 1.0) << "at " << i;
        EXPECT_EQ(px[3], 255);
      }
    }
  }
}

TEST(ResampleLanczos3, StepEdgeStaysMonotonicWithinRinging) {
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const std::uint32_t n = 1000;
    const auto level = [](std::uint32_t i) { return static_cast<std::uint8_t>(i < 617 ? 0 : 255); };
    const std::uint32_t sw = vertical ? 4 : n;
    const std::uint32_t sh = vertical ? n : 4;
    const std::uint32_t dw = vertical ? 4 : 137;
    const std::uint32_t dh = vertical ? 137 : 4;
    const auto out = resample_lanczos3(along(sw, sh, vertical, level), sw, sh, dw, dh, AlphaMode::Straight);
    ASSERT_TRUE(out.has_value());
    std::vector<int> line;
    for (std::uint32_t i = 0; i < 137; ++i) line.push_back(pixel(*out, dw, vertical ? 2 : i, vertical ? i : 2)[0]);
    EXPECT_EQ(line.front(), 0);
    EXPECT_EQ(line.back(), 255);
    // Lanczos-3 overshoots by under 10 %: small dips are ringing, not reversal.
    for (std::size_t i = 1; i < line.size(); ++i) EXPECT_GE(line[i], line[i - 1] - 20) << "at " << i;
    // The edge itself is not smeared across the image.
    int intermediate = 0;
    for (const int v : line) intermediate += (v > 25 && v < 230) ? 1 : 0;
    EXPECT_GE(intermediate, 1);
    EXPECT_LE(intermediate, 6);
  }
}

TEST(ResampleLanczos3, TransparentColourDoesNotBleed) {
  // Opaque white pixels scattered among transparent pixels of random colour:
  // every visible result must be pure white in straight mode.
  const std::uint32_t w = 301;
  const std::uint32_t h = 203;
  Bytes straight(std::size_t{w} * h * 4);
  std::mt19937 rng(42);
  for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
    const bool opaque = rng() % 3 == 0;
    for (int c = 0; c < 3; ++c) straight[p * 4 + c] = opaque ? 255 : static_cast<std::uint8_t>(rng());
    straight[p * 4 + 3] = opaque ? 255 : 0;
  }
  const auto out = resample_lanczos3(straight, w, h, 97, 61, AlphaMode::Straight);
  ASSERT_TRUE(out.has_value());
  std::size_t visible = 0;
  for (std::size_t p = 0; p < out->size() / 4; ++p) {
    const std::uint8_t* px = out->data() + p * 4;
    if (px[3] == 0) {
      EXPECT_EQ((std::array{px[0], px[1], px[2]}), (std::array<std::uint8_t, 3>{0, 0, 0})) << "pixel " << p;
      continue;
    }
    ++visible;
    EXPECT_EQ((std::array{px[0], px[1], px[2]}), (std::array<std::uint8_t, 3>{255, 255, 255})) << "pixel " << p;
  }
  EXPECT_GT(visible, out->size() / 8);
}

TEST(ResampleLanczos3, HardAlphaEdgeKeepsItsColour) {
  // Opaque red beside transparent green: the partly covered edge pixels stay red.
  const std::uint32_t w = 200;
  const std::uint32_t h = 2;
  Bytes src(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::array<std::uint8_t, 4> px =
          x < 101 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 0};
      std::copy(px.begin(), px.end(), src.begin() + static_cast<std::ptrdiff_t>((y * w + x) * 4));
    }
  const auto out = resample_lanczos3(src, w, h, 30, 1, AlphaMode::Straight);
  ASSERT_TRUE(out.has_value());
  int partial = 0;
  for (std::uint32_t x = 0; x < 30; ++x) {
    const auto px = pixel(*out, 30, x, 0);
    if (px[3] == 0) continue;
    partial += px[3] < 255 ? 1 : 0;
    EXPECT_EQ(px[0], 255) << "at " << x;
    EXPECT_EQ(px[1], 0) << "at " << x;
  }
  EXPECT_GE(partial, 1);
}

TEST(ResampleLanczos3, PremultipliedOutputKeepsColourWithinAlpha) {
  // Wide bright bands on dark, all at half alpha: the filter's overshoot
  // lifts colour past alpha unless clamped, which would add light when blended.
  const std::uint32_t w = 240;
  const std::uint32_t h = 4;
  Bytes src(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t c = x % 80 < 40 ? 128 : 0;
      const std::size_t at = (std::size_t{y} * w + x) * 4;
      src[at] = src[at + 1] = src[at + 2] = c;
      src[at + 3] = 128;
    }
  const auto out = resample_lanczos3(src, w, h, 61, 3, AlphaMode::Premultiplied);
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(out->size(), std::size_t{61} * 3 * 4);
  int at_alpha = 0;
  for (std::size_t p = 0; p < out->size() / 4; ++p) {
    const std::uint8_t* px = out->data() + p * 4;
    EXPECT_EQ(px[3], 128) << "pixel " << p;
    for (int c = 0; c < 3; ++c) EXPECT_LE(px[c], px[3]) << "pixel " << p << " channel " << c;
    at_alpha += px[0] == px[3] ? 1 : 0;
  }
  EXPECT_GT(at_alpha, 0);  // the overshoot really happened and was clamped
}

TEST(ResampleLanczos3, FineDetailAveragesInsteadOfAliasing) {
  // One-pixel stripes shrunk by a non-integer factor must become even grey,
  // not a beat pattern: the kernel widens with the shrink factor.
  const auto level = [](std::uint32_t i) { return static_cast<std::uint8_t>(i % 2 ? 255 : 0); };
  const auto out = resample_lanczos3(along(1000, 2, false, level), 1000, 2, 123, 1, AlphaMode::Straight);
  ASSERT_TRUE(out.has_value());
  for (std::uint32_t x = 3; x < 120; ++x) EXPECT_NEAR(pixel(*out, 123, x, 0)[0], 127.5, 3.0) << "at " << x;
}

TEST(ResampleLanczos3, ImageOverloadKeepsSize) {
  core::RgbaImage image;
  image.width = 50;
  image.height = 20;
  image.pixels = filled(50, 20, {1, 2, 3, 255});
  const auto out = resample_lanczos3(image, 25, 7);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->width, 25U);
  EXPECT_EQ(out->height, 7U);
  EXPECT_EQ(out->pixels, filled(25, 7, {1, 2, 3, 255}));
}

}  // namespace
}  // namespace velmora::compositor
