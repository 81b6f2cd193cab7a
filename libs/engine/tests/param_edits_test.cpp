#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "action/edit/params.hpp"
#include "clip_edits_fixture.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using models::ClipId;
using models::ClipParam;
using models::Easing;
using models::Keyframe;
using models::LookParam;
using models::Param;
using models::ParamValue;
using models::PiecewiseEasingPreset;
using models::Rgba;
using models::ShapeParam;
using models::SpatialTangents;
using models::StyleParam;
using models::TextParam;
using models::Vec2;
using testing::clip_of;
using testing::ClipProject;
using testing::edit;
using testing::expect_refused;
using testing::expect_undo_redo;
using testing::expect_undoable;
using testing::make_engine_with;
using testing::ticks;

template <class T>
Param<T> keyed(std::vector<Keyframe<T>> keyframes) {
  return Param<T>::keyframed(std::move(keyframes));
}

// The fixture's clips with keyframes and looks to edit: the video clip
// (timeline 10..60) has keyframed opacity, rotation and position (the first
// position keyframe with tangents), a filter, a mask, a chroma key, a drop
// shadow and a colour overlay whose amount is keyframed.
ClipProject rich() {
  ClipProject p;
  models::Clip& v = p.clip(p.video);
  v.transform.opacity = keyed<float>({{0, 0.2F, {}, {}}, {20, 0.8F, {}, {}}, {40, 0.5F, {}, {}}});
  v.transform.rotation = keyed<float>({{0, 0.0F, {}, {}}, {20, 90.0F, {}, {}}});
  v.transform.position =
      keyed<Vec2>({{0, {0.0F, 0.0F}, {}, SpatialTangents{{1.0F, 0.0F}, {0.0F, 1.0F}}}, {30, {1.0F, 1.0F}, {}, {}}});
  v.filter = models::Filter{"vivid"};
  v.mask = models::Mask(models::MaskKind::Circle);
  v.chroma_key = models::ChromaKey({0, 255, 0});
  v.styles.shadow = models::LayerShadow{Param<Rgba>::constant({0, 0, 0, 200}), Param<Vec2>::constant({2.0F, 2.0F}),
                                        Param<float>::constant(4.0F)};
  v.effects.push_back(models::EffectInstance::make("color_overlay"));
  v.effects[0].params["amount"] = keyed<float>({{0, 0.1F, {}, {}}, {10, 0.9F, {}, {}}});
  return p;
}

struct EditCase {
  ClipId clip;
  ClipParam param;
  EditCommand command;
};

// Every family of address, each edit kind: the edit undoes and redoes
// exactly, and its undo step holds only the addressed parameter as it was.
TEST(ParamEdits, EveryAddressUndoesAndRedoesExactly) {
  const ClipProject p = rich();
  const ClipId v = p.video;
  const ClipId a = p.audio;
  const Easing ease = Easing::ease_in();
  const auto constant = [](ClipId c, ClipParam param, ParamValue value) {
    return EditCase{c, param, EditCommand::SetParamConstant{c, param, value}};
  };
  const auto key = [&](ClipId c, ClipParam param, std::int64_t at, ParamValue value) {
    return EditCase{c, param, EditCommand::SetParamKeyframe{c, param, ticks(at), value, ease, std::nullopt}};
  };
  const auto remove = [](ClipId c, ClipParam param, std::int64_t at) {
    return EditCase{c, param, EditCommand::RemoveParamKeyframe{c, param, ticks(at)}};
  };
  const std::vector<EditCase> cases = {
      constant(v, ClipParam::position(), ParamValue::vec2({0.3F, 0.4F})),
      constant(v, ClipParam::opacity(), ParamValue::scalar(0.5F)),
      key(v, ClipParam::scale(), 25, ParamValue::scalar(2.0F)),
      {v, ClipParam::position(),
       EditCommand::SetParamKeyframe{v, ClipParam::position(), ticks(40), ParamValue::vec2({2.0F, 2.0F}), ease,
                                     SpatialTangents{{0.5F, 0.5F}, {-4.0F, 4.0F}}}},
      key(v, ClipParam::anchor_point(), 59, ParamValue::vec2({0.0F, 1.0F})),
      key(v, ClipParam::rotation(), 20, ParamValue::scalar(45.0F)),
      remove(v, ClipParam::opacity(), 30),
      {v, ClipParam::rotation(),
       EditCommand::ApplyEasingPreset{v, ClipParam::rotation(), ticks(10), PiecewiseEasingPreset::BounceOut}},
      constant(v, ClipParam::crop(), ParamValue::rect({0.1F, 0.1F, 0.5F, 0.5F})),
      key(v, ClipParam::crop(), 59, ParamValue::rect({0.0F, 0.0F, 0.5F, 1.0F})),
      key(a, ClipParam::volume(), 5, ParamValue::scalar(10.0F)),
      constant(a, ClipParam::pan(), ParamValue::scalar(-1.0F)),
      constant(v, ClipParam::effect(0, 1), ParamValue::vec2({0.5F, -1.0F})),  // no stored value before
      key(v, ClipParam::effect(0, 0), 12, ParamValue::color({1, 2, 3, 4})),
      remove(v, ClipParam::effect(0, 2), 20),
      constant(p.shape, ClipParam::shape(ShapeParam::Width), ParamValue::scalar(100.0F)),
      key(p.shape, ClipParam::shape(ShapeParam::StrokeWidth), 5, ParamValue::scalar(8.0F)),
      constant(p.shape, ClipParam::shape(ShapeParam::InnerRatio), ParamValue::scalar(0.3F)),
      key(p.text, ClipParam::text(TextParam::Size), 0, ParamValue::scalar(120.0F)),
      constant(p.text, ClipParam::text(TextParam::Fill), ParamValue::color({9, 9, 9, 9})),
      constant(v, ClipParam::look(LookParam::AdjustBrightness), ParamValue::scalar(-0.5F)),
      key(v, ClipParam::look(LookParam::FilterIntensity), 11, ParamValue::scalar(1.0F)),
      key(v, ClipParam::look(LookParam::MaskCenter), 15, ParamValue::vec2({0.2F, -0.2F})),
      constant(v, ClipParam::look(LookParam::MaskFeather), ParamValue::scalar(0.25F)),
      constant(v, ClipParam::look(LookParam::ChromaStrength), ParamValue::scalar(0.7F)),
      constant(v, ClipParam::style(StyleParam::ShadowOffset), ParamValue::vec2({-3.0F, 5.0F})),
      key(v, ClipParam::style(StyleParam::ShadowColor), 30, ParamValue::color({255, 0, 0, 255})),
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(fmt::format("{} on {}", c.command.name(), c.param.debug()));
    auto [renderer, engine] = make_engine_with(p.project);
    models::Clip copy = clip_of(engine, c.clip);
    const auto before = edit::param_state(copy, c.param);
    ASSERT_TRUE(before);
    expect_undoable(engine, c.command, c.clip);
    // Undone and redone, the step on top again holds the state before the edit.
    const auto* step = dynamic_cast<const edit::RestoreParamAction*>(engine.history().undo_steps().back().get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->clip(), c.clip);
    EXPECT_EQ(step->state(), *before);
  }
}

TEST(ParamEdits, RefusalsAreExactAndChangeNothing) {
  const ClipProject p = rich();
  auto [renderer, engine] = make_engine_with(p.project);
  const ClipId v = p.video;
  const ClipId nobody(987654321);
  const std::string outside = fmt::format("invalid parameter: keyframe position {{}} is outside clip {}", v);
  const auto key_at = [&](ClipParam param, core::RationalTime at, ParamValue value) {
    return EditCommand::SetParamKeyframe{v, param, at, value, Easing::linear(), std::nullopt};
  };
  const auto preset = [&](ClipParam param, std::int64_t at) {
    return EditCommand::ApplyEasingPreset{v, param, ticks(at), PiecewiseEasingPreset::BackOut};
  };
  struct Refusal {
    EditCommand command;
    std::string text;
  };
  const std::vector<Refusal> cases = {
      // The clip is looked up before anything else, even a value of the wrong kind.
      {EditCommand::SetParamConstant{nobody, ClipParam::crop(), ParamValue::scalar(1.0F)},
       "unknown clip: ClipId#987654321"},
      {EditCommand::ApplyEasingPreset{nobody, ClipParam::crop(), ticks(0), PiecewiseEasingPreset::BounceOut},
       "unknown clip: ClipId#987654321"},
      {EditCommand::SetParamConstant{p.audio, ClipParam::opacity(), ParamValue::scalar(0.5F)},
       fmt::format("track {} (Audio) cannot hold this clip", p.audio_track)},
      {EditCommand::SetParamConstant{p.shape, ClipParam::volume(), ParamValue::scalar(0.5F)},
       "invalid parameter: audio parameters require a media-backed clip"},
      {key_at(ClipParam::rotation(), ticks(20, {30, 1}), ParamValue::scalar(1.0F)),
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
      {key_at(ClipParam::rotation(), ticks(60), ParamValue::scalar(1.0F)), fmt::format(fmt::runtime(outside), 60)},
      {key_at(ClipParam::rotation(), ticks(9), ParamValue::scalar(1.0F)), fmt::format(fmt::runtime(outside), 9)},
      {EditCommand::SetParamKeyframe{
           v, ClipParam::anchor_point(), ticks(20), ParamValue::vec2({0.0F, 0.0F}), {}, SpatialTangents{}},
       "invalid parameter: spatial tangents are only supported on position"},
      {EditCommand::SetParamKeyframe{v,
                                     ClipParam::position(),
                                     ticks(20),
                                     ParamValue::vec2({0.0F, 0.0F}),
                                     {},
                                     SpatialTangents{{0.0F, 4.5F}, {0.0F, 0.0F}}},
       "invalid parameter: spatial tangent component 4.5 must be finite and within \u00b14.0"},
      {EditCommand::SetParamKeyframe{v, ClipParam::rotation(), ticks(20), ParamValue::scalar(1.0F),
                                     Easing::bezier(0.2F, 0.0F, 1.5F, 1.0F), std::nullopt},
       "invalid parameter: bezier easing x control points must be in 0..=1"},
      {EditCommand::SetParamConstant{v, ClipParam::speed(), ParamValue::scalar(2.0F)},
       "invalid parameter: parameter is not a clip transform property"},
      {EditCommand::SetParamConstant{v, ClipParam::opacity(), ParamValue::scalar(1.5F)},
       "invalid transform: opacity must be in 0..=1"},
      {EditCommand::SetParamConstant{v, ClipParam::crop(), ParamValue::scalar(1.0F)},
       "invalid parameter: expected a rect value"},
      {EditCommand::SetParamConstant{p.audio, ClipParam::volume(), ParamValue::scalar(10.5F)},
       "invalid parameter: volume must be between 0 and 10"},
      {EditCommand::RemoveParamKeyframe{v, ClipParam::crop(), ticks(15)},
       "invalid parameter: no crop keyframe at 15 to remove"},
      {EditCommand::RemoveParamKeyframe{v, ClipParam::position(), ticks(15)},
       "invalid parameter: no Position keyframe at tick 5"},
      {preset(ClipParam::rotation(), 30),
       "invalid parameter: easing preset requires a following keyframe on the segment"},
      {preset(ClipParam::anchor_point(), 10), "invalid parameter: easing preset requires a keyframed parameter"},
      {preset(ClipParam::crop(), 10),
       "invalid parameter: easing presets are not supported on crop (no safe extrapolation)"},
      {preset(ClipParam::style(StyleParam::ShadowColor), 10),
       "invalid parameter: easing presets are not supported on color parameters"},
      {preset(ClipParam::effect(0, 2), 10), "invalid parameter: easing presets are not supported on this parameter"},
      {EditCommand::SetParamConstant{v, ClipParam::effect(3, 0), ParamValue::scalar(0.5F)},
       "invalid parameter: effect index 3 out of range"},
      {EditCommand::SetParamConstant{v, ClipParam::effect(0, 7), ParamValue::scalar(0.5F)},
       "invalid parameter: effect 'color_overlay' has no parameter at index 7"},
      {EditCommand::SetParamConstant{v, ClipParam::effect(0, 1), ParamValue::vec2({2.0F, 0.0F})},
       "invalid parameter: offset[0] = 2 out of range [-1, 1]"},
      {EditCommand::SetParamConstant{v, ClipParam::shape(ShapeParam::Width), ParamValue::scalar(10.0F)},
       "invalid parameter: shape parameters apply only to generated clips"},
      {EditCommand::SetParamConstant{v, ClipParam::look(LookParam::LutIntensity), ParamValue::scalar(0.5F)},
       "invalid parameter: LUT is not enabled on this clip"},
      {EditCommand::SetParamConstant{v, ClipParam::look(LookParam::AdjustBrightness), ParamValue::scalar(2.0F)},
       "invalid parameter: look parameter AdjustBrightness = 2 is out of range"},
      {EditCommand::SetParamConstant{v, ClipParam::style(StyleParam::GlowRadius), ParamValue::scalar(2.0F)},
       "invalid parameter: clip has no glow layer style"},
  };
  for (const Refusal& c : cases) expect_refused(engine, c.command, c.text);
  EXPECT_FALSE(engine.history().can_undo());
}

TEST(ParamEdits, KeyframeTimesAreClipRelative) {
  const ClipProject p = rich();
  auto [renderer, engine] = make_engine_with(p.project);
  const ClipId v = p.video;
  for (const std::int64_t at : {10, 59}) {  // the clip's first and last tick
    edit(engine, EditCommand::SetParamKeyframe{v, ClipParam::anchor_point(), ticks(at), ParamValue::vec2({1.0F, 1.0F}),
                                               Easing::hold(), std::nullopt});
  }
  const auto ks = clip_of(engine, v).transform.anchor_point.keyframes();
  ASSERT_EQ(ks.size(), 2U);
  EXPECT_EQ(ks[0].tick, 0);
  EXPECT_EQ(ks[1].tick, 49);

  // A position keyframe set without tangents drops those it had.
  edit(engine, EditCommand::SetParamKeyframe{v, ClipParam::position(), ticks(10), ParamValue::vec2({0.0F, 0.0F}),
                                             Easing::linear(), std::nullopt});
  const Keyframe<Vec2>* first = clip_of(engine, v).transform.position.keyframe_at(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->tangents, std::nullopt);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(clip_of(engine, v).transform.position, p.project.clip(v)->transform.position);
}

TEST(ParamEdits, PresetOnAShortSegmentChangesNothingButIsStillAStep) {
  ClipProject p = rich();
  p.clip(p.video).transform.rotation = keyed<float>({{0, 0.0F, {}, {}}, {7, 90.0F, {}, {}}});
  auto [renderer, engine] = make_engine_with(p.project);
  edit(engine,
       EditCommand::ApplyEasingPreset{p.video, ClipParam::rotation(), ticks(10), PiecewiseEasingPreset::ElasticOut});
  EXPECT_EQ(engine.project(), p.project);
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  EXPECT_EQ(engine.revision(), 1U);
}

// Back-out on a look, mask or style value keeps its overshoot (a tenth past
// the end, at 0.6 of the 20 ticks) as one undoable step, and the record
// holding it can still be replaced whole, as the inspector's look edits do.
TEST(ParamEdits, OvershootingPresetsOnLooksMasksAndStylesAreKeptAndUndone) {
  ClipProject p = rich();
  models::Clip& v = p.clip(p.video);
  v.adjust.contrast = keyed<float>({{0, 0.0F, {}, {}}, {20, 1.0F, {}, {}}});
  v.mask->feather = keyed<float>({{0, 0.0F, {}, {}}, {20, 1.0F, {}, {}}});
  v.styles.shadow->blur = keyed<float>({{0, 4.0F, {}, {}}, {20, 0.0F, {}, {}}});
  struct Case {
    ClipParam param;
    std::function<const Param<float>&(const models::Clip&)> field;
    float peak;
  };
  const Case cases[] = {
      {ClipParam::look(LookParam::AdjustContrast), [](const models::Clip& c) -> auto& { return c.adjust.contrast; },
       1.1F},
      {ClipParam::look(LookParam::MaskFeather), [](const models::Clip& c) -> auto& { return c.mask->feather; }, 1.1F},
      {ClipParam::style(StyleParam::ShadowBlur), [](const models::Clip& c) -> auto& { return c.styles.shadow->blur; },
       -0.4F},
  };
  auto [renderer, engine] = make_engine_with(p.project);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param.debug());
    expect_undoable(engine, EditCommand::ApplyEasingPreset{p.video, c.param, ticks(10), PiecewiseEasingPreset::BackOut},
                    p.video);
    const Keyframe<float>* peak = c.field(clip_of(engine, p.video)).keyframe_at(12);
    ASSERT_NE(peak, nullptr);
    EXPECT_FLOAT_EQ(peak->value, c.peak);
  }
  models::Clip held = clip_of(engine, p.video);
  held.mask->kind = models::MaskKind::Star;
  held.adjust.saturation.set_constant(0.5F);
  expect_undoable(engine, EditCommand::SetClipMask{p.video, held.mask}, p.video);
  expect_undoable(engine, EditCommand::SetClipAdjustments{p.video, held.adjust}, p.video);
  expect_undoable(engine, EditCommand::SetClipLayerStyles{p.video, held.styles}, p.video);
  EXPECT_EQ(clip_of(engine, p.video).mask, held.mask);
  EXPECT_EQ(clip_of(engine, p.video).adjust, held.adjust);
}

TEST(ParamEdits, AGroupOfEditsUndoesAsOneStep) {
  const ClipProject p = rich();
  auto [renderer, engine] = make_engine_with(p.project);
  engine.begin_group();
  // Two edits of the same parameter, so the group's undo must run newest first.
  edit(engine, EditCommand::SetParamKeyframe{p.video, ClipParam::opacity(), ticks(15), ParamValue::scalar(1.0F),
                                             Easing::ease_out(), std::nullopt});
  edit(engine, EditCommand::SetParamConstant{p.video, ClipParam::opacity(), ParamValue::scalar(0.25F)});
  edit(engine, EditCommand::SetParamKeyframe{p.audio, ClipParam::volume(), ticks(3), ParamValue::scalar(0.0F),
                                             Easing::linear(), std::nullopt});
  edit(engine,
       EditCommand::ApplyEasingPreset{p.video, ClipParam::rotation(), ticks(10), PiecewiseEasingPreset::BounceOut});
  edit(engine, EditCommand::SetParamConstant{p.video, ClipParam::effect(0, 1), ParamValue::vec2({0.1F, 0.1F})});
  engine.commit_group();
  ASSERT_EQ(engine.history().undo_steps().size(), 1U);
  expect_undo_redo(engine, p.project, models::Project(engine.project()));
}

TEST(RestoreParamAction, FailsWhenItsClipIsGone) {
  ClipProject p = rich();
  p.project.timeline.remove_clip(p.video);
  std::optional<std::filesystem::path> path;
  History history(1);
  EditContext context{p.project, path, history};
  const edit::ParamState opaque = Param<float>::constant(1.0F);
  auto result =
      apply_action(std::make_unique<edit::RestoreParamAction>(p.video, ClipParam::opacity(), opaque), context);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), fmt::format("unknown clip: {}", p.video));
}

}  // namespace
}  // namespace velmora::engine
