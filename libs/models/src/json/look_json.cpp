#include "json/look_json.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "json/param_json.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

template <typename E, std::size_t N>
json::Result<E> read_look_named(const json::Value& v, const std::array<std::string_view, N>& names) {
  auto i = json::read_enum(v, names);
  if (!i) return std::unexpected(std::move(i.error()));
  return static_cast<E>(*i);
}

template <typename E, std::size_t N>
void write_named(json::Writer& w, E value, const std::array<std::string_view, N>& names) {
  w.string_value(names[static_cast<std::size_t>(value)]);
}

// A catalogue record: a required string, then an intensity of 0.8 unless given.
template <typename R>
json::Result<R> read_graded(const json::Value& v, std::string_view record, std::string_view key, std::string R::*name) {
  const json::Field fields[] = {{key, true}, {"intensity"}};
  R out;
  auto r = json::read_record(v, record, fields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
    if (i == 0) return json::store(out.*name, json::read_string(value));
    return json::store(out.intensity, read_param<float>(value));
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return out;
}

template <typename R>
void write_graded(json::Writer& w, const R& record, std::string_view key, const std::string R::*name) {
  w.begin_object();
  w.key(key);
  w.string_value(record.*name);
  write_param_unless(w, "intensity", record.intensity, 0.8F);
  w.end_object();
}

constexpr std::array<std::string_view, 11> kAdjustNames{"brightness",  "contrast",  "saturation", "exposure",
                                                        "temperature", "tint",      "hue",        "highlights",
                                                        "shadows",     "sharpness", "vignette"};
constexpr std::array<Param<float> ColorAdjustments::*, 11> kAdjustChannels{
    &ColorAdjustments::brightness, &ColorAdjustments::contrast,    &ColorAdjustments::saturation,
    &ColorAdjustments::exposure,   &ColorAdjustments::temperature, &ColorAdjustments::tint,
    &ColorAdjustments::hue,        &ColorAdjustments::highlights,  &ColorAdjustments::shadows,
    &ColorAdjustments::sharpness,  &ColorAdjustments::vignette};

// The tuning values of an animation are left out within one f32 step of 1.
constexpr float kUnitTolerance = 1.1920929e-7F;  // 2^-23

void write_tuning(json::Writer& w, std::string_view key, float value) {
  if (std::fabs(value - 1.0F) < kUnitTolerance) return;
  w.key(key);
  w.f32_value(value);
}

}  // namespace

void write_blend_mode(json::Writer& w, BlendMode mode) { write_named(w, mode, kBlendModeNames); }
json::Result<BlendMode> read_blend_mode(const json::Value& v) { return read_look_named<BlendMode>(v, kBlendModeNames); }

void write_mask_kind(json::Writer& w, MaskKind kind) { write_named(w, kind, kMaskKindNames); }
json::Result<MaskKind> read_mask_kind(const json::Value& v) { return read_look_named<MaskKind>(v, kMaskKindNames); }

void write_stabilize_level(json::Writer& w, StabilizeLevel level) { write_named(w, level, kStabilizeLevelNames); }
json::Result<StabilizeLevel> read_stabilize_level(const json::Value& v) {
  return read_look_named<StabilizeLevel>(v, kStabilizeLevelNames);
}

void write_audio_role(json::Writer& w, AudioRole role) { write_named(w, role, kAudioRoleNames); }
json::Result<AudioRole> read_audio_role(const json::Value& v) { return read_look_named<AudioRole>(v, kAudioRoleNames); }

void write_motion_blur(json::Writer& w, const MotionBlur& m) {
  w.begin_object();
  w.key("enabled");
  w.bool_value(m.enabled);
  w.key("shutter_deg");
  w.f32_value(m.shutter_deg);
  w.key("samples");
  w.uint_value(m.samples);
  w.end_object();
}

json::Result<MotionBlur> read_motion_blur(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"enabled"}, {"shutter_deg"}, {"samples"}};
  MotionBlur m;
  auto r =
      json::read_record(v, "MotionBlur", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(m.enabled, json::read_bool(value));
          case 1: return json::store(m.shutter_deg, json::read_f32(value));
          default: return json::store(m.samples, json::read_u32(value));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return m;
}

void write_mask(json::Writer& w, const Mask& m) {
  w.begin_object();
  w.key("kind");
  write_mask_kind(w, m.kind);
  write_param_unless(w, "feather", m.feather, 0.0F);
  write_param_unless(w, "center", m.center, Vec2{0.0F, 0.0F});
  write_param_unless(w, "size", m.size, Vec2{1.0F, 1.0F});
  write_param_unless(w, "rotation", m.rotation, 0.0F);
  write_param_unless(w, "roundness", m.roundness, 0.0F);
  if (m.invert) {
    w.key("invert");
    w.bool_value(true);
  }
  w.end_object();
}

json::Result<Mask> read_mask(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"kind", true}, {"feather"},   {"center"}, {"size"},
                                            {"rotation"},   {"roundness"}, {"invert"}};
  Mask m(MaskKind::Linear);
  auto r = json::read_record(v, "Mask", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
    switch (i) {
      case 0: return json::store(m.kind, read_mask_kind(value));
      case 1: return json::store(m.feather, read_param<float>(value));
      case 2: return json::store(m.center, read_param<Vec2>(value));
      case 3: return json::store(m.size, read_param<Vec2>(value));
      case 4: return json::store(m.rotation, read_param<float>(value));
      case 5: return json::store(m.roundness, read_param<float>(value));
      default: return json::store(m.invert, json::read_bool(value));
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return m;
}

void write_chroma_key(json::Writer& w, const ChromaKey& k) {
  w.begin_object();
  w.key("rgb");
  w.begin_array();
  for (const std::uint8_t channel : k.rgb) w.uint_value(channel);
  w.end_array();
  write_param_unless(w, "strength", k.strength, 0.0F);
  write_param_unless(w, "shadow", k.shadow, 0.0F);
  w.end_object();
}

json::Result<ChromaKey> read_chroma_key(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"rgb", true}, {"strength"}, {"shadow"}};
  ChromaKey k({0, 0, 0});
  auto r =
      json::read_record(v, "ChromaKey", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(k.rgb, read_array<3>(value, json::read_u8));
          case 1: return json::store(k.strength, read_param<float>(value));
          default: return json::store(k.shadow, read_param<float>(value));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return k;
}

void write_filter(json::Writer& w, const Filter& f) { write_graded(w, f, "id", &Filter::id); }
json::Result<Filter> read_filter(const json::Value& v) { return read_graded(v, "Filter", "id", &Filter::id); }
void write_lut(json::Writer& w, const Lut& l) { write_graded(w, l, "path", &Lut::path); }
json::Result<Lut> read_lut(const json::Value& v) { return read_graded(v, "Lut", "path", &Lut::path); }

void write_color_adjustments(json::Writer& w, const ColorAdjustments& a) {
  w.begin_object();
  for (std::size_t i = 0; i < kAdjustChannels.size(); ++i) {
    write_param_unless(w, kAdjustNames[i], a.*kAdjustChannels[i], 0.0F);
  }
  w.end_object();
}

json::Result<ColorAdjustments> read_color_adjustments(const json::Value& v) {
  static constexpr auto kFields = [] {
    std::array<json::Field, 11> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].name = kAdjustNames[i];
    return fields;
  }();
  ColorAdjustments a;
  auto r = json::read_record(v, "ColorAdjustments", kFields, [&](std::size_t i, const json::Value& value) {
    return json::store(a.*kAdjustChannels[i], read_param<float>(value));
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return a;
}

void write_animation_ref(json::Writer& w, const AnimationRef& a) {
  w.begin_object();
  w.key("id");
  w.string_value(a.id);
  write_tuning(w, "speed", a.speed);
  write_tuning(w, "intensity", a.intensity);
  write_tuning(w, "stagger", a.stagger);
  w.end_object();
}

json::Result<AnimationRef> read_animation_ref(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"id", true}, {"speed"}, {"intensity"}, {"stagger"}};
  AnimationRef a;
  auto r =
      json::read_record(v, "AnimationRef", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(a.id, json::read_string(value));
          case 1: return json::store(a.speed, json::read_f32(value));
          case 2: return json::store(a.intensity, json::read_f32(value));
          default: return json::store(a.stagger, json::read_f32(value));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return a;
}

}  // namespace velmora::models
