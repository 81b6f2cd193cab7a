#pragma once
// Edits of one animatable clip parameter named by a ClipParam: set a
// constant, set or remove a keyframe, expand a segment with an easing
// preset. The project checks and performs the edit; the undo step holds only
// the addressed parameter as it was (its constant or its keyframe list), not
// the clip.

#include <expected>
#include <optional>
#include <variant>

#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/param_keyframe.hpp"
#include "velmora/models/presets.hpp"
#include "velmora/models/values.hpp"

namespace velmora::engine::edit {

// The stored state of one parameter, of whichever value type it animates.
using ParamState = std::variant<models::Param<float>, models::Param<models::Vec2>, models::Param<models::Scale2>,
                                models::Param<models::Rgba>, models::Param<models::CropRect>>;

// What the clip stores under the address now. An effect parameter that was
// never set has no entry (it reads as its catalogue default): that is a
// present result holding nothing. Fails when the clip lacks the parameter
// (no such effect, no mask, no stroke, ...).
std::expected<std::optional<ParamState>, EngineError> param_state(models::Clip& clip, const models::ClipParam& param);

// Puts one parameter of one clip back as it was; the inverse holds the
// state it replaced. Restoring "nothing" removes an effect parameter's
// entry. The parameter's value rules are not checked again.
class RestoreParamAction final : public EditAction {
 public:
  RestoreParamAction(models::ClipId clip, models::ClipParam param, std::optional<ParamState> state)
      : clip_(clip), param_(param), state_(std::move(state)) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] models::ClipId clip() const { return clip_; }
  [[nodiscard]] const models::ClipParam& param() const { return param_; }
  [[nodiscard]] const std::optional<ParamState>& state() const { return state_; }

 private:
  models::ClipId clip_;
  models::ClipParam param_;
  std::optional<ParamState> state_;
};

namespace set_param {

// Each refuses an unknown clip before any other check, then leaves every
// check to the project; a refusal changes nothing. `at` is a timeline time at
// the timeline's rate lying on the clip.
ActionResult set_constant(EditContext& context, models::ClipId clip, const models::ClipParam& param,
                          const models::ParamValue& value);
ActionResult set_keyframe(EditContext& context, models::ClipId clip, const models::ClipParam& param,
                          core::RationalTime at, const models::ParamValue& value, models::Easing easing,
                          std::optional<models::SpatialTangents> tangents);
ActionResult remove_keyframe(EditContext& context, models::ClipId clip, const models::ClipParam& param,
                             core::RationalTime at);
ActionResult apply_easing_preset(EditContext& context, models::ClipId clip, const models::ClipParam& param,
                                 core::RationalTime at, models::PiecewiseEasingPreset preset);

}  // namespace set_param

}  // namespace velmora::engine::edit
