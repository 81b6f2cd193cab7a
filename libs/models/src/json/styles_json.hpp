#pragma once
// The JSON form of a clip's layer styles: {"shadow", "glow", "outline",
// "background"}, each block written only when present and read as absent when
// missing or null. A block has every member required and writes them all:
//   shadow      {"rgba", "offset", "blur"}
//   glow        {"rgba", "radius", "intensity"}
//   outline     {"rgba", "width"}
//   background  {"rgba", "padding", "radius"}

#include "velmora/core/json.hpp"
#include "velmora/models/styles.hpp"

namespace velmora::models {

void write_layer_shadow(core::json::Writer& w, const LayerShadow& s);
void write_layer_glow(core::json::Writer& w, const LayerGlow& g);
void write_layer_outline(core::json::Writer& w, const LayerOutline& o);
void write_layer_background(core::json::Writer& w, const LayerBackground& b);
void write_layer_styles(core::json::Writer& w, const LayerStyles& s);

core::json::Result<LayerShadow> read_layer_shadow(const core::json::Value& v);
core::json::Result<LayerGlow> read_layer_glow(const core::json::Value& v);
core::json::Result<LayerOutline> read_layer_outline(const core::json::Value& v);
core::json::Result<LayerBackground> read_layer_background(const core::json::Value& v);
core::json::Result<LayerStyles> read_layer_styles(const core::json::Value& v);

}  // namespace velmora::models
