#include <algorithm>
#include <utility>

#include "velmora/core/log.hpp"
#include "velmora/engine/action.hpp"

namespace velmora::engine {

namespace {
constexpr const char* kActionTarget = "velmora_engine::action";
}  // namespace

ActionResult apply_action(ActionPtr action, EditContext& context) {
  // The action is destroyed when this returns, whatever the outcome.
  return action->apply(context);
}

ActionResult CompoundAction::apply(EditContext& context) {
  std::vector<ActionPtr> inverses;
  inverses.reserve(actions_.size());
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    auto applied = apply_action(std::move(*it), context);
    if (applied) {
      inverses.push_back(std::move(*applied));
      continue;
    }
    // Put back what this step already changed, most recent first.
    for (auto back = inverses.rbegin(); back != inverses.rend(); ++back) {
      if (!apply_action(std::move(*back), context)) {
        core::log::error(kActionTarget, "compound rollback failed after a partial apply; state may be inconsistent");
        break;
      }
    }
    return std::unexpected(std::move(applied.error()));
  }
  return std::make_unique<CompoundAction>(std::move(inverses));
}

History::History(std::size_t depth) : depth_(std::max<std::size_t>(depth, 1)) {}

void History::push_bounded(std::deque<ActionPtr>& stack, ActionPtr action, std::size_t depth) {
  while (stack.size() >= depth) stack.pop_front();
  stack.push_back(std::move(action));
}

void History::record_do(ActionPtr action) {
  if (group_) {
    group_->push_back(std::move(action));
    return;
  }
  push_bounded(undo_, std::move(action), depth_);
  redo_.clear();
}

void History::push_undo(ActionPtr action) { push_bounded(undo_, std::move(action), depth_); }

void History::push_redo(ActionPtr action) { push_bounded(redo_, std::move(action), depth_); }

ActionPtr History::pop_undo() {
  if (undo_.empty()) return nullptr;
  ActionPtr newest = std::move(undo_.back());
  undo_.pop_back();
  return newest;
}

ActionPtr History::pop_redo() {
  if (redo_.empty()) return nullptr;
  ActionPtr newest = std::move(redo_.back());
  redo_.pop_back();
  return newest;
}

void History::clear() {
  undo_.clear();
  redo_.clear();
  group_.reset();
}

void History::begin_group() {
  if (!group_) group_.emplace();
}

void History::commit_group() {
  auto group = take_group();
  if (!group || group->empty()) return;
  if (group->size() == 1) {
    record_do(std::move(group->front()));
    return;
  }
  record_do(std::make_unique<CompoundAction>(std::move(*group)));
}

std::optional<std::vector<ActionPtr>> History::take_group() {
  std::optional<std::vector<ActionPtr>> group = std::move(group_);
  group_.reset();
  return group;
}

}  // namespace velmora::engine
