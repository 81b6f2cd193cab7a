// Seconds to ticks, ranges, source placement, keyframe positions, tangents,
// easings and parameter values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "validate/lower.hpp"
#include "validate/time.hpp"
#include "validate_fixture.hpp"

namespace velmora::ai::validation::testing {
namespace {

using validation::ParamTarget;
using validation::ValueArgs;

template <typename T>
std::string time_refusal(const Checked<T>& r) {
  return r ? std::string("<accepted>") : r.error().text();
}

TEST(ValidateTime, SecondsToTicks) {
  struct Case {
    Rational rate;
    double seconds;
    std::int64_t ticks;
  };
  const std::vector<Case> cases{
      {{30, 1}, 1.0, 30},
      {{30000, 1001}, 1.0, 30},
      {{30, 1}, 0.05, 2},
      {{30, 1}, -0.05, -2},
      {{30, 1}, -0.02, -1},
      {{30, 1}, 0.01, 0},
      {{1, 1}, 9007199254740992.0, 9007199254740992},
      {{24, 1}, 0.0625, 2},  // 1.5 ticks rounds away from zero
  };
  for (const Case& c : cases) {
    const auto t = validation::seconds_to_ticks(c.rate, "at", c.seconds);
    ASSERT_TRUE(t) << c.seconds;
    EXPECT_EQ(*t, c.ticks) << c.seconds;
  }
  const double past = std::nextafter(9007199254740992.0, 1e300);
  EXPECT_EQ(time_refusal(validation::seconds_to_ticks({1, 1}, "at", past)), "at of 9007199254740994s is out of range");
  EXPECT_EQ(time_refusal(validation::seconds_to_ticks({30, 1}, "start", std::numeric_limits<double>::infinity())),
            "start must be a finite number");
  EXPECT_EQ(time_refusal(validation::seconds_to_ticks({30, 1}, "delta", std::nan(""))),
            "delta must be a finite number");
  EXPECT_EQ(time_refusal(validation::seconds_to_ticks({0, 0}, "at", 1.0)), "at of 1s is out of range");
  EXPECT_EQ(time_refusal(validation::seconds_to_ticks({30, 1}, "at", 1e20)),
            "at of 100000000000000000000s is out of range");
}

TEST(ValidateTime, RangesAndSigns) {
  const models::Project p = editing_project();
  struct Case {
    double start;
    double duration;
    std::string text;  // empty: accepted
    std::int64_t start_ticks = 0;
    std::int64_t duration_ticks = 0;
  };
  const std::vector<Case> cases{
      {1.0, 0.001, "", 30, 1},
      {0.0, 2.0, "", 0, 60},
      {0.0, 0.0, "duration must be positive (got 0s)"},
      {-1.0, 0.0, "start must not be negative (got -1s)"},
      {0.5, -2.5, "duration must be positive (got -2.5s)"},
      {std::nan(""), 1.0, "start must be a finite number"},
      {0.0, std::nan(""), "duration must be a finite number"},
  };
  for (const Case& c : cases) {
    const auto r = validation::timeline_range(p, c.start, c.duration);
    if (c.text.empty()) {
      ASSERT_TRUE(r) << r.error().text();
      EXPECT_EQ(r->start, (RationalTime{c.start_ticks, kRate}));
      EXPECT_EQ(r->duration, (RationalTime{c.duration_ticks, kRate}));
    } else {
      EXPECT_EQ(time_refusal(r), c.text);
    }
  }
  EXPECT_EQ(time_refusal(validation::require_non_negative("from", -0.5)), "from must not be negative (got -0.5s)");
  EXPECT_TRUE(validation::require_non_negative("from", 0.0));
  EXPECT_TRUE(validation::require_non_negative("from", std::nan("")));
}

TEST(ValidateTime, MediaPlacement) {
  const models::Project p = editing_project();
  const models::MediaSource& video = *p.media_source(MediaId(1));   // 300 frames at 30/1
  const models::MediaSource& pal = *p.media_source(MediaId(4));     // 125 frames at 25/1
  struct Case {
    const models::MediaSource* media;
    std::string_view label;
    double source_start, source_duration, start;
    std::string text;
  };
  const std::vector<Case> cases{
      {&video, "start", 8.0, 2.0, 1.0, ""},
      {&video, "start", 8.0, 2.0 + 1.0 / 30, 1.0, "source range 8.000s + 2.033s exceeds media 1 which is 10.000s long"},
      {&pal, "at", 0.0, 5.0, 0.0, ""},
      {&pal, "at", 0.0, 5.04, 0.0, "source range 0.000s + 5.040s exceeds media 4 which is 5.000s long"},
      {&video, "start", -1.0, -1.0, -1.0, "source_start must not be negative (got -1s)"},
      {&video, "start", 0.0, 0.0, -1.0, "source_duration must be positive (got 0s)"},
      {&video, "at", 0.0, 1.0, -1.0, "at must not be negative (got -1s)"},
      {&video, "start", 0.0, 1.0, std::numeric_limits<double>::infinity(), "start must be a finite number"},
  };
  for (const Case& c : cases) {
    const auto r = validation::media_placement(p, *c.media, c.label, c.source_start, c.source_duration, c.start);
    if (c.text.empty()) {
      EXPECT_TRUE(r) << r.error().text();
    } else {
      EXPECT_EQ(time_refusal(r), c.text);
    }
  }
  const auto placed = validation::media_placement(p, pal, "start", 1.0, 0.001, 2.0);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->source, (TimeRange{RationalTime{25, {25, 1}}, RationalTime{1, {25, 1}}}));
  EXPECT_EQ(placed->start, (RationalTime{60, kRate}));
}

TEST(ValidateTime, KeyframePositionInsideClip) {
  const models::Project p = editing_project();
  const models::Clip& clip8 = *p.clip(ClipId(8));  // ticks [60, 90)
  EXPECT_EQ(validation::keyframe_position(p, clip8, 2.0)->value, 60);
  EXPECT_EQ(validation::keyframe_position(p, clip8, 89.0 / 30)->value, 89);
  EXPECT_EQ(time_refusal(validation::keyframe_position(p, clip8, 3.0)),
            "keyframe position 3.000s is outside clip 8 (2.000s to 3.000s)");
  EXPECT_EQ(time_refusal(validation::keyframe_position(p, clip8, 1.96)),
            "keyframe position 1.960s is outside clip 8 (2.000s to 3.000s)");
}

TEST(ValidateTime, SpatialTangents) {
  using Pair = validation::WirePair;
  struct Case {
    std::optional<Pair> out, in;
    bool on_position;
    std::string text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases{
      {Pair{0, 0}, std::nullopt, false, "spatial tangents are only supported on position"},
      {Pair{4.000001, 0}, std::nullopt, true, "spatial tangent out.x = 4.000001 is outside ±4.0 canvas fractions"},
      {std::nullopt, Pair{0, -5}, true, "spatial tangent in.y = -5 is outside ±4.0 canvas fractions"},
      {Pair{0, inf}, std::nullopt, true, "spatial tangent out.y must be finite (got inf)"},
      {Pair{1e300, 0}, std::nullopt, true, "spatial tangent out.x = inf is outside ±4.0 canvas fractions"},
      {Pair{4.0, -4.0}, std::nullopt, true, ""},
      {Pair{4.0000001, 0}, std::nullopt, true, ""},
  };
  for (const Case& c : cases) {
    const auto r = validation::spatial_tangents(c.out, c.in, c.on_position);
    if (c.text.empty()) {
      EXPECT_TRUE(r) << r.error().text();
    } else {
      EXPECT_EQ(time_refusal(r), c.text);
    }
  }
  EXPECT_EQ(*validation::spatial_tangents(std::nullopt, std::nullopt, false), std::nullopt);
  const auto only_in = validation::spatial_tangents(std::nullopt, Pair{0.5, 0.25}, true);
  ASSERT_TRUE(only_in && only_in->has_value());
  EXPECT_EQ((*only_in)->out_t, (models::Vec2{0.0F, 0.0F}));
  EXPECT_EQ((*only_in)->in_t, (models::Vec2{0.5F, 0.25F}));
}

TEST(ValidateTime, EasingChecks) {
  EXPECT_EQ(time_refusal(validation::checked_easing(models::Easing::bezier(1.5F, 0, 0.5F, 1))),
            "invalid easing: invalid parameter: bezier easing x control points must be in 0..=1");
  EXPECT_EQ(time_refusal(validation::checked_easing(models::Easing::bezier(std::nanf(""), 0, 0.5F, 1))),
            "invalid easing: invalid parameter: bezier easing has non-finite control point");
  EXPECT_EQ(*validation::checked_easing(models::Easing::hold()), models::Easing::hold());
}

TEST(ValidateTime, ParamValueForms) {
  models::Project p = editing_project();
  models::Clip& clip = *p.timeline.clip_mut(ClipId(7));
  clip.effects.push_back(models::EffectInstance::make("color_overlay"));
  const ValueArgs none;
  const ValueArgs value_only{0.5, std::nullopt, std::nullopt, std::nullopt};
  const ValueArgs rgba_only{std::nullopt, std::nullopt, std::array<std::uint8_t, 4>{1, 2, 3, 4}, std::nullopt};
  const ValueArgs both{2.0, validation::WirePair{3, 4}, std::nullopt, std::nullopt};
  const ValueArgs tiny_rect{std::nullopt, std::nullopt, std::nullopt, std::array<double, 4>{0, 0, 0.005, 1}};
  const ValueArgs rect{std::nullopt, std::nullopt, std::nullopt, std::array<double, 4>{0.1, 0.2, 0.5, 0.5}};
  using models::ClipParam;
  struct Case {
    ParamTarget target;
    const ValueArgs* args;
    std::string text;
  };
  const std::vector<Case> cases{
      {ClipParam::rotation(), &rgba_only, "param 'rotation' needs the 'value' argument (a number)"},
      {ClipParam::shape(models::ShapeParam::CornerRadius), &none,
       "param 'shape { param: cornerradius }' needs the 'value' argument (a number)"},
      {ClipParam::text(models::TextParam::Fill), &value_only,
       "param 'text { param: fill }' needs the 'rgba' argument as [red, green, blue, alpha]"},
      {ClipParam::position(), &value_only,
       "position, anchor_point, style shadow_offset, and look mask_center/mask_size params need the 'position' "
       "argument as [x, y]"},
      {ClipParam::look(models::LookParam::MaskSize), &none,
       "position, anchor_point, style shadow_offset, and look mask_center/mask_size params need the 'position' "
       "argument as [x, y]"},
      {ClipParam::scale(), &rgba_only, "scale param needs 'value' (uniform number) or 'position' as [x, y]"},
      {ClipParam::crop(), &value_only, "crop param needs the 'rect' argument as [x, y, w, h]"},
      {ClipParam::crop(), &tiny_rect, "invalid parameter: crop: kept region must be at least 0.01 per axis"},
      {validation::EffectParamRef{0, "color"}, &value_only,
       "effect param 'color' is a color; pass 'rgba' as [red, green, blue, alpha]"},
      {validation::EffectParamRef{0, "offset"}, &value_only,
       "effect param 'offset' is a vec2; pass 'position' as [x, y]"},
      {validation::EffectParamRef{0, "amount"}, &rgba_only,
       "effect param 'amount' is a scalar; pass 'value' (a number)"},
      {validation::EffectParamRef{1, "amount"}, &value_only, "clip 7 has no effect at index 1 (chain length 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(time_refusal(validation::param_value(clip, 7, c.target, *c.args)), c.text);

  EXPECT_EQ(*validation::param_value(clip, 7, ClipParam::scale(), both), models::ParamValue::vec2({3, 4}));
  EXPECT_EQ(*validation::param_value(clip, 7, ClipParam::scale(), value_only), models::ParamValue::scalar(0.5F));
  EXPECT_EQ(*validation::param_value(clip, 7, ClipParam::opacity(), both), models::ParamValue::scalar(2.0F));
  EXPECT_EQ(*validation::param_value(clip, 7, ClipParam::crop(), rect),
            models::ParamValue::rect({0.1F, 0.2F, 0.5F, 0.5F}));
  EXPECT_EQ(*validation::param_value(clip, 7, validation::EffectParamRef{0, "color"}, rgba_only),
            models::ParamValue::color({1, 2, 3, 4}));
}

TEST(ValidateLower, SlidersAndLooks) {
  EXPECT_EQ(*validation::unit_slider("brightness", -1.0), -1.0F);
  EXPECT_EQ(*validation::unit_slider("brightness", 1.0), 1.0F);
  EXPECT_EQ(time_refusal(validation::unit_slider("brightness", 1.0001)),
            "brightness must be between -1 and 1 (got 1.0001)");
  EXPECT_EQ(time_refusal(validation::unit_slider("hue", -1.5)), "hue must be between -1 and 1 (got -1.5)");
  EXPECT_EQ(*validation::unit_positive_slider("vignette", 0.0), 0.0F);
  EXPECT_EQ(time_refusal(validation::unit_positive_slider("sharpness", -0.1)),
            "sharpness must be between 0 and 1 (got -0.1)");

  const auto bare = validation::lower_mask({models::MaskKind::Circle, {}, {}, {}, {}, {}, {}});
  ASSERT_TRUE(bare);
  models::Mask expected(models::MaskKind::Circle);
  EXPECT_EQ(*bare, expected);
  validation::MaskArgs flat{models::MaskKind::Rectangle, {}, true, {}, std::array<float, 2>{0, 1}, {}, {}};
  EXPECT_EQ(time_refusal(validation::lower_mask(flat)), "invalid parameter: mask size = [0, 1] must be finite and > 0");
  flat.feather = 1.5;
  EXPECT_EQ(time_refusal(validation::lower_mask(flat)), "mask feather must be between 0 and 1 (got 1.5)");

  EXPECT_EQ(time_refusal(validation::lower_chroma({0, 255, 0}, 2.0, 5.0)),
            "chroma strength must be between 0 and 1 (got 2)");
  EXPECT_EQ(time_refusal(validation::lower_chroma({0, 255, 0}, 0.5, 5.0)),
            "chroma shadow must be between 0 and 1 (got 5)");
  EXPECT_EQ(validation::lower_chroma({0, 255, 0}, std::nullopt, std::nullopt)->strength,
            models::Param<float>::constant(0.0F));

  EXPECT_EQ(validation::lower_filter("vivid", std::nullopt)->intensity, models::Param<float>::constant(0.8F));
  EXPECT_EQ(time_refusal(validation::lower_filter("Vivid", std::nullopt)),
            "unknown filter 'Vivid'; available filters: vivid, warm, cool, mono, fade, chrome, noir, sunset, forest, "
            "berry");
  EXPECT_EQ(time_refusal(validation::lower_filter("warm", -0.2)),
            "filter intensity must be between 0 and 1 (got -0.2)");
}

TEST(ValidateLower, GeneratorsKeepWhatTheyReplace) {
  models::TextStyle styled;
  styled.font = "Serif";
  styled.size = models::Param<float>::keyframed({{0, 40.0F, {}, {}}, {10, 80.0F, {}, {}}});
  const models::Generator old_text = models::Generator::Text{"old", styled};
  const models::Generator new_text = validation::lower_text("new", &old_text);
  const auto* text = new_text.get_if<models::Generator::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->style, styled);
  EXPECT_EQ(text->content, "new");
  EXPECT_EQ(validation::lower_text("x", nullptr), models::Generator(models::Generator::Text{"x", {}}));

  const models::Generator fresh = validation::lower_shape(false, {1, 2, 3, 4}, std::nullopt, std::nullopt, &old_text);
  const auto* shape = fresh.get_if<models::Generator::Shape>();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->width, models::Param<float>::constant(200.0F));
  EXPECT_EQ(shape->height, models::Param<float>::constant(200.0F));
  EXPECT_EQ(shape->rgba, models::Param<models::Rgba>::constant({1, 2, 3, 4}));

  models::Generator::Shape star;
  star.shape = models::Shape::star(5);
  star.width = models::Param<float>::keyframed({{0, 300.0F, {}, {}}, {30, 600.0F, {}, {}}});
  star.corner_radius = models::Param<float>::keyframed({{0, 1.0F, {}, {}}, {5, 2.0F, {}, {}}});
  const models::Generator old_shape = star;
  const models::Generator redone = validation::lower_shape(true, {9, 9, 9, 9}, std::nullopt, 50.0F, &old_shape);
  const auto* ellipse = redone.get_if<models::Generator::Shape>();
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(ellipse->shape, models::Shape::ellipse());
  EXPECT_EQ(ellipse->width, models::Param<float>::constant(300.0F));
  EXPECT_EQ(ellipse->height, models::Param<float>::constant(50.0F));
  EXPECT_EQ(ellipse->corner_radius, star.corner_radius);
}

}  // namespace
}  // namespace velmora::ai::validation::testing
