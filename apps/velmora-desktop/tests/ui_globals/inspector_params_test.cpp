// The inspector's parameter rows and keyframe strip: pure samples of the
// clip record, and the requests each sending callback queues.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inspector_fixture.hpp"
#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/core/log.hpp"
#include "wiring/inspector_params.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;
using models::ClipParam;
using models::Easing;
using models::ParamValue;

projection::ParamKeyframe key_row(std::int32_t tick, std::int32_t easing = 0,
                                  std::array<float, 4> points = {0, 0, 0, 0}) {
  return {.ease_x1 = points[0],
          .ease_x2 = points[2],
          .ease_y1 = points[1],
          .ease_y2 = points[3],
          .easing = easing,
          .tick = tick};
}

class ParamHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_param_handlers(globals, *inbox.handle);
  }
  InspectorBackend& inspector() { return globals.get<InspectorBackend>(); }
  KeyframeBackend& keyframes() { return globals.get<KeyframeBackend>(); }
  template <class M>
  M sent_one() {
    return testing::sent_one<M>(inbox);
  }
  // Shows a project whose clip "7" carries these position rows (and, when
  // asked, the same as opacity rows).
  void show_position_rows(std::vector<projection::ParamKeyframe> rows, bool opacity_too = false) {
    projection::Clip clip;
    clip.id = "7";
    if (opacity_too) clip.kf_opacity = rows;
    clip.kf_position = std::move(rows);
    projection::Track track;
    track.id = "1";
    track.clips = std::vector<projection::Clip>{clip};
    projection::Project project;
    project.sequence.tracks = std::vector<projection::Track>{track};
    globals.get<EditorStore>().set_project(face_of(project));
  }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
};

TEST_F(ParamHandlersTest, KeysResolveToTheirParameterAndValue) {
  struct Case {
    const char* key;
    float x, y;
    ClipParam param;
    ParamValue value;
  };
  const Case cases[] = {
      {"position", 0.25F, 0.75F, ClipParam::position(), ParamValue::vec2({0.25F, 0.75F})},
      {"scale", 1.5F, 1.5F, ClipParam::scale(), ParamValue::scalar(1.5F)},
      {"scale", 1.5F, 2.0F, ClipParam::scale(), ParamValue::vec2({1.5F, 2.0F})},
      {"crop", 0.1F, 0.2F, ClipParam::crop(), ParamValue::rect({0.1F, 0.2F, 1.0F, 1.0F})},
      {"text_fill", 65280, 255, ClipParam::text(models::TextParam::Fill), ParamValue::color({255, 0, 0, 255})},
      {"text_fill", -10, 255, ClipParam::text(models::TextParam::Fill), ParamValue::color({0, 0, 0, 255})},
      {"text_fill", 70000, 255, ClipParam::text(models::TextParam::Fill), ParamValue::color({255, 255, 0, 255})},
      {"text_fill", 255.5F, 255, ClipParam::text(models::TextParam::Fill), ParamValue::color({1, 0, 0, 255})},
      {"rotation", 45, 9, ClipParam::rotation(), ParamValue::scalar(45)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    inspector().set_param_constant("7", k.key, k.x, k.y);
    const auto constant = sent_one<msg::SetParamConstant>();
    EXPECT_EQ(constant.clip, "7");
    EXPECT_EQ(constant.param, k.param);
    EXPECT_EQ(constant.value, k.value);

    inspector().set_param_keyframe("7", k.key, -5, k.x, k.y, 0);
    const auto keyframe = sent_one<msg::SetParamKeyframe>();
    EXPECT_EQ(keyframe.param, k.param);
    EXPECT_EQ(keyframe.value, k.value);
    EXPECT_EQ(keyframe.tick, -5);
    EXPECT_FALSE(keyframe.tangents);
  }
}

TEST_F(ParamHandlersTest, UnknownKeysSendNothingAndLogTheKey) {
  struct Case {
    std::function<void(InspectorBackend&)> call;
    const char* message;
    const char* key;
  };
  const Case cases[] = {
      {[](InspectorBackend& i) { i.set_param_keyframe("7", "Position", 0, 0, 0, 0); },
       "ignoring keyframe on unknown param", "Position"},
      {[](InspectorBackend& i) { i.set_param_constant("7", "look_mask_size_x", 0, 0); },
       "ignoring constant on unknown param", "look_mask_size_x"},
      {[](InspectorBackend& i) { i.remove_param_keyframe("7", "speed", 3); },
       "ignoring keyframe removal on unknown param", "speed"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    core::log::Capture log;
    k.call(inspector());
    EXPECT_TRUE(inbox.drain().empty());
    ASSERT_TRUE(log.contains(core::log::Level::Error, kInspectorLog, k.message));
    EXPECT_EQ(log.first(k.message)->field("param"), std::string_view(k.key));
  }
}

TEST_F(ParamHandlersTest, EasingIndexesMapByTable) {
  struct Case {
    int index;
    Easing easing;
  };
  const Case cases[] = {
      {0, Easing::linear()},
      {1, Easing::ease_in()},
      {2, Easing::ease_out()},
      {3, Easing::ease_in_out()},
      {5, *Easing::from_preset_id("snappy")},
      {6, *Easing::from_preset_id("overshoot")},
      {7, *Easing::from_preset_id("anticipate")},
      {8, Easing::hold()},
      {9, Easing::linear()},
      {-1, Easing::linear()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    inspector().set_param_keyframe("7", "position", 30, 0.25F, 0.75F, k.index);
    EXPECT_EQ(sent_one<msg::SetParamKeyframe>().easing, k.easing);
  }
}

TEST_F(ParamHandlersTest, CustomEasingKeepsTheShownKeyframesOwnPoints) {
  const std::array<float, 4> own{0.2F, 0.1F, 0.3F, 0.9F};
  const Easing overshoot = *Easing::from_preset_id("overshoot");
  const auto& p = overshoot.points();
  struct Case {
    const char* name;
    std::vector<projection::ParamKeyframe> rows;
    std::string clip;
    Easing easing;
  };
  const Case cases[] = {
      {"own Bezier", {key_row(10), key_row(30, 4, own)}, "7", Easing::bezier(0.2F, 0.1F, 0.3F, 0.9F)},
      {"a preset's points", {key_row(30, 6, {p[0], p[1], p[2], p[3]})}, "7", overshoot},
      {"a keyframe without a Bezier", {key_row(30, 2)}, "7", Easing::linear()},
      {"no keyframe at the tick", {key_row(29, 4, own)}, "7", Easing::linear()},
      {"another clip", {key_row(30, 4, own)}, "8", Easing::linear()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    show_position_rows(k.rows);
    inspector().set_param_keyframe(QString::fromStdString(k.clip), "position", 30, 1, 2, 4);
    EXPECT_EQ(sent_one<msg::SetParamKeyframe>().easing, k.easing);
  }
  // A key whose rows only the inspector's own table lists.
  show_position_rows({key_row(30, 4, own)}, true);
  inspector().set_param_keyframe("7", "opacity", 30, 0.5F, 0, 4);
  EXPECT_EQ(sent_one<msg::SetParamKeyframe>().easing, Easing::bezier(0.2F, 0.1F, 0.3F, 0.9F));
  inspector().set_param_keyframe("7", "rotation", 30, 0.5F, 0, 4);
  EXPECT_EQ(sent_one<msg::SetParamKeyframe>().easing, Easing::linear());
}

TEST_F(ParamHandlersTest, RemovalsAndKeyframeMovesCarryTheirTicks) {
  inspector().remove_param_keyframe("7", "style_glow_color", 12);
  const auto removal = sent_one<msg::RemoveParamKeyframe>();
  EXPECT_EQ(removal.param, ClipParam::style(models::StyleParam::GlowColor));
  EXPECT_EQ(removal.tick, 12);
  keyframes().retime("7", 20, 20);
  const auto retime = sent_one<msg::RetimeKeyframes>();
  EXPECT_EQ(retime.from, 20);
  EXPECT_EQ(retime.to, 20);
  keyframes().remove_at("7", -3);
  EXPECT_EQ(sent_one<msg::RemoveKeyframesAt>().tick, -3);
}

TEST_F(ParamHandlersTest, KeyframeStripTicksMergeEveryRowOfTheRecord) {
  projection::Clip row;
  row.id = "7";
  EXPECT_TRUE(keyframes().ticks(face_of(row)).isEmpty());
  row.kf_position = std::vector<projection::ParamKeyframe>{key_row(10)};
  row.kf_opacity = std::vector<projection::ParamKeyframe>{key_row(10), key_row(20)};
  EXPECT_EQ(keyframes().ticks(face_of(row)), (QList<int>{10, 20}));
  EXPECT_TRUE(inbox.drain().empty());
}

}  // namespace
}  // namespace velmora::ui
