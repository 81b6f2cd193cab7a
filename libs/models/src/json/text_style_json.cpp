#include "json/text_style_json.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "json/param_json.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

constexpr std::array<json::Field, 2> kTextStrokeFields{{{"rgba", true}, {"width", true}}};
constexpr std::array<json::Field, 2> kTextBackgroundFields{{{"rgba", true}, {"radius", true}}};
constexpr std::array<json::Field, 3> kTextShadowFields{{{"rgba", true}, {"blur", true}, {"distance", true}}};
constexpr std::array<json::Field, 16> kTextStyleFields{{
    {"font"},
    {"size"},
    {"bold"},
    {"italic"},
    {"underline"},
    {"case"},
    {"fill"},
    {"letter_spacing"},
    {"line_spacing"},
    {"align_h"},
    {"align_v"},
    {"wrap"},
    {"stroke"},
    {"background"},
    {"shadow"},
    {"effect_preset"},
}};

template <typename E, std::size_t N>
json::Result<E> read_style_named(const json::Value& v, const std::array<std::string_view, N>& names) {
  auto i = json::read_enum(v, names);
  if (!i) return std::unexpected(std::move(i.error()));
  return static_cast<E>(*i);
}

template <typename E, std::size_t N>
void write_style_named(json::Writer& w, E e, const std::array<std::string_view, N>& names) {
  w.string_value(names[static_cast<std::size_t>(e)]);
}

template <typename T, typename Write>
void write_optional(json::Writer& w, const std::optional<T>& value, Write&& write) {
  if (value) {
    write(w, *value);
  } else {
    w.null_value();
  }
}

}  // namespace

void write_text_case(json::Writer& w, TextCase c) { write_style_named(w, c, kTextCaseNames); }
void write_text_align_h(json::Writer& w, TextAlignH a) { write_style_named(w, a, kTextAlignHNames); }
void write_text_align_v(json::Writer& w, TextAlignV a) { write_style_named(w, a, kTextAlignVNames); }

json::Result<TextCase> read_text_case(const json::Value& v) { return read_style_named<TextCase>(v, kTextCaseNames); }
json::Result<TextAlignH> read_text_align_h(const json::Value& v) {
  return read_style_named<TextAlignH>(v, kTextAlignHNames);
}
json::Result<TextAlignV> read_text_align_v(const json::Value& v) {
  return read_style_named<TextAlignV>(v, kTextAlignVNames);
}

void write_text_stroke(json::Writer& w, const TextStroke& s) {
  w.begin_object();
  w.key("rgba");
  write_param(w, s.rgba);
  w.key("width");
  write_param(w, s.width);
  w.end_object();
}

void write_text_background(json::Writer& w, const TextBackground& b) {
  w.begin_object();
  w.key("rgba");
  write_param(w, b.rgba);
  w.key("radius");
  write_param(w, b.radius);
  w.end_object();
}

void write_text_shadow(json::Writer& w, const TextShadow& s) {
  w.begin_object();
  w.key("rgba");
  write_param(w, s.rgba);
  w.key("blur");
  write_param(w, s.blur);
  w.key("distance");
  write_param(w, s.distance);
  w.end_object();
}

void write_text_style(json::Writer& w, const TextStyle& style) {
  w.begin_object();
  w.key("font");
  w.string_value(style.font);
  w.key("size");
  write_param(w, style.size);
  w.key("bold");
  w.bool_value(style.bold);
  w.key("italic");
  w.bool_value(style.italic);
  w.key("underline");
  w.bool_value(style.underline);
  w.key("case");
  write_text_case(w, style.text_case);
  w.key("fill");
  write_param(w, style.fill);
  w.key("letter_spacing");
  write_param(w, style.letter_spacing);
  w.key("line_spacing");
  write_param(w, style.line_spacing);
  w.key("align_h");
  write_text_align_h(w, style.align_h);
  w.key("align_v");
  write_text_align_v(w, style.align_v);
  w.key("wrap");
  w.bool_value(style.wrap);
  w.key("stroke");
  write_optional(w, style.stroke, write_text_stroke);
  w.key("background");
  write_optional(w, style.background, write_text_background);
  w.key("shadow");
  write_optional(w, style.shadow, write_text_shadow);
  if (style.effect_preset) {
    w.key("effect_preset");
    w.string_value(*style.effect_preset);
  }
  w.end_object();
}

json::Result<TextStroke> read_text_stroke(const json::Value& v) {
  TextStroke s;
  auto r = json::read_record(v, "TextStroke", kTextStrokeFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               if (field == 0) return json::store(s.rgba, read_param<Rgba>(value));
                               return json::store(s.width, read_param<float>(value));
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

json::Result<TextBackground> read_text_background(const json::Value& v) {
  TextBackground b;
  auto r = json::read_record(v, "TextBackground", kTextBackgroundFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               if (field == 0) return json::store(b.rgba, read_param<Rgba>(value));
                               return json::store(b.radius, read_param<float>(value));
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return b;
}

json::Result<TextShadow> read_text_shadow(const json::Value& v) {
  TextShadow s;
  auto r = json::read_record(v, "TextShadow", kTextShadowFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               switch (field) {
                                 case 0: return json::store(s.rgba, read_param<Rgba>(value));
                                 case 1: return json::store(s.blur, read_param<float>(value));
                                 default: return json::store(s.distance, read_param<float>(value));
                               }
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

json::Result<TextStyle> read_text_style(const json::Value& v) {
  TextStyle style;
  auto r = json::read_record(
      v, "TextStyle", kTextStyleFields, [&](std::size_t field, const json::Value& value) -> json::Result<void> {
        switch (field) {
          case 0: return json::store(style.font, json::read_string(value));
          case 1: return json::store(style.size, read_param<float>(value));
          case 2: return json::store(style.bold, json::read_bool(value));
          case 3: return json::store(style.italic, json::read_bool(value));
          case 4: return json::store(style.underline, json::read_bool(value));
          case 5: return json::store(style.text_case, read_text_case(value));
          case 6: return json::store(style.fill, read_param<Rgba>(value));
          case 7: return json::store(style.letter_spacing, read_param<float>(value));
          case 8: return json::store(style.line_spacing, read_param<float>(value));
          case 9: return json::store(style.align_h, read_text_align_h(value));
          case 10: return json::store(style.align_v, read_text_align_v(value));
          case 11: return json::store(style.wrap, json::read_bool(value));
          case 12: return json::store(style.stroke, json::read_optional(value, read_text_stroke));
          case 13: return json::store(style.background, json::read_optional(value, read_text_background));
          case 14: return json::store(style.shadow, json::read_optional(value, read_text_shadow));
          default: return json::store(style.effect_preset, json::read_optional(value, json::read_string));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return style;
}

}  // namespace velmora::models
