#pragma once
// The JSON form of an effect instance:
//   {"effect_id": string, "params": [[key, f32 param], ...],
//    "color_params": [[key, Rgba param], ...], "vec2_params": [[key, Vec2 param], ...]}
// Each map is written as pairs sorted by the key's bytes, and only when it is
// not empty; absent maps read as empty. Reading takes the pairs in any order
// (a repeated key keeps the later pair) and compares neither the effect id
// nor the keys with the catalogue: that is the effect's own validation.

#include "velmora/core/json.hpp"
#include "velmora/models/effects.hpp"

namespace velmora::models {

void write_effect_instance(core::json::Writer& w, const EffectInstance& e);
// "struct EffectInstance"; the pair messages are those of sorted_map.
core::json::Result<EffectInstance> read_effect_instance(const core::json::Value& v);

}  // namespace velmora::models
