#include <gtest/gtest.h>

#include "shell/playback_clock.hpp"

namespace velmora::shell {
namespace {

TEST(PlaybackClock, Begin) {
  EXPECT_EQ(clock_begin(false, 5, 5), ClockStart::idle);
  EXPECT_EQ(clock_begin(false, 9, 5), ClockStart::idle);
  EXPECT_EQ(clock_begin(true, 5, 5), ClockStart::advance);
  // a seek during playback restarts from the new frame
  EXPECT_EQ(clock_begin(true, 40, 5), ClockStart::restart);
}

TEST(PlaybackClock, Resolve) {
  struct Case {
    const char* name;
    int target;
    int rate;
    ClockBounds bounds;
    ClockStep expected;
  };
  const Case cases[] = {
      {"forward inside", 15, 1, {10, 20, false}, {15, false, true, false}},
      {"forward at end loops", 20, 1, {10, 20, true}, {10, true, false, false}},
      {"forward past end loops", 27, 4, {10, 20, true}, {10, true, false, false}},
      {"forward at end stops", 20, 1, {10, 20, false}, {20, false, true, true}},
      {"loop without span stops", 20, 1, {20, 20, true}, {20, false, true, true}},
      {"reverse inside", 12, -1, {10, 20, true}, {12, false, true, false}},
      {"reverse at start loops", 10, -1, {10, 20, true}, {20, true, false, false}},
      {"reverse past start stops", 3, -2, {10, 20, false}, {10, false, true, true}},
      {"reverse ignores the end bound", 25, -1, {10, 20, false}, {25, false, true, false}},
      {"rate zero counts as forward", 20, 0, {0, 20, false}, {20, false, true, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clock_resolve(c.target, c.rate, c.bounds), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace velmora::shell
