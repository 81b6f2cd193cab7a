#pragma once
// The records through which the UI sees the open project and the inspector's
// samples. Plain values: every field is written by the projection, copies
// share text and lists.
//
// Each record's fields are listed once, in declaration order, by an X-macro
// VELMORA_UI_<RECORD>_FIELDS(X) that calls X(type, name, initial value); the
// structs below are declared from those lists, and a UI face or a test can
// walk the same lists (see visit_fields) instead of spelling 175 clip fields
// again.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "projection/shared.hpp"

// clang-format off
#define VELMORA_UI_RATIONAL_TIME_FIELDS(X) \
  X(std::int32_t, den, {}) \
  X(std::int32_t, num, {}) \
  X(std::int32_t, value, {})

#define VELMORA_UI_FRAME_RATE_FIELDS(X) \
  X(std::int32_t, den, {}) \
  X(std::int32_t, num, {})

#define VELMORA_UI_TIME_RANGE_FIELDS(X) \
  X(RationalTime, duration, {}) \
  X(RationalTime, start, {})

#define VELMORA_UI_PARAM_KEYFRAME_FIELDS(X) \
  X(float, ease_x1, {}) \
  X(float, ease_x2, {}) \
  X(float, ease_y1, {}) \
  X(float, ease_y2, {}) \
  X(std::int32_t, easing, {}) \
  X(bool, has_tangents, {}) \
  X(float, tangent_in_x, {}) \
  X(float, tangent_in_y, {}) \
  X(float, tangent_out_x, {}) \
  X(float, tangent_out_y, {}) \
  X(std::int32_t, tick, {}) \
  X(float, value_x, {}) \
  X(float, value_y, {})

#define VELMORA_UI_TEXT_CLIP_STYLE_FIELDS(X) \
  X(std::int32_t, align_h, {}) \
  X(std::int32_t, align_v, {}) \
  X(bool, background, {}) \
  X(Color, background_color, {}) \
  X(float, background_opacity, {}) \
  X(float, background_radius, {}) \
  X(bool, bold, {}) \
  X(std::int32_t, casing, {}) \
  X(Color, color, {}) \
  X(Text, font, {}) \
  X(bool, italic, {}) \
  X(float, letter_spacing, {}) \
  X(float, line_spacing, {}) \
  X(bool, shadow, {}) \
  X(float, shadow_blur, {}) \
  X(Color, shadow_color, {}) \
  X(float, shadow_distance, {}) \
  X(float, shadow_opacity, {}) \
  X(float, size, {}) \
  X(bool, stroke, {}) \
  X(Color, stroke_color, {}) \
  X(float, stroke_width, {}) \
  X(bool, underline, {}) \
  X(bool, wrap, {})

#define VELMORA_UI_CLIP_CAPABILITIES_FIELDS(X) \
  X(bool, extract_audio, {}) \
  X(bool, reverse, {}) \
  X(bool, always_on_a, {}) \
  X(bool, always_on_b, {}) \
  X(bool, audio_track, {}) \
  X(bool, visual_a, {}) \
  X(bool, visual_b, {}) \
  X(bool, visual_c, {}) \
  X(bool, shape, {}) \
  X(bool, media_unfrozen, {}) \
  X(bool, text, {}) \
  X(bool, visual_d, {})

#define VELMORA_UI_EFFECT_PARAM_VIEW_FIELDS(X) \
  X(Text, kind, {}) \
  X(Text, label, {}) \
  X(Text, param, {}) \
  X(Color, color, {}) \
  X(float, max, {}) \
  X(float, min, {}) \
  X(float, value, {}) \
  X(float, x, {}) \
  X(float, y, {})

#define VELMORA_UI_EFFECT_VIEW_FIELDS(X) \
  X(Text, id, {}) \
  X(Text, label, {}) \
  X(List<EffectParamView>, params, {})

#define VELMORA_UI_CLIP_FIELDS(X) \
  X(float, adjust_brightness, {}) \
  X(float, adjust_contrast, {}) \
  X(float, adjust_exposure, {}) \
  X(float, adjust_highlights, {}) \
  X(float, adjust_hue, {}) \
  X(float, adjust_saturation, {}) \
  X(float, adjust_shadows, {}) \
  X(float, adjust_sharpness, {}) \
  X(float, adjust_temperature, {}) \
  X(float, adjust_tint, {}) \
  X(float, adjust_vignette, {}) \
  X(bool, anim_combo_has_intensity, {}) \
  X(bool, anim_combo_has_speed, {}) \
  X(bool, anim_combo_has_stagger, {}) \
  X(Text, anim_combo_id, {}) \
  X(float, anim_combo_intensity, {}) \
  X(Text, anim_combo_label, {}) \
  X(float, anim_combo_speed, {}) \
  X(float, anim_combo_stagger, {}) \
  X(bool, anim_in_has_intensity, {}) \
  X(bool, anim_in_has_speed, {}) \
  X(bool, anim_in_has_stagger, {}) \
  X(Text, anim_in_id, {}) \
  X(float, anim_in_intensity, {}) \
  X(Text, anim_in_label, {}) \
  X(float, anim_in_speed, {}) \
  X(float, anim_in_stagger, {}) \
  X(bool, anim_out_has_intensity, {}) \
  X(bool, anim_out_has_speed, {}) \
  X(bool, anim_out_has_stagger, {}) \
  X(Text, anim_out_id, {}) \
  X(float, anim_out_intensity, {}) \
  X(Text, anim_out_label, {}) \
  X(float, anim_out_speed, {}) \
  X(float, anim_out_stagger, {}) \
  X(List<std::int32_t>, beat_ticks, {}) \
  X(Text, blend_label, {}) \
  X(Text, blend_mode, {}) \
  X(ClipCapabilities, capabilities, {}) \
  X(Color, chroma_color, {}) \
  X(bool, chroma_enabled, {}) \
  X(float, chroma_shadow, {}) \
  X(float, chroma_strength, {}) \
  X(float, crop_height, {}) \
  X(float, crop_width, {}) \
  X(float, crop_x, {}) \
  X(float, crop_y, {}) \
  X(bool, denoise, {}) \
  X(Text, duration_label, {}) \
  X(List<EffectView>, effects, {}) \
  X(float, fade_in, {}) \
  X(float, fade_out, {}) \
  X(Color, fill_color, {}) \
  X(Text, filter_id, {}) \
  X(float, filter_intensity, {}) \
  X(Text, filter_label, {}) \
  X(bool, flip_h, {}) \
  X(bool, flip_v, {}) \
  X(Text, generator, {}) \
  X(bool, has_audio, {}) \
  X(bool, has_pan_keyframes, {}) \
  X(bool, has_speed_curve, {}) \
  X(bool, has_volume_keyframes, {}) \
  X(std::int32_t, head_room, {}) \
  X(Text, id, {}) \
  X(List<ParamKeyframe>, kf_anchor, {}) \
  X(List<ParamKeyframe>, kf_brightness, {}) \
  X(List<ParamKeyframe>, kf_contrast, {}) \
  X(List<ParamKeyframe>, kf_exposure, {}) \
  X(List<ParamKeyframe>, kf_highlights, {}) \
  X(List<ParamKeyframe>, kf_hue, {}) \
  X(List<ParamKeyframe>, kf_saturation, {}) \
  X(List<ParamKeyframe>, kf_shadows, {}) \
  X(List<ParamKeyframe>, kf_sharpness, {}) \
  X(List<ParamKeyframe>, kf_temperature, {}) \
  X(List<ParamKeyframe>, kf_tint, {}) \
  X(List<ParamKeyframe>, kf_vignette, {}) \
  X(List<ParamKeyframe>, kf_chroma_shadow, {}) \
  X(List<ParamKeyframe>, kf_chroma_strength, {}) \
  X(List<ParamKeyframe>, kf_filter, {}) \
  X(List<ParamKeyframe>, kf_lut, {}) \
  X(List<ParamKeyframe>, kf_mask_center, {}) \
  X(List<ParamKeyframe>, kf_mask_feather, {}) \
  X(List<ParamKeyframe>, kf_mask_rotation, {}) \
  X(List<ParamKeyframe>, kf_mask_roundness, {}) \
  X(List<ParamKeyframe>, kf_mask_size, {}) \
  X(List<ParamKeyframe>, kf_opacity, {}) \
  X(List<ParamKeyframe>, kf_pan, {}) \
  X(List<ParamKeyframe>, kf_position, {}) \
  X(List<ParamKeyframe>, kf_rotation, {}) \
  X(List<ParamKeyframe>, kf_scale, {}) \
  X(List<ParamKeyframe>, kf_speed, {}) \
  X(List<ParamKeyframe>, kf_style_background_padding, {}) \
  X(List<ParamKeyframe>, kf_style_background_radius, {}) \
  X(List<ParamKeyframe>, kf_style_glow_intensity, {}) \
  X(List<ParamKeyframe>, kf_style_glow_radius, {}) \
  X(List<ParamKeyframe>, kf_style_outline_width, {}) \
  X(List<ParamKeyframe>, kf_style_shadow_blur, {}) \
  X(List<ParamKeyframe>, kf_style_shadow_offset, {}) \
  X(List<ParamKeyframe>, kf_text_background_color, {}) \
  X(List<ParamKeyframe>, kf_text_background_radius, {}) \
  X(List<ParamKeyframe>, kf_text_color, {}) \
  X(List<ParamKeyframe>, kf_text_letter_spacing, {}) \
  X(List<ParamKeyframe>, kf_text_line_spacing, {}) \
  X(List<ParamKeyframe>, kf_text_shadow_blur, {}) \
  X(List<ParamKeyframe>, kf_text_shadow_color, {}) \
  X(List<ParamKeyframe>, kf_text_shadow_distance, {}) \
  X(List<ParamKeyframe>, kf_text_size, {}) \
  X(List<ParamKeyframe>, kf_text_stroke_color, {}) \
  X(List<ParamKeyframe>, kf_text_stroke_width, {}) \
  X(List<ParamKeyframe>, kf_volume, {}) \
  X(Text, link, {}) \
  X(Text, lut_id, {}) \
  X(float, lut_intensity, {}) \
  X(Text, lut_label, {}) \
  X(Text, lut_path, {}) \
  X(float, mask_center_x, {}) \
  X(float, mask_center_y, {}) \
  X(float, mask_feather, {}) \
  X(bool, mask_invert, {}) \
  X(Text, mask_kind, {}) \
  X(Text, mask_label, {}) \
  X(float, mask_rotation, {}) \
  X(float, mask_roundness, {}) \
  X(float, mask_size_h, {}) \
  X(float, mask_size_w, {}) \
  X(std::int32_t, media_height, {}) \
  X(Text, media_id, {}) \
  X(std::int32_t, media_width, {}) \
  X(bool, motion_blur, {}) \
  X(std::int32_t, motion_blur_samples, {}) \
  X(float, motion_blur_shutter, {}) \
  X(Text, name, {}) \
  X(float, pan, {}) \
  X(bool, preserve_pitch, {}) \
  X(bool, reversed, {}) \
  X(float, shape_height, {}) \
  X(float, shape_width, {}) \
  X(float, source_start, {}) \
  X(TimeRange, span, {}) \
  X(float, speed, {}) \
  X(float, speed_average, {}) \
  X(List<float>, speed_curve, {}) \
  X(Text, speed_label, {}) \
  X(bool, style_background, {}) \
  X(Color, style_background_color, {}) \
  X(float, style_background_padding, {}) \
  X(float, style_background_radius, {}) \
  X(bool, style_glow, {}) \
  X(Color, style_glow_color, {}) \
  X(float, style_glow_intensity, {}) \
  X(float, style_glow_radius, {}) \
  X(bool, style_outline, {}) \
  X(Color, style_outline_color, {}) \
  X(float, style_outline_width, {}) \
  X(bool, style_shadow, {}) \
  X(float, style_shadow_blur, {}) \
  X(Color, style_shadow_color, {}) \
  X(float, style_shadow_offset_x, {}) \
  X(float, style_shadow_offset_y, {}) \
  X(std::int32_t, tail_room, {}) \
  X(Text, text, {}) \
  X(TextClipStyle, text_style, {}) \
  X(RationalTime, timeline_start, {}) \
  X(float, transform_anchor_x, {}) \
  X(float, transform_anchor_y, {}) \
  X(float, transform_opacity, {}) \
  X(float, transform_position_x, {}) \
  X(float, transform_position_y, {}) \
  X(float, transform_rotation, {}) \
  X(float, transform_scale_x, {}) \
  X(float, transform_scale_y, {}) \
  X(bool, uniform_scale, {}) \
  X(float, volume, {}) \
  X(Text, volume_path, {})

#define VELMORA_UI_TRANSITION_VIEW_FIELDS(X) \
  X(Text, label, {}) \
  X(Text, left_clip_id, {}) \
  X(Text, transition_id, {}) \
  X(std::int32_t, cut_tick, {}) \
  X(std::int32_t, duration, {})

#define VELMORA_UI_TRACK_FIELDS(X) \
  X(List<Clip>, clips, {}) \
  X(List<TransitionView>, transitions, {}) \
  X(Text, id, {}) \
  X(Text, name, {}) \
  X(Color, color, {}) \
  X(TrackKind, kind, {}) \
  X(bool, duck_source, {}) \
  X(bool, enabled, {}) \
  X(bool, is_main, {}) \
  X(bool, locked, {}) \
  X(bool, muted, {}) \
  X(bool, pinned, {})

#define VELMORA_UI_MEDIA_FIELDS(X) \
  X(Text, duration_label, {}) \
  X(Text, id, {}) \
  X(Text, name, {}) \
  X(Text, path, {}) \
  X(Image, thumbnail, {}) \
  X(std::int32_t, duration_frames, {}) \
  X(std::int32_t, height, {}) \
  X(std::int32_t, use_count, {}) \
  X(std::int32_t, width, {}) \
  X(bool, has_audio, {}) \
  X(bool, is_audio_only, {}) \
  X(bool, is_image, {}) \
  X(bool, missing, {})

#define VELMORA_UI_TIMELINE_MARKER_FIELDS(X) \
  X(Text, color_name, {}) \
  X(Text, id, {}) \
  X(Text, name, {}) \
  X(Color, color, {}) \
  X(std::int32_t, tick, {})

#define VELMORA_UI_SEQUENCE_FIELDS(X) \
  X(Text, id, {}) \
  X(Text, name, {}) \
  X(FrameRate, frame_rate, kInitialFrameRate) \
  X(List<TimelineMarker>, markers, {}) \
  X(List<Track>, tracks, {}) \
  X(std::int32_t, aspect, {}) \
  X(Color, background, kInitialBackground) \
  X(float, height, kInitialCanvasHeight) \
  X(float, width, kInitialCanvasWidth) \
  X(bool, flag, {})

#define VELMORA_UI_PROJECT_FIELDS(X) \
  X(List<Media>, media, {}) \
  X(List<Media>, media_audio, {}) \
  X(Text, agent_rules, {}) \
  X(Text, id, {}) \
  X(Text, name, {}) \
  X(Sequence, sequence, {})

#define VELMORA_UI_PARAM_ROW_STATE_FIELDS(X) \
  X(std::int32_t, easing, {}) \
  X(std::int32_t, next_tick, {}) \
  X(std::int32_t, prev_tick, {}) \
  X(bool, has_keyframes, {}) \
  X(bool, keyed, {})

#define VELMORA_UI_TRANSFORM_SAMPLE_FIELDS(X) \
  X(float, anchor_x, {}) \
  X(float, anchor_y, {}) \
  X(float, opacity, {}) \
  X(float, position_x, {}) \
  X(float, position_y, {}) \
  X(float, rotation, {}) \
  X(float, scale_x, {}) \
  X(float, scale_y, {}) \
  X(ParamRowState, anchor_row, {}) \
  X(ParamRowState, opacity_row, {}) \
  X(ParamRowState, position_row, {}) \
  X(ParamRowState, rotation_row, {}) \
  X(ParamRowState, scale_row, {}) \
  X(bool, uniform_scale, {})

#define VELMORA_UI_AUDIO_SAMPLE_FIELDS(X) \
  X(float, pan, {}) \
  X(float, volume, {}) \
  X(ParamRowState, pan_row, {}) \
  X(ParamRowState, volume_row, {})

#define VELMORA_UI_RULER_TICK_FIELDS(X) \
  X(Text, label, {}) \
  X(float, x, {}) \
  X(bool, major, {})

#define VELMORA_UI_STRIP_TILE_FIELDS(X) \
  X(Image, image, {}) \
  X(float, width, {}) \
  X(float, x, {})

#define VELMORA_UI_SELECTED_CLIP_INFO_FIELDS(X) \
  X(Clip, clip, {}) \
  X(TrackKind, track_kind, {}) \
  X(bool, found, {})

#define VELMORA_UI_SCALAR_PARAM_SAMPLE_FIELDS(X) \
  X(float, value, {}) \
  X(std::int32_t, easing, {}) \
  X(std::int32_t, next_tick, {}) \
  X(std::int32_t, prev_tick, {}) \
  X(bool, has_keyframes, {}) \
  X(bool, on_keyframe, {})

#define VELMORA_UI_COMPENSATED_POSITION_FIELDS(X) \
  X(float, position_x, {}) \
  X(float, position_y, {})

#define VELMORA_UI_SELECTION_UPDATE_FIELDS(X) \
  X(Text, clip_id, {}) \
  X(Text, track_id, {}) \
  X(List<Text>, ids, {})
// clang-format on

namespace velmora::projection {

// Track kinds in the project model's order; conversion is by index.
enum class TrackKind : std::int32_t {
  Video = 0,
  Audio = 1,
  Text = 2,
  Sticker = 3,
  Effect = 4,
  Filter = 5,
  Adjustment = 6
};

#define VELMORA_UI_DECLARE_FIELD(type, name, init) type name = init;

// A time as a count of 1/rate units, with its rate num/den.
struct RationalTime {
  VELMORA_UI_RATIONAL_TIME_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const RationalTime&, const RationalTime&) = default;
};

// A frame rate num/den.
struct FrameRate {
  VELMORA_UI_FRAME_RATE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// A clip's placement on the timeline, in ticks.
struct TimeRange {
  VELMORA_UI_TIME_RANGE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// One keyframe row of an animatable parameter, at an absolute timeline tick.
struct ParamKeyframe {
  VELMORA_UI_PARAM_KEYFRAME_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const ParamKeyframe&, const ParamKeyframe&) = default;
};

// The text look of a text clip; the text inspector sends it back.
struct TextClipStyle {
  VELMORA_UI_TEXT_CLIP_STYLE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const TextClipStyle&, const TextClipStyle&) = default;
};

// Which edits and inspector sections apply to a clip.
struct ClipCapabilities {
  VELMORA_UI_CLIP_CAPABILITIES_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const ClipCapabilities&, const ClipCapabilities&) = default;
};

// One editable parameter of an effect: kind "scalar", "vec2" or "color".
struct EffectParamView {
  VELMORA_UI_EFFECT_PARAM_VIEW_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const EffectParamView&, const EffectParamView&) = default;
};

// One effect of a clip's effect stack.
struct EffectView {
  VELMORA_UI_EFFECT_VIEW_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const EffectView&, const EffectView&) = default;
};

// One clip of a track as the UI shows it. Scalars are the values at the
// clip's first frame; kf_* hold the keyframe rows. No equality on purpose.
struct Clip {
  VELMORA_UI_CLIP_FIELDS(VELMORA_UI_DECLARE_FIELD)
};

// One transition at a cut.
struct TransitionView {
  VELMORA_UI_TRANSITION_VIEW_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const TransitionView&, const TransitionView&) = default;
};

// One lane.
struct Track {
  VELMORA_UI_TRACK_FIELDS(VELMORA_UI_DECLARE_FIELD)
};

// One item of the media pool.
struct Media {
  VELMORA_UI_MEDIA_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const Media&, const Media&) = default;
};

// One marker flag.
struct TimelineMarker {
  VELMORA_UI_TIMELINE_MARKER_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const TimelineMarker&, const TimelineMarker&) = default;
};

// What the editor store holds before the first projection.
inline constexpr FrameRate kInitialFrameRate{.den = 1, .num = 24};
inline constexpr Color kInitialBackground{.r = 0, .g = 0, .b = 0, .a = 255};
inline constexpr float kInitialCanvasWidth = 1920.0F;
inline constexpr float kInitialCanvasHeight = 1080.0F;

// The timeline as the UI draws it; the default is the initial value.
struct Sequence {
  VELMORA_UI_SEQUENCE_FIELDS(VELMORA_UI_DECLARE_FIELD)
};

// The UI view of the open project.
struct Project {
  VELMORA_UI_PROJECT_FIELDS(VELMORA_UI_DECLARE_FIELD)
};

// The keyframe state of one parameter row at the playhead.
struct ParamRowState {
  VELMORA_UI_PARAM_ROW_STATE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const ParamRowState&, const ParamRowState&) = default;
};

// The transform sampled at the playhead, with each row's keyframe state.
struct TransformSample {
  VELMORA_UI_TRANSFORM_SAMPLE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const TransformSample&, const TransformSample&) = default;
};

// Volume and pan sampled at the playhead.
struct AudioSample {
  VELMORA_UI_AUDIO_SAMPLE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const AudioSample&, const AudioSample&) = default;
};

// One tick of the timeline ruler; minor ticks have no label.
struct RulerTick {
  VELMORA_UI_RULER_TICK_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

// One filmstrip frame or waveform tile of a clip body; the image is empty
// while it is missing.
struct StripTile {
  VELMORA_UI_STRIP_TILE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const StripTile&, const StripTile&) = default;
};

// The selected clip's record and its track's kind.
struct SelectedClipInfo {
  VELMORA_UI_SELECTED_CLIP_INFO_FIELDS(VELMORA_UI_DECLARE_FIELD)
};

// One scalar parameter at a tick, with its keyframe state.
struct ScalarParamSample {
  VELMORA_UI_SCALAR_PARAM_SAMPLE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const ScalarParamSample&, const ScalarParamSample&) = default;
};

// A clip position in transform units.
struct CompensatedPosition {
  VELMORA_UI_COMPENSATED_POSITION_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const CompensatedPosition&, const CompensatedPosition&) = default;
};

// The selection the timeline store takes: the focused clip, its track and every
// selected clip id.
struct SelectionUpdate {
  VELMORA_UI_SELECTION_UPDATE_FIELDS(VELMORA_UI_DECLARE_FIELD)
  friend bool operator==(const SelectionUpdate&, const SelectionUpdate&) = default;
};

#undef VELMORA_UI_DECLARE_FIELD

// Field lists by record type, so generic code can walk any record.
template <typename Record>
struct RecordFields;

#define VELMORA_UI_VISIT_FIELD(type, name, init) visitor(std::string_view{#name}, record.name);
#define VELMORA_UI_COUNT_FIELD(type, name, init) +1
#define VELMORA_UI_RECORD_FIELDS(Record, LIST)                   \
  template <>                                                    \
  struct RecordFields<Record> {                                  \
    static constexpr int count = 0 LIST(VELMORA_UI_COUNT_FIELD); \
    template <typename R, typename Visitor>                      \
    static void visit(R& record, Visitor&& visitor) {            \
      LIST(VELMORA_UI_VISIT_FIELD)                               \
    }                                                            \
  };

VELMORA_UI_RECORD_FIELDS(RationalTime, VELMORA_UI_RATIONAL_TIME_FIELDS)
VELMORA_UI_RECORD_FIELDS(FrameRate, VELMORA_UI_FRAME_RATE_FIELDS)
VELMORA_UI_RECORD_FIELDS(TimeRange, VELMORA_UI_TIME_RANGE_FIELDS)
VELMORA_UI_RECORD_FIELDS(ParamKeyframe, VELMORA_UI_PARAM_KEYFRAME_FIELDS)
VELMORA_UI_RECORD_FIELDS(TextClipStyle, VELMORA_UI_TEXT_CLIP_STYLE_FIELDS)
VELMORA_UI_RECORD_FIELDS(ClipCapabilities, VELMORA_UI_CLIP_CAPABILITIES_FIELDS)
VELMORA_UI_RECORD_FIELDS(EffectParamView, VELMORA_UI_EFFECT_PARAM_VIEW_FIELDS)
VELMORA_UI_RECORD_FIELDS(EffectView, VELMORA_UI_EFFECT_VIEW_FIELDS)
VELMORA_UI_RECORD_FIELDS(Clip, VELMORA_UI_CLIP_FIELDS)
VELMORA_UI_RECORD_FIELDS(TransitionView, VELMORA_UI_TRANSITION_VIEW_FIELDS)
VELMORA_UI_RECORD_FIELDS(Track, VELMORA_UI_TRACK_FIELDS)
VELMORA_UI_RECORD_FIELDS(Media, VELMORA_UI_MEDIA_FIELDS)
VELMORA_UI_RECORD_FIELDS(TimelineMarker, VELMORA_UI_TIMELINE_MARKER_FIELDS)
VELMORA_UI_RECORD_FIELDS(Sequence, VELMORA_UI_SEQUENCE_FIELDS)
VELMORA_UI_RECORD_FIELDS(Project, VELMORA_UI_PROJECT_FIELDS)
VELMORA_UI_RECORD_FIELDS(ParamRowState, VELMORA_UI_PARAM_ROW_STATE_FIELDS)
VELMORA_UI_RECORD_FIELDS(TransformSample, VELMORA_UI_TRANSFORM_SAMPLE_FIELDS)
VELMORA_UI_RECORD_FIELDS(AudioSample, VELMORA_UI_AUDIO_SAMPLE_FIELDS)
VELMORA_UI_RECORD_FIELDS(RulerTick, VELMORA_UI_RULER_TICK_FIELDS)
VELMORA_UI_RECORD_FIELDS(StripTile, VELMORA_UI_STRIP_TILE_FIELDS)
VELMORA_UI_RECORD_FIELDS(SelectedClipInfo, VELMORA_UI_SELECTED_CLIP_INFO_FIELDS)
VELMORA_UI_RECORD_FIELDS(ScalarParamSample, VELMORA_UI_SCALAR_PARAM_SAMPLE_FIELDS)
VELMORA_UI_RECORD_FIELDS(CompensatedPosition, VELMORA_UI_COMPENSATED_POSITION_FIELDS)
VELMORA_UI_RECORD_FIELDS(SelectionUpdate, VELMORA_UI_SELECTION_UPDATE_FIELDS)

#undef VELMORA_UI_RECORD_FIELDS
#undef VELMORA_UI_COUNT_FIELD
#undef VELMORA_UI_VISIT_FIELD

// Calls visitor(name, field) for every field of a record, in declaration order.
template <typename Record, typename Visitor>
void visit_fields(Record& record, Visitor&& visitor) {
  RecordFields<std::remove_const_t<Record>>::visit(record, visitor);
}

}  // namespace velmora::projection
