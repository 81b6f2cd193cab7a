// The preview's callbacks: the pure ones answer from the gesture and
// selection logic with the UI's arguments in order, the view callbacks keep
// zoom and pan in range, and the sending ones queue exactly the request the
// worker handles.
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>

#include "../projection/preview_fixture.hpp"
#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "wiring/preview_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace p = projection;
namespace msg = worker::msg;
using p::testing::kViewH;
using p::testing::kViewW;

// The request as the type expected; another type fails the test.
template <class M>
M& sent_as(worker::WorkerMsg& message) {
  auto* typed = message.get_if<M>();
  if (typed == nullptr) throw std::runtime_error("got " + std::string(message.name()));
  return *typed;
}

// Clip "a" on video track "t", the canvas at half scale, centred, from tick 0
// to 100: in the 960 x 540 viewport (half size) its box spans (240, 135) to
// (720, 405) around its pivot (480, 270).
p::Clip gesture_clip() {
  p::Clip clip = p::testing::preview_clip("a");
  clip.transform_scale_x = 0.5F;
  clip.transform_scale_y = 0.5F;
  return clip;
}

p::Sequence gesture_plain_sequence(float canvas_width = 1920.0F) {
  return p::testing::preview_sequence({p::testing::preview_track("t", {gesture_clip()})}, canvas_width);
}

// The same clip with position keyframes at 0 (a custom Bezier), 50 (with
// tangents) and 90.
Sequence keyed_sequence() {
  p::Clip clip = gesture_clip();
  p::ParamKeyframe first = p::testing::key_row(0, 0.0F, 0.0F, 4);
  first.ease_x1 = 0.1F;
  first.ease_y1 = 0.2F;
  first.ease_x2 = 0.3F;
  first.ease_y2 = 0.9F;
  p::ParamKeyframe middle = p::testing::key_row(50, 0.1F, 0.0F, 2);
  middle.has_tangents = true;
  middle.tangent_out_x = 0.05F;
  middle.tangent_out_y = -0.1F;
  middle.tangent_in_x = -0.2F;
  middle.tangent_in_y = 0.3F;
  clip.kf_position = p::List<p::ParamKeyframe>({first, middle, p::testing::key_row(90, 0.2F)});
  return face_of(p::testing::preview_sequence({p::testing::preview_track("t", {clip})}));
}

class PreviewHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_preview_handlers(globals, *inbox.handle);
  }
  PreviewBackend& preview() { return globals.get<PreviewBackend>(); }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
  Sequence sequence = face_of(gesture_plain_sequence());
};

float number(const QVariant& record, const char* field) { return record.toMap().value(field).toFloat(); }
bool flag(const QVariant& record, const char* field) { return record.toMap().value(field).toBool(); }

TEST_F(PreviewHandlersTest, HitTestsFindTheClipUnderThePoint) {
  const QVariantMap hit = preview().hit_test(sequence, 10, 480, 270, kViewW, kViewH, 1, 0, 0).toMap();
  EXPECT_EQ(hit.value("clip_id"), "a");
  EXPECT_EQ(hit.value("track_id"), "t");
  EXPECT_EQ(preview().hit_test(sequence, 10, 100, 100, kViewW, kViewH, 1, 0, 0).toMap().value("clip_id"), "");
  // Past the clip's end nothing is drawn there.
  EXPECT_EQ(preview().hit_test(sequence, 100, 480, 270, kViewW, kViewH, 1, 0, 0).toMap().value("clip_id"), "");
  EXPECT_TRUE(preview().selected_contains(sequence, "a", 10, 710, 330, kViewW, kViewH, 1, 0, 0));
  EXPECT_FALSE(preview().selected_contains(sequence, "a", 10, 730, 330, kViewW, kViewH, 1, 0, 0));
  EXPECT_TRUE(preview().selected_contains(sequence, "a", 10, 430, 330, kViewW, kViewH, 1, 0, 0));
  // Panned right by 200 px, the point 430 now lies left of the box.
  EXPECT_FALSE(preview().selected_contains(sequence, "a", 10, 430, 330, kViewW, kViewH, 1, 200, 0));
}

TEST_F(PreviewHandlersTest, TheSelectionFrameFollowsALiveResolutionOnlyWhenGiven) {
  const QVariantMap live{{"valid", true},      {"anchor_x", 0.5F}, {"anchor_y", 0.5F}, {"position_x", 0.25F},
                         {"position_y", 0.0F}, {"scale_x", 0.5F},  {"scale_y", 0.5F},  {"rotation", 0.0F}};
  const QVariant still = preview().selection_box(sequence, "a", 10, kViewW, kViewH, 1, 0, 0, false, live);
  EXPECT_TRUE(flag(still, "visible"));
  EXPECT_FLOAT_EQ(number(still, "x0"), 240.0F);
  EXPECT_FLOAT_EQ(number(still, "y0"), 135.0F);
  // A quarter of the canvas to the right: 480 canvas px, 240 viewport px.
  const QVariant moved = preview().selection_box(sequence, "a", 10, kViewW, kViewH, 1, 0, 0, true, live);
  EXPECT_FLOAT_EQ(number(moved, "x0"), 480.0F);
  EXPECT_FLOAT_EQ(number(moved, "x2"), 960.0F);
  EXPECT_FALSE(flag(preview().selection_box(sequence, "b", 10, kViewW, kViewH, 1, 0, 0, false, {}), "visible"));

  // The sprite turns and scales against the clip's neutral image.
  const QVariant resting = preview().sprite_placement(sequence, "a", 10, kViewW, kViewH, 1, 0, 0, false, {});
  EXPECT_TRUE(flag(resting, "visible"));
  EXPECT_FLOAT_EQ(number(resting, "scale"), 0.5F);
  QVariantMap turned = live;
  turned["rotation"] = 30.0F;
  turned["scale_x"] = 1.0F;
  turned["scale_y"] = 1.0F;
  const QVariant live_sprite = preview().sprite_placement(sequence, "a", 10, kViewW, kViewH, 1, 0, 0, true, turned);
  EXPECT_NEAR(number(live_sprite, "rotation"), 30.0F, 1e-3);
  EXPECT_FLOAT_EQ(number(live_sprite, "scale"), 1.0F);
  turned["valid"] = false;  // an invalid resolution is not used
  EXPECT_FLOAT_EQ(number(preview().sprite_placement(sequence, "a", 10, kViewW, kViewH, 1, 0, 0, true, turned), "scale"),
                  0.5F);
}

TEST_F(PreviewHandlersTest, GesturesResolveTheNewTransform) {
  struct Row {
    const char* name;
    std::function<QVariant()> ask;
    const char* field;
    float expected;
  };
  auto& b = preview();
  const Sequence keyed = keyed_sequence();
  const std::vector<Row> rows{
      // 48 viewport px are 96 canvas px, 0.05 of the width.
      {"move", [&] { return b.resolve_drag(sequence, "a", 10, 480, 270, 528, 270, kViewW, kViewH, 1, 0, 0, 0); },
       "position_x", 0.05F},
      {"move snaps to the centre",
       [&] { return b.resolve_drag(sequence, "a", 10, 480, 270, 483, 270, kViewW, kViewH, 1, 0, 0, 5); }, "position_x",
       0.0F},
      {"scale doubles with the distance from the pivot",
       [&] { return b.resolve_scale(sequence, "a", 10, 600, 337.5F, 720, 405, kViewW, kViewH, 1, 0, 0); }, "scale_x",
       1.0F},
      {"scale never goes below 0.05",
       [&] { return b.resolve_scale(sequence, "a", 10, 600, 337.5F, 481, 270, kViewW, kViewH, 1, 0, 0); }, "scale_x",
       0.05F},
      {"rotate from right of the pivot to below it",
       [&] { return b.resolve_rotate(sequence, "a", 10, 600, 270, 480, 390, kViewW, kViewH, 1, 0, 0, 0); }, "rotation",
       90.0F},
      // 60 viewport px are 120 canvas px of the 960 canvas px wide box.
      {"anchor", [&] { return b.resolve_anchor(sequence, "a", 10, 480, 270, 540, 270, kViewW, kViewH, 1, 0, 0); },
       "anchor_x", 0.625F},
      {"nudge by one canvas pixel", [&] { return b.nudge(sequence, "a", 10, 1, 0); }, "position_x", 1.0F / 1920.0F},
      {"motion path point dragged 120 viewport px right",
       [&] { return b.resolve_motion_path_drag(keyed, "a", 10, 600, 270, kViewW, kViewH, 1, 0, 0, 1, 0); }, "value_x",
       0.125F},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QVariant answer = row.ask();
    EXPECT_TRUE(flag(answer, "valid"));
    EXPECT_NEAR(number(answer, row.field), row.expected, 1e-5);
  }
  EXPECT_FALSE(flag(b.resolve_drag(sequence, "zz", 10, 0, 0, 5, 5, kViewW, kViewH, 1, 0, 0, 0), "valid"));
}

TEST_F(PreviewHandlersTest, NudgeMovesByCanvasPixels) {
  auto& b = preview();
  const QVariant still = b.nudge(sequence, "a", 10, 0, 0);
  EXPECT_TRUE(flag(still, "valid"));
  EXPECT_FALSE(flag(still, "changed"));
  EXPECT_FLOAT_EQ(number(still, "scale_x"), 0.5F);
  EXPECT_FLOAT_EQ(number(still, "opacity"), 1.0F);
  const QVariant down = b.nudge(sequence, "a", 10, 0, -10);
  EXPECT_TRUE(flag(down, "changed"));
  EXPECT_FLOAT_EQ(number(down, "position_y"), -10.0F / 1080.0F);
  // A canvas narrower than a pixel divides by 1.
  const Sequence tiny = face_of(gesture_plain_sequence(0.4F));
  EXPECT_FLOAT_EQ(number(b.nudge(tiny, "a", 10, 1, 0), "position_x"), 1.0F);
  const QVariantMap missing = b.nudge(sequence, "nope", 10, 1, 0).toMap();
  EXPECT_FALSE(missing.value("valid").toBool());
  for (auto it = missing.begin(); it != missing.end(); ++it) {
    EXPECT_EQ(it.value().toFloat(), 0.0F) << it.key().toStdString();
  }
}

TEST_F(PreviewHandlersTest, ViewCallbacksKeepZoomAndPanInRange) {
  auto& b = preview();
  const auto view = [](const QVariant& v) {
    return p::PreviewView{number(v, "pan_x"), number(v, "pan_y"), number(v, "zoom")};
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(view(b.clamp_view(1920, 1080, 960, 540, 2, 600, -300)), (p::PreviewView{480, -270, 2}));
  EXPECT_EQ(view(b.clamp_view(1920, 1080, 960, 540, 20, nan, 0)), (p::PreviewView{0, 0, 8}));
  EXPECT_EQ(view(b.pan_view(1920, 1080, 960, 540, 2, 10, 10, 25, -5)), (p::PreviewView{35, 5, 2}));
  EXPECT_EQ(view(b.zoom_to(1920, 1080, 960, 540, 1, 0, 0, 580, 270, 2)), (p::PreviewView{-100, 0, 2}));
}

TEST_F(PreviewHandlersTest, MotionPathIsDrawnAndItsKeyframeSelected) {
  const Sequence keyed = keyed_sequence();
  const QVariantMap path = preview().motion_path(keyed, "a", kViewW, kViewH, 1, 0, 0, 50, 0, -1, 0, 0, true).toMap();
  EXPECT_TRUE(path.value("visible").toBool());
  const QVariantList keyframes = path.value("keyframes").toList();
  ASSERT_EQ(keyframes.size(), 3);
  EXPECT_EQ(keyframes[1].toMap().value("tick"), 50);
  EXPECT_TRUE(keyframes[1].toMap().value("selected").toBool());
  EXPECT_TRUE(path.value("commands").toString().startsWith("M "));

  auto& store = globals.get<PreviewStore>();
  preview().motion_path_select_keyframe(50);
  EXPECT_EQ(store.get_motion_selected_tick(), 50);
  // From another thread the store is not touched.
  std::thread([&] { preview().motion_path_select_keyframe(90); }).join();
  EXPECT_EQ(store.get_motion_selected_tick(), 50);
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(PreviewHandlersTest, KeyframeCommitsKeepTheKeyframesEasingAndTangents) {
  Project project = globals.get<EditorStore>().get_project();
  project.sequence = keyed_sequence();
  globals.get<EditorStore>().set_project(project);

  preview().motion_path_commit_keyframe("a", 0, 0.1F, -0.2F);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  auto& custom = sent_as<msg::SetParamKeyframe>(sent[0]);
  EXPECT_EQ(custom.clip, "a");
  EXPECT_EQ(custom.param, models::ClipParam::position());
  EXPECT_EQ(custom.tick, 0);
  EXPECT_EQ(custom.value, models::ParamValue::vec2({0.1F, -0.2F}));
  EXPECT_EQ(custom.easing, models::Easing::bezier(0.1F, 0.2F, 0.3F, 0.9F));
  EXPECT_FALSE(custom.tangents.has_value());

  preview().motion_path_commit_keyframe("a", 50, 0.3F, 0.4F);
  sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  auto& tangent = sent_as<msg::SetParamKeyframe>(sent[0]);
  EXPECT_EQ(tangent.easing, models::Easing::ease_out());
  ASSERT_TRUE(tangent.tangents.has_value());
  EXPECT_EQ(tangent.tangents->out_t, (core::Vec2{0.05F, -0.1F}));
  EXPECT_EQ(tangent.tangents->in_t, (core::Vec2{-0.2F, 0.3F}));

  // No keyframe at the tick, or no such clip: nothing is sent.
  preview().motion_path_commit_keyframe("a", 25, 0.3F, 0.4F);
  preview().motion_path_commit_keyframe("b", 0, 0.3F, 0.4F);
  EXPECT_TRUE(inbox.drain().empty());

  preview().motion_path_commit_tangents("a", 50, 0.5F, 0.6F, -0.7F, -0.8F);
  sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  auto& tangents = sent_as<msg::SetParamKeyframeTangents>(sent[0]);
  EXPECT_EQ(tangents.clip, "a");
  EXPECT_EQ(tangents.tick, 50);
  ASSERT_TRUE(tangents.tangents.has_value());
  EXPECT_EQ(tangents.tangents->out_t, (core::Vec2{0.5F, 0.6F}));
  EXPECT_EQ(tangents.tangents->in_t, (core::Vec2{-0.7F, -0.8F}));
}

TEST_F(PreviewHandlersTest, GestureCallbacksQueueTheirRequest) {
  auto& editor = globals.get<EditorStore>();
  const models::ClipTransform transform{
      .position = {0.1F, 0.2F}, .anchor_point = {0.3F, 0.4F}, .scale = {0.5F, 0.6F}, .rotation = 7, .opacity = 0.8F};
  struct Row {
    const char* name;
    std::function<void()> invoke;
    std::function<void(worker::WorkerMsg&)> check;
  };
  const std::vector<Row> rows{
      {"override",
       [&] { editor.on_preview_transform_overridden("a", 0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 7, 0.8F, -3); },
       [&](worker::WorkerMsg& m) {
         auto& o = sent_as<msg::TransformOverride>(m);
         EXPECT_EQ(o.clip, "a");
         EXPECT_EQ(o.transform, transform);
         EXPECT_EQ(o.tick, -3);
       }},
      {"start", [&] { editor.on_preview_gesture_started("a", 2147483647); },
       [&](worker::WorkerMsg& m) {
         auto& s = sent_as<msg::BeginTransformGesture>(m);
         EXPECT_EQ(s.clip, "a");
         EXPECT_EQ(s.tick, 2147483647);
       }},
      {"abandon", [&] { editor.on_preview_gesture_abandoned(); },
       [&](worker::WorkerMsg& m) { sent_as<msg::AbandonTransformGesture>(m); }},
      {"clear", [&] { editor.on_preview_override_cleared(12); },
       [&](worker::WorkerMsg& m) { EXPECT_EQ(sent_as<msg::ClearPreviewOverride>(m).tick, 12); }},
      {"commit", [&] { editor.on_clip_transform_committed("9", 0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 7, 0.8F, 40); },
       [&](worker::WorkerMsg& m) {
         auto& c = sent_as<msg::SetClipTransform>(m);
         EXPECT_EQ(c.clip, "9");
         EXPECT_EQ(c.transform, transform);
         EXPECT_EQ(c.tick, 40);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.invoke();
    auto sent = inbox.drain();
    ASSERT_EQ(sent.size(), 1U);
    row.check(sent.front());
  }
}

}  // namespace
}  // namespace velmora::ui
