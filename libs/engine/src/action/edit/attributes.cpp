#include "action/edit/attributes.hpp"

#include <utility>

#include "velmora/models/project.hpp"

namespace velmora::engine::edit {

namespace {

using models::Clip;
using models::ClipId;
using models::Project;

// Keeps the fields the edit may write, lets the project operation check and
// write them, and returns the kept values as the undo step. An unknown clip
// is refused here, before the operation looks at any value.
template <auto... Fields, class Edit>
ActionResult replace_fields(EditContext& context, ClipId clip, Edit&& edit) {
  const Clip* current = context.project.clip(clip);
  if (current == nullptr) {
    return std::unexpected(unknown_clip(clip));
  }
  auto inverse = ReplaceClipFieldsAction<Fields...>::of(*current);
  if (auto done = std::forward<Edit>(edit)(context.project); !done) {
    return std::unexpected(EngineError(std::move(done.error())));
  }
  return inverse;
}

Project::AnimationSlot slot_of(models::AnimationKind kind) {
  switch (kind) {
    case models::AnimationKind::In: return Project::AnimationSlot::In;
    case models::AnimationKind::Out: return Project::AnimationSlot::Out;
    case models::AnimationKind::Combo: return Project::AnimationSlot::Combo;
  }
  return Project::AnimationSlot::In;
}

}  // namespace

ActionResult SetClipBeatsAction::apply(EditContext& context) {
  auto replaced = context.project.set_clip_beats(clip_, std::move(beats_));
  if (!replaced) return std::unexpected(EngineError(std::move(replaced.error())));
  return std::make_unique<SetClipBeatsAction>(std::move(*replaced), clip_);
}

namespace set_look {

ActionResult set_chroma(EditContext& context, ClipId clip, std::optional<models::ChromaKey> chroma) {
  return replace_fields<&Clip::chroma_key>(context, clip,
                                           [&](Project& p) { return p.set_clip_chroma_key(clip, std::move(chroma)); });
}

ActionResult set_filter(EditContext& context, ClipId clip, std::optional<models::Filter> filter) {
  return replace_fields<&Clip::filter>(context, clip,
                                       [&](Project& p) { return p.set_clip_filter(clip, std::move(filter)); });
}

ActionResult set_animation(EditContext& context, ClipId clip, models::AnimationKind slot,
                           std::optional<models::AnimationRef> animation) {
  return replace_fields<&Clip::animation_in, &Clip::animation_out, &Clip::animation_combo>(
      context, clip, [&](Project& p) { return p.set_clip_animation(clip, slot_of(slot), std::move(animation)); });
}

ActionResult set_stabilize(EditContext& context, ClipId clip, std::optional<models::StabilizeLevel> level) {
  return replace_fields<&Clip::stabilize>(context, clip, [&](Project& p) { return p.set_clip_stabilize(clip, level); });
}

ActionResult set_audio_role(EditContext& context, ClipId clip, std::optional<models::AudioRole> role) {
  return replace_fields<&Clip::audio_role>(context, clip,
                                           [&](Project& p) { return p.set_clip_audio_role(clip, role); });
}

ActionResult set_blend_mode(EditContext& context, ClipId clip, models::BlendMode mode) {
  return replace_fields<&Clip::blend_mode>(context, clip, [&](Project& p) { return p.set_blend_mode(clip, mode); });
}

ActionResult set_adjustments(EditContext& context, ClipId clip, models::ColorAdjustments adjust) {
  return replace_fields<&Clip::adjust>(context, clip,
                                       [&](Project& p) { return p.set_clip_adjustments(clip, std::move(adjust)); });
}

ActionResult set_motion_blur(EditContext& context, ClipId clip, models::MotionBlur motion_blur) {
  return replace_fields<&Clip::motion_blur>(context, clip,
                                            [&](Project& p) { return p.set_motion_blur(clip, motion_blur); });
}

ActionResult set_layer_styles(EditContext& context, ClipId clip, models::LayerStyles styles) {
  return replace_fields<&Clip::styles>(context, clip,
                                       [&](Project& p) { return p.set_layer_styles(clip, std::move(styles)); });
}

ActionResult set_lut(EditContext& context, ClipId clip, std::optional<models::Lut> lut) {
  return replace_fields<&Clip::lut>(context, clip, [&](Project& p) { return p.set_clip_lut(clip, std::move(lut)); });
}

ActionResult set_mask(EditContext& context, ClipId clip, std::optional<models::Mask> mask) {
  return replace_fields<&Clip::mask>(context, clip, [&](Project& p) { return p.set_clip_mask(clip, std::move(mask)); });
}

}  // namespace set_look

namespace set_transform {

ActionResult execute(EditContext& context, ClipId clip, models::ClipTransform transform,
                     std::optional<core::RationalTime> at) {
  return replace_fields<&Clip::transform>(context, clip,
                                          [&](Project& p) { return p.set_transform(clip, transform, at); });
}

}  // namespace set_transform

namespace set_crop {

ActionResult set_crop(EditContext& context, ClipId clip, models::CropRect rect, bool flip_h, bool flip_v,
                      std::optional<core::RationalTime> at) {
  return replace_fields<&Clip::crop, &Clip::flip_h, &Clip::flip_v>(
      context, clip, [&](Project& p) { return p.set_clip_crop(clip, rect, flip_h, flip_v, at); });
}

}  // namespace set_crop

namespace set_audio {

ActionResult set_audio(EditContext& context, ClipId clip, std::optional<float> volume, core::RationalTime fade_in,
                       core::RationalTime fade_out) {
  return replace_fields<&Clip::volume, &Clip::fade_in, &Clip::fade_out>(
      context, clip, [&](Project& p) { return p.set_clip_audio(clip, volume, fade_in, fade_out); });
}

}  // namespace set_audio

namespace set_pitch {

ActionResult set_pitch(EditContext& context, ClipId clip, bool preserve_pitch) {
  return replace_fields<&Clip::preserve_pitch>(context, clip,
                                               [&](Project& p) { return p.set_clip_pitch(clip, preserve_pitch); });
}

}  // namespace set_pitch

namespace set_denoise {

ActionResult set_denoise(EditContext& context, ClipId clip, bool denoise) {
  return replace_fields<&Clip::denoise>(context, clip, [&](Project& p) { return p.set_clip_denoise(clip, denoise); });
}

}  // namespace set_denoise

namespace set_speed {

ActionResult set_speed(EditContext& context, ClipId clip, core::Rational speed, bool reversed) {
  return replace_fields<&Clip::speed, &Clip::reversed, &Clip::timeline>(
      context, clip, [&](Project& p) { return p.set_clip_speed(clip, speed.num, speed.den, reversed); });
}

}  // namespace set_speed

namespace set_speed_curve {

ActionResult set_speed_curve(EditContext& context, ClipId clip, std::optional<models::Param<float>> curve) {
  return replace_fields<&Clip::speed_curve, &Clip::timeline>(
      context, clip, [&](Project& p) { return p.set_clip_speed_curve(clip, std::move(curve)); });
}

}  // namespace set_speed_curve

namespace set_generator {

ActionResult execute(EditContext& context, ClipId clip, models::Generator generator) {
  return replace_fields<&Clip::content>(context, clip,
                                        [&](Project& p) { return p.set_generator(clip, std::move(generator)); });
}

}  // namespace set_generator

namespace set_clip_media {

ActionResult execute(EditContext& context, ClipId clip, models::MediaId media, core::TimeRange source) {
  return replace_fields<&Clip::content>(context, clip,
                                        [&](Project& p) { return p.set_clip_media(clip, media, source); });
}

}  // namespace set_clip_media

namespace template_marks {

ActionResult set_replaceable(EditContext& context, ClipId clip, std::optional<models::Replaceable> slot) {
  return replace_fields<&Clip::replaceable>(context, clip,
                                            [&](Project& p) { return p.set_replaceable(clip, std::move(slot)); });
}

ActionResult set_text_editable(EditContext& context, ClipId clip, bool editable) {
  return replace_fields<&Clip::text_editable>(context, clip,
                                              [&](Project& p) { return p.set_text_editable(clip, editable); });
}

}  // namespace template_marks

namespace clip_beats {

ActionResult clear(EditContext& context, ClipId clip) {
  return apply_action(std::make_unique<SetClipBeatsAction>(std::vector<std::int64_t>{}, clip), context);
}

}  // namespace clip_beats

}  // namespace velmora::engine::edit
