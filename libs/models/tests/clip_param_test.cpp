#include <gtest/gtest.h>

#include "velmora/models/clip_param.hpp"

namespace velmora::models {
namespace {

TEST(ClipParam, DebugForms) {
  struct Case {
    ClipParam param;
    const char* text;
  };
  const Case cases[] = {
      {ClipParam::position(), "Position"},
      {ClipParam::speed(), "Speed"},
      {ClipParam::effect(0, 1), "Effect { effect: 0, param: 1 }"},
      {ClipParam::shape(ShapeParam::Fill), "Shape { param: Fill }"},
      {ClipParam::text(TextParam::Fill), "Text { param: Fill }"},
      {ClipParam::look(LookParam::MaskCenter), "Look { param: MaskCenter }"},
      {ClipParam::style(StyleParam::ShadowOffset), "Style { param: ShadowOffset }"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.param.debug(), c.text);
  EXPECT_NE(ClipParam::text(TextParam::Fill), ClipParam::shape(ShapeParam::Fill));
  EXPECT_EQ(debug_name(TextParam::Fill), debug_name(ShapeParam::Fill));
}

TEST(ClipParam, ValueKindsOfInnerParams) {
  EXPECT_EQ(value_kind(LookParam::MaskCenter), ValueKind::Vec2);
  EXPECT_EQ(value_kind(LookParam::MaskSize), ValueKind::Vec2);
  EXPECT_EQ(value_kind(LookParam::ChromaShadow), ValueKind::Scalar);
  EXPECT_EQ(value_kind(StyleParam::ShadowOffset), ValueKind::Vec2);
  EXPECT_EQ(value_kind(StyleParam::GlowColor), ValueKind::Color);
  EXPECT_EQ(value_kind(StyleParam::BackgroundPadding), ValueKind::Scalar);
  EXPECT_EQ(value_kind(TextParam::BackgroundColor), ValueKind::Color);
  EXPECT_EQ(value_kind(TextParam::ShadowDistance), ValueKind::Scalar);
  EXPECT_EQ(value_kind(ShapeParam::StrokeColor), ValueKind::Color);
  EXPECT_EQ(value_kind(ShapeParam::InnerRatio), ValueKind::Scalar);
}

TEST(ParamValue, KindChecks) {
  EXPECT_EQ(expect_vec2(ParamValue::scalar(1.0F)).error().message(), "invalid parameter: expected a vec2 value");
  EXPECT_EQ(expect_scalar(ParamValue::vec2({})).error().message(), "invalid parameter: expected a scalar value");
  EXPECT_EQ(expect_color(ParamValue::scalar(0)).error().message(), "invalid parameter: expected a color value");
  EXPECT_EQ(expect_rect(ParamValue::scalar(0)).error().message(), "invalid parameter: expected a rect value");
  EXPECT_EQ(expect_scale(ParamValue::color({})).error().message(),
            "invalid parameter: expected a scalar or vec2 scale value");
  EXPECT_EQ(expect_scale(ParamValue::scalar(1.5F)).value(), expect_scale(ParamValue::vec2({1.5F, 1.5F})).value());
  EXPECT_EQ(ParamValue::scalar(1.5F).debug(), "Scalar(1.5)");
}

}  // namespace
}  // namespace velmora::models
