#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preview_fixture.hpp"
#include "projection/motion_path.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {
namespace {

using testing::key_row;
using testing::kViewH;
using testing::kViewW;
using testing::preview_clip;
using testing::preview_sequence;
using testing::preview_track;

using test_support::kNaN;

// A position value (x, y) shows at (480 + 960 x, 270 + 540 y) in the view.
Sequence path_sequence(std::vector<ParamKeyframe> rows, TrackKind kind = TrackKind::Video) {
  Clip clip = preview_clip("a", 0, 10000);
  clip.transform_scale_x = 0.5F;
  clip.transform_scale_y = 0.5F;
  clip.kf_position = std::move(rows);
  return preview_sequence({preview_track("t", {clip}, kind)});
}

std::size_t path_points(const MotionPath& path) {
  if (path.commands.empty()) return 0;
  return 1 + static_cast<std::size_t>(std::count(path.commands.str().begin(), path.commands.str().end(), 'L'));
}

MotionPath draw(const Sequence& s, std::int32_t selected = -1, std::int32_t kind = 0, std::int32_t tick = -1,
                float x = 0, float y = 0, bool mirror = true) {
  return motion_path_in_viewport(s, "a", kViewW, kViewH, 1, 0, 0, selected, kind, tick, x, y, mirror);
}

TEST(MotionPath, SamplesPerSegmentKeepThePathUnder480Points) {
  struct Case {
    std::size_t keyframes;
    std::size_t points;
    float odd_value;
  };
  const Case cases[] = {{1, 0, 0.1F},     {2, 25, 0.1F},    {20, 457, 0.1F}, {21, 461, 0.1F},
                        {240, 479, 0.1F}, {241, 481, 0.1F}, {3, 49, kNaN}};  // NaN values still give every point
  for (const Case& c : cases) {
    std::vector<ParamKeyframe> rows;
    for (std::size_t i = 0; i < c.keyframes; ++i) {
      rows.push_back(key_row(static_cast<std::int32_t>(i * 10), i % 2 == 1 ? c.odd_value : 0.0F));
    }
    const MotionPath path = draw(path_sequence(rows));
    EXPECT_TRUE(path.visible) << c.keyframes;
    EXPECT_EQ(path.keyframes.size(), c.keyframes);
    EXPECT_EQ(path_points(path), c.points) << c.keyframes;
  }
}

TEST(MotionPath, CommandsRunFromTheFirstToTheLastKeyframe) {
  const MotionPath path = draw(path_sequence({key_row(0, 0.0F, 0.0F), key_row(10, 0.5F, -0.25F)}));
  const std::string& text = path.commands.str();
  EXPECT_EQ(text.rfind("M 480.00 270.00 L ", 0), 0U) << text;
  EXPECT_TRUE(text.ends_with(" L 960.00 135.00")) << text;
  ASSERT_EQ(path.keyframes.size(), 2U);
  EXPECT_EQ(path.keyframes[1].tick, 10);
  EXPECT_FLOAT_EQ(path.keyframes[1].x, 960.0F);
  EXPECT_FLOAT_EQ(path.keyframes[1].y, 135.0F);
  EXPECT_FALSE(path.keyframes[1].selected);
  EXPECT_FALSE(path.keyframes[1].has_tangents);
}

TEST(MotionPath, NoPathWithoutAClipAnAnimatedPositionOrAView) {
  const std::vector<ParamKeyframe> two{key_row(0, 0.0F), key_row(10, 0.5F)};
  struct Case {
    const char* what;
    Sequence sequence;
    const char* id;
    float view_w;
    bool visible;
  };
  const Case cases[] = {
      {"animated", path_sequence(two), "a", kViewW, true},
      {"constant position", path_sequence({}), "a", kViewW, false},
      {"unknown clip", path_sequence(two), "b", kViewW, false},
      {"empty id", path_sequence(two), "", kViewW, false},
      {"audio tracks are skipped", path_sequence(two, TrackKind::Audio), "a", kViewW, false},
      {"NaN viewport", path_sequence(two), "a", kNaN, false},
  };
  for (const Case& c : cases) {
    const float vh = std::isnan(c.view_w) ? kNaN : kViewH;
    const MotionPath path = motion_path_in_viewport(c.sequence, c.id, c.view_w, vh, 1, 0, 0, -1, 0, -1, 0, 0, true);
    EXPECT_EQ(path.visible, c.visible) << c.what;
    if (!c.visible) {
      EXPECT_TRUE(path.commands.empty()) << c.what;
      EXPECT_TRUE(path.keyframes.empty()) << c.what;
    }
  }
}

TEST(MotionPath, SelectedKeyframeShowsItsTangentTipsWithLiveEdits) {
  struct Case {
    const char* what;
    std::int32_t selected, kind, tick;
    float x, y;
    bool mirror;
    float in_x, in_y, out_x, out_y;  // of the keyframe at tick 0, in the view
  };
  // The keyframe at tick 0 sits at (480, 270); 0.08 of the width is 76.8 px.
  const Case cases[] = {
      {"default tips beside the point", 0, 0, -1, 0, 0, true, 403.2F, 270, 556.8F, 270},
      {"outgoing tip dragged, mirrored", 0, 2, 0, 0.1F, 0.1F, true, 384, 216, 576, 324},
      {"outgoing tip dragged, incoming kept", 0, 2, 0, 0.1F, 0.1F, false, 403.2F, 270, 576, 324},
      {"incoming tip dragged, mirrored", 0, 3, 0, 0.1F, 0.1F, true, 576, 324, 384, 216},
      {"a tangent the model refuses is not shown", 0, 2, 0, 5.0F, 0, true, 403.2F, 270, 556.8F, 270},
      {"an edit of a tick without keyframe is not shown", 0, 2, 7, 0.1F, 0.1F, true, 403.2F, 270, 556.8F, 270},
      {"NaN tangent refused", 0, 3, 0, kNaN, 0, true, 403.2F, 270, 556.8F, 270},
  };
  for (const Case& c : cases) {
    const MotionPath path =
        draw(path_sequence({key_row(0, 0.0F), key_row(10, 0.5F)}), c.selected, c.kind, c.tick, c.x, c.y, c.mirror);
    ASSERT_EQ(path.keyframes.size(), 2U) << c.what;
    const MotionPathKeyframe& k = path.keyframes[0];
    EXPECT_TRUE(k.selected && k.has_tangents) << c.what;
    EXPECT_NEAR(k.in_x, c.in_x, 1e-3) << c.what;
    EXPECT_NEAR(k.in_y, c.in_y, 1e-3) << c.what;
    EXPECT_NEAR(k.out_x, c.out_x, 1e-3) << c.what;
    EXPECT_NEAR(k.out_y, c.out_y, 1e-3) << c.what;
    EXPECT_FALSE(path.keyframes[1].selected) << c.what;
    EXPECT_EQ(path.keyframes[1].in_x, 0.0F) << c.what;
  }
}

TEST(MotionPath, PointEditMovesTheKeyframeAndNegativeSelectionSelectsNothing) {
  const Sequence s = path_sequence({key_row(-1, 0.0F), key_row(10, 0.5F)});
  const MotionPath none = draw(s, -1);
  for (const MotionPathKeyframe& k : none.keyframes) EXPECT_FALSE(k.selected);

  const MotionPath moved = draw(s, -1, 1, 10, 0.0F, 0.5F);
  EXPECT_FLOAT_EQ(moved.keyframes[1].x, 480.0F);
  EXPECT_FLOAT_EQ(moved.keyframes[1].y, 540.0F);
  EXPECT_TRUE(moved.commands.str().ends_with(" L 480.00 540.00")) << moved.commands.str();

  const MotionPath lost = draw(s, -1, 1, 10, kNaN, 0.5F);
  EXPECT_TRUE(std::isnan(lost.keyframes[1].x));
  EXPECT_TRUE(lost.visible);
}

TEST(MotionPath, PointerResolvesToAValueOrATangent) {
  struct Case {
    const char* what;
    const char* id;
    std::int32_t kind, keyframe;
    float x, y;
    bool valid;
    float value_x, value_y;
  };
  const Case cases[] = {
      {"point drag: the position under the pointer", "a", 1, 10, 720, 405, true, 0.25F, 0.25F},
      {"outgoing tip: offset from the stored value", "a", 2, 10, 720, 405, true, -0.25F, 0.25F},
      {"incoming tip likewise", "a", 3, 10, 720, 405, true, -0.25F, 0.25F},
      {"no edit kind", "a", 0, 10, 720, 405, false, 0, 0},
      {"an unknown kind", "a", 4, 10, 720, 405, false, 0, 0},
      {"negative keyframe tick", "a", 1, -1, 720, 405, false, 0, 0},
      {"no keyframe at the tick", "a", 1, 11, 720, 405, false, 0, 0},
      {"unknown clip", "b", 1, 10, 720, 405, false, 0, 0},
      {"NaN pointer", "a", 1, 10, kNaN, 405, true, kNaN, 0.25F},
  };
  const Sequence s = path_sequence({key_row(0, 0.0F), key_row(10, 0.5F)});
  for (const Case& c : cases) {
    const MotionPathDragResolution r =
        resolve_motion_path_drag(s, c.id, 5, c.x, c.y, kViewW, kViewH, 1, 0, 0, c.kind, c.keyframe);
    EXPECT_EQ(r.valid, c.valid) << c.what;
    if (!c.valid) {
      EXPECT_EQ(r, MotionPathDragResolution{}) << c.what;
      continue;
    }
    EXPECT_TRUE(std::isnan(c.value_x) ? std::isnan(r.value_x) : std::fabs(r.value_x - c.value_x) < 1e-5F) << c.what;
    EXPECT_NEAR(r.value_y, c.value_y, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(r.scale_x, 0.5F) << c.what;
    EXPECT_FLOAT_EQ(r.opacity, 1.0F) << c.what;
  }
}

TEST(MotionPath, CommitBitsFromAKeyframeRow) {
  struct Case {
    std::int32_t code;
    models::Easing easing;
  };
  const Case cases[] = {
      {0, models::Easing::linear()},
      {1, models::Easing::ease_in()},
      {2, models::Easing::ease_out()},
      {3, models::Easing::ease_in_out()},
      {4, models::Easing::bezier(0.1F, 0.2F, 0.3F, 0.4F)},
      {5, *models::Easing::from_preset_id("snappy")},
      {6, *models::Easing::from_preset_id("overshoot")},
      {7, *models::Easing::from_preset_id("anticipate")},
      {8, models::Easing::hold()},
      {9, models::Easing::linear()},
      {-1, models::Easing::linear()},
  };
  for (const Case& c : cases) {
    ParamKeyframe row = key_row(3, 0.1F, 0.2F, c.code);
    row.ease_x1 = 0.1F;
    row.ease_y1 = 0.2F;
    row.ease_x2 = 0.3F;
    row.ease_y2 = 0.4F;
    row.has_tangents = c.code % 2 == 0;
    row.tangent_out_x = 0.5F;
    row.tangent_out_y = -0.5F;
    row.tangent_in_x = kNaN;
    row.tangent_in_y = 0.25F;
    const PositionCommitBits bits = position_keyframe_commit_bits(row);
    EXPECT_EQ(bits.easing, c.easing) << c.code;
    EXPECT_EQ(bits.has_tangents, c.code % 2 == 0) << c.code;
    EXPECT_EQ(bits.out[0], 0.5F);
    EXPECT_EQ(bits.out[1], -0.5F);
    EXPECT_TRUE(std::isnan(bits.in[0]));
    EXPECT_EQ(bits.in[1], 0.25F);
  }
}

}  // namespace
}  // namespace velmora::projection
