#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "split_fixture.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using models::ClipId;
using models::MediaId;
using models::TrackId;
using models::TrackKind;
using testing::clip_of;
using testing::created_clip;
using testing::Doc;
using testing::edit;
using testing::expect_refused;
using testing::expect_undo_redo;
using testing::make_engine_with;
using testing::source_of;
using testing::span;
using testing::ticks;
using testing::track_of;
using Span = std::pair<std::int64_t, std::int64_t>;

using testing::kBadRange;

std::string invalid(const std::string& text) { return "invalid parameter: " + text; }

// The clip of the track that starts at `start`.
ClipId clip_starting_at(const Engine& engine, TrackId track, std::int64_t start) {
  for (const auto& [id, c] : track_of(engine, track).clips) {
    if (c.timeline.start.value == start) return id;
  }
  ADD_FAILURE() << "no clip starts at " << start;
  return ClipId{};
}

// ---- freeze frame ----

struct FreezeCase {
  const char* name;
  std::int64_t at;
  Span clip;                          // the frozen clip afterwards
  std::optional<std::int64_t> right;  // the right part's start, when cut
  std::int64_t shown;                 // the source frame the still holds
  std::size_t transitions;            // left on the track
};

TEST(FreezeFrame, HoldsTheFrameAtTheTimeAndPushesTheRestOfTheTrack) {
  const std::vector<FreezeCase> cases = {
      {"inside", 50, {0, 50}, 74, 350, 1},
      {"at the start", 0, {24, 100}, std::nullopt, 300, 1},
      {"at the end", 100, {0, 100}, std::nullopt, 399, 0},  // the last frame; the cut's transition goes
  };
  for (const FreezeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    const TrackId upper = doc.track(TrackKind::Video, "V2");
    const ClipId clip = doc.place(doc.main, 0, 100, 300);
    const ClipId next = doc.place(doc.main, 100, 24, 600);
    const ClipId other = doc.place(upper, 60, 24);
    doc.link({clip});  // a group of one: dropped by the freeze, back on undo
    doc.transition(clip);
    auto [renderer, engine] = make_engine_with(std::move(doc.project));
    const models::Project before = engine.project();

    const ClipId still = created_clip(edit(engine, EditCommand::FreezeFrame{clip, ticks(c.at), ticks(24)}));
    EXPECT_EQ(span(engine, still), (Span{c.at, 24}));
    EXPECT_EQ(source_of(engine, still), (core::TimeRange{ticks(c.shown), ticks(1)}));
    EXPECT_TRUE(clip_of(engine, still).freeze_frame);
    EXPECT_EQ(span(engine, clip), c.clip);
    EXPECT_EQ(clip_of(engine, clip).link, std::nullopt);
    if (c.right) {
      EXPECT_EQ(span(engine, clip_starting_at(engine, doc.main, *c.right)), (Span{*c.right, 100 - c.at}));
    }
    EXPECT_EQ(span(engine, next), (Span{124, 24}));
    EXPECT_EQ(span(engine, other), (Span{60, 24}));  // other tracks stay
    EXPECT_EQ(track_of(engine, doc.main).transitions.size(), c.transitions);
    EXPECT_EQ(engine.history().undo_steps().size(), 1U);
    expect_undo_redo(engine, before, models::Project(engine.project()));
  }
}

TEST(FreezeFrame, RefusalsChangeNothing) {
  Doc doc;
  const TrackId audio = doc.track(TrackKind::Audio, "A1");
  const TrackId v2 = doc.track(TrackKind::Video, "V2");
  const TrackId v3 = doc.track(TrackKind::Video, "V3");
  const TrackId locked = doc.track(TrackKind::Video, "V4");
  doc.project.timeline.track_mut(locked)->locked = true;

  const ClipId plain = doc.place(doc.main, 0, 100);
  const ClipId faded = doc.place(doc.main, 100, 100);
  doc.clip(faded).fade_in = 20;
  doc.link({faded});
  const ClipId animated = doc.place(doc.main, 200, 100);
  doc.clip(animated).animation_in = models::AnimationRef{};
  const ClipId held = doc.place(doc.main, 300, 10);
  doc.clip(held).freeze_frame = true;
  const ClipId picture = doc.place(doc.main, 400, 10, 0, doc.image);
  const ClipId sound = doc.place(audio, 0, 50);
  const ClipId on_locked = doc.place(locked, 0, 50);
  // On V2 a later clip is linked to a clip of another track.
  const ClipId early = doc.place(v2, 0, 50);
  const ClipId later = doc.place(v2, 60, 20);
  const ClipId later_sound = doc.place(audio, 60, 20);
  doc.link({later, later_sound});
  // On V3 the clip itself is linked to another clip.
  const ClipId grouped = doc.place(v3, 0, 50);
  const ClipId partner = doc.place(audio, 100, 50);
  doc.link({grouped, partner});
  auto [renderer, engine] = make_engine_with(std::move(doc.project));

  struct Case {
    ClipId clip;
    core::RationalTime at;
    core::RationalTime duration;
    std::string text;
  };
  const std::vector<Case> cases = {
      {plain, ticks(50), ticks(0), kBadRange},
      {plain, ticks(101), ticks(24), kBadRange},
      {plain, ticks(50, {30, 1}), ticks(24),
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
      {ClipId{919191}, ticks(50), ticks(24), "unknown clip: ClipId#919191"},
      {sound, ticks(10), ticks(24),
       invalid("freeze frame requires a clip on a video track (clip " + sound.display() + " is on " + audio.display() +
               ")")},
      {on_locked, ticks(10), ticks(24), invalid("source video track " + locked.display() + " is locked")},
      {held, ticks(305), ticks(24), invalid("clip " + held.display() + " is already a freeze frame")},
      {picture, ticks(405), ticks(24), invalid("clip " + picture.display() + " does not reference video media")},
      {animated, ticks(200), ticks(24),
       invalid("cannot freeze at a clip start with an active entrance/combo animation")},
      {grouped, ticks(10), ticks(24),
       invalid("clip " + grouped.display() + " is linked to " + partner.display() +
               "; unlink the group before freezing a frame")},
      {early, ticks(25), ticks(24),
       invalid("freezing would desynchronize linked clip " + later.display() + "; unlink the group first")},
      // The cut's own rules run only when the cut does; the cleared link comes back.
      {faded, ticks(110), ticks(24), invalid("cannot split inside a clip's fade-in")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_refused(engine, EditCommand::FreezeFrame{c.clip, c.at, c.duration}, c.text);
  }
}

// ---- audio extraction ----

struct ExtractCase {
  const char* name;
  std::size_t audio_tracks;  // below the main track
  std::vector<bool> locked;  // per audio track, bottom first
  std::vector<bool> busy;    // whether it holds a clip over the span
  std::optional<std::size_t> chosen;  // which audio track takes the sound; none: a new one
  std::string new_name;
};

TEST(ExtractAudio, PicksOrMakesAnAudioTrackAndLinksTheCompanion) {
  const std::vector<ExtractCase> cases = {
      {"no audio track", 0, {}, {}, std::nullopt, "A1"},
      {"lower locked, upper free", 2, {true, false}, {false, false}, 1, ""},
      {"both busy", 2, {false, false}, {true, true}, std::nullopt, "A3"},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    std::vector<TrackId> audio;
    for (std::size_t i = 0; i < c.audio_tracks; ++i) {
      audio.push_back(doc.track(TrackKind::Audio, "sound"));
      if (c.busy[i]) doc.place(audio.back(), 40, 10);
      doc.project.timeline.track_mut(audio.back())->locked = c.locked[i];
    }
    const ClipId clip = doc.place(doc.main, 20, 50, 100);
    doc.clip(clip).fade_in = 4;
    doc.link({clip});  // a group of one is replaced by the new link
    const models::LinkId old_link = *doc.clip(clip).link;
    auto [renderer, engine] = make_engine_with(std::move(doc.project));
    const models::Project before = engine.project();

    const ClipId companion = created_clip(edit(engine, EditCommand::ExtractAudio{clip, std::nullopt}));
    const models::Clip& made = clip_of(engine, companion);
    const TrackId target = engine.project().timeline.track_of(companion).value();
    const auto& order = engine.project().timeline.order;
    if (c.chosen) {
      EXPECT_EQ(target, audio[*c.chosen]);
      EXPECT_EQ(order.size(), c.audio_tracks + 1);
    } else {
      EXPECT_EQ(track_of(engine, target).name, c.new_name);
      EXPECT_EQ(track_of(engine, target).kind, TrackKind::Audio);
      ASSERT_EQ(order.size(), c.audio_tracks + 2);
      EXPECT_EQ(order[c.audio_tracks], target);  // the top of the audio zone
    }
    EXPECT_EQ(made.timeline, clip_of(engine, clip).timeline);
    EXPECT_EQ(made.content, clip_of(engine, clip).content);
    EXPECT_EQ(made.fade_in, 4);
    EXPECT_EQ(made.audio_role, models::AudioRole::Extracted);
    ASSERT_TRUE(made.link.has_value());
    EXPECT_NE(*made.link, old_link);
    EXPECT_EQ(clip_of(engine, clip).link, made.link);
    EXPECT_EQ(engine.history().undo_steps().size(), 1U);
    expect_undo_redo(engine, before, models::Project(engine.project()));
  }
}

TEST(ExtractAudio, RefusalsChangeNothing) {
  Doc doc;
  const TrackId audio = doc.track(TrackKind::Audio, "A1");
  const TrackId locked_audio = doc.track(TrackKind::Audio, "A2");
  doc.project.timeline.track_mut(locked_audio)->locked = true;
  const TrackId stickers = doc.track(TrackKind::Sticker, "S");

  const ClipId plain = doc.place(doc.main, 0, 50);
  const ClipId mute = doc.place(doc.main, 50, 50, 0, doc.silent);
  const ClipId picture = doc.place(doc.main, 100, 50, 0, doc.image);
  const ClipId song = doc.place(doc.main, 150, 50, 0, doc.song);
  const ClipId extracted = doc.place(doc.main, 200, 50);
  const ClipId its_sound = doc.place(audio, 200, 50);
  doc.link({extracted, its_sound});
  const ClipId grouped = doc.place(doc.main, 300, 50);
  const ClipId partner = doc.place(doc.main, 400, 50);
  doc.link({grouped, partner});
  const ClipId sound = doc.place(audio, 0, 50);
  auto solid = doc.project.add_generated(stickers, models::Generator{models::Generator::SolidColor{}},
                                         core::TimeRange{ticks(0), ticks(50)});
  ASSERT_TRUE(solid.has_value());
  auto [renderer, engine] = make_engine_with(std::move(doc.project));

  struct Case {
    ClipId clip;
    std::optional<TrackId> track;
    std::string text;
  };
  const std::vector<Case> cases = {
      {ClipId{515151}, std::nullopt, "unknown clip: ClipId#515151"},
      {*solid, std::nullopt, invalid("extract audio requires a media-backed clip")},
      {sound, std::nullopt,
       invalid("extract audio requires a clip on a video track (clip " + sound.display() + " is on " + audio.display() +
               ")")},
      {mute, std::nullopt, invalid("clip " + mute.display() + " has no audio stream to extract")},
      {picture, std::nullopt, invalid("clip " + picture.display() + " does not reference video media")},
      {song, std::nullopt, invalid("clip " + song.display() + " does not reference video media")},
      {extracted, std::nullopt, invalid("clip " + extracted.display() + " already has extracted audio")},
      {grouped, std::nullopt,
       invalid("clip " + grouped.display() + " is linked to " + partner.display() +
               "; unlink the group before extracting audio")},
      {plain, doc.main, "track " + doc.main.display() + " (Video) cannot hold this clip"},
      {plain, locked_audio, invalid("target audio track " + locked_audio.display() + " is locked")},
      {plain, audio, "clip overlaps an existing clip on " + audio.display()},
      {plain, TrackId{626262}, "unknown track: TrackId#626262"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_refused(engine, EditCommand::ExtractAudio{c.clip, c.track}, c.text);
  }
}

}  // namespace
}  // namespace velmora::engine
