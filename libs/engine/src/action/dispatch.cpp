#include "action/dispatch.hpp"

#include <type_traits>
#include <utility>

#include "handlers.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::engine {

namespace handlers {

EngineError refuse(const EditCommand::DuckAudio& /*command*/) {
  return EngineError::unsupported("audio ducking needs the decoder's audio reader (deferred on mobile-support)");
}

EngineError refuse(const EditCommand::DetectBeats& /*command*/) {
  return EngineError::unsupported(
      "beat detection must run as an async decode/analysis background job outside pure dispatch, then apply its "
      "result in a follow-up edit");
}

EngineError refuse(const ProjectCommand::Export& /*command*/) {
  return EngineError::export_failed("export is handled by Engine::apply, not dispatch");
}

}  // namespace handlers

namespace {

using commands::EditCommand;
using commands::Handling;
using commands::ProjectCommand;

template <class C>
constexpr Handling kEditHandling = EditCommand::handling_of<C>();

std::expected<Dispatched, EngineError> dispatch_edit(EditCommand&& command, EditContext& context) {
  return std::visit(
      [&context](auto&& variant) -> std::expected<Dispatched, EngineError> {
        using C = std::remove_cvref_t<decltype(variant)>;
        if constexpr (kEditHandling<C> == Handling::Refused) {
          return std::unexpected(handlers::refuse(variant));
        } else {
          if constexpr (std::is_same_v<C, EditCommand::LinkClips> || std::is_same_v<C, EditCommand::UnlinkClips>) {
            if (variant.clips.empty()) return std::unexpected(EngineError(models::ModelError::invalid_time_range()));
          }
          constexpr bool structural = kEditHandling<C> == Handling::Structural;
          std::optional<commands::TransitionsSnapshot> guard;
          if constexpr (structural) guard = transitions_guard(context.project);
          auto handled = handlers::handle(std::move(variant), context);
          if (!handled) return std::unexpected(std::move(handled.error()));
          ActionPtr inverse = std::move(handled->inverse);
          if constexpr (structural) {
            inverse = finalize_structural(context.project, std::move(guard), std::move(inverse));
          }
          return Dispatched{commands::ApplyOutcome(std::move(handled->outcome)), std::move(inverse)};
        }
      },
      std::move(command.value));
}

std::expected<Dispatched, EngineError> dispatch_project(ProjectCommand&& command, EditContext& context) {
  return std::visit(
      [&context](auto&& variant) -> std::expected<Dispatched, EngineError> {
        using C = std::remove_cvref_t<decltype(variant)>;
        if constexpr (ProjectCommand::handling_of<C>() == Handling::Refused) {
          return std::unexpected(handlers::refuse(variant));
        } else {
          return handlers::handle(std::move(variant), context);
        }
      },
      std::move(command.value));
}

}  // namespace

bool is_structural(const EditCommand& command) {
  return EditCommand::kHandling[command.index()] == Handling::Structural;
}

std::expected<Dispatched, EngineError> dispatch(commands::Command command, EditContext& context) {
  return std::visit(core::Overloaded{
                        [&context](EditCommand&& edit) { return dispatch_edit(std::move(edit), context); },
                        [&context](ProjectCommand&& project) { return dispatch_project(std::move(project), context); },
                    },
                    std::move(command.value));
}

}  // namespace velmora::engine
