#pragma once
// Lookups shared by the project's parameter and effect edits: the values and
// records one ClipParam address reaches inside a clip.

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/presets.hpp"

namespace velmora::models {

namespace helpers {

// The number of a Scalar value; "expected a scalar value" otherwise.
std::expected<float, ModelError> scalar_param(const ParamValue& value);

// The effect at `effect` in the clip's chain; "effect index {} out of range"
// at or past its end. The pointer is never null.
std::expected<EffectInstance*, ModelError> effect_mut(Clip& clip, std::uint32_t effect);

}  // namespace helpers

namespace params {

// The range of a filter, LUT, adjustment or chroma value: finite within
// 0..=1 for the one-directional ones, -1..=1 for the signed adjustments.
// Mask variants are refused: they have their own helpers.
std::expected<void, ModelError> validate_look_value(LookParam param, float x);
// The bounds behind that check, or nullopt for a mask variant.
std::optional<std::pair<float, float>> look_value_range(LookParam param);

// The parameter a non-mask look address reaches. An absent filter, LUT or
// chroma key is refused ("{} is not enabled on this clip"); it is never
// created here. The pointer is never null.
std::expected<Param<float>*, ModelError> look_param_mut(Clip& clip, LookParam param);

// Applies an easing preset to one mask parameter.
std::expected<void, ModelError> apply_mask_easing_preset(std::optional<Mask>& mask, LookParam param,
                                                         std::int64_t from_tick, PiecewiseEasingPreset preset);

}  // namespace params

}  // namespace velmora::models
