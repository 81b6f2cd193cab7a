#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "velmora/models/transition.hpp"

namespace velmora::models {
namespace {

TEST(Transition, MakeRaisesDurationToOneTick) {
  struct Case {
    std::int64_t given;
    std::int64_t stored;
  };
  const Case cases[] = {
      {0, 1}, {-5, 1},  {std::numeric_limits<std::int64_t>::min(), 1},
      {1, 1}, {24, 24}, {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()}};
  for (const auto& c : cases) {
    const Transition t = Transition::make(ClipId(3), ClipId(4), "wipe_up", c.given);
    EXPECT_EQ(t.duration, c.stored) << c.given;
    EXPECT_EQ(t.left, ClipId(3));
    EXPECT_EQ(t.right, ClipId(4));
    EXPECT_EQ(t.transition_id, "wipe_up");
  }
}

TEST(Transition, MakeCopiesAnyIdUnchecked) {
  std::string id = "not a transition";
  const Transition t = Transition::make(ClipId(1), ClipId(2), id, 10);
  id[0] = 'N';
  EXPECT_EQ(t.transition_id, "not a transition");
}

TEST(TransitionSpec, CatalogueInListOrder) {
  const std::pair<const char*, const char*> expected[] = {
      {"crossfade", "Cross Fade"},      {"dip_to_black", "Dip to Black"},
      {"dip_to_white", "Dip to White"}, {"wipe_left", "Wipe Left"},
      {"wipe_right", "Wipe Right"},     {"wipe_up", "Wipe Up"},
      {"wipe_down", "Wipe Down"},       {"slide", "Slide"},
  };
  const auto specs = transition_specs();
  ASSERT_EQ(specs.size(), std::size(expected));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].id, expected[i].first);
    EXPECT_EQ(specs[i].label, expected[i].second);
  }
}

TEST(TransitionSpec, LookupIsByExactId) {
  for (const auto& entry : transition_specs()) {
    const TransitionSpec* found = transition_spec(entry.id);
    ASSERT_NE(found, nullptr) << entry.id;
    EXPECT_EQ(found, &entry);
  }
  for (const char* miss : {"Wipe Up", "wipe_up ", " wipe_up", "Wipe_Up", "WIPE_UP", "wipe", "", "crossfade\n"}) {
    EXPECT_EQ(transition_spec(miss), nullptr) << '"' << miss << '"';
  }
}

}  // namespace
}  // namespace velmora::models
