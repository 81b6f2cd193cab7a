// Reading tool-call arguments: accepted shapes, absence, and the exact texts
// that go back to the model.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tool_test_support.hpp"

namespace velmora::ai::wire {
namespace {

using testing::call;

struct Accepted {
  std::string_view tool;
  std::string_view arguments;
  WireCommandVariant expected;
};

TEST(EditToolReading, AcceptedArgumentsReadIntoTheirRecords) {
  using namespace timeline;
  using namespace look;
  using namespace params;
  const std::vector<Accepted> cases = {
      {"split_clip", R"({"clip": 4, "at": 2.5})", SplitClip{4, 2.5}},
      {"split_clip", R"({"at": 2, "clip": 4, "note": {"x": [1]}})", SplitClip{4, 2.0}},
      {"split_clip", "[4, 2.5]", SplitClip{4, 2.5}},
      {"split_clip", R"({"clip": 18446744073709551615, "at": -1})",
       SplitClip{std::numeric_limits<std::uint64_t>::max(), -1.0}},
      {"shift_clips", R"({"track": 2, "from": 0, "delta": -1.5})", ShiftClips{2, 0.0, -1.5}},
      {"ripple_insert", "[9, 3, 0, 2.5, 10]", RippleInsert{9, 3, 0.0, 2.5, 10.0}},
      {"link_clips", R"({"clips": []})", LinkClips{{}}},
      {"link_clips", R"({"clips": [1, 1]})", LinkClips{{1, 1}}},
      {"link_clips", "[[1, 2]]", LinkClips{{1, 2}}},
      {"unlink_clips", R"({"clips": []})", UnlinkClips{{}}},
      {"add_marker", R"({"at": 3})", AddMarker{3.0, std::nullopt, std::nullopt}},
      {"add_marker", R"({"at": 3, "name": null, "color": null})", AddMarker{3.0, std::nullopt, std::nullopt}},
      {"add_marker", "[3]", AddMarker{3.0, std::nullopt, std::nullopt}},
      {"add_marker", R"([3, "Drop"])", AddMarker{3.0, "Drop", std::nullopt}},
      {"add_marker", R"([3, null, "red"])", AddMarker{3.0, std::nullopt, WireMarkerColor::Red}},
      {"add_marker", R"({"at": 3, "color": {"teal": null}})", AddMarker{3.0, std::nullopt, WireMarkerColor::Teal}},
      {"set_marker", R"({"marker": 2, "name": ""})", SetMarker{2, std::nullopt, "", std::nullopt}},
      {"set_canvas", "{}", SetCanvas{}},
      {"set_canvas", "[]", SetCanvas{}},
      {"set_canvas", R"({"aspect": "16:9", "background": [0, 0, 0]})",
       SetCanvas{WireCanvasAspect::Wide16x9, Rgb8{0, 0, 0}}},
      {"set_canvas", "[null, [0, 0, 0]]", SetCanvas{std::nullopt, Rgb8{0, 0, 0}}},
      {"add_track", R"({"kind": "video", "name": "V2"})", AddTrack{WireTrackKind::Video, "V2", std::nullopt}},
      {"add_track", R"(["audio", "Music"])", AddTrack{WireTrackKind::Audio, "Music", std::nullopt}},
      {"add_track", R"(["sticker", "S", 4294967295])", AddTrack{WireTrackKind::Sticker, "S", 4294967295u}},
      {"add_clip", R"({"track": 1, "media": 2, "source_start": 0, "source_duration": 1.5, "start": 2, "x": 1})",
       AddClip{1, 2, 0.0, 1.5, 2.0}},
      {"add_generated", R"({"track": 3, "generator": {"content": "Hello", "type": "text"}, "start": 0, "duration": 2})",
       AddGenerated{3, {WireGenerator::Text{"Hello"}}, 0.0, 2.0}},
      {"add_generated", R"([3, ["text", "Hello"], 0, 2])", AddGenerated{3, {WireGenerator::Text{"Hello"}}, 0.0, 2.0}},
      {"set_generator", R"({"clip": 1, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}})",
       SetGenerator{1, {WireGenerator::Solid{{0, 0, 0, 255}}}}},
      {"set_generator",
       R"({"clip": 1, "generator": {"type": "shape", "shape": {"rectangle": null}, "rgba": [0, 0, 255, 128],
           "width": 400, "height": 200}})",
       SetGenerator{1, {WireGenerator::Shape{WireShape::Rectangle, {0, 0, 255, 128}, 400.0f, 200.0f}}}},
      {"set_generator", R"({"clip": 1, "generator": ["shape", "ellipse", [255, 0, 0, 255]]})",
       SetGenerator{1, {WireGenerator::Shape{WireShape::Ellipse, {255, 0, 0, 255}, std::nullopt, std::nullopt}}}},
      {"set_generator", R"({"clip": 1, "generator": {"type": "text", "content": "Hi", "color": "red"}})",
       SetGenerator{1, {WireGenerator::Text{"Hi"}}}},
      {"set_clip_transform", "[7]", SetClipTransform{7}},
      {"set_clip_transform", "[7, 0.25]", SetClipTransform{7, 0.25}},
      {"set_clip_transform", R"({"clip": 7, "scale": 2})",
       SetClipTransform{7, {}, {}, {}, {}, WireScale{WireScale::Uniform{2.0}}}},
      {"set_clip_transform", R"({"clip": 7, "scale": [1.2, 0.8], "opacity": null})",
       SetClipTransform{7, {}, {}, {}, {}, WireScale{WireScale::Axes{1.2, 0.8}}}},
      {"set_clip_speed", R"({"clip": 7, "speed": null, "reversed": null, "Speed": 2})", SetClipSpeed{7}},
      {"set_effect_param", R"({"clip": 7, "index": 0, "param": "radius"})", SetEffectParam{7, 0, "radius"}},
      {"set_speed_curve", R"({"clip": 7, "preset": "whatever"})", SetSpeedCurve{7, "whatever"}},
      {"set_transition", R"({"clip": 7, "seconds": -1})", SetTransition{7, -1.0}},
      {"set_param_keyframe", R"({"clip": 4, "param": "opacity", "at": 2, "value": 0.5})",
       SetParamKeyframe{4, {WireClipParam::Unit::Opacity}, 2.0, 0.5}},
      {"set_param_keyframe", R"([4, "opacity", 1.5])", SetParamKeyframe{4, {WireClipParam::Unit::Opacity}, 1.5}},
      {"set_param_keyframe",
       R"({"clip": 4, "param": {"effect": {"index": 0, "param": "radius", "note": 1}}, "at": 1,
           "easing": {"bezier": {"points": [0.25, 0.1, 0.25, 1]}}})",
       SetParamKeyframe{4,
                        {WireClipParam::Effect{0, "radius"}},
                        1.0,
                        {},
                        {},
                        {},
                        {},
                        WireEasing{WireEasing::Kind::Bezier, {0.25f, 0.1f, 0.25f, 1.0f}}}},
      {"set_param_keyframe", R"({"clip": 4, "param": {"position": null}, "at": 1, "easing": "hold"})",
       SetParamKeyframe{4, {WireClipParam::Unit::Position}, 1.0, {}, {}, {}, {}, WireEasing{WireEasing::Kind::Hold}}},
      {"set_param_constant", R"([4, "opacity"])", SetParamConstant{4, {WireClipParam::Unit::Opacity}}},
      {"set_param_constant", R"({"clip": 4, "param": {"look": {"param": "adjust_contrast"}}, "value": 0.2})",
       SetParamConstant{4, {WireClipParam::Look{WireLookParam::AdjustContrast}}, 0.2}},
      {"apply_easing_preset", R"({"clip": 4, "param": {"style": {"param": "glow_radius"}}, "from_tick": 1,
           "preset": "back_out"})",
       ApplyEasingPreset{4, {WireClipParam::Style{WireStyleParam::GlowRadius}}, 1.0, WireEasingPreset::BackOut}},
      {"set_clip_stabilize", R"({"clip": 7})", SetClipStabilize{7}},
      {"set_clip_stabilize", "[7, null]", SetClipStabilize{7}},
      {"set_clip_stabilize", R"({"clip": 7, "level": {"max_smooth": null}})",
       SetClipStabilize{7, WireStabilizeLevel::MaxSmooth}},
      {"set_clip_mask", R"({"clip": 3, "mask": {"kind": "star", "opacity": 1}})",
       SetClipMask{3, WireMask{WireMaskKind::Star}}},
      {"set_clip_mask", R"({"clip": 3, "mask": ["circle", 0.1]})", SetClipMask{3, WireMask{WireMaskKind::Circle, 0.1}}},
      {"set_layer_styles", R"({"clip": 2, "styles": {}})", SetClipLayerStyles{2, {}}},
      {"set_layer_styles", R"({"clip": 2, "styles": []})", SetClipLayerStyles{2, {}}},
      {"set_layer_styles", R"({"clip": 2, "styles": {"glow": null}})", SetClipLayerStyles{2, {}}},
      {"set_layer_styles", R"({"clip": 2, "styles": [null, {"rgba": [0, 0, 0, 255], "radius": 8, "intensity": 1}]})",
       SetClipLayerStyles{2, {std::nullopt, WireLayerGlow{{0, 0, 0, 255}, 8.0f, 1.0f}}}},
      {"set_layer_styles", R"({"clip": 3, "styles": {"outline": [[255, 255, 255, 255], 2]}})",
       SetClipLayerStyles{3, {std::nullopt, std::nullopt, WireLayerOutline{{255, 255, 255, 255}, 2.0f}}}},
      {"set_motion_blur", "[4, true]", SetMotionBlur{4, true}},
      {"set_clip_animation", R"({"clip": 9, "slot": "in"})", SetClipAnimation{9, WireAnimationSlot::In}},
      {"set_clip_animation", R"([9, "out", null])", SetClipAnimation{9, WireAnimationSlot::Out}},
      {"set_clip_animation", R"({"clip": 9, "slot": "in", "speed": 1e39})",
       SetClipAnimation{9, WireAnimationSlot::In, std::nullopt, std::numeric_limits<float>::infinity()}},
      {"set_clip_animation", R"({"clip": 9, "slot": "in", "speed": -1e39, "stagger": 3.4028235e38})",
       SetClipAnimation{9, WireAnimationSlot::In, std::nullopt, -std::numeric_limits<float>::infinity(), std::nullopt,
                        std::numeric_limits<float>::max()}},
      // Just above the largest float: below the midpoint to infinity it rounds down, from it up.
      {"set_clip_animation", R"({"clip": 9, "slot": "in", "speed": 3.40282356e38, "intensity": 3.4028236e38})",
       SetClipAnimation{9, WireAnimationSlot::In, std::nullopt, std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::infinity()}},
      {"set_clip_animation", R"({"clip": 9, "slot": "in", "speed": 0.1})",
       SetClipAnimation{9, WireAnimationSlot::In, std::nullopt, 0.1f}},
      {"set_clip_adjustments", R"({"clip": 9, "brightness": null, "contrast": 0.2, "gamma": 1})",
       SetClipAdjustments{9, std::nullopt, 0.2}},
      {"set_clip_adjustments", "[9]", SetClipAdjustments{9}},
      {"set_clip_filter", R"({"clip": 1, "filter": {"id": "vivid"}})", SetClipFilter{1, WireFilter{"vivid"}}},
      {"set_clip_chroma", R"({"clip": 1, "chroma": {"rgb": [0, 255, 0], "strength": 0.5}})",
       SetClipChroma{1, WireChromaKey{{0, 255, 0}, 0.5}}},
      {"set_audio_role", R"({"clip": 5, "role": "music", "volume": 2})", SetAudioRole{5, WireAudioRole::Music}},
      {"set_audio_role", R"({"clip": 9, "role": {"sfx": null}})", SetAudioRole{9, WireAudioRole::Sfx}},
      {"set_clip_blend_mode", R"({"clip": 7, "mode": {"screen": null}})", SetClipBlendMode{7, WireBlendMode::Screen}},
      // Every other tool once in its named form, each field given a distinct value.
      {"extract_audio", R"({"clip": 1, "track": 2})", ExtractAudio{1, 2}},
      {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 3.5})", DuplicateClip{1, 2, 3.5}},
      {"set_clip_crop", R"({"clip": 1, "left": 0.1, "top": 0.2, "right": 0.3, "bottom": 0.4, "flip_h": true,
           "flip_v": false})",
       SetClipCrop{1, 0.1, 0.2, 0.3, 0.4, true, false}},
      {"set_clip_transform", R"({"clip": 1, "position_x": 0.1, "position_y": 0.2, "anchor_x": 0.3, "anchor_y": 0.4,
           "rotation": 5, "opacity": 0.6})",
       SetClipTransform{1, 0.1, 0.2, 0.3, 0.4, std::nullopt, 5.0, 0.6}},
      {"add_effect", R"({"clip": 1, "effect": "vignette"})", AddEffect{1, "vignette"}},
      {"remove_effect", R"({"clip": 1, "index": 2})", RemoveEffect{1, 2}},
      {"move_effect", R"({"clip": 1, "from_index": 2, "to_index": 3})", MoveEffect{1, 2, 3}},
      {"set_effect_param", R"({"clip": 1, "index": 2, "param": "offset", "value": 1, "position": [3, 4],
           "rgba": [5, 6, 7, 8]})",
       SetEffectParam{1, 2, "offset", 1.0, Pair{3, 4}, Rgba8{5, 6, 7, 8}}},
      {"add_transition", R"({"clip": 1, "transition": "crossfade"})", AddTransition{1, "crossfade"}},
      {"remove_transition", R"({"clip": 1})", RemoveTransition{1}},
      {"remove_param_keyframe", R"({"clip": 1, "param": {"text": {"param": "shadow_color"}}, "at": 2})",
       RemoveParamKeyframe{1, {WireClipParam::Text{WireTextParam::ShadowColor}}, 2.0}},
      {"set_param_keyframe", R"({"clip": 1, "param": "position", "at": 2, "position": [0.1, 0.2], "rgba": [1, 2, 3, 4],
           "rect": [0, 0, 1, 1], "tangent_out": [0.3, 0.4], "tangent_in": [0.5, 0.6]})",
       SetParamKeyframe{1,
                        {WireClipParam::Unit::Position},
                        2.0,
                        std::nullopt,
                        Pair{0.1, 0.2},
                        Rgba8{1, 2, 3, 4},
                        Rect{0, 0, 1, 1},
                        std::nullopt,
                        Pair{0.3, 0.4},
                        Pair{0.5, 0.6}}},
      {"set_clip_speed", R"({"clip": 1, "speed": 2, "reversed": true})", SetClipSpeed{1, 2.0, true}},
      {"set_clip_pitch", R"({"clip": 1, "preserve_pitch": false})", SetClipPitch{1, false}},
      {"set_clip_audio", R"({"clip": 1, "volume": 0.5, "fade_in": 1, "fade_out": 2})", SetClipAudio{1, 0.5, 1.0, 2.0}},
      {"set_denoise", R"({"clip": 1, "denoise": true})", SetDenoise{1, true}},
      {"set_clip_mask",
       R"({"clip": 1, "mask": {"kind": "rectangle", "feather": 0.1, "invert": true, "center": [0.2, 0.3],
           "size": [0.4, 0.5], "rotation": 6, "roundness": 0.7}})",
       SetClipMask{1, WireMask{WireMaskKind::Rectangle, 0.1, true, Point{0.2f, 0.3f}, Point{0.4f, 0.5f}, 6.0f, 0.7f}}},
      {"set_clip_chroma", R"({"clip": 1, "chroma": {"rgb": [1, 2, 3], "strength": 0.4, "shadow": 0.5}})",
       SetClipChroma{1, WireChromaKey{{1, 2, 3}, 0.4, 0.5}}},
      {"set_clip_filter", R"({"clip": 1, "filter": {"id": "noir", "intensity": 0.8}})",
       SetClipFilter{1, WireFilter{"noir", 0.8}}},
      {"set_motion_blur", R"({"clip": 1, "enabled": true, "shutter_deg": 90, "samples": 4})",
       SetMotionBlur{1, true, 90.0f, 4u}},
      {"set_layer_styles", R"({"clip": 1, "styles": {"shadow": {"rgba": [1, 2, 3, 4], "offset": [5, 6], "blur": 7},
           "glow": {"rgba": [8, 9, 10, 11], "radius": 12, "intensity": 1.5},
           "outline": {"rgba": [13, 14, 15, 16], "width": 2},
           "background": {"rgba": [17, 18, 19, 20], "padding": 3, "radius": 4}}})",
       SetClipLayerStyles{1,
                          {WireLayerShadow{{1, 2, 3, 4}, {5, 6}, 7}, WireLayerGlow{{8, 9, 10, 11}, 12, 1.5f},
                           WireLayerOutline{{13, 14, 15, 16}, 2}, WireLayerBackground{{17, 18, 19, 20}, 3, 4}}}},
      {"set_clip_adjustments", R"({"clip": 1, "brightness": 0.1, "contrast": 0.2, "saturation": 0.3, "exposure": 0.4,
           "temperature": 0.5, "tint": 0.6, "hue": 0.7, "highlights": 0.8, "shadows": 0.9, "sharpness": 1,
           "vignette": 0.05})",
       SetClipAdjustments{1, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0.05}},
      {"set_clip_animation", R"({"clip": 1, "slot": "combo", "animation": "pulse", "speed": 2, "intensity": 0.5,
           "stagger": 1.5})",
       SetClipAnimation{1, WireAnimationSlot::Combo, "pulse", 2.0f, 0.5f, 1.5f}},
      {"trim_clip", R"({"clip": 1, "start": 2, "duration": 3})", TrimClip{1, 2.0, 3.0}},
      {"move_clip", R"({"clip": 1, "to_track": 2, "start": 3})", MoveClip{1, 2, 3.0}},
      {"remove_clip", R"({"clip": 1})", RemoveClip{1}},
      {"remove_track", R"({"track": 1})", RemoveTrack{1}},
      {"set_track_enabled", R"({"track": 1, "enabled": false})", SetTrackEnabled{1, false}},
      {"set_track_muted", R"({"track": 1, "muted": true})", SetTrackMuted{1, true}},
      {"set_track_locked", R"({"track": 1, "locked": true})", SetTrackLocked{1, true}},
      {"ripple_delete", R"({"clip": 1})", RippleDelete{1}},
      {"ripple_insert", R"({"track": 1, "media": 2, "source_start": 3, "source_duration": 4, "at": 5})",
       RippleInsert{1, 2, 3.0, 4.0, 5.0}},
      {"remove_marker", R"({"marker": 1})", RemoveMarker{1}},
      {"set_marker", R"({"marker": 1, "at": 2, "name": "n", "color": "green"})",
       SetMarker{1, 2.0, "n", WireMarkerColor::Green}},
      {"add_track", R"({"kind": "text", "name": "T", "index": 0})", AddTrack{WireTrackKind::Text, "T", 0u}},
  };
  std::set<std::string_view> covered;
  for (const auto& c : cases) covered.insert(c.tool);
  EXPECT_EQ(covered.size(), kEditToolCount);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    const auto got = call(c.tool, c.arguments);
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->value.index(), c.expected.index());
    EXPECT_TRUE(got->value == c.expected);
    EXPECT_EQ(got->tool_name(), c.tool);
  }
}

struct Refused {
  std::string_view tool;
  std::string_view arguments;
  std::string_view error;  // the reader's text, after "invalid arguments for <tool>: "
};

TEST(EditToolReading, RefusedArgumentsGiveTheExactText) {
  const std::vector<Refused> cases = {
      // kinds of values
      {"split_clip", R"({"clip": "4", "at": 2.5})", R"(invalid type: string "4", expected u64)"},
      {"split_clip", R"({"clip": 4.0, "at": 2.5})", "invalid type: floating point `4.0`, expected u64"},
      {"split_clip", R"({"clip": -1, "at": 2.5})", "invalid value: integer `-1`, expected u64"},
      {"split_clip", R"({"clip": 1e16, "at": 0})", "invalid type: floating point `1e+16`, expected u64"},
      {"split_clip", R"({"clip": 7, "at": true})", "invalid type: boolean `true`, expected f64"},
      {"split_clip", R"({"clip": null, "at": 1})", "invalid type: null, expected u64"},
      // order of problems
      {"split_clip", "{}", "missing field `clip`"},
      {"split_clip", R"({"clip": 4})", "missing field `at`"},
      {"split_clip", R"({"Clip": 4, "at": 1})", "missing field `clip`"},
      {"split_clip", R"({"clip": "x", "at": "y"})", R"(invalid type: string "y", expected f64)"},
      {"split_clip", R"({"at": "y"})", R"(invalid type: string "y", expected f64)"},
      // array form
      {"split_clip", "[4]", "invalid length 1, expected struct SplitClip with 2 elements"},
      {"split_clip", "[]", "invalid length 0, expected struct SplitClip with 2 elements"},
      {"split_clip", "[4, 2.5, 0]", "invalid length 3, expected fewer elements in array"},
      {"remove_clip", "[]", "invalid length 0, expected struct RemoveClip with 1 element"},
      {"remove_transition", "[]", "invalid length 0, expected struct RemoveTransition with 1 element"},
      {"ripple_insert", "[9, 3, 0, 2.5]", "invalid length 4, expected struct RippleInsert with 5 elements"},
      {"ripple_insert", R"({"track": 1, "at": 2})", "missing field `media`"},
      {"add_marker", "[]", "invalid length 0, expected struct AddMarker with 3 elements"},
      {"set_marker", "[]", "invalid length 0, expected struct SetMarker with 4 elements"},
      {"set_canvas", "[null, null, null]", "invalid length 3, expected fewer elements in array"},
      {"set_clip_transform", "[]", "invalid length 0, expected struct SetClipTransform with 8 elements"},
      {"set_clip_pitch", "[7]", "invalid length 1, expected struct SetClipPitch with 2 elements"},
      {"set_clip_pitch", R"({"clip": 7})", "missing field `preserve_pitch`"},
      {"set_param_keyframe", R"([4, "opacity"])",
       "invalid length 2, expected struct SetParamKeyframe with 10 elements"},
      {"set_clip_stabilize", "[7]", "invalid length 1, expected struct SetClipStabilize with 2 elements"},
      {"set_clip_mask", "[7]", "invalid length 1, expected struct SetClipMask with 2 elements"},
      {"set_clip_animation", R"([9, "in"])", "invalid length 2, expected struct SetClipAnimation with 6 elements"},
      {"set_audio_role", "[5]", "invalid length 1, expected struct SetAudioRole with 2 elements"},
      {"add_track", R"(["audio"])", "invalid length 1, expected struct AddTrack with 3 elements"},
      {"set_layer_styles", R"({"clip": 3, "styles": {"outline": [[255, 255, 255, 255]]}})",
       "invalid length 1, expected struct WireLayerOutline with 2 elements"},
      // whole arguments of the wrong kind
      {"split_clip", "null", "invalid type: null, expected struct SplitClip"},
      {"split_clip", "true", "invalid type: boolean `true`, expected struct SplitClip"},
      {"split_clip", "7", "invalid type: integer `7`, expected struct SplitClip"},
      {"split_clip", R"("{\"clip\": 4, \"at\": 1}")",
       R"(invalid type: string "{\"clip\": 4, \"at\": 1}", expected struct SplitClip)"},
      {"set_motion_blur", R"("on")", R"(invalid type: string "on", expected struct SetMotionBlur)"},
      {"add_track", "null", "invalid type: null, expected struct AddTrack"},
      {"set_denoise", "2.5", "invalid type: floating point `2.5`, expected struct SetDenoise"},
      // flags, texts, lists, bytes, fixed arrays
      {"set_track_muted", R"({"track": 2, "muted": 1})", "invalid type: integer `1`, expected a boolean"},
      {"set_track_muted", R"({"track": 2, "muted": "true"})", R"(invalid type: string "true", expected a boolean)"},
      {"add_marker", R"({"at": 3, "name": 5})", "invalid type: integer `5`, expected a string"},
      {"link_clips", R"({"clips": [1, "2"]})", R"(invalid type: string "2", expected u64)"},
      {"link_clips", R"({"clips": 5})", "invalid type: integer `5`, expected a sequence"},
      {"link_clips", "[1, 2]", "invalid type: integer `1`, expected a sequence"},
      {"link_clips", "[]", "invalid length 0, expected struct LinkClips with 1 element"},
      {"set_canvas", R"({"background": [255, 0]})", "invalid length 2, expected an array of length 3"},
      {"set_canvas", R"({"background": [255, 0, 0, 0]})", "invalid length 4, expected fewer elements in array"},
      {"set_canvas", R"({"background": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
      {"set_canvas", R"({"background": [-1, 0, 0]})", "invalid value: integer `-1`, expected u8"},
      {"set_canvas", R"({"background": [0.5, 0, 0]})", "invalid type: floating point `0.5`, expected u8"},
      {"set_canvas", R"({"background": "ff0000"})", R"(invalid type: string "ff0000", expected an array of length 3)"},
      {"remove_effect", R"({"clip": 7, "index": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {"set_motion_blur", R"({"clip": 4, "enabled": true, "samples": 8.0})",
       "invalid type: floating point `8.0`, expected u32"},
      {"set_effect_param", R"({"clip": 7, "index": 0, "param": "shadow_color", "rgba": [255, 0, 0]})",
       "invalid length 3, expected an array of length 4"},
      {"set_clip_mask", R"({"clip": 3, "mask": {"kind": "circle", "center": [0.5]}})",
       "invalid length 1, expected an array of length 2"},
      {"set_clip_chroma", R"({"clip": 1, "chroma": {"rgb": [0, 255, 0, 255]}})",
       "invalid length 4, expected fewer elements in array"},
      {"set_clip_speed", R"({"clip": 7, "speed": "2"})", R"(invalid type: string "2", expected f64)"},
      {"set_clip_animation", R"({"clip": 9, "slot": "in", "speed": "fast"})",
       R"(invalid type: string "fast", expected f32)"},
      // enumerations
      {"add_marker", R"({"at": 3, "color": "Teal"})",
       "unknown variant `Teal`, expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, `yellow`, `green`"},
      {"add_marker", R"({"at": 3, "color": {"teal": 1}})", "invalid type: integer `1`, expected unit"},
      {"add_marker", R"({"at": 3, "color": {}})", "invalid value: map, expected map with a single key"},
      {"add_marker", R"({"at": 3, "color": {"teal": null, "red": null}})",
       "invalid value: map, expected map with a single key"},
      {"add_marker", R"({"at": 3, "color": 2})", "invalid type: integer `2`, expected string or map"},
      {"set_canvas", R"({"aspect": "16x9"})",
       "unknown variant `16x9`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
      {"add_track", R"({"kind": "Video", "name": "V2"})",
       "unknown variant `Video`, expected one of `video`, `audio`, `text`, `sticker`"},
      {"set_clip_stabilize", R"({"clip": 7, "level": "Smooth"})",
       "unknown variant `Smooth`, expected one of `recommended`, `smooth`, `max_smooth`"},
      {"set_clip_mask", R"({"clip": 3, "mask": {"kind": "oval"}})",
       "unknown variant `oval`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`"},
      {"set_clip_blend_mode", R"({"clip": 4, "mode": "Overlay"})",
       "unknown variant `Overlay`, expected one of `normal`, `darken`, `multiply`, `color_burn`, `lighten`, `screen`, "
       "`color_dodge`, `add`, `overlay`, `soft_light`, `hard_light`, `difference`, `exclusion`"},
      {"set_clip_animation", R"({"clip": 9, "slot": "entrance"})",
       "unknown variant `entrance`, expected one of `in`, `out`, `combo`"},
      {"set_audio_role", R"({"clip": 5, "role": "Music"})",
       "unknown variant `Music`, expected one of `music`, `sfx`, `voiceover`, `extracted`"},
      {"apply_easing_preset", R"({"clip": 4, "param": "opacity", "from_tick": 1, "preset": "bounce"})",
       "unknown variant `bounce`, expected one of `bounce_out`, `elastic_out`, `back_out`"},
      {"set_param_keyframe", R"({"clip": 4, "param": "effect", "at": 1})",
       "invalid type: unit variant, expected struct variant"},
      {"set_param_keyframe", R"({"clip": 4, "param": {"effect": [0, "radius"]}, "at": 1})",
       "invalid type: sequence, expected struct variant"},
      {"set_param_keyframe", R"({"clip": 4, "param": {"effect": {"index": 0}}, "at": 1})", "missing field `param`"},
      {"set_param_keyframe", R"({"clip": 4, "param": "Position", "at": 1})",
       "unknown variant `Position`, expected one of `position`, `anchor_point`, `scale`, `rotation`, `opacity`, "
       "`crop`, `volume`, `pan`, `speed`, `effect`, `shape`, `text`, `look`, `style`"},
      {"set_param_keyframe", R"({"clip": 4, "param": {"shape": {"param": "Fill"}}, "at": 1})",
       "unknown variant `Fill`, expected one of `width`, `height`, `corner_radius`, `inner_ratio`, `fill`, "
       "`stroke_color`, `stroke_width`"},
      {"set_param_keyframe",
       R"({"clip": 4, "param": {"look": {"param": "adjust_contrast"}, "text": {"param": "size"}}, "at": 1})",
       "invalid value: map, expected map with a single key"},
      {"set_param_keyframe", R"({"clip": 4, "param": "opacity", "at": 1, "easing": {"bezier": {"points": [0, 0, 1]}}})",
       "invalid length 3, expected an array of length 4"},
      {"remove_param_keyframe", R"({"clip": 4, "param": "rotation"})", "missing field `at`"},
      // the clip scale
      {"set_clip_transform", R"({"clip": 7, "scale": [1]})",
       "data did not match any variant of untagged enum WireScale"},
      {"set_clip_transform", R"({"clip": 7, "scale": [1, 2, 3]})",
       "data did not match any variant of untagged enum WireScale"},
      {"set_clip_transform", R"({"clip": 7, "scale": ["1", 2]})",
       "data did not match any variant of untagged enum WireScale"},
      {"set_clip_transform", R"({"clip": 7, "scale": "1.5"})",
       "data did not match any variant of untagged enum WireScale"},
      {"set_clip_transform", R"({"clip": 7, "scale": {"x": 1}})",
       "data did not match any variant of untagged enum WireScale"},
      {"set_clip_transform", R"({"clip": 7, "scale": true})",
       "data did not match any variant of untagged enum WireScale"},
      // keys a record refuses
      {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 0, "note": 1})",
       "unknown field `note`, expected one of `clip`, `to_track`, `start`"},
      {"set_clip_blend_mode", R"({"clip": 4, "mode": "overlay", "opacity": 1})",
       "unknown field `opacity`, expected `clip` or `mode`"},
      {"set_motion_blur", R"({"clip": 4, "enabled": true, "shutter": 90})",
       "unknown field `shutter`, expected one of `clip`, `enabled`, `shutter_deg`, `samples`"},
      {"set_motion_blur", R"({"enabled": true, "zoom": 1})",
       "unknown field `zoom`, expected one of `clip`, `enabled`, `shutter_deg`, `samples`"},
      {"set_motion_blur", R"({"clip": 4})", "missing field `enabled`"},
      {"set_layer_styles", R"({"clip": 2, "styles": {"shadows": {}}})",
       "unknown field `shadows`, expected one of `shadow`, `glow`, `outline`, `background`"},
      {"set_layer_styles", R"({"clip": 2, "styles": {"outline": {"color": 1, "rgba": [0, 0, 0, 255], "width": 3}}})",
       "unknown field `color`, expected `rgba` or `width`"},
      {"set_layer_styles",
       R"({"clip": 3, "styles": {"shadow": {"rgba": [0, 0, 0, 160], "offset": [6, 6], "blur": 12, "spread": 2}}})",
       "unknown field `spread`, expected one of `rgba`, `offset`, `blur`"},
      {"set_layer_styles", R"({"clip": 2, "styles": {"glow": {"rgba": [255, 255, 255, 255], "radius": 12}}})",
       "missing field `intensity`"},
      {"set_layer_styles", R"({"clip": 2, "styles": null})", "invalid type: null, expected struct WireLayerStyles"},
      {"set_layer_styles", R"({"clip": 2})", "missing field `styles`"},
      {"set_clip_filter", R"({"clip": 1, "filter": "vivid"})",
       R"(invalid type: string "vivid", expected struct WireFilter)"},
      {"set_clip_filter", R"({"clip": 1, "filter": {"intensity": 0.5}})", "missing field `id`"},
      {"set_clip_mask", R"({"clip": 3, "mask": {"feather": 0.2}})", "missing field `kind`"},
      {"set_clip_animation", R"({"clip": 9, "animation": "fade_in"})", "missing field `slot`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    const auto got = call(c.tool, c.arguments);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "invalid arguments for " + std::string(c.tool) + ": " + std::string(c.error));
  }
}

TEST(EditToolReading, GeneratorFailuresCarryTheHint) {
  constexpr std::string_view kHint =
      R"( ('generator' must be a tagged object: {"type": "text", "content": "Hello"} or {"type": "solid", "rgba": )"
      R"([0, 0, 0, 255]} or {"type": "shape", "shape": "ellipse", "rgba": [255, 0, 0, 255]}))";
  ASSERT_EQ(kHint.size(), 1 + 1 + 185 + 1u);  // a blank, then 185 characters in parentheses
  const std::vector<Refused> cases = {
      {"add_generated", R"({"generator": {"type": "text", "content": "Hi"}, "start": 0, "duration": 1})",
       "missing field `track`"},
      {"add_generated", R"({"track": 1, "generator": "text", "start": 0, "duration": 1})",
       R"(invalid type: string "text", expected internally tagged enum WireGenerator)"},
      {"set_generator", R"({"clip": 1, "generator": null})",
       "invalid type: null, expected internally tagged enum WireGenerator"},
      {"set_generator", R"({"clip": 1, "generator": 3})",
       "invalid type: integer `3`, expected internally tagged enum WireGenerator"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "circle", "rgba": [1, 2, 3, 4]}})",
       "unknown variant `circle`, expected one of `text`, `solid`, `shape`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": 2}})",
       "invalid type: integer `2`, expected variant identifier"},
      {"set_generator", R"({"clip": 1, "generator": {"content": "x"}})", "missing field `type`"},
      {"set_generator", R"({"clip": 1, "generator": []})", "missing field `type`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "circle", "rgba": "bad"}})",
       "unknown variant `circle`, expected one of `text`, `solid`, `shape`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "solid", "rgba": [0, 0, 0]}})",
       "invalid length 3, expected an array of length 4"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "solid", "rgba": [0, 0, 0, 0, 0]}})",
       "invalid length 5, expected 4 elements in sequence"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "solid", "rgba": [0, 0, 0, 256]}})",
       "invalid value: integer `256`, expected u8"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "shape", "rgba": [1, 2, 3, 4]}})",
       "missing field `shape`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "shape", "shape": "ellipse"}})", "missing field `rgba`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "shape"}})", "missing field `shape`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "text"}})", "missing field `content`"},
      {"set_generator", R"({"clip": 1, "generator": {"type": "shape", "shape": "triangle", "rgba": [1, 2, 3, 4]}})",
       "unknown variant `triangle`, expected `rectangle` or `ellipse`"},
      {"set_generator", R"({"clip": 1, "generator": ["text", "a", "b"]})",
       "invalid length 2, expected 1 element in sequence"},
      {"set_generator", R"({"clip": 1, "generator": ["text"]})",
       "invalid length 0, expected struct variant WireGenerator::Text with 1 element"},
      {"set_generator", R"({"clip": 1, "generator": ["shape", "ellipse"]})",
       "invalid length 1, expected struct variant WireGenerator::Shape with 4 elements"},
      {"set_generator", R"({"clip": 1, "generator": ["shape", "triangle"]})",
       "unknown variant `triangle`, expected `rectangle` or `ellipse`"},
      {"set_generator", R"({"clip": 1, "generator": ["text", 5, 6]})", "invalid type: integer `5`, expected a string"},
      {"set_generator", R"({"clip": 1, "generator": ["solid"]})",
       "invalid length 0, expected struct variant WireGenerator::Solid with 1 element"},
      {"set_generator", R"({"clip": 1, "generator": ["shape", "ellipse", [1, 2, 3, 4], 1, 2, 3]})",
       "invalid length 5, expected 4 elements in sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    const auto got = call(c.tool, c.arguments);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(),
              "invalid arguments for " + std::string(c.tool) + ": " + std::string(c.error) + std::string(kHint));
  }
  // Other tools never carry it.
  const auto crop = call("set_clip_crop", R"({"left": 0.1})");
  ASSERT_FALSE(crop.has_value());
  EXPECT_EQ(crop.error(), "invalid arguments for set_clip_crop: missing field `clip`");
}

TEST(EditToolReading, UnknownToolNamesListTheCatalogue) {
  for (const std::string_view name : {"Add_Clip", " add_clip", "add_clip ", "", "set_clip_layer_styles"}) {
    SCOPED_TRACE(name);
    const auto got = call(name, R"({"clip": 1})");
    ASSERT_FALSE(got.has_value());
    const std::string prefix = "unknown tool '" + std::string(name) + "'; available tools: ";
    ASSERT_TRUE(got.error().starts_with(prefix)) << got.error();
    const std::string list = got.error().substr(prefix.size());
    EXPECT_TRUE(list.starts_with("add_track, add_clip, extract_audio, duplicate_clip, ")) << list;
    EXPECT_TRUE(list.ends_with("remove_marker, set_marker, set_canvas")) << list;
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), 50);
  }
}

}  // namespace
}  // namespace velmora::ai::wire
