// Dispatch entries of the clip placement edits.

#include <utility>

#include "action/edit/placement.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

HandlerResult handle(EditCommand::AddClip&& command, EditContext& context) {
  return clip_created(edit::add_clip::execute(context, command.track, command.media, command.source, command.start));
}

HandlerResult handle(EditCommand::AddGenerated&& command, EditContext& context) {
  return clip_created(
      edit::add_generated::execute(context, command.track, std::move(command.generator), command.range));
}

HandlerResult handle(EditCommand::DuplicateClip&& command, EditContext& context) {
  return clip_created(edit::duplicate_clip::execute(context, command.clip, command.to_track, command.start));
}

HandlerResult handle(EditCommand::MoveClip&& command, EditContext& context) {
  return clip_updated(command.clip, edit::move_clip::execute(context, command.clip, command.to_track, command.start));
}

HandlerResult handle(EditCommand::TrimClip&& command, EditContext& context) {
  return clip_updated(command.clip, edit::trim_clip::execute(context, command.clip, command.range));
}

HandlerResult handle(EditCommand::RemoveClip&& command, EditContext& context) {
  return handled(EditOutcome::Removed{command.clip},
                 apply_action(std::make_unique<edit::RemoveClipAction>(command.clip), context));
}

HandlerResult handle(EditCommand::ShiftClips&& command, EditContext& context) {
  return handled(EditOutcome::ShiftedTrack{command.track},
                 edit::shift_clips::execute(context, command.track, command.from, command.delta));
}

HandlerResult handle(EditCommand::ShiftClipsBy&& command, EditContext& context) {
  return handled(EditOutcome::ShiftedTrack{command.track},
                 edit::shift_clips_by::execute(context, command.track, std::move(command.shifts)));
}

}  // namespace velmora::engine::handlers
