#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/track.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

core::TimeRange span30(std::int64_t start, std::int64_t duration, core::Rational rate = k30) {
  return {{start, rate}, {duration, rate}};
}

Clip clip30(std::uint64_t id, std::int64_t start, std::int64_t duration, core::Rational rate = k30) {
  return Clip(ClipId(id), ClipSource::Media{MediaId(1), span30(0, duration, rate)}, span30(start, duration, rate));
}

Track track_with(std::vector<Clip> clips) {
  Track t = Track::make(TrackId(1), TrackKind::Video, "V1");
  for (Clip& c : clips) t.clips.emplace(c.id, std::move(c));
  return t;
}

std::vector<std::uint64_t> ids_of(const std::vector<const Clip*>& clips) {
  std::vector<std::uint64_t> out;
  for (const Clip* c : clips) out.push_back(c->id.value());
  return out;
}

TEST(Track, MakeGivesAnEmptyEnabledTrack) {
  const Track t = Track::make(TrackId(4), TrackKind::Audio, "Music");
  EXPECT_EQ(t.id, TrackId(4));
  EXPECT_EQ(t.kind, TrackKind::Audio);
  EXPECT_EQ(t.name, "Music");
  EXPECT_TRUE(t.enabled);
  EXPECT_FALSE(t.muted || t.locked || t.pinned || t.main || t.duck_source);
  EXPECT_TRUE(t.clips.empty());
  EXPECT_TRUE(t.transitions.empty());

  auto a = Track::create(TrackKind::Text, "T");
  auto b = Track::create(TrackKind::Text, "T");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->id, b->id);
}

TEST(Track, ClipsOrderedByStartThenId) {
  const Track t = track_with({clip30(7, 10, 5), clip30(9, 0, 5), clip30(3, 10, 5), clip30(5, -5, 5)});
  EXPECT_EQ(ids_of(t.clips_ordered()), (std::vector<std::uint64_t>{5, 9, 3, 7}));
  EXPECT_TRUE(Track::make(TrackId(2), TrackKind::Video, "").clips_ordered().empty());
}

TEST(Track, ClipAtIsHalfOpen) {
  const Track t = track_with({clip30(1, 0, 10), clip30(2, 10, 10), clip30(3, 30, 0)});
  struct Case {
    std::int64_t tick;
    std::optional<std::uint64_t> clip;
  };
  const Case cases[] = {{-1, std::nullopt}, {0, 1}, {9, 1}, {10, 2}, {19, 2}, {20, std::nullopt}, {30, std::nullopt}};
  for (const Case& c : cases) {
    auto found = t.clip_at({c.tick, k30});
    ASSERT_TRUE(found) << c.tick;
    if (c.clip) {
      ASSERT_NE(*found, nullptr) << c.tick;
      EXPECT_EQ((*found)->id.value(), *c.clip) << c.tick;
    } else {
      EXPECT_EQ(*found, nullptr) << c.tick;
    }
  }
}

TEST(Track, ClipAtRefusesAnotherRate) {
  const Track empty = Track::make(TrackId(1), TrackKind::Video, "");
  auto none = empty.clip_at({5, {25, 1}});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, nullptr);

  const Track t = track_with({clip30(1, 0, 10), clip30(2, 10, 10)});
  auto r = t.clip_at({5, {25, 1}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 30, den: 1 }");
  // 60/2 is not 30/1: rates are compared field by field.
  EXPECT_FALSE(t.clip_at({5, {60, 2}}));
}

TEST(Track, ContentEnd) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(Track::make(TrackId(1), TrackKind::Video, "").content_end(), 0);
  EXPECT_EQ(track_with({clip30(1, 0, 10), clip30(2, 40, 8)}).content_end(), 48);
  // Values read from a file may sum past the range: saturate, never wrap.
  EXPECT_EQ(track_with({clip30(1, max - 1, 10)}).content_end(), max);
}

TEST(Track, HasOverlap) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  const Track t = track_with({clip30(1, 0, 10), clip30(2, 40, 0), clip30(3, 50, -5), clip30(4, max - 5, 4)});
  struct Case {
    core::TimeRange range;
    std::optional<ClipId> ignore;
    bool overlaps;
  };
  const Case cases[] = {
      {span30(5, 10), std::nullopt, true},
      {span30(10, 10), std::nullopt, false},
      {span30(-5, 5), std::nullopt, false},
      {span30(-5, 6), std::nullopt, true},
      {span30(5, 10), ClipId(1), false},
      {span30(5, 0), std::nullopt, false},
      {span30(5, -3), std::nullopt, false},
      {span30(35, 10), std::nullopt, false},  // a clip without length is passed over
      {span30(45, 10), std::nullopt, false},  // as is one of negative length
      // The range's end lies past the i64 range and must not wrap.
      {span30(max - 2, 10), std::nullopt, true},
  };
  for (const Case& c : cases) {
    auto r = t.has_overlap(c.range, c.ignore);
    ASSERT_TRUE(r) << c.range.start.value;
    EXPECT_EQ(*r, c.overlaps) << c.range.start.value << "+" << c.range.duration.value;
  }
}

TEST(Track, HasOverlapTestsEveryRateEvenForEmptyRanges) {
  const Track t = track_with({clip30(1, 0, 10)});
  auto r = t.has_overlap(span30(100, 0, {25, 1}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ModelError::Kind::RateMismatch);
  // The ignored clip is not visited at all.
  auto ignored = t.has_overlap(span30(100, 5, {25, 1}), ClipId(1));
  ASSERT_TRUE(ignored);
  EXPECT_FALSE(*ignored);
}

TEST(Track, ClipsAbut) {
  struct Case {
    std::vector<Clip> clips;
    bool a_b;
    bool b_a;
  };
  std::vector<Case> cases;
  cases.push_back({{clip30(1, 0, 10), clip30(2, 10, 10)}, true, false});
  cases.push_back({{clip30(1, 0, 10), clip30(2, 11, 9)}, false, false});
  cases.push_back({{clip30(1, 0, 10)}, false, false});
  // Rates play no part.
  cases.push_back({{clip30(1, 0, 10), clip30(2, 10, 10, {25, 1})}, true, false});
  for (Case& c : cases) {
    const Track t = track_with(std::move(c.clips));
    EXPECT_EQ(t.clips_abut(ClipId(1), ClipId(2)), c.a_b);
    EXPECT_EQ(t.clips_abut(ClipId(2), ClipId(1)), c.b_a);
  }
}

TEST(Track, UpsertTransitionReplacesInPlace) {
  Track t = track_with({clip30(1, 0, 10), clip30(2, 10, 10), clip30(3, 20, 10)});
  t.upsert_transition(Transition::make(ClipId(1), ClipId(2), "crossfade", 4));
  t.upsert_transition(Transition::make(ClipId(2), ClipId(3), "slide", 4));
  t.upsert_transition(Transition::make(ClipId(1), ClipId(2), "wipe_left", 6));
  ASSERT_EQ(t.transitions.size(), 2U);
  EXPECT_EQ(t.transitions[0].transition_id, "wipe_left");
  EXPECT_EQ(t.transitions[0].duration, 6);
  EXPECT_EQ(t.transitions[1].transition_id, "slide");
  ASSERT_NE(t.transition_at(ClipId(2)), nullptr);
  EXPECT_EQ(t.transition_at(ClipId(2))->right, ClipId(3));
  EXPECT_EQ(t.transition_at(ClipId(3)), nullptr);
}

TEST(Track, PruneDeadTransitions) {
  Track t = track_with({clip30(1, 0, 10), clip30(2, 10, 10), clip30(3, 20, 10)});
  t.upsert_transition(Transition::make(ClipId(1), ClipId(2), "crossfade", 4));
  t.upsert_transition(Transition::make(ClipId(2), ClipId(3), "slide", 4));
  EXPECT_FALSE(t.prune_dead_transitions());
  EXPECT_EQ(t.transitions.size(), 2U);

  t.clip_mut(ClipId(2))->timeline.start.value = 12;  // the right clip moves away from clip 1
  t.clips.erase(ClipId(3));                          // and clip 3 is gone
  EXPECT_TRUE(t.prune_dead_transitions());
  EXPECT_TRUE(t.transitions.empty());
  EXPECT_FALSE(t.prune_dead_transitions());
}

TEST(Track, AcceptsContentByKind) {
  const ClipSource media = ClipSource::Media{MediaId(1), span30(0, 10)};
  const std::vector<ClipSource> generated = {
      ClipSource::Generated{Generator::Text{}},   ClipSource::Generated{Generator::SolidColor{}},
      ClipSource::Generated{Generator::Shape{}},  ClipSource::Generated{Generator::Sticker{"heart"}},
      ClipSource::Generated{Generator::Lottie{}}, ClipSource::Generated{Generator::Effect{}},
      ClipSource::Generated{Generator::Filter{}}, ClipSource::Generated{Generator::Adjustment{}},
  };
  // Columns: media, then the generators in the order above.
  struct Row {
    TrackKind kind;
    std::vector<bool> accepts;
  };
  const Row rows[] = {
      {TrackKind::Video, {true, false, false, false, false, false, false, false, false}},
      {TrackKind::Audio, {true, false, false, false, false, false, false, false, false}},
      {TrackKind::Text, {false, true, false, false, false, false, false, false, false}},
      {TrackKind::Sticker, {false, false, true, true, true, true, false, false, false}},
      {TrackKind::Effect, {false, false, false, false, false, false, true, false, false}},
      {TrackKind::Filter, {false, false, false, false, false, false, false, true, false}},
      {TrackKind::Adjustment, {false, false, false, false, false, false, false, false, true}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(accepts_content(row.kind, media), row.accepts[0]) << debug_name(row.kind);
    for (std::size_t i = 0; i < generated.size(); ++i) {
      EXPECT_EQ(accepts_content(row.kind, generated[i]), row.accepts[i + 1]) << debug_name(row.kind) << " " << i;
    }
  }
}

}  // namespace
}  // namespace velmora::models
