#include "json/clip_json.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "json/content_json.hpp"
#include "json/effect_json.hpp"
#include "json/look_json.hpp"
#include "json/param_json.hpp"
#include "json/slot_json.hpp"
#include "json/styles_json.hpp"
#include "json/transform_json.hpp"
#include "json_forms.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

enum Key : std::uint8_t {
  kId,
  kContent,
  kTimeline,
  kFreezeFrame,
  kLink,
  kTransform,
  kBlendMode,
  kMotionBlur,
  kStyles,
  kSpeed,
  kReversed,
  kSpeedCurve,
  kPreservePitch,
  kVolume,
  kPan,
  kFadeIn,
  kFadeOut,
  kDenoise,
  kCrop,
  kFlipH,
  kFlipV,
  kEffects,
  kBeats,
  kMask,
  kChromaKey,
  kStabilize,
  kFilter,
  kLut,
  kAdjust,
  kAnimationIn,
  kAnimationOut,
  kAnimationCombo,
  kAudioRole,
  kReplaceable,
  kTextEditable,
  kKeyCount,
};
static_assert(kKeyCount == kClipKeys.size());

constexpr auto kClipFields = [] {
  std::array<json::Field, kClipKeys.size()> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].name = kClipKeys[i];
    fields[i].required = i <= kTimeline;
  }
  return fields;
}();

void key(json::Writer& w, Key k) { w.key(kClipKeys[k]); }

void write_flag_if(json::Writer& w, Key k, bool value, bool written_when) {
  if (value != written_when) return;
  key(w, k);
  w.bool_value(value);
}

template <typename T, typename Write>
void write_present(json::Writer& w, Key k, const std::optional<T>& value, Write&& write) {
  if (!value) return;
  key(w, k);
  write(w, *value);
}

// Compared as f32, so -0 matches 0 and NaN matches nothing.
bool is_full_frame(const Param<CropRect>& crop) {
  const CropRect* c = crop.constant_value();
  return c != nullptr && c->x == 0.0F && c->y == 0.0F && c->w == 1.0F && c->h == 1.0F;
}

bool is_default(const MotionBlur& m) { return !m.enabled && m.shutter_deg == 180.0F && m.samples == 8; }

bool is_empty(const LayerStyles& s) { return !s.shadow && !s.glow && !s.outline && !s.background; }

}  // namespace

void write_clip(json::Writer& w, const Clip& c) {
  w.begin_object();
  key(w, kId);
  write_id(w, c.id);
  key(w, kContent);
  write_clip_source(w, c.content);
  key(w, kTimeline);
  write_time_range(w, c.timeline);
  write_flag_if(w, kFreezeFrame, c.freeze_frame, true);
  key(w, kLink);
  if (c.link) {
    write_id(w, *c.link);
  } else {
    w.null_value();
  }
  key(w, kTransform);
  write_transform(w, c.transform);
  if (c.blend_mode != BlendMode::Normal) {
    key(w, kBlendMode);
    write_blend_mode(w, c.blend_mode);
  }
  if (!is_default(c.motion_blur)) {
    key(w, kMotionBlur);
    write_motion_blur(w, c.motion_blur);
  }
  if (!is_empty(c.styles)) {
    key(w, kStyles);
    write_layer_styles(w, c.styles);
  }
  if (c.speed.num != c.speed.den) {
    key(w, kSpeed);
    write_rational(w, c.speed);
  }
  write_flag_if(w, kReversed, c.reversed, true);
  write_param_unless(w, kClipKeys[kSpeedCurve], c.speed_curve, 1.0F);
  write_flag_if(w, kPreservePitch, c.preserve_pitch, false);
  write_param_unless(w, kClipKeys[kVolume], c.volume, 1.0F);
  write_param_unless(w, kClipKeys[kPan], c.pan, 0.0F);
  if (c.fade_in != 0) {
    key(w, kFadeIn);
    w.int_value(c.fade_in);
  }
  if (c.fade_out != 0) {
    key(w, kFadeOut);
    w.int_value(c.fade_out);
  }
  write_flag_if(w, kDenoise, c.denoise, true);
  if (!is_full_frame(c.crop)) {
    key(w, kCrop);
    write_param(w, c.crop);
  }
  write_flag_if(w, kFlipH, c.flip_h, true);
  write_flag_if(w, kFlipV, c.flip_v, true);
  if (!c.effects.empty()) {
    key(w, kEffects);
    w.begin_array();
    for (const EffectInstance& e : c.effects) write_effect_instance(w, e);
    w.end_array();
  }
  if (!c.beats.empty()) {
    key(w, kBeats);
    w.begin_array();
    for (const std::int64_t beat : c.beats) w.int_value(beat);
    w.end_array();
  }
  write_present(w, kMask, c.mask, write_mask);
  write_present(w, kChromaKey, c.chroma_key, write_chroma_key);
  write_present(w, kStabilize, c.stabilize, write_stabilize_level);
  write_present(w, kFilter, c.filter, write_filter);
  write_present(w, kLut, c.lut, write_lut);
  if (!c.adjust.is_neutral()) {
    key(w, kAdjust);
    write_color_adjustments(w, c.adjust);
  }
  write_present(w, kAnimationIn, c.animation_in, write_animation_ref);
  write_present(w, kAnimationOut, c.animation_out, write_animation_ref);
  write_present(w, kAnimationCombo, c.animation_combo, write_animation_ref);
  write_present(w, kAudioRole, c.audio_role, write_audio_role);
  write_present(w, kReplaceable, c.replaceable, write_replaceable);
  write_flag_if(w, kTextEditable, c.text_editable, true);
  w.end_object();
}

json::Result<Clip> read_clip(const json::Value& v) {
  // The three required members are overwritten before the clip is returned.
  Clip c(ClipId(0), ClipSource::Media{MediaId(0), core::TimeRange{}}, core::TimeRange{});
  auto r =
      json::read_record(v, "Clip", kClipFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (static_cast<Key>(i)) {
          case kId: return json::store(c.id, read_id<ClipId>(value));
          case kContent: return json::store(c.content, read_clip_source(value));
          case kTimeline: return json::store(c.timeline, read_time_range(value));
          case kFreezeFrame: return json::store(c.freeze_frame, json::read_bool(value));
          case kLink: return json::store(c.link, json::read_optional(value, read_id<LinkId>));
          case kTransform: return json::store(c.transform, read_transform(value));
          case kBlendMode: return json::store(c.blend_mode, read_blend_mode(value));
          case kMotionBlur: return json::store(c.motion_blur, read_motion_blur(value));
          case kStyles: return json::store(c.styles, read_layer_styles(value));
          case kSpeed: return json::store(c.speed, read_rational(value));
          case kReversed: return json::store(c.reversed, json::read_bool(value));
          case kSpeedCurve: return json::store(c.speed_curve, read_param<float>(value));
          case kPreservePitch: return json::store(c.preserve_pitch, json::read_bool(value));
          case kVolume: return json::store(c.volume, read_param<float>(value));
          case kPan: return json::store(c.pan, read_param<float>(value));
          case kFadeIn: return json::store(c.fade_in, json::read_i64(value));
          case kFadeOut: return json::store(c.fade_out, json::read_i64(value));
          case kDenoise: return json::store(c.denoise, json::read_bool(value));
          case kCrop: return json::store(c.crop, read_param<CropRect>(value));
          case kFlipH: return json::store(c.flip_h, json::read_bool(value));
          case kFlipV: return json::store(c.flip_v, json::read_bool(value));
          case kEffects: return json::store(c.effects, json::read_seq(value, read_effect_instance));
          case kBeats: return json::store(c.beats, json::read_seq(value, json::read_i64));
          case kMask: return json::store(c.mask, json::read_optional(value, read_mask));
          case kChromaKey: return json::store(c.chroma_key, json::read_optional(value, read_chroma_key));
          case kStabilize: return json::store(c.stabilize, json::read_optional(value, read_stabilize_level));
          case kFilter: return json::store(c.filter, json::read_optional(value, read_filter));
          case kLut: return json::store(c.lut, json::read_optional(value, read_lut));
          case kAdjust: return json::store(c.adjust, read_color_adjustments(value));
          case kAnimationIn: return json::store(c.animation_in, json::read_optional(value, read_animation_ref));
          case kAnimationOut: return json::store(c.animation_out, json::read_optional(value, read_animation_ref));
          case kAnimationCombo: return json::store(c.animation_combo, json::read_optional(value, read_animation_ref));
          case kAudioRole: return json::store(c.audio_role, json::read_optional(value, read_audio_role));
          case kReplaceable: return json::store(c.replaceable, json::read_optional(value, read_replaceable));
          case kTextEditable: return json::store(c.text_editable, json::read_bool(value));
          case kKeyCount: break;
        }
        return {};  // the reader only hands out field indices below the count
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return c;
}

}  // namespace velmora::models
