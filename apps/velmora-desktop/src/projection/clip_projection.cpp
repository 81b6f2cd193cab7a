#include "projection/clip_projection.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "projection/helpers.hpp"
#include "projection/look.hpp"
#include "velmora/models/capabilities.hpp"
#include "velmora/models/retiming.hpp"
#include "velmora/models/sticker.hpp"

namespace velmora::projection {

namespace {

using G = models::Generator;

RationalTime time_to_ui(const core::RationalTime& t) {
  return {.den = t.rate.den, .num = t.rate.num, .value = clamp_i32(t.value)};
}

// Seconds of `ticks` at `rate`; 0 for a rate that is not usable.
float ticks_to_seconds(std::int64_t ticks, const core::Rational& rate) {
  if (rate.num <= 0 || rate.den <= 0) return 0.0F;
  return static_cast<float>(static_cast<double>(ticks) * rate.den / rate.num);
}

struct GeneratorFace {
  const char* kind = "";
  Color fill;
};

GeneratorFace generator_face(const G& generator) {
  if (generator.get_if<G::Text>() != nullptr) return {"text", {}};
  if (const auto* solid = generator.get_if<G::SolidColor>()) return {"solid", solid->rgba};
  if (const auto* shape = generator.get_if<G::Shape>()) {
    return {shape->shape.kind() == models::ShapeKind::Ellipse ? "ellipse" : "rect", shape->rgba.sample_at(0.0)};
  }
  if (const auto* sticker = generator.get_if<G::Sticker>()) {
    return {models::sticker_spec(sticker->asset) != nullptr ? "sticker" : "", {}};
  }
  if (generator.get_if<G::Lottie>() != nullptr) return {"sticker", {}};
  if (generator.get_if<G::Effect>() != nullptr) return {"effect", {}};
  if (generator.get_if<G::Filter>() != nullptr) return {"filter", {}};
  return {"adjustment", {}};
}

ClipCapabilities capabilities_to_ui(const models::ClipCapabilities& caps) {
  return {.extract_audio = caps.can_extract_audio,
          .reverse = caps.can_reverse,
          .always_on_a = caps.can_split,
          .always_on_b = caps.can_ripple_delete,
          .audio_track = caps.audio_section,
          .visual_a = caps.transform_section,
          .visual_b = caps.look_section,
          .visual_c = caps.effects_section,
          .shape = caps.shape_section,
          .media_unfrozen = caps.speed_section,
          .text = caps.text_section,
          .visual_d = caps.animation_section};
}

void copy_animation(const look::AnimationLook& a, bool& has_intensity, bool& has_speed, bool& has_stagger, Text& id,
                    float& intensity, Text& label, float& speed, float& stagger) {
  has_intensity = a.supports_intensity;
  has_speed = a.supports_speed;
  has_stagger = a.supports_stagger;
  id = a.id;
  intensity = a.intensity;
  label = a.label;
  speed = a.speed;
  stagger = a.stagger;
}

// y of a volume gain in the envelope box: gain 2 at the top, 0 at the bottom.
double envelope_y(float gain) { return (1.0 - std::min(1.0, std::max(0.0, static_cast<double>(gain) * 0.5))) * 1000.0; }

// Every clip shows a blend mode: the texts are made once and shared.
struct BlendTexts {
  Text id;
  Text label;
};

const BlendTexts& blend_texts(models::BlendMode mode) {
  static const std::vector<BlendTexts> kTexts = [] {
    std::vector<BlendTexts> texts;
    for (const models::BlendMode m : models::blend_modes()) {
      texts.push_back({Text(models::blend_mode_id(m)), Text(models::blend_mode_label(m))});
    }
    return texts;
  }();
  const auto index = static_cast<std::size_t>(mode);
  return kTexts[index < kTexts.size() ? index : 0];
}

// `value` with exactly one decimal, as "{:.1f}" writes it. The path has 97
// numbers per clip and is rebuilt on every publish, so the common case skips
// the general float formatter; values near a tie, negative or huge take it.
void append_one_decimal(std::string& out, double value) {
  const double scaled = value * 10.0;
  const double fraction = scaled - std::floor(scaled);
  if (!(value >= 0.0 && value < 1e12) || std::fabs(fraction - 0.5) < 1e-6) {
    fmt::format_to(std::back_inserter(out), "{:.1f}", value);
    return;
  }
  const auto tenths = static_cast<std::uint64_t>(scaled + 0.5);  // not near a tie, so no double rounding
  std::array<char, 24> digits{};
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), tenths / 10);
  out.append(digits.data(), end);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

}  // namespace

std::string volume_path(const models::Clip& clip) {
  if (clip.volume.is_constant()) return {};
  const std::int64_t n = std::max<std::int64_t>(clip.timeline.duration.value - 1, 0);
  std::string path;
  path.reserve(686);
  path += "M 0.0 ";
  append_one_decimal(path, envelope_y(clip.volume.sample(0)));
  // " L x " of the 48 later points, the same for every clip.
  static const std::array<std::string, 49> kSegmentStarts = [] {
    std::array<std::string, 49> starts;
    for (int i = 1; i <= 48; ++i) starts[static_cast<std::size_t>(i)] = fmt::format(" L {:.1f} ", i / 48.0 * 1000.0);
    return starts;
  }();
  for (int i = 1; i <= 48; ++i) {
    const double f = i / 48.0;
    const std::int64_t tick = core::round_to_i64(f * static_cast<double>(n));
    path += kSegmentStarts[static_cast<std::size_t>(i)];
    append_one_decimal(path, envelope_y(clip.volume.sample(tick)));
  }
  return path;
}

TextKeyframes text_keyframes(const models::Clip& clip, std::int64_t start_tick) {
  const G* generator = clip.content.generator();
  const G::Text* text = generator != nullptr ? generator->get_if<G::Text>() : nullptr;
  if (text == nullptr) return {};
  const models::TextStyle& style = text->style;
  TextKeyframes out;
  out.size = keyframes_to_ui(style.size, start_tick);
  out.letter_spacing = keyframes_to_ui(style.letter_spacing, start_tick);
  out.line_spacing = keyframes_to_ui(style.line_spacing, start_tick);
  out.color = keyframes_to_ui(style.fill, start_tick);
  if (style.stroke) {
    out.stroke_width = keyframes_to_ui(style.stroke->width, start_tick);
    out.stroke_color = keyframes_to_ui(style.stroke->rgba, start_tick);
  }
  if (style.background) {
    out.background_radius = keyframes_to_ui(style.background->radius, start_tick);
    out.background_color = keyframes_to_ui(style.background->rgba, start_tick);
  }
  if (style.shadow) {
    out.shadow_blur = keyframes_to_ui(style.shadow->blur, start_tick);
    out.shadow_distance = keyframes_to_ui(style.shadow->distance, start_tick);
    out.shadow_color = keyframes_to_ui(style.shadow->rgba, start_tick);
  }
  return out;
}

Clip clip_to_ui(const models::Project& project, const models::Clip& clip, models::TrackKind track_kind,
                const ContentSizes& content_sizes) {
  Clip ui;
  const std::int64_t start = clip.timeline.start.value;

  // What the clip shows.
  if (const models::ClipSource::Media* source = clip.content.media()) {
    ui.media_id = id_text(source->media.value());
    ui.source_start = ticks_to_seconds(source->source.start.value, source->source.start.rate);
    if (const models::MediaSource* media = project.media_source(source->media)) {
      ui.has_audio = media->has_audio;
      ui.media_width = clamp_i32(media->width);
      ui.media_height = clamp_i32(media->height);
    }
  } else if (const G* generator = clip.content.generator()) {
    const GeneratorFace face = generator_face(*generator);
    ui.generator = face.kind;
    ui.fill_color = face.fill;
    if (const auto found = content_sizes.find(clip.id); found != content_sizes.end()) {
      ui.media_width = found->second.first;
      ui.media_height = found->second.second;
    }
    if (const auto* shape = generator->get_if<G::Shape>()) {
      ui.shape_width = shape->width.sample_at(0.0);
      ui.shape_height = shape->height.sample_at(0.0);
    }
  }

  // Names, trimming and identity.
  ClipLabels labels = clip_labels(project, clip);
  ui.name = std::move(labels.name);
  ui.text = std::move(labels.text);
  const TrimRooms rooms = trim_rooms(project, clip);
  ui.head_room = rooms.head;
  ui.tail_room = rooms.tail;
  ui.id = id_text(clip.id.value());
  if (clip.link) ui.link = id_text(clip.link->value());

  // Transform and crop at the first frame.
  const models::ClipTransform t = clip.transform.sample(0);
  ui.transform_position_x = t.position.x;
  ui.transform_position_y = t.position.y;
  ui.transform_anchor_x = t.anchor_point.x;
  ui.transform_anchor_y = t.anchor_point.y;
  ui.transform_scale_x = t.scale.x;
  ui.transform_scale_y = t.scale.y;
  ui.transform_rotation = t.rotation;
  ui.transform_opacity = t.opacity;
  ui.uniform_scale = t.scale.x == t.scale.y;
  const models::CropRect crop = clip.crop.sample_at(0.0);
  ui.crop_x = crop.x;
  ui.crop_y = crop.y;
  ui.crop_width = crop.w;
  ui.crop_height = crop.h;

  // Looks.
  const look::FilterLook filter = look::clip_filter(clip);
  ui.filter_id = filter.id;
  ui.filter_label = filter.label;
  ui.filter_intensity = filter.intensity;
  const look::LutLook lut = look::clip_lut(clip);
  ui.lut_id = lut.name;
  ui.lut_label = lut.label;
  ui.lut_path = lut.path;
  ui.lut_intensity = lut.intensity;
  const BlendTexts& blend = blend_texts(clip.blend_mode);
  ui.blend_mode = blend.id;
  ui.blend_label = blend.label;

  look::MaskLook mask = look::clip_mask(clip, start);
  ui.mask_kind = mask.kind;
  ui.mask_label = mask.label;
  ui.mask_center_x = mask.center_x;
  ui.mask_center_y = mask.center_y;
  ui.mask_size_w = mask.size_w;
  ui.mask_size_h = mask.size_h;
  ui.mask_feather = mask.feather;
  ui.mask_rotation = mask.rotation;
  ui.mask_roundness = mask.roundness;
  ui.mask_invert = mask.invert;
  ui.kf_mask_feather = std::move(mask.feather_keyframes);
  ui.kf_mask_center = std::move(mask.center_keyframes);
  ui.kf_mask_size = std::move(mask.size_keyframes);
  ui.kf_mask_rotation = std::move(mask.rotation_keyframes);
  ui.kf_mask_roundness = std::move(mask.roundness_keyframes);

  look::ChromaLook chroma = look::clip_chroma(clip, start);
  ui.chroma_enabled = chroma.enabled;
  ui.chroma_color = chroma.key_color;
  ui.chroma_strength = chroma.strength;
  ui.chroma_shadow = chroma.shadow;
  ui.kf_chroma_strength = std::move(chroma.strength_keyframes);
  ui.kf_chroma_shadow = std::move(chroma.shadow_keyframes);

  look::LayerStylesLook styles = look::clip_layer_styles(clip, start);
  ui.style_shadow = styles.shadow_on;
  ui.style_glow = styles.glow_on;
  ui.style_outline = styles.outline_on;
  ui.style_background = styles.background_on;
  ui.style_shadow_color = styles.shadow_color;
  ui.style_shadow_offset_x = styles.shadow_offset_x;
  ui.style_shadow_offset_y = styles.shadow_offset_y;
  ui.style_shadow_blur = styles.shadow_blur;
  ui.style_glow_color = styles.glow_color;
  ui.style_glow_radius = styles.glow_radius;
  ui.style_glow_intensity = styles.glow_intensity;
  ui.style_outline_color = styles.outline_color;
  ui.style_outline_width = styles.outline_width;
  ui.style_background_color = styles.background_color;
  ui.style_background_padding = styles.background_padding;
  ui.style_background_radius = styles.background_radius;
  ui.kf_style_shadow_offset = std::move(styles.shadow_offset_keyframes);
  ui.kf_style_shadow_blur = std::move(styles.shadow_blur_keyframes);
  ui.kf_style_glow_radius = std::move(styles.glow_radius_keyframes);
  ui.kf_style_glow_intensity = std::move(styles.glow_intensity_keyframes);
  ui.kf_style_outline_width = std::move(styles.outline_width_keyframes);
  ui.kf_style_background_padding = std::move(styles.background_padding_keyframes);
  ui.kf_style_background_radius = std::move(styles.background_radius_keyframes);

  copy_animation(look::clip_animation(clip.animation_in), ui.anim_in_has_intensity, ui.anim_in_has_speed,
                 ui.anim_in_has_stagger, ui.anim_in_id, ui.anim_in_intensity, ui.anim_in_label, ui.anim_in_speed,
                 ui.anim_in_stagger);
  copy_animation(look::clip_animation(clip.animation_out), ui.anim_out_has_intensity, ui.anim_out_has_speed,
                 ui.anim_out_has_stagger, ui.anim_out_id, ui.anim_out_intensity, ui.anim_out_label, ui.anim_out_speed,
                 ui.anim_out_stagger);
  copy_animation(look::clip_animation(clip.animation_combo), ui.anim_combo_has_intensity, ui.anim_combo_has_speed,
                 ui.anim_combo_has_stagger, ui.anim_combo_id, ui.anim_combo_intensity, ui.anim_combo_label,
                 ui.anim_combo_speed, ui.anim_combo_stagger);

  const models::ColorAdjustments& adjust = clip.adjust;
  ui.adjust_brightness = adjust.brightness.sample_at(0.0);
  ui.adjust_contrast = adjust.contrast.sample_at(0.0);
  ui.adjust_exposure = adjust.exposure.sample_at(0.0);
  ui.adjust_highlights = adjust.highlights.sample_at(0.0);
  ui.adjust_hue = adjust.hue.sample_at(0.0);
  ui.adjust_saturation = adjust.saturation.sample_at(0.0);
  ui.adjust_shadows = adjust.shadows.sample_at(0.0);
  ui.adjust_sharpness = adjust.sharpness.sample_at(0.0);
  ui.adjust_temperature = adjust.temperature.sample_at(0.0);
  ui.adjust_tint = adjust.tint.sample_at(0.0);
  ui.adjust_vignette = adjust.vignette.sample_at(0.0);

  ui.capabilities = capabilities_to_ui(models::ClipCapabilities::for_clip(project, clip, track_kind));

  // Timing and retiming.
  ui.span = {.duration = time_to_ui(clip.timeline.duration), .start = time_to_ui(clip.timeline.start)};
  ui.timeline_start = ui.span.start;
  ui.duration_label = clip_duration_label(clip.timeline.duration);
  ui.speed = clip.speed.num > 0 && clip.speed.den > 0
                 ? static_cast<float>(clip.speed.num) / static_cast<float>(clip.speed.den)
                 : 1.0F;
  ui.reversed = clip.reversed;
  ui.preserve_pitch = clip.preserve_pitch;
  ui.has_speed_curve = models::has_speed_ramp(clip.speed_curve);
  ui.speed_average = static_cast<float>(clip.speed_curve_average());
  ui.speed_label = speed_label(clip);
  ui.speed_curve = speed_curve_samples(clip);
  ui.kf_speed = speed_curve_to_ui(clip);

  // Audio.
  ui.volume = clip.volume.sample_at(0.0);
  ui.pan = clip.pan.sample_at(0.0);
  ui.has_volume_keyframes = !clip.volume.is_constant();
  ui.has_pan_keyframes = !clip.pan.is_constant();
  ui.denoise = clip.denoise;
  ui.fade_in = ticks_to_seconds(clip.fade_in, clip.timeline.start.rate);
  ui.fade_out = ticks_to_seconds(clip.fade_out, clip.timeline.start.rate);
  ui.volume_path = volume_path(clip);

  ui.flip_h = clip.flip_h;
  ui.flip_v = clip.flip_v;
  ui.motion_blur = clip.motion_blur.enabled;
  ui.motion_blur_shutter = clip.motion_blur.shutter_deg;
  ui.motion_blur_samples = clamp_i32(clip.motion_blur.samples);
  ui.effects = project_effects(clip.effects);
  ui.beat_ticks = clamp_i32(clip.beat_timeline_ticks());
  ui.text_style = clip_text_style(clip);

  // Keyframe rows at absolute ticks.
  ui.kf_position = keyframes_to_ui(clip.transform.position, start);
  ui.kf_anchor = keyframes_to_ui(clip.transform.anchor_point, start);
  ui.kf_scale = keyframes_to_ui(clip.transform.scale, start);
  ui.kf_rotation = keyframes_to_ui(clip.transform.rotation, start);
  ui.kf_opacity = keyframes_to_ui(clip.transform.opacity, start);
  ui.kf_brightness = keyframes_to_ui(adjust.brightness, start);
  ui.kf_contrast = keyframes_to_ui(adjust.contrast, start);
  ui.kf_exposure = keyframes_to_ui(adjust.exposure, start);
  ui.kf_highlights = keyframes_to_ui(adjust.highlights, start);
  ui.kf_hue = keyframes_to_ui(adjust.hue, start);
  ui.kf_saturation = keyframes_to_ui(adjust.saturation, start);
  ui.kf_shadows = keyframes_to_ui(adjust.shadows, start);
  ui.kf_sharpness = keyframes_to_ui(adjust.sharpness, start);
  ui.kf_temperature = keyframes_to_ui(adjust.temperature, start);
  ui.kf_tint = keyframes_to_ui(adjust.tint, start);
  ui.kf_vignette = keyframes_to_ui(adjust.vignette, start);
  if (clip.filter) ui.kf_filter = keyframes_to_ui(clip.filter->intensity, start);
  if (clip.lut) ui.kf_lut = keyframes_to_ui(clip.lut->intensity, start);
  ui.kf_volume = keyframes_to_ui(clip.volume, start);
  ui.kf_pan = keyframes_to_ui(clip.pan, start);

  TextKeyframes text = text_keyframes(clip, start);
  ui.kf_text_size = std::move(text.size);
  ui.kf_text_letter_spacing = std::move(text.letter_spacing);
  ui.kf_text_line_spacing = std::move(text.line_spacing);
  ui.kf_text_color = std::move(text.color);
  ui.kf_text_stroke_width = std::move(text.stroke_width);
  ui.kf_text_stroke_color = std::move(text.stroke_color);
  ui.kf_text_background_radius = std::move(text.background_radius);
  ui.kf_text_background_color = std::move(text.background_color);
  ui.kf_text_shadow_blur = std::move(text.shadow_blur);
  ui.kf_text_shadow_distance = std::move(text.shadow_distance);
  ui.kf_text_shadow_color = std::move(text.shadow_color);
  return ui;
}

}  // namespace velmora::projection
