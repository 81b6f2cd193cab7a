#pragma once
// What the inspector asks about the clip it shows: which clip that is, one
// parameter's value and keyframe state at the playhead, whether the clip can
// be ducked, where a clip must move to keep its picture still when its anchor
// changes, and the text style it commits back to the model.

#include <cstdint>
#include <string_view>

#include "projection/records.hpp"
#include "velmora/models/text_style.hpp"

namespace velmora::projection {

SelectedClipInfo resolve_selection(const Sequence& sequence, std::string_view track_id, std::string_view clip_id);

ScalarParamSample sample_scalar_param(const Clip& clip, std::string_view key, std::int32_t tick);

bool can_duck_under_voice(const Sequence& sequence, std::string_view track_id);

CompensatedPosition compensate_anchor_position(const Clip& clip, const Sequence& sequence, std::int32_t tick,
                                               float anchor_x, float anchor_y, float scale_x, float scale_y,
                                               float rotation);

models::TextStyle text_style_from_ui(const TextClipStyle& style);

}  // namespace velmora::projection
