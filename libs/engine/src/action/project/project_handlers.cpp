// Dispatch entries of the project commands.

#include <memory>
#include <utility>

#include "../handlers.hpp"
#include "action/project/project_commands.hpp"

namespace velmora::engine::handlers {

namespace {

using commands::ApplyOutcome;

// A command that records no undo step.
ProjectResult done(std::expected<void, EngineError> result, ApplyOutcome outcome) {
  if (!result) return std::unexpected(std::move(result.error()));
  return Dispatched{std::move(outcome), nullptr};
}

}  // namespace

ProjectResult handle(ProjectCommand::Import&& command, EditContext& context) {
  auto imported = media_import::execute(context, command.path);
  if (!imported) return std::unexpected(std::move(imported.error()));
  return Dispatched{ApplyOutcome::Imported{imported->media}, std::move(imported->inverse)};
}

ProjectResult handle(ProjectCommand::RemoveMedia&& command, EditContext& context) {
  auto inverse = apply_action(std::make_unique<RemoveMediaAction>(command.media), context);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Dispatched{ApplyOutcome::RemovedMedia{command.media}, std::move(*inverse)};
}

ProjectResult handle(ProjectCommand::Save&& command, EditContext& context) {
  return done(save_session(context, command.path), ApplyOutcome::Saved{});
}

ProjectResult handle(ProjectCommand::Open&& command, EditContext& context) {
  return done(load_session(context, command.path, true), ApplyOutcome::Opened{});
}

ProjectResult handle(ProjectCommand::Load&& command, EditContext& context) {
  return done(load_session(context, command.path, false), ApplyOutcome::Loaded{});
}

ProjectResult handle(ProjectCommand::Relink&& command, EditContext& context) {
  return done(relink::execute(context, command.media, command.path), ApplyOutcome::Relinked{command.media});
}

ProjectResult handle(ProjectCommand::SaveTemplate&& command, EditContext& context) {
  return done(save_template::execute(context, command.path, std::move(command.meta)), ApplyOutcome::SavedTemplate{});
}

ProjectResult handle(ProjectCommand::ApplyTemplate&& command, EditContext& context) {
  return done(apply_template::execute(context, command.path, command.picks), ApplyOutcome::AppliedTemplate{});
}

}  // namespace velmora::engine::handlers
