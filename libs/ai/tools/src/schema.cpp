#include "schema.hpp"

#include <utility>

#include "record_defs.hpp"
#include "tool_names.hpp"

namespace velmora::ai::wire {

namespace {

bool admits_null(const Value& alternative) {
  const Value* type = alternative.find("type");
  if (type == nullptr) return false;
  if (type->is_string()) return type->as_string() == "null";
  if (!type->is_array()) return false;
  for (const Value& t : type->as_array()) {
    if (t.is_string() && t.as_string() == "null") return true;
  }
  return false;
}

bool array_holds_null(const core::json::Array& a) {
  for (const Value& v : a) {
    if (v.is_null()) return true;
  }
  return false;
}

Value with_description(Value schema, std::string_view text) {
  set_description(schema, text);
  return schema;
}

Value object_with(std::initializer_list<std::pair<std::string_view, Value>> members) {
  core::json::Object o;
  for (const auto& [key, value] : members) o.insert_or_assign(key, value);
  return Value(std::move(o));
}

}  // namespace

Value typed(std::string_view type) { return object_with({{"type", Value(type)}}); }

Value string_list(std::span<const std::string_view> names) {
  core::json::Array a;
  a.reserve(names.size());
  for (const auto name : names) a.emplace_back(name);
  return Value(std::move(a));
}

void add_property(Value& schema, std::string_view key, bool may_be_omitted, Value property) {
  auto& o = schema.as_object();
  Value& properties = o["properties"];
  if (!properties.is_object()) properties = Value(core::json::Object{});
  properties.as_object().insert_or_assign(key, std::move(property));
  if (may_be_omitted) return;
  Value& required = o["required"];
  if (!required.is_array()) required = Value(core::json::Array{});
  required.as_array().emplace_back(key);
}

void set_description(Value& schema, std::string_view text) {
  if (text.empty() || !schema.is_object()) return;
  schema.as_object().insert_or_assign("description", text);
}

Value make_nullable(Value schema) {
  if (schema.is_bool()) return schema.as_bool() ? schema : typed("null");
  if (!schema.is_object()) return schema;
  auto& o = schema.as_object();
  if (o.size() == 1 && o.contains("anyOf")) {
    const Value& any_of = *o.find("anyOf");
    if (any_of.is_array()) {
      for (const Value& alternative : any_of.as_array()) {
        if (admits_null(alternative)) return schema;
      }
    }
  }
  for (const std::string_view key : {"$ref", "if", "allOf", "anyOf", "oneOf"}) {
    if (o.contains(key)) {
      core::json::Array alternatives;
      alternatives.push_back(std::move(schema));
      alternatives.push_back(typed("null"));
      return object_with({{"anyOf", Value(std::move(alternatives))}});
    }
  }
  if (Value* type = o.find("type")) {
    if (type->is_string() && type->as_string() != "null") {
      *type = Value(core::json::Array{Value(type->as_string()), Value("null")});
    } else if (type->is_array()) {
      bool has_null = false;
      for (const Value& t : type->as_array()) has_null = has_null || (t.is_string() && t.as_string() == "null");
      if (!has_null) type->as_array().emplace_back("null");
    }
  }
  if (auto constant = o.remove("const")) {
    if (!constant->is_null()) o.insert_or_assign("enum", Value(core::json::Array{std::move(*constant), Value()}));
  } else if (Value* list = o.find("enum"); list != nullptr && list->is_array() && !array_holds_null(list->as_array())) {
    list->as_array().emplace_back();
  }
  return schema;
}

Value unit_variant_schema(std::string_view name) {
  return object_with({{"type", Value("string")}, {"const", Value(name)}});
}

Value keyed_variant_schema(std::string_view name, Value content) {
  Value s = typed("object");
  auto& o = s.as_object();
  core::json::Object properties;
  properties.insert_or_assign(name, std::move(content));
  o.insert_or_assign("properties", std::move(properties));
  o.insert_or_assign("required", core::json::Array{Value(name)});
  o.insert_or_assign("additionalProperties", false);
  return s;
}

Value tagged_variant_schema(Value variant, std::string_view tag_key, std::string_view name, bool refuses_unknown) {
  if (!variant.is_object()) variant = Value(core::json::Object{});
  auto& o = variant.as_object();
  const Value* own_type = o.find("type");
  const bool no_content = own_type != nullptr && own_type->is_string() && own_type->as_string() == "null";
  o.insert_or_assign("type", "object");
  Value& properties = o["properties"];
  if (!properties.is_object()) properties = Value(core::json::Object{});
  properties.as_object().insert_or_assign(tag_key, unit_variant_schema(name));
  Value& required = o["required"];
  if (!required.is_array()) required = Value(core::json::Array{});
  core::json::Array front{Value(tag_key)};
  for (const Value& key : required.as_array()) front.push_back(key);
  required = Value(std::move(front));
  if (no_content && refuses_unknown && !o.contains("additionalProperties")) {
    o.insert_or_assign("additionalProperties", false);
  }
  return variant;
}

Value schema_of(SchemaTag<std::uint64_t>) {
  return object_with({{"type", Value("integer")}, {"format", Value("uint64")}, {"minimum", Value(0)}});
}
Value schema_of(SchemaTag<std::uint32_t>) {
  return object_with({{"type", Value("integer")}, {"format", Value("uint32")}, {"minimum", Value(0)}});
}
Value schema_of(SchemaTag<std::uint8_t>) {
  return object_with(
      {{"type", Value("integer")}, {"format", Value("uint8")}, {"minimum", Value(0)}, {"maximum", Value(255)}});
}
Value schema_of(SchemaTag<double>) { return object_with({{"type", Value("number")}, {"format", Value("double")}}); }
Value schema_of(SchemaTag<float>) { return object_with({{"type", Value("number")}, {"format", Value("float")}}); }
Value schema_of(SchemaTag<bool>) { return typed("boolean"); }
Value schema_of(SchemaTag<std::string>) { return typed("string"); }
Value schema_of(SchemaTag<std::vector<std::uint64_t>>) {
  Value s = typed("array");
  s.as_object().insert_or_assign("items", schema_of(SchemaTag<std::uint64_t>{}));
  return s;
}

Value schema_of(SchemaTag<WireScale>) {
  Value uniform = with_description(schema_of(SchemaTag<double>{}),
                                   "Uniform scale on both axes (1.0 = aspect-fit inside the canvas).");
  Value axes = with_description(schema_of(SchemaTag<std::array<double, 2>>{}), "Per-axis scale `[x, y]`.");
  Value s = object_with({{"anyOf", Value(core::json::Array{std::move(uniform), std::move(axes)})}});
  set_description(s,
                  "Per-axis clip scale on the wire: a bare number (uniform, legacy agents)\nor `[x, y]` when split. "
                  "The schema is an `anyOf` of number and array because\nthe value is read by its JSON kind, without "
                  "a tag.");
  return s;
}

Value schema_of(SchemaTag<WireEasing>) {
  Value names = typed("string");
  const std::array<std::string_view, 8> unit_names{kEasingNames[0], kEasingNames[1], kEasingNames[2], kEasingNames[3],
                                                   kEasingNames[4], kEasingNames[5], kEasingNames[6], kEasingNames[7]};
  names.as_object().insert_or_assign("enum", string_list(unit_names));
  Value content = typed("object");
  add_property(content, "points", false,
               with_description(schema_of(SchemaTag<std::array<float, 4>>{}), "Control points `[x1, y1, x2, y2]`."));
  Value s = object_with(
      {{"oneOf", Value(core::json::Array{std::move(names), keyed_variant_schema("bezier", std::move(content))})}});
  set_description(s,
                  "Interpolation toward the next keyframe.\n\nNamed presets (`snappy` / `overshoot` / `anticipate`) "
                  "encode as cubic\nbeziers in the engine. `hold` is step interpolation — the value stays at\nthis "
                  "keyframe until the next one. `bezier` accepts raw CSS-style control\npoints `(x1, y1, x2, y2)` with "
                  "`x` in `0..=1` (y may overshoot).");
  return s;
}

Value schema_of(SchemaTag<WireClipParam>) {
  static constexpr std::array<std::string_view, 14> kDescriptions{
      "Canvas placement of the content center (vec2: use the `position`\nargument, not `value`).",
      "Canvas point around which the clip scales and rotates (vec2: use the\n`position` argument, not `value`).",
      "Scale (1.0 = fit inside the canvas). Use `value` for a uniform number\nor `position` as `[x, y]` for "
      "per-axis.",
      "Clockwise rotation in degrees.",
      "Layer opacity 0.0–1.0.",
      "Kept-region crop window as content fractions (rect: use the `rect`\nargument `[x, y, w, h]`, not `value`). "
      "Visual clips only.",
      "Audio gain envelope (0.0 = mute, 1.0 = unchanged, up to 10.0 boost).\nKeyframing it draws volume automation; "
      "this is how you fade audio in\nor out over time or duck music under a voice. Media-backed clips only.",
      "Stereo pan envelope (−1.0 = full left, 0.0 = center, +1.0 = full\nright). Keyframing it draws balance "
      "automation. Media-backed clips\nonly (including video clips with sound — same target rule as volume).",
      "Playback-rate ramp (scalar: 1.0 = normal speed). Media-backed clips\nonly; keyframes use normalized positions "
      "within the clip.",
      "A parameter of an effect already on the clip. `index` is the\neffect-chain position and `param` is its catalog "
      "name, as in\n`set_effect_param`. Use `value` for scalars, `position` for vec2\nparams, and `rgba` for color "
      "params.",
      "A visual property of a generated shape clip.",
      "A visual style property of a generated text clip.",
      "A scalar property of the clip's color look.",
      "A property of the clip's layer-quad styles (shadow/glow/outline/\nbackground). Color params use `rgba`; "
      "`shadow_offset` uses\n`position`; the rest use scalar `value`.",
  };
  core::json::Array one_of;
  for (std::size_t i = 0; i < kClipParamUnitNames.size(); ++i) {
    one_of.push_back(with_description(unit_variant_schema(kClipParamNames[i]), kDescriptions[i]));
  }
  const auto keyed = [&](std::size_t i, Value param) {
    Value content = typed("object");
    add_property(content, "param", false, std::move(param));
    one_of.push_back(with_description(keyed_variant_schema(kClipParamNames[i], std::move(content)), kDescriptions[i]));
  };
  Value effect = typed("object");
  add_property(effect, "index", false, schema_of(SchemaTag<std::uint32_t>{}));
  add_property(effect, "param", false, schema_of(SchemaTag<std::string>{}));
  one_of.push_back(with_description(keyed_variant_schema("effect", std::move(effect)), kDescriptions[9]));
  keyed(10, schema_of(SchemaTag<WireShapeParam>{}));
  keyed(11, schema_of(SchemaTag<WireTextParam>{}));
  keyed(12, schema_of(SchemaTag<WireLookParam>{}));
  keyed(13, schema_of(SchemaTag<WireStyleParam>{}));
  Value s = object_with({{"oneOf", Value(std::move(one_of))}});
  set_description(s, "An animatable clip property the keyframe commands can address.");
  return s;
}

Value schema_of(SchemaTag<WireGenerator>) {
  static constexpr std::string_view kRgba = "Fill color as `[red, green, blue, alpha]`, each 0-255.";
  Value text = typed("object");
  add_property(text, "content", false, with_description(schema_of(SchemaTag<std::string>{}), "The text to display."));
  text = tagged_variant_schema(std::move(text), "type", "text", false);
  set_description(text,
                  "A title / text layer (rendered with the default style; styling is\npreserved when replacing the "
                  "text of an existing text clip).");

  Value solid = typed("object");
  add_property(solid, "rgba", false, with_description(schema_of(SchemaTag<Rgba8>{}), kRgba));
  solid = tagged_variant_schema(std::move(solid), "type", "solid", false);
  set_description(solid, "A solid color fill covering the canvas.");

  Value shape = typed("object");
  add_property(shape, "shape", false, schema_of(SchemaTag<WireShape>{}));
  add_property(shape, "rgba", false, with_description(schema_of(SchemaTag<Rgba8>{}), kRgba));
  add_property(shape, "width", true,
               with_description(make_nullable(schema_of(SchemaTag<float>{})),
                                "Width in reference pixels (1080px-tall canvas). Omit to keep the\nclip's current size "
                                "when editing an existing shape."));
  add_property(shape, "height", true,
               with_description(make_nullable(schema_of(SchemaTag<float>{})),
                                "Height in reference pixels. Omit to keep the clip's current size."));
  shape = tagged_variant_schema(std::move(shape), "type", "shape", false);
  set_description(shape, "A filled vector shape centered on the canvas.");

  Value s = object_with({{"oneOf", Value(core::json::Array{std::move(text), std::move(solid), std::move(shape)})}});
  set_description(s, "Synthetic clip content the agent may create.");
  return s;
}

}  // namespace velmora::ai::wire
