// The clip edit handlers' entries in the worker's dispatch table.

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
// Message types whose handler takes (engine, ui, message).
template <class M>
void on_plain_request(EditHandlers& handlers, void (*handler)(engine::Engine&, UiSink&, const M&)) {
  on_request<M>(handlers, [handler](WorkerState& s, M& m) { handler(s.engine, s.ui, m); });
}
}  // namespace

void register_clip_edits(EditHandlers& handlers) {
  using S = WorkerState;
  on_request<msg::RemoveClips>(
      handlers, [](S& s, msg::RemoveClips& m) { remove_clips_and_publish(s.engine, s.ui, m.clips, s.magnet); });
  on_request<msg::RippleDeleteClips>(
      handlers, [](S& s, msg::RippleDeleteClips& m) { ripple_delete_clips_and_publish(s.engine, s.ui, m.clips); });
  on_request<msg::SplitClip>(
      handlers, [](S& s, msg::SplitClip& m) { split_clip_and_publish(s.engine, s.ui, m.clip, m.tick, s.linkage); });
  on_request<msg::ReverseClip>(
      handlers, [](S& s, msg::ReverseClip& m) { reverse_clip_and_publish(s.engine, s.ui, m.clip, s.linkage); });
  on_request<msg::UnlinkClips>(handlers,
                               [](S& s, msg::UnlinkClips& m) { unlink_clips_and_publish(s.engine, s.ui, m.clips); });
  on_request<msg::ExtractAudio>(handlers,
                                [](S& s, msg::ExtractAudio& m) { extract_audio_and_publish(s.engine, s.ui, m.clip); });

  on_request<msg::SetClipSpeed>(handlers, [](S& s, msg::SetClipSpeed& m) {
    set_clip_speed_and_publish(s.engine, s.ui, m.clip, m.num, m.den, m.reversed, s.linkage);
  });
  on_request<msg::SetClipPitch>(handlers, [](S& s, msg::SetClipPitch& m) {
    set_clip_pitch_and_publish(s.engine, s.ui, m.clip, m.preserve, s.linkage);
  });
  on_request<msg::SetDenoise>(handlers, [](S& s, msg::SetDenoise& m) {
    set_denoise_and_publish(s.engine, s.ui, m.clip, m.denoise, s.linkage);
  });
  on_request<msg::SetSpeedCurve>(handlers, [](S& s, msg::SetSpeedCurve& m) {
    set_speed_curve_and_publish(s.engine, s.ui, m.clip, m.curve, s.linkage);
  });
  on_request<msg::SetSpeedCurvePoint>(handlers, [](S& s, msg::SetSpeedCurvePoint& m) {
    set_speed_curve_point_and_publish(s.engine, s.ui, m.clip, m.index, s.linkage, m.value);
  });

  on_plain_request<msg::SetParamKeyframe>(handlers, set_param_keyframe_and_publish);
  on_plain_request<msg::SetParamKeyframeTangents>(handlers, set_param_keyframe_tangents_and_publish);
  on_plain_request<msg::SetParamConstant>(handlers, set_param_constant_and_publish);
  on_plain_request<msg::RemoveParamKeyframe>(handlers, remove_param_keyframe_and_publish);
  on_plain_request<msg::MoveParamKeyframe>(handlers, move_param_keyframe_and_publish);
  on_plain_request<msg::ApplyEasingPreset>(handlers, apply_easing_preset_and_publish);
  on_plain_request<msg::RetimeKeyframes>(handlers, retime_keyframes_and_publish);
  on_plain_request<msg::RemoveKeyframesAt>(handlers, remove_keyframes_at_and_publish);

  on_plain_request<msg::SetClipCrop>(handlers, set_clip_crop_and_publish);
  on_plain_request<msg::SetBlendMode>(handlers, set_blend_mode_and_publish);
  on_plain_request<msg::SetMotionBlur>(handlers, set_motion_blur_and_publish);
  on_plain_request<msg::SetLayerStyles>(handlers, set_layer_styles_and_publish);
  on_plain_request<msg::SetMask>(handlers, set_mask_and_publish);
  on_plain_request<msg::SetChroma>(handlers, set_chroma_and_publish);
  on_plain_request<msg::SetClipFilter>(handlers, set_clip_filter_and_publish);
  on_plain_request<msg::SetClipLut>(handlers, set_clip_lut_and_publish);
  on_plain_request<msg::SetClipAdjust>(handlers, set_clip_adjust_and_publish);
  on_plain_request<msg::SetClipAnimation>(handlers, set_clip_animation_and_publish);
  on_plain_request<msg::SetCanvas>(handlers, set_canvas_and_publish);

  on_plain_request<msg::AddEffect>(handlers, add_effect_and_publish);
  on_plain_request<msg::RemoveEffect>(handlers, remove_effect_and_publish);
  on_plain_request<msg::SetEffectParam>(handlers, set_effect_param_and_publish);
  on_plain_request<msg::AddTransition>(handlers, add_transition_and_publish);
  on_plain_request<msg::RemoveTransition>(handlers, remove_transition_and_publish);
  on_plain_request<msg::SetTransition>(handlers, set_transition_and_publish);

  // Kind 0 is the fade control (fade in, fade out), kind 1 the mix control
  // (volume, fade in, fade out).
  on_request<msg::SetClipAudio>(handlers, [](S& s, msg::SetClipAudio& m) {
    if (m.kind == 0) {
      set_clip_audio_and_publish(s.engine, s.ui, m.clip, std::nullopt, m.a, m.b);
    } else if (m.kind == 1) {
      set_clip_audio_and_publish(s.engine, s.ui, m.clip, m.a, m.b, m.c);
    } else {
      core::log::error(kClipAudioTarget, "set-clip-audio ignored: unknown kind", {{"kind", m.kind}});
    }
  });
  on_request<msg::DuckUnderVoice>(
      handlers, [](S& s, msg::DuckUnderVoice& m) { duck_under_voice_and_publish(s.engine, s.ui, m.clip); });
  on_request<msg::DetectBeats>(handlers,
                               [](S& s, msg::DetectBeats& m) { detect_beats_and_publish(s.engine, s.ui, m.clip); });
  on_request<msg::ClearBeats>(handlers,
                              [](S& s, msg::ClearBeats& m) { clear_beats_and_publish(s.engine, s.ui, m.clip); });

  handlers.pack_main_track_and_publish = pack_main_track_and_publish;
  handlers.set_transform_and_publish = set_transform_and_publish;
  handlers.fit_clip_and_publish = fit_clip_and_publish;
}

}  // namespace velmora::worker
