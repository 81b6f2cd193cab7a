// The graph editor's gestures on small sequences: where an inserted keyframe
// lands, how a dragged dot and a dragged bezier handle follow the pointer, and
// the edit each one commits.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "preview_fixture.hpp"
#include "projection/graph_edit.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {
namespace {

using testing::key_row;
using testing::preview_clip;
using testing::preview_sequence;
using testing::preview_track;

using test_support::kNaN;

// Inner plot 200 x 100 pixels, values -1 (bottom) to 11 (top).
PlotMapping mapping(std::int64_t first, std::int64_t last) {
  return {.first_tick = first,
          .last_tick = last,
          .value_low = -1.0F,
          .value_high = 11.0F,
          .plot_width = 252.0F,
          .plot_height = 120.0F};
}
float x_at(const PlotMapping& m, double tick) {
  return 44.0F + static_cast<float>((tick - static_cast<double>(m.first_tick)) /
                                    std::max(static_cast<double>(m.last_tick - m.first_tick), 1.0) * 200.0);
}
float y_at(float value) { return 10.0F + (11.0F - value) / 12.0F * 100.0F; }

Sequence one_clip(Clip clip) { return preview_sequence({preview_track("v", {std::move(clip)})}); }

Sequence rotation_clip(List<ParamKeyframe> rows, std::int32_t start = 0, std::int32_t duration = 100) {
  Clip clip = preview_clip("c", start, duration);
  clip.kf_rotation = std::move(rows);
  return one_clip(std::move(clip));
}

GraphTarget rotation_target() { return {.clip_id = "c", .key = "rotation", .component = 0, .playhead = 4}; }

TEST(GraphEdit, RoundsTicksHalvesAwayFromZeroAndSaturates) {
  const std::pair<double, std::int64_t> cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.49, 2},
      {std::nan(""), 0},
      {1e19, std::numeric_limits<std::int64_t>::max()},
      {-1e19, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775807.0, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& [tick, rounded] : cases) EXPECT_EQ(graph_round_tick(tick), rounded) << tick;
}

TEST(GraphEdit, HandleLineHasTwoDecimals) {
  EXPECT_EQ(graph_handle_line({44.0F, 10.0F}, {60.5F, 25.25F}), "M 44.00 10.00 L 60.50 25.25");
  EXPECT_EQ(graph_handle_line({-1.005F, 0.0F}, {1000.0F, 3.333F}), "M -1.00 0.00 L 1000.00 3.33");
}

TEST(GraphEdit, InsertLandsOnAFreeFrameWithTheCurvesValue) {
  struct Case {
    const char* what;
    List<ParamKeyframe> rows;
    std::int32_t duration;
    std::int64_t last;
    float x;
    std::optional<std::int64_t> tick;  // nothing: no insert
    float value;
  };
  // The clip covers frames 10 to 29; the line goes from 0 at 10 to 19 at 29.
  const List<ParamKeyframe> line{key_row(10, 0.0F), key_row(29, 19.0F)};
  const Case cases[] = {
      {"left of the plot hits the first keyframe, so one frame later", line, 20, 29, 0.0F, 11, 1.0F},
      {"right of the plot hits the last frame's keyframe, so one earlier", line, 20, 29, 900.0F, 28, 18.0F},
      {"a free frame in the middle, halves rounded up", line, 20, 29, 144.0F, 20, 10.0F},
      {"not a number reads as tick 0, clamped into the clip", line, 20, 29, kNaN, 11, 1.0F},
      {"both the last frame and the one before are taken",
       {key_row(10, 0.0F), key_row(28, 1.0F), key_row(29, 2.0F)},
       20,
       29,
       900.0F,
       std::nullopt,
       0.0F},
      {"a one-frame clip with its keyframe there", {key_row(10, 3.0F)}, 1, 10, 100.0F, std::nullopt, 0.0F},
      {"a clip without length counts as one frame", {key_row(10, 3.0F)}, 0, 10, 100.0F, std::nullopt, 0.0F},
  };
  for (const Case& c : cases) {
    const Sequence sequence = rotation_clip(c.rows, 10, c.duration);
    const std::optional<GraphEdit> edit = resolve_graph_insert(sequence, rotation_target(), mapping(10, c.last), c.x);
    ASSERT_EQ(edit.has_value(), c.tick.has_value()) << c.what;
    if (!edit) continue;
    EXPECT_EQ(*edit, (GraphEdit{.param_key = "rotation",
                                .from_tick = *c.tick,
                                .to_tick = *c.tick,
                                .tangents = std::nullopt,
                                .easing = models::Easing::linear(),
                                .value = models::ParamValue::scalar(c.value),
                                .is_move = false}))
        << c.what;
  }
  const Sequence sequence = rotation_clip(line, 10, 20);
  EXPECT_FALSE(resolve_graph_insert(sequence, {.clip_id = "other", .key = "rotation"}, mapping(10, 29), 100.0F));
  EXPECT_FALSE(resolve_graph_insert(sequence, {.clip_id = "c", .key = "opacity"}, mapping(10, 29), 100.0F));
}

TEST(GraphEdit, InsertOnOneComponentSamplesBoth) {
  Clip clip = preview_clip("c", 0, 100);
  clip.kf_position = {key_row(0, 0.0F, 100.0F), key_row(10, 10.0F, 200.0F)};
  const Sequence sequence = one_clip(clip);
  const PlotMapping m = mapping(0, 10);
  for (const std::int32_t component : {0, 1}) {
    const std::optional<GraphEdit> edit =
        resolve_graph_insert(sequence, {.clip_id = "c", .key = "position", .component = component}, m, x_at(m, 4));
    ASSERT_TRUE(edit) << component;
    EXPECT_EQ(edit->to_tick, 4);
    EXPECT_EQ(edit->value, models::ParamValue::vec2({4.0F, 140.0F})) << component;
    EXPECT_EQ(edit->easing, models::Easing::linear());
    EXPECT_FALSE(edit->tangents);
  }
}

TEST(GraphEdit, DotDragStaysBetweenNeighboursAndInsideTheClip) {
  struct Case {
    const char* what;
    List<ParamKeyframe> rows;
    std::int32_t clip_start;
    PlotMapping m;
    std::int32_t dragged;
    std::vector<std::pair<float, float>> moves;  // pointer as (tick, value) on `m`, or raw y when tick < -1000
    std::int32_t tick;
    float value;
  };
  const List<ParamKeyframe> three{key_row(10, 0.0F), key_row(20, 10.0F, 0.0F, 2), key_row(30, 0.0F)};
  const PlotMapping m = mapping(10, 30);
  const Case cases[] = {
      {"past the right neighbour stops a frame before it", three, 0, m, 20, {{35.0F, 5.0F}}, 29, 5.0F},
      {"past the left neighbour stops a frame after it", three, 0, m, 30, {{0.0F, 5.0F}}, 21, 5.0F},
      {"left of the plot stops at the clip's start frame", three, 12, m, 20, {{0.0F, 2.0F}}, 12, 2.0F},
      {"above the plot gives the top value", three, 0, m, 20, {{20.0F, 100.0F}}, 20, 11.0F},
      {"below the plot gives the bottom value", three, 0, m, 20, {{20.0F, -100.0F}}, 20, -1.0F},
      {"neighbours a frame away: only the value moves",
       {key_row(19, 0.0F), key_row(20, 1.0F), key_row(21, 0.0F)},
       0,
       m,
       20,
       {{25.0F, 4.0F}},
       20,
       4.0F},
      {"beyond the clip's last frame behind another keyframe: stays",
       {key_row(10, 0.0F), key_row(150, 1.0F), key_row(160, 2.0F)},
       0,
       m,
       160,
       {{20.0F, 3.0F}},
       160,
       3.0F},
      {"a single keyframe: every candidate is its own tick",
       {key_row(20, 5.0F)},
       0,
       mapping(20, 20),
       20,
       {{40.0F, 7.0F}},
       20,
       7.0F},
      {"out and back to where it began", three, 0, m, 20, {{25.0F, 3.0F}, {20.0F, 5.0F}}, 20, 5.0F},
  };
  for (const Case& c : cases) {
    const Sequence sequence = rotation_clip(c.rows, c.clip_start);
    std::optional<GraphDragSession> session = begin_graph_drag(sequence, rotation_target(), c.m, c.dragged);
    ASSERT_TRUE(session) << c.what;
    EXPECT_FALSE(session->moved);
    std::optional<GraphGeometry> drawn;
    for (const auto& [tick, value] : c.moves) {
      drawn = graph_drag_move(*session, sequence, x_at(c.m, tick), y_at(value));
    }
    EXPECT_EQ(session->tick, c.tick) << c.what;
    EXPECT_NEAR(session->value, c.value, 1e-4) << c.what;
    EXPECT_TRUE(session->moved) << c.what;
    EXPECT_EQ(session->start_tick, c.dragged);

    // The drawing shows the dot at its new place, selected, its old place gone.
    ASSERT_TRUE(drawn) << c.what;
    ASSERT_EQ(drawn->dots.size(), c.rows.size()) << c.what;
    int selected = 0;
    for (const GraphDot& dot : drawn->dots) {
      if (!dot.selected) continue;
      ++selected;
      EXPECT_EQ(dot.tick, c.tick) << c.what;
      EXPECT_NEAR(dot.value, c.value, 1e-4) << c.what;
    }
    EXPECT_EQ(selected, 1) << c.what;

    const std::optional<GraphEdit> edit = graph_drag_commit(*session, sequence);
    ASSERT_TRUE(edit) << c.what;
    EXPECT_EQ(edit->from_tick, c.dragged) << c.what;
    EXPECT_EQ(edit->to_tick, c.tick) << c.what;
    EXPECT_EQ(edit->is_move, c.tick != c.dragged) << c.what;
    EXPECT_EQ(edit->value, models::ParamValue::scalar(session->value)) << c.what;
  }
}

TEST(GraphEdit, DotDragKeepsItsEasingAndReadsTheMappingOfDragBegin) {
  const Sequence sequence = rotation_clip({key_row(10, 0.0F), key_row(20, 10.0F, 0.0F, 2), key_row(30, 0.0F)});
  const PlotMapping m = mapping(10, 30);
  std::optional<GraphDragSession> session = begin_graph_drag(sequence, rotation_target(), m, 20);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->value, 10.0F);
  EXPECT_EQ(session->playhead, 4);
  // The first move redraws with a wider value range; the second still reads
  // the pointer through the drag-begin mapping.
  ASSERT_TRUE(graph_drag_move(*session, sequence, x_at(m, 25), y_at(11.0F)));
  const std::optional<GraphGeometry> drawn = graph_drag_move(*session, sequence, x_at(m, 25), y_at(2.0F));
  ASSERT_TRUE(drawn);
  EXPECT_NEAR(session->value, 2.0F, 1e-4);
  ASSERT_TRUE(drawn->mapping);
  EXPECT_NE(*drawn->mapping, m);
  EXPECT_EQ(drawn->dots[1].easing, 2);
  const std::optional<GraphEdit> edit = graph_drag_commit(*session, sequence);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->easing, models::Easing::ease_out());
}

TEST(GraphEdit, DotDragIgnoresWhatItCannotRead) {
  const Sequence sequence = rotation_clip({key_row(10, 0.0F), key_row(30, 1.0F)});
  const PlotMapping m = mapping(10, 30);
  EXPECT_FALSE(begin_graph_drag(sequence, {.clip_id = "x", .key = "rotation"}, m, 10));
  EXPECT_FALSE(begin_graph_drag(sequence, {.clip_id = "c", .key = "scale"}, m, 10));
  // No keyframe at the pressed tick: the value starts at 0.
  std::optional<GraphDragSession> session = begin_graph_drag(sequence, rotation_target(), m, 12);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->value, 0.0F);

  session = begin_graph_drag(sequence, rotation_target(), m, 10);
  const GraphDragSession before = *session;
  const auto same = [&](const GraphDragSession& s) {
    return s.tick == before.tick && s.value == before.value && s.moved == before.moved;
  };
  EXPECT_FALSE(graph_drag_move(*session, sequence, kNaN, 50.0F));
  EXPECT_FALSE(graph_drag_move(*session, sequence, 50.0F, kNaN));
  EXPECT_TRUE(same(*session));
  EXPECT_FALSE(graph_drag_move(*session, rotation_clip({}), 150.0F, 50.0F));
  EXPECT_FALSE(graph_drag_move(*session, preview_sequence({}), 150.0F, 50.0F));
  EXPECT_TRUE(same(*session));

  // The keyframe row left the start tick before the drag ended.
  ASSERT_TRUE(graph_drag_move(*session, sequence, 150.0F, 50.0F));
  EXPECT_FALSE(graph_drag_commit(*session, rotation_clip({key_row(11, 0.0F), key_row(30, 1.0F)})));
  EXPECT_FALSE(graph_drag_commit(*session, preview_sequence({})));
}

TEST(GraphEdit, DotDragCommitTakesTheRowAsTheProjectHasIt) {
  struct Case {
    const char* what;
    const char* key;
    std::int32_t component;
    std::int32_t easing_code;
    models::ParamValue value;
    models::Easing easing;
    bool tangents;
  };
  ParamKeyframe row = key_row(20, 3.0F, 5.0F);
  row.has_tangents = true;
  row.tangent_out_x = 0.5F;
  row.tangent_out_y = -0.5F;
  row.tangent_in_x = 1.0F;
  row.tangent_in_y = 2.0F;
  const float dragged = 7.0F;
  const Case cases[] = {
      {"Position Y keeps the row's X and tangents", "position", 1, 3, models::ParamValue::vec2({3.0F, dragged}),
       models::Easing::ease_in_out(), true},
      {"Position X keeps the row's Y", "position", 0, 0, models::ParamValue::vec2({dragged, 5.0F}),
       models::Easing::linear(), true},
      {"anticipate preset code", "anchor", 0, 7, models::ParamValue::vec2({dragged, 5.0F}),
       *models::Easing::from_preset_id("anticipate"), false},
      {"a scalar key ignores the second number", "opacity", 0, 8, models::ParamValue::scalar(dragged),
       models::Easing::hold(), false},
  };
  for (const Case& c : cases) {
    Clip clip = preview_clip("c", 0, 100);
    ParamKeyframe edited = row;
    edited.easing = c.easing_code;
    const List<ParamKeyframe> rows{key_row(10, 0.0F, 0.0F), edited, key_row(30, 1.0F, 1.0F)};
    clip.kf_position = rows;
    clip.kf_anchor = rows;
    clip.kf_opacity = rows;
    const Sequence sequence = one_clip(clip);
    const PlotMapping m = mapping(10, 30);
    std::optional<GraphDragSession> session =
        begin_graph_drag(sequence, {.clip_id = "c", .key = c.key, .component = c.component}, m, 20);
    ASSERT_TRUE(session) << c.what;
    ASSERT_TRUE(graph_drag_move(*session, sequence, x_at(m, 24), y_at(dragged))) << c.what;
    session->value = dragged;  // exact, so the values compare equal
    const std::optional<GraphEdit> edit = graph_drag_commit(*session, sequence);
    ASSERT_TRUE(edit) << c.what;
    EXPECT_EQ(edit->param_key, Text(c.key));
    EXPECT_EQ(edit->from_tick, 20);
    EXPECT_EQ(edit->to_tick, 24) << c.what;
    EXPECT_TRUE(edit->is_move);
    EXPECT_EQ(edit->value, c.value) << c.what;
    EXPECT_EQ(edit->easing, c.easing) << c.what;
    const std::optional<models::SpatialTangents> tangents =
        c.tangents ? std::optional(models::SpatialTangents{.out_t = {0.5F, -0.5F}, .in_t = {1.0F, 2.0F}})
                   : std::nullopt;
    EXPECT_EQ(edit->tangents, tangents) << c.what;
  }
}

TEST(GraphEdit, HandleDragFollowsThePointerWithinItsSegment) {
  struct Case {
    const char* what;
    List<ParamKeyframe> rows;
    PlotMapping m;
    std::int32_t selected;
    std::int32_t handle;
    float x;
    float y;
    std::array<float, 4> start;
    std::array<float, 4> points;
  };
  const List<ParamKeyframe> rising{key_row(0, 0.0F), key_row(10, 10.0F)};
  const List<ParamKeyframe> three{key_row(0, 0.0F), key_row(10, 10.0F), key_row(20, 0.0F)};
  constexpr float third = 1.0F / 3.0F;
  const PlotMapping m = mapping(0, 10);
  const Case cases[] = {
      {"out handle of a linear segment to its middle",
       rising,
       m,
       0,
       0,
       144.0F,
       60.0F,
       {0, 0, 1, 1},
       {0.5F, 0.5F, 1, 1}},
      {"in handle of an ease-out segment keeps the out handle",
       {key_row(0, 0.0F, 0.0F, 2), key_row(10, 10.0F)},
       m,
       0,
       1,
       144.0F,
       60.0F,
       {third, 2 * third, 2 * third, 1},
       {third, 2 * third, 0.5F, 0.5F}},
      {"left of the selected keyframe clamps x to 0",
       three,
       mapping(0, 20),
       10,
       0,
       44.0F,
       60.0F,
       {0, 0, 1, 1},
       {0.0F, 0.5F, 1, 1}},
      {"right of the next keyframe clamps x to 1",
       three,
       mapping(0, 20),
       0,
       1,
       400.0F,
       60.0F,
       {0, 0, 1, 1},
       {0, 0, 1.0F, 0.5F}},
      {"far above a rising segment clamps y to 3", rising, m, 0, 0, 144.0F, -5000.0F, {0, 0, 1, 1}, {0.5F, 3.0F, 1, 1}},
      {"far above a falling segment clamps y to -2",
       three,
       mapping(0, 20),
       10,
       0,
       144.0F,
       -5000.0F,
       {0, 0, 1, 1},
       {0.0F, -2.0F, 1, 1}},
      {"equal values keep y at 0",
       {key_row(0, 5.0F), key_row(10, 5.0F)},
       m,
       0,
       0,
       144.0F,
       60.0F,
       {0, 0, 1, 1},
       {0.5F, 0.0F, 1, 1}},
      {"an infinite pointer clamps",
       rising,
       m,
       0,
       1,
       std::numeric_limits<float>::infinity(),
       60.0F,
       {0, 0, 1, 1},
       {0, 0, 1.0F, 0.5F}},
  };
  for (const Case& c : cases) {
    const Sequence sequence = rotation_clip(c.rows);
    std::optional<GraphHandleSession> session =
        begin_handle_drag(sequence, rotation_target(), c.m, c.selected, c.handle);
    ASSERT_TRUE(session) << c.what;
    EXPECT_EQ(session->start_points, c.start) << c.what;
    EXPECT_EQ(session->second, c.handle > 0);
    const std::optional<GraphGeometry> drawn = handle_drag_move(*session, sequence, c.x, c.y);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(session->points[i], c.points[i], 1e-5) << c.what << " " << i;
    EXPECT_TRUE(session->moved) << c.what;

    // Drawn with the selected keyframe as that bezier.
    ASSERT_TRUE(drawn) << c.what;
    ASSERT_TRUE(drawn->handles) << c.what;
    EXPECT_EQ(drawn->handles->start_tick, c.selected);
    EXPECT_NEAR(drawn->handles->x1, session->points[0], 1e-6) << c.what;
    EXPECT_NEAR(drawn->handles->y2, session->points[3], 1e-6) << c.what;

    const std::optional<GraphEdit> edit = handle_drag_commit(*session, sequence);
    ASSERT_TRUE(edit) << c.what;
    EXPECT_EQ(edit->easing, models::Easing::bezier(session->points)) << c.what;
    EXPECT_EQ(edit->from_tick, c.selected);
    EXPECT_EQ(edit->to_tick, c.selected);
    EXPECT_FALSE(edit->is_move);
  }
}

TEST(GraphEdit, HandleDragNeedsASegmentWithHandles) {
  struct Case {
    const char* what;
    List<ParamKeyframe> rows;
    std::int32_t selected;
  };
  const Case cases[] = {
      {"hold keyframe with a successor", {key_row(0, 0.0F, 0.0F, 8), key_row(10, 1.0F)}, 0},
      {"last keyframe", {key_row(0, 0.0F), key_row(10, 1.0F)}, 10},
      {"no keyframe at the tick", {key_row(0, 0.0F), key_row(10, 1.0F)}, 5},
      {"no selection", {key_row(0, 0.0F), key_row(10, 1.0F)}, -1},
      {"constant channel", {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(begin_handle_drag(rotation_clip(c.rows), rotation_target(), mapping(0, 10), c.selected, 0)) << c.what;
  }
}

TEST(GraphEdit, HandleDragPointsFollowEvenWhenNothingCanBeDrawn) {
  const Sequence sequence = rotation_clip({key_row(0, 0.0F), key_row(10, 10.0F)});
  std::optional<GraphHandleSession> session = begin_handle_drag(sequence, rotation_target(), mapping(0, 10), 0, 0);
  ASSERT_TRUE(session);
  EXPECT_FALSE(handle_drag_move(*session, preview_sequence({}), 144.0F, 60.0F));
  EXPECT_EQ(session->points, (std::array{0.5F, 0.5F, 1.0F, 1.0F}));
  EXPECT_TRUE(session->moved);
  EXPECT_FALSE(handle_drag_move(*session, sequence, kNaN, 60.0F));
  EXPECT_EQ(session->points, (std::array{0.5F, 0.5F, 1.0F, 1.0F}));
  EXPECT_FALSE(handle_drag_commit(*session, preview_sequence({})));
  EXPECT_FALSE(handle_drag_commit(*session, rotation_clip({key_row(1, 0.0F), key_row(10, 10.0F)})));
}

TEST(GraphEdit, HandleDragOnPositionCommitsBothComponentsAndTangents) {
  Clip clip = preview_clip("c", 0, 100);
  ParamKeyframe first = key_row(0, 0.0F, 7.0F);
  first.has_tangents = true;
  first.tangent_out_x = 0.25F;
  first.tangent_in_x = -0.25F;
  clip.kf_position = {first, key_row(10, 10.0F, 3.0F)};
  const Sequence sequence = one_clip(clip);
  std::optional<GraphHandleSession> session =
      begin_handle_drag(sequence, {.clip_id = "c", .key = "position"}, mapping(0, 10), 0, 0);
  ASSERT_TRUE(session);
  ASSERT_TRUE(handle_drag_move(*session, sequence, 144.0F, 60.0F));
  const std::optional<GraphEdit> edit = handle_drag_commit(*session, sequence);
  ASSERT_TRUE(edit);
  EXPECT_EQ(*edit, (GraphEdit{.param_key = "position",
                              .from_tick = 0,
                              .to_tick = 0,
                              .tangents = models::SpatialTangents{.out_t = {0.25F, 0.0F}, .in_t = {-0.25F, 0.0F}},
                              .easing = models::Easing::bezier(0.5F, 0.5F, 1.0F, 1.0F),
                              .value = models::ParamValue::vec2({0.0F, 7.0F}),
                              .is_move = false}));
}

}  // namespace
}  // namespace velmora::projection
