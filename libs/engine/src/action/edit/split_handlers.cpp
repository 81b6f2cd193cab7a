// Dispatch entries of the split and ripple edits. All three are structural:
// dispatch wraps them in the transitions guard.

#include <utility>

#include "../handlers.hpp"
#include "velmora/engine/edit/split.hpp"

namespace velmora::engine::handlers {

using commands::EditOutcome;

HandlerResult handle(EditCommand::SplitClip&& command, EditContext& context) {
  auto split = edit::split_clip::execute(context, command.clip, command.at);
  if (!split) return std::unexpected(std::move(split.error()));
  return Handled{EditOutcome::Created{split->id}, std::move(split->inverse)};
}

HandlerResult handle(EditCommand::RippleDelete&& command, EditContext& context) {
  auto inverse = edit::ripple_delete::execute(context, command.clip);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{EditOutcome::Removed{command.clip}, std::move(*inverse)};
}

HandlerResult handle(EditCommand::RippleInsert&& command, EditContext& context) {
  auto inserted = edit::ripple_insert::execute(context, command.track, command.media, command.source, command.at);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return Handled{EditOutcome::Created{inserted->id}, std::move(inserted->inverse)};
}

}  // namespace velmora::engine::handlers
