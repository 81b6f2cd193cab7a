// Whole look records of one clip: crop and flips, LUT, mask, blend mode,
// filter, motion blur, layer styles, animations, stabilization, chroma key
// and colour adjustments.

#include <string>
#include <utility>

#include <fmt/format.h>

#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

std::unexpected<ModelError> invalid_look_edit(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

AnimationKind kind_of(Project::AnimationSlot slot) {
  switch (slot) {
    case Project::AnimationSlot::In: return AnimationKind::In;
    case Project::AnimationSlot::Out: return AnimationKind::Out;
    case Project::AnimationSlot::Combo: return AnimationKind::Combo;
  }
  return AnimationKind::In;
}

bool is_text_clip(const Clip& clip) {
  const Generator* g = clip.content.generator();
  return g != nullptr && g->kind() == GeneratorKind::Text;
}

}  // namespace

std::expected<void, ModelError> Project::require_visual_media(ClipId clip_id, std::string_view what) const {
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  const Clip* c = timeline.clip(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (!c->is_media()) return invalid_look_edit(fmt::format("{} requires a media-backed clip", what));
  return {};
}

std::expected<void, ModelError> Project::set_clip_crop(ClipId clip_id, CropRect rect, bool flip_h, bool flip_v,
                                                       std::optional<core::RationalTime> at) {
  if (auto ok = validate_crop_rect(rect); !ok) return ok;
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  if (at && at->rate != timeline.frame_rate) {
    return std::unexpected(ModelError::rate_mismatch(timeline.frame_rate, at->rate));
  }
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  // A time keys an animated crop only; a constant crop stays constant.
  if (at && !c->crop.is_constant()) {
    c->crop.set_keyframe(c->animation_tick(at->value), rect, Easing::linear());
  } else {
    c->crop.set_constant(rect);
  }
  c->flip_h = flip_h;
  c->flip_v = flip_v;
  return {};
}

std::expected<void, ModelError> Project::set_clip_lut(ClipId clip_id, std::optional<Lut> lut) {
  if (lut) {
    if (auto ok = lut->validate(); !ok) return ok;
  }
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->lut = std::move(lut);
  return {};
}

std::expected<void, ModelError> Project::set_clip_mask(ClipId clip_id, std::optional<Mask> mask) {
  if (mask) {
    if (auto ok = mask->validate(); !ok) return ok;
  }
  if (auto ok = require_visual_media(clip_id, "a mask"); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->mask = std::move(mask);
  return {};
}

std::expected<void, ModelError> Project::set_blend_mode(ClipId clip_id, BlendMode mode) {
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->blend_mode = mode;
  return {};
}

std::expected<void, ModelError> Project::set_clip_filter(ClipId clip_id, std::optional<Filter> filter) {
  if (filter) {
    // Known id, then the intensity's shape and every value in 0..=1.
    if (auto ok = filter->validate(); !ok) return ok;
  }
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->filter = std::move(filter);
  return {};
}

std::expected<void, ModelError> Project::set_motion_blur(ClipId clip_id, MotionBlur blur) {
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  if (auto ok = blur.validate(); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->motion_blur = blur;
  return {};
}

std::expected<void, ModelError> Project::set_layer_styles(ClipId clip_id, LayerStyles styles) {
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  if (auto ok = styles.validate(); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->styles = std::move(styles);
  return {};
}

std::expected<void, ModelError> Project::set_clip_animation(ClipId clip_id, AnimationSlot slot,
                                                            std::optional<AnimationRef> animation) {
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  std::optional<AnimationRef> stored;
  if (animation) {
    const AnimationSpec* entry = models::animation_spec(animation->id);
    if (entry == nullptr) return invalid_look_edit(fmt::format("unknown animation '{}'", animation->id));
    if (entry->kind != kind_of(slot)) {
      return invalid_look_edit(fmt::format("animation '{}' does not fit that slot", animation->id));
    }
    if (entry->text_only) {
      const Clip* c = timeline.clip(clip_id);
      if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
      if (!is_text_clip(*c)) return invalid_look_edit(fmt::format("animation '{}' is a text preset", animation->id));
    }
    auto normalized = std::move(*animation).normalized_for(*entry);
    if (!normalized) return std::unexpected(normalized.error());
    stored = std::move(*normalized);
  }
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  const bool set = stored.has_value();
  switch (slot) {
    case AnimationSlot::In:
      c->animation_in = std::move(stored);
      if (set) c->animation_combo.reset();
      break;
    case AnimationSlot::Out:
      c->animation_out = std::move(stored);
      if (set) c->animation_combo.reset();
      break;
    case AnimationSlot::Combo:
      c->animation_combo = std::move(stored);
      if (set) {
        c->animation_in.reset();
        c->animation_out.reset();
      }
      break;
  }
  return {};
}

std::expected<void, ModelError> Project::set_clip_stabilize(ClipId clip_id, std::optional<StabilizeLevel> level) {
  if (auto ok = require_visual_media(clip_id, "stabilization"); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  // A media id missing from the table is not this edit's concern.
  const ClipSource::Media* m = c->content.media();
  const MediaSource* source = m != nullptr ? media_source(m->media) : nullptr;
  if (source != nullptr && source->is_image)
    return invalid_look_edit("stabilization requires video (stills have no motion)");
  c->stabilize = level;
  return {};
}

std::expected<void, ModelError> Project::set_clip_chroma_key(ClipId clip_id, std::optional<ChromaKey> key) {
  if (key) {
    // Strength, then shadow; the key colour itself is free.
    if (auto ok = key->validate(); !ok) return ok;
  }
  if (auto ok = require_visual_media(clip_id, "chroma key"); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->chroma_key = std::move(key);
  return {};
}

std::expected<void, ModelError> Project::set_clip_adjustments(ClipId clip_id, ColorAdjustments adjust) {
  if (auto ok = adjust.validate(); !ok) return ok;
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->adjust = std::move(adjust);
  return {};
}

}  // namespace velmora::models
