#include "velmora/models/transform.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

TEST(ClipTransformValidate, DefaultsAndAcceptedValues) {
  const ClipTransform defaults;
  EXPECT_EQ(defaults.position, (Vec2{0.0F, 0.0F}));
  EXPECT_EQ(defaults.anchor_point, (Vec2{0.5F, 0.5F}));
  EXPECT_EQ(defaults.scale, (Scale2{1.0F, 1.0F}));
  EXPECT_EQ(defaults.rotation, 0.0F);
  EXPECT_EQ(defaults.opacity, 1.0F);

  std::vector<ClipTransform> accepted(6);
  accepted[0].rotation = 720.0F;
  accepted[1].rotation = -45.0F;
  accepted[2].opacity = 0.0F;
  accepted[3].scale = {1e-30F, 3.0F};
  accepted[4].position = {-4.0F, 7.5F};
  accepted[5].anchor_point = {-2.0F, 3.0F};
  for (const ClipTransform& t : accepted) EXPECT_EQ(message_of(t.validate()), "ok") << t.debug();
}

TEST(ClipTransformValidate, RefusalsInCheckOrder) {
  struct Case {
    const char* what;
    ClipTransform t;
    const char* expected;
  };
  const auto with = [](auto edit) {
    ClipTransform t;
    edit(t);
    return t;
  };
  const Case cases[] = {
      {"nan position", with([](ClipTransform& t) { t.position.y = kNaN; }), "non-finite component"},
      // A static transform names a bad anchor as a plain component.
      {"inf anchor", with([](ClipTransform& t) { t.anchor_point.x = kInf; }), "non-finite component"},
      {"inf scale", with([](ClipTransform& t) { t.scale.y = -kInf; }), "non-finite component"},
      {"nan rotation", with([](ClipTransform& t) { t.rotation = kNaN; }), "non-finite component"},
      {"nan opacity", with([](ClipTransform& t) { t.opacity = kNaN; }), "non-finite component"},
      {"zero scale", with([](ClipTransform& t) { t.scale.x = 0.0F; }), "scale must be positive"},
      {"negative scale", with([](ClipTransform& t) { t.scale.y = -1.0F; }), "scale must be positive"},
      {"opacity above 1", with([](ClipTransform& t) { t.opacity = 1.0000001F; }), "opacity must be in 0..=1"},
      {"opacity below 0", with([](ClipTransform& t) { t.opacity = -0.01F; }), "opacity must be in 0..=1"},
      // Finiteness of every number comes before the scale, the scale before opacity.
      {"bad scale and nan rotation", with([](ClipTransform& t) {
         t.scale.x = -1.0F;
         t.rotation = kNaN;
       }),
       "non-finite component"},
      {"bad scale and opacity", with([](ClipTransform& t) {
         t.scale.x = 0.0F;
         t.opacity = 2.0F;
       }),
       "scale must be positive"},
  };
  for (const Case& c : cases) {
    const auto r = c.t.validate();
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind(), ModelError::Kind::InvalidTransform) << c.what;
    EXPECT_EQ(r.error().message(), std::string("invalid transform: ") + c.expected) << c.what;
  }
}

TEST(TransformValidators, EachPropertyCheck) {
  struct Case {
    const char* what;
    std::expected<void, ModelError> result;
    const char* expected;
  };
  const Case cases[] = {
      {"position ok", validate_position({-3.0F, 1e30F}), "ok"},
      {"position nan", validate_position({kNaN, 0.0F}), "invalid transform: non-finite component"},
      {"anchor ok", validate_anchor_point({0.0F, 1.0F}), "ok"},
      {"anchor inf", validate_anchor_point({0.0F, kInf}), "invalid transform: non-finite anchor"},
      {"rotation ok", validate_rotation(-1080.0F), "ok"},
      {"rotation inf", validate_rotation(-kInf), "invalid transform: non-finite component"},
      {"scale tiny", validate_scale(1e-38F, 1e-38F), "ok"},
      {"scale zero", validate_scale(1.0F, 0.0F), "invalid transform: scale must be positive"},
      {"scale negative zero", validate_scale(-0.0F, 1.0F), "invalid transform: scale must be positive"},
      {"scale nan before sign", validate_scale(-1.0F, kNaN), "invalid transform: non-finite component"},
      {"opacity 0", validate_opacity(0.0F), "ok"},
      {"opacity 1", validate_opacity(1.0F), "ok"},
      {"opacity over", validate_opacity(1.0000001F), "invalid transform: opacity must be in 0..=1"},
      {"opacity nan", validate_opacity(kNaN), "invalid transform: non-finite component"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.result), c.expected) << c.what;
}

TEST(CropRectValidate, Table) {
  struct Case {
    CropRect crop;
    const char* expected;
  };
  const Case cases[] = {
      {{0.0F, 0.0F, 1.0F, 1.0F}, "ok"},
      {{0.5F, 0.0F, 0.5F, 1.0F}, "ok"},
      {{0.0F, 0.99F, 1.0F, 0.01F}, "ok"},  // the minimum itself is allowed
      {{0.6F, 0.0F, 0.5F, 1.0F}, "invalid parameter: crop: kept region must lie inside the frame"},
      {{0.0F, 0.0F, 0.005F, 1.0F}, "invalid parameter: crop: kept region must be at least 0.01 per axis"},
      {{0.0F, 0.0F, 1.0F, 0.0F}, "invalid parameter: crop: kept region must be at least 0.01 per axis"},
      {{-0.1F, 0.0F, 0.5F, 0.5F}, "invalid parameter: crop: kept region must lie inside the frame"},
      {{0.0F, -0.1F, 0.5F, 0.5F}, "invalid parameter: crop: kept region must lie inside the frame"},
      {{0.0F, 0.6F, 0.5F, 0.5F}, "invalid parameter: crop: kept region must lie inside the frame"},
      {{0.0F, 0.0F, kNaN, 1.0F}, "invalid parameter: crop: non-finite component"},
      {{kInf, 0.0F, 0.5F, 1.0F}, "invalid parameter: crop: non-finite component"},
      // Size is checked before placement.
      {{-0.5F, 0.0F, 0.001F, 1.0F}, "invalid parameter: crop: kept region must be at least 0.01 per axis"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(validate_crop_rect(c.crop)), c.expected) << debug(c.crop);
}

TEST(CropRectValidate, SumsAreSinglePrecision) {
  // 0.6f + 0.4f rounds to exactly 1 in f32, though their exact sum exceeds 1.
  const CropRect r{0.6F, 0.0F, 0.4F, 1.0F};
  ASSERT_GT(static_cast<double>(r.x) + static_cast<double>(r.w), 1.0);
  EXPECT_EQ(message_of(validate_crop_rect(r)), "ok");
}

AnimatedTransform animated() {
  AnimatedTransform t;
  t.position = Param<Vec2>::keyframed({kf(0, Vec2{0.0F, 0.0F}), kf(10, Vec2{1.0F, -1.0F})});
  t.rotation = Param<float>::keyframed({kf(0, 0.0F, Easing::ease_in()), kf(50, 90.0F)});
  t.opacity = Param<float>::constant(0.5F);
  return t;
}

TEST(AnimatedTransform, DefaultsMatchTheStaticDefaults) {
  const AnimatedTransform t;
  EXPECT_TRUE(t.position.is_constant() && t.anchor_point.is_constant() && t.scale.is_constant() &&
              t.rotation.is_constant() && t.opacity.is_constant());
  EXPECT_EQ(t.sample(123), ClipTransform{});
}

TEST(AnimatedTransform, SamplesEachPropertyIndependently) {
  const AnimatedTransform t = animated();
  const ClipTransform at5 = t.sample(5);
  EXPECT_EQ(at5.position, (Vec2{0.5F, -0.5F}));
  EXPECT_EQ(at5.anchor_point, (Vec2{0.5F, 0.5F}));
  EXPECT_EQ(at5.scale, (Scale2{1.0F, 1.0F}));
  EXPECT_EQ(at5.rotation, t.rotation.sample(5));
  EXPECT_EQ(at5.opacity, 0.5F);

  EXPECT_EQ(t.sample_at(2.5).position, (Vec2{0.25F, -0.25F}));
  for (std::int64_t tick : {-3, 0, 7, 25, 50, 90}) {
    EXPECT_EQ(t.sample(tick), t.sample_at(static_cast<double>(tick))) << tick;
  }
}

TEST(AnimatedTransform, SetConstantDropsEveryKeyframe) {
  AnimatedTransform t = animated();
  const ClipTransform value{{0.1F, 0.2F}, {0.0F, 1.0F}, {2.0F, 3.0F}, 45.0F, 0.25F};
  t.set_constant(value);
  EXPECT_TRUE(t.position.is_constant() && t.rotation.is_constant());
  EXPECT_EQ(t.sample(0), value);
  EXPECT_EQ(t.sample(1000), value);
}

TEST(AnimatedTransform, ComposeAtKeepsAnimation) {
  AnimatedTransform t = animated();
  // The rotation's first keyframe carries tangents only to show they survive.
  t.position =
      Param<Vec2>::keyframed({kf(0, Vec2{0.0F, 0.0F}, Easing::hold(), SpatialTangents{{0.1F, 0.0F}, {0.0F, 0.1F}}),
                              kf(10, Vec2{1.0F, -1.0F})});
  const ClipTransform value{{0.3F, 0.4F}, {0.2F, 0.8F}, {1.5F, 2.0F}, 30.0F, 0.75F};
  t.compose_at(value, 0);

  const auto rot = t.rotation.keyframes();
  ASSERT_EQ(rot.size(), 2U);
  EXPECT_EQ(rot[0].tick, 0);
  EXPECT_EQ(rot[0].value, 30.0F);
  EXPECT_EQ(rot[0].easing, Easing::linear());
  EXPECT_EQ(rot[1].tick, 50);
  EXPECT_EQ(rot[1].value, 90.0F);

  const auto pos = t.position.keyframes();
  ASSERT_EQ(pos.size(), 2U);
  EXPECT_EQ(pos[0].value, (Vec2{0.3F, 0.4F}));
  EXPECT_EQ(pos[0].easing, Easing::linear());
  EXPECT_TRUE(pos[0].tangents.has_value());

  // The constant properties simply take the values.
  EXPECT_EQ(*t.anchor_point.constant_value(), (Vec2{0.2F, 0.8F}));
  EXPECT_EQ(*t.scale.constant_value(), (Scale2{1.5F, 2.0F}));
  EXPECT_EQ(*t.opacity.constant_value(), 0.75F);

  // Between keyframes a new Linear keyframe is inserted in order.
  t.compose_at(value, 20);
  const auto rot2 = t.rotation.keyframes();
  ASSERT_EQ(rot2.size(), 3U);
  EXPECT_EQ(rot2[1].tick, 20);
  EXPECT_EQ(rot2[1].value, 30.0F);
  EXPECT_EQ(rot2[1].easing, Easing::linear());
}

TEST(AnimatedTransformEdit, ScaleTakesAScalarOrAVec2) {
  AnimatedTransform uniform;
  ASSERT_TRUE(uniform.set_param_constant(ClipParam::scale(), ParamValue::scalar(2.0F)));
  EXPECT_EQ(*uniform.scale.constant_value(), (Scale2{2.0F, 2.0F}));

  AnimatedTransform a;
  AnimatedTransform b;
  ASSERT_TRUE(a.set_param_constant(ClipParam::scale(), ParamValue::scalar(1.5F)));
  ASSERT_TRUE(b.set_param_constant(ClipParam::scale(), ParamValue::vec2({1.5F, 1.5F})));
  EXPECT_EQ(a, b);

  ASSERT_TRUE(a.set_param_constant(ClipParam::scale(), ParamValue::vec2({0.5F, 3.0F})));
  EXPECT_EQ(*a.scale.constant_value(), (Scale2{0.5F, 3.0F}));
}

TEST(AnimatedTransformEdit, EachAddressReachesItsProperty) {
  AnimatedTransform t = animated();
  ASSERT_TRUE(t.set_param_constant(ClipParam::position(), ParamValue::vec2({0.25F, -0.25F})));
  ASSERT_TRUE(t.set_param_constant(ClipParam::anchor_point(), ParamValue::vec2({0.0F, 1.0F})));
  ASSERT_TRUE(t.set_param_constant(ClipParam::rotation(), ParamValue::scalar(-45.0F)));
  ASSERT_TRUE(t.set_param_constant(ClipParam::opacity(), ParamValue::scalar(0.0F)));
  // Setting a constant drops the keyframes the property had.
  EXPECT_TRUE(t.position.is_constant());
  EXPECT_TRUE(t.rotation.is_constant());
  EXPECT_EQ(t.sample(5), (ClipTransform{{0.25F, -0.25F}, {0.0F, 1.0F}, {1.0F, 1.0F}, -45.0F, 0.0F}));
}

TEST(AnimatedTransformEdit, RefusalsInCheckOrderChangeNothing) {
  struct Case {
    const char* what;
    ClipParam param;
    ParamValue value;
    const char* expected;
  };
  const char* not_transform = "invalid parameter: parameter is not a clip transform property";
  const Case cases[] = {
      {"color to scale", ClipParam::scale(), ParamValue::color({1, 2, 3, 4}),
       "invalid parameter: expected a scalar or vec2 scale value"},
      {"vec2 to rotation", ClipParam::rotation(), ParamValue::vec2({1.0F, 2.0F}),
       "invalid parameter: expected a scalar value"},
      {"scalar to position", ClipParam::position(), ParamValue::scalar(1.0F),
       "invalid parameter: expected a vec2 value"},
      {"rect to opacity", ClipParam::opacity(), ParamValue::rect({}), "invalid parameter: expected a scalar value"},
      {"scalar to anchor", ClipParam::anchor_point(), ParamValue::scalar(0.5F),
       "invalid parameter: expected a vec2 value"},
      // The kind is checked before the value's range.
      {"nan vec2 to opacity", ClipParam::opacity(), ParamValue::vec2({kNaN, kNaN}),
       "invalid parameter: expected a scalar value"},
      {"opacity 2", ClipParam::opacity(), ParamValue::scalar(2.0F), "invalid transform: opacity must be in 0..=1"},
      {"nan opacity", ClipParam::opacity(), ParamValue::scalar(kNaN), "invalid transform: non-finite component"},
      {"zero scale", ClipParam::scale(), ParamValue::scalar(0.0F), "invalid transform: scale must be positive"},
      {"negative scale y", ClipParam::scale(), ParamValue::vec2({1.0F, -2.0F}),
       "invalid transform: scale must be positive"},
      {"inf anchor", ClipParam::anchor_point(), ParamValue::vec2({kInf, 0.0F}), "invalid transform: non-finite anchor"},
      {"nan position", ClipParam::position(), ParamValue::vec2({0.0F, kNaN}),
       "invalid transform: non-finite component"},
      {"inf rotation", ClipParam::rotation(), ParamValue::scalar(kInf), "invalid transform: non-finite component"},
      // The address is checked before everything else.
      {"crop", ClipParam::crop(), ParamValue::rect({}), not_transform},
      {"crop with a colour", ClipParam::crop(), ParamValue::color({}), not_transform},
      {"speed", ClipParam::speed(), ParamValue::scalar(2.0F), not_transform},
      {"volume", ClipParam::volume(), ParamValue::scalar(1.0F), not_transform},
      {"pan", ClipParam::pan(), ParamValue::scalar(0.0F), not_transform},
      {"effect", ClipParam::effect(0, 0), ParamValue::scalar(1.0F), not_transform},
      {"shape", ClipParam::shape(ShapeParam::Width), ParamValue::scalar(1.0F), not_transform},
      {"text", ClipParam::text(TextParam::Fill), ParamValue::color({}), not_transform},
      {"look", ClipParam::look(LookParam::MaskCenter), ParamValue::vec2({}), not_transform},
      {"style", ClipParam::style(StyleParam::ShadowOffset), ParamValue::vec2({}), not_transform},
  };
  const AnimatedTransform before = animated();
  for (const Case& c : cases) {
    AnimatedTransform constant_edit = before;
    EXPECT_EQ(message_of(constant_edit.set_param_constant(c.param, c.value)), c.expected) << c.what;
    EXPECT_EQ(constant_edit, before) << c.what;

    AnimatedTransform keyframe_edit = before;
    EXPECT_EQ(message_of(keyframe_edit.set_param_keyframe(c.param, 5, c.value, Easing::ease_out())), c.expected)
        << c.what;
    EXPECT_EQ(keyframe_edit, before) << c.what;
  }
}

TEST(AnimatedTransformEdit, KeyframeEasingIsCheckedFirst) {
  const Easing bad = Easing::bezier(1.5F, 0.0F, 0.5F, 1.0F);
  const std::string easing_error = message_of(bad.validate());
  ASSERT_NE(easing_error, "ok");
  const AnimatedTransform before = animated();
  for (const auto& [param, value] :
       {std::pair{ClipParam::rotation(), ParamValue::vec2({})}, std::pair{ClipParam::speed(), ParamValue::scalar(1.0F)},
        std::pair{ClipParam::opacity(), ParamValue::scalar(5.0F)}}) {
    AnimatedTransform t = before;
    EXPECT_EQ(message_of(t.set_param_keyframe(param, 3, value, bad)), easing_error) << param.debug();
    EXPECT_EQ(t, before);
  }
}

TEST(AnimatedTransformEdit, SetKeyframeOnConstantGivesOneKeyframe) {
  AnimatedTransform t;
  ASSERT_TRUE(t.set_param_keyframe(ClipParam::opacity(), 30, ParamValue::scalar(0.5F), Easing::ease_in()));
  const auto ks = t.opacity.keyframes();
  ASSERT_EQ(ks.size(), 1U);
  EXPECT_EQ(ks[0].tick, 30);
  EXPECT_EQ(ks[0].value, 0.5F);
  EXPECT_EQ(ks[0].easing, Easing::ease_in());
}

TEST(AnimatedTransformEdit, SetKeyframeInsertsInOrderAndReplacesKeepingTangents) {
  AnimatedTransform t;
  const SpatialTangents tangents{{0.2F, 0.0F}, {0.0F, -0.2F}};
  t.position = Param<Vec2>::keyframed({kf(0, Vec2{0.0F, 0.0F}, Easing::linear(), tangents), kf(20, Vec2{1.0F, 1.0F})});

  ASSERT_TRUE(t.set_param_keyframe(ClipParam::position(), 10, ParamValue::vec2({0.5F, 0.0F}), Easing::hold()));
  ASSERT_TRUE(t.set_param_keyframe(ClipParam::position(), 0, ParamValue::vec2({-1.0F, 0.0F}), Easing::ease_out()));
  const auto ks = t.position.keyframes();
  ASSERT_EQ(ks.size(), 3U);
  EXPECT_EQ(ks[0].tick, 0);
  EXPECT_EQ(ks[0].value, (Vec2{-1.0F, 0.0F}));
  EXPECT_EQ(ks[0].easing, Easing::ease_out());
  EXPECT_EQ(ks[0].tangents, tangents);
  EXPECT_EQ(ks[1].tick, 10);
  EXPECT_EQ(ks[1].easing, Easing::hold());
  EXPECT_EQ(ks[2].tick, 20);

  ASSERT_TRUE(t.set_param_keyframe(ClipParam::scale(), -5, ParamValue::scalar(3.0F), Easing::linear()));
  EXPECT_EQ(t.scale.keyframes()[0].value, (Scale2{3.0F, 3.0F}));
}

TEST(AnimatedTransformEdit, RemoveKeyframe) {
  AnimatedTransform t = animated();
  ASSERT_TRUE(t.remove_param_keyframe(ClipParam::rotation(), 50));
  // Removing the last keyframe leaves the property constant at its value.
  ASSERT_TRUE(t.remove_param_keyframe(ClipParam::rotation(), 0));
  ASSERT_TRUE(t.rotation.is_constant());
  EXPECT_EQ(*t.rotation.constant_value(), 0.0F);

  struct Case {
    ClipParam param;
    std::int64_t tick;
    const char* expected;
  };
  const Case cases[] = {
      {ClipParam::rotation(), 12, "invalid parameter: no Rotation keyframe at tick 12"},
      {ClipParam::opacity(), 0, "invalid parameter: no Opacity keyframe at tick 0"},
      {ClipParam::position(), 5, "invalid parameter: no Position keyframe at tick 5"},
      {ClipParam::anchor_point(), -7, "invalid parameter: no AnchorPoint keyframe at tick -7"},
      {ClipParam::scale(), kMax, "invalid parameter: no Scale keyframe at tick 9223372036854775807"},
      {ClipParam::speed(), 0, "invalid parameter: parameter is not a clip transform property"},
      {ClipParam::crop(), 0, "invalid parameter: parameter is not a clip transform property"},
      {ClipParam::effect(2, 1), 0, "invalid parameter: parameter is not a clip transform property"},
  };
  const AnimatedTransform before = t;
  for (const Case& c : cases) {
    EXPECT_EQ(message_of(t.remove_param_keyframe(c.param, c.tick)), c.expected) << c.param.debug();
    EXPECT_EQ(t, before);
  }
}

TEST(AnimatedTransform, ShiftTicksMovesEveryKeyframedProperty) {
  AnimatedTransform t = animated();
  t.scale = Param<Scale2>::keyframed({kf(4, Scale2{1.0F, 1.0F}), kf(8, Scale2{2.0F, 2.0F})});
  ASSERT_TRUE(t.shift_ticks(-30));
  EXPECT_EQ(t.position, Param<Vec2>::keyframed({kf(-30, Vec2{0.0F, 0.0F}), kf(-20, Vec2{1.0F, -1.0F})}));
  EXPECT_EQ(t.scale, Param<Scale2>::keyframed({kf(-26, Scale2{1.0F, 1.0F}), kf(-22, Scale2{2.0F, 2.0F})}));
  EXPECT_EQ(t.rotation, Param<float>::keyframed({kf(-30, 0.0F, Easing::ease_in()), kf(20, 90.0F)}));
  EXPECT_EQ(t.opacity, Param<float>::constant(0.5F));
  EXPECT_EQ(t.anchor_point, AnimatedTransform{}.anchor_point);
}

TEST(AnimatedTransform, ShiftTicksOverflowChangesNothing) {
  // The overflow sits in the last property shifted, after three that would fit.
  AnimatedTransform t = animated();
  t.opacity = Param<float>::keyframed({kf(0, 0.0F), kf(kMax - 5, 1.0F)});
  const AnimatedTransform before = t;
  const auto r = t.shift_ticks(10);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ModelError::Kind::TimeOverflow);
  EXPECT_EQ(r.error().message(), "time arithmetic overflow");
  EXPECT_EQ(t, before);
  EXPECT_TRUE(t.shift_ticks(5));
  EXPECT_EQ(t.opacity, Param<float>::keyframed({kf(5, 0.0F), kf(kMax, 1.0F)}));
}

TEST(TransformDebug, NamesTypesAndFields) {
  const ClipTransform t{{0.25F, -1.0F}, {0.5F, 0.5F}, {2.0F, 1.0F}, 90.0F, 1.0F};
  EXPECT_EQ(t.debug(),
            "ClipTransform { position: Vec2 { x: 0.25, y: -1 }, anchor_point: Vec2 { x: 0.5, y: 0.5 }, "
            "scale: Scale2 { x: 2, y: 1 }, rotation: 90, opacity: 1 }");
  EXPECT_EQ(AnimatedTransform{}.debug(),
            "AnimatedTransform { position: Constant(Vec2 { x: 0, y: 0 }), anchor_point: Constant(Vec2 { x: 0.5, y: "
            "0.5 }), scale: Constant(Scale2 { x: 1, y: 1 }), rotation: Constant(0), opacity: Constant(1) }");
}

}  // namespace
}  // namespace velmora::models
