#pragma once
// Motion blur as sub-frames: where a clip's quad lies at several instants
// spread over the open shutter, after keyframes and look animations. The
// compositor averages the sub-frames with equal weights.

#include <span>
#include <vector>

#include "velmora/compositor/layers.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::motion_blur {

// Fewest and most sub-frames drawn per layer.
inline constexpr std::uint32_t kMinPasses = 2;
inline constexpr std::uint32_t kMaxPasses = 16;

// Fills the blur passes of every clip layer drawn at a size in pixels; text,
// path, transition and adjustment layers get none.
void attach_motion_blur_passes(const models::Project& project, Scene& scene);

// The sub-frames of `clip` around `time` (at the timeline's rate) for a layer
// drawn at `layer_size` at that time on a W x H canvas. Empty when blur is off,
// the shutter is closed, or the transform has no keyframes: look animations
// alone do not blur.
std::vector<SceneBlurPass> sample_blur_passes(const models::Clip& clip, core::RationalTime time, Vec2 layer_size,
                                              float canvas_width, float canvas_height);

// The sub-frames of a layer that carries none, once its drawn placement is
// known, as quad placements. Empty for a clip not in the project.
std::vector<compositor::LayerPlacement> blur_passes_for_placement(const models::Project& project, const Scene& scene,
                                                                  models::ClipId clip,
                                                                  const compositor::LayerPlacement& placement,
                                                                  Vec2 anchor);

// Anchor positions turned into quad placements, each about its own size and rotation.
std::vector<compositor::LayerPlacement> layer_placements_from_blur_passes(std::span<const SceneBlurPass> passes,
                                                                          Vec2 anchor);

}  // namespace velmora::render::motion_blur
