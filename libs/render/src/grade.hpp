#pragma once
// A clip's catalogue filter and colour adjustments reduced, at one tick, to the
// single grade the compositor applies to its layer.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "velmora/models/look.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::grade {

// Channel offsets of a filter preset in ColorGrade order, applied at the
// filter's intensity on top of the user's adjustments.
using GradeRecipe = std::array<float, ColorGrade::kChannels>;

// The recipe of a filter id (exact, case-sensitive), or nothing.
std::optional<GradeRecipe> preset_recipe(std::string_view filter_id);

// The grade at `tick`, or nothing when every channel comes out 0. Channels are
// clamped to their ranges and a non-finite value counts as 0, so a damaged
// project cannot feed the shader a NaN.
std::optional<ColorGrade> resolve_color_grade_at(const models::Filter* filter, const models::ColorAdjustments& adjust,
                                                 std::int64_t tick);
inline std::optional<ColorGrade> resolve_color_grade_at(const std::optional<models::Filter>& filter,
                                                        const models::ColorAdjustments& adjust, std::int64_t tick) {
  return resolve_color_grade_at(filter ? &*filter : nullptr, adjust, tick);
}

}  // namespace velmora::render::grade
