// The canvas grade pass against the grade formulas, channel by channel.

#include <gtest/gtest.h>

#include <cmath>

#include "effect_pass_fixture.hpp"
#include "grade.hpp"
#include "shaders_reference.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;

using Rgb = std::array<double, 3>;

double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// The grade as the layer shaders' reference has it.
Rgb graded(Rgb c, const ColorGrade& g) {
  const auto u = GradeUniforms::make(g);
  const auto out = testing::ref::grade({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])},
                                       u.grade0, u.grade1, u.grade2);
  return {out[0], out[1], out[2]};
}

// Colours spread over the range: dark, mid, bright, saturated.
Image test_pattern(std::uint32_t w, std::uint32_t h) {
  return Image::generated(w, h, [](std::uint32_t x, std::uint32_t y) {
    return Px{static_cast<int>(10 + 15 * x), static_cast<int>(240 - 30 * y), static_cast<int>((x * 37 + y * 53) % 256),
              255};
  });
}

Rgb straight_at(const Image& image, std::uint32_t x, std::uint32_t y) {
  const auto p = image.at(x, y);
  const double a = p[3] / 255.0;
  return {p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a};
}

class GradePassTest : public testing::PassTest {
 protected:
  Image grade(const Image& image, const ColorGrade& g) {
    put(pool().a(), image);
    auto e = encoder();
    const auto out = must(run_grade_pass(device(), e, registry(), pool().a(), pool().b(), g));
    EXPECT_EQ(pool().index_of(out), 1U);
    EXPECT_EQ(testing::recorded_passes(e),
              (std::vector<testing::RecordedPass>{{"velmora.canvas_grade.pass", "velmora.offscreen.b"}}));
    submit(e);
    return read(pool().b());
  }
};

TEST_F(GradePassTest, AllZeroGradeReturnsTheInput) {
  auto image = test_pattern(kWidth, kHeight);
  // A few translucent pixels go through the un-premultiplied round trip.
  image.bytes[3] = 128;
  image.bytes[0] = 5;
  image.bytes[1] = 100;
  image.bytes[2] = 60;
  const auto out = grade(image, {});
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      EXPECT_TRUE(px_near(out.at(x, y), image.at(x, y), 1)) << x << "," << y;
    }
  }
}

TEST_F(GradePassTest, EachChannelFollowsItsFormula) {
  struct Case {
    const char* name;
    ColorGrade grade;
  };
  const Case cases[] = {
      {"brightness", {.brightness = 0.4F}},
      {"brightness down", {.brightness = -0.6F}},
      {"contrast", {.contrast = 0.7F}},
      {"contrast down", {.contrast = -0.5F}},
      {"saturation", {.saturation = 0.8F}},
      {"desaturation", {.saturation = -1.0F}},
      {"exposure", {.exposure = 0.5F}},
      {"exposure down", {.exposure = -0.75F}},
      {"temperature", {.temperature = 0.6F}},
      {"cool", {.temperature = -0.6F}},
      {"tint", {.tint = 0.5F}},
      {"hue", {.hue = 1.0F}},
      {"hue back", {.hue = -0.4F}},
      {"highlights", {.highlights = 0.9F}},
      {"highlights down", {.highlights = -0.9F}},
      {"shadows", {.shadows = 0.8F}},
      {"shadows down", {.shadows = -0.8F}},
      {"everything", {0.1F, 0.2F, -0.3F, 0.1F, 0.2F, -0.1F, 0.3F, 0.4F, -0.2F, 0.0F, 0.0F}},
  };
  const auto image = test_pattern(kWidth, kHeight);
  for (const auto& c : cases) {
    const auto out = grade(image, c.grade);
    int changed = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const auto g = graded(straight_at(image, x, y), c.grade);
        const auto expected = testing::bytes_of_unit({g[0], g[1], g[2], 1.0});
        ASSERT_TRUE(px_near(out.at(x, y), expected, 1)) << c.name << " at " << x << "," << y;
        changed += out.at(x, y) != image.at(x, y) ? 1 : 0;
      }
    }
    EXPECT_GT(changed, 0) << c.name;
  }
}

TEST_F(GradePassTest, SharpnessPushesAwayFromTheFourNeighbours) {
  const auto image = test_pattern(kWidth, kHeight);
  const float amount = 0.6F;
  const auto out = grade(image, {.sharpness = amount});
  const auto texel = [&](int x, int y) {
    return straight_at(image, static_cast<std::uint32_t>(std::clamp(x, 0, static_cast<int>(kWidth) - 1)),
                       static_cast<std::uint32_t>(std::clamp(y, 0, static_cast<int>(kHeight) - 1)));
  };
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const auto c = texel(x, y);
      std::array<double, 4> expected{0, 0, 0, 1};
      for (std::size_t k = 0; k < 3; ++k) {
        const double avg = (texel(x + 1, y)[k] + texel(x - 1, y)[k] + texel(x, y + 1)[k] + texel(x, y - 1)[k]) / 4.0;
        expected[k] = std::clamp(c[k] + 1.5 * amount * (c[k] - avg), 0.0, 1.0);
      }
      EXPECT_TRUE(px_near(out.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                          testing::bytes_of_unit(expected), 1))
          << x << "," << y;
    }
  }
}

TEST_F(GradePassTest, VignetteDarkensTheCanvasCorners) {
  const auto grey = Image::filled(kWidth, kHeight, {180, 200, 220, 255});
  const float amount = 0.7F;
  const auto out = grade(grey, {.vignette = amount});
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const double d = std::hypot((x + 0.5) / kWidth - 0.5, (y + 0.5) / kHeight - 0.5) / (0.5 * std::sqrt(2.0));
      const double f = 1.0 - amount * smoothstep(0.4, 0.9, d);
      const auto expected = testing::bytes_of_unit({180 / 255.0 * f, 200 / 255.0 * f, 220 / 255.0 * f, 1.0});
      EXPECT_TRUE(px_near(out.at(x, y), expected, 1)) << x << "," << y;
    }
  }
  EXPECT_LT(out.at(0, 0)[0], 150);
}

TEST_F(GradePassTest, TranslucentPixelsAreGradedStraightAndTransparentOnesStayEmpty) {
  // Straight (0.4, 0, 0) at alpha 128/255, and nothing at all.
  const auto image = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) {
    return x < 8 ? Px{51, 0, 0, 128} : Px{0, 0, 0, 0};
  });
  const ColorGrade g{.brightness = 0.4F, .contrast = 0.3F};
  const auto out = grade(image, g);
  const double a = 128 / 255.0;
  const auto s = graded({51 / 255.0 / a, 0.0, 0.0}, g);
  EXPECT_TRUE(px_near(out.at(3, 3), testing::bytes_of_unit({s[0] * a, s[1] * a, s[2] * a, a}), 1))
      << testing::show(out.at(3, 3));
  EXPECT_TRUE(px_near(out.at(12, 3), {0, 0, 0, 0}, 0)) << testing::show(out.at(12, 3));
}

TEST(GradeUniformsTest, ChannelsLandInTheirVectorsWithEnabledSet) {
  const ColorGrade g{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto u = GradeUniforms::make(g);
  EXPECT_EQ(u.grade0, (std::array<float, 4>{1, 2, 3, 1}));
  EXPECT_EQ(u.grade1, (std::array<float, 4>{4, 5, 6, 7}));
  EXPECT_EQ(u.grade2, (std::array<float, 4>{8, 9, 10, 11}));
}

}  // namespace
}  // namespace velmora::compositor
