#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

class RetimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("retime", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    video = p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    text = p.timeline.add_track(Track::make(TrackId(2), TrackKind::Text, "T"));
  }

  // A media clip playing `source` placed at `start` for `length` ticks.
  ClipId place(std::uint64_t id, core::TimeRange source, std::int64_t start, std::int64_t length) {
    auto added =
        p.timeline.add_clip(video, Clip(ClipId(id), ClipSource::Media{MediaId(1), source}, span(start, length)));
    EXPECT_TRUE(added) << message_of(added);
    return ClipId(id);
  }
  const Clip& clip(ClipId id) { return *p.timeline.clip(id); }

  Project p;
  TrackId video, text;
};

TEST_F(RetimingTest, ConstantSpeedSetsTheLengthThatPlaysTheWholeSource) {
  struct Case {
    std::int32_t num, den;
    core::TimeRange source;
    core::Rational timeline_rate;
    std::int64_t expected;
    core::Rational stored;
  };
  // The speed is stored in lowest terms: n/n is exactly 1/1, which the file
  // leaves out, so a round trip gives back an equal clip.
  const Case cases[] = {
      {2, 1, span(0, 100), k24, 50, {2, 1}},
      {1, 2, span(0, 100), k24, 200, {1, 2}},
      {3, 1, span(0, 100), k24, 33, {3, 1}},                // truncated
      {3, 2, span(0, 100), k24, 66, {3, 2}},                // truncated, not 67
      {1000, 1, span(0, 10), k24, 1, {1000, 1}},            // never below one tick
      {1, 1, span(0, 100, {25, 1}), {50, 1}, 200, {1, 1}},  // source resampled to the timeline
      {1, 1, span(0, 100, {0, 1}), k24, 1, {1, 1}},         // unusable source rate: nothing to play
      {7, 7, span(0, 100), k24, 100, {1, 1}},
      {6, 4, span(0, 100), k24, 66, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.num << "/" << c.den << " source " << c.source.duration.value);
    auto created = Project::create("r", c.timeline_rate);
    ASSERT_TRUE(created);
    Project q = std::move(*created);
    const TrackId v = q.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    const core::TimeRange placed{{7, c.timeline_rate}, {100, c.timeline_rate}};
    ASSERT_TRUE(q.timeline.add_clip(v, Clip(ClipId(1), ClipSource::Media{MediaId(1), c.source}, placed)));

    ASSERT_TRUE(q.set_clip_speed(ClipId(1), c.num, c.den, false));
    const Clip& got = *q.timeline.clip(ClipId(1));
    EXPECT_EQ(got.timeline, (core::TimeRange{{7, c.timeline_rate}, {c.expected, c.timeline_rate}}));
    EXPECT_EQ(got.speed, c.stored);
    EXPECT_EQ(got.content.media()->source, c.source);
  }
}

TEST_F(RetimingTest, RampedLengthIsSourceOverMeanSpeedRounded) {
  struct Case {
    std::int32_t num, den;
    Param<float> curve;
    std::int64_t source;
    std::int64_t expected;
  };
  const Case cases[] = {
      {1, 1, Param<float>::constant(1.5F), 100, 67},   // rounded, where speed 3/2 truncates to 66
      {1, 1, Param<float>::constant(2.0F), 100, 50},   // like speed 2/1
      {1, 1, Param<float>::constant(4.0F), 10, 3},     // 2.5 rounds away from zero
      {1, 1, keyed({{0, 1.0F}, {1000, 3.0F}}), 100, 50},  // mean speed 2
      {3, 2, keyed({{0, 1.0F}, {1000, 3.0F}}), 100, 33},  // 100 / 3
      {1, 1, keyed({{500, 0.5F}}), 100, 200},            // one keyframe holds its value
      {1, 1, Param<float>::constant(100.0F), 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curve.debug());
    Project q = p;
    const TrackId v = video;
    ASSERT_TRUE(q.timeline.add_clip(v, Clip(ClipId(1), ClipSource::Media{MediaId(1), span(0, c.source)}, span(0, 5))));
    ASSERT_TRUE(q.set_clip_speed(ClipId(1), c.num, c.den, false));
    ASSERT_TRUE(q.set_clip_speed_curve(ClipId(1), c.curve));
    EXPECT_EQ(q.timeline.clip(ClipId(1))->timeline.duration.value, c.expected);
    EXPECT_EQ(q.timeline.clip(ClipId(1))->speed_curve, c.curve);
  }
}

TEST_F(RetimingTest, SpeedUsesTheCurrentRampAndClearingItGivesTheFlatLength) {
  const ClipId c = place(1, span(0, 100), 0, 100);
  ASSERT_TRUE(p.set_clip_speed_curve(c, Param<float>::constant(2.0F)));
  ASSERT_TRUE(p.set_clip_speed(c, 1, 2, false));
  EXPECT_EQ(clip(c).timeline.duration.value, 100);  // 100 / (0.5 x 2)

  ASSERT_TRUE(p.set_clip_speed_curve(c, std::nullopt));
  EXPECT_EQ(clip(c).speed_curve, Param<float>::constant(1.0F));
  EXPECT_EQ(clip(c).timeline.duration.value, 200);
}

TEST_F(RetimingTest, ReversingKeepsTheLength) {
  const ClipId c = place(1, span(0, 100), 10, 100);
  ASSERT_TRUE(p.set_clip_speed(c, 1, 1, true));
  EXPECT_TRUE(clip(c).reversed);
  EXPECT_EQ(clip(c).timeline, span(10, 100));
  ASSERT_TRUE(p.set_clip_speed(c, 1, 1, false));
  EXPECT_FALSE(clip(c).reversed);
}

TEST_F(RetimingTest, GrowingIntoTheNextClipIsRefusedEndingOnItIsNot) {
  const ClipId c = place(1, span(0, 100), 0, 100);
  place(2, span(0, 10), 150, 10);
  const Project before = p;
  auto refused = p.set_clip_speed(c, 1, 2, true);  // 200 ticks reach past 150
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), ModelError(model_error::Overlap{video}));
  auto ramp_refused = p.set_clip_speed_curve(c, Param<float>::constant(0.5F));
  ASSERT_FALSE(ramp_refused);
  EXPECT_EQ(ramp_refused.error(), ModelError(model_error::Overlap{video}));
  EXPECT_EQ(p, before);

  ASSERT_TRUE(p.set_clip_speed(c, 2, 3, false));  // exactly 150
  EXPECT_EQ(clip(c).timeline, span(0, 150));
}

TEST_F(RetimingTest, SpeedRefusalsComeInOrder) {
  const ClipId media = place(1, span(0, 100), 0, 100);
  place(2, span(0, 100), 200, 100);
  p.timeline.clip_mut(ClipId(2))->freeze_frame = true;
  ASSERT_TRUE(p.timeline.add_clip(text, Clip(ClipId(3), ClipSource::Generated{Generator{}}, span(0, 10))));
  const Project before = p;

  struct Case {
    std::uint64_t clip;
    std::int32_t num, den;
    std::string expected;
  };
  const Case cases[] = {
      {1, 0, 1, "invalid parameter: speed must be positive"},
      {1, 1, 0, "invalid parameter: speed must be positive"},
      {1, -1, 1, "invalid parameter: speed must be positive"},
      {99, 0, 1, "invalid parameter: speed must be positive"},  // before the lookup
      {99, 1, 1, "unknown clip: ClipId#99"},
      {2, 2, 1, "invalid parameter: freeze-frame clips cannot be retimed"},
      {3, 2, 1, "invalid parameter: speed requires a media-backed clip"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_of(p.set_clip_speed(ClipId(c.clip), c.num, c.den, true)), c.expected);
  }
  EXPECT_EQ(p, before);
  EXPECT_TRUE(p.set_clip_speed(media, 2, 1, false));
}

TEST_F(RetimingTest, SpeedCurveIsCheckedBeforeTheClip) {
  place(1, span(0, 100), 0, 100);
  place(2, span(0, 100), 200, 100);
  p.timeline.clip_mut(ClipId(2))->freeze_frame = true;
  ASSERT_TRUE(p.timeline.add_clip(text, Clip(ClipId(3), ClipSource::Generated{Generator{}}, span(0, 10))));
  const Project before = p;
  const float nan = std::numeric_limits<float>::quiet_NaN();

  struct Case {
    std::uint64_t clip;
    std::optional<Param<float>> curve;
    std::string expected;
  };
  const Case cases[] = {
      {99, Param<float>::keyframed({}), "invalid parameter: keyframed param with no keyframes"},
      {99, keyed({{500, 1.0F}, {500, 2.0F}}), "invalid parameter: keyframes must be strictly sorted by tick"},
      {99, keyed({{0, 1.0F}, {1001, 2.0F}}), "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
      {99, keyed({{-1, 1.0F}, {1000, 2.0F}}), "invalid parameter: speed ramp keyframe tick -1 is outside 0..=1000"},
      {99, Param<float>::constant(0.04F), "invalid parameter: speed ramp value 0.04 must be within 0.05..=100"},
      {99, keyed({{0, 1.0F}, {1000, 100.5F}}), "invalid parameter: speed ramp value 100.5 must be within 0.05..=100"},
      {99, Param<float>::constant(nan), "invalid parameter: speed ramp value NaN must be within 0.05..=100"},
      {99, Param<float>::constant(0.05F), "unknown clip: ClipId#99"},
      {99, std::nullopt, "unknown clip: ClipId#99"},
      {2, keyed({{0, 0.05F}, {1000, 100.0F}}), "invalid parameter: freeze-frame clips cannot use speed curves"},
      {3, std::nullopt, "invalid parameter: speed ramps require a media-backed clip"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_of(p.set_clip_speed_curve(ClipId(c.clip), c.curve)), c.expected);
  }
  EXPECT_EQ(p, before);
  EXPECT_TRUE(p.set_clip_speed_curve(ClipId(1), keyed({{0, 0.05F}, {1000, 100.0F}})));
}

TEST_F(RetimingTest, StaleIndexEntryIsAnUnknownClip) {
  p.timeline.clip_index.emplace(ClipId(5), TrackId(77));
  EXPECT_EQ(message_of(p.set_clip_speed(ClipId(5), 2, 1, false)), "unknown clip: ClipId#5");
  EXPECT_EQ(message_of(p.set_clip_speed_curve(ClipId(5), std::nullopt)), "unknown clip: ClipId#5");
}

// A project file may hold a speed with a zero part: it is refused wherever it
// would be divided by, never divided by.
TEST_F(RetimingTest, StoredSpeedWithAZeroPartIsAnError) {
  const ClipId c = place(1, span(0, 100), 0, 100);
  for (const core::Rational bad : {core::Rational{0, 1}, core::Rational{1, 0}, core::Rational{0, 0}}) {
    SCOPED_TRACE(bad.debug());
    p.timeline.clip_mut(c)->speed = bad;
    const Project before = p;
    EXPECT_EQ(message_of(p.set_clip_speed_curve(c, std::nullopt)), "invalid parameter: speed must be positive");
    EXPECT_EQ(message_of(p.set_clip_speed_curve(c, Param<float>::constant(2.0F))),
              "invalid parameter: speed must be positive");
    EXPECT_EQ(p, before);
    EXPECT_EQ(message_of(clip(c).source_time_at({5, k24})), "invalid parameter: speed must be positive");
  }
  ASSERT_TRUE(p.set_clip_speed(c, 2, 1, false));  // a fresh speed repairs it
  EXPECT_EQ(clip(c).timeline.duration.value, 50);
}

TEST_F(RetimingTest, HugeStoredValuesSaturateOrRefuseInsteadOfWrapping) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const ClipId c = place(1, span(0, kMax), 0, 10);
  ASSERT_TRUE(p.set_clip_speed(c, 1, 2, false));
  EXPECT_EQ(clip(c).timeline.duration.value, kMax);  // n x 2 saturates
  ASSERT_TRUE(p.set_clip_speed_curve(c, Param<float>::constant(0.05F)));
  EXPECT_EQ(clip(c).timeline.duration.value, kMax);

  // Starting at 10, that length would end past the last tick.
  const ClipId late = ClipId(2);
  auto created = Project::create("late", k24);
  ASSERT_TRUE(created);
  Project q = std::move(*created);
  const TrackId v = q.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
  ASSERT_TRUE(q.timeline.add_clip(v, Clip(late, ClipSource::Media{MediaId(1), span(0, kMax)}, span(10, 10))));
  const Project before = q;
  EXPECT_EQ(message_of(q.set_clip_speed(late, 1, 1, false)), "time arithmetic overflow");
  EXPECT_EQ(q, before);
}

TEST_F(RetimingTest, RetimingLeavesADeadTransitionInPlace) {
  const ClipId a = place(1, span(0, 100), 0, 100);
  place(2, span(0, 100), 100, 100);
  ASSERT_TRUE(p.add_transition(a, "crossfade"));
  ASSERT_TRUE(p.set_clip_speed(a, 2, 1, false));
  ASSERT_EQ(p.timeline.track(video)->transitions.size(), 1U);
  EXPECT_TRUE(p.timeline.track_mut(video)->prune_dead_transitions());
}

}  // namespace
}  // namespace velmora::models
