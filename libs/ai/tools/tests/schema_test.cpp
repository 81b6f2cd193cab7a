// The tools offered to the model: whole parameter documents for
// representative tools, and what must hold for every one of the 51.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tool_test_support.hpp"
#include "velmora/ai/tools/catalogue.hpp"
#include "velmora/ai/tools/names.hpp"
#include "velmora/core/json_write.hpp"

namespace velmora::ai::wire {
namespace {

using core::json::Value;
using testing::parse_json;

const std::vector<ToolSpec>& specs() {
  static const std::vector<ToolSpec> all = tool_specs();
  return all;
}

const Value& parameters(std::string_view tool) {
  for (const auto& s : specs()) {
    if (s.name == tool) return s.parameters;
  }
  ADD_FAILURE() << "no tool " << tool;
  static const Value none;
  return none;
}

std::string text_of(const Value& v) { return core::json::to_compact(v).value_or("<unwritable>"); }

constexpr std::string_view kU64 = R"({"format": "uint64", "minimum": 0, "type": "integer"})";

struct Document {
  std::string_view tool;
  std::string expected;
};

TEST(EditToolSchemas, WholeDocuments) {
  const std::string meta = R"("$schema": "https://json-schema.org/draft/2020-12/schema")";
  const std::vector<Document> cases = {
      {"remove_track", "{" + meta + R"(, "description": "Remove a track and any clips still on it.",
          "properties": {"track": )" +
                           std::string(kU64) + R"(}, "required": ["track"], "title": "RemoveTrack",
          "type": "object"})"},
      {"split_clip", "{" + meta + R"(, "description": "Split a clip at a timeline position into two abutting clips.",
          "properties": {"at": {"description": "Timeline position of the cut, in seconds. Must fall strictly inside\nthe clip.",
          "format": "double", "type": "number"}, "clip": )" +
                         std::string(kU64) + R"(},
          "required": ["clip", "at"], "title": "SplitClip", "type": "object"})"},
      {"link_clips",
       "{" + meta +
           R"(, "description": "Put two or more clips into one link group: linked clips select, move,\nand trim together. Replaces any previous links on those clips.",
          "properties": {"clips": {"description": "Ids of the clips to link (at least two).", "items": )" +
           std::string(kU64) + R"(, "maxItems": 64, "minItems": 2, "type": "array"}},
          "required": ["clips"], "title": "LinkClips", "type": "object"})"},
      {"set_canvas",
       "{" + meta +
           R"(, "description": "Set the project canvas: the aspect-ratio preset the composite renders\nat, and/or the background color shown where no clip covers the canvas.\nOmitted fields keep their current value.",
          "properties": {
            "aspect": {"anyOf": [{"description": "Canvas aspect-ratio presets the agent may pick.", "oneOf": [
                {"enum": ["16:9", "9:16", "1:1", "4:5", "21:9"], "type": "string"},
                {"const": "auto", "description": "Follow the footage: canvas shape and size derive from the largest\nvideo media on the timeline (the default).", "type": "string"}]},
              {"type": "null"}],
              "description": "Canvas aspect preset: \"auto\" follows the footage; \"16:9\", \"9:16\",\n\"1:1\", \"4:5\", and \"21:9\" fix the shape (clips re-fit automatically).\nOmit to keep the current preset."},
            "background": {"description": "Canvas background color as `[red, green, blue]`, each 0-255. Omit\nto keep the current background.",
              "items": {"format": "uint8", "maximum": 255, "minimum": 0, "type": "integer"}, "maxItems": 3, "minItems": 3,
              "type": ["array", "null"]}},
          "title": "SetCanvas", "type": "object"})"},
      {"remove_effect",
       "{" + meta +
           R"(, "description": "Remove an effect from a clip's chain by its position (0 = the first\neffect). See `describe_project` for the current chain order.",
          "properties": {"clip": )" +
           std::string(kU64) + R"(, "index": {"description": "Index of the effect in the clip's chain (0 = first).",
          "format": "uint32", "minimum": 0, "type": "integer"}}, "required": ["clip", "index"], "title": "RemoveEffect",
          "type": "object"})"},
      {"set_audio_role",
       "{" + meta +
           R"(, "description": "Tag (or untag) what an audio-lane clip is (music / sfx / voiceover / extracted).",
          "properties": {"clip": )" +
           std::string(kU64) + R"(, "role": {"description": "Role to apply. `null` clears the tag.",
          "enum": ["music", "sfx", "voiceover", "extracted", null], "type": ["string", "null"]}},
          "required": ["clip", "role"], "title": "SetAudioRole", "type": "object"})"},
      {"duplicate_clip", "{" + meta + R"(, "additionalProperties": false,
          "description": "Make a deep property-preserving copy of one clip at an explicit target\ntrack and timeline start. The copy receives a fresh unlinked clip id.",
          "properties": {"clip": {"description": "Source clip to copy.", "format": "uint64", "minimum": 0, "type": "integer"},
            "start": {"description": "Explicit destination start in timeline seconds.", "format": "double", "type": "number"},
            "to_track": {"description": "Explicit destination track id.", "format": "uint64", "minimum": 0, "type": "integer"}},
          "required": ["clip", "to_track", "start"], "title": "DuplicateClip", "type": "object"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(text_of(parameters(c.tool)), text_of(parse_json(c.expected)));
  }
}

TEST(EditToolSchemas, KeysGoOutInByteOrderAndListsInFieldOrder) {
  // The text the model provider receives, byte for byte.
  EXPECT_EQ(text_of(parameters("split_clip")),
            R"({"$schema":"https://json-schema.org/draft/2020-12/schema","description":"Split a clip at a timeline )"
            R"(position into two abutting clips.","properties":{"at":{"description":"Timeline position of the cut, in )"
            R"(seconds. Must fall strictly inside\nthe clip.","format":"double","type":"number"},"clip":{"format":)"
            R"("uint64","minimum":0,"type":"integer"}},"required":["clip","at"],"title":"SplitClip","type":"object"})");
  const Value& trim = parameters("trim_clip");
  std::string order;
  for (const auto& m : trim.find("properties")->as_object()) order += std::string(m.key()) + " ";
  EXPECT_EQ(order, "clip duration start ");
  EXPECT_EQ(text_of(*trim.find("required")), R"(["clip","start","duration"])");
}

struct PropertyCase {
  std::string_view tool;
  std::string_view property;
  std::string_view expected;
};

TEST(EditToolSchemas, NotableProperties) {
  const std::vector<PropertyCase> cases = {
      {"add_marker", "color",
       R"({"description": "Flag color. Omit to cycle the palette automatically.",
           "enum": ["teal", "blue", "purple", "pink", "red", "orange", "yellow", "green", null],
           "type": ["string", "null"]})"},
      {"add_marker", "name",
       R"({"description": "Short label shown beside the flag (e.g. \"Drop\", \"Beat 1\"). Omit for\nan unnamed marker.",
           "type": ["string", "null"]})"},
      {"set_param_keyframe", "value",
       R"({"description": "New value for scalar parameters. Ignored for position/vec2, color,\nand rect parameters.",
           "format": "double", "type": ["number", "null"]})"},
      {"set_clip_speed", "speed",
       R"({"description": "Playback rate multiplier: 2.0 plays at double speed (half as long on\nthe timeline), 0.5 is half-speed slow motion. Allowed range 0.05 to\n100. Omit to keep the current speed.",
           "format": "double", "type": ["number", "null"]})"},
      {"apply_easing_preset", "preset",
       R"({"description": "Multi-keyframe easing preset applied to the outgoing segment at `from_tick`.",
           "enum": ["bounce_out", "elastic_out", "back_out"], "type": "string"})"},
      {"set_clip_blend_mode", "mode",
       R"({"description": "Blend mode id: normal, darken, multiply, color_burn, lighten,\nscreen, color_dodge, add, overlay, soft_light, hard_light,\ndifference, exclusion.",
           "enum": ["normal", "darken", "multiply", "color_burn", "lighten", "screen", "color_dodge", "add", "overlay",
                    "soft_light", "hard_light", "difference", "exclusion"], "type": "string"})"},
      {"add_track", "kind",
       R"({"description": "Track lane categories the agent may create or target.\n\nThe engine has more kinds (effect / filter / adjustment lanes); the agent\ncannot create those yet — it applies effects, filters, and adjustments to\nclips directly instead.",
           "oneOf": [{"const": "video", "description": "Footage and other imported picture media.", "type": "string"},
                     {"const": "audio", "description": "Imported sound media.", "type": "string"},
                     {"const": "text", "description": "Titles and captions.", "type": "string"},
                     {"const": "sticker", "description": "Graphic overlays: solid colors and shapes.", "type": "string"}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + "." + std::string(c.property));
    const Value* p = parameters(c.tool).find("properties");
    ASSERT_NE(p, nullptr);
    const Value* property = p->find(c.property);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(text_of(*property), text_of(parse_json(c.expected)));
  }
}

const Value& property_of(std::string_view tool, std::string_view key) {
  static const Value none;
  const Value* p = parameters(tool).find("properties");
  const Value* v = p != nullptr ? p->find(key) : nullptr;
  return v != nullptr ? *v : none;
}

TEST(EditToolSchemas, UnionsAndNestedTypesAreWrittenInPlace) {
  // A nullable union becomes anyOf with null; its own description stays inside.
  const Value& easing = property_of("set_param_keyframe", "easing");
  EXPECT_EQ(text_of(*easing.find("description")), R"("Interpolation toward the next keyframe. Defaults to linear.")");
  const auto& any_of = easing.find("anyOf")->as_array();
  ASSERT_EQ(any_of.size(), 2u);
  EXPECT_EQ(text_of(any_of[1]), R"({"type":"null"})");
  EXPECT_TRUE(any_of[0].find("oneOf") != nullptr);
  EXPECT_TRUE(any_of[0].find("description")->as_string().starts_with("Interpolation toward the next keyframe.\n\n"));

  const Value& scale = property_of("set_clip_transform", "scale");
  ASSERT_NE(scale.find("anyOf"), nullptr);
  EXPECT_EQ(scale.find("type"), nullptr);
  const Value& scale_union = scale.find("anyOf")->as_array()[0];
  const auto& forms = scale_union.find("anyOf")->as_array();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_TRUE(forms[0].find("description")->as_string().starts_with("Uniform scale on both axes (1.0 = aspect-fit"));
  EXPECT_EQ(text_of(*forms[1].find("description")), R"("Per-axis scale `[x, y]`.")");
  for (const Value& form : forms) EXPECT_EQ(form.find("title"), nullptr);

  // The property selector: fourteen alternatives, the shape one in full.
  const Value& param = property_of("set_param_keyframe", "param");
  EXPECT_EQ(text_of(*param.find("description")), R"("An animatable clip property the keyframe commands can address.")");
  const auto& alternatives = param.find("oneOf")->as_array();
  ASSERT_EQ(alternatives.size(), 14u);
  EXPECT_EQ(
      text_of(alternatives[0]),
      text_of(parse_json(
          R"({"const": "position", "description": "Canvas placement of the content center (vec2: use the `position`\nargument, not `value`).", "type": "string"})")));
  EXPECT_NE(alternatives[9].find("properties")->find("effect"), nullptr);
  EXPECT_EQ(text_of(alternatives[10]),
            text_of(parse_json(
                R"({"additionalProperties": false, "description": "A visual property of a generated shape clip.",
              "properties": {"shape": {"properties": {"param": {"description": "Animatable properties of a generated shape clip.",
                "enum": ["width", "height", "corner_radius", "inner_ratio", "fill", "stroke_color", "stroke_width"], "type": "string"}},
                "required": ["param"], "type": "object"}}, "required": ["shape"], "type": "object"})")));
  for (const std::string_view tool : {"remove_param_keyframe", "set_param_constant", "apply_easing_preset"}) {
    EXPECT_EQ(text_of(property_of(tool, "param")), text_of(param)) << tool;
  }

  // The generator: tagged variants with "type" first in "required".
  const Value& generator = property_of("add_generated", "generator");
  const auto& variants = generator.find("oneOf")->as_array();
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(text_of(*variants[0].find("required")), R"(["type","content"])");
  EXPECT_EQ(text_of(*variants[1].find("required")), R"(["type","rgba"])");
  EXPECT_EQ(text_of(*variants[2].find("required")), R"(["type","shape","rgba"])");
  EXPECT_EQ(text_of(*variants[2].find("properties")->find("type")), R"({"const":"shape","type":"string"})");
  EXPECT_TRUE(generator.find("description")->as_string().starts_with("The content to generate, as a tagged object"));

  // Nested records in place, nullable as objects; layer styles refuse unknown keys at every level.
  const Value& mask = property_of("set_clip_mask", "mask");
  EXPECT_EQ(text_of(*mask.find("type")), R"(["object","null"])");
  EXPECT_EQ(text_of(*mask.find("required")), R"(["kind"])");
  const Value& styles = property_of("set_layer_styles", "styles");
  EXPECT_EQ(styles.find("required"), nullptr);
  EXPECT_EQ(text_of(*styles.find("type")), R"("object")");
  const Value& glow = *styles.find("properties")->find("glow");
  EXPECT_EQ(text_of(*glow.find("type")), R"(["object","null"])");
  EXPECT_EQ(text_of(*glow.find("additionalProperties")), "false");
}

// Walks every subschema of a document.
void walk(const Value& v, const std::function<void(const Value&)>& visit) {
  visit(v);
  if (v.is_object()) {
    for (const auto& m : v.as_object()) walk(m.value(), visit);
  } else if (v.is_array()) {
    for (const auto& e : v.as_array()) walk(e, visit);
  }
}

bool admits_null(const Value& s) {
  const Value* type = s.find("type");
  if (type != nullptr && type->is_array()) {
    return std::ranges::any_of(type->as_array(), [](const Value& t) { return t.as_string() == "null"; });
  }
  const Value* any_of = s.find("anyOf");
  return any_of != nullptr && std::ranges::any_of(any_of->as_array(), [](const Value& a) {
           const Value* t = a.find("type");
           return t != nullptr && t->is_string() && t->as_string() == "null";
         });
}

// "required" of every tool in field order, as the tools' records declare them.
const std::map<std::string_view, std::string_view> kRequired = {
    {"add_track", "kind,name"},
    {"add_clip", "track,media,source_start,source_duration,start"},
    {"extract_audio", "clip,track"},
    {"duplicate_clip", "clip,to_track,start"},
    {"add_generated", "track,generator,start,duration"},
    {"set_generator", "clip,generator"},
    {"set_clip_transform", "clip"},
    {"set_clip_crop", "clip"},
    {"add_effect", "clip,effect"},
    {"remove_effect", "clip,index"},
    {"move_effect", "clip,from_index,to_index"},
    {"set_effect_param", "clip,index,param"},
    {"add_transition", "clip,transition"},
    {"remove_transition", "clip"},
    {"set_transition", "clip,seconds"},
    {"set_param_keyframe", "clip,param,at"},
    {"remove_param_keyframe", "clip,param,at"},
    {"set_param_constant", "clip,param"},
    {"apply_easing_preset", "clip,param,from_tick,preset"},
    {"set_clip_speed", "clip"},
    {"set_speed_curve", "clip"},
    {"set_clip_pitch", "clip,preserve_pitch"},
    {"set_clip_audio", "clip"},
    {"set_denoise", "clip,denoise"},
    {"set_clip_mask", "clip,mask"},
    {"set_clip_chroma", "clip,chroma"},
    {"set_clip_stabilize", "clip,level"},
    {"set_clip_filter", "clip,filter"},
    {"set_clip_blend_mode", "clip,mode"},
    {"set_motion_blur", "clip,enabled"},
    {"set_layer_styles", "clip,styles"},
    {"set_clip_adjustments", "clip"},
    {"set_clip_animation", "clip,slot,animation"},
    {"set_audio_role", "clip,role"},
    {"split_clip", "clip,at"},
    {"trim_clip", "clip,start,duration"},
    {"move_clip", "clip,to_track,start"},
    {"remove_clip", "clip"},
    {"remove_track", "track"},
    {"set_track_enabled", "track,enabled"},
    {"set_track_muted", "track,muted"},
    {"set_track_locked", "track,locked"},
    {"ripple_delete", "clip"},
    {"shift_clips", "track,from,delta"},
    {"ripple_insert", "track,media,source_start,source_duration,at"},
    {"link_clips", "clips"},
    {"unlink_clips", "clips"},
    {"add_marker", "at"},
    {"remove_marker", "marker"},
    {"set_marker", "marker"},
    {"set_canvas", ""},
};

TEST(EditToolSchemas, InvariantsOverEveryTool) {
  ASSERT_EQ(specs().size(), 51u);
  std::set<std::string> names;
  std::set<std::string> refusing;  // property key sets of objects that refuse unknown keys
  std::set<std::string> nullable_required;
  for (std::size_t i = 0; i < specs().size(); ++i) {
    const ToolSpec& tool = specs()[i];
    SCOPED_TRACE(tool.name);
    names.insert(tool.name);
    EXPECT_EQ(tool.name, edit_tool_names()[i]);
    const Value& doc = tool.parameters;
    EXPECT_EQ(text_of(*doc.find("$schema")), R"("https://json-schema.org/draft/2020-12/schema")");
    ASSERT_NE(doc.find("title"), nullptr);
    EXPECT_EQ(text_of(*doc.find("type")), R"("object")");
    EXPECT_FALSE(doc.find("description")->as_string().empty());
    // Root keys and nothing else.
    for (const auto& m : doc.as_object()) {
      EXPECT_TRUE((std::set<std::string_view>{"$schema", "additionalProperties", "description", "properties",
                                              "required", "title", "type"}
                       .contains(m.key())))
          << m.key();
    }
    walk(doc, [&](const Value& s) {
      if (!s.is_object()) return;
      EXPECT_EQ(s.find("$ref"), nullptr);
      EXPECT_EQ(s.find("$defs"), nullptr);
      if (const Value* extra = s.find("additionalProperties")) {
        EXPECT_EQ(text_of(*extra), "false");
        const Value* properties_value = s.find("properties");
        ASSERT_NE(properties_value, nullptr);
        const auto& properties = properties_value->as_object();
        const Value* required = s.find("required");  // absent where every field may be left out
        const bool keyed_variant = properties.size() == 1 && required != nullptr && required->as_array().size() == 1;
        if (!keyed_variant) {
          std::string keys;
          for (const auto& p : properties) keys += std::string(p.key()) + ",";
          refusing.insert(keys);
        }
      }
    });
    // "required" lists existing properties in field order; optional ones admit null.
    const Value* required = doc.find("required");
    std::string listed;
    if (required != nullptr) {
      EXPECT_FALSE(required->as_array().empty());
      for (const Value& key : required->as_array()) {
        listed += (listed.empty() ? "" : ",") + std::string(key.as_string());
        const Value& property = property_of(tool.name, key.as_string());
        EXPECT_TRUE(property.is_object()) << key.as_string();
        if (admits_null(property)) nullable_required.insert(tool.name + "." + std::string(key.as_string()));
      }
    }
    EXPECT_EQ(listed, kRequired.at(tool.name));
    for (const auto& p : doc.find("properties")->as_object()) {
      const bool is_required = required != nullptr && std::ranges::any_of(required->as_array(), [&](const Value& k) {
                                 return k.as_string() == p.key();
                               });
      if (!is_required) {
        EXPECT_TRUE(admits_null(p.value())) << p.key();
      }
    }
  }
  EXPECT_EQ(names.size(), 51u);
  EXPECT_EQ(specs().front().name, "add_track");
  EXPECT_EQ(specs().back().name, "set_canvas");
  EXPECT_EQ(specs()[30].parameters.find("title")->as_string(), "SetClipLayerStyles");
  EXPECT_EQ(refusing, (std::set<std::string>{"clip,start,to_track,", "clip,mode,", "clip,enabled,samples,shutter_deg,",
                                             "clip,styles,", "background,glow,outline,shadow,", "blur,offset,rgba,",
                                             "intensity,radius,rgba,", "rgba,width,", "padding,radius,rgba,"}));
  EXPECT_EQ(nullable_required,
            (std::set<std::string>{"set_clip_mask.mask", "set_clip_chroma.chroma", "set_clip_stabilize.level",
                                   "set_clip_filter.filter", "set_clip_animation.animation", "set_audio_role.role"}));
  EXPECT_EQ(tool_specs(), specs());
}

TEST(EditToolSchemas, ToolDescriptionsKeepTheirOwnCharacters) {
  const auto description = [](std::string_view tool) -> std::string_view {
    for (const auto& s : specs()) {
      if (s.name == tool) return s.description;
    }
    return {};
  };
  struct Mark {
    std::string_view tool;
    std::string_view text;
  };
  for (const Mark& m : std::vector<Mark>{{"set_clip_mask", "—"},
                                         {"set_motion_blur", "—"},
                                         {"set_layer_styles", "—"},
                                         {"set_layer_styles", "…"},
                                         {"set_param_keyframe", "(−1 left … +1 right)"},
                                         {"set_clip_animation", "(0.25–4)"},
                                         {"remove_track", "cannot be removed"}}) {
    EXPECT_NE(description(m.tool).find(m.text), std::string_view::npos) << m.tool << " " << m.text;
  }
  EXPECT_EQ(parameters("remove_track").find("description")->as_string(), "Remove a track and any clips still on it.");
  const ToolSpec describe = describe_project_spec();
  EXPECT_EQ(describe.name, "describe_project");
  EXPECT_EQ(text_of(describe.parameters), R"({"properties":{},"type":"object"})");
  EXPECT_TRUE(describe.description.starts_with("Get the current state of the project: tracks, clips with ids"));
}

}  // namespace
}  // namespace velmora::ai::wire
