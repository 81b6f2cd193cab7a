#include <utility>

#include "action/dispatch.hpp"

namespace velmora::engine {

commands::TransitionsSnapshot transitions_snapshot(const models::Project& project) {
  commands::TransitionsSnapshot snapshot;
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    snapshot.emplace_back(track.id, track.transitions);
  }
  return snapshot;
}

bool has_transitions(const models::Project& project) {
  for (const auto& [id, track] : project.timeline.tracks) {
    if (!track.transitions.empty()) return true;
  }
  return false;
}

void restore_transitions(models::Project& project, const commands::TransitionsSnapshot& snapshot) {
  for (const auto& [id, transitions] : snapshot) {
    if (models::Track* track = project.timeline.track_mut(id)) track->transitions = transitions;
  }
}

bool prune_dead_transitions(models::Project& project) {
  bool removed = false;
  for (auto& [id, track] : project.timeline.tracks) removed = track.prune_dead_transitions() || removed;
  return removed;
}

std::optional<commands::TransitionsSnapshot> transitions_guard(const models::Project& project) {
  if (!has_transitions(project)) return std::nullopt;
  return transitions_snapshot(project);
}

ActionPtr finalize_structural(models::Project& project, std::optional<commands::TransitionsSnapshot> guard,
                              ActionPtr inverse) {
  if (!guard) return inverse;
  if (!prune_dead_transitions(project)) return inverse;
  // A compound runs newest first: the lists come back before the edit's own
  // inverse runs.
  std::vector<ActionPtr> steps;
  steps.push_back(std::move(inverse));
  steps.push_back(std::make_unique<RestoreTransitionsAction>(std::move(*guard)));
  return std::make_unique<CompoundAction>(std::move(steps));
}

ActionResult RestoreTransitionsAction::apply(EditContext& context) {
  commands::TransitionsSnapshot current = transitions_snapshot(context.project);
  restore_transitions(context.project, snapshot_);
  return std::make_unique<RestoreTransitionsAction>(std::move(current));
}

}  // namespace velmora::engine
