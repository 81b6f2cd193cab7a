// Every edit tool validated against a real project and applied through the
// engine, then undone; validation itself never changes the project and gives
// the same answer twice.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "validate_fixture.hpp"
#include "velmora/ai/tools/names.hpp"
#include "velmora/ai/tools/validate.hpp"

namespace velmora::ai::validation::testing {
namespace {

namespace w = wire;
namespace tl = wire::timeline;
namespace pa = wire::params;
namespace lk = wire::look;
using Unit = w::WireClipParam::Unit;

std::string_view tool_of(const w::WireCommand& command) { return w::edit_tool_names()[command.value.index()]; }

struct ToolCase {
  std::string label;
  w::WireCommand command;
};

std::vector<ToolCase> accepted_calls() {
  return {
      {"add_track", {w::AddTrack{w::WireTrackKind::Text, "Captions", std::nullopt}}},
      {"add_clip", {w::AddClip{kMainVideo, 1, 0.0, 1.0, 5.0}}},
      {"extract_audio", {w::ExtractAudio{7, kFreeAudio}}},
      {"duplicate_clip", {w::DuplicateClip{7, kMainVideo, 5.0}}},
      {"add_generated", {w::AddGenerated{kSticker, {w::WireGenerator::Solid{{255, 0, 0, 255}}}, 5.0, 1.0}}},
      {"set_generator", {w::SetGenerator{20, {w::WireGenerator::Text{"Bye"}}}}},
      {"set_clip_transform",
       {pa::SetClipTransform{.clip = 7, .scale = w::WireScale{w::WireScale::Uniform{2.0}}, .opacity = 0.5}}},
      {"set_clip_crop", {pa::SetClipCrop{.clip = 7, .left = 0.25}}},
      {"add_effect", {pa::AddEffect{7, "vignette"}}},
      {"remove_effect", {pa::RemoveEffect{8, 0}}},
      {"move_effect", {pa::MoveEffect{8, 0, 1}}},
      {"set_effect_param", {pa::SetEffectParam{.clip = 8, .index = 0, .param = "radius", .value = 10.0}}},
      {"add_transition", {pa::AddTransition{21, "wipe_left"}}},
      {"remove_transition", {pa::RemoveTransition{7}}},
      {"set_transition", {pa::SetTransition{7, 0.5}}},
      {"set_param_keyframe",
       {pa::SetParamKeyframe{.clip = 7,
                             .param = {Unit::Position},
                             .at = 1.0,
                             .position = w::Pair{0.1, 0.2},
                             .tangent_out = w::Pair{0.5, 0.0}}}},
      {"remove_param_keyframe", {pa::RemoveParamKeyframe{8, {Unit::Opacity}, 2.0}}},
      {"set_param_constant", {pa::SetParamConstant{.clip = 7, .param = {Unit::Rotation}, .value = 15.0}}},
      {"apply_easing_preset", {pa::ApplyEasingPreset{8, {Unit::Opacity}, 2.0, w::WireEasingPreset::BounceOut}}},
      {"set_clip_speed", {pa::SetClipSpeed{14, 2.0, true}}},
      {"set_speed_curve", {pa::SetSpeedCurve{14, "ramp_up"}}},
      {"set_clip_pitch", {pa::SetClipPitch{7, false}}},
      {"set_clip_audio", {pa::SetClipAudio{7, 0.5, 0.5, std::nullopt}}},
      {"set_denoise", {pa::SetDenoise{7, true}}},
      {"set_clip_mask", {lk::SetClipMask{7, lk::WireMask{.kind = lk::WireMaskKind::Circle, .feather = 0.2}}}},
      {"set_clip_chroma", {lk::SetClipChroma{7, lk::WireChromaKey{{0, 255, 0}, 0.4, std::nullopt}}}},
      {"set_clip_stabilize", {lk::SetClipStabilize{7, lk::WireStabilizeLevel::Smooth}}},
      {"set_clip_filter", {lk::SetClipFilter{21, lk::WireFilter{"vivid", std::nullopt}}}},
      {"set_clip_blend_mode", {lk::SetClipBlendMode{7, lk::WireBlendMode::Multiply}}},
      {"set_motion_blur", {lk::SetMotionBlur{7, true, std::nullopt, std::nullopt}}},
      {"set_layer_styles",
       {lk::SetClipLayerStyles{20, lk::WireLayerStyles{.shadow = lk::WireLayerShadow{{0, 0, 0, 200}, {4, 4}, 6}}}}},
      {"set_clip_adjustments", {lk::SetClipAdjustments{.clip = 7, .brightness = 0.5}}},
      {"set_clip_animation",
       {lk::SetClipAnimation{.clip = 7, .slot = lk::WireAnimationSlot::In, .animation = "fade_in"}}},
      {"set_audio_role", {lk::SetAudioRole{12, lk::WireAudioRole::Music}}},
      {"split_clip", {tl::SplitClip{7, 1.0}}},
      {"trim_clip", {tl::TrimClip{7, 0.0, 1.0}}},
      {"move_clip", {tl::MoveClip{7, kMainVideo, 5.0}}},
      {"remove_clip", {tl::RemoveClip{7}}},
      {"remove_track", {tl::RemoveTrack{kFreeAudio}}},
      {"set_track_enabled", {tl::SetTrackEnabled{kAudio, false}}},
      {"set_track_muted", {tl::SetTrackMuted{kAudio, true}}},
      {"set_track_locked", {tl::SetTrackLocked{kText, false}}},
      {"ripple_delete", {tl::RippleDelete{7}}},
      {"shift_clips", {tl::ShiftClips{kMainVideo, 0.0, 1.0}}},
      {"ripple_insert", {tl::RippleInsert{kMainVideo, 1, 0.0, 1.0, 2.0}}},
      {"link_clips", {tl::LinkClips{{7, 8}}}},
      {"unlink_clips", {tl::UnlinkClips{{9}}}},
      {"add_marker", {tl::AddMarker{1.5, std::nullopt, std::nullopt}}},
      {"remove_marker", {tl::RemoveMarker{1}}},
      {"set_marker", {tl::SetMarker{1, std::nullopt, "outro", std::nullopt}}},
      {"set_canvas", {tl::SetCanvas{tl::WireCanvasAspect::Square1x1, std::nullopt}}},
  };
}

TEST(ValidateApply, EveryToolAppliesAndUndoes) {
  const std::vector<ToolCase> cases = accepted_calls();
  std::set<std::string> tools;
  for (const ToolCase& c : cases) tools.insert(std::string(tool_of(c.command)));
  EXPECT_EQ(tools.size(), w::kEditToolCount);

  engine::Engine engine = engine_over(editing_project());
  const std::string original = project_bytes(engine.project());
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tool_of(c.command), c.label);
    auto lowered = validate(c.command, engine.project());
    ASSERT_TRUE(lowered) << lowered.error().text();
    EXPECT_TRUE(project_bytes(engine.project()) == original) << "validation changed the project";
    auto applied = engine.apply(std::move(*lowered));
    ASSERT_TRUE(applied) << applied.error().message();
    EXPECT_TRUE(project_bytes(engine.project()) != original) << "the edit changed nothing";
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(project_bytes(engine.project()) == original) << "undo left a difference";
  }
}

// The same call twice: the same answer, and the project's bytes untouched.
TEST(ValidateApply, ValidationIsDeterministic) {
  engine::Engine engine = engine_over(editing_project());
  const std::string original = project_bytes(engine.project());
  for (const ToolCase& c : accepted_calls()) {
    SCOPED_TRACE(c.label);
    auto first = validate(c.command, engine.project());
    auto second = validate(c.command, engine.project());
    EXPECT_TRUE(project_bytes(engine.project()) == original) << "undo left a difference";
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->index(), second->index());
    auto a = engine.apply(std::move(*first));
    ASSERT_TRUE(a);
    const std::string after_first = project_bytes(engine.project());
    ASSERT_TRUE(engine.undo());
    auto b = engine.apply(std::move(*second));
    ASSERT_TRUE(b);
    const std::string after_second = project_bytes(engine.project());
    ASSERT_TRUE(engine.undo());
    // Creations (and a new link group) take fresh ids each time; everything
    // else lands identically.
    const commands::EditOutcome* outcome = a->edited();
    ASSERT_NE(outcome, nullptr);
    const bool creates = outcome->is<commands::EditOutcome::Created>() ||
                         outcome->is<commands::EditOutcome::CreatedTrack>() ||
                         outcome->is<commands::EditOutcome::CreatedMarker>() || c.label == "link_clips";
    if (!creates) {
      EXPECT_TRUE(after_first == after_second) << "the two answers edit differently";
    }
  }
  w::WireCommand missing{tl::RemoveClip{99}};
  const auto r1 = validate(missing, engine.project());
  const auto r2 = validate(missing, engine.project());
  ASSERT_FALSE(r1);
  EXPECT_EQ(r1.error(), r2.error());
}

}  // namespace
}  // namespace velmora::ai::validation::testing
