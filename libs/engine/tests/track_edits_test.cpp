#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "action/edit/tracks.hpp"
#include "engine_helpers.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::MediaId;
using models::TrackId;
using models::TrackKind;
using testing::add_track;
using testing::edit;
using testing::kRate;
using testing::make_engine;
using testing::refusal;
using testing::ticks;

std::vector<TrackId> order(const Engine& engine) { return engine.project().timeline.order; }

const models::Track& track(const Engine& engine, TrackId id) {
  const models::Track* t = engine.project().timeline.track(id);
  if (t == nullptr) throw std::runtime_error("no such track");
  return *t;
}

// ---- add ----

TEST(AddTrack, NewTrackTakesTheCommandFieldsAndFreshFlags) {
  auto [renderer, engine] = make_engine();
  const EditOutcome out = edit(engine, EditCommand::AddTrack{TrackKind::Sticker, "", std::nullopt, true});
  const auto* created = out.get_if<EditOutcome::CreatedTrack>();
  ASSERT_NE(created, nullptr);
  const models::Track& t = track(engine, created->track);
  EXPECT_EQ(t.kind, TrackKind::Sticker);
  EXPECT_EQ(t.name, "");
  EXPECT_TRUE(t.pinned);
  EXPECT_TRUE(t.enabled);
  EXPECT_FALSE(t.muted || t.locked || t.main || t.duck_source);
  EXPECT_TRUE(t.clips.empty());
  EXPECT_EQ(order(engine), std::vector<TrackId>{created->track});
  EXPECT_EQ(engine.revision(), 1U);
}

TEST(AddTrack, FirstVideoTrackBecomesMainAndASecondLeavesIt) {
  auto [renderer, engine] = make_engine();
  const TrackId first = add_track(engine, TrackKind::Video);
  const TrackId second = add_track(engine, TrackKind::Video);
  EXPECT_TRUE(track(engine, first).main);
  EXPECT_FALSE(track(engine, second).main);
  EXPECT_EQ(engine.project().timeline.main_track(), first);
}

TEST(AddTrack, PositionIsKeptWithinTheLaneZone) {
  auto [renderer, engine] = make_engine();
  const TrackId a1 = add_track(engine, TrackKind::Audio);
  const TrackId a2 = add_track(engine, TrackKind::Audio);
  const TrackId main = add_track(engine, TrackKind::Video, "main", 0);
  EXPECT_EQ(order(engine), (std::vector<TrackId>{a1, a2, main}));  // above every audio track

  const TrackId text = add_track(engine, TrackKind::Text, "title", 0);
  const TrackId sticker = add_track(engine, TrackKind::Sticker, "s", 0);
  EXPECT_EQ(order(engine), (std::vector<TrackId>{a1, a2, main, sticker, text}));

  const TrackId audio_top = add_track(engine, TrackKind::Audio, "a3", 1000);  // past the end: top of its zone
  EXPECT_EQ(order(engine), (std::vector<TrackId>{a1, a2, audio_top, main, sticker, text}));
  const TrackId fx = add_track(engine, TrackKind::Effect, "fx", 2);
  EXPECT_EQ(order(engine), (std::vector<TrackId>{a1, a2, audio_top, main, fx, sticker, text}));
}

TEST(AddTrack, UndoRemovesAndRedoRestoresTheSameTrack) {
  auto [renderer, engine] = make_engine();
  const TrackId id = add_track(engine, TrackKind::Audio, "A1");
  const models::Project with_track = engine.project();
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().timeline.track(id), nullptr);
  EXPECT_TRUE(order(engine).empty());
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project(), with_track);
}

// ---- remove ----

Clip media_clip(std::int64_t start, std::int64_t length) {
  return Clip(*ClipId::next(), ClipSource::Media{MediaId(1), TimeRange{ticks(0), ticks(length)}},
              TimeRange{ticks(start), ticks(length)});
}

TEST(RemoveTrack, MainTrackPassesToTheLowestVideoTrackAndUndoPutsItBack) {
  auto [renderer, engine] = make_engine();
  const TrackId audio = add_track(engine, TrackKind::Audio);
  const TrackId main = add_track(engine, TrackKind::Video);
  const TrackId v2 = add_track(engine, TrackKind::Video);
  const TrackId v3 = add_track(engine, TrackKind::Video);
  const models::Project before = engine.project();

  EXPECT_EQ(edit(engine, EditCommand::RemoveTrack{main}), EditOutcome(EditOutcome::RemovedTrack{main}));
  EXPECT_EQ(engine.project().timeline.main_track(), v2);
  EXPECT_EQ(order(engine), (std::vector<TrackId>{audio, v2, v3}));

  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), before);
  EXPECT_TRUE(track(engine, main).main);
  EXPECT_FALSE(track(engine, v2).main);
}

TEST(RemoveTrack, UndoOfTheMainTrackRestoresTheExactOrder) {
  // Removing the main track sorts its successor into the main zone, below
  // tracks that sat between them; undo must not keep that shuffle.
  auto [renderer, engine] = make_engine();
  const TrackId main = add_track(engine, TrackKind::Video);
  const TrackId sticker = add_track(engine, TrackKind::Sticker);
  const TrackId v2 = add_track(engine, TrackKind::Video);
  ASSERT_EQ(order(engine), (std::vector<TrackId>{main, sticker, v2}));
  const models::Project before = engine.project();

  edit(engine, EditCommand::RemoveTrack{main});
  EXPECT_EQ(order(engine), (std::vector<TrackId>{v2, sticker}));
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(order(engine), (std::vector<TrackId>{main, sticker, v2}));
  EXPECT_EQ(engine.project(), before);
  ASSERT_TRUE(engine.redo());
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), before);
}

TEST(RemoveTrack, UndoAndRedoCarryClipsIndexAndTransitionsWithoutCopying) {
  models::Project project = *models::Project::create("p", kRate);
  const TrackId id = project.timeline.add_track(*models::Track::create(TrackKind::Video, "V"));
  const ClipId left = *project.timeline.add_clip(id, media_clip(0, 10));
  const ClipId right = *project.timeline.add_clip(id, media_clip(10, 10));
  project.timeline.track_mut(id)->transitions.push_back(models::Transition::make(left, right, "slide", 4));
  const models::Project before = project;
  auto [renderer, engine] = testing::make_engine_with(std::move(project));
  const Clip* stored = engine.project().timeline.clip(left);

  edit(engine, EditCommand::RemoveTrack{id});
  EXPECT_EQ(engine.project().timeline.clip(left), nullptr);
  EXPECT_TRUE(engine.project().timeline.clip_index.empty());
  // The removed record waits in the undo step whole: the very same clip.
  const auto* insert = dynamic_cast<const edit::InsertTrackAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(&insert->track().clips.at(left), stored);

  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), before);
  EXPECT_EQ(engine.project().timeline.clip(left), stored);
  EXPECT_EQ(engine.project().timeline.track_of(right), id);

  ASSERT_TRUE(engine.redo());
  EXPECT_TRUE(engine.project().timeline.tracks.empty());
  EXPECT_TRUE(engine.project().timeline.clip_index.empty());
}

TEST(RemoveTrack, UnknownTrackIsRefused) {
  auto [renderer, engine] = make_engine();
  add_track(engine, TrackKind::Video);
  const models::Project before = engine.project();
  EXPECT_EQ(refusal(engine, EditCommand::RemoveTrack{TrackId(424242)}), "unknown track: TrackId#424242");
  EXPECT_EQ(engine.project(), before);
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);
}

TEST(InsertTrackAction, RefusesATrackWhoseIdOrClipsAreTaken) {
  models::Project project = *models::Project::create("p", kRate);
  const TrackId id = project.timeline.add_track(*models::Track::create(TrackKind::Video, "V"));
  const ClipId clip = *project.timeline.add_clip(id, media_clip(0, 10));
  std::optional<std::filesystem::path> path;
  History history(1);
  EditContext context{project, path, history};
  const models::Project before = project;

  models::Track same_id = *project.timeline.track(id);
  same_id.clips.clear();
  auto refused = apply_action(std::make_unique<edit::InsertTrackAction>(same_id, 0), context);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid time range (negative or zero duration where positive required)");

  models::Track other = *models::Track::create(TrackKind::Video, "W");
  other.clips.emplace(clip, project.timeline.track(id)->clips.at(clip));
  refused = apply_action(std::make_unique<edit::InsertTrackAction>(other, 0), context);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid time range (negative or zero duration where positive required)");
  EXPECT_EQ(project, before);
}

// ---- move ----

TEST(MoveTrack, ToItsOwnPositionSucceedsAndRecordsAStep) {
  auto [renderer, engine] = make_engine();
  add_track(engine, TrackKind::Video);
  const TrackId second = add_track(engine, TrackKind::Video);
  const auto before = order(engine);
  EXPECT_EQ(edit(engine, EditCommand::MoveTrack{second, 1}), EditOutcome(EditOutcome::UpdatedTrack{second}));
  EXPECT_EQ(order(engine), before);
  EXPECT_EQ(engine.history().undo_steps().size(), 3U);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(order(engine), before);
}

TEST(MoveTrack, OutOfItsZoneLandsBackAndUndoIsStillAccepted) {
  auto [renderer, engine] = make_engine();
  const TrackId audio = add_track(engine, TrackKind::Audio);
  const TrackId video = add_track(engine, TrackKind::Video);
  const TrackId text = add_track(engine, TrackKind::Text);
  edit(engine, EditCommand::MoveTrack{audio, 2});
  EXPECT_EQ(order(engine), (std::vector<TrackId>{audio, video, text}));
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(order(engine), (std::vector<TrackId>{audio, video, text}));
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(order(engine), (std::vector<TrackId>{audio, video, text}));
}

TEST(MoveTrack, WithinAZoneAndBackByUndoAndRedo) {
  auto [renderer, engine] = make_engine();
  const TrackId main = add_track(engine, TrackKind::Video);
  const TrackId s1 = add_track(engine, TrackKind::Sticker);
  const TrackId s2 = add_track(engine, TrackKind::Sticker);
  const TrackId s3 = add_track(engine, TrackKind::Sticker);
  const TrackId text = add_track(engine, TrackKind::Text);

  edit(engine, EditCommand::MoveTrack{s1, 99});  // past the end: top of its zone
  EXPECT_EQ(order(engine), (std::vector<TrackId>{main, s2, s3, s1, text}));
  const auto* move = dynamic_cast<const edit::MoveTrackAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->to(), 1U);
  EXPECT_EQ(move->back(), 99U);

  edit(engine, EditCommand::MoveTrack{s3, 1});
  EXPECT_EQ(order(engine), (std::vector<TrackId>{main, s3, s2, s1, text}));
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(order(engine), (std::vector<TrackId>{main, s2, s3, s1, text}));
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(order(engine), (std::vector<TrackId>{main, s1, s2, s3, text}));
  ASSERT_TRUE(engine.redo());
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(order(engine), (std::vector<TrackId>{main, s3, s2, s1, text}));
}

TEST(MoveTrack, UnknownTrackIsRefused) {
  auto [renderer, engine] = make_engine();
  EXPECT_EQ(refusal(engine, EditCommand::MoveTrack{TrackId(5), 0}), "unknown track: TrackId#5");
  EXPECT_FALSE(engine.history().can_undo());
}

// ---- rename and flags ----

TEST(SetTrackName, StoresTheNameAsGivenAndUndoRestoresIt) {
  auto [renderer, engine] = make_engine();
  const TrackId id = add_track(engine, TrackKind::Video, "Main");
  const TrackId other = add_track(engine, TrackKind::Video, "B");
  edit(engine, EditCommand::SetTrackName{id, ""});
  EXPECT_EQ(track(engine, id).name, "");
  edit(engine, EditCommand::SetTrackName{other, "  B  "});
  EXPECT_EQ(track(engine, other).name, "  B  ");
  ASSERT_TRUE(engine.undo());
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(track(engine, id).name, "Main");
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(track(engine, id).name, "");
  EXPECT_EQ(refusal(engine, EditCommand::SetTrackName{TrackId(77), "x"}), "unknown track: TrackId#77");
}

struct Flags {
  bool enabled;
  bool muted;
  bool locked;
  bool duck_source;
  friend bool operator==(const Flags&, const Flags&) = default;
};

Flags flags_of(const models::Track& t) { return {t.enabled, t.muted, t.locked, t.duck_source}; }

TEST(SetTrackFlags, EachCommandChangesOnlyItsFlagAndUndoesToTheFormerValue) {
  struct Case {
    const char* name;
    std::function<commands::Command(TrackId)> command;
    Flags expected;
  };
  const std::vector<Case> cases = {
      {"enabled",
       [](TrackId t) {
         return EditCommand::SetTrackEnabled{t, false};
       },
       {false, false, false, false}},
      {"muted",
       [](TrackId t) {
         return EditCommand::SetTrackMuted{t, true};
       },
       {true, true, false, false}},
      {"locked",
       [](TrackId t) {
         return EditCommand::SetTrackLocked{t, true};
       },
       {true, false, true, false}},
      {"duck",
       [](TrackId t) {
         return EditCommand::SetTrackDuckSource{t, true};
       },
       {true, false, false, true}},
  };
  for (const Case& c : cases) {
    for (const TrackKind kind : {TrackKind::Video, TrackKind::Audio}) {
      auto [renderer, engine] = make_engine();
      const TrackId id = add_track(engine, kind);
      const bool was_main = track(engine, id).main;
      EXPECT_EQ(edit(engine, c.command(id)), EditOutcome(EditOutcome::UpdatedTrack{id})) << c.name;
      EXPECT_EQ(flags_of(track(engine, id)), c.expected) << c.name;
      EXPECT_EQ(track(engine, id).main, was_main) << c.name;
      ASSERT_TRUE(engine.undo());
      EXPECT_EQ(flags_of(track(engine, id)), (Flags{true, false, false, false})) << c.name;
      ASSERT_TRUE(engine.redo());
      EXPECT_EQ(flags_of(track(engine, id)), c.expected) << c.name;
      EXPECT_EQ(refusal(engine, c.command(TrackId(0))), "unknown track: TrackId#0") << c.name;
    }
  }
}

TEST(SetTrackFlags, SettingTheCurrentValueStillRecordsAStep) {
  auto [renderer, engine] = make_engine();
  const TrackId id = add_track(engine, TrackKind::Audio);
  edit(engine, EditCommand::SetTrackMuted{id, true});
  edit(engine, EditCommand::SetTrackMuted{id, true});
  EXPECT_EQ(engine.history().undo_steps().size(), 3U);
  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(track(engine, id).muted);
  ASSERT_TRUE(engine.undo());
  EXPECT_FALSE(track(engine, id).muted);
}

// The inverse of a flag change holds all four flags, so undoing a later
// change cannot resurrect a stale value of another flag.
TEST(SetTrackFlags, InverseRestoresAllFourFlags) {
  auto [renderer, engine] = make_engine();
  const TrackId id = add_track(engine, TrackKind::Audio);
  edit(engine, EditCommand::SetTrackLocked{id, true});
  edit(engine, EditCommand::SetTrackDuckSource{id, true});
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(flags_of(track(engine, id)), (Flags{true, false, true, false}));
}

}  // namespace
}  // namespace velmora::engine
