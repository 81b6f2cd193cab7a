#pragma once
// Live, non-undoable replacements of one clip's look while the user drags a
// slider or the clip itself. They live in the engine until cleared.

#include <string>

#include "velmora/engine/engine.hpp"

namespace velmora::worker {

void apply_transform_override(engine::Engine& engine, const std::string& clip, const models::ClipTransform& transform);
// A blank filter id draws without a filter; the intensity is clamped to 0..1.
void apply_look_override(engine::Engine& engine, const std::string& clip, const std::string& filter, float intensity,
                         const models::ColorAdjustments& adjust);
void apply_styles_override(engine::Engine& engine, const std::string& clip, const models::LayerStyles& styles);
void apply_generator_override(engine::Engine& engine, const std::string& clip, const models::Generator& generator);

}  // namespace velmora::worker
