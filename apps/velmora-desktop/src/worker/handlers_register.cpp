// The clip edit handlers' entries in the worker's dispatch table.

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/ids.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kRegisterAudioTarget = "velmora_desktop::preview_worker::clip_audio";

// The table entry for message `M` calling `f(state, m)`.
template <class M, class F>
void route(EditHandlers& handlers, F f) {
  handlers.by_variant[msg_index<M>()] = [f](WorkerState& state, WorkerMsg& message) {
    if (auto* m = message.get_if<M>()) f(state, *m);
  };
}

// Message types whose handler takes (engine, ui, message).
template <class M>
void route_plain(EditHandlers& handlers, void (*handler)(engine::Engine&, UiSink&, const M&)) {
  route<M>(handlers, [handler](WorkerState& s, M& m) { handler(s.engine, s.ui, m); });
}
}  // namespace

std::optional<models::ClipId> read_clip_id(std::string_view target, std::string_view operation,
                                           const std::string& text) {
  if (auto id = parse_id(text)) return models::ClipId(*id);
  core::log::error(target, fmt::format("{} ignored: unparsable clip id", operation), {{"clip", text}});
  return std::nullopt;
}

void register_clip_edit_handlers(EditHandlers& handlers) {
  using S = WorkerState;
  route<msg::RemoveClips>(
      handlers, [](S& s, msg::RemoveClips& m) { remove_clips_and_publish(s.engine, s.ui, m.clips, s.magnet); });
  route<msg::RippleDeleteClips>(
      handlers, [](S& s, msg::RippleDeleteClips& m) { ripple_delete_clips_and_publish(s.engine, s.ui, m.clips); });
  route<msg::SplitClip>(
      handlers, [](S& s, msg::SplitClip& m) { split_clip_and_publish(s.engine, s.ui, m.clip, m.tick, s.linkage); });
  route<msg::ReverseClip>(
      handlers, [](S& s, msg::ReverseClip& m) { reverse_clip_and_publish(s.engine, s.ui, m.clip, s.linkage); });
  route<msg::UnlinkClips>(handlers,
                          [](S& s, msg::UnlinkClips& m) { unlink_clips_and_publish(s.engine, s.ui, m.clips); });
  route<msg::ExtractAudio>(handlers,
                           [](S& s, msg::ExtractAudio& m) { extract_audio_and_publish(s.engine, s.ui, m.clip); });

  route<msg::SetClipSpeed>(handlers, [](S& s, msg::SetClipSpeed& m) {
    set_clip_speed_and_publish(s.engine, s.ui, m.clip, m.num, m.den, m.reversed, s.linkage);
  });
  route<msg::SetClipPitch>(handlers, [](S& s, msg::SetClipPitch& m) {
    set_clip_pitch_and_publish(s.engine, s.ui, m.clip, m.preserve, s.linkage);
  });
  route<msg::SetDenoise>(handlers, [](S& s, msg::SetDenoise& m) {
    set_denoise_and_publish(s.engine, s.ui, m.clip, m.denoise, s.linkage);
  });
  route<msg::SetSpeedCurve>(handlers, [](S& s, msg::SetSpeedCurve& m) {
    set_speed_curve_and_publish(s.engine, s.ui, m.clip, m.curve, s.linkage);
  });
  route<msg::SetSpeedCurvePoint>(handlers, [](S& s, msg::SetSpeedCurvePoint& m) {
    set_speed_curve_point_and_publish(s.engine, s.ui, m.clip, m.index, s.linkage, m.value);
  });

  route_plain<msg::SetParamKeyframe>(handlers, set_param_keyframe_and_publish);
  route_plain<msg::SetParamKeyframeTangents>(handlers, set_param_keyframe_tangents_and_publish);
  route_plain<msg::SetParamConstant>(handlers, set_param_constant_and_publish);
  route_plain<msg::RemoveParamKeyframe>(handlers, remove_param_keyframe_and_publish);
  route_plain<msg::MoveParamKeyframe>(handlers, move_param_keyframe_and_publish);
  route_plain<msg::ApplyEasingPreset>(handlers, apply_easing_preset_and_publish);
  route_plain<msg::RetimeKeyframes>(handlers, retime_keyframes_and_publish);
  route_plain<msg::RemoveKeyframesAt>(handlers, remove_keyframes_at_and_publish);

  route_plain<msg::SetClipCrop>(handlers, set_clip_crop_and_publish);
  route_plain<msg::SetBlendMode>(handlers, set_blend_mode_and_publish);
  route_plain<msg::SetMotionBlur>(handlers, set_motion_blur_and_publish);
  route_plain<msg::SetLayerStyles>(handlers, set_layer_styles_and_publish);
  route_plain<msg::SetMask>(handlers, set_mask_and_publish);
  route_plain<msg::SetChroma>(handlers, set_chroma_and_publish);
  route_plain<msg::SetClipFilter>(handlers, set_clip_filter_and_publish);
  route_plain<msg::SetClipLut>(handlers, set_clip_lut_and_publish);
  route_plain<msg::SetClipAdjust>(handlers, set_clip_adjust_and_publish);
  route_plain<msg::SetClipAnimation>(handlers, set_clip_animation_and_publish);
  route_plain<msg::SetCanvas>(handlers, set_canvas_and_publish);

  route_plain<msg::AddEffect>(handlers, add_effect_and_publish);
  route_plain<msg::RemoveEffect>(handlers, remove_effect_and_publish);
  route_plain<msg::SetEffectParam>(handlers, set_effect_param_and_publish);
  route_plain<msg::AddTransition>(handlers, add_transition_and_publish);
  route_plain<msg::RemoveTransition>(handlers, remove_transition_and_publish);
  route_plain<msg::SetTransition>(handlers, set_transition_and_publish);

  // Kind 0 is the fade control (fade in, fade out), kind 1 the mix control
  // (volume, fade in, fade out).
  route<msg::SetClipAudio>(handlers, [](S& s, msg::SetClipAudio& m) {
    if (m.kind == 0) {
      set_clip_audio_and_publish(s.engine, s.ui, m.clip, std::nullopt, m.a, m.b);
    } else if (m.kind == 1) {
      set_clip_audio_and_publish(s.engine, s.ui, m.clip, m.a, m.b, m.c);
    } else {
      core::log::error(kRegisterAudioTarget, "set-clip-audio ignored: unknown kind", {{"kind", m.kind}});
    }
  });
  route<msg::DuckUnderVoice>(
      handlers, [](S& s, msg::DuckUnderVoice& m) { duck_under_voice_and_publish(s.engine, s.ui, m.clip); });
  route<msg::DetectBeats>(handlers,
                          [](S& s, msg::DetectBeats& m) { detect_beats_and_publish(s.engine, s.ui, m.clip); });
  route<msg::ClearBeats>(handlers, [](S& s, msg::ClearBeats& m) { clear_beats_and_publish(s.engine, s.ui, m.clip); });

  handlers.pack_main_track_and_publish = pack_main_track_and_publish;
  handlers.set_transform_and_publish = set_transform_and_publish;
  handlers.fit_clip_and_publish = fit_clip_and_publish;
}

}  // namespace velmora::worker
