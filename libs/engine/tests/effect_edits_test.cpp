#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "action/edit/effects.hpp"
#include "action/edit/params.hpp"
#include "clip_edits_fixture.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using models::ClipId;
using models::EffectInstance;
using models::Param;
using testing::clip_of;
using testing::ClipProject;
using testing::edit;
using testing::expect_refused;
using testing::expect_undo_redo;
using testing::expect_undoable;
using testing::make_engine_with;

// The video clip's stack is blur (radius keyframed), vignette, glow (an
// intensity stored); the audio clip carries grain and mirror; the shape clip
// a colour overlay; the text clip none.
ClipProject with_effects() {
  ClipProject p;
  auto& v = p.clip(p.video).effects;
  v = {EffectInstance::make("gaussian_blur"), EffectInstance::make("vignette"), EffectInstance::make("glow")};
  v[0].params["radius"] = Param<float>::keyframed({{0, 2.0F, {}, {}}, {10, 20.0F, {}, {}}});
  v[2].params["intensity"] = Param<float>::constant(2.0F);
  p.clip(p.audio).effects = {EffectInstance::make("grain"), EffectInstance::make("mirror")};
  p.clip(p.shape).effects = {EffectInstance::make("color_overlay")};
  return p;
}

std::vector<std::string> stack(const Engine& engine, ClipId clip) {
  std::vector<std::string> ids;
  for (const EffectInstance& e : clip_of(engine, clip).effects) ids.push_back(e.effect_id);
  return ids;
}

TEST(AddEffect, AppendsACatalogueEffectStoringNoValues) {
  const ClipProject p = with_effects();
  auto [renderer, engine] = make_engine_with(p.project);
  expect_undoable(engine, EditCommand::AddEffect{p.text, "gaussian_blur"}, p.text);
  expect_undoable(engine, EditCommand::AddEffect{p.text, "gaussian_blur"}, p.text);
  EXPECT_EQ(stack(engine, p.text), (std::vector<std::string>{"gaussian_blur", "gaussian_blur"}));
  const EffectInstance& added = clip_of(engine, p.text).effects[1];
  EXPECT_EQ(added, EffectInstance::make("gaussian_blur"));
  EXPECT_EQ(added.sample_param("radius", 0.0), 4.0F);
  const auto* step = dynamic_cast<const edit::RemoveEffectAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->index(), 1U);
}

TEST(MoveEffect, MovedEffectEndsAtToAndUndoes) {
  struct Case {
    std::uint32_t from;
    std::uint32_t to;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {0, 2, {"vignette", "glow", "gaussian_blur"}},
      {2, 0, {"glow", "gaussian_blur", "vignette"}},
      {0, 1, {"vignette", "gaussian_blur", "glow"}},
      {1, 1, {"gaussian_blur", "vignette", "glow"}},  // onto itself: a step that changes nothing
  };
  const ClipProject p = with_effects();
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} -> {}", c.from, c.to));
    auto [renderer, engine] = make_engine_with(p.project);
    expect_undoable(engine, EditCommand::MoveEffect{p.video, c.from, c.to}, p.video);
    EXPECT_EQ(stack(engine, p.video), c.order);
    // Effects move with their stored values.
    for (const EffectInstance& e : clip_of(engine, p.video).effects) {
      if (e.effect_id == "glow") {
        EXPECT_EQ(e, p.project.clip(p.video)->effects[2]);
      }
    }
  }
}

TEST(RemoveEffect, TheUndoStepHoldsTheRemovedEffectAndItsPlace) {
  const ClipProject p = with_effects();
  auto [renderer, engine] = make_engine_with(p.project);
  expect_undoable(engine, EditCommand::RemoveEffect{p.video, 0}, p.video);
  EXPECT_EQ(stack(engine, p.video), (std::vector<std::string>{"vignette", "glow"}));
  const auto* step = dynamic_cast<const edit::InsertEffectAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->index(), 0U);
  EXPECT_EQ(step->effect(), p.project.clip(p.video)->effects[0]);

  // The only effect of a clip: the stack ends empty.
  expect_undoable(engine, EditCommand::RemoveEffect{p.shape, 0}, p.shape);
  EXPECT_TRUE(clip_of(engine, p.shape).effects.empty());
}

TEST(SetEffectParam, RangeEndsAreAcceptedAndKeyframesComeBackOnUndo) {
  const ClipProject p = with_effects();
  for (const float radius : {0.0F, 64.0F}) {
    auto [renderer, engine] = make_engine_with(p.project);
    expect_undoable(engine, EditCommand::SetEffectParam{p.video, 0, 0, radius}, p.video);
    EXPECT_EQ(clip_of(engine, p.video).effects[0].params.at("radius"), Param<float>::constant(radius));
    const auto* step = dynamic_cast<const edit::RestoreParamAction*>(engine.history().undo_steps().back().get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->state(), edit::ParamState(p.project.clip(p.video)->effects[0].params.at("radius")));
  }
  // A parameter with no stored value gets one; the undo takes it away again.
  auto [renderer, engine] = make_engine_with(p.project);
  expect_undoable(engine, EditCommand::SetEffectParam{p.video, 1, 0, 0.25F}, p.video);
  EXPECT_EQ(clip_of(engine, p.video).effects[1].params.size(), 1U);
}

TEST(EffectEdits, EffectsOnAnAudioTrackClipCanBeEditedButNotAdded) {
  const ClipProject p = with_effects();
  auto [renderer, engine] = make_engine_with(p.project);
  expect_refused(engine, EditCommand::AddEffect{p.audio, "grain"},
                 fmt::format("track {} (Audio) cannot hold this clip", p.audio_track));
  expect_undoable(engine, EditCommand::MoveEffect{p.audio, 0, 1}, p.audio);
  expect_undoable(engine, EditCommand::SetEffectParam{p.audio, 0, 0, 0.75F}, p.audio);
  expect_undoable(engine, EditCommand::RemoveEffect{p.audio, 1}, p.audio);
}

TEST(EffectEdits, RefusalsAreExactAndChangeNothing) {
  const ClipProject p = with_effects();
  auto [renderer, engine] = make_engine_with(p.project);
  const ClipId v = p.video;
  const ClipId nobody(987654321);
  const std::string unknown = "unknown clip: ClipId#987654321";
  struct Refusal {
    EditCommand command;
    std::string text;
  };
  const std::vector<Refusal> cases = {
      // The clip is looked up first, before the effect id.
      {EditCommand::AddEffect{nobody, "no_such_effect"}, unknown},
      {EditCommand::RemoveEffect{nobody, 0}, unknown},
      {EditCommand::MoveEffect{nobody, 0, 0}, unknown},
      {EditCommand::SetEffectParam{nobody, 0, 0, 1.0F}, unknown},
      {EditCommand::AddEffect{v, "Gaussian_Blur"}, "invalid parameter: unknown effect 'Gaussian_Blur'"},
      {EditCommand::RemoveEffect{v, 3}, "invalid parameter: effect index 3 out of range"},
      {EditCommand::MoveEffect{v, 3, 0}, "invalid parameter: effect from index 3 out of range for chain length 3"},
      {EditCommand::MoveEffect{v, 0, 3}, "invalid parameter: effect to index 3 out of range for chain length 3"},
      {EditCommand::MoveEffect{p.text, 0, 0}, "invalid parameter: effect from index 0 out of range for chain length 0"},
      {EditCommand::SetEffectParam{v, 5, 0, 1.0F}, "invalid parameter: effect index 5 out of range"},
      {EditCommand::SetEffectParam{v, 0, 9, 1.0F},
       "invalid parameter: effect 'gaussian_blur' has no parameter at index 9"},
      {EditCommand::SetEffectParam{v, 0, 0, 64.5F}, "invalid parameter: radius = 64.5 out of range [0, 64]"},
      {EditCommand::SetEffectParam{v, 0, 0, -0.001F}, "invalid parameter: radius = -0.001 out of range [0, 64]"},
      {EditCommand::SetEffectParam{v, 0, 0, std::numeric_limits<float>::quiet_NaN()},
       "invalid parameter: radius = NaN out of range [0, 64]"},
      {EditCommand::SetEffectParam{v, 0, 0, std::numeric_limits<float>::infinity()},
       "invalid parameter: radius = inf out of range [0, 64]"},
      {EditCommand::SetEffectParam{p.shape, 0, 0, 0.5F},
       "invalid parameter: effect parameter 'color' is Color, expected Scalar"},
  };
  for (const Refusal& c : cases) expect_refused(engine, c.command, c.text);
  EXPECT_FALSE(engine.history().can_undo());
}

TEST(EffectEdits, AGroupOfEditsUndoesAsOneStep) {
  const ClipProject p = with_effects();
  auto [renderer, engine] = make_engine_with(p.project);
  engine.begin_group();
  edit(engine, EditCommand::AddEffect{p.video, "duotone"});
  edit(engine, EditCommand::SetEffectParam{p.video, 3, 2, 0.5F});
  edit(engine, EditCommand::MoveEffect{p.video, 3, 0});
  edit(engine, EditCommand::RemoveEffect{p.video, 1});
  edit(engine, EditCommand::SetEffectParam{p.video, 0, 2, 0.25F});
  engine.commit_group();
  ASSERT_EQ(engine.history().undo_steps().size(), 1U);
  EXPECT_EQ(stack(engine, p.video), (std::vector<std::string>{"duotone", "vignette", "glow"}));
  expect_undo_redo(engine, p.project, models::Project(engine.project()));
}

}  // namespace
}  // namespace velmora::engine
