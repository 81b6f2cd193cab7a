// Dispatch entries of audio extraction and freeze frames. Only the freeze is
// structural (dispatch wraps it in the transitions guard): extraction moves
// no clip of any track.

#include <utility>

#include "action/edit/freeze.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

HandlerResult handle(EditCommand::ExtractAudio&& command, EditContext& context) {
  return clip_created(edit::extract_audio::execute(context, command.clip, command.track));
}

HandlerResult handle(EditCommand::FreezeFrame&& command, EditContext& context) {
  return clip_created(edit::freeze_frame::execute(context, command.clip, command.at, command.duration));
}

}  // namespace velmora::engine::handlers
