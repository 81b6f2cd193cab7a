// Writes every edit tool's parameters and a table of example arguments with
// the reader's verdict, for check_schemas.mjs to hold against a real JSON
// Schema validator.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/ai/tools/catalogue.hpp"
#include "velmora/ai/tools/wire_command.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"

namespace {

using velmora::core::json::Array;
using velmora::core::json::Object;
using velmora::core::json::Value;

// What the two sides are expected to say about an example.
//  both        : schema and reader accept
//  neither     : both refuse
//  reader_only : the reader is more lenient (array form, lists the validator
//                bounds, unknown keys of records that skip them)
//  schema_only : intended differences where the schema cannot say what the
//                reader refuses
struct Example {
  std::string_view tool;
  std::string_view arguments;
  std::string_view expect;
};

constexpr Example kExamples[] = {
    {"split_clip", R"({"clip": 4, "at": 2.5})", "both"},
    {"split_clip", R"({"clip": 4, "at": 2, "note": 1})", "both"},
    {"split_clip", R"({"clip": -1, "at": 2})", "neither"},
    {"split_clip", R"({"clip": 4})", "neither"},
    {"split_clip", R"({"clip": "4", "at": 1})", "neither"},
    {"split_clip", "[4, 2.5]", "reader_only"},
    {"split_clip", R"({"clip": 4.0, "at": 1})", "schema_only"},
    {"split_clip", R"({"clip": 18446744073709551616, "at": 1})", "schema_only"},
    {"remove_effect", R"({"clip": 1, "index": 4294967296})", "schema_only"},
    {"link_clips", R"({"clips": [1, 2]})", "both"},
    {"link_clips", R"({"clips": [1]})", "reader_only"},
    {"unlink_clips", R"({"clips": []})", "reader_only"},
    {"add_track", R"({"kind": "video", "name": "V2"})", "both"},
    {"add_track", R"({"kind": "video", "name": "V2", "index": null})", "both"},
    {"add_track", R"({"kind": "effect", "name": "FX"})", "neither"},
    {"add_track", R"({"kind": {"video": null}, "name": "V2"})", "reader_only"},
    {"add_generated", R"({"track": 1, "generator": {"type": "text", "content": "Hi"}, "start": 0, "duration": 2})",
     "both"},
    {"add_generated",
     R"({"track": 1, "generator": {"type": "shape", "shape": "ellipse", "rgba": [255, 0, 0, 255], "width": 40}, "start": 0, "duration": 2})",
     "both"},
    {"add_generated", R"({"track": 1, "generator": {"type": "circle"}, "start": 0, "duration": 2})", "neither"},
    {"add_generated", R"({"track": 1, "generator": ["text", "Hi"], "start": 0, "duration": 2})", "reader_only"},
    {"set_generator", R"({"clip": 1, "generator": {"type": "solid", "rgba": [0, 0, 0, 256]}})", "neither"},
    {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 0})", "both"},
    {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 0, "note": 1})", "neither"},
    {"set_clip_transform", R"({"clip": 7, "scale": 1.5})", "both"},
    {"set_clip_transform", R"({"clip": 7, "scale": [1.2, 0.8], "rotation": null})", "both"},
    {"set_clip_transform", R"({"clip": 7, "scale": [1]})", "neither"},
    {"set_clip_crop", R"({"clip": 7, "left": 0.25, "flip_h": true})", "both"},
    {"set_effect_param", R"({"clip": 7, "index": 0, "param": "shadow_color", "rgba": [255, 0, 0, 255]})", "both"},
    {"set_effect_param", R"({"clip": 7, "index": 0, "param": "shadow_color", "rgba": [255, 0, 0]})", "neither"},
    {"set_param_keyframe", R"({"clip": 4, "param": "opacity", "at": 1.5, "value": 0.5, "easing": "hold"})", "both"},
    {"set_param_keyframe",
     R"({"clip": 4, "param": {"effect": {"index": 0, "param": "radius"}}, "at": 1, "easing": {"bezier": {"points": [0.2, 0, 0.2, 1]}}})",
     "both"},
    {"set_param_keyframe", R"({"clip": 4, "param": {"look": {"param": "adjust_contrast"}}, "at": 1, "easing": null})",
     "both"},
    {"set_param_keyframe", R"({"clip": 4, "param": {"position": null}, "at": 1})", "reader_only"},
    {"set_param_keyframe", R"({"clip": 4, "param": {"shape": {"param": "Fill"}}, "at": 1})", "neither"},
    {"set_param_keyframe", R"({"clip": 4, "param": {"effect": {"index": 0, "param": "r", "note": 1}}, "at": 1})",
     "both"},
    {"apply_easing_preset", R"({"clip": 4, "param": "scale", "from_tick": 1, "preset": "elastic_out"})", "both"},
    {"set_speed_curve", R"({"clip": 7, "preset": null})", "both"},
    {"set_clip_mask", R"({"clip": 3, "mask": {"kind": "heart", "center": [0.5, 0]}})", "both"},
    {"set_clip_mask", R"({"clip": 3, "mask": null})", "both"},
    {"set_clip_mask", R"({"clip": 3})", "reader_only"},
    {"set_clip_chroma", R"({"clip": 1, "chroma": {"rgb": [0, 255, 0], "strength": 0.4}})", "both"},
    {"set_clip_stabilize", R"({"clip": 7, "level": "max_smooth"})", "both"},
    {"set_clip_stabilize", R"({"clip": 7, "level": "Smooth"})", "neither"},
    {"set_clip_filter", R"({"clip": 1, "filter": {"id": "noir"}})", "both"},
    {"set_clip_blend_mode", R"({"clip": 4, "mode": "overlay"})", "both"},
    {"set_clip_blend_mode", R"({"clip": 4, "mode": "overlay", "opacity": 1})", "neither"},
    {"set_motion_blur", R"({"clip": 4, "enabled": true, "samples": 8})", "both"},
    {"set_motion_blur", R"({"clip": 4, "enabled": true, "shutter": 90})", "neither"},
    {"set_layer_styles", R"({"clip": 3, "styles": {}})", "both"},
    {"set_layer_styles",
     R"({"clip": 3, "styles": {"shadow": {"rgba": [0, 0, 0, 160], "offset": [6, 6], "blur": 12}, "glow": null}})",
     "both"},
    {"set_layer_styles", R"({"clip": 3, "styles": {"shadow": {"rgba": [0, 0, 0, 160], "offset": [6, 6]}}})", "neither"},
    {"set_layer_styles", R"({"clip": 3, "styles": {"stroke": {}}})", "neither"},
    {"set_layer_styles", R"({"clip": 3, "styles": []})", "reader_only"},
    {"set_clip_adjustments", R"({"clip": 4, "hue": 1, "gamma": 0.2})", "both"},
    {"set_clip_animation", R"({"clip": 4, "slot": "combo", "animation": null, "speed": 2})", "both"},
    {"set_clip_animation", R"({"clip": 4, "slot": "combo"})", "reader_only"},
    {"set_clip_animation", R"({"clip": 4, "slot": "loop", "animation": null})", "neither"},
    {"set_audio_role", R"({"clip": 9, "role": "sfx"})", "both"},
    {"set_audio_role", R"({"clip": 9, "role": {"sfx": null}})", "reader_only"},
    {"add_marker", R"({"at": 3, "name": "Drop", "color": "teal"})", "both"},
    {"add_marker", R"({"at": 3, "color": "Teal"})", "neither"},
    {"set_marker", R"({"marker": 5, "name": ""})", "both"},
    {"set_canvas", R"({})", "both"},
    {"set_canvas", R"({"aspect": "auto", "background": [0, 0, 0]})", "both"},
    {"set_canvas", R"({"aspect": "16:9"})", "both"},
    {"set_canvas", R"({"aspect": "16/9"})", "neither"},
    {"set_canvas", R"({"background": [255, 255, 256]})", "neither"},
    {"set_canvas", "[]", "reader_only"},
    {"set_denoise", R"("on")", "neither"},
};

}  // namespace

int main() {
  using namespace velmora;
  Array tools;
  for (const auto& tool : ai::wire::tool_specs()) {
    Object entry;
    entry.insert_or_assign("name", tool.name);
    entry.insert_or_assign("parameters", tool.parameters);
    tools.push_back(Value(std::move(entry)));
  }
  Object describe;
  describe.insert_or_assign("name", "describe_project");
  describe.insert_or_assign("parameters", ai::wire::describe_project_spec().parameters);
  tools.push_back(Value(std::move(describe)));

  Array examples;
  for (const Example& e : kExamples) {
    auto parsed = core::json::parse(e.arguments);
    if (!parsed) {
      std::fprintf(stderr, "example for %.*s does not parse\n", static_cast<int>(e.tool.size()), e.tool.data());
      return 2;
    }
    const auto read = ai::wire::WireCommand::from_tool_call(e.tool, *parsed);
    Object row;
    row.insert_or_assign("tool", e.tool);
    row.insert_or_assign("arguments", std::move(*parsed));
    row.insert_or_assign("text", e.arguments);
    row.insert_or_assign("expect", e.expect);
    row.insert_or_assign("reader", read.has_value());
    if (!read) row.insert_or_assign("error", read.error());
    examples.push_back(Value(std::move(row)));
  }
  Object out;
  out.insert_or_assign("tools", std::move(tools));
  out.insert_or_assign("examples", std::move(examples));
  const auto text = core::json::to_compact(Value(std::move(out)));
  if (!text) return 2;
  std::fwrite(text->data(), 1, text->size(), stdout);
  return 0;
}
