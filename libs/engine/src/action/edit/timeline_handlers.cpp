// Dispatch entries of the track, marker, canvas and project-name edits.

#include <optional>
#include <utility>

#include "../handlers.hpp"
#include "velmora/engine/edit/markers.hpp"
#include "velmora/engine/edit/project_settings.hpp"
#include "velmora/engine/edit/tracks.hpp"

namespace velmora::engine::handlers {

namespace {

using commands::EditOutcome;

HandlerResult track_updated(models::TrackId track, ActionResult inverse) {
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::UpdatedTrack{track}, std::move(*inverse)};
}

}  // namespace

HandlerResult handle(EditCommand::AddTrack&& command, EditContext& context) {
  auto added =
      edit::add_track::execute(context, command.kind, std::move(command.name), command.position, command.pinned);
  if (!added) return std::unexpected(std::move(added.error()));
  return Handled{EditOutcome::CreatedTrack{added->id}, std::move(added->inverse)};
}

HandlerResult handle(EditCommand::RemoveTrack&& command, EditContext& context) {
  auto inverse = apply_action(std::make_unique<edit::RemoveTrackAction>(command.track), context);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::RemovedTrack{command.track}, std::move(*inverse)};
}

HandlerResult handle(EditCommand::MoveTrack&& command, EditContext& context) {
  return track_updated(command.track, edit::move_track::execute(context, command.track, command.to));
}

HandlerResult handle(EditCommand::SetTrackName&& command, EditContext& context) {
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
  return track_updated(command.track, edit::set_track_flags::execute(context, command.track, std::nullopt,
                                                                     std::nullopt, command.locked, std::nullopt));
}

HandlerResult handle(EditCommand::SetTrackDuckSource&& command, EditContext& context) {
  return track_updated(command.track, edit::set_track_flags::execute(context, command.track, std::nullopt,
                                                                     std::nullopt, std::nullopt, command.duck_source));
}

HandlerResult handle(EditCommand::AddMarker&& command, EditContext& context) {
  auto added = edit::marker::add(context, command.at, std::move(command.name), command.color);
  if (!added) return std::unexpected(std::move(added.error()));
  return Handled{EditOutcome::CreatedMarker{added->id}, std::move(added->inverse)};
}

HandlerResult handle(EditCommand::RemoveMarker&& command, EditContext& context) {
  auto inverse = apply_action(std::make_unique<edit::RemoveMarkerAction>(command.marker), context);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::RemovedMarker{command.marker}, std::move(*inverse)};
}

HandlerResult handle(EditCommand::SetMarker&& command, EditContext& context) {
  auto inverse = edit::marker::set(context, command.marker, command.at, std::move(command.name), command.color);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::UpdatedMarker{command.marker}, std::move(*inverse)};
}

HandlerResult handle(EditCommand::SetProjectName&& command, EditContext& context) {
  return Handled{EditOutcome::UpdatedProject{},
                 edit::set_project_name::set_project_name(context, std::move(command.name))};
}

HandlerResult handle(EditCommand::SetCanvas&& command, EditContext& context) {
  return Handled{EditOutcome::UpdatedCanvas{},
                 edit::set_canvas::set_canvas(context, command.aspect, command.background)};
}

}  // namespace velmora::engine::handlers
