#pragma once
// The clip edit handlers: deleting and packing, splitting, reversing,
// unlinking and extracting audio, retiming, live overrides and their
// commits, keyframes, looks, effects and transitions, clip audio. Each reads
// its ids from the UI's text, applies its engine commands as one undo step,
// logs one line and publishes; none of them renders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/engine/engine.hpp"
#include "worker/publish.hpp"
#include "worker/state.hpp"

namespace velmora::worker {

// ---- removing, ripple-deleting and packing (target ...::clipboard) ----
void remove_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips, bool magnet);
void ripple_delete_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips);
void pack_main_track_and_publish(engine::Engine& engine, UiSink& ui);

// ---- splitting, reversing, unlinking, extracting audio ----
void split_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, std::int64_t tick,
                            bool linkage);
void reverse_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool linkage);
void unlink_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips);
void extract_audio_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip);

// ---- retiming (target ...::clip_retime) ----
inline constexpr float kMinRampSpeed = 0.05F;
inline constexpr float kMaxRampSpeed = 100.0F;
// A ramp point's speed kept to 0.05..100 (NaN gives the lower bound).
float clamp_ramp_speed(float value);

void set_clip_speed_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, std::int32_t num,
                                std::int32_t den, bool reversed, bool linkage);
void set_clip_pitch_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool preserve,
                                bool linkage);
void set_denoise_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool denoise, bool linkage);
void set_speed_curve_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                                 const std::optional<models::Param<float>>& curve, bool linkage);
void set_speed_curve_point_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, std::uint64_t index,
                                       bool linkage, float value);

// ---- transform commits and keyframes (target ...::overrides) ----
void set_transform_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                               const models::ClipTransform& transform, core::RationalTime at);
void fit_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool fill, std::int64_t tick,
                          core::Rational rate);
// The epoch the transform inspector watches, one up on the UI thread.
void bump_keyframe_commit_epoch(UiSink& ui);

// One keyframe of a transform property at a tick.
struct KeyframeEntry {
  models::ClipParam param;
  models::ParamValue value;
  models::Easing easing;
};
// Position, scale, rotation and opacity keyframes at exactly `tick`.
std::vector<KeyframeEntry> keyframes_at(const models::AnimatedTransform& transform, std::int64_t tick);

void set_param_keyframe_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetParamKeyframe& m);
void set_param_keyframe_tangents_and_publish(engine::Engine& engine, UiSink& ui,
                                             const msg::SetParamKeyframeTangents& m);
void set_param_constant_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetParamConstant& m);
void remove_param_keyframe_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveParamKeyframe& m);
void move_param_keyframe_and_publish(engine::Engine& engine, UiSink& ui, const msg::MoveParamKeyframe& m);
void apply_easing_preset_and_publish(engine::Engine& engine, UiSink& ui, const msg::ApplyEasingPreset& m);
void retime_keyframes_and_publish(engine::Engine& engine, UiSink& ui, const msg::RetimeKeyframes& m);
void remove_keyframes_at_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveKeyframesAt& m);

// ---- looks (target ...::clip_look) ----
// "in", "out", "combo" exactly.
std::optional<models::AnimationKind> animation_slot_from_text(std::string_view text);
// 0..5 in the canvas menu's order; anything else is auto.
models::CanvasAspect canvas_aspect_from_index(std::int32_t index);
std::string_view canvas_aspect_name(models::CanvasAspect aspect);

void set_clip_crop_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipCrop& m);
void set_blend_mode_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetBlendMode& m);
void set_motion_blur_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetMotionBlur& m);
// The clip an inspector edit names; nothing (after "<operation> ignored:
// unparsable clip id" or "... unknown clip", field `clip`) otherwise.
const models::Clip* inspector_clip(const engine::Engine& engine, const std::string& clip, std::string_view operation);
// A style block switched on or off, a mask's shape or inversion, the chroma
// key switched or recoloured: built from the clip as the worker holds it.
void set_layer_styles_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetLayerStyles& m);
void set_mask_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetMask& m);
void set_chroma_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetChroma& m);
void set_clip_filter_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipFilter& m);
void set_clip_lut_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipLut& m);
void set_clip_adjust_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipAdjust& m);
void set_clip_animation_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipAnimation& m);
void set_canvas_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetCanvas& m);

// ---- effects and transitions (target ...::effects) ----
void add_effect_and_publish(engine::Engine& engine, UiSink& ui, const msg::AddEffect& m);
void remove_effect_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveEffect& m);
void set_effect_param_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetEffectParam& m);
void add_transition_and_publish(engine::Engine& engine, UiSink& ui, const msg::AddTransition& m);
void remove_transition_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveTransition& m);
void set_transition_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetTransition& m);

// ---- clip audio (target ...::clip_audio) ----
// Seconds as ticks at `rate`, rounded half away from zero; negative or NaN
// gives 0, beyond the i64 range its largest value.
std::int64_t seconds_to_ticks(float seconds, core::Rational rate);

void set_clip_audio_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                                std::optional<float> volume, float fade_in_s, float fade_out_s);
void duck_under_voice_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip);
void detect_beats_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip);
void clear_beats_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip);

}  // namespace velmora::worker
