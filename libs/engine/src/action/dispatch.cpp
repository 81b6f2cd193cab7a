#include "action/dispatch.hpp"

#include <type_traits>
#include <utility>

#include "handlers.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::engine {

namespace {

using commands::EditCommand;
using commands::ProjectCommand;

constexpr const char* kDuckRefusal = "audio ducking needs the decoder's audio reader (deferred on mobile-support)";
constexpr const char* kBeatsRefusal =
    "beat detection must run as an async decode/analysis background job outside pure dispatch, then apply its "
    "result in a follow-up edit";
constexpr const char* kExportRefusal = "export is handled by Engine::apply, not dispatch";

template <class C>
constexpr bool kStructural =
    std::is_same_v<C, EditCommand::DuplicateClip> || std::is_same_v<C, EditCommand::FreezeFrame> ||
    std::is_same_v<C, EditCommand::SplitClip> || std::is_same_v<C, EditCommand::TrimClip> ||
    std::is_same_v<C, EditCommand::MoveClip> || std::is_same_v<C, EditCommand::RemoveClip> ||
    std::is_same_v<C, EditCommand::RemoveTrack> || std::is_same_v<C, EditCommand::RippleDelete> ||
    std::is_same_v<C, EditCommand::ShiftClips> || std::is_same_v<C, EditCommand::RippleInsert> ||
    std::is_same_v<C, EditCommand::SetClipSpeed> || std::is_same_v<C, EditCommand::SetSpeedCurve>;

std::expected<Dispatched, EngineError> dispatch_edit(EditCommand&& command, EditContext& context) {
  return std::visit(
      [&context](auto&& variant) -> std::expected<Dispatched, EngineError> {
        using C = std::remove_cvref_t<decltype(variant)>;
        if constexpr (std::is_same_v<C, EditCommand::DuckAudio>) {
          return std::unexpected(EngineError::unsupported(kDuckRefusal));
        } else if constexpr (std::is_same_v<C, EditCommand::DetectBeats>) {
          return std::unexpected(EngineError::unsupported(kBeatsRefusal));
        } else {
          if constexpr (std::is_same_v<C, EditCommand::LinkClips> || std::is_same_v<C, EditCommand::UnlinkClips>) {
            if (variant.clips.empty()) return std::unexpected(EngineError(models::ModelError::invalid_time_range()));
          }
          std::optional<commands::TransitionsSnapshot> guard;
          if constexpr (kStructural<C>) guard = transitions_guard(context.project);
          auto handled = handlers::handle(std::move(variant), context);
          if (!handled) return std::unexpected(std::move(handled.error()));
          ActionPtr inverse = std::move(handled->inverse);
          if constexpr (kStructural<C>) inverse = finalize_structural(context.project, std::move(guard), std::move(inverse));
          return Dispatched{commands::ApplyOutcome(std::move(handled->outcome)), std::move(inverse)};
        }
      },
      std::move(command.value));
}

std::expected<Dispatched, EngineError> dispatch_project(ProjectCommand&& command, EditContext& context) {
  return std::visit(
      [&context](auto&& variant) -> std::expected<Dispatched, EngineError> {
        using C = std::remove_cvref_t<decltype(variant)>;
        if constexpr (std::is_same_v<C, ProjectCommand::Export>) {
          return std::unexpected(EngineError::export_failed(kExportRefusal));
        } else {
          return handlers::handle(std::move(variant), context);
        }
      },
      std::move(command.value));
}

}  // namespace

bool is_structural(const EditCommand& command) {
  return std::visit([](const auto& variant) { return kStructural<std::remove_cvref_t<decltype(variant)>>; },
                    command.value);
}

std::expected<Dispatched, EngineError> dispatch(commands::Command command, EditContext& context) {
  return std::visit(core::Overloaded{
                        [&context](EditCommand&& edit) { return dispatch_edit(std::move(edit), context); },
                        [&context](ProjectCommand&& project) { return dispatch_project(std::move(project), context); },
                    },
                    std::move(command.value));
}

}  // namespace velmora::engine
