#pragma once
// Undoable actions and the undo history. Every edit, when applied, hands back
// its own inverse; applying that inverse hands back the next one, so undo and
// redo alternate for ever without further bookkeeping.

#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "velmora/engine/error.hpp"
#include "velmora/models/project.hpp"

namespace velmora::engine {

class History;
class Renderer;

// What an action and every command handler works on: references into the
// engine that runs them.
struct EditContext {
  models::Project& project;
  std::optional<std::filesystem::path>& project_path;
  History& history;  // only project replacement touches it (to clear it)
  // The engine's renderer, which probes imported files; null outside an
  // engine, where importing is refused.
  Renderer* renderer = nullptr;
};

class EditAction;
using ActionPtr = std::unique_ptr<EditAction>;
using ActionResult = std::expected<ActionPtr, EngineError>;

class EditAction {
 public:
  EditAction() = default;
  EditAction(const EditAction&) = delete;
  EditAction& operator=(const EditAction&) = delete;
  virtual ~EditAction() = default;

  // Changes the project and returns the action that undoes the change. The
  // action is spent afterwards, whether it succeeded or not (its payload may
  // have moved into the document); run it through apply_action.
  virtual ActionResult apply(EditContext& context) = 0;
};

// Applies an action and disposes of it.
ActionResult apply_action(ActionPtr action, EditContext& context);

// Several actions that undo and redo as one step.
class CompoundAction final : public EditAction {
 public:
  // Oldest first, in the order they were recorded.
  explicit CompoundAction(std::vector<ActionPtr> actions) : actions_(std::move(actions)) {}

  // Applies newest to oldest and returns a compound of the inverses in the
  // order they came. When one fails, the inverses gathered so far are applied
  // (most recent first) to put the document back, and the first failure is
  // returned.
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] const std::vector<ActionPtr>& actions() const { return actions_; }

 private:
  std::vector<ActionPtr> actions_;
};

// Undo and redo stacks, bounded by `depth`, and the open undo group.
class History {
 public:
  // A depth of 0 is taken as 1.
  explicit History(std::size_t depth);

  // Records the inverse of a newly applied command: into the open group, or
  // as the newest undo step (dropping the oldest beyond the depth), which
  // empties the redo stack.
  void record_do(ActionPtr action);
  // An undo step without touching redo (used by redo), and a redo step.
  void push_undo(ActionPtr action);
  void push_redo(ActionPtr action);
  // The newest step, taken off its stack; null when the stack is empty.
  ActionPtr pop_undo();
  ActionPtr pop_redo();
  // Empties both stacks and discards an open group.
  void clear();

  // Opens an empty group unless one is open already.
  void begin_group();
  // Closes the open group into one undo step: nothing for an empty or absent
  // group, the action itself for one, a CompoundAction for several.
  void commit_group();
  // Takes the open group out, leaving none open.
  std::optional<std::vector<ActionPtr>> take_group();

  [[nodiscard]] std::size_t depth() const { return depth_; }
  [[nodiscard]] const std::deque<ActionPtr>& undo_steps() const { return undo_; }
  [[nodiscard]] const std::deque<ActionPtr>& redo_steps() const { return redo_; }
  [[nodiscard]] bool can_undo() const { return !undo_.empty(); }
  [[nodiscard]] bool can_redo() const { return !redo_.empty(); }
  [[nodiscard]] bool group_open() const { return group_.has_value(); }
  // The actions recorded into the open group, or null when none is open.
  [[nodiscard]] const std::vector<ActionPtr>* group() const { return group_ ? &*group_ : nullptr; }

 private:
  static void push_bounded(std::deque<ActionPtr>& stack, ActionPtr action, std::size_t depth);

  std::deque<ActionPtr> undo_;  // oldest first
  std::deque<ActionPtr> redo_;  // oldest first
  std::optional<std::vector<ActionPtr>> group_;
  std::size_t depth_;
};

}  // namespace velmora::engine
