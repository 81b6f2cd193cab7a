// What the accepted calls lower to: values the model left out come from the
// project, and the conversions land on the right ticks and numbers.

#include <gtest/gtest.h>

#include <limits>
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
using commands::EditCommand;

template <typename V>
V lowered_as(const w::WireCommand& command, const models::Project& p) {
  auto result = validate(command, p);
  if (!result) {
    ADD_FAILURE() << result.error().text();
    std::abort();
  }
  const V* v = result->get_if<V>();
  if (v == nullptr) {
    ADD_FAILURE() << "lowered to " << result->name();
    std::abort();
  }
  return *v;
}

TEST(ValidateLowering, TimelineToolsFillFromTheProject) {
  const models::Project p = editing_project();
  const auto track = lowered_as<EditCommand::AddTrack>({w::AddTrack{w::WireTrackKind::Text, "T", std::nullopt}}, p);
  EXPECT_EQ(track.kind, TrackKind::Text);
  EXPECT_EQ(track.position, std::nullopt);

  const auto canvas = lowered_as<EditCommand::SetCanvas>({tl::SetCanvas{}}, p);
  EXPECT_EQ(canvas.aspect, p.timeline.canvas.aspect);
  EXPECT_EQ(canvas.background, p.timeline.canvas.background);
  const auto square =
      lowered_as<EditCommand::SetCanvas>({tl::SetCanvas{tl::WireCanvasAspect::Portrait4x5, w::Rgb8{1, 2, 3}}}, p);
  EXPECT_EQ(square.aspect, models::CanvasAspect::Ratio4x5);
  EXPECT_EQ(square.background, (std::array<std::uint8_t, 3>{1, 2, 3}));

  const auto renamed = lowered_as<EditCommand::SetMarker>({tl::SetMarker{1, std::nullopt, "outro", std::nullopt}}, p);
  EXPECT_EQ(renamed.at, (RationalTime{30, kRate}));
  EXPECT_EQ(renamed.name, "outro");
  EXPECT_EQ(renamed.color, models::MarkerColor::Blue);

  const auto marker = lowered_as<EditCommand::AddMarker>({tl::AddMarker{1.0, std::nullopt, std::nullopt}}, p);
  EXPECT_EQ(marker.name, "");
  EXPECT_EQ(marker.color, std::nullopt);

  const auto shift = lowered_as<EditCommand::ShiftClips>({tl::ShiftClips{kMainVideo, 0, -0.02}}, p);
  EXPECT_EQ(shift.delta, (RationalTime{-1, kRate}));

  const auto link = lowered_as<EditCommand::LinkClips>({tl::LinkClips{{7, 7}}}, p);
  EXPECT_EQ(link.clips, (std::vector<ClipId>{ClipId(7), ClipId(7)}));
  const auto unlink = lowered_as<EditCommand::UnlinkClips>({tl::UnlinkClips{{7, 9}}}, p);
  EXPECT_EQ(unlink.clips, (std::vector<ClipId>{ClipId(7), ClipId(9)}));

  const auto split = lowered_as<EditCommand::SplitClip>({tl::SplitClip{7, 1.0 / 30}}, p);
  EXPECT_EQ(split.at, (RationalTime{1, kRate}));

  const auto clip = lowered_as<EditCommand::AddClip>({w::AddClip{kMainVideo, 4, 1.0, 2.0, 4.0}}, p);
  EXPECT_EQ(clip.source, (TimeRange{RationalTime{25, {25, 1}}, RationalTime{50, {25, 1}}}));
  EXPECT_EQ(clip.start, (RationalTime{120, kRate}));
}

TEST(ValidateLowering, ClipPropertiesKeepWhatWasNotSent) {
  models::Project p = editing_project();
  models::Clip& seven = *p.timeline.clip_mut(ClipId(7));
  seven.transform.position =
      models::Param<models::Vec2>::keyframed({{0, {0.25F, 0.5F}, {}, {}}, {30, {1.0F, 1.0F}, {}, {}}});
  seven.flip_h = true;
  seven.adjust.contrast = models::Param<float>::keyframed({{0, 0.1F, {}, {}}, {10, 0.2F, {}, {}}});

  const auto t = lowered_as<EditCommand::SetClipTransform>({pa::SetClipTransform{.clip = 7, .opacity = 0.5}}, p);
  EXPECT_EQ(t.transform.position, (models::Vec2{0.25F, 0.5F}));
  EXPECT_EQ(t.transform.opacity, 0.5F);
  const auto stretched = lowered_as<EditCommand::SetClipTransform>(
      {pa::SetClipTransform{.clip = 12, .scale = w::WireScale{w::WireScale::Axes{2, 1}}}}, p);
  EXPECT_EQ(stretched.transform.scale, (models::Scale2{2.0F, 1.0F}));

  const auto crop = lowered_as<EditCommand::SetClipCrop>({pa::SetClipCrop{.clip = 7, .left = 0.25}}, p);
  EXPECT_EQ(crop.rect, (models::CropRect{0.25F, 0.0F, 0.75F, 1.0F}));
  EXPECT_TRUE(crop.flip_h);
  EXPECT_FALSE(crop.flip_v);

  const auto colour = lowered_as<EditCommand::SetParamConstant>(
      {pa::SetEffectParam{.clip = 8, .index = 1, .param = "color", .rgba = w::Rgba8{1, 2, 3, 4}}}, p);
  EXPECT_EQ(colour.param, models::ClipParam::effect(1, 0));
  EXPECT_EQ(colour.value, models::ParamValue::color({1, 2, 3, 4}));
  const auto at_max = lowered_as<EditCommand::SetEffectParam>(
      {pa::SetEffectParam{.clip = 8, .index = 0, .param = "radius", .value = 64}}, p);
  EXPECT_EQ(at_max.value, 64.0F);

  EXPECT_EQ(lowered_as<EditCommand::SetTransition>({pa::SetTransition{7, 0.01}}, p).duration, 1);

  const auto blur = lowered_as<EditCommand::SetMotionBlur>({lk::SetMotionBlur{7, true, std::nullopt, std::nullopt}}, p);
  EXPECT_EQ(blur.motion_blur, (models::MotionBlur{true, 180.0F, 8}));

  const auto grade =
      lowered_as<EditCommand::SetClipAdjustments>({lk::SetClipAdjustments{.clip = 7, .brightness = 0.5}}, p);
  EXPECT_EQ(grade.adjust.brightness, models::Param<float>::constant(0.5F));
  EXPECT_EQ(grade.adjust.contrast, seven.adjust.contrast);

  const auto filter = lowered_as<EditCommand::SetClipFilter>({lk::SetClipFilter{21, lk::WireFilter{"warm", {}}}}, p);
  ASSERT_TRUE(filter.filter.has_value());
  EXPECT_EQ(filter.filter->intensity, models::Param<float>::constant(0.8F));
  EXPECT_EQ(lowered_as<EditCommand::SetClipFilter>({lk::SetClipFilter{21, std::nullopt}}, p).filter, std::nullopt);
  EXPECT_EQ(lowered_as<EditCommand::SetClipAnimation>({lk::SetClipAnimation{.clip = 7}}, p).animation, std::nullopt);

  const auto fades = lowered_as<EditCommand::SetClipAudio>({pa::SetClipAudio{7, std::nullopt, 2.0, std::nullopt}}, p);
  EXPECT_EQ(fades.fade_in, (RationalTime{60, kRate}));
  EXPECT_EQ(fades.fade_out, (RationalTime{0, kRate}));
  EXPECT_EQ(fades.volume, std::nullopt);

  p.media.erase(MediaId(2));  // clip 10's still image record is gone
  EXPECT_TRUE(validate({lk::SetClipStabilize{10, lk::WireStabilizeLevel::Smooth}}, p));
}

// A clip read from a file may end past the tick range; its end saturates.
TEST(ValidateLowering, ClipEndingPastTheTickRange) {
  models::Project p = editing_project();
  models::Clip& far = *p.timeline.clip_mut(ClipId(14));
  far.timeline.duration.value = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(lowered_as<EditCommand::SplitClip>({tl::SplitClip{14, 11.0}}, p).at, (RationalTime{330, kRate}));
  EXPECT_EQ(lowered_as<EditCommand::RemoveParamKeyframe>(
                {pa::RemoveParamKeyframe{14, {w::WireClipParam::Unit::Volume}, 11.0}}, p)
                .at,
            (RationalTime{330, kRate}));
  const auto refused = validate({w::DuplicateClip{14, kFreeAudio, 0}}, p);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "track 13 has a clip overlapping duplicate of clip 14 in the exact destination range 0.000s to "
            "307445734561825856.000s; choose another target track or a start with 307445734561825856.000s of free "
            "space — duplicate_clip does not ripple or search for space");
}

TEST(ValidateLowering, SpeedInHundredths) {
  const models::Project p = editing_project();
  struct Case {
    double speed;
    Rational expected;
  };
  const std::vector<Case> cases{{1.5, {3, 2}},   {2.0, {2, 1}},   {0.333, {33, 100}}, {0.125, {13, 100}},
                                {1.005, {1, 1}}, {0.05, {1, 20}}, {100.0, {100, 1}}};
  for (const Case& c : cases) {
    const auto speed = lowered_as<EditCommand::SetClipSpeed>({pa::SetClipSpeed{7, c.speed, std::nullopt}}, p);
    EXPECT_EQ(speed.speed, c.expected) << c.speed;
    EXPECT_FALSE(speed.reversed);
  }
  const auto kept = lowered_as<EditCommand::SetClipSpeed>({pa::SetClipSpeed{7, std::nullopt, true}}, p);
  EXPECT_EQ(kept.speed, (Rational{1, 1}));
  EXPECT_TRUE(kept.reversed);
}

}  // namespace
}  // namespace velmora::ai::validation::testing
