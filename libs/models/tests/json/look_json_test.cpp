#include "json/look_json.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>

#include "json/param_json.hpp"
#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

using json_test::kMismatch;

struct LookCase {
  const char* text;
  std::string outcome;  // the compact text written back, or the message
};

template <typename Read, typename Write>
void check(Read&& read, Write&& write, std::initializer_list<LookCase> cases) {
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_test::reread(c.text, read, write), c.outcome);
  }
}

TEST(LookJson, EnumerationNames) {
  for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
    const auto mode = static_cast<BlendMode>(i);
    EXPECT_EQ(kBlendModeNames[i], blend_mode_id(mode));
    EXPECT_EQ(write_text(mode, write_blend_mode), "\"" + std::string(kBlendModeNames[i]) + "\"");
    json_test::expect_round_trip(mode, read_blend_mode, write_blend_mode);
  }
  EXPECT_EQ(blend_modes().size(), kBlendModeNames.size());
  for (std::size_t i = 0; i < kMaskKindNames.size(); ++i) {
    const auto kind = static_cast<MaskKind>(i);
    EXPECT_EQ(kMaskKindNames[i], mask_kind_id(kind));
    json_test::expect_round_trip(kind, read_mask_kind, write_mask_kind);
  }
  EXPECT_EQ(mask_specs().size(), kMaskKindNames.size());
  for (std::size_t i = 0; i < kStabilizeLevelNames.size(); ++i) {
    const auto level = static_cast<StabilizeLevel>(i);
    EXPECT_EQ(kStabilizeLevelNames[i], stabilize_level_id(level));
    json_test::expect_round_trip(level, read_stabilize_level, write_stabilize_level);
  }
  for (std::size_t i = 0; i < kAudioRoleNames.size(); ++i) {
    const auto role = static_cast<AudioRole>(i);
    EXPECT_EQ(kAudioRoleNames[i], audio_role_id(role));
    json_test::expect_round_trip(role, read_audio_role, write_audio_role);
  }

  check(read_blend_mode, write_blend_mode,
        {
            {R"({"multiply": null})", R"("multiply")"},
            {R"("Normal")",
             "unknown variant `Normal`, expected one of `normal`, `darken`, `multiply`, `color_burn`, `lighten`, "
             "`screen`, `color_dodge`, `add`, `overlay`, `soft_light`, `hard_light`, `difference`, `exclusion`"},
            {R"({"screen": 1})", "invalid type: integer `1`, expected unit variant"},
            {R"({"screen": null, "add": null})", "invalid value: map, expected map with a single key"},
            {"{}", "invalid value: map, expected map with a single key"},
            {"3", "invalid type: integer `3`, expected string or map"},
            {"null", "invalid type: null, expected string or map"},
        });
  check(read_mask_kind, write_mask_kind,
        {
            {R"({"star": null})", R"("star")"},
            {R"("oval")",
             "unknown variant `oval`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`"},
        });
  check(read_stabilize_level, write_stabilize_level,
        {
            {R"("max_smooth")", R"("max_smooth")"},
            {R"({"smooth": null})", R"("smooth")"},
            {R"("maxSmooth")", "unknown variant `maxSmooth`, expected one of `recommended`, `smooth`, `max_smooth`"},
        });
  check(read_audio_role, write_audio_role,
        {
            {R"({"sfx": null})", R"("sfx")"},
            {R"("voice")", "unknown variant `voice`, expected one of `music`, `sfx`, `voiceover`, `extracted`"},
            {R"(["music"])", "invalid type: sequence, expected string or map"},
        });
}

TEST(LookJson, MotionBlur) {
  EXPECT_EQ(write_text(MotionBlur{}, write_motion_blur, core::json::Layout::Pretty),
            "{\n  \"enabled\": false,\n  \"shutter_deg\": 180.0,\n  \"samples\": 8\n}");
  check(read_motion_blur, write_motion_blur,
        {
            {"{}", R"({"enabled":false,"shutter_deg":180.0,"samples":8})"},
            {R"({"enabled": true})", R"({"enabled":true,"shutter_deg":180.0,"samples":8})"},
            {R"({"shutter_deg": 90})", R"({"enabled":false,"shutter_deg":90.0,"samples":8})"},
            // Ranges are the validator's: 100 samples read unchanged.
            {R"({"samples": 100, "shutter_deg": -5})", R"({"enabled":false,"shutter_deg":-5.0,"samples":100})"},
            {"[true]", R"({"enabled":true,"shutter_deg":180.0,"samples":8})"},
            {"[true, 90, 4]", R"({"enabled":true,"shutter_deg":90.0,"samples":4})"},
            {"[true, 90, 4, 1]", "invalid length 4, expected fewer elements in array"},
            {R"({"samples": 8.0})", "invalid type: floating point `8.0`, expected u32"},
            {R"({"samples": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
            {R"({"samples": -1})", "invalid value: integer `-1`, expected u32"},
            {R"({"enabled": null})", "invalid type: null, expected a boolean"},
            {R"({"enabled": "true"})", R"(invalid type: string "true", expected a boolean)"},
            {R"({"shutter_deg": 1e39})", "invalid value: floating point `1e+39`, expected f32"},
            {R"({"shutter_deg": null})", "invalid type: null, expected f32"},
            {"null", "invalid type: null, expected struct MotionBlur"},
        });
  json_test::expect_round_trip(MotionBlur{true, 359.5F, 32}, read_motion_blur, write_motion_blur);
}

TEST(LookJson, Mask) {
  check(read_mask, write_mask,
        {
            {R"({"kind": "circle"})", R"({"kind":"circle"})"},
            {R"({"kind": "circle", "invert": false, "feather": -0.0, "center": [0, -0.0], "size": [1, 1]})",
             R"({"kind":"circle"})"},
            {R"({"kind": {"star": null}, "invert": true, "size": [2, 3], "note": 1})",
             R"({"kind":"star","size":[2.0,3.0],"invert":true})"},
            {R"({"kind": "heart", "feather": {"kf": [[0, 0]]}})",
             R"({"kind":"heart","feather":{"kf":[{"t":0,"v":0.0}]}})"},
            {R"(["rectangle", 0.1, [0.5, 0], [1, 1], 45, 0.2, true])",
             R"({"kind":"rectangle","feather":0.1,"center":[0.5,0.0],"rotation":45.0,"roundness":0.2,"invert":true})"},
            {R"(["linear"])", R"({"kind":"linear"})"},
            {"[]", "invalid length 0, expected struct Mask with 7 elements"},
            {R"({"feather": 2})", "missing field `kind`"},
            {R"({"kind": "Circle"})",
             "unknown variant `Circle`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`"},
            {R"({"kind": "circle", "invert": 1})", "invalid type: integer `1`, expected a boolean"},
            {R"({"kind": "circle", "center": [1]})", kMismatch},
            {R"({"kind": "circle", "rotation": null})", kMismatch},
            {"5", "invalid type: integer `5`, expected struct Mask"},
        });
  auto m = read_mask(parse(R"({"kind": "circle"})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, Mask(MaskKind::Circle));

  Mask full(MaskKind::Mirror);
  full.feather = Param<float>::keyframed({{0, 0.0F, {}, std::nullopt}});
  full.center = Param<Vec2>::constant({-0.25F, 9.0F});
  full.size = Param<Vec2>::keyframed({{0, {1.0F, 1.0F}, Easing::ease_in(), std::nullopt}});
  full.rotation = Param<float>::constant(-3600.0F);
  full.roundness = Param<float>::constant(1.0F);
  full.invert = true;
  json_test::expect_round_trip(full, read_mask, write_mask);
  json_test::expect_round_trip(Mask(MaskKind::Heart), read_mask, write_mask);
}

TEST(LookJson, ChromaKey) {
  check(read_chroma_key, write_chroma_key,
        {
            {R"({"rgb": [0, 255, 0]})", R"({"rgb":[0,255,0]})"},
            {R"({"rgb": [1, 2, 3], "strength": 0.4, "shadow": {"kf": [[0, 1]]}})",
             R"({"rgb":[1,2,3],"strength":0.4,"shadow":{"kf":[{"t":0,"v":1.0}]}})"},
            {"[[1, 2, 3], 0.4]", R"({"rgb":[1,2,3],"strength":0.4})"},
            {R"({"strength": 0.5})", "missing field `rgb`"},
            {R"({"rgb": [0, 255, 0, 0]})", "invalid length 4, expected an array of length 3"},
            {R"({"rgb": [0, 256, 0]})", "invalid value: integer `256`, expected u8"},
            {R"({"rgb": [0, 255.0, 0]})", "invalid type: floating point `255.0`, expected u8"},
            {R"({"rgb": "green"})", R"(invalid type: string "green", expected an array of length 3)"},
            {R"({"rgb": [0, 0, 0], "strength": "x"})", kMismatch},
            {"[]", "invalid length 0, expected struct ChromaKey with 3 elements"},
        });
  auto k = read_chroma_key(parse(R"({"rgb": [0, 255, 0]})"));
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, ChromaKey({0, 255, 0}));
  ChromaKey full({9, 8, 7});
  full.strength = Param<float>::constant(0.5F);
  full.shadow = Param<float>::keyframed({{1, 0.2F, Easing::hold(), std::nullopt}});
  json_test::expect_round_trip(full, read_chroma_key, write_chroma_key);
}

TEST(LookJson, FilterAndLut) {
  check(read_filter, write_filter,
        {
            {R"({"id": "warm"})", R"({"id":"warm"})"},
            {R"({"id": "warm", "strength": 1})", R"({"id":"warm"})"},
            {R"({"id": "warm", "intensity": 0.8})", R"({"id":"warm"})"},
            {R"({"id": "warm", "intensity": 0.81})", R"({"id":"warm","intensity":0.81})"},
            {R"({"id": "no-such-filter", "intensity": 7})", R"({"id":"no-such-filter","intensity":7.0})"},
            {R"({"id": "warm", "intensity": {"kf": [[0, 0.8]]}})",
             R"({"id":"warm","intensity":{"kf":[{"t":0,"v":0.8}]}})"},
            {R"(["warm"])", R"({"id":"warm"})"},
            {"[]", "invalid length 0, expected struct Filter with 2 elements"},
            {R"(["warm", 0.5, 1])", "invalid length 3, expected fewer elements in array"},
            {R"({"id": 5})", "invalid type: integer `5`, expected a string"},
            {R"({"intensity": 0.5})", "missing field `id`"},
            {R"("warm")", R"(invalid type: string "warm", expected struct Filter)"},
        });
  check(read_lut, write_lut,
        {
            {R"({"path": "/looks/a.cube"})", R"({"path":"/looks/a.cube"})"},
            {R"({"path": "", "intensity": 0})", R"({"path":"","intensity":0.0})"},
            {R"({"intensity": 0.5})", "missing field `path`"},
            {"null", "invalid type: null, expected struct Lut"},
        });
  auto f = read_filter(parse(R"({"id": "warm"})"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->intensity, Param<float>::constant(0.8F));
  json_test::expect_round_trip(Filter{"vivid", Param<float>::constant(0.25F)}, read_filter, write_filter);
  json_test::expect_round_trip(Lut{"/tmp/é.cube", Param<float>::constant(0.8F)}, read_lut, write_lut);
}

TEST(LookJson, ColorAdjustments) {
  check(read_color_adjustments, write_color_adjustments,
        {
            {"{}", "{}"},
            {R"({"contrast": 0.2})", R"({"contrast":0.2})"},
            {R"({"hue": -0.0, "tint": 0})", "{}"},
            {R"({"vignette": {"kf": [[0, 0]]}})", R"({"vignette":{"kf":[{"t":0,"v":0.0}]}})"},
            // Written in channel order whatever order the file gives.
            {R"({"vignette": 11, "tint": 6, "brightness": 1, "sharpness": 10, "hue": 7, "contrast": 2,
                 "shadows": 9, "exposure": 4, "highlights": 8, "saturation": 3, "temperature": 5})",
             R"({"brightness":1.0,"contrast":2.0,"saturation":3.0,"exposure":4.0,"temperature":5.0,"tint":6.0,)"
             R"("hue":7.0,"highlights":8.0,"shadows":9.0,"sharpness":10.0,"vignette":11.0})"},
            {"[0, 0.2]", R"({"contrast":0.2})"},
            {"[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]", "invalid length 12, expected fewer elements in array"},
            {R"({"brightness": null})", kMismatch},
            {R"("neutral")", R"(invalid type: string "neutral", expected struct ColorAdjustments)"},
        });
  ColorAdjustments a;
  a.exposure = Param<float>::constant(-1.0F);
  a.sharpness = Param<float>::keyframed({{0, 0.0F, {}, std::nullopt}, {3, 1.0F, Easing::ease_out(), std::nullopt}});
  json_test::expect_round_trip(a, read_color_adjustments, write_color_adjustments);
}

TEST(LookJson, AnimationRef) {
  check(read_animation_ref, write_animation_ref,
        {
            {R"({"id": "fade_in"})", R"({"id":"fade_in"})"},
            {R"({"id": "x", "stagger": 0})", R"({"id":"x","stagger":0.0})"},
            {R"(["fade_in", 2])", R"({"id":"fade_in","speed":2.0})"},
            // Within one f32 step of 1 is 1; the step itself is not.
            {R"({"id": "x", "speed": 0.99999994})", R"({"id":"x"})"},
            {R"({"id": "x", "intensity": 1.0000001})", R"({"id":"x","intensity":1.0000001})"},
            {R"({"speed": 2})", "missing field `id`"},
            {R"({"id": "x", "speed": "fast"})", R"(invalid type: string "fast", expected f32)"},
            {R"({"id": "x", "speed": {"kf": []}})", "invalid type: map, expected f32"},
            {"[]", "invalid length 0, expected struct AnimationRef with 4 elements"},
        });
  auto a = read_animation_ref(parse(R"({"id": "fade_in"})"));
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, (AnimationRef{"fade_in", 1.0F, 1.0F, 1.0F}));
  json_test::expect_round_trip(AnimationRef{"typewriter", 0.5F, 2.0F, 0.0F}, read_animation_ref, write_animation_ref);

  // A value a step away from 1 is not written and so reads back as 1.
  const AnimationRef near{"x", 0.99999994F, 1.0F, 1.0F};
  auto back = read_animation_ref(parse(write_text(near, write_animation_ref)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->speed, 1.0F);

  EXPECT_EQ(write_text(AnimationRef{"x", std::numeric_limits<float>::quiet_NaN(), 1.0F, 1.0F}, write_animation_ref),
            "write failed: cannot write the non-finite number NaN as JSON (at $.speed)");
}

}  // namespace
}  // namespace velmora::models
