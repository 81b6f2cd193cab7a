#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/look.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

TEST(BlendMode, CatalogueInPickerOrder) {
  struct Row {
    BlendMode mode;
    const char* id;
    const char* label;
    const char* name;
  };
  const Row rows[] = {
      {BlendMode::Normal, "normal", "Normal", "Normal"},
      {BlendMode::Darken, "darken", "Darken", "Darken"},
      {BlendMode::Multiply, "multiply", "Multiply", "Multiply"},
      {BlendMode::ColorBurn, "color_burn", "Color Burn", "ColorBurn"},
      {BlendMode::Lighten, "lighten", "Lighten", "Lighten"},
      {BlendMode::Screen, "screen", "Screen", "Screen"},
      {BlendMode::ColorDodge, "color_dodge", "Color Dodge", "ColorDodge"},
      {BlendMode::Add, "add", "Add", "Add"},
      {BlendMode::Overlay, "overlay", "Overlay", "Overlay"},
      {BlendMode::SoftLight, "soft_light", "Soft Light", "SoftLight"},
      {BlendMode::HardLight, "hard_light", "Hard Light", "HardLight"},
      {BlendMode::Difference, "difference", "Difference", "Difference"},
      {BlendMode::Exclusion, "exclusion", "Exclusion", "Exclusion"},
  };
  const auto all = blend_modes();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], rows[i].mode) << i;
    EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
    EXPECT_EQ(blend_mode_id(all[i]), rows[i].id);
    EXPECT_EQ(blend_mode_label(all[i]), rows[i].label);
    EXPECT_EQ(debug_name(all[i]), rows[i].name);
    EXPECT_EQ(blend_mode_from_id(rows[i].id), rows[i].mode);
  }
  EXPECT_EQ(BlendMode{}, BlendMode::Normal);
  for (const char* miss : {"ColorBurn", "Color Burn", "Normal", "", "color_burn ", " normal", "NORMAL", "ad"}) {
    EXPECT_EQ(blend_mode_from_id(miss), std::nullopt) << '"' << miss << '"';
  }
}

TEST(FilterSpec, CatalogueAndExactLookup) {
  const std::pair<const char*, const char*> expected[] = {
      {"vivid", "Vivid"},   {"warm", "Warm"}, {"cool", "Cool"},     {"mono", "Mono"},     {"fade", "Fade"},
      {"chrome", "Chrome"}, {"noir", "Noir"}, {"sunset", "Sunset"}, {"forest", "Forest"}, {"berry", "Berry"},
  };
  const auto specs = filter_specs();
  ASSERT_EQ(specs.size(), std::size(expected));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].id, expected[i].first);
    EXPECT_EQ(specs[i].label, expected[i].second);
    EXPECT_EQ(filter_spec(specs[i].id), &specs[i]);
  }
  for (const char* miss : {"Vivid", "vivid ", "VIVID", "", "viv"}) EXPECT_EQ(filter_spec(miss), nullptr) << miss;
}

TEST(ColorAdjustments, ValidateReportsFirstFailureInDeclarationOrder) {
  struct Case {
    const char* what;
    std::function<void(ColorAdjustments&)> edit;
    std::string expected;
  };
  const Case cases[] = {
      {"defaults", [](ColorAdjustments&) {}, ""},
      {"inclusive bounds",
       [](ColorAdjustments& a) {
         a.brightness.set_constant(1.0F);
         a.shadows.set_constant(-1.0F);
         a.vignette.set_constant(0.0F);
         a.sharpness.set_constant(1.0F);
       },
       ""},
      {"brightness above", [](ColorAdjustments& a) { a.brightness.set_constant(1.5F); },
       "invalid parameter: brightness = 1.5 out of range [-1, 1]"},
      {"vignette below", [](ColorAdjustments& a) { a.vignette.set_constant(-0.25F); },
       "invalid parameter: vignette = -0.25 out of range [0, 1]"},
      {"sharpness cannot soften", [](ColorAdjustments& a) { a.sharpness.set_constant(-0.5F); },
       "invalid parameter: sharpness = -0.5 out of range [0, 1]"},
      {"NaN", [](ColorAdjustments& a) { a.contrast.set_constant(kNaN); },
       "invalid parameter: contrast = NaN out of range [-1, 1]"},
      {"infinity", [](ColorAdjustments& a) { a.hue.set_constant(-kInf); },
       "invalid parameter: hue = -inf out of range [-1, 1]"},
      {"declaration order",
       [](ColorAdjustments& a) {
         a.sharpness.set_constant(-1.0F);
         a.saturation.set_constant(2.0F);
       },
       "invalid parameter: saturation = 2 out of range [-1, 1]"},
      // An easing preset's overshoot leaves keyframes past the range; only
      // a value that is not finite is refused there.
      {"keyframes past the range",
       [](ColorAdjustments& a) {
         a.tint = keyed({{0, 0.2F}, {10, 1.2F}, {20, 3.0F}});
         a.sharpness = keyed({{0, 0.0F}, {6, -0.1F}});
       },
       ""},
      {"first non-finite keyframe",
       [](ColorAdjustments& a) {
         a.tint = keyed({{0, 0.2F}, {10, 1.2F}, {20, kNaN}, {30, kInf}});
       },
       "invalid parameter: tint = NaN out of range [-1, 1]"},
      {"infinite keyframe",
       [](ColorAdjustments& a) {
         a.vignette = keyed({{0, 0.5F}, {10, -kInf}});
       },
       "invalid parameter: vignette = -inf out of range [0, 1]"},
      {"shape before values", [](ColorAdjustments& a) { a.exposure = keyed({}); },
       "invalid parameter: keyframed param with no keyframes"},
      {"unsorted before values",
       [](ColorAdjustments& a) {
         a.exposure = keyed({{10, 5.0F}, {0, 0.0F}});
       },
       "invalid parameter: keyframes must be strictly sorted by tick"},
  };
  for (const auto& c : cases) {
    ColorAdjustments a;
    c.edit(a);
    EXPECT_EQ(error_of(a.validate()), c.expected) << c.what;
  }
}

TEST(ColorAdjustments, ChannelAddressesReachTheNamedFieldWithItsBounds) {
  struct Case {
    LookParam param;
    const char* name;
    const char* bounds;
  };
  const Case cases[] = {
      {LookParam::AdjustBrightness, "brightness", "[-1, 1]"},
      {LookParam::AdjustContrast, "contrast", "[-1, 1]"},
      {LookParam::AdjustSaturation, "saturation", "[-1, 1]"},
      {LookParam::AdjustExposure, "exposure", "[-1, 1]"},
      {LookParam::AdjustTemperature, "temperature", "[-1, 1]"},
      {LookParam::AdjustTint, "tint", "[-1, 1]"},
      {LookParam::AdjustHue, "hue", "[-1, 1]"},
      {LookParam::AdjustHighlights, "highlights", "[-1, 1]"},
      {LookParam::AdjustShadows, "shadows", "[-1, 1]"},
      {LookParam::AdjustSharpness, "sharpness", "[0, 1]"},
      {LookParam::AdjustVignette, "vignette", "[0, 1]"},
  };
  for (const auto& c : cases) {
    ColorAdjustments a;
    Param<float>* p = a.channel(c.param);
    ASSERT_NE(p, nullptr) << c.name;
    p->set_constant(7.0F);
    EXPECT_EQ(error_of(a.validate()), fmt::format("invalid parameter: {} = 7 out of range {}", c.name, c.bounds));
  }
  const ColorAdjustments a;
  for (LookParam other :
       {LookParam::FilterIntensity, LookParam::LutIntensity, LookParam::MaskFeather, LookParam::ChromaShadow}) {
    EXPECT_EQ(a.channel(other), nullptr) << debug_name(other);
  }
}

TEST(ColorAdjustments, NeutralOnlyWhenEveryChannelIsConstantZero) {
  ColorAdjustments a;
  EXPECT_TRUE(a.is_neutral());
  a.hue.set_constant(-0.0F);
  EXPECT_TRUE(a.is_neutral());
  a.vignette.set_constant(kNaN);
  EXPECT_FALSE(a.is_neutral());
  a.vignette.set_constant(0.0F);
  a.brightness = keyed({{0, 0.0F}, {10, 0.0F}});
  EXPECT_FALSE(a.is_neutral());
  a.brightness.set_constant(0.01F);
  EXPECT_FALSE(a.is_neutral());
}

TEST(Filter, Validate) {
  struct Case {
    Filter filter;
    std::string expected;
  };
  const Case cases[] = {
      {{"vivid"}, ""},
      {{"berry", Param<float>::constant(1.0F)}, ""},
      {{"Vivid"}, "invalid parameter: unknown filter 'Vivid'"},
      {{" warm"}, "invalid parameter: unknown filter ' warm'"},
      {{"vivid", Param<float>::constant(1.01F)}, "invalid parameter: filter intensity = 1.01 out of range [0, 1]"},
      {{"noir", keyed({{0, 0.5F}, {5, -0.5F}})}, ""},
      {{"noir", keyed({{0, 0.5F}, {5, kInf}})}, "invalid parameter: filter intensity = inf out of range [0, 1]"},
      {{"nope", Param<float>::constant(9.0F)}, "invalid parameter: unknown filter 'nope'"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.filter.validate()), c.expected) << c.filter.debug();
  EXPECT_EQ(Filter{"vivid"}.intensity, Param<float>::constant(0.8F));
}

TEST(Lut, ValidateRefusesOnlyBlankPaths) {
  struct Case {
    std::string path;
    float intensity;
    std::string expected;
  };
  const Case cases[] = {
      {"", 0.8F, "invalid parameter: empty LUT path"},
      {" \t \n", 0.8F, "invalid parameter: empty LUT path"},
      {"\u00a0\u3000\u2028", 0.8F, "invalid parameter: empty LUT path"},  // Unicode white space
      {"  looks/teal.cube  ", 0.8F, ""},
      {"\xff", 0.8F, ""},  // not UTF-8, but not blank either
      {"a.cube", 1.5F, "invalid parameter: LUT intensity = 1.5 out of range [0, 1]"},
      {" ", 1.5F, "invalid parameter: empty LUT path"},
  };
  for (const auto& c : cases) {
    const Lut lut{c.path, Param<float>::constant(c.intensity)};
    EXPECT_EQ(error_of(lut.validate()), c.expected) << lut.debug();
    EXPECT_EQ(lut.path, c.path);
  }
}

// Keyframes past a range (an easing preset's overshoot) are sampled as the
// renderer draws them: kept to the range, the curve followed inside it.
TEST(Look, SamplersKeepValuesInTheirRange) {
  struct Case {
    const char* what;
    float value;
    float min;
    float max;
    float expected;
  };
  const Case kept[] = {
      {"inside", 0.25F, -1.0F, 1.0F, 0.25F},     {"above", 1.1F, -1.0F, 1.0F, 1.0F},
      {"below", -0.1F, 0.0F, 1.0F, 0.0F},        {"NaN as 0", kNaN, -1.0F, 1.0F, 0.0F},
      {"NaN as 0 kept", kNaN, 0.5F, 1.0F, 0.5F}, {"infinity as 0", kInf, -4.0F, 4.0F, 0.0F},
      {"largest", 3e38F, 0.0F, 4.0F, 4.0F},
  };
  for (const Case& c : kept) EXPECT_EQ(keep_within(c.value, c.min, c.max), c.expected) << c.what;

  ColorAdjustments a;
  a.brightness = keyed({{0, 0.0F}, {6, 1.1F}, {10, 1.0F}});
  a.sharpness = keyed({{0, 0.5F}, {10, -0.25F}});
  a.hue.set_constant(-0.5F);
  const std::array<float, 11> peak = a.sample_at(6.0);
  EXPECT_EQ(peak[0], 1.0F);     // brightness
  EXPECT_EQ(peak[6], -0.5F);    // hue
  EXPECT_NEAR(peak[9], 0.05F, 1e-6F);  // sharpness, still on its way down
  EXPECT_FLOAT_EQ(a.sample_at(3.0)[0], 0.55F);
  EXPECT_EQ(a.sample_at(10.0)[9], 0.0F);
  EXPECT_EQ(a.sample_at(10.0)[0], 1.0F);

  const Filter filter{"warm", keyed({{0, 0.0F}, {10, 1.25F}})};
  EXPECT_EQ(filter.intensity_at(10.0), 1.0F);
  EXPECT_FLOAT_EQ(filter.intensity_at(4.0), 0.5F);
  const Lut lut{"a.cube", keyed({{0, 1.0F}, {10, -0.125F}})};
  EXPECT_EQ(lut.intensity_at(10.0), 0.0F);
  EXPECT_EQ(lut.intensity_at(0.0), 1.0F);
}

TEST(Look, DebugForms) {
  EXPECT_EQ(Filter{"vivid"}.debug(), R"(Filter { id: "vivid", intensity: Constant(0.8) })");
  EXPECT_EQ((Lut{"a \"b\".cube", Param<float>::constant(1.0F)}.debug()),
            R"(Lut { path: "a \"b\".cube", intensity: Constant(1) })");
  const std::string adjust = ColorAdjustments{}.debug();
  EXPECT_TRUE(adjust.starts_with("ColorAdjustments { brightness: Constant(0), contrast: Constant(0), ")) << adjust;
  EXPECT_TRUE(adjust.ends_with(", sharpness: Constant(0), vignette: Constant(0) }")) << adjust;
}

TEST(Look, ShiftMovesEveryChannelOrNone) {
  ColorAdjustments a;
  a.brightness = keyed({{40, 0.1F}, {60, 0.2F}});
  a.vignette = keyed({{50, 0.5F}});
  ASSERT_TRUE(a.shift_ticks(-30));
  EXPECT_EQ(a.brightness, keyed({{10, 0.1F}, {30, 0.2F}}));
  EXPECT_EQ(a.vignette, keyed({{20, 0.5F}}));

  // The last channel overflows: the earlier ones must not have moved.
  a.vignette = keyed({{kMax - 5, 0.5F}});
  const ColorAdjustments before = a;
  const auto r = a.shift_ticks(10);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "time arithmetic overflow");
  EXPECT_EQ(a, before);

  Filter f{"warm", keyed({{3, 0.5F}})};
  ASSERT_TRUE(f.shift_ticks(-3));
  EXPECT_EQ(f.intensity, keyed({{0, 0.5F}}));
  Lut lut{"x.cube", keyed({{std::numeric_limits<std::int64_t>::min(), 0.5F}})};
  EXPECT_FALSE(lut.shift_ticks(-1));
  EXPECT_EQ(lut.intensity, keyed({{std::numeric_limits<std::int64_t>::min(), 0.5F}}));
}

}  // namespace
}  // namespace velmora::models
