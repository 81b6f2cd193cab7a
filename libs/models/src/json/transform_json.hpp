#pragma once
// The JSON form of a clip's animated transform:
//   {"position": Vec2 param, "anchor_point": Vec2 param, "scale": Scale2 param,
//    "rotation": f32 param, "opacity": f32 param}
// in that order. "anchor_point" is left out when it is the constant
// (0.5, 0.5); every member has a default, so {} reads as the identity.

#include "velmora/core/json.hpp"
#include "velmora/models/transform.hpp"

namespace velmora::models {

void write_transform(core::json::Writer& w, const AnimatedTransform& t);
// "struct AnimatedTransform"; absent members take the defaults of the record.
core::json::Result<AnimatedTransform> read_transform(const core::json::Value& v);

}  // namespace velmora::models
