// Dispatch entries of the clip parameter edits.

#include <utility>

#include "action/edit/params.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

HandlerResult handle(EditCommand::SetParamKeyframe&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_param::set_keyframe(context, command.clip, command.param, command.at,
                                                                  command.value, command.easing, command.tangents));
}

HandlerResult handle(EditCommand::RemoveParamKeyframe&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_param::remove_keyframe(context, command.clip, command.param, command.at));
}

HandlerResult handle(EditCommand::SetParamConstant&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_param::set_constant(context, command.clip, command.param, command.value));
}

HandlerResult handle(EditCommand::ApplyEasingPreset&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_param::apply_easing_preset(context, command.clip, command.param,
                                                                         command.at, command.preset));
}

}  // namespace velmora::engine::handlers
