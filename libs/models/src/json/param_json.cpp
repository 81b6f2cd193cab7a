#include "json/param_json.hpp"

#include <optional>
#include <vector>

namespace velmora::models {

namespace json = core::json;

namespace {

json::Result<Vec2> vec2_from(json::Result<std::array<float, 2>>&& r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return Vec2{(*r)[0], (*r)[1]};
}

// -0 counts as zero, NaN does not.
bool is_zero(const Vec2& v) { return v.x == 0.0F && v.y == 0.0F; }

}  // namespace

// ---- Values ----

void write_vec2(json::Writer& w, const Vec2& v) {
  w.begin_array();
  w.f32_value(v.x);
  w.f32_value(v.y);
  w.end_array();
}

void write_rgba(json::Writer& w, const Rgba& c) {
  w.begin_array();
  for (const std::uint8_t channel : {c.r, c.g, c.b, c.a}) w.uint_value(channel);
  w.end_array();
}

void write_scale2(json::Writer& w, const Scale2& s) {
  if (s.x == s.y) {
    w.f32_value(s.x);
    return;
  }
  w.begin_array();
  w.f32_value(s.x);
  w.f32_value(s.y);
  w.end_array();
}

void write_crop_rect(json::Writer& w, const CropRect& c) {
  w.begin_object();
  w.key("x");
  w.f32_value(c.x);
  w.key("y");
  w.f32_value(c.y);
  w.key("w");
  w.f32_value(c.w);
  w.key("h");
  w.f32_value(c.h);
  w.end_object();
}

json::Result<Vec2> read_vec2(const json::Value& v) { return vec2_from(read_array<2>(v, json::read_f32)); }

json::Result<Rgba> read_rgba(const json::Value& v) {
  auto r = read_array<4>(v, json::read_u8);
  if (!r) return std::unexpected(std::move(r.error()));
  return Rgba{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
}

json::Result<Scale2> read_scale2(const json::Value& v) {
  if (v.is_number()) {
    auto f = json::read_f32(v);
    if (!f) return std::unexpected(std::move(f.error()));
    return Scale2{*f, *f};
  }
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, "a number or an array of length 2"));
  auto xy = read_vec2(v);
  if (!xy) return std::unexpected(std::move(xy.error()));
  return Scale2{xy->x, xy->y};
}

json::Result<CropRect> read_crop_rect(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"x", true}, {"y", true}, {"w", true}, {"h", true}};
  CropRect c;
  float* const members[] = {&c.x, &c.y, &c.w, &c.h};
  auto r = json::read_record(v, "CropRect", kFields, [&](std::size_t i, const json::Value& value) {
    return json::store(*members[i], json::read_f32(value));
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return c;
}

// ---- Keyframes ----

void write_tangents(json::Writer& w, const SpatialTangents& s) {
  w.begin_object();
  if (!is_zero(s.out_t)) {
    w.key("o");
    write_vec2(w, s.out_t);
  }
  if (!is_zero(s.in_t)) {
    w.key("i");
    write_vec2(w, s.in_t);
  }
  w.end_object();
}

json::Result<SpatialTangents> read_tangents(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"o"}, {"i"}};
  SpatialTangents s;
  auto r = json::read_record(v, "SpatialTangents", kFields, [&](std::size_t i, const json::Value& value) {
    return json::store(i == 0 ? s.out_t : s.in_t, read_vec2(value));
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

template <AnimatableValue T>
void write_keyframe(json::Writer& w, const Keyframe<T>& kf) {
  w.begin_object();
  w.key("t");
  w.int_value(kf.tick);
  w.key("v");
  write_param_value(w, kf.value);
  if (kf.easing.kind() != Easing::Kind::Linear) {
    w.key("e");
    write_easing(w, kf.easing);
  }
  if (kf.tangents) {
    w.key("s");
    write_tangents(w, *kf.tangents);
  }
  w.end_object();
}

template <AnimatableValue T>
json::Result<Keyframe<T>> read_keyframe(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"t", true}, {"v", true}, {"e"}, {"s"}};
  Keyframe<T> kf;
  auto r =
      json::read_record(v, "Keyframe", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(kf.tick, json::read_i64(value));
          case 1: return json::store(kf.value, read_param_value<T>(value));
          case 2: return json::store(kf.easing, read_easing(value));
          default: return json::store(kf.tangents, json::read_optional(value, read_tangents));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return kf;
}

// ---- Parameters ----

template <AnimatableValue T>
void write_param(json::Writer& w, const Param<T>& p) {
  if (const T* c = p.constant_value()) {
    write_param_value(w, *c);
    return;
  }
  w.begin_object();
  w.key("kf");
  w.begin_array();
  for (const Keyframe<T>& kf : p.keyframes()) write_keyframe(w, kf);
  w.end_array();
  w.end_object();
}

namespace {

template <AnimatableValue T>
std::optional<Param<T>> read_keyframed(const json::Value& v) {
  if (!v.is_object()) return std::nullopt;
  const json::Value* list = v.find("kf");
  if (list == nullptr || !list->is_array()) return std::nullopt;
  std::vector<Keyframe<T>> keyframes;
  keyframes.reserve(list->as_array().size());
  for (const json::Value& element : list->as_array()) {
    auto kf = read_keyframe<T>(element);
    if (!kf) return std::nullopt;
    keyframes.push_back(std::move(*kf));
  }
  return Param<T>::keyframed(std::move(keyframes));
}

}  // namespace

template <AnimatableValue T>
json::Result<Param<T>> read_param(const json::Value& v) {
  if (auto keyframed = read_keyframed<T>(v)) return std::move(*keyframed);
  if (auto constant = read_param_value<T>(v)) return Param<T>::constant(*constant);
  return std::unexpected(json::Error(std::string(kParamMismatch)).at(v));
}

bool is_constant(const Param<float>& p, float value) {
  const float* c = p.constant_value();
  return c != nullptr && *c == value;
}

bool is_constant(const Param<Vec2>& p, Vec2 value) {
  const Vec2* c = p.constant_value();
  return c != nullptr && c->x == value.x && c->y == value.y;
}

void write_param_unless(json::Writer& w, std::string_view key, const Param<float>& p, float value) {
  if (is_constant(p, value)) return;
  w.key(key);
  write_param(w, p);
}

void write_param_unless(json::Writer& w, std::string_view key, const Param<Vec2>& p, Vec2 value) {
  if (is_constant(p, value)) return;
  w.key(key);
  write_param(w, p);
}

#define VELMORA_PARAM_JSON_INSTANTIATE(T)                                  \
  template void write_keyframe<T>(json::Writer&, const Keyframe<T>&);      \
  template json::Result<Keyframe<T>> read_keyframe<T>(const json::Value&); \
  template void write_param<T>(json::Writer&, const Param<T>&);            \
  template json::Result<Param<T>> read_param<T>(const json::Value&);
VELMORA_PARAM_JSON_INSTANTIATE(float)
VELMORA_PARAM_JSON_INSTANTIATE(Vec2)
VELMORA_PARAM_JSON_INSTANTIATE(Rgba)
VELMORA_PARAM_JSON_INSTANTIATE(Scale2)
VELMORA_PARAM_JSON_INSTANTIATE(CropRect)
#undef VELMORA_PARAM_JSON_INSTANTIATE

}  // namespace velmora::models
