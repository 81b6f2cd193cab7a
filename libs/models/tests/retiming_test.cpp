#include "velmora/models/retiming.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using core::Rational;
using core::RationalTime;
using core::TimeRange;

Param<float> curve(std::vector<Keyframe<float>> ks) { return Param<float>::keyframed(std::move(ks)); }

// ---------------------------------------------------------------- presets

TEST(SpeedPreset, TheEightRampsAsData) {
  struct Key {
    std::int64_t tick;
    float value;
    Easing easing;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    float mean;
  };
  const Easing lin = Easing::linear();
  const Easing in = Easing::ease_in();
  const Easing out = Easing::ease_out();
  const Easing io = Easing::ease_in_out();
  const std::vector<Case> cases = {
      {"hero", {{0, 1.5F, io}, {500, 0.3F, io}, {1000, 1.5F, lin}}, 0.9F},
      {"montage", {{0, 2.0F, io}, {500, 0.5F, io}, {1000, 2.0F, lin}}, 1.25F},
      {"bullet", {{0, 3.0F, io}, {400, 0.25F, io}, {600, 0.25F, io}, {1000, 3.0F, lin}}, 1.35F},
      {"ramp_up", {{0, 0.4F, in}, {1000, 2.5F, lin}}, 1.1F},
      {"ramp_down", {{0, 2.5F, out}, {1000, 0.4F, lin}}, 1.1F},
      {"jump_cut", {{0, 1.0F, lin}, {250, 3.0F, lin}, {500, 1.0F, lin}, {750, 3.0F, lin}, {1000, 1.0F, lin}}, 2.0F},
      {"flash_in", {{0, 3.0F, out}, {300, 1.0F, lin}, {1000, 1.0F, lin}}, 1.2F},
      {"flash_out", {{0, 1.0F, lin}, {700, 1.0F, in}, {1000, 3.0F, lin}}, 1.2F},
  };
  ASSERT_EQ(speed_presets().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(speed_presets()[i].name, c.name);
    const std::optional<Param<float>> p = speed_preset(c.name);
    ASSERT_TRUE(p.has_value()) << c.name;
    const auto ks = p->keyframes();
    ASSERT_EQ(ks.size(), c.keys.size()) << c.name;
    for (std::size_t k = 0; k < ks.size(); ++k) {
      EXPECT_EQ(ks[k].tick, c.keys[k].tick) << c.name << " #" << k;
      EXPECT_EQ(ks[k].value, c.keys[k].value) << c.name << " #" << k;
      EXPECT_EQ(ks[k].easing, c.keys[k].easing) << c.name << " #" << k;
      EXPECT_FALSE(ks[k].tangents.has_value()) << c.name << " #" << k;
    }
    // ramp_down comes out one f32 step above 1.1 (2.5 + (0.4f - 2.5) * 0.6666666f).
    EXPECT_FLOAT_EQ(static_cast<float>(speed_curve_integral(*p, 1.0)), c.mean) << c.name;
    EXPECT_EQ(message_of(validate_speed_curve(*p)), "ok") << c.name;
  }
}

TEST(SpeedPreset, NamesMatchByteForByte) {
  for (const char* name : {"Hero", " hero", "hero ", "", "HERO", "ramp-up", "jump cut"}) {
    EXPECT_FALSE(speed_preset(name).has_value()) << '"' << name << '"';
  }
}

// ---------------------------------------------------------------- integral

TEST(SpeedCurveIntegral, Table) {
  struct Case {
    const char* what;
    Param<float> curve;
    double x;
    double expected;
  };
  const Case cases[] = {
      {"constant 2 at 0.25", Param<float>::constant(2.0F), 0.25, 0.5},
      {"constant clamps below", Param<float>::constant(2.0F), -1.0, 0.0},
      {"constant clamps above", Param<float>::constant(2.0F), 7.0, 2.0},
      {"constant at inf", Param<float>::constant(2.0F), kInf64, 2.0},
      {"linear 1..3 at 0.5", curve({kf(0, 1.0F), kf(1000, 3.0F)}), 0.5, 0.75},
      {"linear 1..3 at 1", curve({kf(0, 1.0F), kf(1000, 3.0F)}), 1.0, 2.0},
      {"linear 1..3 at 0", curve({kf(0, 1.0F), kf(1000, 3.0F)}), 0.0, 0.0},
      // The first value is held before the first keyframe, the last after the last.
      {"inner keyframes at 1", curve({kf(200, 1.0F), kf(800, 3.0F)}), 1.0, 0.2 * 1.0 + 0.6 * 2.0 + 0.2 * 3.0},
      {"inner keyframes at 0.1", curve({kf(200, 1.0F), kf(800, 3.0F)}), 0.1, 0.1},
      {"hold segment", curve({kf(0, 1.0F, Easing::hold()), kf(1000, 3.0F)}), 1.0, 1.0},
      {"ease-in segment", curve({kf(0, 0.0F, Easing::ease_in()), kf(1000, 3.0F)}), 1.0, 1.0},
      {"empty list", curve({}), 0.5, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(speed_curve_integral(c.curve, c.x), c.expected, 1e-7) << c.what;
}

TEST(SpeedCurveIntegral, SingleKeyframeHoldsEverywhere) {
  const Param<float> p = curve({kf(400, 2.0F)});
  for (double x : {0.0, 0.1, 0.4, 0.55, 0.9, 1.0}) EXPECT_DOUBLE_EQ(speed_curve_integral(p, x), 2.0 * x) << x;
}

TEST(SpeedCurveIntegral, NaNStaysNaN) {
  EXPECT_TRUE(std::isnan(speed_curve_integral(Param<float>::constant(1.0F), kNaN64)));
  EXPECT_TRUE(std::isnan(speed_curve_integral(*speed_preset("hero"), kNaN64)));
}

TEST(SpeedCurveIntegral, GrowsWithThePosition) {
  for (const SpeedPresetSpec& preset : speed_presets()) {
    const Param<float> p = preset.curve();
    double previous = 0.0;
    for (int i = 1; i <= 200; ++i) {
      const double now = speed_curve_integral(p, i / 200.0);
      EXPECT_GT(now, previous) << preset.name << " at " << i;
      previous = now;
    }
  }
}

// ---------------------------------------------------------------- validation

TEST(ValidateSpeedCurve, Table) {
  const std::string easing_error = message_of(Easing::bezier(2.0F, 0.0F, 0.5F, 1.0F).validate());
  ASSERT_NE(easing_error, "ok");
  struct Case {
    const char* what;
    Param<float> curve;
    const char* expected;
  };
  const Case cases[] = {
      {"default", Param<float>::constant(1.0F), "ok"},
      {"lower bound", Param<float>::constant(0.05F), "ok"},
      {"upper bound", curve({kf(0, 100.0F), kf(1000, 0.05F)}), "ok"},
      {"tick 1001", curve({kf(0, 1.0F), kf(1001, 1.0F)}),
       "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
      {"tick -1", curve({kf(-1, 1.0F), kf(1000, 1.0F)}),
       "invalid parameter: speed ramp keyframe tick -1 is outside 0..=1000"},
      {"constant 0.04", Param<float>::constant(0.04F),
       "invalid parameter: speed ramp value 0.04 must be within 0.05..=100"},
      {"value 100.5", curve({kf(0, 1.0F), kf(500, 100.5F)}),
       "invalid parameter: speed ramp value 100.5 must be within 0.05..=100"},
      {"value inf", curve({kf(0, kInf)}), "invalid parameter: speed ramp value inf must be within 0.05..=100"},
      {"value -inf", Param<float>::constant(-kInf),
       "invalid parameter: speed ramp value -inf must be within 0.05..=100"},
      {"value NaN", curve({kf(0, 1.0F), kf(10, kNaN)}),
       "invalid parameter: speed ramp value NaN must be within 0.05..=100"},
      {"constant NaN", Param<float>::constant(kNaN),
       "invalid parameter: speed ramp value NaN must be within 0.05..=100"},
      // Every tick is checked before any value.
      {"bad value then bad tick", curve({kf(0, 0.0F), kf(2000, 1.0F)}),
       "invalid parameter: speed ramp keyframe tick 2000 is outside 0..=1000"},
      // The structural check comes first and passes through unchanged.
      {"empty", curve({}), "invalid parameter: keyframed param with no keyframes"},
      {"unsorted", curve({kf(0, 0.0F), kf(2000, 1.0F), kf(5, 1.0F)}),
       "invalid parameter: keyframes must be strictly sorted by tick"},
      {"bad easing", curve({kf(0, 1.0F, Easing::bezier(2.0F, 0.0F, 0.5F, 1.0F)), kf(1000, 1.0F)}),
       easing_error.c_str()},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(validate_speed_curve(c.curve)), c.expected) << c.what;
}

TEST(HasSpeedRamp, OnlyTheExactConstantOneIsNoRamp) {
  EXPECT_FALSE(has_speed_ramp(Param<float>::constant(1.0F)));
  EXPECT_TRUE(has_speed_ramp(Param<float>::constant(2.0F)));
  EXPECT_TRUE(has_speed_ramp(Param<float>::constant(kNaN)));
  EXPECT_TRUE(has_speed_ramp(curve({kf(0, 1.0F), kf(1000, 1.0F)})));
}

// ---------------------------------------------------------------- splitting

TEST(SplitSpeedCurve, PositionMustLieStrictlyInside) {
  const Param<float> hero = *speed_preset("hero");
  for (double at : {0.0, 1.0, 1.5, -0.25, kNaN64, kInf64, -kInf64}) {
    const auto r = split_speed_curve(hero, at);
    ASSERT_FALSE(r) << at;
    EXPECT_EQ(r.error().message(), "invalid parameter: speed-ramp split must lie strictly inside the clip") << at;
  }
}

TEST(SplitSpeedCurve, ConstantGivesTwoCopies) {
  const auto r = split_speed_curve(Param<float>::constant(1.5F), 0.5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, Param<float>::constant(1.5F));
  EXPECT_EQ(r->second, Param<float>::constant(1.5F));
}

TEST(SplitSpeedCurve, HeroAtTheMiddleKeepsWholeSegments) {
  const auto r = split_speed_curve(*speed_preset("hero"), 0.5);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->first, curve({kf(0, 1.5F, Easing::ease_in_out()), kf(1000, 0.3F)}));
  EXPECT_EQ(r->second, curve({kf(0, 0.3F, Easing::ease_in_out()), kf(1000, 1.5F)}));
}

TEST(SplitSpeedCurve, KeyframeTooCloseToTheCut) {
  const Param<float> p = curve({kf(0, 1.0F), kf(600, 2.0F), kf(1000, 2.0F)});
  const auto r = split_speed_curve(p, 0.6002);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "invalid parameter: speed-ramp keyframe is too close to the split boundary");
  // Two per-mille away the keyframe gets a tick of its own.
  EXPECT_TRUE(split_speed_curve(p, 0.602));
}

TEST(SplitSpeedCurve, InnerKeyframesAreRescaled) {
  const auto r = split_speed_curve(*speed_preset("bullet"), 0.5);
  ASSERT_TRUE(r) << r.error().message();
  // 0, 400 and the cut at 500 become 0, 800, 1000; the flat 0.25 stretch is Linear.
  EXPECT_EQ(r->first, curve({kf(0, 3.0F, Easing::ease_in_out()), kf(800, 0.25F), kf(1000, 0.25F)}));
  // The cut at 500, then 600 and 1000, become 0, 200, 1000.
  EXPECT_EQ(r->second, curve({kf(0, 0.25F), kf(200, 0.25F, Easing::ease_in_out()), kf(1000, 3.0F)}));
}

TEST(SplitSpeedCurve, LinearCutMidSegment) {
  const auto r = split_speed_curve(curve({kf(0, 1.0F), kf(1000, 3.0F)}), 0.25);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, curve({kf(0, 1.0F), kf(1000, 1.5F)}));
  EXPECT_EQ(r->second, curve({kf(0, 1.5F), kf(1000, 3.0F)}));
}

TEST(SplitSpeedCurve, PiecesReplayTheOriginalCurve) {
  // Keyframes land on whole per-mille of each piece, so a keyframe may move by
  // half a tick: at the presets' steepest slope (jump_cut, 2 per 250) that is
  // up to 0.004.
  constexpr double kTolerance = 5e-3;
  for (const SpeedPresetSpec& preset : speed_presets()) {
    const Param<float> p = preset.curve();
    for (double at : {0.2, 0.35, 0.5, 0.75}) {
      const auto r = split_speed_curve(p, at);
      ASSERT_TRUE(r) << preset.name << " at " << at << ": " << r.error().message();
      EXPECT_EQ(message_of(validate_speed_curve(r->first)), "ok");
      EXPECT_EQ(message_of(validate_speed_curve(r->second)), "ok");
      for (int i = 0; i <= 20; ++i) {
        const double u = i / 20.0;  // a fraction of each piece
        const double before = u * at;
        const double after = at + u * (1.0 - at);
        EXPECT_NEAR(r->first.sample_at(u * 1000.0), p.sample_at(before * 1000.0), kTolerance)
            << preset.name << " split at " << at << ", first piece at " << u;
        EXPECT_NEAR(r->second.sample_at(u * 1000.0), p.sample_at(after * 1000.0), kTolerance)
            << preset.name << " split at " << at << ", second piece at " << u;
      }
    }
  }
}

TEST(SpeedCurveSubsegment, EasedSegmentBecomesItsPart) {
  const Param<float> p = curve({kf(0, 1.0F, Easing::ease_in()), kf(1000, 3.0F)});
  const auto r = speed_curve_subsegment(p, 0.0, 0.5);
  ASSERT_TRUE(r);
  const auto expected = Easing::ease_in().subsegment(0.0F, 0.5F);
  ASSERT_TRUE(expected);
  EXPECT_EQ(r->keyframes()[0].easing, *expected);
  EXPECT_EQ(r->keyframes()[0].value, 1.0F);
  EXPECT_EQ(r->keyframes()[1].value, p.sample_at(500.0));
}

TEST(SpeedCurveSubsegment, RangeAndShapeOutsideTheContract) {
  const Param<float> hero = *speed_preset("hero");
  for (auto [from, to] :
       {std::pair{0.5, 0.5}, std::pair{0.6, 0.4}, std::pair{-0.1, 0.5}, std::pair{0.5, 1.1}, std::pair{kNaN64, 0.5}}) {
    const auto r = speed_curve_subsegment(hero, from, to);
    ASSERT_FALSE(r) << from << ".." << to;
    EXPECT_EQ(r.error().message(), "invalid parameter: speed-ramp subsegment must satisfy 0 <= from < to <= 1");
  }
  EXPECT_EQ(speed_curve_subsegment(Param<float>::constant(2.0F), 0.1, 0.2), Param<float>::constant(2.0F));
  // Lists a project file might hold but validation refuses end in an error, not
  // in a read outside the list.
  EXPECT_FALSE(speed_curve_subsegment(curve({}), 0.0, 0.5));
  EXPECT_FALSE(speed_curve_subsegment(curve({kf(0, 1.0F), kf(200, 2.0F), kf(100, 3.0F), kf(1000, 1.0F)}), 0.0, 1.0));
}

// ---------------------------------------------------------------- source_time_at

ClipRetiming constant_clip() {
  return ClipRetiming{TimeRange{{100, k30}, {250, k30}}, TimeRange{{50, k30}, {300, k30}}, Rational{2, 1}, false,
                      false};
}

std::optional<std::int64_t> map(const ClipRetiming& clip, const Param<float>& speed_curve, std::int64_t t) {
  const auto r = source_time_at(clip, speed_curve, RationalTime{t, clip.timeline.start.rate});
  EXPECT_TRUE(r) << r.error().message();
  if (!r || !r->has_value()) return std::nullopt;
  EXPECT_EQ((*r)->rate, clip.source->start.rate);
  return (*r)->value;
}

const Param<float> kNoRamp = Param<float>::constant(1.0F);

TEST(SourceTimeAt, ConstantSpeedForwardAndReversed) {
  ClipRetiming clip = constant_clip();
  EXPECT_EQ(map(clip, kNoRamp, 110), 70);
  EXPECT_EQ(map(clip, kNoRamp, 300), 349);  // offset 200, k 400: clamped to the last tick
  EXPECT_EQ(map(clip, kNoRamp, 100), 50);
  clip.reversed = true;
  EXPECT_EQ(map(clip, kNoRamp, 110), 329);
  EXPECT_EQ(map(clip, kNoRamp, 300), 50);
  EXPECT_EQ(map(clip, kNoRamp, 100), 349);
}

TEST(SourceTimeAt, ResamplesToTheSourceRate) {
  const ClipRetiming clip{TimeRange{{0, k30}, {100, k30}}, TimeRange{{10, k25}, {100, k25}}, Rational{1, 1}, false,
                          false};
  const auto r = source_time_at(clip, kNoRamp, RationalTime{3, k30});
  ASSERT_TRUE(r && r->has_value());
  EXPECT_EQ(**r, (RationalTime{13, k25}));  // 2.5 rounded away from zero
}

TEST(SourceTimeAt, SlowSpeedTruncates) {
  const ClipRetiming clip{TimeRange{{0, k30}, {100, k30}}, TimeRange{{0, k30}, {100, k30}}, Rational{1, 2}, false,
                          false};
  EXPECT_EQ(map(clip, kNoRamp, 4), 2);
  EXPECT_EQ(map(clip, kNoRamp, 5), 2);
}

TEST(SourceTimeAt, RampSpreadsTheSourceByTheIntegral) {
  ClipRetiming clip{TimeRange{{0, k30}, {1000, k30}}, TimeRange{{100, k30}, {800, k30}}, Rational{7, 1}, false, false};
  const Param<float> ramp = curve({kf(0, 1.0F), kf(1000, 3.0F)});
  EXPECT_EQ(map(clip, ramp, 500), 400);  // frac 0.375, k 300
  clip.reversed = true;
  EXPECT_EQ(map(clip, ramp, 500), 599);
}

TEST(SourceTimeAt, ConstantCurveOtherThanOneTakesTheRampPath) {
  // speed 5/1 would clamp at the last tick by offset 60; the ramp spreads evenly instead.
  const ClipRetiming clip{TimeRange{{0, k30}, {100, k30}}, TimeRange{{0, k30}, {300, k30}}, Rational{5, 1}, false,
                          false};
  const Param<float> twice = Param<float>::constant(2.0F);
  EXPECT_EQ(map(clip, twice, 50), 150);
  EXPECT_EQ(map(clip, twice, 99), 297);
}

TEST(SourceTimeAt, FreezeFrameAndNothing) {
  ClipRetiming clip = constant_clip();
  clip.freeze_frame = true;
  clip.source = TimeRange{{77, k25}, {1, k25}};
  for (std::int64_t t : {100, 200, 349}) {
    const auto r = source_time_at(clip, kNoRamp, RationalTime{t, k30});
    ASSERT_TRUE(r && r->has_value()) << t;
    EXPECT_EQ(**r, (RationalTime{77, k25})) << t;
  }
  for (std::int64_t t : {std::int64_t{99}, std::int64_t{350}, kMin, kMax}) {
    const auto r = source_time_at(clip, kNoRamp, RationalTime{t, k30});
    ASSERT_TRUE(r) << t;
    EXPECT_FALSE(r->has_value()) << t;
  }
  clip.source.reset();  // generated content
  const auto generated = source_time_at(clip, kNoRamp, RationalTime{150, k30});
  ASSERT_TRUE(generated);
  EXPECT_FALSE(generated->has_value());
}

TEST(SourceTimeAt, RateMismatchEvenOutsideTheClip) {
  const ClipRetiming clip = constant_clip();
  for (const RationalTime t : {RationalTime{150, k25}, RationalTime{0, k25}, RationalTime{150, Rational{60, 2}}}) {
    const auto r = source_time_at(clip, kNoRamp, t);
    ASSERT_FALSE(r) << t.debug();
    EXPECT_EQ(r.error().kind(), ModelError::Kind::RateMismatch);
  }
  EXPECT_EQ(source_time_at(clip, kNoRamp, RationalTime{0, k25}).error().message(),
            "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 30, den: 1 }");
}

TEST(SourceTimeAt, NeighbouringTicksNeverGoBackwards) {
  const std::vector<Param<float>> curves = {kNoRamp, *speed_preset("hero"), *speed_preset("jump_cut"),
                                            *speed_preset("ramp_down")};
  for (const Rational speed : {Rational{1, 1}, Rational{1, 3}, Rational{5, 2}}) {
    for (const bool reversed : {false, true}) {
      for (const Param<float>& c : curves) {
        const ClipRetiming clip{TimeRange{{40, k30}, {240, k30}}, TimeRange{{1000, k25}, {333, k25}}, speed, reversed,
                                false};
        std::int64_t previous = reversed ? kMax : kMin;
        for (std::int64_t t = 40; t < 280; ++t) {
          const std::optional<std::int64_t> s = map(clip, c, t);
          ASSERT_TRUE(s.has_value());
          ASSERT_GE(*s, 1000);
          ASSERT_LE(*s, 1332);
          if (reversed) {
            EXPECT_LE(*s, previous) << t;
          } else {
            EXPECT_GE(*s, previous) << t;
          }
          previous = *s;
        }
      }
    }
  }
}

// Fields read from a project file may hold anything; none of them may crash or wrap.
TEST(SourceTimeAt, UnusableSpeedIsRefused) {
  for (const Rational speed : {Rational{1, 0}, Rational{0, 1}, Rational{0, 0}, Rational{-2, 1}, Rational{1, -1}}) {
    ClipRetiming clip = constant_clip();
    clip.speed = speed;
    const auto r = source_time_at(clip, kNoRamp, RationalTime{110, k30});
    ASSERT_FALSE(r) << speed.debug();
    EXPECT_EQ(r.error().message(), "invalid parameter: speed must be positive") << speed.debug();
    // A ramped clip does not read its speed.
    EXPECT_TRUE(source_time_at(clip, *speed_preset("hero"), RationalTime{110, k30})) << speed.debug();
    // Nor does a frozen one.
    clip.freeze_frame = true;
    EXPECT_TRUE(source_time_at(clip, kNoRamp, RationalTime{110, k30})) << speed.debug();
  }
}

TEST(SourceTimeAt, OverflowingSpeedProductIsReported) {
  const ClipRetiming clip{TimeRange{{0, k30}, {kMax, k30}}, TimeRange{{0, k30}, {kMax, k30}},
                          Rational{std::numeric_limits<std::int32_t>::max(), 1}, false, false};
  const auto r = source_time_at(clip, kNoRamp, RationalTime{std::int64_t{1} << 40, k30});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ModelError::Kind::TimeOverflow);
  const std::int64_t fits = std::int64_t{1} << 20;
  EXPECT_EQ(map(clip, kNoRamp, fits), fits * std::numeric_limits<std::int32_t>::max());
}

TEST(SourceTimeAt, TimelineExtremesNeitherWrapNorCrash) {
  // time - start exceeds the i64 range: plainly outside.
  const ClipRetiming low{TimeRange{{kMin, k30}, {10, k30}}, TimeRange{{0, k30}, {10, k30}}, Rational{1, 1}, false,
                         false};
  const auto far = source_time_at(low, kNoRamp, RationalTime{kMax, k30});
  ASSERT_TRUE(far);
  EXPECT_FALSE(far->has_value());
  EXPECT_EQ(map(low, kNoRamp, kMin + 3), 3);

  // start + duration exceeds the i64 range: the late ticks are still inside.
  const ClipRetiming high{TimeRange{{kMax - 10, k30}, {100, k30}}, TimeRange{{0, k30}, {200, k30}}, Rational{1, 1},
                          false, false};
  EXPECT_EQ(map(high, kNoRamp, kMax), 10);
  EXPECT_EQ(map(high, kNoRamp, kMax - 11), std::nullopt);

  // A duration of zero or below holds no tick.
  for (std::int64_t duration : {std::int64_t{0}, std::int64_t{-5}, kMin}) {
    const ClipRetiming empty{TimeRange{{0, k30}, {duration, k30}}, TimeRange{{0, k30}, {10, k30}}, Rational{1, 1},
                             false, false};
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{-1}, kMin, kMax}) {
      EXPECT_EQ(map(empty, kNoRamp, t), std::nullopt);
    }
  }
}

TEST(SourceTimeAt, SourceRangeExtremes) {
  // The source's last tick is not representable.
  const ClipRetiming beyond{TimeRange{{0, k30}, {10, k30}}, TimeRange{{kMax - 5, k30}, {100, k30}}, Rational{1, 1},
                            false, false};
  const auto r = source_time_at(beyond, kNoRamp, RationalTime{1, k30});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ModelError::Kind::TimeOverflow);

  // start + offset past the i64 range lands on the last tick instead of wrapping.
  const ClipRetiming top{TimeRange{{0, k30}, {kMax, k30}}, TimeRange{{kMax - 5, k30}, {6, k30}}, Rational{4, 1}, false,
                         false};
  EXPECT_EQ(map(top, kNoRamp, kMax / 8), kMax);
  EXPECT_EQ(map(top, kNoRamp, 1), kMax - 1);

  // A reversed clip at the bottom of the range lands on its first tick.
  const ClipRetiming bottom{TimeRange{{0, k30}, {kMax, k30}}, TimeRange{{kMin, k30}, {6, k30}}, Rational{4, 1}, true,
                            false};
  EXPECT_EQ(map(bottom, kNoRamp, kMax / 8), kMin);
  EXPECT_EQ(map(bottom, kNoRamp, 1), kMin + 1);

  // Empty or negative source durations collapse to the start tick.
  for (std::int64_t duration : {std::int64_t{0}, std::int64_t{-40}, kMin}) {
    ClipRetiming clip = constant_clip();
    clip.source = TimeRange{{50, k30}, {duration, k30}};
    EXPECT_EQ(map(clip, kNoRamp, 120), 50) << duration;
    EXPECT_EQ(map(clip, *speed_preset("hero"), 120), 50) << duration;
  }
}

TEST(SourceTimeAt, DegenerateCurvesFallBackToEvenSpread) {
  const ClipRetiming clip{TimeRange{{0, k30}, {100, k30}}, TimeRange{{0, k30}, {200, k30}}, Rational{1, 1}, false,
                          false};
  for (const Param<float>& c : {Param<float>::constant(kNaN), Param<float>::constant(-2.0F), curve({}),
                                curve({kf(0, 0.0F), kf(1000, 0.0F)}), curve({kf(0, kInf), kf(1000, kInf)})}) {
    EXPECT_EQ(map(clip, c, 25), 50) << c.debug();
  }
}

TEST(SourceTimeAt, UnusableRatesGiveTheStartTick) {
  const Rational zero{0, 0};
  const ClipRetiming clip{TimeRange{{0, zero}, {100, zero}}, TimeRange{{10, k30}, {50, k30}}, Rational{1, 1}, false,
                          false};
  EXPECT_EQ(map(clip, kNoRamp, 40), 10);
}

}  // namespace
}  // namespace velmora::models
