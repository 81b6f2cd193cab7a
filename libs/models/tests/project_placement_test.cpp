#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using core::Rational;
using core::RationalTime;
using core::TimeRange;

std::string rate_text(Rational expected, Rational got) {
  return fmt::format("rate mismatch: expected {}, got {}", expected.debug(), got.debug());
}

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("edits", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    video = track(TrackKind::Video);
    video2 = track(TrackKind::Video);
    audio = track(TrackKind::Audio);
    text = track(TrackKind::Text);
    film = media(k24, 240, false);
    still = media(k24, 1, true);
  }

  TrackId track(TrackKind kind) {
    auto t = Track::create(kind, "");
    EXPECT_TRUE(t);
    return p.timeline.add_track(std::move(*t));
  }

  MediaId media(Rational rate, std::int64_t frames, bool image) {
    auto id = MediaId::next();
    EXPECT_TRUE(id);
    return p.add_media(MediaSource{*id, "/m/file", 1920, 1080, rate, {frames, rate}, true, image});
  }

  // A clip of `film` playing frames [0, length) from `start` on `on`.
  ClipId put(TrackId on, std::int64_t start, std::int64_t length) {
    auto id = p.add_clip(on, film, span(0, length), at(start));
    EXPECT_TRUE(id) << error_of(id);
    return id.value_or(ClipId());
  }

  ClipId put_text(std::int64_t start, std::int64_t length) {
    auto c = Clip::new_generated(Generator::Text{"hi", {}}, span(start, length));
    EXPECT_TRUE(c);
    auto id = p.timeline.add_clip(text, std::move(*c));
    EXPECT_TRUE(id);
    return id.value_or(ClipId());
  }

  // (start, duration) of every clip of the track in time order.
  std::vector<std::pair<std::int64_t, std::int64_t>> layout(TrackId of) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const Clip* c : p.timeline.track(of)->clips_ordered()) {
      out.emplace_back(c->timeline.start.value, c->timeline.duration.value);
    }
    return out;
  }

  Project p;
  TrackId video, video2, audio, text;
  MediaId film, still;
};

using Layout = std::vector<std::pair<std::int64_t, std::int64_t>>;

// A refusal: the operation, run on the fixture's project, and its exact text.
struct PlacementRefusal {
  std::string name;
  std::function<std::string(PlacementTest&)> run;
  std::function<std::string(PlacementTest&)> message;
};

// Runs each case on the fixture and checks the text and that nothing changed.
void expect_placement_refusals(PlacementTest& f, Project& p, const std::vector<PlacementRefusal>& cases) {
  for (const PlacementRefusal& r : cases) {
    SCOPED_TRACE(r.name);
    const Project before = p;
    const std::string expected = r.message(f);
    EXPECT_EQ(r.run(f), expected);
    EXPECT_EQ(p, before);
  }
}

// ---- lookup and add ----

TEST_F(PlacementTest, AddClipMakesADefaultMediaClip) {
  const auto id = p.add_clip(video, film, span(5, 20), at(12));
  ASSERT_TRUE(id) << error_of(id);
  ASSERT_NE(p.clip(*id), nullptr);
  EXPECT_EQ(*p.clip(*id), Clip(*id, ClipSource::Media{film, span(5, 20)}, span(12, 20)));
  EXPECT_EQ(p.timeline.track_of(*id), video);
  EXPECT_EQ(p.clip(ClipId(kMax)), nullptr);
}

TEST_F(PlacementTest, AddClipRefusals) {
  put(video, 100, 10);
  const MediaId missing(std::numeric_limits<std::uint64_t>::max() - 7);
  const TrackId no_track(std::numeric_limits<std::uint64_t>::max() - 3);
  using F = PlacementTest;
  const std::vector<PlacementRefusal> cases = {
      {"unknown media", [&](F&) { return error_of(p.add_clip(video, missing, span(0, 5), at(0))); },
       [&](F&) { return fmt::format("unknown media: {}", missing); }},
      // The source's rate is tested before the start's, even when both are off.
      {"source rate", [&](F&) { return error_of(p.add_clip(video, film, span(0, 5, k25), at(0, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"start rate", [&](F&) { return error_of(p.add_clip(video, film, span(0, 5), at(0, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"negative start", [&](F&) { return error_of(p.add_clip(video, film, span(0, 5), at(-1))); },
       [](F&) { return kInvalidRange; }},
      {"empty source", [&](F&) { return error_of(p.add_clip(video, film, span(0, 0), at(0))); },
       [](F&) { return kInvalidRange; }},
      {"negative source start", [&](F&) { return error_of(p.add_clip(video, film, span(-1, 5), at(0))); },
       [](F&) { return kOutOfBounds; }},
      {"source past the end", [&](F&) { return error_of(p.add_clip(video, film, span(200, 41), at(0))); },
       [](F&) { return kOutOfBounds; }},
      {"image negative source", [&](F&) { return error_of(p.add_clip(video, still, span(-1, 5), at(0))); },
       [](F&) { return kOutOfBounds; }},
      {"unknown track", [&](F&) { return error_of(p.add_clip(no_track, film, span(0, 5), at(0))); },
       [&](F&) { return fmt::format("unknown track: {}", no_track); }},
      {"text track", [&](F&) { return error_of(p.add_clip(text, film, span(0, 5), at(0))); },
       [&](F&) { return fmt::format("track {} (Text) cannot hold this clip", text); }},
      {"overlap", [&](F&) { return error_of(p.add_clip(video, film, span(0, 5), at(96))); },
       [&](F&) { return fmt::format("clip overlaps an existing clip on {}", video); }},
      {"overlap at the last tick", [&](F&) { return error_of(p.add_clip(video, film, span(0, 5), at(109))); },
       [&](F&) { return fmt::format("clip overlaps an existing clip on {}", video); }},
  };
  expect_placement_refusals(*this, p, cases);
}

TEST_F(PlacementTest, AddClipSourceBounds) {
  // Ending exactly at the media's end is allowed; abutting clips do not overlap.
  EXPECT_TRUE(p.add_clip(video, film, span(200, 40), at(0)));
  EXPECT_TRUE(p.add_clip(video, film, span(0, 10), at(40)));
  // A still image has no upper bound.
  const auto id = p.add_clip(video2, still, span(0, 500), at(0));
  ASSERT_TRUE(id);
  EXPECT_EQ(p.clip(*id)->timeline.duration.value, 500);
  EXPECT_EQ(layout(video), (Layout{{0, 40}, {40, 10}}));
}

TEST(PlacementLength, SourceDurationBecomesTimelineTicks) {
  struct Case {
    Rational timeline, source;
    std::int64_t frames, ticks;
  };
  const Case cases[] = {
      {{30, 1}, {25, 1}, 50, 60}, {{24, 1}, {60, 1}, 1, 1},  // never 0
      {{24, 1}, {24, 1}, 7, 7},   {{24, 1}, {48, 1}, 3, 2},  // 1.5 ticks: halves go up
      {{24, 1}, {48, 1}, 5, 3},   {{30000, 1001}, {24, 1}, 24, 30}, {{24, 1}, {30000, 1001}, 30, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} frames at {}/{} on {}/{}", c.frames, c.source.num, c.source.den, c.timeline.num,
                             c.timeline.den));
    auto p = Project::create("len", c.timeline);
    ASSERT_TRUE(p);
    auto t = Track::create(TrackKind::Video, "");
    ASSERT_TRUE(t);
    const TrackId v = p->timeline.add_track(std::move(*t));
    auto m = MediaId::next();
    ASSERT_TRUE(m);
    p->add_media(MediaSource{*m, "/m/x", 1, 1, c.source, {1000, c.source}, false, false});
    const auto id = p->add_clip(v, *m, {{0, c.source}, {c.frames, c.source}}, {0, c.timeline});
    ASSERT_TRUE(id) << error_of(id);
    EXPECT_EQ(p->clip(*id)->timeline.duration, (RationalTime{c.ticks, c.timeline}));
  }
}

TEST_F(PlacementTest, AddClipOfAHugeImageOverflowsInsteadOfWrapping) {
  auto m = MediaId::next();
  ASSERT_TRUE(m);
  p.add_media(MediaSource{*m, "/m/still.png", 1, 1, {1, 1}, {1, {1, 1}}, false, true});
  const Project before = p;
  EXPECT_EQ(error_of(p.add_clip(video, *m, span(0, kMax / 2, {1, 1}), at(0))), "time arithmetic overflow");
  EXPECT_EQ(p, before);
}

// ---- remove ----

TEST_F(PlacementTest, RemoveClipReturnsItAndLeavesTransitions) {
  const ClipId a = put(video, 0, 10);
  const ClipId b = put(video, 10, 10);
  p.timeline.track_mut(video)->upsert_transition(Transition::make(a, b, "crossfade", 4));
  const Clip kept = *p.clip(b);
  const auto removed = p.remove_clip(b);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, kept);
  EXPECT_EQ(p.clip(b), nullptr);
  EXPECT_FALSE(p.timeline.track_of(b));
  EXPECT_EQ(p.timeline.track(video)->transitions.size(), 1U);

  const Project before = p;
  EXPECT_FALSE(p.remove_clip(b));
  EXPECT_EQ(p, before);
}

// ---- move ----

TEST_F(PlacementTest, MoveClipOnItsOwnTrack) {
  const ClipId a = put(video, 0, 50);
  put(video, 100, 10);
  // Only its own old place is in the way.
  ASSERT_TRUE(p.move_clip(a, video, at(20)));
  EXPECT_EQ(layout(video), (Layout{{20, 50}, {100, 10}}));
  // Ending exactly where the next clip starts is fine.
  ASSERT_TRUE(p.move_clip(a, video, at(50)));
  EXPECT_EQ(layout(video), (Layout{{50, 50}, {100, 10}}));
  EXPECT_EQ(error_of(p.move_clip(a, video, at(51))), fmt::format("clip overlaps an existing clip on {}", video));
  EXPECT_EQ(layout(video), (Layout{{50, 50}, {100, 10}}));
}

TEST_F(PlacementTest, MoveClipToAnotherTrack) {
  const ClipId a = put(video, 0, 30);
  put(video2, 0, 10);
  const std::optional<LinkId> link = LinkId(77);  // any group id will do
  const ClipId partner = put(audio, 0, 30);
  p.timeline.clip_mut(a)->link = *link;
  p.timeline.clip_mut(partner)->link = *link;
  const std::vector<TrackId> order = p.timeline.order;
  const auto main = p.timeline.main_track();

  ASSERT_TRUE(p.move_clip(a, video2, at(10)));
  EXPECT_EQ(p.timeline.track_of(a), video2);
  EXPECT_EQ(p.timeline.track(video)->clips.size(), 0U);
  EXPECT_EQ(layout(video2), (Layout{{0, 10}, {10, 30}}));
  EXPECT_EQ(p.clip(a)->link, *link);
  // The partner, the display order and the main track stay.
  EXPECT_EQ(p.clip(partner)->timeline, span(0, 30));
  EXPECT_EQ(p.timeline.order, order);
  EXPECT_EQ(p.timeline.main_track(), main);
}

TEST_F(PlacementTest, MoveClipRefusals) {
  const ClipId a = put(video, 0, 30);
  put(video2, 40, 10);
  const ClipId words = put_text(0, 10);
  // A clip from a file at another rate makes every test against its track fail.
  auto foreign = Clip::new_media(film, span(0, 5, k25), span(500, 5, k25));
  ASSERT_TRUE(foreign);
  const TrackId odd = track(TrackKind::Video);
  ASSERT_TRUE(p.timeline.add_clip(odd, std::move(*foreign)));
  const ClipId gone(kMax - 11);
  const TrackId no_track(kMax - 12);
  using F = PlacementTest;
  const std::vector<PlacementRefusal> cases = {
      {"start rate", [&](F&) { return error_of(p.move_clip(gone, no_track, at(-5, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"negative start", [&](F&) { return error_of(p.move_clip(gone, no_track, at(-1))); },
       [](F&) { return kInvalidRange; }},
      {"unknown clip", [&](F&) { return error_of(p.move_clip(gone, no_track, at(0))); },
       [&](F&) { return fmt::format("unknown clip: {}", gone); }},
      {"unknown track", [&](F&) { return error_of(p.move_clip(a, no_track, at(0))); },
       [&](F&) { return fmt::format("unknown track: {}", no_track); }},
      {"text to audio", [&](F&) { return error_of(p.move_clip(words, audio, at(0))); },
       [&](F&) { return fmt::format("track {} (Audio) cannot hold this clip", audio); }},
      {"media to text", [&](F&) { return error_of(p.move_clip(a, text, at(100))); },
       [&](F&) { return fmt::format("track {} (Text) cannot hold this clip", text); }},
      {"overlap on the target", [&](F&) { return error_of(p.move_clip(a, video2, at(11))); },
       [&](F&) { return fmt::format("clip overlaps an existing clip on {}", video2); }},
      {"rate of the target's clips", [&](F&) { return error_of(p.move_clip(a, odd, at(0))); },
       [](F&) { return rate_text(k24, k25); }},
  };
  expect_placement_refusals(*this, p, cases);
}

TEST_F(PlacementTest, MoveClipWithAStaleIndexEntryIsUnknown) {
  const ClipId a = put(video, 0, 10);
  p.timeline.track_mut(video)->clips.clear();
  const Project before = p;
  EXPECT_EQ(error_of(p.move_clip(a, video, at(0))), fmt::format("unknown clip: {}", a));
  EXPECT_EQ(p, before);
}

// ---- shift ----

TEST_F(PlacementTest, ShiftClipsMovesOnlyLaterClipsOfTheTrack) {
  put(video, 0, 50);
  put(video, 100, 50);
  put(video2, 100, 50);
  const auto moved = p.shift_clips(video, at(60), at(10));
  ASSERT_TRUE(moved) << error_of(moved);
  EXPECT_EQ(*moved, at(110));
  EXPECT_EQ(layout(video), (Layout{{0, 50}, {110, 50}}));
  EXPECT_EQ(layout(video2), (Layout{{100, 50}}));
  // A clip starting exactly at `at` moves (half-open at the left).
  ASSERT_TRUE(p.shift_clips(video, at(110), at(-5)));
  EXPECT_EQ(layout(video), (Layout{{0, 50}, {105, 50}}));
  // Shifting everything.
  ASSERT_EQ(p.shift_clips(video, at(0), at(7)).value(), at(7));
  EXPECT_EQ(layout(video), (Layout{{7, 50}, {112, 50}}));
}

TEST_F(PlacementTest, ShiftClipsNothingToMove) {
  put(video, 0, 50);
  const Project before = p;
  const auto moved = p.shift_clips(video, at(1), at(10));
  ASSERT_TRUE(moved);
  EXPECT_FALSE(*moved);
  const auto empty = p.shift_clips(video2, at(0), at(10));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(*empty);
  EXPECT_EQ(p, before);
}

TEST_F(PlacementTest, ShiftClipsBounds) {
  put(video, 0, 50);
  put(video, 80, 20);
  // Back to the end of the clip before `at`: allowed; one tick more is not.
  EXPECT_EQ(error_of(p.shift_clips(video, at(60), at(-31))),
            fmt::format("clip overlaps an existing clip on {}", video));
  EXPECT_EQ(layout(video), (Layout{{0, 50}, {80, 20}}));
  ASSERT_EQ(p.shift_clips(video, at(60), at(-30)).value(), at(50));
  EXPECT_EQ(layout(video), (Layout{{0, 50}, {50, 20}}));
  // Below zero is an invalid range, not an overlap.
  EXPECT_EQ(error_of(p.shift_clips(video, at(0), at(-1))), kInvalidRange);
  EXPECT_EQ(error_of(p.shift_clips(video, at(40), at(-51))), kInvalidRange);
  EXPECT_EQ(layout(video), (Layout{{0, 50}, {50, 20}}));
}

TEST_F(PlacementTest, ShiftClipsRefusals) {
  put(video, 0, 10);
  const TrackId no_track(kMax - 21);
  using F = PlacementTest;
  const std::vector<PlacementRefusal> cases = {
      {"at rate", [&](F&) { return error_of(p.shift_clips(no_track, at(0, k25), at(0, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"delta rate", [&](F&) { return error_of(p.shift_clips(no_track, at(0), at(3, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"zero delta", [&](F&) { return error_of(p.shift_clips(no_track, at(0), at(0))); },
       [](F&) { return kInvalidRange; }},
      {"zero delta on an empty track", [&](F&) { return error_of(p.shift_clips(video2, at(0), at(0))); },
       [](F&) { return kInvalidRange; }},
      {"unknown track", [&](F&) { return error_of(p.shift_clips(no_track, at(0), at(3))); },
       [&](F&) { return fmt::format("unknown track: {}", no_track); }},
  };
  expect_placement_refusals(*this, p, cases);
}

TEST_F(PlacementTest, ShiftClipsTestsEveryClipBeforeMovingAny) {
  for (std::int64_t i = 0; i < 6; ++i) put(video, i * 10, 10);
  // One clip, as from a file, at another rate; another near the end of time.
  const ClipId odd = put(video, 100, 10);
  p.timeline.clip_mut(odd)->timeline.start.rate = k25;
  Project before = p;
  EXPECT_EQ(error_of(p.shift_clips(video, at(20), at(5))), rate_text(k24, k25));
  EXPECT_EQ(p, before);

  p.timeline.clip_mut(odd)->timeline = span(kMax - 3, 1);
  before = p;
  EXPECT_EQ(error_of(p.shift_clips(video, at(20), at(5))), "time arithmetic overflow");
  EXPECT_EQ(p, before);
}

// ---- shift by per-clip deltas ----

TEST_F(PlacementTest, ShiftClipsByMovesEachListedClipByItsOwnDelta) {
  const ClipId a = put(video, 10, 20);
  const ClipId b = put(video, 50, 10);
  const ClipId c = put(video, 90, 10);
  const ClipId other = put(video2, 50, 10);
  // a and b close up on 0; c stays; a clip may land where another was.
  const std::vector<ClipShift> shifts{{a, at(-10)}, {b, at(-30)}};
  ASSERT_TRUE(p.shift_clips_by(video, shifts));
  EXPECT_EQ(layout(video), (Layout{{0, 20}, {20, 10}, {90, 10}}));
  EXPECT_EQ(p.clip(c)->timeline.start, at(90));
  EXPECT_EQ(p.clip(other)->timeline.start, at(50));
  EXPECT_EQ(p.timeline.track_of(b), video);
  // Two clips may trade places, ends touching, when the result does not
  // overlap; an empty clip overlaps nothing.
  ASSERT_TRUE(p.shift_clips_by(video, std::vector<ClipShift>{{a, at(10)}, {b, at(-20)}}));
  EXPECT_EQ(p.clip(b)->timeline.start, at(0));
  EXPECT_EQ(p.clip(a)->timeline.start, at(10));
  p.timeline.clip_mut(c)->timeline.duration = at(0);
  ASSERT_TRUE(p.shift_clips_by(video, std::vector<ClipShift>{{c, at(-70)}}));
  EXPECT_EQ(layout(video), (Layout{{0, 10}, {10, 20}, {20, 0}}));
}

TEST_F(PlacementTest, ShiftClipsByRefusalsChangeNothing) {
  const ClipId a = put(video, 0, 10);
  const ClipId b = put(video, 20, 10);
  const ClipId c = put(video, 40, 10);
  const ClipId elsewhere = put(video2, 0, 10);
  const ClipId odd = put(video, 60, 10);
  p.timeline.clip_mut(odd)->timeline.start.rate = k25;
  const TrackId no_track(kMax - 22);
  const std::string overlap = fmt::format("clip overlaps an existing clip on {}", video);
  using F = PlacementTest;
  const auto run = [&](TrackId on, std::vector<ClipShift> shifts) {
    return [this, on, shifts](F&) { return error_of(p.shift_clips_by(on, shifts)); };
  };
  const auto refusal_text = [](std::string t) { return [t](F&) { return t; }; };
  const std::vector<PlacementRefusal> cases = {
      {"unknown track", run(no_track, {{a, at(1)}}), refusal_text(fmt::format("unknown track: {}", no_track))},
      {"nothing listed", run(video, {}), refusal_text(kInvalidRange)},
      {"delta at another rate", run(video, {{b, at(-2)}, {c, at(1, k25)}}), refusal_text(rate_text(k24, k25))},
      {"clip at another rate", run(video, {{odd, at(5)}}), refusal_text(rate_text(k24, k25))},
      {"clip of another track", run(video, {{b, at(1)}, {elsewhere, at(1)}}),
       refusal_text(fmt::format("unknown clip: {}", elsewhere))},
      {"clip listed twice", run(video, {{b, at(1)}, {b, at(2)}}),
       refusal_text(fmt::format("invalid parameter: clip {} is listed twice", b))},
      {"below the start", run(video, {{b, at(-5)}, {a, at(-1)}}), refusal_text(kInvalidRange)},
      {"onto an unlisted clip", run(video, {{c, at(-21)}}), refusal_text(overlap)},
      {"two moved clips onto each other", run(video, {{a, at(45)}, {c, at(10)}}), refusal_text(overlap)},
      {"one of several onto the clip before it", run(video, {{c, at(5)}, {b, at(-11)}}), refusal_text(overlap)},
      {"past the end of time", run(video, {{c, at(kMax - 39)}}), refusal_text("time arithmetic overflow")},
  };
  expect_placement_refusals(*this, p, cases);
}

// ---- ripple delete ----

TEST_F(PlacementTest, RippleDeleteClosesTheClipsOwnLength) {
  put(video, 0, 50);
  const ClipId mid = put(video, 50, 50);
  put(video, 120, 50);
  const ClipId other = put(video2, 60, 10);
  ASSERT_TRUE(p.timeline.add_marker(Marker{MarkerId(kMax - 40), at(130), "m", MarkerColor::Red}));
  const Clip kept = *p.clip(mid);

  const auto removed = p.ripple_delete(mid);
  ASSERT_TRUE(removed) << error_of(removed);
  EXPECT_EQ(*removed, kept);
  EXPECT_EQ(p.clip(mid), nullptr);
  // The 20-tick gap before the third clip stays.
  EXPECT_EQ(layout(video), (Layout{{0, 50}, {70, 50}}));
  EXPECT_EQ(p.clip(other)->timeline, span(60, 10));
  EXPECT_EQ(p.timeline.markers.front().tick, at(130));
}

TEST_F(PlacementTest, RippleDeleteOfTheLastClipMovesNothing) {
  put(video, 0, 50);
  const ClipId last = put(video, 60, 10);
  ASSERT_TRUE(p.ripple_delete(last));
  EXPECT_EQ(layout(video), (Layout{{0, 50}}));
}

TEST_F(PlacementTest, RippleDeleteRefusalsLoseNothing) {
  const ClipId gone(kMax - 31);
  Project before = p;
  EXPECT_EQ(error_of(p.ripple_delete(gone)), fmt::format("unknown clip: {}", gone));
  EXPECT_EQ(p, before);

  // Every clip that must move is tested before the clip is taken away.
  const ClipId first = put(video, 0, 10);
  for (std::int64_t i = 1; i < 6; ++i) put(video, i * 10, 10);
  const ClipId odd = put(video, 100, 10);
  p.timeline.clip_mut(odd)->timeline.start.rate = k25;
  before = p;
  EXPECT_EQ(error_of(p.ripple_delete(first)), rate_text(k24, k25));
  EXPECT_EQ(p, before);
  ASSERT_NE(p.clip(first), nullptr);

  // A new start below the 64-bit range: a clip from a file far down and a
  // zero-length clip inside it.
  p.timeline.clip_mut(odd)->timeline = span(kMin + 5, 100);
  auto dot = Clip::new_media(film, span(0, 1), span(kMin + 10, 0));
  ASSERT_TRUE(dot);
  ASSERT_TRUE(p.timeline.add_clip(video, std::move(*dot)));
  before = p;
  EXPECT_EQ(error_of(p.ripple_delete(odd)), "time arithmetic overflow");
  EXPECT_EQ(p, before);
}

TEST_F(PlacementTest, RippleDeleteWithAStaleIndexEntryChangesNothing) {
  const ClipId a = put(video, 0, 10);
  p.timeline.track_mut(video)->clips.clear();
  const Project before = p;
  EXPECT_EQ(error_of(p.ripple_delete(a)), fmt::format("unknown clip: {}", a));
  EXPECT_EQ(p, before);
}

// ---- duplicate ----

TEST_F(PlacementTest, DuplicateClipCopiesEverythingButIdPlaceAndLink) {
  const ClipId a = put(video, 0, 20);
  const ClipId b = put(video, 20, 20);
  const std::optional<LinkId> link = LinkId(77);  // any group id will do
  Clip& original = *p.timeline.clip_mut(a);
  original.link = *link;
  original.fade_in = 3;
  original.volume.set_keyframe(4, 0.5F, Easing{});
  p.timeline.track_mut(video)->upsert_transition(Transition::make(a, b, "crossfade", 4));

  const auto copy = p.duplicate_clip(a, video2, at(7));
  ASSERT_TRUE(copy) << error_of(copy);
  EXPECT_NE(*copy, a);
  EXPECT_EQ(p.timeline.track_of(*copy), video2);
  Clip expected = *p.clip(a);
  expected.id = *copy;
  expected.timeline = span(7, 20);
  expected.link.reset();
  EXPECT_EQ(*p.clip(*copy), expected);
  EXPECT_EQ(p.clip(a)->link, *link);
  EXPECT_TRUE(p.timeline.track(video2)->transitions.empty());

  // Abutting its original on the same track.
  ASSERT_TRUE(p.shift_clips(video, at(20), at(30)));
  ASSERT_TRUE(p.duplicate_clip(a, video, at(20)));
  EXPECT_EQ(layout(video), (Layout{{0, 20}, {20, 20}, {50, 20}}));
}

TEST_F(PlacementTest, DuplicateClipRefusals) {
  const ClipId a = put(video, 0, 20);
  const ClipId words = put_text(0, 10);
  const ClipId gone(kMax - 51);
  const TrackId no_track(kMax - 52);
  using F = PlacementTest;
  const std::vector<PlacementRefusal> cases = {
      {"start rate", [&](F&) { return error_of(p.duplicate_clip(gone, no_track, at(-1, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"negative start", [&](F&) { return error_of(p.duplicate_clip(gone, no_track, at(-1))); },
       [](F&) { return kInvalidRange; }},
      {"unknown clip", [&](F&) { return error_of(p.duplicate_clip(gone, no_track, at(0))); },
       [&](F&) { return fmt::format("unknown clip: {}", gone); }},
      {"unknown track", [&](F&) { return error_of(p.duplicate_clip(a, no_track, at(0))); },
       [&](F&) { return fmt::format("unknown track: {}", no_track); }},
      {"text to video", [&](F&) { return error_of(p.duplicate_clip(words, video, at(100))); },
       [&](F&) { return fmt::format("track {} (Video) cannot hold this clip", video); }},
      // The original itself is in the way.
      {"onto the original", [&](F&) { return error_of(p.duplicate_clip(a, video, at(19))); },
       [&](F&) { return fmt::format("clip overlaps an existing clip on {}", video); }},
  };
  expect_placement_refusals(*this, p, cases);
}

// ---- set media ----

TEST_F(PlacementTest, SetClipMediaReplacesOnlyTheContent) {
  const ClipId a = put(video, 10, 20);
  Clip expected = *p.clip(a);
  ASSERT_TRUE(p.set_clip_media(a, still, span(0, 900)));  // an image: no upper bound
  expected.content = ClipSource::Media{still, span(0, 900)};
  EXPECT_EQ(*p.clip(a), expected);
  ASSERT_TRUE(p.set_clip_media(a, film, span(200, 40)));  // exactly to the end
  EXPECT_EQ(p.clip(a)->content.media()->source, span(200, 40));
  EXPECT_EQ(p.clip(a)->timeline, span(10, 20));
}

TEST_F(PlacementTest, SetClipMediaRefusals) {
  const ClipId a = put(video, 0, 20);
  const ClipId frozen = put(video, 40, 20);
  p.timeline.clip_mut(frozen)->freeze_frame = true;
  const ClipId stale = put(video, 80, 20);
  const TrackId lost(kMax - 61);
  p.timeline.clip_index[stale] = lost;
  // A media clip on a sticker track, as a hand-edited file could hold.
  const TrackId stickers = track(TrackKind::Sticker);
  auto odd = Clip::new_media(film, span(0, 5), span(0, 5));
  ASSERT_TRUE(odd);
  const ClipId misplaced = odd->id;
  p.timeline.track_mut(stickers)->clips.emplace(misplaced, std::move(*odd));
  p.timeline.clip_index[misplaced] = stickers;
  const ClipId gone(kMax - 62);
  const MediaId missing(kMax - 63);
  using F = PlacementTest;
  const std::vector<PlacementRefusal> cases = {
      {"unknown clip", [&](F&) { return error_of(p.set_clip_media(gone, missing, span(0, 0, k25))); },
       [&](F&) { return fmt::format("unknown clip: {}", gone); }},
      {"missing track", [&](F&) { return error_of(p.set_clip_media(stale, missing, span(0, 0))); },
       [&](F&) { return fmt::format("unknown track: {}", lost); }},
      {"freeze frame before the media", [&](F&) { return error_of(p.set_clip_media(frozen, missing, span(0, 0))); },
       [](F&) { return std::string("invalid parameter: cannot replace the media of a freeze-frame clip"); }},
      {"unknown media", [&](F&) { return error_of(p.set_clip_media(a, missing, span(0, 0))); },
       [&](F&) { return fmt::format("unknown media: {}", missing); }},
      {"source rate", [&](F&) { return error_of(p.set_clip_media(a, film, span(0, 0, k25))); },
       [](F&) { return rate_text(k24, k25); }},
      {"empty source", [&](F&) { return error_of(p.set_clip_media(a, film, span(-3, 0))); },
       [](F&) { return kInvalidRange; }},
      {"negative source", [&](F&) { return error_of(p.set_clip_media(a, still, span(-3, 1))); },
       [](F&) { return kOutOfBounds; }},
      {"past the end", [&](F&) { return error_of(p.set_clip_media(a, film, span(200, 41))); },
       [](F&) { return kOutOfBounds; }},
      {"sticker track", [&](F&) { return error_of(p.set_clip_media(misplaced, film, span(0, 5))); },
       [&](F&) { return fmt::format("track {} (Sticker) cannot hold this clip", stickers); }},
  };
  expect_placement_refusals(*this, p, cases);
}

}  // namespace
}  // namespace velmora::models
