#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "look_animation.hpp"
#include "velmora/models/clip.hpp"

namespace velmora::render::animation {
namespace {

using models::AnimationRef;
using models::Clip;
using models::ClipTransform;

constexpr core::Rational k30{30, 1};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Clip clip_of(std::int64_t duration, core::Rational rate = k30) {
  return Clip(models::ClipId(1), models::ClipSource::Generated{models::Generator{}},
              core::TimeRange{core::RationalTime{0, rate}, core::RationalTime{duration, rate}});
}

AnimationRef ref(std::string id, float speed = 1.0F, float intensity = 1.0F, float stagger = 1.0F) {
  return AnimationRef{std::move(id), speed, intensity, stagger};
}

ClipTransform at(const Clip& clip, std::int64_t tick, ClipTransform base = {}) {
  return apply_look_animations(clip, base, tick, k30, static_cast<double>(tick));
}

void expect_near(const AnimationDelta& got, const AnimationDelta& want, const std::string& what) {
  EXPECT_EQ(got.offset.x, 0.0F) << what;
  EXPECT_NEAR(got.offset.y, want.offset.y, 1e-6F) << what;
  EXPECT_NEAR(got.scale, want.scale, 1e-6F) << what;
  EXPECT_NEAR(got.rotation, want.rotation, 1e-4F) << what;
  EXPECT_NEAR(got.opacity, want.opacity, 1e-6F) << what;
}

AnimationDelta d(float offset_y, float scale, float rotation, float opacity) {
  return AnimationDelta{Vec2{0.0F, offset_y}, scale, rotation, opacity};
}

TEST(LookAnimation, SlotLengthIsTheWindowOverTheSpeed) {
  struct Case {
    std::int64_t dur;
    core::Rational rate;
    float speed;
    std::int64_t want;
  };
  const std::vector<Case> cases = {
      {150, k30, 1.0F, 15}, {150, k30, 2.0F, 8},
      {150, k30, 0.1F, 60}, {150, k30, kNaN, 60},
      {150, k30, kInf, 1},  {150, k30, 4.0F, 4},
      {10, k30, 1.0F, 5},   {10, k30, 0.25F, 10},
      {1, k30, 1.0F, 1},    {150, {30000, 1001}, 1.0F, 15},
      {3, {0, 1}, 1.0F, 1}, {400, {0, 1}, 0.5F, 400},
  };
  for (const Case& c : cases) {
    const std::int64_t window = models::look_animation_window_ticks(c.dur, c.rate);
    EXPECT_EQ(slot_length_ticks(c.dur, window, c.speed), c.want) << c.dur << " ticks at speed " << c.speed;
  }
}

TEST(LookAnimation, EntranceRunsForItsLengthFromTheFirstTick) {
  for (const auto& [speed, length] : std::vector<std::pair<float, std::int64_t>>{{1.0F, 15}, {2.0F, 8}, {0.1F, 60}}) {
    Clip clip = clip_of(150);
    clip.animation_in = ref("fade_in", speed);
    EXPECT_EQ(at(clip, 0).opacity, 0.0F) << speed;
    EXPECT_LT(at(clip, length - 1).opacity, 1.0F) << speed;
    EXPECT_EQ(at(clip, length), ClipTransform{}) << speed;
  }
  Clip clip = clip_of(150);
  clip.animation_in = ref("fade_in");
  // p = 5 / 15; ease out (2 - p) p = 5/9.
  EXPECT_NEAR(at(clip, 5).opacity, 5.0F / 9.0F, 1e-6F);
  // Fractional ticks move the progress between frames.
  EXPECT_NEAR(apply_look_animations(clip, {}, 5, k30, 5.5).opacity, (2.0F - 5.5F / 15.0F) * (5.5F / 15.0F), 1e-6F);
}

TEST(LookAnimation, ExitEndsTransparentOnTheLastTick) {
  Clip clip = clip_of(10);
  clip.animation_out = ref("fade_out");
  EXPECT_EQ(at(clip, 4), ClipTransform{});
  EXPECT_EQ(at(clip, 5).opacity, 1.0F);
  EXPECT_NEAR(at(clip, 7).opacity, 0.75F, 1e-6F);  // p = 2 / 4, ease in 0.25
  EXPECT_EQ(at(clip, 9).opacity, 0.0F);
}

TEST(LookAnimation, OneTickClipRunsEntranceAndExitAtProgressZero) {
  Clip clip = clip_of(1);
  clip.animation_in = ref("slide_up");
  clip.animation_out = ref("drop");
  ClipTransform base;
  base.opacity = 0.5F;
  const ClipTransform t = at(clip, 0, base);
  EXPECT_NEAR(t.position.y, 0.18F, 1e-7F);  // the slide starts low; the drop has not moved
  EXPECT_EQ(t.scale, (models::Scale2{1.0F, 1.0F}));
  EXPECT_EQ(t.opacity, 0.0F);  // the entrance starts transparent
}

TEST(LookAnimation, PresetDeltasFollowTheirCurves) {
  struct Case {
    std::string slot;
    std::string id;
    float v;
    AnimationDelta want;
  };
  const std::vector<Case> cases = {
      {"in", "fade_in", 0.4F, d(0.0F, 1.0F, 0.0F, 0.4F)},
      {"in", "slide_up", 0.5F, d(0.09F, 1.0F, 0.0F, 0.5F)},
      {"in", "zoom_in", 0.2F, d(0.0F, 0.4F, 0.0F, 0.2F)},
      {"in", "spin_in", 0.25F, d(0.0F, 0.625F, -270.0F, 0.25F)},
      {"in", "bounce", 0.2F, d(0.0504F, 0.3025F, 0.0F, 0.2F)},
      {"in", "bounce", 0.5F, d(0.0315F, 0.765625F, 0.0F, 0.5F)},
      {"in", "bounce", 0.85F, d(0.00945F, 0.9451563F, 0.0F, 0.85F)},
      {"in", "bounce", 1.0F, d(0.0F, 1.0F, 0.0F, 1.0F)},
      {"in", "fade_out", 0.5F, AnimationDelta{}},
      {"in", "nope", 0.5F, AnimationDelta{}},
      {"out", "fade_out", 0.3F, d(0.0F, 1.0F, 0.0F, 0.7F)},
      {"out", "slide_down", 0.5F, d(0.09F, 1.0F, 0.0F, 0.5F)},
      {"out", "zoom_out", 0.4F, d(0.0F, 0.7F, 0.0F, 0.6F)},
      {"out", "spin_out", 0.5F, d(0.0F, 0.75F, 180.0F, 0.5F)},
      {"out", "drop", 0.5F, d(0.126F, 0.825F, 0.0F, 0.5F)},
      {"out", "fade_in", 0.5F, AnimationDelta{}},
      {"combo", "pulse", 0.25F, d(0.0F, 1.08F, 0.0F, 1.0F)},
      {"combo", "pulse", 0.75F, d(0.0F, 0.92F, 0.0F, 1.0F)},
      {"combo", "rock", 0.25F, d(0.0F, 1.0F, 6.0F, 1.0F)},
      {"combo", "swing", 0.25F, d(0.0F, 1.0F, 8.485281F, 1.0F)},
      {"combo", "swing", 0.5F, d(0.0F, 1.0F, 12.0F, 1.0F)},
      {"combo", "flicker", 0.0F, d(0.0F, 1.0F, 0.0F, 1.0F)},
      {"combo", "flicker", 0.07F, d(0.0F, 1.0F, 0.0F, 0.35F)},
      {"combo", "flicker", 0.13F, d(0.0F, 1.0F, 0.0F, 1.0F)},
      {"combo", "breathe", 0.25F, d(0.0F, 1.05F, 0.0F, 0.9780330F)},
      {"combo", "breathe", 0.0F, d(0.0F, 1.0F, 0.0F, 0.925F)},
      {"combo", "wave", 0.3F, AnimationDelta{}},
  };
  for (const Case& c : cases) {
    const AnimationDelta got = c.slot == "in"    ? entrance_delta(c.id, c.v)
                               : c.slot == "out" ? exit_delta(c.id, c.v)
                                                 : combo_delta(c.id, c.v);
    expect_near(got, c.want, c.slot + " " + c.id + " " + std::to_string(c.v));
  }
}

TEST(LookAnimation, IntensityScalesTheDeltaWithinZeroToTwo) {
  const AnimationDelta raw = d(0.1F, 0.5F, -360.0F, 0.0F);
  expect_near(raw.with_intensity(0.0F), AnimationDelta{}, "0");
  expect_near(raw.with_intensity(kNaN), AnimationDelta{}, "NaN");
  expect_near(raw.with_intensity(-1.0F), AnimationDelta{}, "-1");
  expect_near(raw.with_intensity(0.5F), d(0.05F, 0.75F, -180.0F, 0.5F), "0.5");
  expect_near(raw.with_intensity(2.0F), d(0.2F, 0.0F, -720.0F, -1.0F), "2");
  expect_near(raw.with_intensity(7.0F), d(0.2F, 0.0F, -720.0F, -1.0F), "7");

  Clip clip = clip_of(150);
  clip.animation_in = ref("spin_in", 1.0F, 0.0F);
  EXPECT_EQ(at(clip, 0), ClipTransform{});
  clip.animation_in = ref("spin_in", 1.0F, 2.0F);
  const ClipTransform t = at(clip, 0);
  EXPECT_EQ(t.rotation, -720.0F);
  EXPECT_EQ(t.scale, (models::Scale2{0.0F, 0.0F}));
  EXPECT_EQ(t.opacity, 0.0F);  // 2 (0 - 1) + 1 = -1, clamped
}

TEST(LookAnimation, DeltasComposeWithTheSampledTransform) {
  Clip clip = clip_of(150);
  clip.animation_combo = ref("pulse");
  ClipTransform base;
  base.position = {0.1F, -0.2F};
  base.anchor_point = {0.0F, 1.0F};
  base.scale = {2.0F, 0.5F};
  base.rotation = 10.0F;
  base.opacity = 0.5F;
  // At tick 7.5 the 30-tick loop is a quarter through: sin(2 pi x) = 1.
  const ClipTransform q = apply_look_animations(clip, base, 7, k30, 7.5);
  EXPECT_EQ(q.position, base.position);
  EXPECT_EQ(q.anchor_point, base.anchor_point);
  EXPECT_EQ(q.rotation, 10.0F);
  EXPECT_EQ(q.opacity, 0.5F);
  EXPECT_NEAR(q.scale.x, 2.16F, 1e-5F);
  EXPECT_NEAR(q.scale.y, 0.54F, 1e-6F);

  clip.animation_combo = ref("rock", 1.0F, 0.5F);
  EXPECT_NEAR(apply_look_animations(clip, base, 7, k30, 7.5).rotation, 13.0F, 1e-5F);
}

TEST(LookAnimation, LoopPeriodIsASecondOverTheSpeed) {
  struct Case {
    core::Rational rate;
    float speed;
    std::int64_t want;
  };
  const std::int64_t endless = std::numeric_limits<std::int64_t>::max();
  const std::vector<Case> cases = {
      {k30, 1.0F, 30},   {k30, 2.0F, 15},     {{30000, 1001}, 1.0F, 30}, {{24, 1}, 0.1F, 96},      {{24, 1}, 3.0F, 8},
      {{1, 2}, 1.0F, 1}, {{-30, 1}, 1.0F, 1}, {{0, 1}, 1.0F, endless},   {{30, 0}, 1.0F, endless}, {k30, kNaN, 120},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(combo_period_ticks(c.rate, c.speed), c.want) << c.rate.num << "/" << c.rate.den << " " << c.speed;
  }
}

TEST(LookAnimation, FlickerAlternatesEverySixteenthOfTheLoop) {
  Clip clip = clip_of(300);
  clip.animation_combo = ref("flicker");
  // 8 x = 8 tick / 30: its fraction is below 0.5 at ticks 0, 1, 4, 5 and 8.
  const std::vector<float> want = {1.0F, 1.0F, 0.35F, 0.35F, 1.0F, 1.0F, 0.35F, 0.35F, 1.0F};
  for (std::size_t tick = 0; tick < want.size(); ++tick) {
    EXPECT_NEAR(at(clip, static_cast<std::int64_t>(tick)).opacity, want[tick], 1e-6F) << tick;
    EXPECT_NEAR(at(clip, static_cast<std::int64_t>(tick) + 30).opacity, want[tick], 1e-6F) << tick + 30;
  }
}

TEST(LookAnimation, LoopSlotSilencesEntranceAndExit) {
  Clip clip = clip_of(150);
  clip.animation_combo = ref("wave", 1.0F, 1.5F, 0.5F);
  clip.animation_in = ref("fade_in");
  clip.animation_out = ref("fade_out");
  for (const std::int64_t tick : {0, 7, 149}) EXPECT_EQ(at(clip, tick), ClipTransform{}) << tick;
  const std::optional<TextAnimation> text = text_animation_at(clip, 45, k30, 45.0);
  EXPECT_EQ(text, (TextAnimation{"wave", 0.5F, 1.5F, 0.5F, AnimationPhase::Combo}));

  clip.animation_combo = ref("pulse");
  clip.animation_in = ref("char_fade_in");
  EXPECT_FALSE(text_animation_at(clip, 0, k30, 0.0).has_value());
}

TEST(LookAnimation, UnknownPresetsMoveNothing) {
  Clip clip = clip_of(150);
  clip.animation_in = ref("no_such_preset");
  clip.animation_out = ref("another");
  for (const std::int64_t tick : {0, 140}) EXPECT_EQ(at(clip, tick), ClipTransform{}) << tick;
  EXPECT_FALSE(text_animation_at(clip, 0, k30, 0.0).has_value());
  clip.animation_combo = ref("no_such_loop");
  EXPECT_EQ(at(clip, 3), ClipTransform{});
  EXPECT_FALSE(text_animation_at(clip, 3, k30, 3.0).has_value());
}

TEST(LookAnimation, TextPresetsBecomeTextAnimationsNotLayerMotion) {
  Clip clip = clip_of(150);
  clip.animation_in = ref("char_fade_in", 1.0F, 3.5F, -1.0F);
  clip.animation_out = ref("char_fall_away", 2.0F);
  EXPECT_EQ(at(clip, 0), ClipTransform{});
  EXPECT_EQ(at(clip, 149), ClipTransform{});

  struct Case {
    std::int64_t tick;
    std::optional<TextAnimation> want;
  };
  // Entrance 15 ticks; exit at speed 2 lasts 8 ticks, from tick 142.
  const std::vector<Case> cases = {
      {0, TextAnimation{"char_fade_in", 0.0F, 3.5F, -1.0F, AnimationPhase::In}},
      {5, TextAnimation{"char_fade_in", 5.0F / 9.0F, 3.5F, -1.0F, AnimationPhase::In}},
      {15, std::nullopt},
      {141, std::nullopt},
      {142, TextAnimation{"char_fall_away", 0.0F, 1.0F, 1.0F, AnimationPhase::Out}},
      {149, TextAnimation{"char_fall_away", 1.0F, 1.0F, 1.0F, AnimationPhase::Out}},
  };
  for (const Case& c : cases) {
    const std::optional<TextAnimation> got = text_animation_at(clip, c.tick, k30, static_cast<double>(c.tick));
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.tick;
    if (!got) continue;
    EXPECT_EQ(got->id, c.want->id) << c.tick;
    EXPECT_NEAR(got->progress, c.want->progress, 1e-6F) << c.tick;
    EXPECT_EQ(got->intensity, c.want->intensity) << c.tick;
    EXPECT_EQ(got->stagger, c.want->stagger) << c.tick;
    EXPECT_EQ(got->phase, c.want->phase) << c.tick;
  }

  // A whole-layer entrance beside a text exit: the exit is still the text's.
  clip.animation_in = ref("fade_in");
  EXPECT_EQ(at(clip, 0).opacity, 0.0F);
  EXPECT_FALSE(text_animation_at(clip, 0, k30, 0.0).has_value());
  EXPECT_EQ(text_animation_at(clip, 149, k30, 149.0)->phase, AnimationPhase::Out);
}

}  // namespace
}  // namespace velmora::render::animation
