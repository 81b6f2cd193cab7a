#include "velmora/engine/placement.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velmora::engine {
namespace {

TEST(ResolveInsertion, MidpointRuleOverTheTrack) {
  const std::vector<TickRange> clips = {{0, 10}, {10, 30}, {40, 41}};
  struct Case {
    std::int64_t tick;
    std::int64_t expected;
  };
  const Case cases[] = {
      {-50, 0},  // negative ticks count as 0: midpoint 5 lies after 0
      {4, 0},    // inside the first half of the first clip
      {5, 10},   // exactly at the midpoint: the next clip
      {19, 10},  // midpoint of [10, 30) is 20
      {20, 40},  // [40, 41) has midpoint 40 (half of 1 rounds toward zero)
      {40, 41},  // nothing qualifies: the largest end
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_insertion(clips, c.tick), c.expected) << "tick " << c.tick;
  EXPECT_EQ(resolve_insertion({}, 99), 0);
  EXPECT_EQ(insertion_index({}, 99), 0U);
  EXPECT_EQ(insertion_index(clips, 19), 1U);
  EXPECT_EQ(insertion_index(clips, 40), 3U);
}

TEST(ResolveInsertion, ExtremeRangesDoNotOverflow) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const std::vector<TickRange> clips = {{kMin, kMax}, {kMax - 2, kMax}};
  EXPECT_EQ(insertion_index(clips, 0), 1U);  // midpoint of the first is -1 (halved toward zero)
  EXPECT_EQ(resolve_insertion(clips, kMax), kMax);
}

TEST(PlanSequentialStarts, ItemsSkipOccupiedRanges) {
  const std::vector<TickRange> clips = {{10, 20}, {25, 40}};
  const std::vector<std::int64_t> lengths = {5, 0, 8};
  // 5 fits at [0,5); the 0-length item counts as 1 at 5; 8 from 6 hits [10,20)
  // and then [25,40) would not be hit from 20 ([20,28) overlaps 25): lands at 40.
  EXPECT_EQ(plan_sequential_starts(clips, -3, lengths), (std::vector<std::int64_t>{0, 5, 40}));
  EXPECT_EQ(plan_sequential_starts(clips, 12, std::vector<std::int64_t>{3}), (std::vector<std::int64_t>{20}));
  EXPECT_EQ(plan_sequential_starts({}, 7, std::vector<std::int64_t>{2, 2}), (std::vector<std::int64_t>{7, 9}));
}

TEST(PlanSequentialStarts, SaturatesInsteadOfWrapping) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const auto starts = plan_sequential_starts({}, kMax - 1, std::vector<std::int64_t>{10, 10});
  EXPECT_EQ(starts[0], kMax - 1);
  EXPECT_EQ(starts[1], kMax);
}

}  // namespace
}  // namespace velmora::engine
