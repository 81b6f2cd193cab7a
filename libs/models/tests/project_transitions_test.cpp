#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

ClipSource content_for(TrackKind kind) {
  switch (kind) {
    case TrackKind::Video:
    case TrackKind::Audio: return ClipSource::Media{MediaId(1), span(0, 100)};
    case TrackKind::Text: return ClipSource::Generated{Generator{}};
    case TrackKind::Sticker: return ClipSource::Generated{Generator{Generator::Sticker{"heart"}}};
    case TrackKind::Effect: return ClipSource::Generated{Generator{Generator::Effect{}}};
    case TrackKind::Filter: return ClipSource::Generated{Generator{Generator::Filter{}}};
    case TrackKind::Adjustment: return ClipSource::Generated{Generator{Generator::Adjustment{}}};
  }
  return ClipSource::Generated{Generator{}};
}

class TransitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("cuts", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    video = p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    // Three clips: [0, 10) [10, 20) [21, 30): one cut, then a one-tick gap.
    put(video, 1, 0, 10);
    put(video, 2, 10, 10);
    put(video, 3, 21, 9);
  }

  void put(TrackId track, std::uint64_t id, std::int64_t start, std::int64_t length) {
    const TrackKind kind = p.timeline.track(track)->kind;
    auto added = p.timeline.add_clip(track, Clip(ClipId(id), content_for(kind), span(start, length)));
    ASSERT_TRUE(added) << message_of(added);
  }
  const std::vector<Transition>& list(TrackId track) { return p.timeline.track(track)->transitions; }

  Project p;
  TrackId video;
};

TEST_F(TransitionsTest, AddJoinsTheClipThatStartsWhereTheLeftEnds) {
  ASSERT_TRUE(p.add_transition(ClipId(1), "dip_to_white"));
  ASSERT_EQ(list(video).size(), 1U);
  EXPECT_EQ(list(video)[0], (Transition{ClipId(1), ClipId(2), "dip_to_white", 24}));
}

TEST_F(TransitionsTest, AddRefusalsComeInOrder) {
  const TrackId audio = p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
  put(audio, 10, 0, 10);
  put(audio, 11, 10, 10);
  p.timeline.clip_index.emplace(ClipId(50), TrackId(77));  // a stale entry
  const Project before = p;

  struct Case {
    std::uint64_t left;
    std::string id;
    std::string expected;
  };
  const Case cases[] = {
      {99, "Crossfade", "invalid parameter: unknown transition 'Crossfade'"},  // the id before the clip
      {1, "", "invalid parameter: unknown transition ''"},
      {99, "crossfade", "unknown clip: ClipId#99"},
      {50, "crossfade", "unknown clip: ClipId#50"},
      {10, "crossfade", "invalid parameter: transitions aren't supported on Audio lanes"},  // even abutting
      {2, "slide", "invalid parameter: clip has no abutting clip to its right"},            // one-tick gap
      {3, "slide", "invalid parameter: clip has no abutting clip to its right"},            // last clip
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(p.add_transition(ClipId(c.left), c.id)), c.expected);
  EXPECT_EQ(p, before);
}

TEST_F(TransitionsTest, OnlyVideoTextAndStickerLanesCarryTransitions) {
  const struct {
    TrackKind kind;
    std::string expected;
  } cases[] = {
      {TrackKind::Text, "ok"},
      {TrackKind::Sticker, "ok"},
      {TrackKind::Audio, "invalid parameter: transitions aren't supported on Audio lanes"},
      {TrackKind::Effect, "invalid parameter: transitions aren't supported on Effect lanes"},
      {TrackKind::Filter, "invalid parameter: transitions aren't supported on Filter lanes"},
      {TrackKind::Adjustment, "invalid parameter: transitions aren't supported on Adjustment lanes"},
  };
  std::uint64_t next = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(debug_name(c.kind)));
    const TrackId lane = p.timeline.add_track(Track::make(TrackId(next), c.kind, "L"));
    const std::uint64_t left = next;
    put(lane, left, 0, 5);
    put(lane, left + 1, 5, 5);
    next += 2;
    EXPECT_EQ(message_of(p.add_transition(ClipId(left), "wipe_up")), c.expected);
    EXPECT_EQ(list(lane).size(), c.expected == "ok" ? 1U : 0U);
  }
}

TEST_F(TransitionsTest, AddingAtACutWithATransitionReplacesItInPlace) {
  put(video, 4, 30, 10);
  ASSERT_TRUE(p.add_transition(ClipId(3), "slide"));
  ASSERT_TRUE(p.add_transition(ClipId(1), "crossfade"));
  ASSERT_TRUE(p.set_transition_duration(ClipId(1), 40));
  ASSERT_TRUE(p.add_transition(ClipId(1), "wipe_left"));
  ASSERT_EQ(list(video).size(), 2U);
  EXPECT_EQ(list(video)[0].transition_id, "slide");
  EXPECT_EQ(list(video)[1], (Transition{ClipId(1), ClipId(2), "wipe_left", 24}));
}

TEST_F(TransitionsTest, AnEmptyClipAtTheCutLosesToOneWithFrames) {
  put(video, 9, 10, 0);  // zero length, starts on the cut like clip 2
  ASSERT_TRUE(p.add_transition(ClipId(1), "crossfade"));
  EXPECT_EQ(list(video)[0].right, ClipId(2));
}

TEST_F(TransitionsTest, DurationIsAtLeastOneTickWithoutUpperBound) {
  ASSERT_TRUE(p.add_transition(ClipId(1), "crossfade"));
  for (const auto& [given, stored] : {std::pair<std::int64_t, std::int64_t>{0, 1},
                                      {-5, 1},
                                      {100000, 100000},
                                      {std::numeric_limits<std::int64_t>::min(), 1}}) {
    ASSERT_TRUE(p.set_transition_duration(ClipId(1), given));
    EXPECT_EQ(list(video)[0].duration, stored);
  }
}

TEST_F(TransitionsTest, RemoveAndSetNeedATransitionAtTheJunction) {
  put(video, 4, 30, 10);
  ASSERT_TRUE(p.add_transition(ClipId(1), "crossfade"));
  ASSERT_TRUE(p.add_transition(ClipId(3), "slide"));
  const Project before = p;
  EXPECT_EQ(message_of(p.remove_transition(ClipId(2))),
            "invalid parameter: clip has no transition at its right junction");
  EXPECT_EQ(message_of(p.set_transition_duration(ClipId(2), 5)),
            "invalid parameter: clip has no transition at its right junction");
  EXPECT_EQ(message_of(p.remove_transition(ClipId(99))), "unknown clip: ClipId#99");
  EXPECT_EQ(message_of(p.set_transition_duration(ClipId(99), 5)), "unknown clip: ClipId#99");
  EXPECT_EQ(p, before);

  ASSERT_TRUE(p.remove_transition(ClipId(1)));
  ASSERT_EQ(list(video).size(), 1U);
  EXPECT_EQ(list(video)[0].left, ClipId(3));
}

}  // namespace
}  // namespace velmora::models
