#include <cmath>
#include <limits>
#include <utility>

#include "reader.hpp"
#include "record_defs.hpp"
#include "tool_names.hpp"

namespace velmora::ai::wire {

namespace {

// An unsigned integer of at most `max`; `word` names the kind in errors.
ReadError read_unsigned(const Value& v, std::uint64_t max, std::string_view word, std::uint64_t& out) {
  if (!v.is_integer()) return type_error(v, word);
  if (v.is_negative_integer() || v.magnitude() > max) return value_error(v, word);
  out = v.magnitude();
  return std::nullopt;
}

// The fields of a struct-valued selector, read from its payload object.
ReadError struct_payload(const Value* payload, const core::json::Object*& fields) {
  if (payload == nullptr) return "invalid type: unit variant, expected struct variant";
  if (!payload->is_object()) return type_error(*payload, "struct variant");
  fields = &payload->as_object();
  return std::nullopt;
}

// The `param` of a "shape", "text", "look" or "style" selector.
template <typename E>
ReadError read_param_payload(const Value* payload, E& out) {
  const core::json::Object* fields = nullptr;
  if (auto err = struct_payload(payload, fields)) return err;
  const Value* param = fields->find("param");
  if (param == nullptr) return missing_error("param");
  return read_value(*param, out);
}

// What an internally tagged generator variant reads its fields from.
struct GeneratorContent {
  const core::json::Object* object = nullptr;  // named form; "type" skipped
  const core::json::Array* elements = nullptr;  // positional form, after the tag
  std::size_t first = 0;
};

template <typename T>
ReadError generator_field(const GeneratorContent& c, std::string_view key, std::size_t position, T& out,
                          bool& present) {
  present = false;
  if (c.object != nullptr) {
    const Value* v = c.object->find(key);
    if (v == nullptr) return std::nullopt;
    present = true;
    return read_member(*v, out);
  }
  if (c.elements == nullptr || c.first + position >= c.elements->size()) return std::nullopt;
  present = true;
  return read_member((*c.elements)[c.first + position], out);
}

// The byte colour of a generator: its overlong text differs from other arrays.
ReadError read_generator_rgba(const Value& v, Rgba8& out) {
  if (!v.is_array()) return type_error(v, "an array of length 4");
  const auto& a = v.as_array();
  for (std::size_t i = 0; i < a.size() && i < 4; ++i) {
    if (auto err = read_value(a[i], out[i])) return err;
  }
  if (a.size() < 4) return length_error(a.size(), "an array of length 4");
  if (a.size() > 4) return length_error(a.size(), "4 elements in sequence");
  return std::nullopt;
}

// The count of positional content elements, checked once the elements that
// are there have been read (a bad element is reported before a bad count).
ReadError generator_count(std::size_t tag, const GeneratorContent& c) {
  static constexpr std::array<std::string_view, 3> kStructTexts{"struct variant WireGenerator::Text with 1 element",
                                                                "struct variant WireGenerator::Solid with 1 element",
                                                                "struct variant WireGenerator::Shape with 4 elements"};
  static constexpr std::array<std::size_t, 3> kRequired{1, 1, 2};
  static constexpr std::array<std::size_t, 3> kFields{1, 1, 4};
  if (c.elements == nullptr) return std::nullopt;
  const std::size_t count = c.elements->size() - c.first;
  if (count < kRequired[tag]) return length_error(count, kStructTexts[tag]);
  if (count > kFields[tag]) return length_error(count, tag == 2 ? "4 elements in sequence" : "1 element in sequence");
  return std::nullopt;
}

ReadError read_generator_content(std::size_t tag, const GeneratorContent& c, WireGenerator& out) {
  bool present = false;
  switch (tag) {
    case 0: {
      WireGenerator::Text text;
      if (auto err = generator_field(c, "content", 0, text.content, present)) return err;
      if (auto err = generator_count(tag, c)) return err;
      if (!present) return missing_error("content");
      out.value = std::move(text);
      return std::nullopt;
    }
    case 1: {
      WireGenerator::Solid solid;
      const Value* rgba = nullptr;
      if (c.object != nullptr) {
        rgba = c.object->find("rgba");
      } else if (c.elements != nullptr && c.first < c.elements->size()) {
        rgba = &(*c.elements)[c.first];
      }
      if (rgba != nullptr) {
        if (auto err = read_generator_rgba(*rgba, solid.rgba)) return err;
      }
      if (auto err = generator_count(tag, c)) return err;
      if (rgba == nullptr) return missing_error("rgba");
      out.value = solid;
      return std::nullopt;
    }
    default: {
      WireGenerator::Shape shape;
      bool has_shape = false;
      bool has_rgba = false;
      if (c.object != nullptr) {
        // Named form: keys in byte order, so "height" and "rgba" come before "shape".
        for (const auto& member : *c.object) {
          ReadError err;
          if (member.key() == "shape") {
            has_shape = true;
            err = read_value(member.value(), shape.shape);
          } else if (member.key() == "rgba") {
            has_rgba = true;
            err = read_generator_rgba(member.value(), shape.rgba);
          } else if (member.key() == "width") {
            err = read_member(member.value(), shape.width);
          } else if (member.key() == "height") {
            err = read_member(member.value(), shape.height);
          }
          if (err) return err;
        }
      } else if (c.elements != nullptr) {
        const auto& a = *c.elements;
        const std::size_t count = a.size() - c.first;
        has_shape = count > 0;
        has_rgba = count > 1;
        if (has_shape) {
          if (auto err = read_value(a[c.first], shape.shape)) return err;
        }
        if (has_rgba) {
          if (auto err = read_generator_rgba(a[c.first + 1], shape.rgba)) return err;
        }
        if (count > 2) {
          if (auto err = read_member(a[c.first + 2], shape.width)) return err;
        }
        if (count > 3) {
          if (auto err = read_member(a[c.first + 3], shape.height)) return err;
        }
      }
      if (auto err = generator_count(tag, c)) return err;
      if (!has_shape) return missing_error("shape");
      if (!has_rgba) return missing_error("rgba");
      out.value = std::move(shape);
      return std::nullopt;
    }
  }
}

ReadError read_generator_tag(const Value& tag, std::size_t& index) {
  if (!tag.is_string()) return type_error(tag, "variant identifier");
  const std::string_view name = tag.as_string();
  for (std::size_t i = 0; i < kGeneratorTags.size(); ++i) {
    if (kGeneratorTags[i] == name) {
      index = i;
      return std::nullopt;
    }
  }
  return unknown_variant_error(name, kGeneratorTags);
}

}  // namespace

std::string_view fixed_array_text(std::size_t n) {
  switch (n) {
    case 2: return "an array of length 2";
    case 3: return "an array of length 3";
    case 4: return "an array of length 4";
    default: return "an array";
  }
}

ReadError read_value(const Value& v, std::uint64_t& out) {
  return read_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "u64", out);
}

ReadError read_value(const Value& v, std::uint32_t& out) {
  std::uint64_t wide = 0;
  if (auto err = read_unsigned(v, std::numeric_limits<std::uint32_t>::max(), "u32", wide)) return err;
  out = static_cast<std::uint32_t>(wide);
  return std::nullopt;
}

ReadError read_value(const Value& v, std::uint8_t& out) {
  std::uint64_t wide = 0;
  if (auto err = read_unsigned(v, 255, "u8", wide)) return err;
  out = static_cast<std::uint8_t>(wide);
  return std::nullopt;
}

ReadError read_value(const Value& v, double& out) {
  const auto d = v.as_f64();
  if (!d) return type_error(v, "f64");
  out = *d;
  return std::nullopt;
}

ReadError read_value(const Value& v, float& out) {
  const auto d = v.as_f64();
  if (!d) return type_error(v, "f32");
  // Beyond the f32 range the nearest value is an infinity of the same sign (or
  // the largest float, for what still rounds down to it); the cast alone would
  // be undefined there.
  constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
  const double magnitude = std::fabs(*d);
  if (magnitude > std::numeric_limits<float>::max()) {
    const float m =
        magnitude >= kRoundsToInfinity ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
    out = std::signbit(*d) ? -m : m;
  } else {
    out = static_cast<float>(*d);
  }
  return std::nullopt;
}

ReadError read_value(const Value& v, bool& out) {
  if (!v.is_bool()) return type_error(v, "a boolean");
  out = v.as_bool();
  return std::nullopt;
}

ReadError read_value(const Value& v, std::string& out) {
  if (!v.is_string()) return type_error(v, "a string");
  out.assign(v.as_string());
  return std::nullopt;
}

ReadError read_value(const Value& v, std::vector<std::uint64_t>& out) {
  if (!v.is_array()) return type_error(v, "a sequence");
  const auto& a = v.as_array();
  out.clear();
  out.reserve(a.size());
  for (const Value& element : a) {
    std::uint64_t id = 0;
    if (auto err = read_value(element, id)) return err;
    out.push_back(id);
  }
  return std::nullopt;
}

ReadError read_variant_name(const Value& v, std::span<const std::string_view> names, std::size_t& index,
                            const Value*& payload) {
  std::string_view name;
  payload = nullptr;
  if (v.is_string()) {
    name = v.as_string();
  } else if (v.is_object()) {
    const auto& object = v.as_object();
    if (object.size() != 1) return value_error(v, "map with a single key");
    name = object.begin()->key();
    payload = &object.begin()->value();
  } else {
    return type_error(v, "string or map");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      index = i;
      return std::nullopt;
    }
  }
  return unknown_variant_error(name, names);
}

ReadError read_value(const Value& v, WireClipParam& out) {
  std::size_t index = 0;
  const Value* payload = nullptr;
  if (auto err = read_variant_name(v, kClipParamNames, index, payload)) return err;
  if (index < kClipParamUnitNames.size()) {
    if (payload != nullptr && !payload->is_null()) return type_error(*payload, "unit");
    out.value = static_cast<WireClipParam::Unit>(index);
    return std::nullopt;
  }
  switch (index) {
    case 9: {
      const core::json::Object* fields = nullptr;
      if (auto err = struct_payload(payload, fields)) return err;
      WireClipParam::Effect effect;
      bool has_index = false;
      bool has_param = false;
      for (const auto& member : *fields) {
        ReadError err;
        if (member.key() == "index") {
          has_index = true;
          err = read_value(member.value(), effect.index);
        } else if (member.key() == "param") {
          has_param = true;
          err = read_value(member.value(), effect.param);
        }
        if (err) return err;
      }
      if (!has_index) return missing_error("index");
      if (!has_param) return missing_error("param");
      out.value = std::move(effect);
      return std::nullopt;
    }
    case 10: {
      WireClipParam::Shape p;
      if (auto err = read_param_payload(payload, p.param)) return err;
      out.value = p;
      return std::nullopt;
    }
    case 11: {
      WireClipParam::Text p;
      if (auto err = read_param_payload(payload, p.param)) return err;
      out.value = p;
      return std::nullopt;
    }
    case 12: {
      WireClipParam::Look p;
      if (auto err = read_param_payload(payload, p.param)) return err;
      out.value = p;
      return std::nullopt;
    }
    default: {
      WireClipParam::Style p;
      if (auto err = read_param_payload(payload, p.param)) return err;
      out.value = p;
      return std::nullopt;
    }
  }
}

ReadError read_value(const Value& v, WireEasing& out) {
  std::size_t index = 0;
  const Value* payload = nullptr;
  if (auto err = read_variant_name(v, kEasingNames, index, payload)) return err;
  const auto kind = static_cast<WireEasing::Kind>(index);
  if (kind != WireEasing::Kind::Bezier) {
    if (payload != nullptr && !payload->is_null()) return type_error(*payload, "unit");
    out = WireEasing{kind, {}};
    return std::nullopt;
  }
  const core::json::Object* fields = nullptr;
  if (auto err = struct_payload(payload, fields)) return err;
  const Value* points = fields->find("points");
  if (points == nullptr) return missing_error("points");
  WireEasing easing{WireEasing::Kind::Bezier, {}};
  if (auto err = read_value(*points, easing.points)) return err;
  out = easing;
  return std::nullopt;
}

ReadError read_value(const Value& v, WireScale& out) {
  if (v.is_number()) {
    out.value = WireScale::Uniform{*v.as_f64()};
    return std::nullopt;
  }
  if (v.is_array() && v.as_array().size() == 2 && v.as_array()[0].is_number() && v.as_array()[1].is_number()) {
    out.value = WireScale::Axes{*v.as_array()[0].as_f64(), *v.as_array()[1].as_f64()};
    return std::nullopt;
  }
  return std::string("data did not match any variant of untagged enum WireScale");
}

ReadError read_value(const Value& v, WireGenerator& out) {
  GeneratorContent content;
  std::size_t tag = 0;
  if (v.is_object()) {
    const Value* type = v.as_object().find("type");
    if (type == nullptr) return missing_error("type");
    if (auto err = read_generator_tag(*type, tag)) return err;
    content.object = &v.as_object();
  } else if (v.is_array()) {
    const auto& a = v.as_array();
    if (a.empty()) return missing_error("type");
    if (auto err = read_generator_tag(a[0], tag)) return err;
    content.elements = &a;
    content.first = 1;
  } else {
    return type_error(v, "internally tagged enum WireGenerator");
  }
  return read_generator_content(tag, content, out);
}

}  // namespace velmora::ai::wire
