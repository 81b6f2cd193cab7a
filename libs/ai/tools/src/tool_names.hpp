#pragma once
// The wire names of the edit tools and their enumerations, in declared order.
// The order is part of the contract: it is the order of schema "enum" lists
// and of the lists in unknown-variant texts.

#include <array>
#include <string_view>

namespace velmora::ai::wire {

inline constexpr std::array<std::string_view, 51> kToolNames{
    "add_track",
    "add_clip",
    "extract_audio",
    "duplicate_clip",
    "add_generated",
    "set_generator",
    "set_clip_transform",
    "set_clip_crop",
    "add_effect",
    "remove_effect",
    "move_effect",
    "set_effect_param",
    "add_transition",
    "remove_transition",
    "set_transition",
    "set_param_keyframe",
    "remove_param_keyframe",
    "set_param_constant",
    "apply_easing_preset",
    "set_clip_speed",
    "set_speed_curve",
    "set_clip_pitch",
    "set_clip_audio",
    "set_denoise",
    "set_clip_mask",
    "set_clip_chroma",
    "set_clip_stabilize",
    "set_clip_filter",
    "set_clip_blend_mode",
    "set_motion_blur",
    "set_layer_styles",
    "set_clip_adjustments",
    "set_clip_animation",
    "set_audio_role",
    "split_clip",
    "trim_clip",
    "move_clip",
    "remove_clip",
    "remove_track",
    "set_track_enabled",
    "set_track_muted",
    "set_track_locked",
    "ripple_delete",
    "shift_clips",
    "ripple_insert",
    "link_clips",
    "unlink_clips",
    "add_marker",
    "remove_marker",
    "set_marker",
    "set_canvas",
};

inline constexpr std::array<std::string_view, 4> kTrackKindNames{"video", "audio", "text", "sticker"};
inline constexpr std::array<std::string_view, 2> kShapeNames{"rectangle", "ellipse"};
inline constexpr std::array<std::string_view, 3> kGeneratorTags{"text", "solid", "shape"};
inline constexpr std::array<std::string_view, 9> kClipParamUnitNames{
    "position", "anchor_point", "scale", "rotation", "opacity", "crop", "volume", "pan", "speed"};
inline constexpr std::array<std::string_view, 14> kClipParamNames{
    "position", "anchor_point", "scale",  "rotation", "opacity", "crop", "volume",
    "pan",      "speed",        "effect", "shape",    "text",    "look", "style"};
inline constexpr std::array<std::string_view, 7> kShapeParamNames{
    "width", "height", "corner_radius", "inner_ratio", "fill", "stroke_color", "stroke_width"};
inline constexpr std::array<std::string_view, 11> kTextParamNames{"size",
                                                                  "fill",
                                                                  "letter_spacing",
                                                                  "line_spacing",
                                                                  "stroke_width",
                                                                  "stroke_color",
                                                                  "shadow_blur",
                                                                  "shadow_distance",
                                                                  "shadow_color",
                                                                  "background_color",
                                                                  "background_radius"};
inline constexpr std::array<std::string_view, 20> kLookParamNames{
    "filter_intensity", "lut_intensity",      "adjust_brightness", "adjust_contrast", "adjust_saturation",
    "adjust_exposure",  "adjust_temperature", "adjust_tint",       "adjust_hue",      "adjust_highlights",
    "adjust_shadows",   "adjust_sharpness",   "adjust_vignette",   "mask_feather",    "mask_center",
    "mask_size",        "mask_rotation",      "mask_roundness",    "chroma_strength", "chroma_shadow"};
inline constexpr std::array<std::string_view, 11> kStyleParamNames{
    "shadow_color",  "shadow_offset", "shadow_blur",      "glow_color",         "glow_radius",      "glow_intensity",
    "outline_color", "outline_width", "background_color", "background_padding", "background_radius"};
inline constexpr std::array<std::string_view, 9> kEasingNames{
    "linear", "ease_in", "ease_out", "ease_in_out", "snappy", "overshoot", "anticipate", "hold", "bezier"};
inline constexpr std::array<std::string_view, 3> kEasingPresetNames{"bounce_out", "elastic_out", "back_out"};
inline constexpr std::array<std::string_view, 6> kMaskKindNames{"linear",    "mirror", "circle",
                                                                "rectangle", "heart",  "star"};
inline constexpr std::array<std::string_view, 3> kStabilizeLevelNames{"recommended", "smooth", "max_smooth"};
inline constexpr std::array<std::string_view, 13> kBlendModeNames{
    "normal", "darken",  "multiply",   "color_burn", "lighten",    "screen",   "color_dodge",
    "add",    "overlay", "soft_light", "hard_light", "difference", "exclusion"};
inline constexpr std::array<std::string_view, 3> kAnimationSlotNames{"in", "out", "combo"};
inline constexpr std::array<std::string_view, 4> kAudioRoleNames{"music", "sfx", "voiceover", "extracted"};
inline constexpr std::array<std::string_view, 8> kMarkerColorNames{"teal", "blue",   "purple", "pink",
                                                                   "red",  "orange", "yellow", "green"};
inline constexpr std::array<std::string_view, 6> kCanvasAspectNames{"auto", "16:9", "9:16", "1:1", "4:5", "21:9"};

}  // namespace velmora::ai::wire
