// Dispatch entries of the track, marker, canvas and project-name edits.

#include <optional>
#include <utility>

#include "action/edit/markers.hpp"
#include "action/edit/project_settings.hpp"
#include "action/edit/tracks.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

HandlerResult handle(EditCommand::AddTrack&& command, EditContext& context) {
  if (auto bad = unsaveable_name(command.name)) return std::unexpected(std::move(*bad));
  return created<EditOutcome::CreatedTrack>(
      edit::add_track::execute(context, command.kind, std::move(command.name), command.position, command.pinned));
}

HandlerResult handle(EditCommand::RemoveTrack&& command, EditContext& context) {
  return handled(EditOutcome::RemovedTrack{command.track},
                 apply_action(std::make_unique<edit::RemoveTrackAction>(command.track), context));
}

HandlerResult handle(EditCommand::MoveTrack&& command, EditContext& context) {
  return track_updated(command.track, edit::move_track::execute(context, command.track, command.to));
}

HandlerResult handle(EditCommand::SetTrackName&& command, EditContext& context) {
  if (auto bad = unsaveable_name(command.name)) return std::unexpected(std::move(*bad));
  return track_updated(command.track,
                       edit::set_track_name::set_track_name(context, command.track, std::move(command.name)));
}

HandlerResult handle(EditCommand::SetTrackEnabled&& command, EditContext& context) {
  return track_updated(command.track, edit::set_track_flags::execute(context, command.track, command.enabled,
                                                                     std::nullopt, std::nullopt, std::nullopt));
}

HandlerResult handle(EditCommand::SetTrackMuted&& command, EditContext& context) {
  return track_updated(command.track, edit::set_track_flags::execute(context, command.track, std::nullopt,
                                                                     command.muted, std::nullopt, std::nullopt));
}

HandlerResult handle(EditCommand::SetTrackLocked&& command, EditContext& context) {
  return track_updated(command.track, edit::set_track_flags::execute(context, command.track, std::nullopt, std::nullopt,
                                                                     command.locked, std::nullopt));
}

HandlerResult handle(EditCommand::SetTrackDuckSource&& command, EditContext& context) {
  return track_updated(command.track, edit::set_track_flags::execute(context, command.track, std::nullopt, std::nullopt,
                                                                     std::nullopt, command.duck_source));
}

HandlerResult handle(EditCommand::AddMarker&& command, EditContext& context) {
  if (auto bad = unsaveable_name(command.name)) return std::unexpected(std::move(*bad));
  return created<EditOutcome::CreatedMarker>(
      edit::marker::add(context, command.at, std::move(command.name), command.color));
}

HandlerResult handle(EditCommand::RemoveMarker&& command, EditContext& context) {
  return handled(EditOutcome::RemovedMarker{command.marker},
                 apply_action(std::make_unique<edit::RemoveMarkerAction>(command.marker), context));
}

HandlerResult handle(EditCommand::SetMarker&& command, EditContext& context) {
  if (auto bad = unsaveable_name(command.name)) return std::unexpected(std::move(*bad));
  return handled(EditOutcome::UpdatedMarker{command.marker},
                 edit::marker::set(context, command.marker, command.at, std::move(command.name), command.color));
}

HandlerResult handle(EditCommand::SetProjectName&& command, EditContext& context) {
  if (auto bad = unsaveable_name(command.name)) return std::unexpected(std::move(*bad));
  return Handled{EditOutcome::UpdatedProject{},
                 edit::set_project_name::set_project_name(context, std::move(command.name))};
}

HandlerResult handle(EditCommand::SetCanvas&& command, EditContext& context) {
  return Handled{EditOutcome::UpdatedCanvas{},
                 edit::set_canvas::set_canvas(context, command.aspect, command.background)};
}

}  // namespace velmora::engine::handlers
