// Dispatch entries of the split and ripple edits. All three are structural:
// dispatch wraps them in the transitions guard.

#include <utility>

#include "action/edit/split.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

HandlerResult handle(EditCommand::SplitClip&& command, EditContext& context) {
  return clip_created(edit::split_clip::execute(context, command.clip, command.at));
}

HandlerResult handle(EditCommand::RippleDelete&& command, EditContext& context) {
  return handled(EditOutcome::Removed{command.clip}, edit::ripple_delete::execute(context, command.clip));
}

HandlerResult handle(EditCommand::RippleInsert&& command, EditContext& context) {
  return clip_created(edit::ripple_insert::execute(context, command.track, command.media, command.source, command.at));
}

}  // namespace velmora::engine::handlers
