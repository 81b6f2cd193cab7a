// The inspector's layer-style, text, shape and animation callbacks.
#include <gtest/gtest.h>

#include "inspector_fixture.hpp"
#include "projection/inspector.hpp"
#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/core/log.hpp"
#include "wiring/inspector_params.hpp"
#include "wiring/inspector_styles.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;
using testing::sent_one;

class StyleHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_style_handlers(globals, *inbox.handle);
  }
  InspectorBackend& inspector() { return globals.get<InspectorBackend>(); }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
};

TEST(PackedColour, ChannelsAreClampedThenPacked) {
  EXPECT_EQ(packed_colour(255, 0, 0, 300), std::make_pair(65280.0F, 255.0F));
  EXPECT_EQ(packed_colour(-5, 1, 2, 3), std::make_pair(1.0F, 515.0F));
}

TEST_F(StyleHandlersTest, StyleColourCommitsAConstantOrLogsTheKey) {
  inspector().set_clip_style_color("5", "style_outline_color", 255, 0, 0, 300);
  const auto constant = sent_one<msg::SetParamConstant>(inbox);
  EXPECT_EQ(constant.clip, "5");
  EXPECT_EQ(constant.param, models::ClipParam::style(models::StyleParam::OutlineColor));
  EXPECT_EQ(constant.value, models::ParamValue::color({255, 0, 0, 255}));

  core::log::Capture log;
  inspector().set_clip_style_color("5", "style_outline", 1, 2, 3, 4);
  EXPECT_TRUE(inbox.drain().empty());
  ASSERT_TRUE(log.contains(core::log::Level::Error, kInspectorLog, "set-clip-style-color ignored: unknown key"));
  EXPECT_EQ(log.first("set-clip-style-color ignored: unknown key")->field("key"), std::string_view("style_outline"));
}

TEST_F(StyleHandlersTest, StyleTogglesAndPreviewsSendTheUiArguments) {
  inspector().toggle_clip_style("5", "glow", false);
  const auto toggle = sent_one<msg::SetLayerStyles>(inbox);
  EXPECT_EQ(toggle.clip, "5");
  EXPECT_EQ(toggle.block, "glow");
  EXPECT_FALSE(toggle.on);

  struct Case {
    const char* name;
    std::function<void(InspectorBackend&)> call;
    const char* key;
    float x, y;
    bool colour;
    std::int64_t tick;
  };
  const Case cases[] = {
      {"value", [](InspectorBackend& i) { i.preview_clip_style("5", "style_shadow_offset_x", 10, -7); },
       "style_shadow_offset_x", 10, 0, false, -7},
      {"colour", [](InspectorBackend& i) { i.preview_clip_style_color("5", "style_glow_color", 1, 2, 300, -1, 9); },
       "style_glow_color", 258, 255 * 256, true, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.call(inspector());
    const auto preview = sent_one<msg::StylesOverride>(inbox);
    EXPECT_EQ(preview.clip, "5");
    EXPECT_EQ(preview.key, k.key);
    EXPECT_EQ(preview.x, k.x);
    EXPECT_EQ(preview.y, k.y);
    EXPECT_EQ(preview.colour, k.colour);
    EXPECT_EQ(preview.tick, k.tick);
  }
}

TEST_F(StyleHandlersTest, ClearRequestsCarryOnlyTheTick) {
  inspector().clear_clip_styles(120);
  EXPECT_EQ(sent_one<msg::ClearStylesOverride>(inbox).tick, 120);
  inspector().clear_shape_generator(120);
  EXPECT_EQ(sent_one<msg::ClearGeneratorOverride>(inbox).tick, 120);
  inspector().clear_text_generator(-120);
  EXPECT_EQ(sent_one<msg::ClearGeneratorOverride>(inbox).tick, -120);
}

TEST_F(StyleHandlersTest, TextShapeAndAnimationRequests) {
  projection::TextClipStyle style;
  style.bold = true;
  style.font = "Noto Sans";
  const models::Generator text(models::Generator::Text{"Hello", projection::text_style_from_ui(style)});
  inspector().set_text_generator("anything", "5", "Hello", face_of(style));
  auto commit = sent_one<msg::SetGenerator>(inbox);
  inspector().set_text_generator("", "5", "Hello", face_of(style));
  EXPECT_EQ(sent_one<msg::SetGenerator>(inbox).generator, commit.generator);
  EXPECT_EQ(commit.clip, "5");
  EXPECT_EQ(commit.generator, text);

  inspector().preview_text_generator("5", "Hello", face_of(style), 33);
  const auto preview = sent_one<msg::PreviewTextGenerator>(inbox);
  EXPECT_EQ(preview.generator, text);
  EXPECT_EQ(preview.tick, 33);

  inspector().set_shape_generator("5", 320, 240);
  const auto shape = sent_one<msg::CommitShapeSize>(inbox);
  EXPECT_EQ(shape.width, 320);
  EXPECT_EQ(shape.height, 240);
  inspector().preview_shape_generator("5", 10, 20, 7);
  const auto shape_preview = sent_one<msg::PreviewShapeGenerator>(inbox);
  EXPECT_EQ(shape_preview.width, 10);
  EXPECT_EQ(shape_preview.tick, 7);

  inspector().set_clip_animation("5", "in", "", 1.5F, 0.5F, 2.0F);
  const auto animation = sent_one<msg::SetClipAnimation>(inbox);
  EXPECT_EQ(animation.slot, "in");
  EXPECT_EQ(animation.preset, "");
  EXPECT_EQ(animation.speed, 1.5F);
  EXPECT_EQ(animation.intensity, 0.5F);
  EXPECT_EQ(animation.stagger, 2.0F);
}

}  // namespace
}  // namespace velmora::ui
