// Dispatch entries of the link and transition edits.

#include <utility>

#include "../handlers.hpp"
#include "velmora/engine/edit/links.hpp"

namespace velmora::engine::handlers {

namespace {

using commands::EditOutcome;

HandlerResult clip_updated(models::ClipId clip, ActionResult inverse) {
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::Updated{clip}, std::move(*inverse)};
}

}  // namespace

HandlerResult handle(EditCommand::AddTransition&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_transition::add_transition(context, command.clip, command.transition_id));
}

HandlerResult handle(EditCommand::RemoveTransition&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_transition::remove_transition(context, command.clip));
}

HandlerResult handle(EditCommand::SetTransition&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_transition::set_transition(context, command.clip, command.duration));
}

// Dispatch refuses an empty list before either handler runs.
HandlerResult handle(EditCommand::LinkClips&& command, EditContext& context) {
  auto inverse = edit::link_clips::execute(context, command.clips);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::Updated{command.clips.front()}, std::move(*inverse)};
}

HandlerResult handle(EditCommand::UnlinkClips&& command, EditContext& context) {
  auto inverse = edit::link_clips::unlink(context, command.clips);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::Updated{command.clips.front()}, std::move(*inverse)};
}

}  // namespace velmora::engine::handlers
