#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "velmora/shapes/path.hpp"

namespace velmora::shapes::path {
namespace {

using core::Rgba;
using core::ShapePathPoint;
using core::Vec2;
using Pixel = std::array<int, 4>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A point whose handles sit on its anchor: straight on both sides.
ShapePathPoint corner(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }

PathPaint fill(Rgba c) { return {0, {}, 0.0F, true, c}; }
PathPaint stroke(Rgba c, float width) { return {1, c, width, false, {}}; }

Pixel at(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * img.width + x) * 4;
  return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.pixels[i + 3]};
}
int alpha(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) { return at(img, x, y)[3]; }

bool all_transparent(const core::RgbaImage& img) {
  for (const std::uint8_t b : img.pixels) {
    if (b != 0) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- sizes

TEST(PathRaster, ImageSizeFollowsBoundsMarginAndScale) {
  const std::vector<ShapePathPoint> line = {corner(0, 0), corner(100, 50)};
  const std::vector<ShapePathPoint> square = {corner(0, 0), corner(100, 0), corner(100, 100), corner(0, 100)};
  PathPaint none;
  PathPaint zero_stroke = stroke(kRed, 0.0F);
  PathPaint nan_stroke = stroke(kRed, kNaN);
  struct Case {
    const char* name;
    const std::vector<ShapePathPoint>* points;
    bool closed;
    PathPaint paint;
    float scale;
    std::uint32_t w;
    std::uint32_t h;
    bool transparent;
  };
  const Case cases[] = {
      {"stroked line", &line, false, stroke(kRed, 4), 1.0F, 108, 58, false},
      {"open path is never filled", &line, false, fill(kRed), 1.0F, 104, 54, true},
      {"nothing to paint", &line, false, none, 1.0F, 0, 0, true},
      {"filled square", &square, true, fill(kRed), 1.0F, 104, 104, false},
      {"scale 0 acts as 1", &line, false, stroke(kRed, 4), 0.0F, 108, 58, false},
      {"negative scale acts as 1", &line, false, stroke(kRed, 4), -2.0F, 108, 58, false},
      {"NaN scale acts as 1", &line, false, stroke(kRed, 4), kNaN, 108, 58, false},
      {"infinite scale acts as 1", &line, false, stroke(kRed, 4), kInf, 108, 58, false},
      {"scale 2 doubles geometry and stroke", &line, false, stroke(kRed, 4), 2.0F, 212, 112, false},
      {"present stroke of width 0", &line, false, zero_stroke, 1.0F, 104, 54, true},
      {"NaN stroke width counts as 0", &line, false, nan_stroke, 1.0F, 104, 54, true},
      {"non-integer size rounds up", &line, false, stroke(kRed, 4), 1.005F, 109, 59, false},
  };
  for (const Case& c : cases) {
    PathRaster raster;
    const core::RgbaImage img = raster.rasterize(*c.points, c.closed, c.paint, c.scale);
    EXPECT_EQ(img.width, c.w) << c.name;
    EXPECT_EQ(img.height, c.h) << c.name;
    EXPECT_EQ(img.pixels.size(), std::size_t{c.w} * c.h * 4) << c.name;
    EXPECT_EQ(all_transparent(img), c.transparent) << c.name;
  }
}

TEST(PathRaster, RefusesUnusableAndHostilePaths) {
  const PathPaint paint = stroke(kRed, 2);
  struct Case {
    const char* name;
    std::vector<ShapePathPoint> points;
    PathPaint paint;
    float scale;
  };
  const Case cases[] = {
      {"no points", {}, paint, 1.0F},
      {"one point", {corner(5, 5)}, paint, 1.0F},
      {"NaN anchor", {corner(0, 0), corner(kNaN, 5)}, paint, 1.0F},
      {"infinite handle", {{{0, 0}, {0, 0}, {kInf, 0}}, corner(10, 10)}, paint, 1.0F},
      {"scale overflows the coordinates", {corner(0, 0), corner(1e30F, 1e30F)}, paint, 1e30F},
      {"infinite stroke width", {corner(0, 0), corner(10, 10)}, stroke(kRed, kInf), 1.0F},
      // Far beyond any canvas: refused before anything is allocated.
      {"side beyond the pixel library", {corner(0, 0), corner(40000, 0)}, paint, 1.0F},
      {"too many pixels", {corner(0, 0), corner(8186, 8187)}, paint, 1.0F},
      {"huge stroke", {corner(0, 0), corner(10, 0)}, stroke(kRed, 1e9F), 1.0F},
  };
  for (const Case& c : cases) {
    PathRaster raster;
    const core::RgbaImage img = raster.rasterize(c.points, false, c.paint, c.scale);
    EXPECT_EQ(img.width, 0U) << c.name;
    EXPECT_EQ(img.height, 0U) << c.name;
    EXPECT_TRUE(img.pixels.empty()) << c.name;
    EXPECT_EQ(raster.cached_count(), 0U) << c.name;
  }
  // The widest side the pixel library takes is still drawn.
  PathRaster raster;
  const core::RgbaImage widest = raster.rasterize(std::vector{corner(0, 0), corner(32761, 0)}, false, paint, 1.0F);
  EXPECT_EQ(widest.width, 32767U);
  EXPECT_EQ(widest.height, 6U);
  EXPECT_EQ(alpha(widest, 16000, 3), 255);
}

// ---------------------------------------------------------------- coverage

TEST(PathRaster, FilledSquareCoversItsInteriorExactly) {
  // Side 10.5: the pixmap is 15 wide and the square spans 2.25 .. 12.75.
  const std::vector<ShapePathPoint> square = {corner(0, 0), corner(10.5F, 0), corner(10.5F, 10.5F), corner(0, 10.5F)};
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(square, true, fill({10, 200, 30, 255}), 1.0F);
  ASSERT_EQ(img.width, 15U);
  ASSERT_EQ(img.height, 15U);
  for (std::uint32_t y = 0; y < 15; ++y) {
    for (std::uint32_t x = 0; x < 15; ++x) {
      const auto cover = [](std::uint32_t i) {
        return std::max(0.0, std::min(i + 1.0, 12.75) - std::max(double(i), 2.25));
      };
      const double want = cover(x) * cover(y) * 255.0;
      EXPECT_NEAR(alpha(img, x, y), want, 3.0) << x << "," << y;
      if (want == 255.0) {
        EXPECT_EQ(at(img, x, y), (Pixel{10, 200, 30, 255})) << x << "," << y;
      }
    }
  }
}

// Area of a convex polygon clipped to the unit pixel at (px, py).
double covered_area(std::vector<std::array<double, 2>> poly, double px, double py) {
  const auto clip = [&poly](int axis, double bound, bool keep_above) {
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto& p = poly[i];
      const auto& q = poly[(i + 1) % poly.size()];
      const bool pin = keep_above ? p[axis] >= bound : p[axis] <= bound;
      const bool qin = keep_above ? q[axis] >= bound : q[axis] <= bound;
      if (pin) {
        out.push_back(p);
      }
      if (pin != qin) {
        const double t = (bound - p[axis]) / (q[axis] - p[axis]);
        out.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
      }
    }
    poly = out;
  };
  clip(0, px, true);
  clip(0, px + 1, false);
  clip(1, py, true);
  clip(1, py + 1, false);
  double twice = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto& p = poly[i];
    const auto& q = poly[(i + 1) % poly.size()];
    twice += p[0] * q[1] - q[0] * p[1];
  }
  return std::abs(twice) / 2;
}

TEST(PathRaster, TriangleEdgesAreAntiAliasedByCoveredArea) {
  const std::vector<ShapePathPoint> tri = {corner(0, 0), corner(37, 11), corner(9, 29)};
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(tri, true, fill(kBlue), 1.0F);
  ASSERT_EQ(img.width, 41U);
  ASSERT_EQ(img.height, 33U);
  // The path is centred: offset 2 on both axes.
  const std::vector<std::array<double, 2>> device = {{2, 2}, {39, 13}, {11, 31}};
  double total = 0;
  for (std::uint32_t y = 0; y < img.height; ++y) {
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const double want = covered_area(device, x, y);
      // The scan converter samples 15 rows per pixel: shallow edges are off by up to 1/15.
      EXPECT_NEAR(alpha(img, x, y) / 255.0, want, 1.0 / 15 + 0.005) << x << "," << y;
      total += alpha(img, x, y) / 255.0;
      if (alpha(img, x, y) > 0) {
        EXPECT_EQ(at(img, x, y)[2], 255) << "straight colour at " << x << "," << y;
      }
    }
  }
  EXPECT_NEAR(total, (37.0 * 29 - 11.0 * 9) / 2, 2.0);
}

TEST(PathRaster, SelfIntersectingPathFillsByNonZeroWinding) {
  // A pentagram drawn through every second vertex: its centre is wound twice,
  // so an even-odd fill would leave it empty.
  std::vector<ShapePathPoint> star;
  for (int k = 0; k < 5; ++k) {
    const double angle = -std::numbers::pi / 2 + (2 * k % 5) * 2 * std::numbers::pi / 5;
    star.push_back(
        corner(static_cast<float>(50 + 50 * std::cos(angle)), static_cast<float>(50 + 50 * std::sin(angle))));
  }
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(star, true, fill(kRed), 1.0F);
  ASSERT_GT(img.width, 0U);
  const std::uint32_t cx = img.width / 2;
  const std::uint32_t cy = img.height / 2;
  EXPECT_EQ(at(img, cx, cy), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(alpha(img, cx, 10), 255);      // inside the top tip
  EXPECT_EQ(alpha(img, 10, 10), 0);        // outside, between two tips
  // The same outline as an open path is only outlined, so its centre stays empty.
  const core::RgbaImage open = raster.rasterize(star, false, {1, kRed, 1.0F, true, kRed}, 1.0F);
  EXPECT_EQ(alpha(open, open.width / 2, open.height / 2), 0);
}

// ---------------------------------------------------------------- strokes

TEST(PathRaster, StrokeHasItsWidthAndRoundCaps) {
  // Width 9.5: margin 6.75, image 114 x 14, the line runs at y = 7 from x = 7
  // to 107, so the stroke covers rows 2.25 .. 11.75.
  const std::vector<ShapePathPoint> line = {corner(0, 0), corner(100, 0)};
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(line, false, stroke(kRed, 9.5F), 1.0F);
  ASSERT_EQ(img.width, 114U);
  ASSERT_EQ(img.height, 14U);
  const int column[14] = {0, 0, 191, 255, 255, 255, 255, 255, 255, 255, 255, 191, 0, 0};
  for (std::uint32_t y = 0; y < 14; ++y) {
    EXPECT_NEAR(alpha(img, 57, y), column[y], 4) << "row " << y;
  }
  EXPECT_EQ(at(img, 57, 5), (Pixel{255, 0, 0, 255}));
  // Round caps reach 4.75 px past each end on the centre line but leave the
  // cap's corners empty, where a square cap would paint.
  EXPECT_EQ(alpha(img, 3, 7), 255);
  EXPECT_EQ(alpha(img, 1, 7), 0);
  EXPECT_EQ(alpha(img, 2, 2), 0);
  EXPECT_EQ(alpha(img, 111, 11), 0);
}

TEST(PathRaster, ClosedStrokeHasRoundJoins) {
  // A square of side 40 with an 8 px stroke: image 52 x 52, corners at 6 and 46.
  const std::vector<ShapePathPoint> square = {corner(0, 0), corner(40, 0), corner(40, 40), corner(0, 40)};
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(square, true, stroke(kBlue, 8), 1.0F);
  ASSERT_EQ(img.width, 52U);
  EXPECT_EQ(alpha(img, 26, 4), 255);   // on the top side
  EXPECT_EQ(alpha(img, 26, 26), 0);    // no fill
  // The corner (6, 6) is rounded with radius 4: pixel (2, 2) lies 5.0 to 5.7 px away.
  for (const auto& [x, y] : {std::pair{2U, 2U}, {49U, 2U}, {2U, 49U}, {49U, 49U}}) {
    EXPECT_EQ(alpha(img, x, y), 0) << x << "," << y;
  }
  // The closing side is joined like the others, not capped.
  EXPECT_EQ(alpha(img, 3, 4), 255);
}

TEST(PathRaster, StrokeIsPaintedOverFill) {
  const std::vector<ShapePathPoint> square = {corner(0, 0), corner(40, 0), corner(40, 40), corner(0, 40)};
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(square, true, {1, {0, 0, 255, 128}, 8.0F, true, kRed}, 1.0F);
  // Inner half of the stroke: half-transparent blue over opaque red.
  const Pixel mixed = at(img, 26, 8);
  EXPECT_EQ(mixed[3], 255);
  EXPECT_NEAR(mixed[0], 127, 1);
  EXPECT_NEAR(mixed[2], 128, 1);
  // Outer half: the stroke alone.
  EXPECT_EQ(at(img, 26, 3)[3], 128);
  EXPECT_EQ(at(img, 26, 26), (Pixel{255, 0, 0, 255}));
}

TEST(PathRaster, TranslucentColoursComeBackStraight) {
  const std::vector<ShapePathPoint> square = {corner(0, 0), corner(20, 0), corner(20, 20), corner(0, 20)};
  const Rgba colours[] = {{200, 100, 50, 128}, {255, 255, 255, 1}, {17, 230, 99, 40}, {0, 0, 0, 254}};
  for (const Rgba c : colours) {
    PathRaster raster;
    const Pixel p = at(raster.rasterize(square, true, fill(c), 1.0F), 12, 12);
    EXPECT_EQ(p[3], c.a);
    // 8-bit premultiplied storage loses at most 255 / a of a straight channel.
    const double tolerance = 255.0 / c.a + 0.5;
    EXPECT_NEAR(p[0], c.r, tolerance) << int(c.a);
    EXPECT_NEAR(p[1], c.g, tolerance) << int(c.a);
    EXPECT_NEAR(p[2], c.b, tolerance) << int(c.a);
  }
}

// ---------------------------------------------------------------- segments

TEST(PathRaster, HandlesOnAnchorsGiveLinesAndAnyOtherHandleACurve) {
  const PathPaint paint = stroke(kRed, 2);  // margin 3
  struct Case {
    const char* name;
    std::vector<ShapePathPoint> points;
    bool closed;
    std::uint32_t w;
    std::uint32_t h;
  };
  const Case cases[] = {
      {"straight", {corner(10, 20), corner(110, 20)}, false, 106, 6},
      // A handle a thousandth of a pixel off the line bends it (height 0.00044).
      {"barely bent", {{{10, 20}, {10, 20}, {10, 19.999F}}, corner(110, 20)}, false, 106, 7},
      // Handles are positions: this one sits 40 px above its anchor, and the
      // curve's highest point is 4/9 of that.
      {"bent", {{{10, 20}, {10, 20}, {10, -20}}, corner(110, 20)}, false, 106, 24},
      {"arriving handle bends too", {corner(10, 20), {{110, 20}, {110, 60}, {110, 20}}}, false, 106, 24},
  };
  for (const Case& c : cases) {
    PathRaster raster;
    const core::RgbaImage img = raster.rasterize(c.points, c.closed, paint, 1.0F);
    EXPECT_EQ(img.width, c.w) << c.name;
    EXPECT_EQ(img.height, c.h) << c.name;
  }
}

TEST(PathRaster, ClosingSegmentFollowsTheSameRule) {
  // Two points: a straight segment out and a curved one back, a lens 30 deep.
  const std::vector<ShapePathPoint> lens = {{{0, 0}, {0, 40}, {0, 0}}, {{100, 0}, {100, 0}, {100, 40}}};
  PathRaster raster;
  const core::RgbaImage img = raster.rasterize(lens, true, fill(kRed), 1.0F);
  ASSERT_EQ(img.width, 104U);
  ASSERT_EQ(img.height, 34U);
  EXPECT_EQ(alpha(img, 52, 17), 255);
  EXPECT_EQ(alpha(img, 52, 1), 0);
  EXPECT_EQ(alpha(img, 5, 30), 0);
  // Handles on the anchors close with a straight line: nothing to fill.
  const core::RgbaImage flat = raster.rasterize(std::vector{corner(0, 0), corner(100, 0)}, true, fill(kRed), 1.0F);
  EXPECT_EQ(flat.height, 4U);
  EXPECT_TRUE(all_transparent(flat));
}

// ---------------------------------------------------------------- cache

TEST(PathRasterCache, HitsReturnFreshCopies) {
  const std::vector<ShapePathPoint> line = {corner(0, 0), corner(30, 10)};
  PathRaster raster;
  core::RgbaImage first = raster.rasterize(line, false, stroke(kRed, 3), 1.0F);
  const core::RgbaImage kept = first;
  first.pixels.assign(first.pixels.size(), 7);
  EXPECT_EQ(raster.rasterize(line, false, stroke(kRed, 3), 1.0F), kept);
  EXPECT_EQ(raster.cached_count(), 1U);
}

TEST(PathRasterCache, KeysCompareEveryInputByBits) {
  const std::vector<ShapePathPoint> line = {corner(0, 0), corner(30, 10)};
  PathRaster raster;
  struct Call {
    const char* name;
    std::vector<ShapePathPoint> points;
    bool closed;
    PathPaint paint;
    float scale;
    std::size_t count_after;
  };
  const Call calls[] = {
      {"first", line, false, stroke(kRed, 3), 1.0F, 1},
      {"same again", line, false, stroke(kRed, 3), 1.0F, 1},
      {"closed", line, true, stroke(kRed, 3), 1.0F, 2},
      {"stroke colour", line, false, stroke(kBlue, 3), 1.0F, 3},
      {"stroke width", line, false, stroke(kRed, 3.5F), 1.0F, 4},
      {"fill flag", line, false, {1, kRed, 3.0F, true, {}}, 1.0F, 5},
      {"moved handle", {corner(0, 0), {{30, 10}, {30, 11}, {30, 10}}}, false, stroke(kRed, 3), 1.0F, 6},
      {"NaN scale", line, false, stroke(kRed, 3), kNaN, 7},
      {"NaN scale again hits", line, false, stroke(kRed, 3), kNaN, 7},
      {"0 scale", line, false, stroke(kRed, 3), 0.0F, 8},
      {"-0 scale is another key", line, false, stroke(kRed, 3), -0.0F, 9},
  };
  for (const Call& c : calls) {
    (void)raster.rasterize(c.points, c.closed, c.paint, c.scale);
    EXPECT_EQ(raster.cached_count(), c.count_after) << c.name;
  }
}

TEST(PathRasterCache, The33rdPathEmptiesTheCache) {
  PathRaster raster;
  for (int i = 0; i < 32; ++i) {
    (void)raster.rasterize(std::vector{corner(0, 0), corner(10.0F + i, 5)}, false, stroke(kRed, 1), 1.0F);
  }
  EXPECT_EQ(raster.cached_count(), 32U);
  (void)raster.rasterize(std::vector{corner(0, 0), corner(99, 5)}, false, stroke(kRed, 1), 1.0F);
  EXPECT_EQ(raster.cached_count(), 1U);
}

}  // namespace
}  // namespace velmora::shapes::path
