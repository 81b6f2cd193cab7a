// Dispatch entries of the effect stack edits.

#include <utility>

#include "action/edit/effects.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

HandlerResult handle(EditCommand::AddEffect&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_effect::add_effect(context, command.clip, command.effect_id));
}

HandlerResult handle(EditCommand::RemoveEffect&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_effect::remove_effect(context, command.clip, command.index));
}

HandlerResult handle(EditCommand::MoveEffect&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_effect::move_effect(context, command.clip, command.from, command.to));
}

HandlerResult handle(EditCommand::SetEffectParam&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_effect::set_effect_param(context, command.clip, command.index,
                                                                       command.param, command.value));
}

}  // namespace velmora::engine::handlers
