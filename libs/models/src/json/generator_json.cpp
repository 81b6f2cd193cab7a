#include "json/generator_json.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>

#include "json/param_json.hpp"
#include "json/shape_json.hpp"
#include "json/text_style_json.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

using core::Overloaded;

constexpr std::array<json::Field, 2> kTextFields{{{"content", true}, {"style"}}};
constexpr std::array<json::Field, 1> kSolidColorFields{{{"rgba", true}}};
constexpr std::array<json::Field, 6> kShapeFields{
    {{"shape", true}, {"rgba"}, {"width"}, {"height"}, {"corner_radius"}, {"stroke"}}};
constexpr std::array<json::Field, 1> kStickerFields{{{"asset"}}};
constexpr std::array<json::Field, 3> kLottieFields{{{"path", true}, {"width", true}, {"height", true}}};

constexpr std::string_view kExpectedVariant = "a Generator variant (bare string or single-key map)";

json::Error unknown(const json::Value& at, std::string_view name) {
  return json::unknown_variant(name, kGeneratorNames).at(at);
}

// Reads a payload object into `record` through `visit`; the payload has no
// array form.
template <typename Record, std::size_t N, typename Visit>
json::Result<Generator> read_payload(const json::Value& payload, std::string_view variant,
                                     const std::array<json::Field, N>& fields, Record record, Visit&& visit) {
  if (!payload.is_object()) return std::unexpected(json::invalid_type(payload, variant).at(payload));
  auto r = json::read_record(payload, variant, fields,
                             [&](std::size_t field, const json::Value& value) { return visit(record, field, value); });
  if (!r) return std::unexpected(std::move(r.error()));
  return json::Result<Generator>(std::in_place, std::move(record));
}

json::Result<Generator> read_tagged(GeneratorKind kind, const json::Value& payload) {
  switch (kind) {
    case GeneratorKind::Text:
      return read_payload(payload, "struct variant Tagged::Text", kTextFields, Generator::Text{},
                          [](Generator::Text& t, std::size_t field, const json::Value& value) -> json::Result<void> {
                            if (field == 0) return json::store(t.content, json::read_string(value));
                            return json::store(t.style, read_text_style(value));
                          });
    case GeneratorKind::SolidColor:
      return read_payload(payload, "struct variant Tagged::SolidColor", kSolidColorFields, Generator::SolidColor{},
                          [](Generator::SolidColor& s, std::size_t, const json::Value& value) -> json::Result<void> {
                            return json::store(s.rgba, read_rgba(value));
                          });
    case GeneratorKind::Shape:
      return read_payload(payload, "struct variant Tagged::Shape", kShapeFields, Generator::Shape{},
                          [](Generator::Shape& s, std::size_t field, const json::Value& value) -> json::Result<void> {
                            switch (field) {
                              case 0: return json::store(s.shape, read_shape(value));
                              case 1: return json::store(s.rgba, read_param<Rgba>(value));
                              case 2: return json::store(s.width, read_param<float>(value));
                              case 3: return json::store(s.height, read_param<float>(value));
                              case 4: return json::store(s.corner_radius, read_param<float>(value));
                              default: return json::store(s.stroke, json::read_optional(value, read_shape_stroke));
                            }
                          });
    case GeneratorKind::Sticker:
      return read_payload(payload, "struct variant Tagged::Sticker", kStickerFields, Generator::Sticker{},
                          [](Generator::Sticker& s, std::size_t, const json::Value& value) -> json::Result<void> {
                            return json::store(s.asset, json::read_string(value));
                          });
    case GeneratorKind::Lottie:
      return read_payload(payload, "struct variant Tagged::Lottie", kLottieFields, Generator::Lottie{},
                          [](Generator::Lottie& l, std::size_t field, const json::Value& value) -> json::Result<void> {
                            switch (field) {
                              case 0: return json::store(l.path, json::read_string(value));
                              case 1: return json::store(l.width, json::read_u32(value));
                              default: return json::store(l.height, json::read_u32(value));
                            }
                          });
    case GeneratorKind::Effect:
    case GeneratorKind::Filter:
    case GeneratorKind::Adjustment: break;
  }
  if (!payload.is_null()) return std::unexpected(json::invalid_type(payload, "unit").at(payload));
  switch (kind) {
    case GeneratorKind::Effect: return Generator(Generator::Effect{});
    case GeneratorKind::Filter: return Generator(Generator::Filter{});
    case GeneratorKind::Text:
    case GeneratorKind::SolidColor:
    case GeneratorKind::Shape:
    case GeneratorKind::Sticker:
    case GeneratorKind::Lottie:
    case GeneratorKind::Adjustment: break;
  }
  return Generator(Generator::Adjustment{});
}

std::optional<GeneratorKind> kind_named(std::string_view name) {
  for (std::size_t i = 0; i < kGeneratorNames.size(); ++i) {
    if (kGeneratorNames[i] == name) return static_cast<GeneratorKind>(i);
  }
  return std::nullopt;
}

void begin_payload(json::Writer& w, GeneratorKind kind) {
  w.begin_object();
  w.key(kGeneratorNames[static_cast<std::size_t>(kind)]);
  w.begin_object();
}

void end_payload(json::Writer& w) {
  w.end_object();
  w.end_object();
}

}  // namespace

void write_generator(json::Writer& w, const Generator& generator) {
  const GeneratorKind kind = generator.kind();
  std::visit(Overloaded{
                 [&](const Generator::Text& t) {
                   begin_payload(w, kind);
                   w.key("content");
                   w.string_value(t.content);
                   w.key("style");
                   write_text_style(w, t.style);
                   end_payload(w);
                 },
                 [&](const Generator::SolidColor& s) {
                   begin_payload(w, kind);
                   w.key("rgba");
                   write_rgba(w, s.rgba);
                   end_payload(w);
                 },
                 [&](const Generator::Shape& s) {
                   begin_payload(w, kind);
                   w.key("shape");
                   write_shape(w, s.shape);
                   w.key("rgba");
                   write_param(w, s.rgba);
                   w.key("width");
                   write_param(w, s.width);
                   w.key("height");
                   write_param(w, s.height);
                   write_param_unless(w, "corner_radius", s.corner_radius, 0.0F);
                   if (s.stroke) {
                     w.key("stroke");
                     write_shape_stroke(w, *s.stroke);
                   }
                   end_payload(w);
                 },
                 [&](const Generator::Sticker& s) {
                   begin_payload(w, kind);
                   w.key("asset");
                   w.string_value(s.asset);
                   end_payload(w);
                 },
                 [&](const Generator::Lottie& l) {
                   begin_payload(w, kind);
                   w.key("path");
                   w.string_value(l.path);
                   w.key("width");
                   w.uint_value(l.width);
                   w.key("height");
                   w.uint_value(l.height);
                   end_payload(w);
                 },
                 [&](const auto&) { w.string_value(kGeneratorNames[static_cast<std::size_t>(kind)]); },
             },
             generator.value);
}

json::Result<Generator> read_generator(const json::Value& v) {
  if (v.is_string()) {
    const std::string_view name = v.as_string();
    const std::optional<GeneratorKind> kind = kind_named(name);
    if (!kind) return std::unexpected(unknown(v, name));
    switch (*kind) {
      case GeneratorKind::Sticker: return Generator(Generator::Sticker{});
      case GeneratorKind::Effect: return Generator(Generator::Effect{});
      case GeneratorKind::Filter: return Generator(Generator::Filter{});
      case GeneratorKind::Adjustment: return Generator(Generator::Adjustment{});
      case GeneratorKind::Text:
      case GeneratorKind::SolidColor:
      case GeneratorKind::Shape:
      case GeneratorKind::Lottie: break;
    }
      // The other variants need their members.
    return std::unexpected(unknown(v, name));
  }
  if (v.is_object()) {
    const json::Object& o = v.as_object();
    if (o.empty()) return std::unexpected(json::invalid_type(v, "enum").at(v));
    const json::Member& first = *o.begin();
    const std::optional<GeneratorKind> kind = kind_named(first.key());
    if (!kind) return std::unexpected(unknown(v, first.key()));
    auto generator = read_tagged(*kind, first.value());
    if (!generator) return generator;
    if (o.size() > 1) return std::unexpected(json::invalid_length(o.size(), "fewer elements in map").at(v));
    return generator;
  }
  return std::unexpected(json::invalid_type(v, kExpectedVariant).at(v));
}

}  // namespace velmora::models
