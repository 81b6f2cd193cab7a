#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "action/dispatch.hpp"
#include "action/edit/placement.hpp"
#include "edit_checks.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using core::Rational;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::MediaId;
using models::Project;
using models::TrackId;
using models::TrackKind;
using testing::clip_of;
using testing::created_clip;
using testing::edit;
using testing::kRate;
using testing::make_engine_with;
using testing::refused;
using testing::ticks;

using testing::kBadRange;

TimeRange span(std::int64_t start, std::int64_t length, Rational rate = kRate) {
  return TimeRange{ticks(start, rate), ticks(length, rate)};
}

// Five tracks, four media files, and two abutting clips on the first track:
// `a` over [0, 10) and `b` over [10, 20), both playing `video` (100 frames).
struct Timeline {
  Project project = *Project::create("placement", kRate);
  TrackId v1, v2, audio, text, sticker;
  MediaId video, image, video48, video96;
  ClipId a, b;

  Timeline() {
    models::Timeline& t = project.timeline;
    v1 = t.add_track(*models::Track::create(TrackKind::Video, "V1"));
    v2 = t.add_track(*models::Track::create(TrackKind::Video, "V2"));
    audio = t.add_track(*models::Track::create(TrackKind::Audio, "A"));
    text = t.add_track(*models::Track::create(TrackKind::Text, "T"));
    sticker = t.add_track(*models::Track::create(TrackKind::Sticker, "S"));
    video = media("v.mp4", kRate, 100, false);
    image = media("i.png", {1000, 1}, 0, true);
    video48 = media("v48.mp4", {48, 1}, 1000, false);
    video96 = media("v96.mp4", {96, 1}, 1000, false);
    a = *project.add_clip(v1, video, span(0, 10), ticks(0));
    b = *project.add_clip(v1, video, span(20, 10), ticks(10));
  }

  MediaId media(const char* path, Rational rate, std::int64_t frames, bool is_image) {
    return project.add_media(
        models::MediaSource{*MediaId::next(), path, 640, 360, rate, ticks(frames, rate), false, is_image});
  }
  Clip& clip(ClipId id) { return *project.timeline.clip_mut(id); }
};

// ---- refusals ----

TEST(PlacementEdits, RefusalsChangeNothingAndRecordNoStep) {
  Timeline t;
  const ClipId missing(std::numeric_limits<std::uint64_t>::max() - 1);
  const std::string overlap_v1 = fmt::format("clip overlaps an existing clip on {}", t.v1);
  struct Case {
    const char* what;
    commands::Command command;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"media on a text lane", EditCommand::AddClip{t.text, t.video, span(0, 5), ticks(30)},
       fmt::format("track {} (Text) cannot hold this clip", t.text)},
      {"one tick into the next clip", EditCommand::AddClip{t.v1, t.video, span(0, 5), ticks(19)}, overlap_v1},
      {"unknown media", EditCommand::AddClip{t.v1, MediaId(999999), span(0, 5), ticks(30)},
       "unknown media: MediaId#999999"},
      {"source rate not the media's", EditCommand::AddClip{t.v1, t.video48, span(0, 5), ticks(30)},
       "rate mismatch: expected Rational { num: 48, den: 1 }, got Rational { num: 24, den: 1 }"},
      {"start rate not the timeline's", EditCommand::AddClip{t.v1, t.video, span(0, 5), ticks(30, {25, 1})},
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }"},
      {"empty source", EditCommand::AddClip{t.v1, t.video, span(0, 0), ticks(30)}, kBadRange},
      {"source past the file's end", EditCommand::AddClip{t.v1, t.video, span(91, 10), ticks(30)},
       "source range is outside the media bounds"},
      {"text generator on a video lane", EditCommand::AddGenerated{t.v1, models::Generator{}, span(30, 5)},
       fmt::format("track {} (Video) cannot hold this clip", t.v1)},
      {"copy over its original", EditCommand::DuplicateClip{t.a, t.v1, ticks(0)}, overlap_v1},
      {"copy before the start", EditCommand::DuplicateClip{t.a, t.v2, ticks(-1)}, kBadRange},
      {"copy of a missing clip", EditCommand::DuplicateClip{missing, t.v2, ticks(0)},
       fmt::format("unknown clip: {}", missing)},
      {"move of a missing clip", EditCommand::MoveClip{missing, t.v2, ticks(0, {1, 1})},
       fmt::format("unknown clip: {}", missing)},
      {"media onto a sticker lane", EditCommand::MoveClip{t.a, t.sticker, ticks(0)},
       fmt::format("track {} (Sticker) cannot hold this clip", t.sticker)},
      {"move onto the next clip", EditCommand::MoveClip{t.a, t.v1, ticks(1)}, overlap_v1},
      {"move to a missing track", EditCommand::MoveClip{t.a, TrackId(999999), ticks(40)},
       "unknown track: TrackId#999999"},
      {"trim to nothing", EditCommand::TrimClip{t.a, span(0, 0)}, kBadRange},
      {"trim into the next clip", EditCommand::TrimClip{t.a, span(0, 11)}, overlap_v1},
      {"trim past the file's end", EditCommand::TrimClip{t.b, span(10, 81)},
       "source range is outside the media bounds"},
      {"trim of a missing clip", EditCommand::TrimClip{missing, span(0, 0)}, fmt::format("unknown clip: {}", missing)},
      {"remove a missing clip", EditCommand::RemoveClip{missing}, fmt::format("unknown clip: {}", missing)},
      {"shift by nothing", EditCommand::ShiftClips{t.v1, ticks(10), ticks(0)}, kBadRange},
      {"shift before the start", EditCommand::ShiftClips{t.v1, ticks(0), ticks(-1)}, kBadRange},
      {"shift across the clip before", EditCommand::ShiftClips{t.v1, ticks(10), ticks(-1)}, overlap_v1},
      {"shift on a missing track", EditCommand::ShiftClips{TrackId(999999), ticks(0), ticks(1)},
       "unknown track: TrackId#999999"},
      {"shift whose undo cannot be written",
       EditCommand::ShiftClips{t.v1, ticks(100), ticks(std::numeric_limits<std::int64_t>::min())},
       "time arithmetic overflow"},
      {"shift of nothing listed", EditCommand::ShiftClipsBy{t.v1, {}}, kBadRange},
      {"shift of a clip onto the next", EditCommand::ShiftClipsBy{t.v1, {{t.a, ticks(1)}}}, overlap_v1},
      {"shift of a clip off its track", EditCommand::ShiftClipsBy{t.v2, {{t.a, ticks(30)}}},
       fmt::format("unknown clip: {}", t.a)},
      {"shift of every clip with the undo's delta",
       EditCommand::ShiftClipsBy{t.v1, {{t.b, ticks(5)}, {t.a, ticks(std::numeric_limits<std::int64_t>::min())}}},
       kBadRange},
  };
  auto [renderer, engine] = make_engine_with(t.project);
  for (const Case& c : cases) EXPECT_EQ(refused(engine, c.command), c.text) << c.what;
}

// ---- creating ----

TEST(AddClip, SourceLengthBecomesTimelineTicksHalvesUpAtLeastOne) {
  Timeline t;
  struct Case {
    MediaId media;
    std::int64_t source_ticks;
    std::int64_t clip_ticks;
  };
  const std::vector<Case> cases = {
      {t.video48, 48, 24}, {t.video48, 1, 1}, {t.video48, 3, 2}, {t.video96, 1, 1}, {t.image, 5000, 120}};
  auto [renderer, engine] = make_engine_with(t.project);
  std::int64_t at = 100;
  for (const Case& c : cases) {
    const Rational rate = engine.project().media_source(c.media)->frame_rate;
    const ClipId id =
        created_clip(edit(engine, EditCommand::AddClip{t.v2, c.media, span(7, c.source_ticks, rate), ticks(at)}));
    const Clip& clip = clip_of(engine, id);
    EXPECT_EQ(clip.timeline, span(at, c.clip_ticks)) << c.source_ticks << " at " << rate.num;
    EXPECT_EQ(clip.content.media()->source, span(7, c.source_ticks, rate));
    at += 100;
  }
}

TEST(AddClip, TouchingIsAcceptedMediaGoesOnAudioLanesAndStillImagesHaveNoEnd) {
  Timeline t;
  auto [renderer, engine] = make_engine_with(t.project);
  const ClipId touching = created_clip(edit(engine, EditCommand::AddClip{t.v1, t.video, span(0, 5), ticks(20)}));
  EXPECT_EQ(clip_of(engine, touching).timeline, span(20, 5));
  EXPECT_EQ(engine.project().timeline.track_of(
                created_clip(edit(engine, EditCommand::AddClip{t.audio, t.video, span(0, 100), ticks(0)}))),
            t.audio);
  const ClipId still =
      created_clip(edit(engine, EditCommand::AddClip{t.v2, t.image, span(1'000'000, 2000, {1000, 1}), ticks(0)}));
  EXPECT_EQ(clip_of(engine, still).timeline, span(0, 48));
}

// Undo takes the new clip away; redo brings the very record back, id and all.
TEST(AddClip, UndoAndRedoOfEachCreatingCommand) {
  Timeline t;
  const std::vector<EditCommand> commands = {
      EditCommand::AddClip{t.v2, t.video, span(0, 10), ticks(5)},
      EditCommand::AddGenerated{t.text, models::Generator{models::Generator::Text{"hello", {}}}, span(3, 4)},
      EditCommand::DuplicateClip{t.a, t.v2, ticks(40)},
  };
  for (const EditCommand& command : commands) {
    auto [renderer, engine] = make_engine_with(t.project);
    const ClipId id = created_clip(edit(engine, command));
    const Project after = engine.project();
    ASSERT_NE(engine.project().clip(id), nullptr) << command.name();
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), t.project) << command.name();
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), after) << command.name();
    ASSERT_TRUE(engine.undo());
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), after) << command.name();
  }
}

TEST(DuplicateClip, CopyKeepsEverythingButIdPlaceAndLink) {
  Timeline t;
  Clip& a = t.clip(t.a);
  a.link = *models::LinkId::next();
  a.effects.push_back(models::EffectInstance::make("blur"));
  a.volume = models::Param<float>::keyframed(
      {{0, 0.5F, models::Easing::linear(), std::nullopt}, {8, 1.0F, models::Easing::linear(), std::nullopt}});
  auto [renderer, engine] = make_engine_with(t.project);
  const ClipId copy = created_clip(edit(engine, EditCommand::DuplicateClip{t.a, t.v2, ticks(33)}));
  EXPECT_NE(copy, t.a);
  Clip expected = t.clip(t.a);
  expected.id = copy;
  expected.timeline = span(33, 10);
  expected.link.reset();
  EXPECT_EQ(clip_of(engine, copy), expected);
  EXPECT_EQ(clip_of(engine, t.a), t.clip(t.a));
}

// ---- remove ----

TEST(RemoveClip, UndoPutsTheWholeRecordBackUnderItsIdAndRedoRemovesItAgain) {
  Timeline t;
  Clip& a = t.clip(t.a);
  a.link = *models::LinkId::next();
  a.fade_in = 3;
  a.effects.push_back(models::EffectInstance::make("blur"));
  a.volume = models::Param<float>::keyframed({{2, 0.25F, models::Easing::linear(), std::nullopt}});
  t.clip(t.b).link = a.link;
  auto [renderer, engine] = make_engine_with(t.project);

  EXPECT_EQ(edit(engine, EditCommand::RemoveClip{t.a}), EditOutcome(EditOutcome::Removed{t.a}));
  EXPECT_EQ(engine.project().clip(t.a), nullptr);
  EXPECT_EQ(clip_of(engine, t.b), t.clip(t.b));  // the gap stays, the partner keeps its link
  const Project removed = engine.project();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), t.project);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), removed);
  }
}

TEST(RemoveClip, UndoFailsCleanlyWhenTheSpotWasTaken) {
  Timeline t;
  models::Project project = t.project;
  std::optional<std::filesystem::path> path;
  History history(4);
  EditContext context{project, path, history};
  auto inverse = apply_action(std::make_unique<edit::RemoveClipAction>(t.a), context);
  ASSERT_TRUE(inverse);
  ASSERT_TRUE(project.add_clip(t.v1, t.video, span(0, 3), ticks(2)));
  const Project taken = project;
  auto undone = apply_action(std::move(*inverse), context);
  ASSERT_FALSE(undone);
  EXPECT_EQ(undone.error().message(), fmt::format("clip overlaps an existing clip on {}", t.v1));
  EXPECT_EQ(project, taken);
}

// ---- move ----

TEST(MoveClip, ToItsOwnPlaceSucceedsAndEachUndoMovesBack) {
  Timeline t;
  auto [renderer, engine] = make_engine_with(t.project);
  EXPECT_EQ(edit(engine, EditCommand::MoveClip{t.a, t.v1, ticks(0)}), EditOutcome(EditOutcome::Updated{t.a}));
  EXPECT_EQ(engine.project(), t.project);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), t.project);

  edit(engine, EditCommand::MoveClip{t.b, t.v2, ticks(50)});
  EXPECT_EQ(engine.project().timeline.track_of(t.b), t.v2);
  EXPECT_EQ(clip_of(engine, t.b).timeline, span(50, 10));
  const Project moved = engine.project();
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), t.project);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project(), moved);
}

// ---- trim ----

TEST(TrimClip, HeadTrimAtDoubleSpeedFollowsTheSourceAndUndoRestoresTheRanges) {
  struct Case {
    bool reversed;
    TimeRange source;
  };
  // The clip plays source [20, 40) at 2x over [10, 20); trimming 3 ticks off
  // its head drops 6 source ticks, from the start or, reversed, from the end.
  for (const Case& c : {Case{false, span(26, 14)}, Case{true, span(20, 14)}}) {
    Timeline t;
    Clip& b = t.clip(t.b);
    b.speed = {2, 1};
    b.reversed = c.reversed;
    b.content.media()->source = span(20, 20);
    auto [renderer, engine] = make_engine_with(t.project);
    EXPECT_EQ(edit(engine, EditCommand::TrimClip{t.b, span(13, 7)}), EditOutcome(EditOutcome::Updated{t.b}));
    EXPECT_EQ(clip_of(engine, t.b).timeline, span(13, 7));
    EXPECT_EQ(clip_of(engine, t.b).content.media()->source, c.source) << c.reversed;
    const Project trimmed = engine.project();
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), t.project);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), trimmed);
  }
}

TEST(TrimClip, UndoStepHoldsTheOldRangesOnly) {
  Timeline t;
  auto [renderer, engine] = make_engine_with(t.project);
  edit(engine, EditCommand::TrimClip{t.a, span(2, 4)});
  const auto* restore = dynamic_cast<const edit::RestoreClipRangeAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(restore->timeline(), span(0, 10));
  EXPECT_EQ(restore->source(), span(0, 10));
}

// ---- shift ----

TEST(ShiftClips, MovesTheClipsFromATimeAndUndoMovesExactlyThoseBack) {
  Timeline t;
  const ClipId c = *t.project.add_clip(t.v1, t.video, span(0, 5), ticks(30));
  auto [renderer, engine] = make_engine_with(t.project);

  // A left shift may close the gap in front exactly.
  EXPECT_EQ(edit(engine, EditCommand::ShiftClips{t.v1, ticks(25), ticks(-10)}),
            EditOutcome(EditOutcome::ShiftedTrack{t.v1}));
  EXPECT_EQ(clip_of(engine, c).timeline.start, ticks(20));
  EXPECT_EQ(clip_of(engine, t.b).timeline.start, ticks(10));
  const Project shifted = engine.project();
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), t.project);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project(), shifted);

  // The undo of a right shift from 5 starts at the first moved clip (b at
  // 12), so `a`, ending at 10, stays put.
  edit(engine, EditCommand::ShiftClips{t.v1, ticks(5), ticks(2)});
  EXPECT_EQ(clip_of(engine, t.b).timeline.start, ticks(12));
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), shifted);
}

TEST(ShiftClipsBy, MovesTheListedClipsAndUndoRedoKeepTheirIds) {
  Timeline t;
  const ClipId c = *t.project.add_clip(t.v1, t.video, span(0, 5), ticks(40));
  auto [renderer, engine] = make_engine_with(t.project);
  EXPECT_EQ(edit(engine, EditCommand::ShiftClipsBy{t.v1, {{c, ticks(-15)}, {t.b, ticks(3)}}}),
            EditOutcome(EditOutcome::ShiftedTrack{t.v1}));
  EXPECT_EQ(clip_of(engine, t.a).timeline.start, ticks(0));
  EXPECT_EQ(clip_of(engine, t.b).timeline.start, ticks(13));
  EXPECT_EQ(clip_of(engine, c).timeline.start, ticks(25));
  ASSERT_EQ(engine.history().undo_steps().size(), 1U);
  const Project shifted = engine.project();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), t.project);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), shifted);
  }
}

TEST(ShiftClips, NothingAfterTheTimeMovesNothingEitherWay) {
  Timeline t;
  auto [renderer, engine] = make_engine_with(t.project);
  EXPECT_EQ(edit(engine, EditCommand::ShiftClips{t.v1, ticks(11), ticks(-4)}),
            EditOutcome(EditOutcome::ShiftedTrack{t.v1}));
  EXPECT_EQ(engine.project(), t.project);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), t.project);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project(), t.project);
}

// ---- the structural guard ----

// Each edit pulls `a` and `b` apart; the transition between them goes, and
// one undo brings back both the clips and the transition.
TEST(PlacementEdits, TransitionsOfClipsPulledApartArePrunedAndOneUndoRestoresThem) {
  Timeline t;
  ASSERT_TRUE(t.project.add_transition(t.a, "crossfade"));
  ASSERT_TRUE(t.project.set_transition_duration(t.a, 7));
  const std::vector<EditCommand> commands = {
      EditCommand::RemoveClip{t.b},
      EditCommand::RemoveClip{t.a},
      EditCommand::MoveClip{t.b, t.v1, ticks(11)},
      EditCommand::MoveClip{t.a, t.v2, ticks(0)},
      EditCommand::TrimClip{t.a, span(0, 9)},
      EditCommand::TrimClip{t.b, span(11, 9)},
      EditCommand::ShiftClips{t.v1, ticks(10), ticks(1)},
      EditCommand::ShiftClipsBy{t.v1, {{t.a, ticks(30)}}},
  };
  for (const EditCommand& command : commands) {
    auto [renderer, engine] = make_engine_with(t.project);
    edit(engine, command);
    EXPECT_TRUE(engine.project().timeline.track(t.v1)->transitions.empty()) << command.name();
    const Project after = engine.project();
    ASSERT_EQ(engine.history().undo_steps().size(), 1U);
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), t.project) << command.name();
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), after) << command.name();
  }
}

TEST(PlacementEdits, EditsThatKeepTheCutRecordTheBareInverse) {
  Timeline t;
  ASSERT_TRUE(t.project.add_transition(t.a, "crossfade"));
  auto [renderer, engine] = make_engine_with(t.project);
  edit(engine, EditCommand::TrimClip{t.b, span(10, 5)});
  edit(engine, EditCommand::DuplicateClip{t.a, t.v2, ticks(0)});
  edit(engine, EditCommand::ShiftClips{t.v1, ticks(0), ticks(4)});
  EXPECT_EQ(engine.project().timeline.track(t.v1)->transitions, t.project.timeline.track(t.v1)->transitions);
  for (const ActionPtr& step : engine.history().undo_steps()) {
    EXPECT_EQ(dynamic_cast<const CompoundAction*>(step.get()), nullptr);
  }
}

}  // namespace
}  // namespace velmora::engine
