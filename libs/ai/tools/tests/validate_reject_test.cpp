// The exact refusal of each check of the edit tools, once each, against the
// fixture project (some cases first change a copy of it).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "validate_fixture.hpp"
#include "velmora/ai/tools/validate.hpp"

namespace velmora::ai::validation::testing {
namespace {

namespace w = wire;
namespace tl = wire::timeline;
namespace pa = wire::params;
namespace lk = wire::look;
using Unit = w::WireClipParam::Unit;

struct RefusalCase {
  w::WireCommand command;
  std::string text;
  std::function<void(models::Project&)> prepare = {};
};

std::vector<std::uint64_t> ids_from(std::uint64_t first, std::size_t count) {
  std::vector<std::uint64_t> ids(count);
  for (std::size_t i = 0; i < count; ++i) ids[i] = first + i;
  return ids;
}

void lock_track(models::Project& p, std::uint64_t id) { p.timeline.track_mut(TrackId(id))->locked = true; }

const std::string kVisualLead = "clip 12 is on an audio lane; ";

std::vector<RefusalCase> refusals() {
  const w::WireGenerator solid{w::WireGenerator::Solid{{1, 2, 3, 255}}};
  const w::WireGenerator title{w::WireGenerator::Text{"T"}};
  return {
      // tracks and placement
      {{tl::RemoveTrack{kMainVideo}},
       "track 1 is the main track and cannot be removed; it is the permanent video lane every edit builds on"},
      {{w::AddClip{99, 99, 0, 1, 0}}, "track 99 does not exist; tracks on the timeline: 1, 2, 3, 4, 5, 6, 13"},
      {{w::AddClip{kText, 1, -1, 1, -1}}, "track 3 is a text lane; media clips need a video or audio track"},
      {{w::AddClip{kMainVideo, 1, 9.5, 1, 0}}, "source range 9.500s + 1.000s exceeds media 1 which is 10.000s long"},
      {{tl::RippleInsert{kMainVideo, 1, 0, 1, -1}}, "at must not be negative (got -1s)"},
      {{w::AddGenerated{kSticker, title, -1, 1}}, "track 4 is a sticker lane; this generator needs a text track"},
      {{w::AddGenerated{kText, solid, 0, 1}}, "track 3 is a text lane; this generator needs a sticker (overlay) track"},
      {{w::AddGenerated{kSticker, solid, -2, 1}}, "start must not be negative (got -2s)"},
      {{w::SetGenerator{7, title}},
       "clip 7 is a media clip; set_generator only works on generated clips (text, solid, shape)"},
      {{w::DuplicateClip{7, kMainVideo, 0}},
       "track 1 has a clip overlapping duplicate of clip 7 in the exact destination range 0.000s to 2.000s; choose "
       "another target track or a start with 2.000s of free space — duplicate_clip does not ripple or search for "
       "space"},
      {{w::DuplicateClip{20, kMainVideo, 10}},
       "clip 20 cannot be duplicated onto track 1 (video lane); choose a track compatible with the source clip's "
       "content"},
      {{w::DuplicateClip{20, kText, -1}},
       "destination track 3 is locked; unlock it or choose another compatible track"},
      {{w::DuplicateClip{7, kVideo2, -1}}, "start must not be negative (got -1s)"},
      {{tl::MoveClip{7, kText, 0}}, "clip 7 cannot live on track 3 (text lane)"},
      {{tl::SplitClip{7, 0}}, "split position 0.000s is not strictly inside clip 7 (0.000s to 2.000s)"},
      {{tl::SplitClip{7, 2.0004}}, "split position 2.000s is not strictly inside clip 7 (0.000s to 2.000s)"},
      {{tl::TrimClip{7, 0, 0}}, "duration must be positive (got 0s)"},
      {{tl::ShiftClips{kMainVideo, 0, 0.01}},
       "delta of +0.0100s rounds to zero frames at the timeline rate; nothing would move"},
      {{tl::ShiftClips{kMainVideo, -1, 0}}, "from must not be negative (got -1s)"},
      {{tl::ShiftClips{kMainVideo, 0, -1e20}}, "delta of -100000000000000000000s is out of range"},
      // links
      {{tl::LinkClips{{99}}}, "link_clips needs at least two clip ids"},
      {{tl::LinkClips{ids_from(1, 65)}}, "link_clips accepts at most 64 clip ids (got 65)"},
      {{tl::LinkClips{{7, 99}}},
       "clip 99 does not exist; clips on the timeline: 7, 8, 9, 10, 11, 12, 14, 20, 21, 22, 23"},
      {{tl::UnlinkClips{{}}}, "unlink_clips needs at least one clip id"},
      {{tl::UnlinkClips{ids_from(1, 65)}}, "unlink_clips accepts at most 64 clip ids (got 65)"},
      {{tl::UnlinkClips{{3, 3}}}, "unlink_clips contains duplicate clip id 3; list each clip once"},
      {{tl::UnlinkClips{{7, 8}}}, "unlink_clips found no linked clips; all referenced clips are already unlinked"},
      // markers
      {{tl::AddMarker{-0.5, std::nullopt, std::nullopt}}, "at must not be negative (got -0.5s)"},
      {{tl::SetMarker{1, -1, std::nullopt, std::nullopt}}, "at must not be negative (got -1s)"},
      {{tl::RemoveMarker{5}}, "marker 5 does not exist; markers on the timeline: 1"},
      // transform and crop
      {{pa::SetClipTransform{.clip = 7, .opacity = 2}},
       "invalid transform: invalid transform: opacity must be in 0..=1"},
      {{pa::SetClipTransform{.clip = 7, .scale = w::WireScale{w::WireScale::Axes{1, 0}}}},
       "invalid transform: invalid transform: scale must be positive"},
      {{pa::SetClipCrop{.clip = 12, .left = 5}}, "clip 12 is on an audio lane; there is no frame to crop"},
      {{pa::SetClipCrop{.clip = 7, .left = 1}}, "left must be a fraction between 0 and 1 (got 1)"},
      {{pa::SetClipCrop{.clip = 7, .bottom = -0.1}}, "bottom must be a fraction between 0 and 1 (got -0.1)"},
      {{pa::SetClipCrop{.clip = 7, .left = 0.6, .right = 0.6}},
       "crop leaves no visible frame: left 0.6 + right 0.6 and top 0 + bottom 0 must each keep at least 1% of the "
       "frame"},
      // effects
      {{pa::AddEffect{12, "blur"}}, kVisualLead + "effects need a visual frame"},
      {{pa::AddEffect{7, "blur"}},
       "unknown effect 'blur'; available effects: gaussian_blur, vignette, sharpen, pixelate, glitch, "
       "chromatic_aberration, grain, glow, zoom_blur, mirror, color_overlay, duotone"},
      {{pa::RemoveEffect{8, 2}}, "clip 8 has no effect at index 2 (chain length 2)"},
      {{pa::MoveEffect{8, 0, 2}}, "clip 8 has no effect at index 2 (chain length 2)"},
      {{pa::MoveEffect{8, 1, 1}}, "effect 1 on clip 8 is already at index 1; move_effect would make no change"},
      {{pa::SetEffectParam{.clip = 8, .index = 0, .param = "radius", .position = w::Pair{1, 1}}},
       "effect param 'radius' is a scalar; pass 'value' (a number)"},
      {{pa::SetEffectParam{.clip = 8, .index = 0, .param = "radius", .value = 64.5}},
       "radius must be between 0 and 64 (got 64.5)"},
      {{pa::SetEffectParam{.clip = 8, .index = 1, .param = "offset", .value = 1}},
       "effect param 'offset' is a vec2; pass 'position' as [x, y]"},
      {{pa::SetEffectParam{.clip = 8, .index = 1, .param = "offset", .position = w::Pair{2, 0.5}}},
       "offset components must be between -1 and 1 (got [2, 0.5])"},
      {{pa::SetEffectParam{.clip = 8, .index = 1, .param = "color", .value = 1}},
       "effect param 'color' is a color; pass 'rgba' as [red, green, blue, alpha]"},
      {{pa::SetEffectParam{.clip = 8, .index = 0, .param = "Radius", .value = 1}},
       "effect 'gaussian_blur' has no parameter 'Radius'; parameters: radius"},
      // transitions
      {{pa::AddTransition{12, "crossfade"}},
       "clip 12 is on a Audio lane; transitions need a lane that composites frames (video, sticker, or text)"},
      {{pa::AddTransition{7, "fade"}},
       "unknown transition 'fade'; available transitions: crossfade, dip_to_black, dip_to_white, wipe_left, "
       "wipe_right, wipe_up, wipe_down, slide"},
      {{pa::AddTransition{8, "crossfade"}}, "clip 8 has no clip butting against its right edge to transition into"},
      {{pa::RemoveTransition{8}}, "clip 8 has no transition at its right cut"},
      {{pa::SetTransition{7, -1}}, "transition duration must be positive (got -1s)"},
      // animated parameters
      {{pa::SetParamKeyframe{.clip = 7, .param = {Unit::Opacity}, .at = 5, .value = 1}},
       "keyframe position 5.000s is outside clip 7 (0.000s to 2.000s)"},
      {{pa::SetParamKeyframe{.clip = 7, .param = {Unit::Scale}, .at = 0, .value = 1, .tangent_in = w::Pair{0, 0}}},
       "spatial tangents are only supported on position"},
      {{pa::SetParamKeyframe{.clip = 7,
                             .param = {Unit::Opacity},
                             .at = 0,
                             .value = 1,
                             .easing = w::WireEasing{w::WireEasing::Kind::Bezier, {1.5F, 0, 0.5F, 1}}}},
       "invalid easing: invalid parameter: bezier easing x control points must be in 0..=1"},
      {{pa::SetParamKeyframe{.clip = 7, .param = {w::WireClipParam::Effect{0, "radius"}}, .at = 0, .value = 1}},
       "clip 7 has no effect at index 0 (chain length 0)"},
      {{pa::SetParamConstant{.clip = 7, .param = {Unit::Rotation}, .rgba = w::Rgba8{1, 2, 3, 4}}},
       "param 'rotation' needs the 'value' argument (a number)"},
      {{pa::SetParamConstant{.clip = 20, .param = {w::WireClipParam::Text{w::WireTextParam::StrokeColor}}}},
       "param 'text { param: strokecolor }' needs the 'rgba' argument as [red, green, blue, alpha]"},
      {{pa::RemoveParamKeyframe{7, {Unit::Opacity}, 2}},
       "keyframe position 2.000s is outside clip 7 (0.000s to 2.000s)"},
      {{pa::ApplyEasingPreset{7, {Unit::Crop}, 0, w::WireEasingPreset::BackOut}},
       "apply_easing_preset supports scalar/vec2 transform, volume, pan, look, and non-color style params only"},
      {{pa::ApplyEasingPreset{
           7, {w::WireClipParam::Style{w::WireStyleParam::GlowColor}}, 0, w::WireEasingPreset::BackOut}},
       "apply_easing_preset does not support color parameters"},
      // looks
      {{lk::SetClipMask{12, std::nullopt}}, kVisualLead + "masks need a visual frame"},
      {{lk::SetClipMask{20, std::nullopt}},
       "clip 20 is a generated clip; set_clip_mask only works on media clips (footage with a source file)"},
      {{lk::SetClipMask{7, lk::WireMask{.kind = lk::WireMaskKind::Star, .size = w::Point{0, 1}}}},
       "invalid parameter: mask size = [0, 1] must be finite and > 0"},
      {{lk::SetAudioRole{7, std::nullopt}}, "clip 7 is not on an audio lane; set_audio_role only works on audio clips"},
      {{lk::SetClipChroma{12, std::nullopt}}, kVisualLead + "chroma key needs a visual frame"},
      {{lk::SetClipChroma{21, std::nullopt}},
       "clip 21 is a generated clip; set_clip_chroma only works on media clips (footage with a source file)"},
      {{lk::SetClipChroma{7, lk::WireChromaKey{{0, 255, 0}, 2, 5}}}, "chroma strength must be between 0 and 1 (got 2)"},
      {{lk::SetClipFilter{12, std::nullopt}}, kVisualLead + "filters need a visual frame"},
      {{lk::SetClipFilter{21, lk::WireFilter{"Vivid", 0.5}}},
       "unknown filter 'Vivid'; available filters: vivid, warm, cool, mono, fade, chrome, noir, sunset, forest, "
       "berry"},
      {{lk::SetMotionBlur{12, true, std::nullopt, std::nullopt}}, kVisualLead + "motion blur needs a visual frame"},
      {{lk::SetMotionBlur{23, true, std::nullopt, std::nullopt}},
       "clip 23 is an adjustment/effect/filter lane clip; motion blur only apply to layer quads (not canvas-pass "
       "lanes)"},
      {{lk::SetMotionBlur{7, true, std::nullopt, 40}},
       "invalid parameter: motion blur samples = 40 out of range [2, 32]"},
      {{lk::SetClipAnimation{.clip = 12}}, kVisualLead + "animations need a visual frame"},
      {{lk::SetClipAnimation{.clip = 7, .animation = "spin"}},
       "unknown animation 'spin'; available animations include fade_in, fade_out, pulse, slide_up, zoom_in, and "
       "others from the catalog"},
      {{lk::SetClipAnimation{.clip = 7, .slot = lk::WireAnimationSlot::In, .animation = "fade_out"}},
       "animation 'fade_out' does not fit the in slot"},
      {{lk::SetClipAnimation{.clip = 7, .slot = lk::WireAnimationSlot::In, .animation = "char_fade_in"}},
       "animation 'char_fade_in' is a text-only preset"},
      {{lk::SetClipAnimation{.clip = 7, .slot = lk::WireAnimationSlot::In, .animation = "fade_in", .speed = 5}},
       "invalid animation params: invalid parameter: animation speed 5 outside [0.25, 4]"},
      {{lk::SetClipStabilize{12, std::nullopt}}, kVisualLead + "stabilization needs a visual frame"},
      {{lk::SetClipStabilize{10, lk::WireStabilizeLevel::Smooth}},
       "clip 10 is a still image; stabilization requires video"},
      {{lk::SetClipBlendMode{12, lk::WireBlendMode::Add}}, kVisualLead + "blend modes need a visual frame"},
      {{lk::SetClipBlendMode{23, lk::WireBlendMode::Add}},
       "clip 23 is an adjustment/effect/filter lane clip; blend modes only apply to layer quads (not canvas-pass "
       "lanes)"},
      {{lk::SetClipAdjustments{.clip = 12}}, kVisualLead + "adjustments need a visual frame"},
      {{lk::SetClipAdjustments{.clip = 7, .brightness = 2, .contrast = 3}},
       "brightness must be between -1 and 1 (got 2)"},
      {{lk::SetClipAdjustments{.clip = 7, .sharpness = -0.2}}, "sharpness must be between 0 and 1 (got -0.2)"},
      {{lk::SetClipLayerStyles{12, {}}}, kVisualLead + "layer styles need a visual frame"},
      {{lk::SetClipLayerStyles{23, {}}},
       "clip 23 is an adjustment/effect/filter lane clip; layer styles only apply to layer quads (not canvas-pass "
       "lanes)"},
      // sound and retiming
      {{pa::SetDenoise{20, true}},
       "clip 20 is a generated clip; set_denoise only works on media clips (footage with a source file)"},
      {{pa::SetDenoise{9, true}},
       "clip 9 is not on an audio lane; its audio plays through linked clip 12 — call set_denoise on clip 12 instead"},
      {{pa::SetDenoise{11, true}},
       "clip 11 is not on an audio lane and has no linked audio companion; there is nothing audible to clean"},
      {{pa::SetClipAudio{9, 1, std::nullopt, std::nullopt}},
       "clip 9 is not on an audio lane; its audio plays through linked clip 12 — call set_clip_audio on clip 12 "
       "instead"},
      {{pa::SetClipAudio{11, 1, std::nullopt, std::nullopt}},
       "clip 11 is not on an audio lane and has no linked audio companion; there is nothing audible to adjust"},
      {{pa::SetClipAudio{7, 10.5, std::nullopt, std::nullopt}}, "volume must be between 0 (mute) and 10 (got 10.5)"},
      {{pa::SetClipAudio{7, 10, -1, std::nullopt}}, "fade_in must not be negative (got -1s)"},
      {{pa::SetClipAudio{7, std::nullopt, 2, 2.1}}, "fade_out of 2.1s is longer than clip 7 (2.000s)"},
      {{pa::SetClipPitch{21, true}},
       "clip 21 is a generated clip; set_clip_pitch only works on media clips (footage with a source file)"},
      {{pa::SetClipSpeed{7, 0.04, std::nullopt}}, "speed must be between 0.05 and 100 (got 0.04)"},
      {{pa::SetSpeedCurve{7, "zoom"}},
       "unknown speed ramp preset 'zoom'; choose one of: ramp_up, ramp_down, montage, hero, bullet"},
      {{w::ExtractAudio{20, kFreeAudio}}, "clip 20 is generated; extract_audio requires a media-backed video clip"},
      {{w::ExtractAudio{12, kFreeAudio}}, "clip 12 is on a audio track; extract_audio requires a video-track clip"},
      {{w::ExtractAudio{7, kFreeAudio}},
       "video track 1 is locked; unlock it before extracting clip 7's audio",
       [](models::Project& p) { lock_track(p, kMainVideo); }},
      {{w::ExtractAudio{10, kFreeAudio}},
       "clip 10 does not reference video media; extract_audio requires a video file"},
      {{w::ExtractAudio{7, kFreeAudio}},
       "clip 7 uses media 1 with no audio stream to extract",
       [](models::Project& p) { p.media_source_mut(MediaId(1))->has_audio = false; }},
      {{w::ExtractAudio{7, kFreeAudio}},
       "media 1 does not exist; media in the pool: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "
       "12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33 (and 7 more)",
       [](models::Project& p) { p.media.erase(MediaId(1)); }},
      {{w::ExtractAudio{9, kFreeAudio}}, "clip 9 already has extracted audio; use its linked audio-lane companion"},
      {{w::ExtractAudio{7, kFreeAudio}},
       "clip 7 is already linked to clips 8; call unlink_clips first, then retry extract_audio",
       [](models::Project& p) {
         p.timeline.clip_mut(ClipId(7))->link = models::LinkId(2);
         p.timeline.clip_mut(ClipId(8))->link = models::LinkId(2);
       }},
      {{w::ExtractAudio{7, kText}}, "track 3 is a text track; extract_audio needs an audio track"},
      {{w::ExtractAudio{7, kFreeAudio}},
       "audio track 13 is locked; unlock it or choose another audio track",
       [](models::Project& p) { lock_track(p, kFreeAudio); }},
      {{w::ExtractAudio{7, kAudio}},
       "audio track 2 already has a clip overlapping clip 7's exact timeline range; choose or add a free audio track"},
  };
}

TEST(ValidateRefusal, EachCheckGivesItsText) {
  const models::Project base = editing_project();
  for (const RefusalCase& c : refusals()) {
    SCOPED_TRACE(c.text);
    models::Project p = base;
    if (c.prepare) c.prepare(p);
    const std::string before = project_bytes(p);
    const auto result = validate(c.command, p);
    ASSERT_FALSE(result) << "accepted";
    EXPECT_EQ(result.error().text(), c.text);
    EXPECT_TRUE(project_bytes(p) == before);
  }
}

// Times print at the timeline's own rate.
TEST(ValidateRefusal, NtscTimelineSeconds) {
  const models::Project p = ntsc_project();
  const auto split = validate(w::WireCommand{tl::SplitClip{5, 3.0}}, p);
  ASSERT_FALSE(split);
  EXPECT_EQ(split.error().text(), "split position 3.000s is not strictly inside clip 5 (0.000s to 3.003s)");
  const auto inside = validate(w::WireCommand{tl::SplitClip{5, 1.0}}, p);
  ASSERT_TRUE(inside);
  const auto* cut = inside->get_if<commands::EditCommand::SplitClip>();
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->at, (RationalTime{30, {30000, 1001}}));
}

}  // namespace
}  // namespace velmora::ai::validation::testing
