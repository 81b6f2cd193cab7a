#pragma once
// The JSON forms of a clip's looks: blend mode, motion blur, mask, chroma key,
// colour filter, LUT, colour adjustments, animation references, stabilisation
// level and audio role.
//
// Writers put the members in declaration order and leave out the ones at
// their default where the format says so (a constant compared as a float, so
// -0 counts as 0; a keyframed value is always written). Readers take the
// object or the array form, give absent members their defaults and check the
// JSON shape only: catalogue ids and value ranges are the model's validators'
// business. Enumerations are their name strings, or a one-key object holding
// the name with null.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/animation.hpp"
#include "velmora/models/chroma.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/motion_blur.hpp"

namespace velmora::models {

inline constexpr std::array<std::string_view, 13> kBlendModeNames{
    "normal", "darken",  "multiply",   "color_burn", "lighten",    "screen",   "color_dodge",
    "add",    "overlay", "soft_light", "hard_light", "difference", "exclusion"};
inline constexpr std::array<std::string_view, 6> kMaskKindNames{"linear",    "mirror", "circle",
                                                                "rectangle", "heart",  "star"};
inline constexpr std::array<std::string_view, 3> kStabilizeLevelNames{"recommended", "smooth", "max_smooth"};
inline constexpr std::array<std::string_view, 4> kAudioRoleNames{"music", "sfx", "voiceover", "extracted"};

void write_blend_mode(core::json::Writer& w, BlendMode mode);
core::json::Result<BlendMode> read_blend_mode(const core::json::Value& v);

void write_mask_kind(core::json::Writer& w, MaskKind kind);
core::json::Result<MaskKind> read_mask_kind(const core::json::Value& v);

void write_stabilize_level(core::json::Writer& w, StabilizeLevel level);
core::json::Result<StabilizeLevel> read_stabilize_level(const core::json::Value& v);

void write_audio_role(core::json::Writer& w, AudioRole role);
core::json::Result<AudioRole> read_audio_role(const core::json::Value& v);

// {"enabled", "shutter_deg", "samples"}, always all three.
void write_motion_blur(core::json::Writer& w, const MotionBlur& m);
core::json::Result<MotionBlur> read_motion_blur(const core::json::Value& v);

// "kind" always; "feather", "rotation", "roundness" unless the constant 0;
// "center" unless (0, 0); "size" unless (1, 1); "invert" only when true.
void write_mask(core::json::Writer& w, const Mask& m);
core::json::Result<Mask> read_mask(const core::json::Value& v);

// "rgb" as [r, g, b] always; "strength" and "shadow" unless the constant 0.
void write_chroma_key(core::json::Writer& w, const ChromaKey& k);
core::json::Result<ChromaKey> read_chroma_key(const core::json::Value& v);

// "id" / "path" always; "intensity" unless exactly the constant 0.8f.
void write_filter(core::json::Writer& w, const Filter& f);
core::json::Result<Filter> read_filter(const core::json::Value& v);
void write_lut(core::json::Writer& w, const Lut& l);
core::json::Result<Lut> read_lut(const core::json::Value& v);

// Each of the eleven channels unless the constant 0; neutral is {}.
void write_color_adjustments(core::json::Writer& w, const ColorAdjustments& a);
core::json::Result<ColorAdjustments> read_color_adjustments(const core::json::Value& v);

// "id" always; "speed", "intensity", "stagger" unless within 2^-23 of 1, so
// such a value reads back as exactly 1.
void write_animation_ref(core::json::Writer& w, const AnimationRef& a);
core::json::Result<AnimationRef> read_animation_ref(const core::json::Value& v);

}  // namespace velmora::models
