// Dispatch entries of the link and transition edits.

#include <utility>

#include "action/edit/links.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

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
  return handled(EditOutcome::Updated{command.clips.front()}, edit::link_clips::execute(context, command.clips));
}

HandlerResult handle(EditCommand::UnlinkClips&& command, EditContext& context) {
  return handled(EditOutcome::Updated{command.clips.front()}, edit::link_clips::unlink(context, command.clips));
}

}  // namespace velmora::engine::handlers
