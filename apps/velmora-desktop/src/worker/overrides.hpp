#pragma once
// Live, non-undoable replacements of one clip's look while the user drags a
// slider or the clip itself. They live in the engine until cleared.

#include <string>
#include <string_view>

#include "velmora/engine/engine.hpp"
#include "worker/messages.hpp"

namespace velmora::worker {

// The text without white space (ASCII and the Unicode space characters, in
// UTF-8) at either end.
std::string trim_unicode_space(std::string_view text);

void apply_transform_override(engine::Engine& engine, const std::string& clip, const models::ClipTransform& transform);
// A blank filter id draws without a filter; the intensity is clamped to 0..1
// (NaN and infinities give 0) and the adjustments go through
// sanitize_adjustments.
void apply_look_override(engine::Engine& engine, const std::string& clip, const std::string& filter, float intensity,
                         const models::ColorAdjustments& adjust);
// Every channel sampled at tick 0, clamped to its range (-1..1; sharpness and
// vignette 0..1) and made a constant; NaN and infinities give 0.
models::ColorAdjustments sanitize_adjustments(const models::ColorAdjustments& adjust);
// The clip's own styles with the previewed value as a constant (a missing
// block gets its defaults), sampled at the clip's frame under the tick; false
// after the refusal line when the clip or key is unknown.
bool apply_styles_override(engine::Engine& engine, const msg::StylesOverride& preview);
void apply_generator_override(engine::Engine& engine, const std::string& clip, const models::Generator& generator);

}  // namespace velmora::worker
