// Dispatch entries of audio extraction and freeze frames. Only the freeze is
// structural (dispatch wraps it in the transitions guard): extraction moves
// no clip of any track.

#include <utility>

#include "../handlers.hpp"
#include "velmora/engine/edit/freeze.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

HandlerResult handle(EditCommand::ExtractAudio&& command, EditContext& context) {
  auto extracted = edit::extract_audio::execute(context, command.clip, command.track);
  if (!extracted) return std::unexpected(std::move(extracted.error()));
  return Handled{EditOutcome::Created{extracted->id}, std::move(extracted->inverse)};
}

HandlerResult handle(EditCommand::FreezeFrame&& command, EditContext& context) {
  auto frozen = edit::freeze_frame::execute(context, command.clip, command.at, command.duration);
  if (!frozen) return std::unexpected(std::move(frozen.error()));
  return Handled{EditOutcome::Created{frozen->id}, std::move(frozen->inverse)};
}

}  // namespace velmora::engine::handlers
