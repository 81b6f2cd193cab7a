#pragma once
// Routing of a command to the operation that handles it, and the guard
// around structural edits: an edit that can leave a transition between two
// clips that no longer abut snapshots every transition list first, prunes the
// dead ones afterwards, and makes restoring the snapshot part of its undo.

#include <expected>
#include <optional>

#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/commands/transitions_snapshot.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"

namespace velmora::engine {

struct Dispatched {
  commands::ApplyOutcome outcome;
  ActionPtr inverse;  // null when the command records no undo step
};

// Runs one command (other than an export, which the engine runs itself).
std::expected<Dispatched, EngineError> dispatch(commands::Command command, EditContext& context);

// Whether the edit is one of the structural edits the guard wraps.
[[nodiscard]] bool is_structural(const commands::EditCommand& command);

// Every track's transitions, tracks in display order.
[[nodiscard]] commands::TransitionsSnapshot transitions_snapshot(const models::Project& project);
[[nodiscard]] bool has_transitions(const models::Project& project);
// Each listed track that still exists gets its list back; others are left alone.
void restore_transitions(models::Project& project, const commands::TransitionsSnapshot& snapshot);
// Drops every transition whose clips no longer abut; true when any went.
bool prune_dead_transitions(models::Project& project);

// Nothing when no track holds a transition, else the snapshot.
[[nodiscard]] std::optional<commands::TransitionsSnapshot> transitions_guard(const models::Project& project);
// The edit's undo step, extended to restore the snapshot when the edit left
// dead transitions behind (which are pruned here).
ActionPtr finalize_structural(models::Project& project, std::optional<commands::TransitionsSnapshot> guard,
                              ActionPtr inverse);

// Puts every listed track's transition list back.
class RestoreTransitionsAction final : public EditAction {
 public:
  explicit RestoreTransitionsAction(commands::TransitionsSnapshot snapshot) : snapshot_(std::move(snapshot)) {}
  // Never fails; the inverse holds the lists it replaced.
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] const commands::TransitionsSnapshot& snapshot() const { return snapshot_; }

 private:
  commands::TransitionsSnapshot snapshot_;
};

}  // namespace velmora::engine
