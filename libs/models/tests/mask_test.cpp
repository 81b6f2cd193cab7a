#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/mask.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

TEST(MaskKind, CatalogueInPickerOrder) {
  struct Row {
    MaskKind kind;
    const char* id;
    const char* label;
  };
  const Row rows[] = {{MaskKind::Linear, "linear", "Linear"}, {MaskKind::Mirror, "mirror", "Mirror"},
                      {MaskKind::Circle, "circle", "Circle"}, {MaskKind::Rectangle, "rectangle", "Rectangle"},
                      {MaskKind::Heart, "heart", "Heart"},    {MaskKind::Star, "star", "Star"}};
  const auto specs = mask_specs();
  ASSERT_EQ(specs.size(), std::size(rows));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].kind, rows[i].kind);
    EXPECT_EQ(static_cast<std::size_t>(specs[i].kind), i);
    EXPECT_EQ(specs[i].label, rows[i].label);
    EXPECT_EQ(mask_kind_id(specs[i].kind), rows[i].id);
    EXPECT_EQ(debug_name(specs[i].kind), rows[i].label);
    EXPECT_EQ(mask_spec(rows[i].id), &specs[i]);
  }
  for (const char* miss : {"Circle", "circle ", "", "rect"}) EXPECT_EQ(mask_spec(miss), nullptr) << miss;
}

TEST(Mask, Validate) {
  struct Case {
    const char* what;
    std::function<void(Mask&)> edit;
    std::string expected;
  };
  const Case cases[] = {
      {"defaults", [](Mask&) {}, ""},
      {"bounds are inclusive",
       [](Mask& m) {
         m.center.set_constant({10.0F, -10.0F});
         m.size.set_constant({1000.0F, 1000.0F});
         m.rotation.set_constant(-3600.0F);
         m.feather.set_constant(1.0F);
         m.roundness.set_constant(1.0F);
       },
       ""},
      {"rotation 3600", [](Mask& m) { m.rotation.set_constant(3600.0F); }, ""},
      {"center too far",
       [](Mask& m) {
         m.center.set_constant({10.5F, 0.0F});
       },
       "invalid parameter: mask center = [10.5, 0] must be finite and within ±10"},
      {"center NaN",
       [](Mask& m) {
         m.center.set_constant({0.0F, kNaN});
       },
       "invalid parameter: mask center = [0, NaN] must be finite and within ±10"},
      {"size zero",
       [](Mask& m) {
         m.size.set_constant({0.0F, 1.0F});
       },
       "invalid parameter: mask size = [0, 1] must be finite and > 0"},
      {"rotation past 3600", [](Mask& m) { m.rotation.set_constant(3600.5F); },
       "invalid parameter: mask rotation = 3600.5 must be finite and within ±3600"},
      // An easing preset's overshoot leaves keyframes past the ranges; only
      // values that are not finite are refused there.
      {"keyframes past the ranges",
       [](Mask& m) {
         m.feather = keyed<float>({{0, 0.5F}, {10, 1.2F}});
         m.center = keyed<Vec2>({{0, {0.0F, 0.0F}}, {10, {12.5F, -11.0F}}});
         m.size = keyed<Vec2>({{0, {1.0F, 1.0F}}, {10, {-0.125F, 0.0F}}});
         m.rotation = keyed<float>({{0, 0.0F}, {10, 3960.0F}});
         m.roundness = keyed<float>({{0, 1.0F}, {10, -0.1F}});
       },
       ""},
      {"second feather keyframe not finite",
       [](Mask& m) {
         m.feather = keyed<float>({{0, 0.5F}, {10, kNaN}});
       },
       "invalid parameter: mask feather = NaN out of range [0, 1]"},
      {"centre keyframe not finite",
       [](Mask& m) {
         m.center = keyed<Vec2>({{0, {20.0F, 0.0F}}, {10, {0.0F, -kInf}}});
       },
       "invalid parameter: mask center = [0, -inf] must be finite and within ±10"},
      {"size keyframe not finite",
       [](Mask& m) {
         m.size = keyed<Vec2>({{0, {kNaN, 1.0F}}});
       },
       "invalid parameter: mask size = [NaN, 1] must be finite and > 0"},
      {"rotation keyframe not finite",
       [](Mask& m) {
         m.rotation = keyed<float>({{0, 4000.0F}, {3, kInf}});
       },
       "invalid parameter: mask rotation = inf must be finite and within ±3600"},
      {"roundness", [](Mask& m) { m.roundness.set_constant(-0.1F); },
       "invalid parameter: mask roundness = -0.1 out of range [0, 1]"},
      {"centre before roundness",
       [](Mask& m) {
         m.roundness.set_constant(2.0F);
         m.center.set_constant({-11.0F, 0.0F});
       },
       "invalid parameter: mask center = [-11, 0] must be finite and within ±10"},
      {"size shape", [](Mask& m) { m.size = keyed<Vec2>({}); }, "invalid parameter: keyframed param with no keyframes"},
  };
  for (MaskKind kind : {MaskKind::Linear, MaskKind::Star}) {
    for (const auto& c : cases) {
      Mask m(kind);
      c.edit(m);
      EXPECT_EQ(error_of(m.validate()), c.expected) << c.what;
    }
  }
}

TEST(Mask, CheckHelpersNameTheAddress) {
  EXPECT_EQ(error_of(validate_mask_value(LookParam::MaskCenter, 0.0F)),
            "invalid parameter: look parameter MaskCenter is not a scalar");
  EXPECT_EQ(error_of(validate_mask_value(LookParam::MaskRoundness, kNaN)),
            "invalid parameter: look parameter MaskRoundness = NaN is out of range");
  EXPECT_EQ(error_of(validate_mask_vec2(LookParam::MaskFeather, {})),
            "invalid parameter: look parameter MaskFeather is not a vec2");
  EXPECT_EQ(error_of(validate_mask_vec2(LookParam::MaskSize, {1.0F, -1.0F})),
            "invalid parameter: mask size = [1, -1] must be finite and > 0");

  std::optional<Mask> none;
  EXPECT_EQ(mask_scalar_mut(none, LookParam::MaskFeather).error().message(), "invalid parameter: clip has no mask");
  std::optional<Mask> mask(Mask(MaskKind::Circle));
  EXPECT_EQ(mask_scalar_mut(mask, LookParam::MaskCenter).error().message(),
            "invalid parameter: look parameter MaskCenter is not a scalar mask property");
  EXPECT_EQ(mask_scalar_mut(mask, LookParam::MaskRotation).value(), &mask->rotation);
}

// Value kind and range come before the mask's presence; both setters agree.
TEST(Mask, SettersCheckKindThenRangeThenMask) {
  struct Case {
    bool has_mask;
    LookParam param;
    ParamValue value;
    std::string expected;
  };
  const Case cases[] = {
      {true, LookParam::MaskFeather, ParamValue::vec2({0.5F, 0.5F}), "expected a scalar value"},
      {false, LookParam::MaskFeather, ParamValue::vec2({0.5F, 0.5F}), "expected a scalar value"},
      {false, LookParam::MaskFeather, ParamValue::scalar(1.5F), "look parameter MaskFeather = 1.5 is out of range"},
      {false, LookParam::MaskFeather, ParamValue::scalar(0.5F), "clip has no mask"},
      {true, LookParam::MaskRotation, ParamValue::scalar(5000.0F),
       "look parameter MaskRotation = 5000 is out of range"},
      {true, LookParam::MaskRoundness, ParamValue::scalar(kNaN), "look parameter MaskRoundness = NaN is out of range"},
      {true, LookParam::MaskCenter, ParamValue::scalar(0.0F), "expected a vec2 value"},
      {true, LookParam::MaskCenter, ParamValue::color({}), "expected a vec2 value"},
      {false, LookParam::MaskSize, ParamValue::vec2({1.0F, 0.0F}), "mask size = [1, 0] must be finite and > 0"},
      {false, LookParam::MaskCenter, ParamValue::vec2({0.25F, 0.0F}), "clip has no mask"},
      {true, LookParam::ChromaStrength, ParamValue::scalar(0.5F),
       "look parameter ChromaStrength is not a mask property"},
      {false, LookParam::AdjustBrightness, ParamValue::vec2({}),
       "look parameter AdjustBrightness is not a mask property"},
      {true, LookParam::MaskRotation, ParamValue::scalar(-3600.0F), ""},
      {true, LookParam::MaskCenter, ParamValue::vec2({0.25F, -0.5F}), ""},
      {true, LookParam::MaskSize, ParamValue::vec2({3.0F, 0.5F}), ""},
  };
  for (const auto& c : cases) {
    for (bool keyframe : {false, true}) {
      std::optional<Mask> mask;
      if (c.has_mask) mask.emplace(MaskKind::Rectangle);
      const std::optional<Mask> before = mask;
      const auto r = keyframe ? set_mask_param_keyframe(mask, c.param, 6, c.value, Easing::ease_in())
                              : set_mask_param_constant(mask, c.param, c.value);
      const std::string where = fmt::format("{} {} keyframe={}", debug_name(c.param), c.value.debug(), keyframe);
      if (!c.expected.empty()) {
        EXPECT_EQ(error_of(r), "invalid parameter: " + c.expected) << where;
        EXPECT_EQ(mask, before) << where;
        continue;
      }
      ASSERT_TRUE(r) << where << ": " << error_of(r);
      const Param<float>* scalar = c.param == LookParam::MaskRotation ? &mask->rotation : nullptr;
      const Param<Vec2>* vec = c.param == LookParam::MaskCenter ? &mask->center
                               : c.param == LookParam::MaskSize ? &mask->size
                                                                : nullptr;
      if (scalar != nullptr) {
        EXPECT_EQ(scalar->sample(6), *c.value.as_scalar()) << where;
        EXPECT_EQ(scalar->is_constant(), !keyframe) << where;
      } else {
        ASSERT_NE(vec, nullptr);
        EXPECT_EQ(vec->sample(6), *c.value.as_vec2()) << where;
        EXPECT_EQ(vec->is_constant(), !keyframe) << where;
        if (keyframe) {
          ASSERT_NE(vec->keyframe_at(6), nullptr);
          EXPECT_EQ(vec->keyframe_at(6)->easing, Easing::ease_in()) << where;
        }
      }
    }
  }
}

TEST(Mask, KeyframeSetterChecksEasingFirst) {
  const ModelError easing_error = kBadEasing.validate().error();
  std::optional<Mask> none;
  std::optional<Mask> mask(Mask(MaskKind::Heart));
  const std::optional<Mask> before = mask;
  EXPECT_EQ(set_mask_param_keyframe(none, LookParam::ChromaStrength, 0, ParamValue::scalar(9.0F), kBadEasing).error(),
            easing_error);
  EXPECT_EQ(set_mask_param_keyframe(none, LookParam::MaskFeather, 0, ParamValue::vec2({}), kBadEasing).error(),
            easing_error);
  EXPECT_EQ(set_mask_param_keyframe(mask, LookParam::MaskFeather, 0, ParamValue::scalar(0.5F), kBadEasing).error(),
            easing_error);
  EXPECT_EQ(mask, before);
}

TEST(Mask, KeyframeEditsKeepTickOrder) {
  std::optional<Mask> mask(Mask(MaskKind::Circle));
  ASSERT_TRUE(set_mask_param_keyframe(mask, LookParam::MaskCenter, 20, ParamValue::vec2({1.0F, 1.0F}), {}));
  ASSERT_TRUE(set_mask_param_keyframe(mask, LookParam::MaskCenter, 10, ParamValue::vec2({0.5F, 0.5F}), {}));
  ASSERT_TRUE(set_mask_param_keyframe(mask, LookParam::MaskCenter, 20, ParamValue::vec2({2.0F, 2.0F}), Easing::hold()));
  const auto ks = mask->center.keyframes();
  ASSERT_EQ(ks.size(), 2U);
  EXPECT_EQ(ks[0].tick, 10);
  EXPECT_EQ(ks[1].tick, 20);
  EXPECT_EQ(ks[1].value, (Vec2{2.0F, 2.0F}));
  EXPECT_EQ(ks[1].easing, Easing::hold());

  // A constant replaces the keyframes outright.
  ASSERT_TRUE(set_mask_param_constant(mask, LookParam::MaskCenter, ParamValue::vec2({0.0F, 0.0F})));
  EXPECT_EQ(mask->center, Param<Vec2>::constant({0.0F, 0.0F}));
}

TEST(Mask, RemoveKeyframe) {
  std::optional<Mask> none;
  EXPECT_EQ(error_of(remove_mask_param_keyframe(none, LookParam::MaskRotation, 12)),
            "invalid parameter: clip has no mask");
  EXPECT_EQ(error_of(remove_mask_param_keyframe(none, LookParam::MaskSize, 12)), "invalid parameter: clip has no mask");
  EXPECT_EQ(error_of(remove_mask_param_keyframe(none, LookParam::ChromaShadow, 12)),
            "invalid parameter: look parameter ChromaShadow is not a mask property");

  std::optional<Mask> mask(Mask(MaskKind::Star));
  EXPECT_EQ(error_of(remove_mask_param_keyframe(mask, LookParam::MaskRotation, 12)),
            "invalid parameter: no MaskRotation keyframe at tick 12");
  mask->rotation = keyed<float>({{0, 10.0F}, {24, 90.0F}});
  mask->size = keyed<Vec2>({{-3, {2.0F, 2.0F}}});
  const std::optional<Mask> before = mask;
  EXPECT_EQ(error_of(remove_mask_param_keyframe(mask, LookParam::MaskRotation, 12)),
            "invalid parameter: no MaskRotation keyframe at tick 12");
  EXPECT_EQ(error_of(remove_mask_param_keyframe(mask, LookParam::MaskSize, -4)),
            "invalid parameter: no MaskSize keyframe at tick -4");
  EXPECT_EQ(mask, before);

  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskRotation, 0));
  EXPECT_EQ(mask->rotation, keyed<float>({{24, 90.0F}}));
  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskSize, -3));
  EXPECT_EQ(mask->size, Param<Vec2>::constant({2.0F, 2.0F}));
}

// The last keyframe removed leaves a constant of what was drawn there, so a
// keyframe past the range (an easing preset's overshoot) leaves one the mask
// still validates with.
TEST(Mask, RemovingTheLastKeyframeKeepsTheConstantInRange) {
  std::optional<Mask> mask(Mask(MaskKind::Rectangle));
  mask->feather = keyed<float>({{6, 1.1F}});
  mask->rotation = keyed<float>({{0, -4000.0F}});
  mask->roundness = keyed<float>({{6, 0.25F}});
  mask->center = keyed<Vec2>({{6, {12.5F, -3.0F}}});
  mask->size = keyed<Vec2>({{6, {-0.125F, 0.5F}}});
  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskFeather, 6));
  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskRotation, 0));
  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskRoundness, 6));
  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskCenter, 6));
  ASSERT_TRUE(remove_mask_param_keyframe(mask, LookParam::MaskSize, 6));
  EXPECT_EQ(mask->feather, Param<float>::constant(1.0F));
  EXPECT_EQ(mask->rotation, Param<float>::constant(-3600.0F));
  EXPECT_EQ(mask->roundness, Param<float>::constant(0.25F));
  EXPECT_EQ(mask->center, Param<Vec2>::constant({10.0F, -3.0F}));
  EXPECT_EQ(mask->size, Param<Vec2>::constant({kMinSampledMaskSize, 0.5F}));
  EXPECT_TRUE(mask->validate());

  // A refused removal leaves an out-of-range constant (as read from a file) alone.
  mask->feather.set_constant(1.5F);
  EXPECT_EQ(error_of(remove_mask_param_keyframe(mask, LookParam::MaskFeather, 0)),
            "invalid parameter: no MaskFeather keyframe at tick 0");
  EXPECT_EQ(mask->feather, Param<float>::constant(1.5F));
}

TEST(Mask, SamplersKeepValuesInTheirRanges) {
  Mask m(MaskKind::Circle);
  m.feather = keyed<float>({{0, 0.0F}, {10, 1.25F}});
  m.center = keyed<Vec2>({{0, {0.0F, 0.0F}}, {10, {-12.0F, 11.0F}}});
  m.size = keyed<Vec2>({{0, {1.0F, 1.0F}}, {10, {-0.125F, 3.0F}}});
  m.rotation = keyed<float>({{0, 0.0F}, {10, 4000.0F}});
  m.roundness = keyed<float>({{0, 1.0F}, {10, -0.25F}});
  EXPECT_EQ(m.feather_at(10.0), 1.0F);
  EXPECT_EQ(m.center_at(10.0), (Vec2{-10.0F, 10.0F}));
  EXPECT_EQ(m.size_at(10.0), (Vec2{kMinSampledMaskSize, 3.0F}));
  EXPECT_EQ(m.rotation_at(10.0), 3600.0F);
  EXPECT_EQ(m.roundness_at(10.0), 0.0F);
  // Inside the ranges the curve is followed.
  EXPECT_FLOAT_EQ(m.feather_at(4.0), 0.5F);
  EXPECT_FLOAT_EQ(m.center_at(5.0).x, -6.0F);
  EXPECT_FLOAT_EQ(m.size_at(2.0).x, 0.775F);
  EXPECT_FLOAT_EQ(m.rotation_at(5.0), 2000.0F);
  EXPECT_FLOAT_EQ(m.roundness_at(4.0), 0.5F);
}

TEST(Mask, ShiftIsAllOrNothing) {
  Mask m(MaskKind::Mirror);
  m.feather = keyed<float>({{50, 0.5F}});
  m.roundness = keyed<float>({{kMax - 1, 0.5F}});
  const Mask before = m;
  EXPECT_EQ(error_of(m.shift_ticks(2)), "time arithmetic overflow");
  EXPECT_EQ(m, before);
  ASSERT_TRUE(m.shift_ticks(-30));
  EXPECT_EQ(m.feather, keyed<float>({{20, 0.5F}}));
  EXPECT_EQ(m.roundness, keyed<float>({{kMax - 31, 0.5F}}));
}

TEST(Mask, DebugForm) {
  EXPECT_EQ(Mask(MaskKind::Circle).debug(),
            "Mask { kind: Circle, feather: Constant(0), center: Constant(Vec2 { x: 0, y: 0 }), "
            "size: Constant(Vec2 { x: 1, y: 1 }), rotation: Constant(0), roundness: Constant(0), invert: false }");
}

}  // namespace
}  // namespace velmora::models
