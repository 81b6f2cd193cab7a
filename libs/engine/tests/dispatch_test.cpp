#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action/dispatch.hpp"
#include "action/edit/tracks.hpp"
#include "engine_helpers.hpp"

namespace velmora::engine {
namespace {

using commands::ApplyOutcome;
using commands::EditCommand;
using commands::EditOutcome;
using commands::ProjectCommand;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::MediaId;
using models::Track;
using models::TrackId;
using models::TrackKind;
using models::Transition;
using testing::edit;
using testing::kRate;
using testing::make_engine;
using testing::make_engine_with;
using testing::refusal;
using testing::ticks;

TEST(Dispatch, RefusedCommandsHaveTheirTextsAndRecordNothing) {
  struct Case {
    commands::Command command;
    std::string text;
  };
  const std::vector<Case> cases = {
      {EditCommand::LinkClips{{}}, "invalid time range (negative or zero duration where positive required)"},
      {EditCommand::UnlinkClips{{}}, "invalid time range (negative or zero duration where positive required)"},
      {EditCommand::DuckAudio{{ClipId(1)}, {ClipId(2)}, {0.025F, 0.66F, 0.08F, 0.32F}},
       "unsupported on this build: audio ducking needs the decoder's audio reader (deferred on mobile-support)"},
      {EditCommand::DetectBeats{ClipId(1)},
       "unsupported on this build: beat detection must run as an async decode/analysis background job outside "
       "pure dispatch, then apply its result in a follow-up edit"},
  };
  for (const Case& c : cases) {
    auto [renderer, engine] = make_engine();
    EXPECT_EQ(refusal(engine, c.command), c.text);
    EXPECT_FALSE(engine.history().can_undo());
    EXPECT_EQ(engine.revision(), 0U);
  }
}

TEST(Dispatch, EmptyLinkListIsAModelError) {
  auto [renderer, engine] = make_engine();
  auto outcome = engine.apply(EditCommand::LinkClips{{}});
  ASSERT_FALSE(outcome);
  const models::ModelError* model = outcome.error().model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->kind(), models::ModelError::Kind::InvalidTimeRange);
}

TEST(Dispatch, ExportThroughDispatchIsMisrouted) {
  models::Project project;
  std::optional<std::filesystem::path> path;
  History history(1);
  EditContext context{project, path, history};
  auto result = dispatch(ProjectCommand::Export{"/tmp/out.mp4"}, context);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), EngineError::Kind::Export);
  EXPECT_EQ(result.error().message(), "export: export is handled by Engine::apply, not dispatch");
}

// The edits that can change where clips end, and so leave a transition
// between clips that no longer meet.
TEST(Dispatch, StructuralEditsAreThoseThatMoveClipEnds) {
  const std::vector<std::pair<commands::EditCommand, bool>> cases = {
      {EditCommand::DuplicateClip{ClipId(1), TrackId(1), ticks(0)}, true},
      {EditCommand::FreezeFrame{ClipId(1), ticks(0), ticks(1)}, true},
      {EditCommand::SplitClip{ClipId(1), ticks(0)}, true},
      {EditCommand::TrimClip{ClipId(1), {}}, true},
      {EditCommand::MoveClip{ClipId(1), TrackId(1), ticks(0)}, true},
      {EditCommand::RemoveClip{ClipId(1)}, true},
      {EditCommand::RemoveTrack{TrackId(1)}, true},
      {EditCommand::RippleDelete{ClipId(1)}, true},
      {EditCommand::ShiftClips{TrackId(1), ticks(0), ticks(1)}, true},
      {EditCommand::ShiftClipsBy{TrackId(1), {{ClipId(1), ticks(1)}}}, true},
      {EditCommand::RippleInsert{TrackId(1), MediaId(1), {}, ticks(0)}, true},
      {EditCommand::SetClipSpeed{ClipId(1), {2, 1}, false}, true},
      {EditCommand::SetSpeedCurve{ClipId(1), std::nullopt}, true},
      {EditCommand::SetClipPitch{ClipId(1), true}, false},
      {EditCommand::AddClip{TrackId(1), MediaId(1), {}, ticks(0)}, false},
      {EditCommand::AddTrack{TrackKind::Video, "", std::nullopt, false}, false},
      {EditCommand::MoveTrack{TrackId(1), 0}, false},
      {EditCommand::AddTransition{ClipId(1), "crossfade"}, false},
  };
  for (const auto& [command, structural] : cases) EXPECT_EQ(is_structural(command), structural) << command.name();
}

// ---- the structural guard ----

Clip media_clip(std::int64_t start, std::int64_t length) {
  const auto id = ClipId::next();
  return Clip(*id, ClipSource::Media{MediaId(1), TimeRange{ticks(0), ticks(length)}},
              TimeRange{ticks(start), ticks(length)});
}

// A project with two video tracks: the first holds two abutting clips joined
// by a transition, the second one clip.
struct TwoTracks {
  models::Project project;
  TrackId first;
  TrackId second;
  ClipId left;
  ClipId right;

  TwoTracks() {
    project = *models::Project::create("guard", kRate);
    first = project.timeline.add_track(*Track::create(TrackKind::Video, "V1"));
    second = project.timeline.add_track(*Track::create(TrackKind::Video, "V2"));
    left = *project.timeline.add_clip(first, media_clip(0, 10));
    right = *project.timeline.add_clip(first, media_clip(10, 10));
    (void)*project.timeline.add_clip(second, media_clip(0, 5));
    project.timeline.track_mut(first)->transitions.push_back(Transition::make(left, right, "crossfade", 6));
  }
};

TEST(StructuralGuard, NoSnapshotWithoutTransitions) {
  models::Project project = *models::Project::create("p", kRate);
  project.timeline.add_track(*Track::create(TrackKind::Video, "V"));
  EXPECT_FALSE(transitions_guard(project).has_value());
  EXPECT_FALSE(has_transitions(project));
}

TEST(StructuralGuard, SnapshotListsEveryTrackInDisplayOrder) {
  TwoTracks p;
  const auto guard = transitions_guard(p.project);
  ASSERT_TRUE(guard);
  ASSERT_EQ(guard->size(), 2U);
  EXPECT_EQ((*guard)[0].first, p.project.timeline.order[0]);
  EXPECT_EQ((*guard)[1].first, p.project.timeline.order[1]);
  EXPECT_EQ(p.project.timeline.track((*guard)[0].first)->transitions, (*guard)[0].second);
}

TEST(StructuralGuard, PruneDropsOnlyTransitionsWhoseClipsNoLongerMeet) {
  TwoTracks p;
  const ClipId a = *p.project.timeline.add_clip(p.second, media_clip(5, 5));
  const ClipId b = *p.project.timeline.add_clip(p.second, media_clip(10, 5));
  p.project.timeline.track_mut(p.second)->transitions.push_back(Transition::make(a, b, "slide", 4));
  const std::vector<Transition> kept = p.project.timeline.track(p.second)->transitions;
  EXPECT_FALSE(prune_dead_transitions(p.project));

  p.project.timeline.clip_mut(p.right)->timeline.start.value = 11;  // one tick apart
  EXPECT_TRUE(prune_dead_transitions(p.project));
  EXPECT_TRUE(p.project.timeline.track(p.first)->transitions.empty());
  EXPECT_EQ(p.project.timeline.track(p.second)->transitions, kept);
  EXPECT_FALSE(prune_dead_transitions(p.project));

  ASSERT_TRUE(p.project.timeline.remove_clip(b));  // the right clip gone
  EXPECT_TRUE(prune_dead_transitions(p.project));
  EXPECT_FALSE(has_transitions(p.project));
}

TEST(StructuralGuard, EmptyProjectSnapshotsNothing) {
  models::Project project = *models::Project::create("empty", kRate);
  EXPECT_TRUE(transitions_snapshot(project).empty());
  EXPECT_FALSE(prune_dead_transitions(project));
}

TEST(StructuralGuard, IntactTransitionsKeepTheBareInverse) {
  TwoTracks p;
  auto guard = transitions_guard(p.project);
  auto* bare = new edit::RemoveTrackAction(p.second);
  ActionPtr result = finalize_structural(p.project, std::move(guard), ActionPtr(bare));
  EXPECT_EQ(result.get(), bare);
}

// Puts a removed clip back on its track: the undo of a clip removal, which
// the clip-placement family provides for the engine itself.
class PutClipBack final : public EditAction {
 public:
  PutClipBack(TrackId track, Clip clip) : track_(track), clip_(std::move(clip)) {}
  ActionResult apply(EditContext& context) override {
    const ClipId id = clip_.id;
    auto added = context.project.timeline.add_clip(track_, clip_);
    if (!added) return std::unexpected(EngineError(added.error()));
    return std::make_unique<TakeClipOff>(id);
  }

 private:
  class TakeClipOff final : public EditAction {
   public:
    explicit TakeClipOff(ClipId clip) : clip_(clip) {}
    ActionResult apply(EditContext& context) override {
      const auto track = context.project.timeline.track_of(clip_);
      auto removed = context.project.timeline.remove_clip(clip_);
      if (!removed || !track)
        return std::unexpected(EngineError(models::ModelError(models::model_error::UnknownClip{clip_})));
      return std::make_unique<PutClipBack>(*track, std::move(*removed));
    }

   private:
    ClipId clip_;
  };

  TrackId track_;
  Clip clip_;
};

TEST(StructuralGuard, DeadTransitionsArePrunedAndRestoredByTheUndo) {
  TwoTracks p;
  const models::Project before = p.project;
  std::optional<std::filesystem::path> path;
  History history(10);
  EditContext context{p.project, path, history};

  auto guard = transitions_guard(p.project);
  std::optional<Clip> removed = p.project.timeline.remove_clip(p.right);
  ASSERT_TRUE(removed);
  ActionPtr inverse =
      finalize_structural(p.project, std::move(guard), std::make_unique<PutClipBack>(p.first, std::move(*removed)));
  EXPECT_TRUE(p.project.timeline.track(p.first)->transitions.empty());
  const auto* compound = dynamic_cast<const CompoundAction*>(inverse.get());
  ASSERT_NE(compound, nullptr);
  ASSERT_EQ(compound->actions().size(), 2U);
  EXPECT_NE(dynamic_cast<const PutClipBack*>(compound->actions()[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<const RestoreTransitionsAction*>(compound->actions()[1].get()), nullptr);
  const models::Project after = p.project;

  auto redo = apply_action(std::move(inverse), context);
  ASSERT_TRUE(redo);
  EXPECT_EQ(p.project, before);
  ASSERT_TRUE(apply_action(std::move(*redo), context));
  EXPECT_EQ(p.project, after);
}

TEST(RestoreTransitionsAction, SkipsGoneTracksAndLeavesUnlistedOnes) {
  TwoTracks p;
  std::optional<std::filesystem::path> path;
  History history(1);
  EditContext context{p.project, path, history};
  const Transition kept = p.project.timeline.track(p.first)->transitions.front();
  const TrackId gone = TrackId(999999);
  commands::TransitionsSnapshot snapshot = {{gone, {kept}}, {p.second, {kept}}};
  auto inverse = apply_action(std::make_unique<RestoreTransitionsAction>(snapshot), context);
  ASSERT_TRUE(inverse);
  EXPECT_EQ(p.project.timeline.track(p.second)->transitions, std::vector<Transition>{kept});
  EXPECT_EQ(p.project.timeline.track(p.first)->transitions, std::vector<Transition>{kept});
  EXPECT_EQ(p.project.timeline.track(gone), nullptr);
  // Its inverse holds the lists it replaced, for every track there was.
  const auto* restore = dynamic_cast<const RestoreTransitionsAction*>(inverse->get());
  ASSERT_NE(restore, nullptr);
  ASSERT_EQ(restore->snapshot().size(), 2U);
  ASSERT_TRUE(apply_action(std::move(*inverse), context));
  EXPECT_TRUE(p.project.timeline.track(p.second)->transitions.empty());
}

TEST(StructuralGuard, RemovingATrackWithTransitionsRecordsTheBareInverse) {
  TwoTracks p;
  const models::Project before = p.project;
  auto [renderer, engine] = make_engine_with(p.project);
  EXPECT_EQ(edit(engine, EditCommand::RemoveTrack{p.first}), EditOutcome(EditOutcome::RemovedTrack{p.first}));
  ASSERT_EQ(engine.history().undo_steps().size(), 1U);
  EXPECT_NE(dynamic_cast<const edit::InsertTrackAction*>(engine.history().undo_steps()[0].get()), nullptr);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project(), before);
}

}  // namespace
}  // namespace velmora::engine
