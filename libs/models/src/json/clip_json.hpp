#pragma once
// The JSON form of a clip: one object whose 35 members are the clip's fields
// in declaration order, under the field names.
//
// "id", "content", "timeline", "link" (null without a link) and "transform"
// are always written; every other member only when it differs from the value
// an absent member reads as, so a clip at all defaults is those five members.
// Defaults compare as f32 (a constant pan of -0 is left out) and a speed n/n
// is left out and reads as 1/1. A keyframed parameter is always written.
//
// Reading takes the object (keys in any order, unknown ones skipped, "id",
// "content" and "timeline" required) or the array of the values in field
// order (at least three). Optional members read null as none; null anywhere
// else is a type error. Only the JSON shape is checked: ranges, keyframe
// order, zero denominators and catalogue ids are the model's business.
// Reading "id" raises the ClipId counter and a non-null "link" the LinkId
// counter, and a raise stays when the clip fails to read afterwards.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/clip.hpp"

namespace velmora::models {

// The member names in field order.
// clang-format off
inline constexpr std::array<std::string_view, 35> kClipKeys{
    "id", "content", "timeline", "freeze_frame", "link", "transform", "blend_mode", "motion_blur", "styles",
    "speed", "reversed", "speed_curve", "preserve_pitch", "volume", "pan", "fade_in", "fade_out", "denoise",
    "crop", "flip_h", "flip_v", "effects", "beats", "mask", "chroma_key", "stabilize", "filter", "lut",
    "adjust", "animation_in", "animation_out", "animation_combo", "audio_role", "replaceable", "text_editable"};
// clang-format on

// A non-finite number or a string that is not UTF-8 fails through the
// writer's status, so a save refuses rather than storing a null that would
// not read back.
void write_clip(core::json::Writer& w, const Clip& clip);

// "struct Clip": "missing field `id`" (then `content`, `timeline`),
// "invalid length 2, expected struct Clip with 35 elements", "invalid length
// 36, expected fewer elements in array", "invalid type: null, expected struct
// Clip"; otherwise the first failing member's own message, members visited
// in ascending key order.
core::json::Result<Clip> read_clip(const core::json::Value& v);

}  // namespace velmora::models
