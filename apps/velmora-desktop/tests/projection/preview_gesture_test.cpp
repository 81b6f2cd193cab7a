#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "preview_fixture.hpp"
#include "projection/placement.hpp"
#include "projection/preview_gesture.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {
namespace {

using testing::kViewH;
using testing::kViewW;
using testing::preview_clip;
using testing::preview_sequence;
using testing::preview_track;

using test_support::kNaN;

// One clip "a", half the canvas, on track "t"; the view shows the canvas at
// half size, so the clip's pivot sits at (480, 270) until it is moved.
Sequence gesture_sequence(const std::function<void(Clip&, Track&)>& change) {
  Clip clip = preview_clip("a");
  clip.transform_scale_x = 0.5F;
  clip.transform_scale_y = 0.5F;
  Track track = preview_track("t", {});
  change(clip, track);
  track.clips = {clip};
  return preview_sequence({track});
}

bool same_float(float got, float want) { return std::isnan(want) ? std::isnan(got) : std::fabs(got - want) <= 1e-4F; }

TEST(PreviewGesture, MoveSnapsEachAxisToTheCanvasCentre) {
  const auto offset = [](Clip& c, Track&) {
    c.transform_position_x = 0.25F;
    c.transform_position_y = 0.1F;
  };
  struct Case {
    const char* what;
    std::function<void(Clip&, Track&)> change;
    float dx, dy;
    float position_x, position_y;
    bool snapped_x, snapped_y, changed;
  };
  const Case cases[] = {
      {"back at the press point: unchanged", offset, 0, 0, 0.25F, 0.1F, false, false, false},
      {"a plain move", offset, 100, 50, 680.0F / 1920.0F, 208.0F / 1080.0F, false, false, true},
      {"near the centre horizontally snaps x alone", offset, -236, 0, 0.0F, 0.1F, true, false, true},
      {"both axes snap", offset, -236, -50, 0.0F, 0.0F, true, true, true},
      {"a left-aligned scaled text box keeps its alignment offset",
       [](Clip& c, Track&) {
         c.media_id = "";
         c.generator = "text";
         c.media_width = 0;
         c.text_style.align_h = 0;
         c.text_style.align_v = 1;
       },
       10, 0, 20.0F / 1920.0F, 0.0F, false, true, true},
      {"NaN pointer never snaps", offset, kNaN, 0, kNaN, 0.1F, false, false, true},
  };
  for (const Case& c : cases) {
    const Sequence s = gesture_sequence(c.change);
    const PreviewDragResolution r =
        resolve_drag_in_viewport(s, "a", 0, 400, 200, 400 + c.dx, 200 + c.dy, kViewW, kViewH, 1, 0, 0, 8);
    ASSERT_TRUE(r.valid) << c.what;
    EXPECT_TRUE(same_float(r.position_x, c.position_x)) << c.what << " x " << r.position_x;
    EXPECT_TRUE(same_float(r.position_y, c.position_y)) << c.what << " y " << r.position_y;
    EXPECT_EQ(r.guide_vertical, c.snapped_x) << c.what;
    EXPECT_EQ(r.guide_horizontal, c.snapped_y) << c.what;
    EXPECT_EQ(r.changed, c.changed) << c.what;
    EXPECT_FLOAT_EQ(r.guide_x, 480.0F) << c.what;
    EXPECT_FLOAT_EQ(r.guide_y, 270.0F) << c.what;
    EXPECT_FLOAT_EQ(r.scale_x, 0.5F) << c.what;
  }
}

TEST(PreviewGesture, EveryResolverRefusesClipsItMayNotTransform) {
  struct Case {
    const char* what;
    std::function<void(Clip&, Track&)> change;
    const char* id;
    float view_w;
  };
  const Case cases[] = {
      {"locked track", [](Clip&, Track& t) { t.locked = true; }, "a", kViewW},
      {"disabled track", [](Clip&, Track& t) { t.enabled = false; }, "a", kViewW},
      {"audio track", [](Clip&, Track& t) { t.kind = TrackKind::Audio; }, "a", kViewW},
      {"filter clip",
       [](Clip& c, Track&) {
         c.media_id = "";
         c.generator = "filter";
       },
       "a", kViewW},
      {"empty id", [](Clip&, Track&) {}, "", kViewW},
      {"unknown id", [](Clip&, Track&) {}, "b", kViewW},
      {"NaN viewport: no view scale", [](Clip&, Track&) {}, "a", kNaN},
  };
  for (const Case& c : cases) {
    const Sequence s = gesture_sequence(c.change);
    const float vh = std::isnan(c.view_w) ? kNaN : kViewH;
    const PreviewDragResolution invalid{};
    EXPECT_EQ(resolve_drag_in_viewport(s, c.id, 0, 400, 200, 410, 200, c.view_w, vh, 1, 0, 0, 8), invalid) << c.what;
    EXPECT_EQ(resolve_scale_in_viewport(s, c.id, 0, 580, 270, 600, 270, c.view_w, vh, 1, 0, 0), invalid) << c.what;
    EXPECT_EQ(resolve_anchor_in_viewport(s, c.id, 0, 0, 0, 600, 300, c.view_w, vh, 1, 0, 0), invalid) << c.what;
    EXPECT_EQ(resolve_rotate_in_viewport(s, c.id, 0, 580, 270, 480, 370, c.view_w, vh, 1, 0, 0, 5), invalid) << c.what;
  }
}

TEST(PreviewGesture, ScaleIsUniformAboutThePivot) {
  const auto none = [](Clip&, Track&) {};
  struct Case {
    const char* what;
    std::function<void(Clip&, Track&)> change;
    float start_x, current_x, current_y;
    bool valid;
    float scale;
    bool changed;
  };
  const Case cases[] = {
      {"twice as far doubles", none, 580, 680, 270, true, 1.0F, true},
      {"any direction counts", none, 580, 480, 370, true, 0.5F, false},
      {"towards the pivot stops at 0.05", none, 580, 480, 270, true, 0.05F, true},
      {"a press on the pivot resolves nothing", none, 480, 600, 270, false, 0.0F, false},
      {"non-uniform scale becomes uniform at the horizontal scale",
       [](Clip& c, Track&) {
         c.transform_scale_x = 2.0F;
         c.transform_scale_y = 1.0F;
       },
       580, 580, 270, true, 2.0F, false},
      {"NaN pointer falls to the smallest scale", none, 580, kNaN, 270, true, 0.05F, true},
  };
  for (const Case& c : cases) {
    const Sequence s = gesture_sequence(c.change);
    const PreviewDragResolution r =
        resolve_scale_in_viewport(s, "a", 0, c.start_x, 270, c.current_x, c.current_y, kViewW, kViewH, 1, 0, 0);
    EXPECT_EQ(r.valid, c.valid) << c.what;
    EXPECT_FLOAT_EQ(r.scale_x, c.scale) << c.what;
    EXPECT_FLOAT_EQ(r.scale_y, c.scale) << c.what;
    EXPECT_EQ(r.changed, c.changed) << c.what;
  }
}

TEST(PreviewGesture, RotationWrapsAndSnapsToQuarterTurns) {
  struct Case {
    const char* what;
    float own_rotation;
    float turn_degrees;  // pointer angle about the pivot, from the press
    float snap;
    float rotation;
    bool changed;
  };
  const Case cases[] = {
      {"170 turned by 20 wraps to -170", 170, 20, 5, -170, true},
      {"-180 is reported as 180", -180, 0, 0, 180, true},
      {"86 snaps to 90", 86, 0, 5, 90, true},
      {"84 stays", 84, 0, 5, 84, false},
      {"178 snaps to 180", 178, 0, 5, 180, true},
      {"-178 snaps to 180", -178, 0, 5, 180, true},
      {"a quarter turn from 0", 0, 90, 0, 90, true},
      {"NaN tolerance never snaps", 86, 0, kNaN, 86, false},
      {"NaN rotation stays NaN", kNaN, 0, 5, kNaN, true},
  };
  for (const Case& c : cases) {
    const Sequence s = gesture_sequence([&](Clip& clip, Track&) { clip.transform_rotation = c.own_rotation; });
    const float radians = c.turn_degrees * kRadiansPerDegree;
    const PreviewDragResolution r =
        resolve_rotate_in_viewport(s, "a", 0, 580, 270, 480 + 100 * std::cos(radians), 270 + 100 * std::sin(radians),
                                   kViewW, kViewH, 1, 0, 0, c.snap);
    ASSERT_TRUE(r.valid) << c.what;
    EXPECT_TRUE(std::isnan(c.rotation) ? std::isnan(r.rotation) : std::fabs(r.rotation - c.rotation) < 1e-3F)
        << c.what << " got " << r.rotation;
    EXPECT_EQ(r.changed, c.changed) << c.what;
  }
}

TEST(PreviewGesture, WrapDegrees) {
  const std::pair<float, float> cases[] = {{190, -170}, {-180, 180}, {180, 180}, {540, 180},
                                           {-540, 180}, {359, -1},   {0, 0},     {-90, -90}};
  for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(wrap_degrees(in), out) << in;
  EXPECT_TRUE(std::isnan(wrap_degrees(kNaN)));
}

TEST(PreviewGesture, AnchorLandsUnderThePointerAndTheBoxStays) {
  struct Case {
    const char* what;
    float x, y;
    bool inside_box;
  };
  const Case cases[] = {
      {"inside the box", 600, 300, true},
      {"outside the box", 900, 520, false},
      {"on the current anchor", 480, 270, true},
  };
  for (const Case& c : cases) {
    const Sequence s = gesture_sequence([](Clip& clip, Track&) {
      clip.transform_rotation = 30.0F;
      clip.transform_position_x = 0.05F;
    });
    const PreviewDragResolution r = resolve_anchor_in_viewport(s, "a", 0, 0, 0, c.x, c.y, kViewW, kViewH, 1, 0, 0);
    ASSERT_TRUE(r.valid) << c.what;
    const Clip& before = s.tracks[0].clips[0];
    Clip after = before;
    after.transform_anchor_x = r.anchor_x;
    after.transform_anchor_y = r.anchor_y;
    after.transform_position_x = r.position_x;
    after.transform_position_y = r.position_y;
    const ClipPlacement was = clip_placement(before, 1920, 1080);
    const ClipPlacement now = clip_placement(after, 1920, 1080);
    EXPECT_NEAR(now.centre_x, was.centre_x, 1e-2) << c.what;
    EXPECT_NEAR(now.centre_y, was.centre_y, 1e-2) << c.what;
    // The new anchor point is the pointer, in canvas pixels.
    EXPECT_NEAR(r.position_x * 1920 + 960, c.x * 2, 1e-2) << c.what;
    EXPECT_NEAR(r.position_y * 1080 + 540, c.y * 2, 1e-2) << c.what;
    const bool inside = r.anchor_x >= 0 && r.anchor_x <= 1 && r.anchor_y >= 0 && r.anchor_y <= 1;
    EXPECT_EQ(inside, c.inside_box) << c.what;
    EXPECT_TRUE(r.changed) << c.what;
  }
  const Sequence s = gesture_sequence([](Clip&, Track&) {});
  const PreviewDragResolution still = resolve_anchor_in_viewport(s, "a", 0, 0, 0, 480, 270, kViewW, kViewH, 1, 0, 0);
  EXPECT_TRUE(still.valid);
  EXPECT_FALSE(still.changed);
  const PreviewDragResolution lost = resolve_anchor_in_viewport(s, "a", 0, 0, 0, kNaN, 270, kViewW, kViewH, 1, 0, 0);
  EXPECT_TRUE(std::isnan(lost.anchor_x));
  EXPECT_TRUE(lost.changed);
}

TEST(PreviewGesture, NudgeMovesByCanvasPixels) {
  struct Case {
    const char* what;
    bool locked;
    float dx, dy;
    bool valid;
    float position_x, position_y;
    bool changed;
  };
  const Case cases[] = {
      {"no step", false, 0, 0, true, 0.1F, 0.0F, false},
      {"right and up", false, 19.2F, -10.8F, true, 0.11F, -0.01F, true},
      {"locked", true, 1, 0, false, 0, 0, false},
      {"NaN step", false, kNaN, 0, true, kNaN, 0.0F, true},
  };
  for (const Case& c : cases) {
    const Sequence s = gesture_sequence([&](Clip& clip, Track& track) {
      clip.transform_position_x = 0.1F;
      track.locked = c.locked;
    });
    const PreviewDragResolution r = nudge_in_canvas(s, "a", 0, c.dx, c.dy);
    EXPECT_EQ(r.valid, c.valid) << c.what;
    EXPECT_TRUE(same_float(r.position_x, c.position_x)) << c.what;
    EXPECT_TRUE(same_float(r.position_y, c.position_y)) << c.what;
    EXPECT_EQ(r.changed, c.changed) << c.what;
    if (c.valid) {
      EXPECT_FLOAT_EQ(r.scale_x, 0.5F) << c.what;
    }
  }
}

TEST(PreviewGesture, DraggableClipCarriesTheSampledTransform) {
  const Sequence s = gesture_sequence([](Clip& clip, Track&) {
    clip.kf_scale = {testing::key_row(0, 1.0F, 1.0F), testing::key_row(100, 3.0F, 3.0F)};
  });
  const std::optional<Clip> clip = draggable_clip(s, "a", 50);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->transform_scale_x, 2.0F, 1e-3);
  EXPECT_TRUE(clip->uniform_scale);
  // The tick is clamped into the clip, not refused.
  EXPECT_TRUE(draggable_clip(s, "a", 5000));
}

}  // namespace
}  // namespace velmora::projection
