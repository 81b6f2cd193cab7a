#include "projection/look.hpp"

#include "projection/helpers.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/text.hpp"

namespace velmora::projection::look {

namespace {

using models::Param;

template <typename T>
T first_frame(const Param<T>& param) {
  return param.sample_at(0.0);
}

// The byte length of the UTF-8 sequence starting `text` (1 for a stray byte).
std::size_t first_char_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size());
}

// The defaults an absent block is shown with, as constants.
models::LayerShadow default_shadow() {
  return {Param<models::Rgba>::constant({0, 0, 0, 128}), Param<models::Vec2>::constant({4.0F, 4.0F}),
          Param<float>::constant(8.0F)};
}
models::LayerGlow default_glow() {
  return {Param<models::Rgba>::constant({255, 255, 255, 255}), Param<float>::constant(12.0F),
          Param<float>::constant(1.0F)};
}
models::LayerOutline default_outline() {
  return {Param<models::Rgba>::constant({255, 255, 255, 255}), Param<float>::constant(4.0F)};
}
models::LayerBackground default_background() {
  return {Param<models::Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(12.0F), Param<float>::constant(0.0F)};
}

}  // namespace

ChromaLook clip_chroma(const models::Clip& clip, std::int64_t clip_start) {
  ChromaLook out;
  if (!clip.chroma_key) return out;
  const models::ChromaKey& key = *clip.chroma_key;
  out.strength_keyframes = keyframes_to_ui(key.strength, clip_start);
  out.shadow_keyframes = keyframes_to_ui(key.shadow, clip_start);
  out.key_color = {key.rgb[0], key.rgb[1], key.rgb[2], 255};
  out.strength = first_frame(key.strength);
  out.shadow = first_frame(key.shadow);
  out.enabled = true;
  return out;
}

FilterLook clip_filter(const models::Clip& clip) {
  if (!clip.filter) return {};
  const models::FilterSpec* entry = models::filter_spec(clip.filter->id);
  return {.id = clip.filter->id,
          .label = entry != nullptr ? std::string(entry->label) : clip.filter->id,
          .intensity = first_frame(clip.filter->intensity)};
}

LutLook clip_lut(const models::Clip& clip) {
  if (!clip.lut) return {};
  const std::string& path = clip.lut->path;
  std::string name = lossy_text(file_stem(path));
  if (name.empty()) name = path;
  std::string label = lut_label(name);
  return {
      .name = std::move(name), .label = std::move(label), .path = path, .intensity = first_frame(clip.lut->intensity)};
}

MaskLook clip_mask(const models::Clip& clip, std::int64_t clip_start) {
  static const models::Mask kDefaultMask(models::MaskKind::Circle);
  const models::Mask& mask = clip.mask ? *clip.mask : kDefaultMask;
  MaskLook out;
  const models::Vec2 center = first_frame(mask.center);
  const models::Vec2 size = first_frame(mask.size);
  out.center_x = center.x;
  out.center_y = center.y;
  out.size_w = size.x;
  out.size_h = size.y;
  out.feather = first_frame(mask.feather);
  out.rotation = first_frame(mask.rotation);
  out.roundness = first_frame(mask.roundness);
  out.invert = mask.invert;
  if (clip.mask) {
    out.kind = models::mask_kind_id(mask.kind);
    for (const models::MaskSpec& entry : models::mask_specs()) {
      if (entry.kind == mask.kind) out.label = entry.label;
    }
    out.feather_keyframes = keyframes_to_ui(mask.feather, clip_start);
    out.center_keyframes = keyframes_to_ui(mask.center, clip_start);
    out.size_keyframes = keyframes_to_ui(mask.size, clip_start);
    out.rotation_keyframes = keyframes_to_ui(mask.rotation, clip_start);
    out.roundness_keyframes = keyframes_to_ui(mask.roundness, clip_start);
  }
  return out;
}

LayerStylesLook clip_layer_styles(const models::Clip& clip, std::int64_t clip_start) {
  const models::LayerStyles& styles = clip.styles;
  LayerStylesLook out;

  static const models::LayerShadow kDefaultShadow = default_shadow();
  const models::LayerShadow& shadow = styles.shadow ? *styles.shadow : kDefaultShadow;
  const models::Vec2 offset = first_frame(shadow.offset);
  out.shadow_offset_x = offset.x;
  out.shadow_offset_y = offset.y;
  out.shadow_color = first_frame(shadow.rgba);
  out.shadow_blur = first_frame(shadow.blur);
  out.shadow_on = styles.shadow.has_value();
  if (styles.shadow) {
    out.shadow_offset_keyframes = keyframes_to_ui(shadow.offset, clip_start);
    out.shadow_blur_keyframes = keyframes_to_ui(shadow.blur, clip_start);
  }

  static const models::LayerGlow kDefaultGlow = default_glow();
  const models::LayerGlow& glow = styles.glow ? *styles.glow : kDefaultGlow;
  out.glow_color = first_frame(glow.rgba);
  out.glow_radius = first_frame(glow.radius);
  out.glow_intensity = first_frame(glow.intensity);
  out.glow_on = styles.glow.has_value();
  if (styles.glow) {
    out.glow_radius_keyframes = keyframes_to_ui(glow.radius, clip_start);
    out.glow_intensity_keyframes = keyframes_to_ui(glow.intensity, clip_start);
  }

  static const models::LayerOutline kDefaultOutline = default_outline();
  const models::LayerOutline& outline = styles.outline ? *styles.outline : kDefaultOutline;
  out.outline_color = first_frame(outline.rgba);
  out.outline_width = first_frame(outline.width);
  out.outline_on = styles.outline.has_value();
  if (styles.outline) out.outline_width_keyframes = keyframes_to_ui(outline.width, clip_start);

  static const models::LayerBackground kDefaultBackground = default_background();
  const models::LayerBackground& background = styles.background ? *styles.background : kDefaultBackground;
  out.background_color = first_frame(background.rgba);
  out.background_padding = first_frame(background.padding);
  out.background_radius = first_frame(background.radius);
  out.background_on = styles.background.has_value();
  if (styles.background) {
    out.background_padding_keyframes = keyframes_to_ui(background.padding, clip_start);
    out.background_radius_keyframes = keyframes_to_ui(background.radius, clip_start);
  }
  return out;
}

AnimationLook clip_animation(const std::optional<models::AnimationRef>& slot) {
  if (!slot) return {};
  AnimationLook out{
      .id = slot->id, .label = slot->id, .speed = slot->speed, .intensity = slot->intensity, .stagger = slot->stagger};
  if (const models::AnimationSpec* entry = models::animation_spec(slot->id)) {
    out.label = entry->label;
    out.supports_speed = entry->supports_speed;
    out.supports_intensity = entry->supports_intensity;
    out.supports_stagger = entry->supports_stagger;
  }
  return out;
}

std::string lut_label(std::string_view name) {
  constexpr std::string_view kOwnPrefix = "velmora-";
  if (name.size() >= kOwnPrefix.size() && name.substr(0, kOwnPrefix.size()) == kOwnPrefix) {
    name.remove_prefix(kOwnPrefix.size());
  }
  std::string label;
  std::size_t i = 0;
  while (i < name.size()) {
    const std::size_t end = name.find_first_of("-_ ", i);
    const std::string_view piece = name.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (!piece.empty()) {
      if (!label.empty()) label.push_back(' ');
      const std::size_t head = first_char_length(piece);
      label += models::apply_case(models::TextCase::Upper, piece.substr(0, head));
      label += piece.substr(head);
    }
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return label;
}

}  // namespace velmora::projection::look
