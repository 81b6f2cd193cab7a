// Dispatch entries of the clip look and attribute edits. Each reports the
// edited clip as updated.

#include <utility>

#include "action/edit/attributes.hpp"
#include "handled.hpp"

namespace velmora::engine::handlers {

HandlerResult handle(EditCommand::SetGenerator&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_generator::execute(context, command.clip, std::move(command.generator)));
}

HandlerResult handle(EditCommand::SetClipMedia&& command, EditContext& context) {
  return clip_updated(command.clip,
                      edit::set_clip_media::execute(context, command.clip, command.media, command.source));
}

HandlerResult handle(EditCommand::SetReplaceable&& command, EditContext& context) {
  return clip_updated(command.clip,
                      edit::template_marks::set_replaceable(context, command.clip, std::move(command.slot)));
}

HandlerResult handle(EditCommand::SetTextEditable&& command, EditContext& context) {
  return clip_updated(command.clip, edit::template_marks::set_text_editable(context, command.clip, command.editable));
}

HandlerResult handle(EditCommand::SetClipTransform&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_transform::execute(context, command.clip, command.transform, command.at));
}

HandlerResult handle(EditCommand::SetClipSpeed&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_speed::set_speed(context, command.clip, command.speed, command.reversed));
}

HandlerResult handle(EditCommand::SetSpeedCurve&& command, EditContext& context) {
  return clip_updated(command.clip,
                      edit::set_speed_curve::set_speed_curve(context, command.clip, std::move(command.curve)));
}

HandlerResult handle(EditCommand::SetClipPitch&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_pitch::set_pitch(context, command.clip, command.preserve_pitch));
}

HandlerResult handle(EditCommand::SetClipCrop&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_crop::set_crop(context, command.clip, command.rect, command.flip_h,
                                                             command.flip_v, command.at));
}

HandlerResult handle(EditCommand::SetClipAudio&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_audio::set_audio(context, command.clip, command.volume, command.fade_in,
                                                               command.fade_out));
}

HandlerResult handle(EditCommand::SetDenoise&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_denoise::set_denoise(context, command.clip, command.denoise));
}

HandlerResult handle(EditCommand::SetClipMask&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_mask(context, command.clip, std::move(command.mask)));
}

HandlerResult handle(EditCommand::SetClipBlendMode&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_blend_mode(context, command.clip, command.mode));
}

HandlerResult handle(EditCommand::SetMotionBlur&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_motion_blur(context, command.clip, command.motion_blur));
}

HandlerResult handle(EditCommand::SetClipLayerStyles&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_layer_styles(context, command.clip, std::move(command.styles)));
}

HandlerResult handle(EditCommand::SetClipChroma&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_chroma(context, command.clip, std::move(command.chroma)));
}

HandlerResult handle(EditCommand::SetClipStabilize&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_stabilize(context, command.clip, command.level));
}

HandlerResult handle(EditCommand::SetClipFilter&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_filter(context, command.clip, std::move(command.filter)));
}

HandlerResult handle(EditCommand::SetClipLut&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_lut(context, command.clip, std::move(command.lut)));
}

HandlerResult handle(EditCommand::SetClipAdjustments&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_adjustments(context, command.clip, std::move(command.adjust)));
}

HandlerResult handle(EditCommand::SetClipAnimation&& command, EditContext& context) {
  return clip_updated(command.clip,
                      edit::set_look::set_animation(context, command.clip, command.slot, std::move(command.animation)));
}

HandlerResult handle(EditCommand::SetAudioRole&& command, EditContext& context) {
  return clip_updated(command.clip, edit::set_look::set_audio_role(context, command.clip, command.role));
}

HandlerResult handle(EditCommand::ClearBeats&& command, EditContext& context) {
  return clip_updated(command.clip, edit::clip_beats::clear(context, command.clip));
}

}  // namespace velmora::engine::handlers
