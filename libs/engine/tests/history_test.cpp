#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "action/edit/markers.hpp"
#include "engine_helpers.hpp"
#include "velmora/core/log.hpp"
#include "velmora/engine/action.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using core::log::Capture;
using core::log::Level;
using testing::add_marker;
using testing::add_track;
using testing::edit;
using testing::make_engine;
using testing::refusal;
using testing::ticks;

constexpr const char* kEngineTarget = "velmora_engine::engine";
constexpr const char* kActionTarget = "velmora_engine::action";

// ---- test actions: letters appended to and dropped from the project name ----

// Counts every application; the ones listed in `fail_on` fail and change nothing.
struct Plan {
  std::set<int> fail_on;
  int applied = 0;
  std::optional<EngineError> next_failure() {
    ++applied;
    if (!fail_on.contains(applied)) return std::nullopt;
    return EngineError(models::ModelError::invalid_parameter("planned failure " + std::to_string(applied)));
  }
};

class DropLetter;

class AppendLetter final : public EditAction {
 public:
  AppendLetter(char letter, std::shared_ptr<Plan> plan) : letter_(letter), plan_(std::move(plan)) {}
  ActionResult apply(EditContext& context) override;

 private:
  char letter_;
  std::shared_ptr<Plan> plan_;
};

class DropLetter final : public EditAction {
 public:
  DropLetter(char letter, std::shared_ptr<Plan> plan) : letter_(letter), plan_(std::move(plan)) {}
  ActionResult apply(EditContext& context) override {
    if (auto failure = plan_->next_failure()) return std::unexpected(std::move(*failure));
    std::string& name = context.project.name;
    if (name.empty() || name.back() != letter_) {
      return std::unexpected(EngineError(models::ModelError::invalid_parameter("letter missing")));
    }
    name.pop_back();
    return std::make_unique<AppendLetter>(letter_, plan_);
  }

 private:
  char letter_;
  std::shared_ptr<Plan> plan_;
};

ActionResult AppendLetter::apply(EditContext& context) {
  if (auto failure = plan_->next_failure()) return std::unexpected(std::move(*failure));
  context.project.name.push_back(letter_);
  return std::make_unique<DropLetter>(letter_, plan_);
}

// A project and history to run actions on without an engine.
struct Workbench {
  models::Project project;
  std::optional<std::filesystem::path> path;
  History history{10};
  EditContext context{project, path, history};

  Workbench() { project.name = "x"; }
};

std::vector<ActionPtr> letters(const std::string& text, const std::shared_ptr<Plan>& plan) {
  std::vector<ActionPtr> out;
  for (const char c : text) out.push_back(std::make_unique<AppendLetter>(c, plan));
  return out;
}

// ---- CompoundAction ----

TEST(CompoundAction, AppliesNewestFirstAndItsInverseRedoesInRecordedOrder) {
  Workbench bench;
  auto plan = std::make_shared<Plan>();
  auto inverse = apply_action(std::make_unique<CompoundAction>(letters("abc", plan)), bench.context);
  ASSERT_TRUE(inverse);
  EXPECT_EQ(bench.project.name, "xcba");
  auto redo = apply_action(std::move(*inverse), bench.context);
  ASSERT_TRUE(redo);
  EXPECT_EQ(bench.project.name, "x");
  ASSERT_TRUE(apply_action(std::move(*redo), bench.context));
  EXPECT_EQ(bench.project.name, "xcba");
}

// A compound that fails part-way puts back what it had already applied.
TEST(CompoundAction, FailureOnAnyStepLeavesTheDocumentAsItWas) {
  for (int failing_step = 1; failing_step <= 3; ++failing_step) {
    Workbench bench;
    auto plan = std::make_shared<Plan>(Plan{{failing_step}});
    Capture capture;
    auto result = apply_action(std::make_unique<CompoundAction>(letters("abc", plan)), bench.context);
    ASSERT_FALSE(result) << failing_step;
    EXPECT_EQ(result.error().message(), "invalid parameter: planned failure " + std::to_string(failing_step));
    EXPECT_EQ(bench.project.name, "x") << "failing step " << failing_step;
    // Applied steps plus their rollbacks: nothing ran twice, nothing was skipped.
    EXPECT_EQ(plan->applied, 2 * failing_step - 1);
    EXPECT_EQ(capture.size(), 0U);
  }
}

TEST(CompoundAction, FailedRollbackStopsAndIsLogged) {
  Workbench bench;
  // "c" and "b" apply, "a" fails, then dropping "b" fails too.
  auto plan = std::make_shared<Plan>(Plan{{3, 4}});
  Capture capture;
  auto result = apply_action(std::make_unique<CompoundAction>(letters("abc", plan)), bench.context);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "invalid parameter: planned failure 3");
  EXPECT_EQ(bench.project.name, "xcb");
  EXPECT_EQ(plan->applied, 4);
  EXPECT_TRUE(capture.contains(Level::Error, kActionTarget,
                               "compound rollback failed after a partial apply; state may be inconsistent"));
}

// ---- History ----

class Tag final : public EditAction {
 public:
  ActionResult apply(EditContext&) override { return std::make_unique<Tag>(); }
};

TEST(History, DepthDropsTheOldestStep) {
  History history(2);
  auto* first = new Tag;
  history.record_do(ActionPtr(first));
  auto* second = new Tag;
  history.record_do(ActionPtr(second));
  auto* third = new Tag;
  history.record_do(ActionPtr(third));
  ASSERT_EQ(history.undo_steps().size(), 2U);
  EXPECT_EQ(history.undo_steps()[0].get(), second);
  EXPECT_EQ(history.undo_steps()[1].get(), third);

  history.push_redo(std::make_unique<Tag>());
  history.push_redo(std::make_unique<Tag>());
  history.push_redo(std::make_unique<Tag>());
  EXPECT_EQ(history.redo_steps().size(), 2U);
}

TEST(History, RecordingEmptiesRedoButPushingAnUndoStepDoesNot) {
  History history(5);
  history.push_redo(std::make_unique<Tag>());
  history.push_undo(std::make_unique<Tag>());
  EXPECT_EQ(history.redo_steps().size(), 1U);
  history.record_do(std::make_unique<Tag>());
  EXPECT_TRUE(history.redo_steps().empty());
  EXPECT_EQ(history.undo_steps().size(), 2U);
}

TEST(History, GroupCollectsWithoutTouchingTheStacks) {
  History history(1);
  history.record_do(std::make_unique<Tag>());
  history.push_redo(std::make_unique<Tag>());
  history.begin_group();
  for (int i = 0; i < 3; ++i) history.record_do(std::make_unique<Tag>());
  const std::vector<ActionPtr>* group = history.group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->size(), 3U);  // beyond the depth: groups are not bounded
  EXPECT_EQ(history.undo_steps().size(), 1U);
  EXPECT_EQ(history.redo_steps().size(), 1U);

  history.commit_group();
  EXPECT_FALSE(history.group_open());
  ASSERT_EQ(history.undo_steps().size(), 1U);
  const auto* compound = dynamic_cast<const CompoundAction*>(history.undo_steps()[0].get());
  ASSERT_NE(compound, nullptr);
  EXPECT_EQ(compound->actions().size(), 3U);
  EXPECT_TRUE(history.redo_steps().empty());
}

TEST(History, GroupOfOneIsRecordedAsItselfAndAnEmptyGroupAsNothing) {
  History history(5);
  history.push_redo(std::make_unique<Tag>());
  history.begin_group();
  history.commit_group();
  EXPECT_TRUE(history.undo_steps().empty());
  EXPECT_EQ(history.redo_steps().size(), 1U);

  history.begin_group();
  auto* only = new Tag;
  history.record_do(ActionPtr(only));
  history.commit_group();
  ASSERT_EQ(history.undo_steps().size(), 1U);
  EXPECT_EQ(history.undo_steps()[0].get(), only);

  history.commit_group();  // nothing open: nothing happens
  EXPECT_EQ(history.undo_steps().size(), 1U);
}

TEST(History, ClearDiscardsStacksAndGroup) {
  History history(5);
  history.record_do(std::make_unique<Tag>());
  history.push_redo(std::make_unique<Tag>());
  history.begin_group();
  history.record_do(std::make_unique<Tag>());
  history.clear();
  EXPECT_FALSE(history.can_undo());
  EXPECT_FALSE(history.can_redo());
  EXPECT_FALSE(history.group_open());
}

// ---- the engine's undo, redo and groups ----

TEST(EngineHistory, GroupOfThreeIsOneStepAndRedoKeepsTheIds) {
  auto [renderer, engine] = make_engine();
  engine.begin_group();
  const models::TrackId track = add_track(engine, models::TrackKind::Video, "V");
  const models::MarkerId marker = add_marker(engine, 12, "intro");
  edit(engine, EditCommand::SetProjectName{"trip"});
  engine.commit_group();
  ASSERT_EQ(engine.history().undo_steps().size(), 1U);
  const models::Project after = engine.project();

  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(engine.project().timeline.tracks.empty());
  EXPECT_TRUE(engine.project().timeline.markers.empty());
  EXPECT_EQ(engine.project().name, "untitled");
  EXPECT_FALSE(engine.undo());

  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project(), after);
  EXPECT_NE(engine.project().timeline.track(track), nullptr);
  EXPECT_NE(engine.project().timeline.marker(marker), nullptr);
  EXPECT_FALSE(engine.redo());

  // And once more round: undo and redo alternate for ever.
  ASSERT_TRUE(engine.undo());
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project(), after);
}

TEST(EngineHistory, DepthOfAHundred) {
  auto [renderer, engine] = make_engine(100);
  for (int i = 0; i < 101; ++i) edit(engine, EditCommand::SetProjectName{std::to_string(i)});
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(engine.undo()) << i;
  EXPECT_FALSE(engine.undo());
  EXPECT_EQ(engine.project().name, "0");  // the first rename was dropped
}

TEST(EngineHistory, NewEditAfterUndoEmptiesRedo) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"a"});
  ASSERT_TRUE(engine.undo());
  edit(engine, EditCommand::SetProjectName{"b"});
  EXPECT_FALSE(engine.redo());
  EXPECT_EQ(engine.project().name, "b");
}

TEST(EngineHistory, NestedBeginJoinsTheOuterGroup) {
  auto [renderer, engine] = make_engine();
  engine.begin_group();
  add_marker(engine, 1);
  engine.begin_group();
  add_marker(engine, 2);
  engine.commit_group();
  EXPECT_FALSE(engine.history().group_open());
  ASSERT_EQ(engine.history().undo_steps().size(), 1U);
  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(engine.project().timeline.markers.empty());
}

TEST(EngineHistory, EmptyGroupRecordsNothingAndCountsNothing) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"a"});
  edit(engine, EditCommand::SetProjectName{"b"});
  ASSERT_TRUE(engine.undo());
  const std::uint64_t revision = engine.revision();
  engine.begin_group();
  engine.commit_group();
  engine.begin_group();
  engine.rollback_group();
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  EXPECT_EQ(engine.history().redo_steps().size(), 1U);
}

TEST(EngineHistory, RollbackRestoresTheDocumentAndLeavesNoTrace) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"a"});
  edit(engine, EditCommand::SetProjectName{"b"});
  ASSERT_TRUE(engine.undo());  // one undo step and one redo step remain
  const models::Project before = engine.project();
  const std::uint64_t revision = engine.revision();

  engine.begin_group();
  add_track(engine, models::TrackKind::Audio);
  add_marker(engine, 5);
  engine.rollback_group();

  EXPECT_EQ(engine.project(), before);
  EXPECT_EQ(engine.revision(), revision);  // the same document again
  EXPECT_FALSE(engine.history().group_open());
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  ASSERT_EQ(engine.history().redo_steps().size(), 1U);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project().name, "b");
}

TEST(EngineHistory, UndoWorksOnTheStacksWhileAGroupIsOpen) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"a"});
  engine.begin_group();
  edit(engine, EditCommand::SetCanvas{models::CanvasAspect::Ratio1x1, {1, 2, 3}});
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().name, "untitled");
  EXPECT_TRUE(engine.history().group_open());
  engine.commit_group();
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().timeline.canvas, models::CanvasSettings{});
}

// An undo step that no longer matches the document fails: the history is
// emptied rather than left to undo into a wrong state.
TEST(EngineHistory, FailedUndoClearsTheHistoryAndIsLogged) {
  auto [renderer, engine] = make_engine();
  const models::TrackId track = add_track(engine, models::TrackKind::Video);
  edit(engine, EditCommand::SetProjectName{"a"});
  ASSERT_TRUE(engine.undo());  // leaves a redo step
  engine.begin_group();
  edit(engine, EditCommand::RemoveTrack{track});  // joins the group; the stacks still hold "add track"
  const std::uint64_t revision = engine.revision();

  Capture capture;
  EXPECT_FALSE(engine.undo());
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_FALSE(engine.history().can_redo());
  EXPECT_FALSE(engine.history().group_open());
  EXPECT_TRUE(
      capture.contains(Level::Error, kEngineTarget,
                       "undo failed (unknown track: " + track.display() + "); clearing history to avoid corruption"));
}

TEST(EngineHistory, FailedRedoClearsTheHistoryAndIsLogged) {
  auto [renderer, engine] = make_engine();
  const models::MarkerId marker = add_marker(engine, 4, "first");
  edit(engine, EditCommand::SetMarker{marker, ticks(8), "second", models::MarkerColor::Red});
  ASSERT_TRUE(engine.undo());
  engine.begin_group();
  edit(engine, EditCommand::RemoveMarker{marker});  // in the group: redo is kept

  Capture capture;
  EXPECT_FALSE(engine.redo());
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_FALSE(engine.history().can_redo());
  EXPECT_TRUE(
      capture.contains(Level::Error, kEngineTarget,
                       "redo failed (unknown marker: " + marker.display() + "); clearing history to avoid corruption"));
}

TEST(EngineHistory, FailedRollbackStopsAtTheFailureAndIsLogged) {
  auto [renderer, engine] = make_engine();
  const models::MarkerId marker = add_marker(engine, 4, "first");
  engine.begin_group();
  edit(engine, EditCommand::SetProjectName{"renamed"});
  edit(engine, EditCommand::SetMarker{marker, ticks(8), "second", models::MarkerColor::Red});
  ASSERT_TRUE(engine.undo());  // the marker leaves through the stacks
  const std::uint64_t revision = engine.revision();

  Capture capture;
  engine.rollback_group();
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_TRUE(capture.contains(Level::Error, kEngineTarget, "history group rollback failed; state may be partial"));
  // The older action of the group was not applied after the failure.
  EXPECT_EQ(engine.project().name, "renamed");
  EXPECT_FALSE(engine.history().group_open());
}

// A grouped step whose undo fails half-way leaves the document as it was
// before that undo, not half undone.
TEST(EngineHistory, FailedGroupUndoDoesNotLeaveTheDocumentHalfChanged) {
  auto [renderer, engine] = make_engine();
  engine.begin_group();
  const models::MarkerId first = add_marker(engine, 1, "first");
  const models::MarkerId second = add_marker(engine, 2, "second");
  edit(engine, EditCommand::SetProjectName{"grouped"});
  engine.commit_group();
  engine.begin_group();
  edit(engine, EditCommand::RemoveMarker{first});  // the committed step still expects it
  const models::Project before = engine.project();

  Capture capture;
  EXPECT_FALSE(engine.undo());
  EXPECT_EQ(engine.project(), before);
  EXPECT_NE(engine.project().timeline.marker(second), nullptr);
  EXPECT_EQ(engine.project().name, "grouped");
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_TRUE(
      capture.contains(Level::Error, kEngineTarget,
                       "undo failed (unknown marker: " + first.display() + "); clearing history to avoid corruption"));
}

TEST(EngineHistory, RefusedEditRecordsNothing) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"a"});
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(refusal(engine, EditCommand::RemoveTrack{models::TrackId(0)}), "unknown track: TrackId#0");
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_TRUE(engine.history().can_redo());
}

}  // namespace
}  // namespace velmora::engine
