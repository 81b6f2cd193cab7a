#pragma once
// The inspector's parameter rows and keyframe strip: constant, keyframe and
// keyframe-move requests to the preview worker, and the strip's merged
// keyframe ticks. (The row samples are installed with the other pure
// projection answers, install_projection_handlers.)

#include <cstdint>
#include <string_view>

#include "projection/records.hpp"
#include "velmora/models/easing.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

inline constexpr std::string_view kInspectorLog = "velmora_desktop::wire_inspector";

// The easing a keyframe control's index stands for: 0 linear, 1 ease in,
// 2 ease out, 3 ease in-out, 4 a Bezier of its own, 5 to 7 the named
// presets, 8 hold; anything else linear. Index 4 keeps the points of the
// keyframe the row shows (`current`, the keyframe at that tick if any); a
// keyframe without a Bezier gives linear.
models::Easing easing_from_index(int index, const projection::ParamKeyframe* current);

// The keyframe rows of the clip record behind a parameter key, or nullptr
// when the record carries none for it.
const projection::List<projection::ParamKeyframe>* keyframe_rows(const projection::Clip& clip, std::string_view key);

void install_param_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
