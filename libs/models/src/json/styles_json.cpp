#include "json/styles_json.hpp"

#include <cstddef>
#include <utility>

#include "json/param_json.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

// A block's colour followed by f32 members.
template <typename Block, std::size_t N>
void write_block(json::Writer& w, const Block& b, const std::array<std::string_view, N>& keys,
                 const std::array<Param<float> Block::*, N>& members) {
  w.begin_object();
  w.key("rgba");
  write_param(w, b.rgba);
  for (std::size_t i = 0; i < N; ++i) {
    w.key(keys[i]);
    write_param(w, b.*members[i]);
  }
  w.end_object();
}

template <typename Block, std::size_t N>
json::Result<Block> read_block(const json::Value& v, std::string_view record,
                               const std::array<std::string_view, N>& keys,
                               const std::array<Param<float> Block::*, N>& members) {
  std::array<json::Field, N + 1> fields{};
  fields[0] = {"rgba", true};
  for (std::size_t i = 0; i < N; ++i) fields[i + 1] = {keys[i], true};
  Block b;
  auto r = json::read_record(v, record, fields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
    if (i == 0) return json::store(b.rgba, read_param<Rgba>(value));
    return json::store(b.*members[i - 1], read_param<float>(value));
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return b;
}

constexpr std::array<std::string_view, 2> kGlowKeys{"radius", "intensity"};
constexpr std::array<Param<float> LayerGlow::*, 2> kGlowMembers{&LayerGlow::radius, &LayerGlow::intensity};
constexpr std::array<std::string_view, 1> kOutlineKeys{"width"};
constexpr std::array<Param<float> LayerOutline::*, 1> kOutlineMembers{&LayerOutline::width};
constexpr std::array<std::string_view, 2> kBackgroundKeys{"padding", "radius"};
constexpr std::array<Param<float> LayerBackground::*, 2> kBackgroundMembers{&LayerBackground::padding,
                                                                            &LayerBackground::radius};

template <typename Block, typename Write>
void write_style_present(json::Writer& w, std::string_view key, const std::optional<Block>& block, Write write) {
  if (!block) return;
  w.key(key);
  write(w, *block);
}

}  // namespace

// The shadow alone mixes in a Vec2, so it is spelt out.
void write_layer_shadow(json::Writer& w, const LayerShadow& s) {
  w.begin_object();
  w.key("rgba");
  write_param(w, s.rgba);
  w.key("offset");
  write_param(w, s.offset);
  w.key("blur");
  write_param(w, s.blur);
  w.end_object();
}

json::Result<LayerShadow> read_layer_shadow(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"rgba", true}, {"offset", true}, {"blur", true}};
  LayerShadow s;
  auto r =
      json::read_record(v, "LayerShadow", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(s.rgba, read_param<Rgba>(value));
          case 1: return json::store(s.offset, read_param<Vec2>(value));
          default: return json::store(s.blur, read_param<float>(value));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

void write_layer_glow(json::Writer& w, const LayerGlow& g) { write_block(w, g, kGlowKeys, kGlowMembers); }
void write_layer_outline(json::Writer& w, const LayerOutline& o) { write_block(w, o, kOutlineKeys, kOutlineMembers); }
void write_layer_background(json::Writer& w, const LayerBackground& b) {
  write_block(w, b, kBackgroundKeys, kBackgroundMembers);
}

json::Result<LayerGlow> read_layer_glow(const json::Value& v) {
  return read_block(v, "LayerGlow", kGlowKeys, kGlowMembers);
}
json::Result<LayerOutline> read_layer_outline(const json::Value& v) {
  return read_block(v, "LayerOutline", kOutlineKeys, kOutlineMembers);
}
json::Result<LayerBackground> read_layer_background(const json::Value& v) {
  return read_block(v, "LayerBackground", kBackgroundKeys, kBackgroundMembers);
}

void write_layer_styles(json::Writer& w, const LayerStyles& s) {
  w.begin_object();
  write_style_present(w, "shadow", s.shadow, write_layer_shadow);
  write_style_present(w, "glow", s.glow, write_layer_glow);
  write_style_present(w, "outline", s.outline, write_layer_outline);
  write_style_present(w, "background", s.background, write_layer_background);
  w.end_object();
}

json::Result<LayerStyles> read_layer_styles(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"shadow"}, {"glow"}, {"outline"}, {"background"}};
  LayerStyles s;
  auto r =
      json::read_record(v, "LayerStyles", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(s.shadow, json::read_optional(value, read_layer_shadow));
          case 1: return json::store(s.glow, json::read_optional(value, read_layer_glow));
          case 2: return json::store(s.outline, json::read_optional(value, read_layer_outline));
          default: return json::store(s.background, json::read_optional(value, read_layer_background));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

}  // namespace velmora::models
