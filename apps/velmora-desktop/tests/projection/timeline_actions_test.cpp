#include "projection/timeline_actions.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velmora::projection::timeline {
namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

struct RangeCase {
  const char* name;
  PlayRange before;
  std::int32_t playhead;
  bool mark_in;  // else the out-point
  PlayRange after;
};

TEST(TimelineRange, MarkingKeepsTheRangeOrdered) {
  const RangeCase cases[] = {
      {"in on empty", {-1, -1}, 10, true, {10, -1}},
      {"in before out keeps out", {-1, 50}, 10, true, {10, 50}},
      {"in at out clears out", {5, 50}, 50, true, {50, -1}},
      {"in after out clears out", {5, 50}, 60, true, {60, -1}},
      {"out at tick 0 changes nothing", {5, 50}, 0, false, {5, 50}},
      {"out after in keeps in", {5, -1}, 40, false, {5, 40}},
      {"out at in clears in", {40, -1}, 40, false, {-1, 40}},
      {"out before in clears in", {40, 90}, 20, false, {-1, 20}},
  };
  for (const auto& c : cases) {
    const PlayRange got = c.mark_in ? with_range_in(c.before, c.playhead) : with_range_out(c.before, c.playhead);
    EXPECT_EQ(got, c.after) << c.name;
  }
}

TEST(TimelineRange, BoundsFollowAnActiveRangeOnly) {
  EXPECT_FALSE(range_active({-1, 50}));  // a lone out-point
  EXPECT_FALSE(range_active({50, 50}));
  EXPECT_TRUE(range_active({0, 1}));
  EXPECT_EQ(play_start_bound({-1, 50}), 0);
  EXPECT_EQ(play_end_bound({-1, 50}, 300), 300);
  EXPECT_EQ(play_start_bound({20, 50}), 20);
  EXPECT_EQ(play_end_bound({20, 50}, 300), 50);
  EXPECT_EQ(play_end_bound({50, 900}, 300), 300);  // out-point beyond the end
}

TEST(TimelineTransport, ShuttleDoublesUpToEightInItsDirection) {
  struct Case {
    bool playing;
    std::int32_t rate;
    bool forward;
    std::int32_t expected;
  };
  const Case cases[] = {
      {false, 1, true, 1},   {true, 1, true, 2},   {true, 2, true, 4},     {true, 4, true, 8},
      {true, 8, true, 8},    {true, -4, true, 1},  {false, -1, false, -1}, {true, -1, false, -2},
      {true, -8, false, -8}, {true, 8, false, -1}, {false, 4, true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shuttle_rate(c.playing, c.rate, c.forward), c.expected) << c.playing << " " << c.rate << " " << c.forward;
  }
}

TEST(TimelineTransport, SteppingStaysWithinTheSequence) {
  EXPECT_EQ(stepped_playhead(2, -5, 100), 0);
  EXPECT_EQ(stepped_playhead(98, 10, 100), 100);
  EXPECT_EQ(stepped_playhead(50, 1, 100), 51);
  EXPECT_EQ(stepped_playhead(kMaxInt - 1, 10, kMaxInt), kMaxInt);  // saturates, no wrap
  EXPECT_EQ(stepped_playhead(10, 5, 0), 0);                        // empty sequence
}

TEST(TimelineZoom, ScaleIsLogarithmicAndClamped) {
  EXPECT_NEAR(zoom_position(0.05F, 0.05F, 40.0F), 0.0F, 1e-4F);
  EXPECT_NEAR(zoom_position(40.0F, 0.05F, 40.0F), 100.0F, 1e-4F);
  EXPECT_NEAR(zoom_position(3.0F, 0.05F, 40.0F), 61.25F, 0.01F);
  EXPECT_NEAR(zoom_stepped(3.0F, 8.0F, 0.05F, 40.0F) / 3.0F, std::pow(800.0F, 0.08F), 1e-3F);
  EXPECT_NEAR(zoom_stepped(40.0F, 8.0F, 0.05F, 40.0F), 40.0F, 1e-4F);
  EXPECT_NEAR(zoom_stepped(0.05F, -8.0F, 0.05F, 40.0F), 0.05F, 1e-6F);
  EXPECT_EQ(clamp_zoom(100.0F, 0.05F, 40.0F), 40.0F);
  EXPECT_EQ(clamp_zoom(0.0F, 0.05F, 40.0F), 0.05F);
}

TEST(TimelineZoom, AnchorIsThePlayheadOnScreenElseTheCentre) {
  EXPECT_DOUBLE_EQ(zoom_anchor_tick(100, 2.0F, 0.0, 500.0), 100.0);
  // Playhead at x 1000, off a 500 px view: the centre tick (250 - 0) / 2.
  EXPECT_DOUBLE_EQ(zoom_anchor_tick(500, 2.0F, 0.0, 500.0), 125.0);
  // Scrolled by -300: centre tick (250 + 300) / 2.
  EXPECT_DOUBLE_EQ(zoom_anchor_tick(0, 2.0F, -300.0, 500.0), 275.0);
  // Keeps the anchor's screen x: tick 100 at 2 px (x 0 with offset -200) stays at x 0 at 4 px.
  EXPECT_DOUBLE_EQ(anchored_viewport_x(-200.0, 100.0, 2.0F, 4.0F), -400.0);
  // Zooming out near the start never scrolls before tick 0.
  EXPECT_DOUBLE_EQ(anchored_viewport_x(-10.0, 100.0, 2.0F, 1.0F), 0.0);
}

TEST(TimelineZoom, FitUsesFivePercentMargin) {
  EXPECT_FLOAT_EQ(fit_zoom(1000, 1050.0, 0.05F, 40.0F), 1.0F);
  EXPECT_FLOAT_EQ(fit_zoom(0, 1050.0, 0.05F, 40.0F), kDefaultZoom);
  EXPECT_FLOAT_EQ(fit_zoom(1000, 0.0, 0.05F, 40.0F), kDefaultZoom);
  EXPECT_FLOAT_EQ(fit_zoom(1, 100000.0, 0.05F, 40.0F), 40.0F);
  EXPECT_FLOAT_EQ(fit_zoom(kMaxInt, 10.0, 0.05F, 40.0F), 0.05F);
}

TEST(TimelineLayout, LaneHeightsAndContentWidth) {
  EXPECT_EQ(lane_height(0), 45.0);
  EXPECT_EQ(lane_height(1), 60.0);
  EXPECT_EQ(lane_height(2), 80.0);
  EXPECT_EQ(lane_height(5), 60.0);
  EXPECT_FLOAT_EQ(content_width(0, 24, 1, 3.0F), 360.0F);
  EXPECT_NEAR(content_width(240, 30000, 1001, 2.0F), 2.0 * (240.0 + 150000.0 / 1001.0), 1e-3);
  EXPECT_FLOAT_EQ(content_width(100, 30, 0, 2.0F), 200.0F);  // no usable rate: no tail
}

TEST(TimelineClock, TimerStepsFollowTheContract) {
  using K = ClockStep::Kind;
  struct Case {
    const char* name;
    ClockInput in;
    ClockStep expected;
  };
  const Case cases[] = {
      {"scrubbed", {.playhead = 40, .last_frame = 30, .next_frame = 31, .end_bound = 100}, {K::Restart, 40}},
      {"advance", {.playhead = 30, .last_frame = 30, .next_frame = 35, .end_bound = 100}, {K::Advance, 35}},
      {"stop at end", {.playhead = 98, .last_frame = 98, .next_frame = 104, .end_bound = 100}, {K::Stop, 100}},
      {"loop to start",
       {.playhead = 98, .last_frame = 98, .next_frame = 100, .loop = true, .start_bound = 20, .end_bound = 100},
       {K::Loop, 20}},
      {"loop with empty range stops",
       {.playhead = 98, .last_frame = 98, .next_frame = 100, .loop = true, .start_bound = 100, .end_bound = 100},
       {K::Stop, 100}},
      {"reverse stops at start",
       {.playhead = 3, .last_frame = 3, .next_frame = -2, .play_rate = -2, .end_bound = 100},
       {K::Stop, 0}},
      {"reverse loops to end",
       {.playhead = 3, .last_frame = 3, .next_frame = 0, .play_rate = -1, .loop = true, .end_bound = 100},
       {K::Loop, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(playback_clock_step(c.in), c.expected) << c.name;
}

TEST(TimelineSelection, SplitOnlyStrictlyInsideTheClip) {
  EXPECT_FALSE(can_split_at(false, 10, 20, 15));
  EXPECT_FALSE(can_split_at(true, 10, 20, 10));  // first tick
  EXPECT_TRUE(can_split_at(true, 10, 20, 11));
  EXPECT_TRUE(can_split_at(true, 10, 20, 29));
  EXPECT_FALSE(can_split_at(true, 10, 20, 30));                   // tick after the last frame
  EXPECT_TRUE(can_split_at(true, kMaxInt - 5, 10, kMaxInt - 1));  // end computed in 64 bits
}

TEST(TimelineSelection, PruneComparesCountClipAndTrack) {
  EXPECT_FALSE(selection_prune_changes(3, 3, false, false));
  EXPECT_TRUE(selection_prune_changes(2, 3, false, false));
  EXPECT_TRUE(selection_prune_changes(3, 3, true, false));
  EXPECT_TRUE(selection_prune_changes(3, 3, false, true));
}

}  // namespace
}  // namespace velmora::projection::timeline
