#pragma once
// Animatable parameters as the UI record carries them (a constant and a list
// of keyframe rows): rebuilt into model parameters and sampled at the
// playhead, easing codes both ways, and the keyframe state of a row list.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "projection/records.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/param.hpp"

namespace velmora::projection {

// The UI's easing code and its bezier numbers (zero unless a bezier).
struct UiEasing {
  std::int32_t code = 0;
  float x1 = 0.0F;
  float y1 = 0.0F;
  float x2 = 0.0F;
  float y2 = 0.0F;
  friend bool operator==(const UiEasing&, const UiEasing&) = default;
};

// 0 linear, 1 ease in, 2 ease out, 3 ease in-out, 4 bezier, 5 "snappy",
// 6 "overshoot", 7 "anticipate", 8 hold.
UiEasing easing_to_ui(const models::Easing& easing);
// Codes 5 to 7 take the preset's own numbers; an unknown code is linear.
models::Easing easing_from_ui(const ParamKeyframe& row);

// Model keyframes from UI rows, in list order, at the rows' (absolute) ticks.
std::vector<models::Keyframe<float>> scalar_param(const List<ParamKeyframe>& rows);
std::vector<models::Keyframe<models::Vec2>> vec2_param(const List<ParamKeyframe>& rows);

// The tick a clip record is sampled at for a playhead: clamped into the
// clip's frames.
std::int64_t sampling_tick(const Clip& clip, std::int64_t playhead);

// A parameter named by its inspector key ("text_size", "look_mask_feather",
// "position", ...); nothing for any other key.
std::optional<float> sampled_scalar_param(const Clip& clip, std::string_view key, std::int64_t playhead);
std::optional<std::pair<float, float>> sampled_vec2_param(const Clip& clip, std::string_view key,
                                                          std::int64_t playhead);
// The keyframe rows behind an inspector key of either table above.
const List<ParamKeyframe>* param_rows(const Clip& clip, std::string_view key);
float sampled_volume(const Clip& clip, std::int64_t playhead);
float sampled_pan(const Clip& clip, std::int64_t playhead);

struct SampledTransform {
  float position_x = 0.0F;
  float position_y = 0.0F;
  float anchor_x = 0.0F;
  float anchor_y = 0.0F;
  float scale_x = 0.0F;
  float scale_y = 0.0F;
  float rotation = 0.0F;
  float opacity = 0.0F;
};
SampledTransform sampled_transform(const Clip& clip, std::int64_t playhead);
// The record's own transform constants, its keyframe rows left aside.
SampledTransform constant_transform(const Clip& clip);
// What sampling a clip's place and size reads of its record, gathered so a
// caller can keep it compact; the rows point into the record's lists.
struct GeometryRows {
  std::span<const ParamKeyframe> position;
  std::span<const ParamKeyframe> anchor;
  std::span<const ParamKeyframe> scale;
  std::span<const ParamKeyframe> rotation;
  SampledTransform constant;
  std::int64_t start = 0;
  std::int32_t duration = 0;
};
GeometryRows geometry_rows(const Clip& clip);
// `sampled_transform` with the opacity left at the constant: all that placing
// the clip's box needs, for callers that ask it of many clips at once.
SampledTransform sampled_geometry(const GeometryRows& rows, std::int64_t playhead);
// Writes the sampled transform into the record's constants (keyframe rows
// stay), so code reading only constants sees the clip at the playhead.
void apply_sampled_transform(Clip& clip, std::int64_t playhead);

ParamRowState row_state(const List<ParamKeyframe>& rows, std::int64_t playhead);
// The two inspector callbacks built from the functions above.
TransformSample transform_sample(const Clip& clip, std::int64_t playhead);
AudioSample audio_sample(const Clip& clip, std::int64_t playhead);

// Every keyframe tick of the clip's visual parameters (volume and pan left
// out), ascending and distinct.
List<std::int32_t> merged_keyframe_ticks(const Clip& clip);

}  // namespace velmora::projection
