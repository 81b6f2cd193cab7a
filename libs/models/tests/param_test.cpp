#include "velmora/models/param.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

TEST(ParamSampling, ConstantAndSingleKeyframeHoldEverywhere) {
  const auto constant = Param<float>::constant(3.5F);
  const auto single = Param<float>::keyframed({kf(10, 2.0F, Easing::hold())});
  for (double t : {-1e9, 0.0, 9.5, 10.0, 10.5, 1e9, kInf64, -kInf64}) {
    EXPECT_EQ(constant.sample_at(t), 3.5F) << t;
    EXPECT_EQ(single.sample_at(t), 2.0F) << t;
  }
}

TEST(ParamSampling, EndsAndInteriorKeyframes) {
  const auto p = Param<float>::keyframed({kf(0, 1.0F, Easing::bezier(0.1F, 5.0F, 0.2F, 5.0F)),
                                          kf(10, 3.0F, Easing::hold()), kf(20, 7.0F, Easing::ease_in())});
  struct Case {
    double tick;
    float expected;
  };
  const Case cases[] = {
      {-5.0, 1.0F}, {0.0, 1.0F},                   // before the first: no easing applies
      {10.0, 3.0F}, {15.0, 3.0F}, {19.999, 3.0F},  // an interior tick starts its own (Hold) segment
      {20.0, 7.0F}, {25.0, 7.0F}, {kInf64, 7.0F}, {-kInf64, 1.0F}, {kNaN64, 1.0F},  // a NaN tick reads as the start
  };
  for (const Case& c : cases) EXPECT_EQ(p.sample_at(c.tick), c.expected) << c.tick;
}

TEST(ParamSampling, HoldKeepsTheStartValueUntilTheNextKeyframe) {
  const auto p = Param<float>::keyframed({kf(0, 0.0F, Easing::hold()), kf(10, 1.0F)});
  for (double t = 0.0; t <= 9.5; t += 0.5) EXPECT_EQ(p.sample_at(t), 0.0F) << t;
  EXPECT_EQ(p.sample(10), 1.0F);
  EXPECT_EQ(p.sample(11), 1.0F);
}

TEST(ParamSampling, EasingShapesTheSegmentAndMayOvershoot) {
  const Easing big_overshoot = Easing::bezier(0.2F, 3.0F, 0.8F, 1.0F);  // 1.625 at u = 0.5
  struct Case {
    Easing easing;
    double tick;
    float expected;
  };
  const Case cases[] = {
      {Easing::linear(), 5.0, 5.0F},   {Easing::linear(), 2.5, 2.5F}, {Easing::ease_in(), 5.0, 2.5F},
      {Easing::ease_out(), 5.0, 7.5F}, {big_overshoot, 5.0, 16.25F},
  };
  for (const Case& c : cases) {
    const auto p = Param<float>::keyframed({kf(0, 0.0F, c.easing), kf(10, 10.0F)});
    EXPECT_FLOAT_EQ(p.sample_at(c.tick), c.expected) << c.easing.debug() << " at " << c.tick;
  }
}

TEST(ParamSampling, EveryValueTypeInterpolatesPerComponent) {
  const auto f = Param<float>::keyframed({kf(0, 2.0F), kf(8, 10.0F)});
  const auto v = Param<Vec2>::keyframed({kf(0, Vec2{0, 4}), kf(8, Vec2{8, -4})});
  const auto s = Param<Scale2>::keyframed({kf(0, Scale2{1, 1}), kf(8, Scale2{3, 0.5F})});
  const auto c = Param<CropRect>::keyframed({kf(0, CropRect{0, 0, 1, 1}), kf(8, CropRect{0.2F, 0.4F, 0.6F, 0.2F})});
  const auto r = Param<Rgba>::keyframed({kf(0, Rgba{0, 0, 0, 0}), kf(8, Rgba{1, 255, 10, 0})});

  EXPECT_EQ(f.sample(4), 6.0F);
  EXPECT_EQ(v.sample(4), (Vec2{4, 0}));
  EXPECT_EQ(s.sample(4), (Scale2{2, 0.75F}));
  EXPECT_EQ(c.sample(4), (CropRect{0.1F, 0.2F, 0.8F, 0.6F}));
  EXPECT_EQ(r.sample(4), (Rgba{1, 128, 5, 0}));  // 0.5 and 127.5 round away from zero

  // sample(tick) is sample_at(tick as f64) for every type.
  for (std::int64_t t : {-3, 0, 3, 7, 8, 12}) {
    const auto d = static_cast<double>(t);
    EXPECT_EQ(f.sample(t), f.sample_at(d));
    EXPECT_EQ(v.sample(t), v.sample_at(d));
    EXPECT_EQ(s.sample(t), s.sample_at(d));
    EXPECT_EQ(c.sample(t), c.sample_at(d));
    EXPECT_EQ(r.sample(t), r.sample_at(d));
  }
}

TEST(ParamSampling, RgbaSaturatesUnderOvershoot) {
  const Easing big_overshoot = Easing::bezier(0.2F, 3.0F, 0.8F, 1.0F);  // 1.625 at u = 0.5
  const auto p = Param<Rgba>::keyframed({kf(0, Rgba{10, 245, 100, 255}, big_overshoot), kf(10, Rgba{250, 5, 100, 0})});
  EXPECT_EQ(p.sample(5), (Rgba{255, 0, 100, 0}));
  // The 0..=255 clamp also catches a NaN fraction without undefined conversion.
  EXPECT_EQ(Lerp<Rgba>::lerp(Rgba{10, 20, 30, 40}, Rgba{50, 60, 70, 80}, kNaN), (Rgba{0, 0, 0, 0}));
}

TEST(ParamSampling, Vec2SegmentIsStraightUnlessItsOwnTangentsBend) {
  // Only left.out_t and right.in_t shape the segment.
  const SpatialTangents unused{Vec2{0, 0}, Vec2{3, 3}};
  const SpatialTangents unused_right{Vec2{-2, 1}, Vec2{0, 0}};
  const auto straight = Param<Vec2>::keyframed(
      {kf(0, Vec2{0, 0}, Easing::linear(), unused), kf(10, Vec2{10, 0}, Easing::linear(), unused_right)});
  for (std::int64_t t = 0; t <= 10; ++t) EXPECT_EQ(straight.sample(t), (Vec2{static_cast<float>(t), 0})) << t;

  const auto bowed = Param<Vec2>::keyframed(
      {kf(0, Vec2{0, 0}, Easing::linear(), SpatialTangents{Vec2{0, 1}, {}}), kf(10, Vec2{10, 0})});
  EXPECT_EQ(bowed.sample(0), (Vec2{0, 0}));
  EXPECT_EQ(bowed.sample(10), (Vec2{10, 0}));
  EXPECT_EQ(SegmentSample<Vec2>::segment_sample(bowed.keyframes()[0], bowed.keyframes()[1], 1.0F), (Vec2{10, 0}));
  for (std::int64_t t = 1; t < 10; ++t) EXPECT_GT(bowed.sample(t).y, 0.0F) << t;
}

TEST(ParamSampling, CurvedVec2MovesAtConstantSpeedAndDoesNotOvershoot) {
  // An asymmetric arch: evaluated at even parameter steps its points would lie
  // five times further apart near the start than near the end.
  const SpatialTangents out{Vec2{0, 2}, {}};
  const auto p = Param<Vec2>::keyframed({kf(0, Vec2{0, 0}, Easing::linear(), out), kf(100, Vec2{3, 0})});
  std::vector<float> steps;
  float total = 0.0F;
  for (std::int64_t t = 10; t <= 100; t += 10) {
    const Vec2 a = p.sample(t - 10);
    const Vec2 b = p.sample(t);
    steps.push_back(std::hypot(b.x - a.x, b.y - a.y));
    total += steps.back();
  }
  const float mean = total / static_cast<float>(steps.size());
  for (float step : steps) EXPECT_NEAR(step, mean, mean * 0.04F);

  // An easing above 1 is clamped: the curve ends at its end point exactly.
  const Easing big_overshoot = Easing::bezier(0.2F, 3.0F, 0.8F, 1.0F);
  const auto over = Param<Vec2>::keyframed({kf(0, Vec2{0, 0}, big_overshoot, out), kf(100, Vec2{3, 0})});
  EXPECT_EQ(over.sample(50), (Vec2{3, 0}));

  // A curve whose control points coincide has no length: no division by zero.
  const SpatialTangents tiny{Vec2{1e-30F, 0}, Vec2{0, 1e-30F}};
  const auto point =
      Param<Vec2>::keyframed({kf(0, Vec2{2, 3}, Easing::linear(), tiny), kf(10, Vec2{2, 3}, Easing::linear(), tiny)});
  for (std::int64_t t = 0; t <= 10; ++t) {
    EXPECT_FLOAT_EQ(point.sample(t).x, 2.0F);
    EXPECT_FLOAT_EQ(point.sample(t).y, 3.0F);
  }
}

TEST(ParamEditing, SetKeyframe) {
  auto p = Param<float>::constant(5.0F);
  p.set_keyframe(10, 7.0F, Easing::linear());
  ASSERT_EQ(p.keyframes().size(), 1U);
  EXPECT_EQ(p.sample(0), 7.0F);  // the old constant is not kept

  p.set_keyframe(30, 1.0F, Easing::hold());
  p.set_keyframe(-5, 2.0F, Easing::ease_in());
  p.set_keyframe(20, 3.0F, Easing::ease_out());
  std::vector<std::int64_t> ticks;
  for (const auto& k : p.keyframes()) ticks.push_back(k.tick);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{-5, 10, 20, 30}));

  auto v = Param<Vec2>::keyframed({kf(0, Vec2{0, 0}), kf(10, Vec2{1, 1})});
  const SpatialTangents tangents{Vec2{1, 0}, Vec2{0, 1}};
  ASSERT_TRUE(v.set_keyframe_tangents(10, tangents));
  v.set_keyframe(10, Vec2{5, 5}, Easing::hold());
  EXPECT_EQ(v.keyframes()[1], kf(10, Vec2{5, 5}, Easing::hold(), tangents));
}

TEST(ParamEditing, RemoveKeyframe) {
  auto p = Param<float>::keyframed({kf(0, 1.0F), kf(10, 2.0F)});
  const auto before = p;
  EXPECT_FALSE(p.remove_keyframe(5));
  EXPECT_EQ(p, before);
  EXPECT_TRUE(p.remove_keyframe(0));
  EXPECT_TRUE(p.remove_keyframe(10));
  EXPECT_EQ(p, Param<float>::constant(2.0F));  // the last value freezes
  EXPECT_FALSE(p.remove_keyframe(10));
  EXPECT_FALSE(Param<float>::keyframed({}).remove_keyframe(0));
}

TEST(ParamEditing, SetKeyframeTangents) {
  const float above_four = std::nextafter(4.0F, 5.0F);
  struct Case {
    std::int64_t tick;
    std::optional<SpatialTangents> tangents;
    const char* text;
  };
  const Case cases[] = {
      {10, SpatialTangents{Vec2{4, -4}, Vec2{-4, 4}}, "ok"},
      {10, std::nullopt, "ok"},
      {10, SpatialTangents{Vec2{0, above_four}, Vec2{}},
       "invalid parameter: spatial tangent component 4.0000005 must be finite and within \u00b14.0"},
      {10, SpatialTangents{Vec2{}, Vec2{0, kNaN}},
       "invalid parameter: spatial tangent component NaN must be finite and within \u00b14.0"},
      {10, SpatialTangents{Vec2{}, Vec2{-5, 9}},  // the first bad component in order is named
       "invalid parameter: spatial tangent component -5 must be finite and within \u00b14.0"},
      {7, SpatialTangents{Vec2{kNaN, 0}, Vec2{}}, "invalid parameter: no keyframe at 7 to set tangents"},
      {-3, std::nullopt, "invalid parameter: no keyframe at -3 to set tangents"},
  };
  for (const Case& c : cases) {
    auto p =
        Param<Vec2>::keyframed({kf(0, Vec2{}), kf(10, Vec2{1, 1}, Easing::ease_in(), SpatialTangents{Vec2{1, 1}, {}})});
    const auto before = p;
    EXPECT_EQ(message_of(p.set_keyframe_tangents(c.tick, c.tangents)), c.text) << c.tick;
    if (std::string(c.text) == "ok") {
      EXPECT_EQ(p.keyframes()[1], kf(10, Vec2{1, 1}, Easing::ease_in(), c.tangents));
    } else {
      EXPECT_EQ(p, before);
    }
    // The component check on its own reports the same text.
    if (c.tick == 10 && c.tangents) {
      EXPECT_EQ(message_of(c.tangents->validate()), c.text);
    }
  }
  auto constant = Param<Vec2>::constant(Vec2{});
  EXPECT_EQ(message_of(constant.set_keyframe_tangents(0, std::nullopt)),
            "invalid parameter: no keyframe at 0 to set tangents");
}

TEST(ParamEditing, ShiftTicksIsAllOrNothing) {
  auto p = Param<float>::keyframed({kf(-10, 1.0F), kf(0, 2.0F), kf(kMax - 5, 3.0F)});
  const auto before = p;
  EXPECT_EQ(message_of(p.shift_ticks(6)), "time arithmetic overflow");
  EXPECT_TRUE(p.shift_ticks(6).error().is<model_error::TimeOverflow>());
  EXPECT_EQ(p, before);  // the first keyframes did not move either
  ASSERT_TRUE(p.shift_ticks(5));
  EXPECT_EQ(p.keyframes()[0].tick, -5);
  EXPECT_EQ(p.keyframes()[2].tick, kMax);

  auto low = Param<float>::keyframed({kf(kMin + 1, 1.0F), kf(0, 2.0F)});
  EXPECT_FALSE(low.shift_ticks(-2));
  EXPECT_EQ(low.keyframes()[0].tick, kMin + 1);

  auto constant = Param<float>::constant(1.0F);
  EXPECT_TRUE(constant.shift_ticks(kMax));
  EXPECT_EQ(constant, Param<float>::constant(1.0F));
}

TEST(ParamValidation, ValidateShape) {
  const Easing bad_easing = Easing::bezier(2.0F, 0.0F, 0.5F, 1.0F);
  const SpatialTangents bad_tangents{Vec2{0, 0}, Vec2{4.5F, 0}};
  struct Case {
    Param<Vec2> param;
    const char* text;
  };
  const char* kSorted = "invalid parameter: keyframes must be strictly sorted by tick";
  const Case cases[] = {
      {Param<Vec2>::constant(Vec2{kNaN, 0}), "ok"},  // values are the owner's business
      {Param<Vec2>::keyframed({kf(0, Vec2{}), kf(5, Vec2{}, Easing::hold(), SpatialTangents{})}), "ok"},
      {Param<Vec2>::keyframed({}), "invalid parameter: keyframed param with no keyframes"},
      {Param<Vec2>::keyframed({kf(0, Vec2{}), kf(0, Vec2{})}), kSorted},
      {Param<Vec2>::keyframed({kf(0, Vec2{}), kf(9, Vec2{}), kf(3, Vec2{})}), kSorted},
      {Param<Vec2>::keyframed({kf(0, Vec2{}, bad_easing, bad_tangents), kf(0, Vec2{})}), kSorted},  // sort first
      {Param<Vec2>::keyframed({kf(0, Vec2{}), kf(5, Vec2{}, bad_easing)}),
       "invalid parameter: bezier easing x control points must be in 0..=1"},
      {Param<Vec2>::keyframed({kf(0, Vec2{}, Easing::linear(), bad_tangents), kf(5, Vec2{}, bad_easing)}),
       "invalid parameter: spatial tangent component 4.5 must be finite and within \u00b14.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.param.validate_shape()), c.text) << c.param.debug();

  // Other value types carry tangents and easings too, and are checked alike.
  EXPECT_EQ(message_of(Param<Rgba>::keyframed({kf(0, Rgba{}, Easing::linear(), bad_tangents)}).validate_shape()),
            "invalid parameter: spatial tangent component 4.5 must be finite and within \u00b14.0");
  EXPECT_EQ(message_of(Param<float>::keyframed({kf(3, 1.0F), kf(2, 1.0F)}).validate_shape()), kSorted);
}

TEST(ParamValidation, ForEachValueStopsAtTheFirstError) {
  std::vector<float> seen;
  auto check = [&seen](float v) -> std::expected<void, ModelError> {
    seen.push_back(v);
    if (v > 1.0F) return std::unexpected(ModelError::invalid_parameter("opacity = " + std::to_string(v)));
    return {};
  };
  const auto p = Param<float>::keyframed({kf(0, 0.5F), kf(1, 2.0F), kf(2, 3.0F)});
  EXPECT_EQ(message_of(p.for_each_value(check)), "invalid parameter: opacity = 2.000000");
  EXPECT_EQ(seen, (std::vector<float>{0.5F, 2.0F}));

  seen.clear();
  EXPECT_FALSE(Param<float>::constant(4.0F).for_each_value(check));
  EXPECT_EQ(seen, (std::vector<float>{4.0F}));
  EXPECT_TRUE(Param<float>::keyframed({}).for_each_value(check));

  int calls = 0;
  const auto v = Param<Vec2>::keyframed({kf(0, Vec2{1, 2}), kf(1, Vec2{3, 4})});
  EXPECT_TRUE(v.for_each_value([&calls](const Vec2&) -> std::expected<void, ModelError> {
    ++calls;
    return {};
  }));
  EXPECT_EQ(calls, 2);
}

TEST(ParamEditing, MapTicksKeepsEverythingButTheTicks) {
  const auto p = Param<float>::keyframed(
      {kf(0, 1.0F, Easing::hold()), kf(30, 2.0F, Easing::ease_in(), SpatialTangents{Vec2{1, 0}, {}})});
  const auto mapped = p.map_ticks([](std::int64_t t) { return t * 1600; });
  EXPECT_EQ(mapped, Param<float>::keyframed({kf(0, 1.0F, Easing::hold()),
                                             kf(48000, 2.0F, Easing::ease_in(), SpatialTangents{Vec2{1, 0}, {}})}));
  EXPECT_EQ(p.keyframes()[1].tick, 30);  // the original is untouched
  EXPECT_EQ(Param<float>::constant(2.0F).map_ticks([](std::int64_t) { return std::int64_t{99}; }),
            Param<float>::constant(2.0F));
}

// Lists read from a file may be empty, unsorted or hold duplicate ticks.
// Sampling them must stay inside the list and never produce a division by zero.
TEST(ParamHostileLists, SamplingNeverFails) {
  const std::vector<double> ticks = {kNaN64, -kInf64, kInf64, -1e300, 1e300, -100.0, -0.5, 0.0,  0.5,
                                     4.0,    5.0,     5.5,    9.99,   10.0,  15.0,   50.0, 99.0, 1e18};

  EXPECT_EQ(Param<float>::keyframed({}).sample_at(3.0), 0.0F);
  for (double t : ticks) {
    EXPECT_EQ(Param<float>::keyframed({}).sample_at(t), 0.0F);
    EXPECT_EQ(Param<Vec2>::keyframed({}).sample_at(t), Vec2{});
    EXPECT_EQ(Param<Rgba>::keyframed({}).sample_at(t), Rgba{});
    EXPECT_EQ(Param<Scale2>::keyframed({}).sample_at(t), Scale2{});
    EXPECT_EQ(Param<CropRect>::keyframed({}).sample_at(t), CropRect{});
  }

  const std::vector<std::vector<std::int64_t>> lists = {
      {50, 0, 100, 20, 10},      {5, 5, 5},    {0, 10, 10, 20}, {10, 0},
      {0, 10, 5, 20, 15, 30},    {kMin, kMax}, {kMax, kMin, 0}, {0, kMin, kMax, 7},
      {100, 90, 80, 70, 60, 50},
  };
  const SpatialTangents tangents{Vec2{1, 2}, Vec2{-3, 1}};
  for (const auto& list : lists) {
    std::vector<Keyframe<float>> fs;
    std::vector<Keyframe<Vec2>> vs;
    std::vector<Keyframe<Rgba>> rs;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto x = static_cast<float>(i);
      fs.push_back(kf(list[i], x, Easing::bezier(0.3F, 2.0F, 0.7F, -1.0F)));
      vs.push_back(kf(list[i], Vec2{x, -x}, Easing::ease_in_out(), tangents));
      rs.push_back(kf(list[i], Rgba{static_cast<std::uint8_t>(i * 40), 9, 200, 255}));
    }
    const auto fp = Param<float>::keyframed(fs);
    const auto vp = Param<Vec2>::keyframed(vs);
    const auto rp = Param<Rgba>::keyframed(rs);
    for (double t : ticks) {
      if (std::isnan(t)) continue;
      EXPECT_TRUE(std::isfinite(fp.sample_at(t))) << fp.debug() << " at " << t;
      const Vec2 v = vp.sample_at(t);
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << vp.debug() << " at " << t;
      (void)rp.sample_at(t);
    }
  }

  // Keyframes at both ends of the tick range: the span exceeds i64 but not f64.
  const auto wide = Param<float>::keyframed({kf(kMin, 0.0F), kf(kMax, 1.0F)});
  EXPECT_FLOAT_EQ(wide.sample(0), 0.5F);
}

TEST(ParamHostileLists, EditingNeverFails) {
  auto p = Param<float>::keyframed({kf(50, 1.0F), kf(0, 2.0F), kf(100, 3.0F), kf(50, 4.0F)});
  p.set_keyframe(25, 9.0F, Easing::linear());
  EXPECT_EQ(p.keyframes().size(), 5U);
  (void)p.remove_keyframe(100);
  (void)p.remove_keyframe(7);
  (void)p.apply_easing_preset(0, PiecewiseEasingPreset::BounceOut);
  (void)p.apply_easing_preset(50, PiecewiseEasingPreset::ElasticOut);
  EXPECT_FALSE(p.validate_shape());

  auto empty = Param<float>::keyframed({});
  EXPECT_FALSE(empty.remove_keyframe(0));
  EXPECT_EQ(message_of(empty.apply_easing_preset(0, PiecewiseEasingPreset::BackOut)),
            "invalid parameter: no keyframe at tick 0 for easing preset");
  empty.set_keyframe(3, 1.0F, Easing::linear());
  EXPECT_EQ(empty, Param<float>::keyframed({kf(3, 1.0F)}));
}

TEST(ParamDebug, NamesTypesVariantsAndFields) {
  EXPECT_EQ(Param<float>::constant(0.25F).debug(), "Constant(0.25)");
  EXPECT_EQ(Param<Vec2>::keyframed({kf(3, Vec2{1, -2}, Easing::hold(), SpatialTangents{Vec2{0, 1}, Vec2{}}),
                                    kf(9, Vec2{}, Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F))})
                .debug(),
            "Keyframed { keyframes: [Keyframe { tick: 3, value: Vec2 { x: 1, y: -2 }, easing: Hold, tangents: "
            "Some(SpatialTangents { out_t: Vec2 { x: 0, y: 1 }, in_t: Vec2 { x: 0, y: 0 } }) }, Keyframe { tick: 9, "
            "value: Vec2 { x: 0, y: 0 }, easing: Bezier { points: [0.34, 1.56, 0.64, 1] }, tangents: None }] }");
  EXPECT_EQ(Param<Rgba>::constant(Rgba{1, 2, 3, 255}).debug(), "Constant(Rgba { r: 1, g: 2, b: 3, a: 255 })");
  EXPECT_EQ(Param<CropRect>::constant(CropRect{}).debug(), "Constant(CropRect { x: 0, y: 0, w: 1, h: 1 })");
  EXPECT_EQ(Param<Scale2>::constant(Scale2{}).debug(), "Constant(Scale2 { x: 1, y: 1 })");
}

// Operations are offered only where the value type makes sense.
template <typename T>
concept HasTangents = requires(Param<T> p) { p.set_keyframe_tangents(0, std::nullopt); };
template <typename T>
concept HasValidateShape = requires(const Param<T> p) { p.validate_shape(); };
template <typename T>
concept HasMapTicks = requires(const Param<T> p) { p.map_ticks([](std::int64_t t) { return t; }); };
template <typename T>
concept HasPresets = requires(Param<T> p) { p.apply_easing_preset(0, PiecewiseEasingPreset::BackOut); };

static_assert(HasTangents<Vec2> && !HasTangents<float> && !HasTangents<Scale2>);
static_assert(HasValidateShape<Rgba> && HasValidateShape<Scale2> && !HasValidateShape<CropRect>);
static_assert(HasMapTicks<float> && !HasMapTicks<Vec2>);
static_assert(HasPresets<float> && HasPresets<Vec2> && HasPresets<Scale2> && !HasPresets<Rgba> &&
              !HasPresets<CropRect>);

}  // namespace
}  // namespace velmora::models
