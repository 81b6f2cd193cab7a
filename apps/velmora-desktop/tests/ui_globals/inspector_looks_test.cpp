// The inspector's look callbacks: one request each, arguments converted, and
// the mask and chroma edits sent as the UI's arguments without asking the
// worker for anything (the test's worker never answers).
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>

#include "inspector_fixture.hpp"
#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"
#include "wiring/inspector_looks.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;
using testing::sent_one;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LookHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_look_handlers(globals, *inbox.handle);
  }
  InspectorBackend& inspector() { return globals.get<InspectorBackend>(); }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
};

TEST(LookConversions, CropEdgesBecomeTheKeptRegion) {
  struct Case {
    float left, top, right, bottom;
    core::CropRect rect;
  };
  const Case cases[] = {
      {0.1F, 0.2F, 0.3F, 0.4F, {0.1F, 0.2F, 1.0F - 0.1F - 0.3F, 1.0F - 0.2F - 0.4F}},
      {0.7F, 0.0F, 0.5F, 0.0F, {0.7F, 0.0F, 0.01F, 1.0F}},
      {kNaN, 0.0F, 0.0F, 0.0F, {kNaN, 0.0F, 0.01F, 1.0F}},
      {0.0F, 0.0F, 0.0F, kNaN, {0.0F, 0.0F, 1.0F, 0.01F}},
  };
  for (const Case& k : cases) {
    const core::CropRect got = crop_from_edges(k.left, k.top, k.right, k.bottom);
    EXPECT_EQ(got.w, k.rect.w);
    EXPECT_EQ(got.h, k.rect.h);
    EXPECT_TRUE(got.x == k.rect.x || (std::isnan(got.x) && std::isnan(k.rect.x)));
    EXPECT_EQ(got.y, k.rect.y);
  }
}

TEST(LookConversions, MotionBlurSamplesDefaultBelowZeroAndClampAbove) {
  const std::pair<int, std::uint32_t> cases[] = {{-1, 8}, {0, 2}, {1, 2}, {2, 2}, {16, 16}, {33, 32}, {40, 32}};
  for (const auto& [in, out] : cases) EXPECT_EQ(motion_blur_samples(in), out) << in;
}

TEST(LookConversions, AdjustmentsReadJsObjectsAsConstants) {
  const QVariantMap adjust{
      {QStringLiteral("brightness"), 0.5}, {QStringLiteral("vignette"), 0.25}, {QStringLiteral("hue"), -1.0}};
  const models::ColorAdjustments got = adjustments_from_ui(adjust);
  EXPECT_EQ(got.brightness, models::Param<float>::constant(0.5F));
  EXPECT_EQ(got.vignette, models::Param<float>::constant(0.25F));
  EXPECT_EQ(got.hue, models::Param<float>::constant(-1.0F));
  EXPECT_EQ(got.contrast, models::Param<float>::constant(0.0F));
}

TEST_F(LookHandlersTest, DirectCallbacksSendTheirRequest) {
  inspector().set_clip_crop("3", 0.1F, 0.2F, 0.3F, 0.4F, true, false, 90);
  const auto crop = sent_one<msg::SetClipCrop>(inbox);
  EXPECT_EQ(crop.clip, "3");
  EXPECT_EQ(crop.rect, crop_from_edges(0.1F, 0.2F, 0.3F, 0.4F));
  EXPECT_EQ(crop.tick, 90);
  EXPECT_TRUE(crop.flip_h);
  EXPECT_FALSE(crop.flip_v);

  inspector().set_clip_motion_blur("3", true, 720.0F, -1);
  const auto blur = sent_one<msg::SetMotionBlur>(inbox).blur;
  EXPECT_EQ(blur, (models::MotionBlur{true, 720.0F, 8}));

  inspector().set_clip_blend_mode("3", "Multiply");
  EXPECT_EQ(sent_one<msg::SetBlendMode>(inbox).mode, "Multiply");
  inspector().set_clip_filter("3", "vivid", 0.5F);
  const auto filter = sent_one<msg::SetClipFilter>(inbox);
  EXPECT_EQ(filter.filter, "vivid");
  EXPECT_EQ(filter.intensity, 0.5F);

  const QVariantMap adjust{{QStringLiteral("exposure"), 0.3}};
  inspector().set_clip_adjust("3", adjust);
  EXPECT_EQ(sent_one<msg::SetClipAdjust>(inbox).adjust, adjustments_from_ui(adjust));
  inspector().preview_clip_look("3", "", 0.7F, adjust, -4);
  const auto look = sent_one<msg::LookOverride>(inbox);
  EXPECT_EQ(look.filter, "");
  EXPECT_EQ(look.intensity, 0.7F);
  EXPECT_EQ(look.adjust, adjustments_from_ui(adjust));
  EXPECT_EQ(look.tick, -4);

  inspector().fit_clip("3", true, 12);
  const auto fit = sent_one<msg::FitClip>(inbox);
  EXPECT_TRUE(fit.fill);
  EXPECT_EQ(fit.tick, 12);
}

TEST_F(LookHandlersTest, MaskAndChromaEditsCarryTheUiArguments) {
  inspector().set_clip_mask_kind("+42", "oval");
  const auto shape = sent_one<msg::SetMask>(inbox);
  EXPECT_EQ(shape.clip, "+42");
  ASSERT_TRUE(std::holds_alternative<msg::MaskShape>(shape.change));
  EXPECT_EQ(std::get<msg::MaskShape>(shape.change).kind, "oval");

  inspector().set_clip_mask_invert("42", true);
  const auto invert = sent_one<msg::SetMask>(inbox);
  ASSERT_TRUE(std::holds_alternative<msg::MaskInvert>(invert.change));
  EXPECT_TRUE(std::get<msg::MaskInvert>(invert.change).invert);

  inspector().set_clip_chroma_color("42", 300, -5, 128);
  const auto colour = sent_one<msg::SetChroma>(inbox);
  ASSERT_TRUE(std::holds_alternative<msg::ChromaColour>(colour.change));
  EXPECT_EQ(std::get<msg::ChromaColour>(colour.change).rgb, (std::array<std::uint8_t, 3>{255, 0, 128}));

  for (const bool on : {true, false}) {
    inspector().toggle_clip_chroma("42", on);
    const auto toggle = sent_one<msg::SetChroma>(inbox);
    ASSERT_TRUE(std::holds_alternative<msg::ChromaSwitch>(toggle.change));
    EXPECT_EQ(std::get<msg::ChromaSwitch>(toggle.change).on, on);
  }
}

TEST_F(LookHandlersTest, AGoneWorkerDropsRequestsSilently) {
  inbox.receiver.reset();
  core::log::Capture log;
  inspector().set_clip_mask_kind("42", "circle");
  inspector().set_clip_crop("42", 0, 0, 0, 0, false, false, 0);
  EXPECT_EQ(log.count(core::log::Level::Error), 0U);
}

}  // namespace
}  // namespace velmora::ui
