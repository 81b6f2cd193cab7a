#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "grade.hpp"
#include "velmora/models/look.hpp"

namespace velmora::render::grade {
namespace {

using models::ColorAdjustments;
using models::Filter;
using models::Keyframe;
using models::Param;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Filter filter(std::string id, float intensity) { return Filter{std::move(id), Param<float>::constant(intensity)}; }

TEST(GradeRecipe, PresetsAreExactIdsWithTheirOffsets) {
  EXPECT_EQ(preset_recipe("mono"), (GradeRecipe{0.0F, 0.1F, -1.0F, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(preset_recipe("sunset"), (GradeRecipe{0.0F, 0.0F, 0.15F, 0.0F, 0.5F, 0.1F, 0, 0, 0, 0, 0}));
  EXPECT_EQ(preset_recipe("berry"), (GradeRecipe{0.0F, 0.0F, 0.25F, 0.0F, -0.1F, 0.35F, 0, 0, 0, 0, 0}));
  for (const char* id : {"vivid", "warm", "cool", "mono", "fade", "chrome", "noir", "sunset", "forest", "berry"}) {
    const std::optional<GradeRecipe> r = preset_recipe(id);
    ASSERT_TRUE(r.has_value()) << id;
    for (std::size_t c = 6; c < 11; ++c) EXPECT_EQ((*r)[c], 0.0F) << id << " channel " << c;
    EXPECT_EQ((*r)[3], 0.0F) << id;  // exposure
  }
  for (const char* id : {"", "Mono", "mono ", "sepia"}) EXPECT_FALSE(preset_recipe(id).has_value()) << id;
}

TEST(ResolveColorGrade, NoFilterAndNeutralAdjustmentsGiveNoGrade) {
  EXPECT_FALSE(resolve_color_grade_at(nullptr, ColorAdjustments{}, 0).has_value());
  // A missing recipe at full weight, and a known one at weight 0, add nothing either.
  EXPECT_FALSE(resolve_color_grade_at(filter("sepia", 1.0F), ColorAdjustments{}, 0).has_value());
  EXPECT_FALSE(resolve_color_grade_at(filter("mono", 0.0F), ColorAdjustments{}, 0).has_value());
  // Channels that cancel out count as no grade.
  ColorAdjustments adjust;
  adjust.temperature = Param<float>::constant(0.2F);
  EXPECT_FALSE(resolve_color_grade_at(filter("cool", 0.5F), adjust, 0).has_value());
}

TEST(ResolveColorGrade, FilterWeightAndAdjustmentsCombinePerChannel) {
  struct Case {
    std::string name;
    std::optional<Filter> filter;
    float saturation;
    ColorGrade want;
  };
  const std::vector<Case> cases = {
      {"mono full", filter("mono", 1.0F), 0.0F, ColorGrade{.contrast = 0.1F, .saturation = -1.0F}},
      {"mono half plus user", filter("mono", 0.5F), -0.8F, ColorGrade{.contrast = 0.1F * 0.5F, .saturation = -1.0F}},
      {"warm over-weighted", filter("warm", 2.0F), 0.0F, ColorGrade{.brightness = 0.05F, .temperature = 0.4F}},
      {"warm negative weight", filter("warm", -1.0F), 0.3F, ColorGrade{.saturation = 0.3F}},
      {"warm NaN weight", filter("warm", kNaN), 0.3F, ColorGrade{.saturation = 0.3F}},
      {"vivid half", filter("vivid", 0.5F), 0.0F, ColorGrade{.contrast = 0.15F * 0.5F, .saturation = 0.45F * 0.5F}},
      {"user only", std::nullopt, 0.25F, ColorGrade{.saturation = 0.25F}},
  };
  for (const Case& c : cases) {
    ColorAdjustments adjust;
    adjust.saturation = Param<float>::constant(c.saturation);
    EXPECT_EQ(resolve_color_grade_at(c.filter, adjust, 0), std::optional<ColorGrade>(c.want)) << c.name;
  }
}

TEST(ResolveColorGrade, AdjustmentsAreLimitedToTheirRanges) {
  ColorAdjustments adjust;
  adjust.brightness = Param<float>::constant(3.0F);
  adjust.contrast = Param<float>::constant(-7.0F);
  adjust.saturation = Param<float>::constant(kNaN);
  adjust.exposure = Param<float>::constant(kInf);
  adjust.hue = Param<float>::constant(-0.5F);
  adjust.sharpness = Param<float>::constant(2.0F);
  adjust.vignette = Param<float>::constant(-0.5F);
  const std::optional<ColorGrade> g = resolve_color_grade_at(nullptr, adjust, 0);
  EXPECT_EQ(g, (ColorGrade{.brightness = 1.0F, .contrast = -1.0F, .hue = -0.5F, .sharpness = 1.0F}));

  // A recipe pushing past the range is limited again after the sum.
  adjust = ColorAdjustments{};
  adjust.contrast = Param<float>::constant(1.0F);
  adjust.brightness = Param<float>::constant(-1.0F);
  EXPECT_EQ(resolve_color_grade_at(filter("noir", 1.0F), adjust, 0),
            (ColorGrade{.brightness = -1.0F, .contrast = 1.0F, .saturation = -1.0F}));
}

TEST(ResolveColorGrade, SamplesFilterAndChannelsAtTheTick) {
  ColorAdjustments adjust;
  adjust.vignette = Param<float>::keyframed({Keyframe<float>{0, 0.0F, {}, {}}, Keyframe<float>{10, 1.0F, {}, {}}});
  Filter f{"cool", Param<float>::keyframed({Keyframe<float>{0, 0.0F, {}, {}}, Keyframe<float>{10, 1.0F, {}, {}}})};
  EXPECT_FALSE(resolve_color_grade_at(&f, adjust, 0).has_value());
  EXPECT_EQ(resolve_color_grade_at(&f, adjust, 5), (ColorGrade{.temperature = -0.2F, .vignette = 0.5F}));
  EXPECT_EQ(resolve_color_grade_at(&f, adjust, 20), (ColorGrade{.temperature = -0.4F, .vignette = 1.0F}));
}

}  // namespace
}  // namespace velmora::render::grade
