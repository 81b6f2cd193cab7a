// Dispatch entries of the clip placement edits.

#include <utility>

#include "../handlers.hpp"
#include "velmora/engine/edit/placement.hpp"

namespace velmora::engine::handlers {

namespace {

using commands::EditOutcome;

HandlerResult clip_created(std::expected<edit::Created<models::ClipId>, EngineError> added) {
  if (!added) return std::unexpected(std::move(added.error()));
  return Handled{EditOutcome::Created{added->id}, std::move(added->inverse)};
}

HandlerResult clip_updated(models::ClipId clip, ActionResult inverse) {
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::Updated{clip}, std::move(*inverse)};
}

}  // namespace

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
  auto inverse = apply_action(std::make_unique<edit::RemoveClipAction>(command.clip), context);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::Removed{command.clip}, std::move(*inverse)};
}

HandlerResult handle(EditCommand::ShiftClips&& command, EditContext& context) {
  auto inverse = edit::shift_clips::execute(context, command.track, command.from, command.delta);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::ShiftedTrack{command.track}, std::move(*inverse)};
}

}  // namespace velmora::engine::handlers
