#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/timeline.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

Clip media_clip_at(std::uint64_t id, std::int64_t start, std::int64_t duration, core::Rational rate = k24) {
  return Clip(ClipId(id), ClipSource::Media{MediaId(1), span(0, duration, rate)}, span(start, duration, rate));
}

Clip text_clip_at(std::uint64_t id, std::int64_t start, std::int64_t duration) {
  return Clip(ClipId(id), ClipSource::Generated{Generator::Text{}}, span(start, duration));
}

// Track ids name their kind in tests: 1x Audio, 2x Video, 3x Text, 4x Sticker.
Track track(std::uint64_t id, TrackKind kind) { return Track::make(TrackId(id), kind, ""); }

constexpr std::uint64_t A = 10, A2 = 11, V1 = 20, V2 = 21, V3 = 22, T1 = 30, T2 = 31, S1 = 40, S2 = 41;

std::vector<std::uint64_t> order_of(const Timeline& t) {
  std::vector<std::uint64_t> out;
  for (TrackId id : t.order) out.push_back(id.value());
  return out;
}

std::vector<std::uint64_t> mains_of(const Timeline& t) {
  std::vector<std::uint64_t> out;
  for (TrackId id : t.order) {
    if (t.track(id)->main) out.push_back(id.value());
  }
  return out;
}

using IdList = std::vector<std::uint64_t>;

Timeline with_tracks(std::initializer_list<std::pair<std::uint64_t, TrackKind>> tracks) {
  Timeline t = Timeline::make(k24);
  for (const auto& [id, kind] : tracks) t.add_track(track(id, kind));
  return t;
}

TEST(Timeline, MakeIsEmpty) {
  const Timeline t = Timeline::make({30000, 1001});
  EXPECT_EQ(t.frame_rate, (core::Rational{30000, 1001}));
  EXPECT_TRUE(t.tracks.empty() && t.order.empty() && t.clip_index.empty() && t.markers.empty());
  EXPECT_TRUE(t.canvas.is_default());
  EXPECT_EQ(t.duration(), (core::RationalTime{0, {30000, 1001}}));
  EXPECT_FALSE(t.main_track());
}

TEST(Timeline, AddingTracksKeepsZonesAndOneMain) {
  struct Case {
    std::vector<std::pair<std::uint64_t, TrackKind>> added;
    IdList order;
    IdList mains;
  };
  const Case cases[] = {
      {{{V1, TrackKind::Video}}, {V1}, {V1}},
      {{{V1, TrackKind::Video}, {A, TrackKind::Audio}}, {A, V1}, {V1}},
      {{{V1, TrackKind::Video}, {V2, TrackKind::Video}, {A, TrackKind::Audio}}, {A, V1, V2}, {V1}},
      {{{T1, TrackKind::Text}, {S1, TrackKind::Sticker}}, {S1, T1}, {}},
      {{{A, TrackKind::Audio}, {T1, TrackKind::Text}}, {A, T1}, {}},
      {{{T1, TrackKind::Text}, {S1, TrackKind::Sticker}, {V1, TrackKind::Video}, {A, TrackKind::Audio}},
       {A, V1, S1, T1},
       {V1}},
  };
  for (const Case& c : cases) {
    Timeline t = Timeline::make(k24);
    for (const auto& [id, kind] : c.added) EXPECT_EQ(t.add_track(track(id, kind)), TrackId(id));
    EXPECT_EQ(order_of(t), c.order);
    EXPECT_EQ(mains_of(t), c.mains);
    EXPECT_EQ(t.main_track().has_value(), !c.mains.empty());
  }
}

TEST(Timeline, InsertTrackPastTheEndAppends) {
  Timeline t = with_tracks({{V1, TrackKind::Video}, {S1, TrackKind::Sticker}});
  t.insert_track(track(S2, TrackKind::Sticker), 99);
  EXPECT_EQ(order_of(t), (IdList{V1, S1, S2}));
  t.insert_track(track(V2, TrackKind::Video), 0);
  EXPECT_EQ(order_of(t), (IdList{V1, V2, S1, S2}));  // not main, so it goes to the others' zone
}

TEST(Timeline, AddingATrackUnderATakenIdReplacesIt) {
  Timeline t = with_tracks({{V1, TrackKind::Video}, {S1, TrackKind::Sticker}});
  ASSERT_TRUE(t.add_clip(TrackId(V1), media_clip_at(1, 0, 10)));
  Track replacement = track(V1, TrackKind::Video);
  replacement.clips.emplace(ClipId(2), media_clip_at(2, 0, 5));
  t.add_track(std::move(replacement));
  EXPECT_EQ(order_of(t), (IdList{V1, S1}));
  EXPECT_EQ(t.clip(ClipId(1)), nullptr);
  EXPECT_FALSE(t.track_of(ClipId(1)));
  EXPECT_EQ(t.track_of(ClipId(2)), TrackId(V1));
}

TEST(Timeline, RemoveAndRestoreMainTrack) {
  Timeline t = with_tracks({{A, TrackKind::Audio}, {V1, TrackKind::Video}, {V2, TrackKind::Video}});
  ASSERT_TRUE(t.add_clip(TrackId(V1), media_clip_at(1, 0, 10)));
  std::optional<Track> removed = t.remove_track(TrackId(V1));
  ASSERT_TRUE(removed);
  EXPECT_TRUE(removed->main);
  EXPECT_EQ(removed->clips.size(), 1U);
  EXPECT_EQ(order_of(t), (IdList{A, V2}));
  EXPECT_EQ(mains_of(t), (IdList{V2}));
  EXPECT_FALSE(t.track_of(ClipId(1)));

  ASSERT_EQ(t.restore_track(std::move(*removed), 1), TrackId(V1));
  EXPECT_EQ(order_of(t), (IdList{A, V1, V2}));
  EXPECT_EQ(mains_of(t), (IdList{V1}));
  EXPECT_EQ(t.track_of(ClipId(1)), TrackId(V1));
  EXPECT_FALSE(t.remove_track(TrackId(99)));
}

TEST(Timeline, RemovingAnotherTrackRunsNeitherMainChoiceNorZoneSort) {
  Timeline t = with_tracks({{A, TrackKind::Audio}, {V1, TrackKind::Video}, {S1, TrackKind::Sticker}});
  // A state only a file could give: out of zone order, no main.
  t.order = {TrackId(S1), TrackId(V1), TrackId(A)};
  t.track_mut(TrackId(V1))->main = false;
  t.order.push_back(TrackId(A2));
  t.tracks.emplace(TrackId(A2), track(A2, TrackKind::Audio));
  ASSERT_TRUE(t.remove_track(TrackId(A2)));
  EXPECT_EQ(order_of(t), (IdList{S1, V1, A}));
  EXPECT_FALSE(t.main_track());
}

TEST(Timeline, RestoreTrackRefusesTakenIds) {
  Timeline t = with_tracks({{V1, TrackKind::Video}, {V2, TrackKind::Video}});
  ASSERT_TRUE(t.add_clip(TrackId(V2), media_clip_at(1, 0, 10)));
  const Timeline before = t;

  auto same_id = t.restore_track(track(V1, TrackKind::Video), 0);
  ASSERT_FALSE(same_id);
  EXPECT_EQ(same_id.error().message(), "invalid time range (negative or zero duration where positive required)");
  EXPECT_EQ(t, before);

  Track clash = track(V3, TrackKind::Video);
  clash.clips.emplace(ClipId(1), media_clip_at(1, 50, 10));
  auto clip_taken = t.restore_track(std::move(clash), 0);
  ASSERT_FALSE(clip_taken);
  EXPECT_EQ(clip_taken.error().kind(), ModelError::Kind::InvalidTimeRange);
  EXPECT_EQ(t, before);
}

TEST(Timeline, MoveTrackStaysInItsZone) {
  struct Case {
    std::uint64_t moved;
    std::size_t index;
    IdList order;
  };
  const Case cases[] = {
      {T2, 0, {A, V1, T2, T1}},   // back into the Text zone, as its lowest track
      {T1, 2, {A, V1, T1, T2}},   // its own index: nothing changes
      {S1, 99, {A, V1, S2, S1, T1, T2}},  // past the end: to the end, then into its zone
      {A, 3, {A, V1, S1, S2, T1, T2}},
  };
  for (const Case& c : cases) {
    Timeline t = with_tracks({{A, TrackKind::Audio},
                              {V1, TrackKind::Video},
                              {S1, TrackKind::Sticker},
                              {S2, TrackKind::Sticker},
                              {T1, TrackKind::Text},
                              {T2, TrackKind::Text}});
    if (c.moved == T2 || c.moved == T1) {
      ASSERT_TRUE(t.remove_track(TrackId(S1)) && t.remove_track(TrackId(S2)));
    }
    ASSERT_TRUE(t.move_track(TrackId(c.moved), c.index));
    EXPECT_EQ(order_of(t), c.order) << c.moved;
    EXPECT_EQ(mains_of(t), (IdList{V1}));
  }
}

TEST(Timeline, MoveTrackToItsOwnIndexSortsNothing) {
  Timeline t = with_tracks({{A, TrackKind::Audio}, {S1, TrackKind::Sticker}});
  t.order = {TrackId(S1), TrackId(A)};
  ASSERT_TRUE(t.move_track(TrackId(A), 1));
  EXPECT_EQ(order_of(t), (IdList{S1, A}));
  auto unknown = t.move_track(TrackId(7), 0);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(), "unknown track: TrackId#7");
}

TEST(Timeline, DesignateMainKeepsTheLowestFlaggedVideoTrack) {
  struct Case {
    std::vector<std::pair<std::uint64_t, bool>> flags;  // in order: id, main flag as found
    IdList mains;
  };
  const Case cases[] = {
      {{{V1, false}, {V2, false}, {V3, false}}, {V1}},   {{{V1, false}, {V2, true}, {V3, true}}, {V2}},
      {{{V1, true}, {V2, true}, {S1, true}}, {V1}},      {{{S1, true}, {T1, true}}, {}},
      {{{V1, false}, {V2, true}, {V2, true}}, {V2, V2}},  // one track listed twice keeps its flag
  };
  for (const Case& c : cases) {
    Timeline t = Timeline::make(k24);
    for (const auto& [id, main] : c.flags) {
      Track tr = track(id, id >= 40 ? TrackKind::Sticker : id >= 30 ? TrackKind::Text : TrackKind::Video);
      tr.main = main;
      t.tracks.emplace(tr.id, std::move(tr));
      t.order.push_back(TrackId(id));
    }
    t.designate_main();
    EXPECT_EQ(mains_of(t), c.mains);
  }
}

TEST(Timeline, LaneZonesFromTheBottom) {
  Timeline t = Timeline::make(k24);
  const std::pair<std::uint64_t, TrackKind> tracks[] = {
      {T1, TrackKind::Text},  {S1, TrackKind::Sticker}, {V2, TrackKind::Video}, {A, TrackKind::Audio},
      {V1, TrackKind::Video}, {T2, TrackKind::Text},    {A2, TrackKind::Audio}};
  for (const auto& [id, kind] : tracks) {
    t.tracks.emplace(TrackId(id), track(id, kind));
    t.order.push_back(TrackId(id));
  }
  t.track_mut(TrackId(V1))->main = true;
  t.order.push_back(TrackId(99));  // an id without a track sorts with the others
  t.enforce_lane_zones();
  EXPECT_EQ(order_of(t), (IdList{A, A2, V1, S1, V2, 99, T1, T2}));
  // tracks_ordered skips the dangling id.
  IdList walked;
  for (const Track& tr : t.tracks_ordered()) walked.push_back(tr.id.value());
  EXPECT_EQ(walked, (IdList{A, A2, V1, S1, V2, T1, T2}));
}

class TimelineClips : public ::testing::Test {
 protected:
  TimelineClips() : t(with_tracks({{A, TrackKind::Audio}, {V1, TrackKind::Video}, {T1, TrackKind::Text}})) {}
  Timeline t;
};

TEST_F(TimelineClips, AddClipChecksInOrder) {
  ASSERT_TRUE(t.add_clip(TrackId(V1), media_clip_at(1, 0, 10)));
  ASSERT_TRUE(t.add_clip(TrackId(T1), text_clip_at(2, 0, 10)));
  struct Case {
    std::uint64_t track;
    Clip clip;
    const char* error;
  };
  const Case cases[] = {
      {99, media_clip_at(1, 100, 10), "clip id ClipId#1 already exists on the timeline"},
      {99, media_clip_at(3, 100, 10), "unknown track: TrackId#99"},
      {T1, media_clip_at(3, 100, 10), "track TrackId#30 (Text) cannot hold this clip"},
      {V1, text_clip_at(3, 100, 10), "track TrackId#20 (Video) cannot hold this clip"},
      {V1, media_clip_at(3, 100, 10, {25, 1}),
       "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 24, den: 1 }"},
      {V1, media_clip_at(3, 100, 0, {25, 1}),
       "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 24, den: 1 }"},
      {V1, media_clip_at(3, 9, 11), "clip overlaps an existing clip on TrackId#20"},
      {V1, media_clip_at(3, -5, 6), "clip overlaps an existing clip on TrackId#20"},
  };
  const Timeline before = t;
  for (const Case& c : cases) {
    auto r = t.add_clip(TrackId(c.track), c.clip);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error().message(), c.error);
    EXPECT_EQ(t, before);
  }
}

TEST_F(TimelineClips, AbuttingAndEmptyClipsFit) {
  ASSERT_TRUE(t.add_clip(TrackId(V1), media_clip_at(1, 0, 10)));
  EXPECT_EQ(t.add_clip(TrackId(V1), media_clip_at(2, 10, 10)), ClipId(2));
  EXPECT_EQ(t.add_clip(TrackId(V1), media_clip_at(3, 5, 0)), ClipId(3));
  EXPECT_EQ(t.add_clip(TrackId(A), media_clip_at(4, 5, 10)), ClipId(4));  // other tracks do not matter
  EXPECT_EQ(t.track_of(ClipId(2)), TrackId(V1));
  EXPECT_EQ(t.track_of(ClipId(4)), TrackId(A));
  ASSERT_NE(t.clip(ClipId(2)), nullptr);
  EXPECT_EQ(t.clip(ClipId(2))->timeline.start.value, 10);
  EXPECT_EQ(t.duration(), (core::RationalTime{20, k24}));
}

TEST_F(TimelineClips, RemoveClip) {
  ASSERT_TRUE(t.add_clip(TrackId(V1), media_clip_at(1, 0, 48)));
  EXPECT_EQ(t.duration(), (core::RationalTime{48, k24}));
  std::optional<Clip> removed = t.remove_clip(ClipId(1));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->timeline, span(0, 48));
  EXPECT_EQ(t.clip(ClipId(1)), nullptr);
  EXPECT_FALSE(t.track_of(ClipId(1)));
  EXPECT_TRUE(t.track(TrackId(V1))->clips.empty());
  EXPECT_FALSE(t.remove_clip(ClipId(1)));
  EXPECT_EQ(t.duration(), (core::RationalTime{0, k24}));

  // A stale index entry goes even though the clip it names is not there.
  t.clip_index.emplace(ClipId(5), TrackId(V1));
  t.clip_index.emplace(ClipId(6), TrackId(77));
  EXPECT_FALSE(t.remove_clip(ClipId(5)));
  EXPECT_FALSE(t.remove_clip(ClipId(6)));
  EXPECT_TRUE(t.clip_index.empty());
}

TEST_F(TimelineClips, ClipMutEditsInPlace) {
  ASSERT_TRUE(t.add_clip(TrackId(V1), media_clip_at(1, 0, 10)));
  ASSERT_NE(t.clip_mut(ClipId(1)), nullptr);
  t.clip_mut(ClipId(1))->timeline.duration.value = 30;
  EXPECT_EQ(t.duration().value, 30);
  EXPECT_EQ(t.clip_mut(ClipId(2)), nullptr);
}

TEST(TimelineAudio, CarriesOwnAudioAndDetachment) {
  Timeline t =
      with_tracks({{A, TrackKind::Audio}, {V1, TrackKind::Video}, {V2, TrackKind::Video}, {S1, TrackKind::Sticker}});
  const LinkId detached_link(1);
  const LinkId lonely_link(2);
  Clip video = media_clip_at(1, 0, 10);
  video.link = detached_link;
  Clip companion = media_clip_at(2, 0, 10);
  companion.link = detached_link;
  Clip linked_alone = media_clip_at(3, 0, 10);
  linked_alone.link = lonely_link;
  Clip frozen_audio = media_clip_at(4, 20, 10);
  frozen_audio.freeze_frame = true;
  ASSERT_TRUE(t.add_clip(TrackId(V1), video));
  ASSERT_TRUE(t.add_clip(TrackId(A), companion));
  ASSERT_TRUE(t.add_clip(TrackId(V2), linked_alone));
  ASSERT_TRUE(t.add_clip(TrackId(A), frozen_audio));
  ASSERT_TRUE(t.add_clip(TrackId(V2), media_clip_at(5, 20, 10)));
  ASSERT_TRUE(
      t.add_clip(TrackId(S1), Clip(ClipId(6), ClipSource::Generated{Generator::Sticker{"heart"}}, span(0, 10))));

  struct Case {
    std::uint64_t clip;
    bool carries;
    bool detached;
  };
  const Case cases[] = {
      {1, false, true},   // its sound is on the audio lane
      {2, true, true},    // a linked clip on an Audio track finds itself
      {3, true, false},   // linked, but no partner on an Audio track
      {4, false, false},  // freeze frames are silent
      {5, true, false},   // no link at all
      {6, false, false},  // sticker tracks carry no sound
      {99, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.carries_own_audio(ClipId(c.clip)), c.carries) << c.clip;
    EXPECT_EQ(t.detached_to_audio_lane(ClipId(c.clip)), c.detached) << c.clip;
  }
}

TEST(TimelineMarkers, AddResamplesToTheTimelineRate) {
  struct Case {
    core::Rational timeline;
    core::RationalTime tick;
    std::int64_t stored;
  };
  const Case cases[] = {
      {{30, 1}, {48, {24, 1}}, 60},
      {{3, 1}, {5, {2, 1}}, 8},  // 7.5 rounds away from zero
      {{24, 1}, {17, {24, 1}}, 17},
      {{0, 1}, {17, {24, 1}}, 0},  // an unusable timeline rate gives 0
  };
  for (const Case& c : cases) {
    Timeline t = Timeline::make(c.timeline);
    ASSERT_EQ(t.add_marker({MarkerId(1), c.tick, "m", MarkerColor::Red}), MarkerId(1));
    EXPECT_EQ(t.marker(MarkerId(1))->tick, (core::RationalTime{c.stored, c.timeline}));
  }
}

std::vector<std::uint64_t> marker_ids(const Timeline& t) {
  std::vector<std::uint64_t> out;
  for (const Marker& m : t.markers) out.push_back(m.id.value());
  return out;
}

TEST(TimelineMarkers, SortedByTickThenId) {
  Timeline t = Timeline::make(k24);
  ASSERT_TRUE(t.add_marker({MarkerId(5), {10, k24}, "", MarkerColor::Teal}));
  ASSERT_TRUE(t.add_marker({MarkerId(3), {10, k24}, "", MarkerColor::Teal}));
  ASSERT_TRUE(t.add_marker({MarkerId(9), {2, k24}, "", MarkerColor::Teal}));
  ASSERT_TRUE(t.add_marker({MarkerId(4), {20, {48, 1}}, "", MarkerColor::Teal}));  // tick 10 at 24/1
  EXPECT_EQ(marker_ids(t), (IdList{9, 3, 4, 5}));
}

TEST(TimelineMarkers, AddRefusals) {
  Timeline t = Timeline::make(k24);
  ASSERT_TRUE(t.add_marker({MarkerId(1), {0, k24}, "", MarkerColor::Teal}));
  const core::RationalTime bad[] = {{-1, k24}, {5, {0, 1}}, {5, {24, 0}}, {5, {-24, 1}}, {5, {24, -1}}};
  for (const core::RationalTime& tick : bad) {
    auto r = t.add_marker({MarkerId(2), tick, "", MarkerColor::Teal});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ModelError::Kind::InvalidTimeRange);
  }
  EXPECT_FALSE(t.add_marker({MarkerId(1), {7, k24}, "", MarkerColor::Teal}));
  EXPECT_EQ(marker_ids(t), (IdList{1}));
}

TEST(TimelineMarkers, SetMarker) {
  Timeline t = Timeline::make({30, 1});
  ASSERT_TRUE(t.add_marker({MarkerId(1), {10, {30, 1}}, "a", MarkerColor::Teal}));
  ASSERT_TRUE(t.add_marker({MarkerId(2), {20, {30, 1}}, "b", MarkerColor::Blue}));
  ASSERT_TRUE(t.add_marker({MarkerId(3), {30, {30, 1}}, "c", MarkerColor::Pink}));

  ASSERT_TRUE(t.set_marker(MarkerId(1), {24, {24, 1}}, "moved", MarkerColor::Green));
  EXPECT_EQ(marker_ids(t), (IdList{2, 1, 3}));  // tick 30 like marker 3, smaller id first
  EXPECT_EQ(*t.marker(MarkerId(1)), (Marker{MarkerId(1), {30, {30, 1}}, "moved", MarkerColor::Green}));

  const std::vector<Marker> before = t.markers;
  auto negative = t.set_marker(MarkerId(2), {-1, {30, 1}}, "x", MarkerColor::Red);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().kind(), ModelError::Kind::InvalidTimeRange);
  EXPECT_EQ(t.markers, before);

  auto unknown = t.set_marker(MarkerId(8), {1, {30, 1}}, "x", MarkerColor::Red);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(), "unknown marker: MarkerId#8");
}

TEST(TimelineMarkers, ARefusedSetKeepsAMarkerAddCouldNotPutBack) {
  // A loaded file may hold a negative tick; a refused edit must not lose it.
  Timeline t = Timeline::make(k24);
  t.markers.push_back({MarkerId(1), {-5, k24}, "from file", MarkerColor::Teal});
  t.markers.push_back({MarkerId(2), {5, k24}, "", MarkerColor::Teal});
  const std::vector<Marker> before = t.markers;
  EXPECT_FALSE(t.set_marker(MarkerId(1), {5, {0, 0}}, "x", MarkerColor::Red));
  EXPECT_EQ(t.markers, before);
}

TEST(TimelineMarkers, RemoveMarker) {
  Timeline t = Timeline::make(k24);
  for (std::uint64_t id : {1, 2, 3}) {
    ASSERT_TRUE(t.add_marker({MarkerId(id), {static_cast<std::int64_t>(id), k24}, "", MarkerColor::Teal}));
  }
  std::optional<Marker> removed = t.remove_marker(MarkerId(2));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id, MarkerId(2));
  EXPECT_EQ(marker_ids(t), (IdList{1, 3}));
  EXPECT_FALSE(t.remove_marker(MarkerId(2)));
  EXPECT_EQ(t.marker(MarkerId(2)), nullptr);
}

TEST(Canvas, IsDefaultOnlyForAutoOnBlack) {
  EXPECT_TRUE(CanvasSettings{}.is_default());
  EXPECT_FALSE((CanvasSettings{CanvasAspect::Auto, {0, 0, 1}}.is_default()));
  EXPECT_FALSE((CanvasSettings{CanvasAspect::Ratio9x16, {0, 0, 0}}.is_default()));
}

}  // namespace
}  // namespace velmora::models
