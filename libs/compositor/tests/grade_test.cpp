// The canvas grade pass against the grade formulas, channel by channel, and
// the shared grade library's identity fast path.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effect_pass_fixture.hpp"
#include "effect_pass_internal.hpp"
#include "velmora/compositor/grade.hpp"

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

double luma(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// The grade as written down: exposure, temperature and tint, brightness,
// contrast, saturation, hue, highlights, shadows, clamp.
Rgb graded(Rgb c, const GradeValues& g) {
  for (auto& v : c) v *= std::pow(2.0, 2.0 * g.exposure);
  c[0] += 0.25 * g.temperature;
  c[2] -= 0.25 * g.temperature;
  c[1] += 0.25 * g.tint;
  for (auto& v : c) v += 0.25 * g.brightness;
  for (auto& v : c) v = (v - 0.5) * (1.0 + g.contrast) + 0.5;
  const double l = luma(c);
  for (auto& v : c) v = l + (v - l) * (1.0 + g.saturation);
  if (std::abs(g.hue) > 1e-6) {
    const double y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    const double i = 0.596 * c[0] - 0.274 * c[1] - 0.322 * c[2];
    const double q = 0.211 * c[0] - 0.523 * c[1] + 0.312 * c[2];
    const double angle = -g.hue * std::numbers::pi / 6.0;
    const double i2 = i * std::cos(angle) - q * std::sin(angle);
    const double q2 = i * std::sin(angle) + q * std::cos(angle);
    c = {y + 0.956 * i2 + 0.621 * q2, y - 0.272 * i2 - 0.647 * q2, y - 1.106 * i2 + 1.703 * q2};
  }
  const double lum = luma(c);
  if (std::abs(g.highlights) > 1e-6) {
    const double w = smoothstep(0.5, 1.0, lum);
    for (auto& v : c) v += 0.35 * g.highlights * w * (g.highlights >= 0 ? 1.0 - v : v);
  }
  if (std::abs(g.shadows) > 1e-6) {
    const double w = 1.0 - smoothstep(0.0, 0.5, lum);
    for (auto& v : c) v += 0.35 * g.shadows * w * (g.shadows >= 0 ? 1.0 - v : v);
  }
  for (auto& v : c) v = std::clamp(v, 0.0, 1.0);
  return c;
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
  Image grade(const Image& image, const GradeValues& g) {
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
    GradeValues grade;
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
  const GradeValues g{.brightness = 0.4F, .contrast = 0.3F};
  const auto out = grade(image, g);
  const double a = 128 / 255.0;
  const auto s = graded({51 / 255.0 / a, 0.0, 0.0}, g);
  EXPECT_TRUE(px_near(out.at(3, 3), testing::bytes_of_unit({s[0] * a, s[1] * a, s[2] * a, a}), 1))
      << testing::show(out.at(3, 3));
  EXPECT_TRUE(px_near(out.at(12, 3), {0, 0, 0, 0}, 0)) << testing::show(out.at(12, 3));
}

TEST_F(GradePassTest, LibraryReturnsTheColourUnchangedWhenNotEnabled) {
  // A pass of its own over the shared library, with the enabled flag as given.
  const std::string fragment = std::string(color_grade_glsl()) + R"(
layout(binding = 0) uniform sampler2D input_tex;
layout(binding = 2) uniform GradeUniforms {
  vec4 grade0;
  vec4 grade1;
  vec4 grade2;
} u;
void fs() {
  vec4 c = texture(input_tex, v_uv);
  vec3 rgb = apply_grade(c.rgb, u.grade0, u.grade1, u.grade2);
  float on = step(0.5, u.grade0.w);
  rgb = apply_sharpness(rgb, input_tex, v_uv, u.grade2.z * on);
  rgb = apply_vignette(rgb, v_uv, u.grade2.w * on);
  o_color = vec4(rgb, c.a);
}
)";
  auto layout = must(device().create_pipeline_layout({"velmora.test.grade", {registry().effect_bgl}}));
  auto module = device().create_shader_module({"velmora.test.grade", detail::fullscreen_shader(fragment)});
  gpu::RenderPipelineDescriptor desc;
  desc.label = "velmora.test.grade";
  desc.layout = layout;
  desc.vertex = {module, "vs", {}};
  desc.fragment = {module, "fs", {{gpu::TextureFormat::Rgba8Unorm, std::nullopt, gpu::ColorWrites::All}}};
  const auto pipeline = must(device().create_render_pipeline(desc));

  const auto image = test_pattern(kWidth, kHeight);
  put(pool().a(), image);
  const GradeValues wild{0.9F, -0.8F, 1.0F, 0.7F, -0.6F, 0.5F, 0.9F, 0.8F, -0.7F, 1.0F, 1.0F};
  for (const float enabled : {0.0F, 0.49F, 1.0F}) {
    auto uniforms = GradeUniforms::make(wild);
    uniforms.grade0[3] = enabled;
    auto buffer = must(detail::uniform_buffer(device(), "velmora.test.uniforms", detail::bytes_of(uniforms)));
    auto group = must(device().create_bind_group(
        {"velmora.test.bg",
         registry().effect_bgl,
         {{0, pool().a()}, {1, registry().sampler}, {2, gpu::BufferBinding{buffer}}}}));
    auto e = encoder();
    detail::fullscreen_pass(e, "velmora.test.pass", pool().b(), detail::clear_transparent(), pipeline, group);
    submit(e);
    const auto out = read(pool().b());
    if (enabled < 0.5F) {
      EXPECT_EQ(out.bytes, image.bytes) << "enabled " << enabled;
    } else {
      EXPECT_NE(out.bytes, image.bytes);
    }
  }
}

TEST(GradeUniformsTest, ChannelsLandInTheirVectorsWithEnabledSet) {
  const GradeValues g{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto u = GradeUniforms::make(g);
  EXPECT_EQ(u.grade0, (std::array<float, 4>{1, 2, 3, 1}));
  EXPECT_EQ(u.grade1, (std::array<float, 4>{4, 5, 6, 7}));
  EXPECT_EQ(u.grade2, (std::array<float, 4>{8, 9, 10, 11}));
}

}  // namespace
}  // namespace velmora::compositor
