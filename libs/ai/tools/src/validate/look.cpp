#include <utility>

#include <fmt/format.h>

#include "validate/lookup.hpp"
#include "validate/lower.hpp"
#include "validate/tools.hpp"
#include "velmora/models/animation.hpp"

namespace velmora::ai::validation {

namespace {

using commands::EditCommand;

// The clip, refused on an audio lane with the tool's reason.
Checked<const models::Clip*> visual_clip(const models::Project& p, std::uint64_t sent, std::string_view reason) {
  auto clip = clip_ref(p, sent);
  if (!clip) return clip;
  if (auto ok = reject_audio_lane(p, **clip, reason, sent); !ok) return std::unexpected(std::move(ok.error()));
  return clip;
}

std::string_view slot_word(wire::look::WireAnimationSlot slot) {
  switch (slot) {
    case wire::look::WireAnimationSlot::In: return "in";
    case wire::look::WireAnimationSlot::Out: return "out";
    case wire::look::WireAnimationSlot::Combo: return "combo";
  }
  return "in";
}

models::Param<float> fixed(float v) { return models::Param<float>::constant(v); }

models::Param<models::Rgba> fixed_colour(const wire::Rgba8& c) {
  return models::Param<models::Rgba>::constant(models::Rgba{c[0], c[1], c[2], c[3]});
}

}  // namespace

Lowered check_tool(const wire::look::SetClipMask& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "masks need a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_media_clip(**clip, r.clip, "set_clip_mask"); !ok) return std::unexpected(std::move(ok.error()));
  std::optional<models::Mask> mask;
  if (r.mask) {
    auto lowered = lower_mask(*r.mask);
    if (!lowered) return std::unexpected(std::move(lowered.error()));
    mask = std::move(*lowered);
  }
  return EditCommand(EditCommand::SetClipMask{(*clip)->id, std::move(mask)});
}

Lowered check_tool(const wire::look::SetAudioRole& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  const models::Track* track = track_holding(p, **clip);
  if (track == nullptr || track->kind != models::TrackKind::Audio) {
    return std::unexpected(
        Rejection(fmt::format("clip {} is not on an audio lane; set_audio_role only works on audio clips", r.clip)));
  }
  std::optional<models::AudioRole> role;
  if (r.role) role = static_cast<models::AudioRole>(*r.role);
  return EditCommand(EditCommand::SetAudioRole{(*clip)->id, role});
}

Lowered check_tool(const wire::look::SetClipChroma& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "chroma key needs a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_media_clip(**clip, r.clip, "set_clip_chroma"); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  std::optional<models::ChromaKey> key;
  if (r.chroma) {
    auto lowered = lower_chroma(*r.chroma);
    if (!lowered) return std::unexpected(std::move(lowered.error()));
    key = std::move(*lowered);
  }
  return EditCommand(EditCommand::SetClipChroma{(*clip)->id, std::move(key)});
}

Lowered check_tool(const wire::look::SetClipFilter& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "filters need a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  std::optional<models::Filter> filter;
  if (r.filter) {
    auto lowered = lower_filter(*r.filter);
    if (!lowered) return std::unexpected(std::move(lowered.error()));
    filter = std::move(*lowered);
  }
  return EditCommand(EditCommand::SetClipFilter{(*clip)->id, std::move(filter)});
}

Lowered check_tool(const wire::look::SetMotionBlur& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "motion blur needs a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_layer_quad(**clip, r.clip, "motion blur"); !ok) return std::unexpected(std::move(ok.error()));
  models::MotionBlur blur = (*clip)->motion_blur;
  blur.enabled = r.enabled;
  if (r.shutter_deg) blur.shutter_deg = *r.shutter_deg;
  if (r.samples) blur.samples = *r.samples;
  if (auto ok = blur.validate(); !ok) return std::unexpected(Rejection(ok.error().message()));
  return EditCommand(EditCommand::SetMotionBlur{(*clip)->id, blur});
}

Lowered check_tool(const wire::look::SetClipAnimation& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "animations need a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  const auto slot = static_cast<models::AnimationKind>(r.slot);
  if (!r.animation) return EditCommand(EditCommand::SetClipAnimation{(*clip)->id, slot, std::nullopt});
  const std::string& id = *r.animation;
  const models::AnimationSpec* entry = models::animation_spec(id);
  if (entry == nullptr) {
    return std::unexpected(Rejection(fmt::format(
        "unknown animation '{}'; available animations include fade_in, fade_out, pulse, slide_up, zoom_in, and others "
        "from the catalog",
        id)));
  }
  if (entry->kind != slot) {
    return std::unexpected(Rejection(fmt::format("animation '{}' does not fit the {} slot", id, slot_word(r.slot))));
  }
  const models::Generator* generator = (*clip)->content.generator();
  if (entry->text_only && (generator == nullptr || generator->kind() != models::GeneratorKind::Text)) {
    return std::unexpected(Rejection(fmt::format("animation '{}' is a text-only preset", id)));
  }
  const models::AnimationRef sent{id, r.speed.value_or(1.0F), r.intensity.value_or(1.0F), r.stagger.value_or(1.0F)};
  auto normalized = sent.normalized_for(*entry);
  if (!normalized) {
    return std::unexpected(Rejection(fmt::format("invalid animation params: {}", normalized.error().message())));
  }
  return EditCommand(EditCommand::SetClipAnimation{(*clip)->id, slot, std::move(*normalized)});
}

Lowered check_tool(const wire::look::SetClipStabilize& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "stabilization needs a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_media_clip(**clip, r.clip, "set_clip_stabilize"); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  const models::ClipSource::Media* played = (*clip)->content.media();
  const models::MediaSource* media = played != nullptr ? p.media_source(played->media) : nullptr;
  if (media != nullptr && media->is_image) {
    return std::unexpected(Rejection(fmt::format("clip {} is a still image; stabilization requires video", r.clip)));
  }
  std::optional<models::StabilizeLevel> level;
  if (r.level) level = static_cast<models::StabilizeLevel>(*r.level);
  return EditCommand(EditCommand::SetClipStabilize{(*clip)->id, level});
}

Lowered check_tool(const wire::look::SetClipBlendMode& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "blend modes need a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_layer_quad(**clip, r.clip, "blend modes"); !ok) return std::unexpected(std::move(ok.error()));
  return EditCommand(EditCommand::SetClipBlendMode{(*clip)->id, static_cast<models::BlendMode>(r.mode)});
}

Lowered check_tool(const wire::look::SetClipAdjustments& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "adjustments need a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  models::ColorAdjustments adjust = (*clip)->adjust;
  struct Channel {
    std::string_view name;
    const std::optional<double>* sent;
    models::Param<float>* target;
    bool signed_range;
  };
  const std::array<Channel, 11> channels{{
      {"brightness", &r.brightness, &adjust.brightness, true},
      {"contrast", &r.contrast, &adjust.contrast, true},
      {"saturation", &r.saturation, &adjust.saturation, true},
      {"exposure", &r.exposure, &adjust.exposure, true},
      {"temperature", &r.temperature, &adjust.temperature, true},
      {"tint", &r.tint, &adjust.tint, true},
      {"hue", &r.hue, &adjust.hue, true},
      {"highlights", &r.highlights, &adjust.highlights, true},
      {"shadows", &r.shadows, &adjust.shadows, true},
      {"sharpness", &r.sharpness, &adjust.sharpness, false},
      {"vignette", &r.vignette, &adjust.vignette, false},
  }};
  for (const Channel& c : channels) {
    if (!c.sent->has_value()) continue;
    auto v = c.signed_range ? unit_slider(c.name, **c.sent) : unit_positive_slider(c.name, **c.sent);
    if (!v) return std::unexpected(std::move(v.error()));
    *c.target = fixed(*v);
  }
  if (auto ok = adjust.validate(); !ok) return std::unexpected(Rejection(ok.error().message()));
  return EditCommand(EditCommand::SetClipAdjustments{(*clip)->id, std::move(adjust)});
}

Lowered check_tool(const wire::look::SetClipLayerStyles& r, const models::Project& p) {
  auto clip = visual_clip(p, r.clip, "layer styles need a visual frame");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_layer_quad(**clip, r.clip, "layer styles"); !ok) return std::unexpected(std::move(ok.error()));
  const wire::look::WireLayerStyles& s = r.styles;
  models::LayerStyles styles;
  if (s.shadow) {
    styles.shadow = models::LayerShadow{
        fixed_colour(s.shadow->rgba),
        models::Param<models::Vec2>::constant(models::Vec2{s.shadow->offset[0], s.shadow->offset[1]}),
        fixed(s.shadow->blur)};
  }
  if (s.glow)
    styles.glow = models::LayerGlow{fixed_colour(s.glow->rgba), fixed(s.glow->radius), fixed(s.glow->intensity)};
  if (s.outline) styles.outline = models::LayerOutline{fixed_colour(s.outline->rgba), fixed(s.outline->width)};
  if (s.background) {
    styles.background = models::LayerBackground{fixed_colour(s.background->rgba), fixed(s.background->padding),
                                                fixed(s.background->radius)};
  }
  return EditCommand(EditCommand::SetClipLayerStyles{(*clip)->id, std::move(styles)});
}

}  // namespace velmora::ai::validation
