#include "velmora/models/presets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using P = PiecewiseEasingPreset;

TEST(PresetTables, RowsRunFromStartToEnd) {
  struct Case {
    P preset;
    std::size_t rows;
  };
  for (const Case& c : {Case{P::BounceOut, 8}, Case{P::ElasticOut, 6}, Case{P::BackOut, 3}}) {
    const auto rows = preset_rows(c.preset);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front().tick_fraction, 0.0F);
    EXPECT_EQ(rows.front().value_fraction, 0.0F);
    EXPECT_EQ(rows.back().tick_fraction, 1.0F);
    EXPECT_EQ(rows.back().value_fraction, 1.0F);
    EXPECT_EQ(rows.back().easing, Easing::linear());
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].tick_fraction, rows[i].tick_fraction);
  }
}

TEST(PresetTicks, PlacementAndFitting) {
  struct Case {
    P preset;
    std::int64_t left;
    std::int64_t right;
    std::vector<std::int64_t> ticks;  // empty: the segment stays as it is
  };
  const Case cases[] = {
      {P::BounceOut, 0, 100, {0, 36, 55, 73, 82, 91, 95, 100}},
      {P::BounceOut, 1000, 1100, {1000, 1036, 1055, 1073, 1082, 1091, 1095, 1100}},
      {P::BounceOut, -100, 0, {-100, -64, -45, -27, -18, -9, -5, 0}},
      // Span 8: 0 3 4 6 7 7 8 8 -> pushed to 0 3 4 6 7 8 9 10 -> pulled back by 2.
      {P::BounceOut, 0, 8, {0, 1, 2, 4, 5, 6, 7, 8}},
      {P::ElasticOut, 0, 100, {0, 30, 55, 75, 90, 100}},
      {P::ElasticOut, 0, 8, {0, 2, 4, 6, 7, 8}},
      {P::BackOut, 0, 100, {0, 60, 100}},
      {P::BackOut, 0, 8, {0, 5, 8}},
      {P::BackOut, 0, 7, {}},  // seven ticks are never expanded, even for three rows
      {P::BounceOut, 5, 12, {}},
      {P::BounceOut, 10, 0, {}},
      {P::BounceOut, kMin, kMax, {}},  // the span does not fit an i64
      {P::BackOut, kMax - 100, kMax, {kMax - 100, kMax - 40, kMax}},
      {P::BounceOut, kMax - 8, kMax, {kMax - 8, kMax - 7, kMax - 6, kMax - 4, kMax - 3, kMax - 2, kMax - 1, kMax}},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> t(preset_rows(c.preset).size());
    const bool placed = preset_ticks(c.preset, c.left, c.right, t);
    EXPECT_EQ(placed, !c.ticks.empty()) << c.left << ".." << c.right;
    if (placed) {
      EXPECT_EQ(t, c.ticks) << c.left << ".." << c.right;
    }
  }
}

TEST(ApplyEasingPreset, BackOutOnAScalar) {
  auto p = Param<float>::keyframed({kf(0, 0.0F, Easing::hold()), kf(100, 10.0F, Easing::ease_in()), kf(130, 4.0F)});
  ASSERT_TRUE(p.apply_easing_preset(0, P::BackOut));
  ASSERT_EQ(ticks_of(p), (std::vector<std::int64_t>{0, 60, 100, 130}));
  const auto ks = p.keyframes();
  EXPECT_EQ(ks[0], kf(0, 0.0F, Easing::ease_out()));
  EXPECT_FLOAT_EQ(ks[1].value, 11.0F);
  EXPECT_EQ(ks[1].easing, Easing::ease_in_out());
  EXPECT_EQ(ks[2], kf(100, 10.0F, Easing::linear()));  // the following segment becomes Linear
  EXPECT_EQ(ks[3], kf(130, 4.0F));
  EXPECT_FLOAT_EQ(p.sample(115), 7.0F);
}

TEST(ApplyEasingPreset, BounceOutSamplesBounceBelowTheEnd) {
  auto p = Param<float>::keyframed({kf(0, 0.0F), kf(100, 1.0F)});
  ASSERT_TRUE(p.apply_easing_preset(0, P::BounceOut));
  EXPECT_EQ(ticks_of(p), (std::vector<std::int64_t>{0, 36, 55, 73, 82, 91, 95, 100}));
  const float expected[] = {0.0F, 1.0F, 0.75F, 1.0F, 0.9375F, 1.0F, 0.984375F, 1.0F};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(p.keyframes()[i].value, expected[i]) << i;
  for (std::int64_t t = 0; t <= 100; ++t) EXPECT_LE(p.sample(t), 1.0F) << t;
}

TEST(ApplyEasingPreset, ElasticOutOnAPositionKeepsEndTangents) {
  const SpatialTangents start{Vec2{1, 0}, Vec2{0, 0.5F}};
  const SpatialTangents end{Vec2{-1, 2}, Vec2{0, -1}};
  auto p = Param<Vec2>::keyframed(
      {kf(0, Vec2{0, 0}, Easing::linear(), start), kf(100, Vec2{100, -40}, Easing::hold(), end)});
  ASSERT_TRUE(p.apply_easing_preset(0, P::ElasticOut));
  const auto ks = p.keyframes();
  ASSERT_EQ(ks.size(), 6U);
  EXPECT_EQ(ks[1].value, (Vec2{125, -50}));
  EXPECT_EQ(ks[0].tangents, start);
  EXPECT_EQ(ks[5].tangents, end);
  EXPECT_EQ(ks[0].value, (Vec2{0, 0}));
  EXPECT_EQ(ks[5].value, (Vec2{100, -40}));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(ks[i].tangents, std::nullopt) << i;

  // expand_preset on its own gives the same keyframes.
  const auto expanded = expand_preset(P::ElasticOut, kf(0, Vec2{0, 0}, Easing::linear(), start),
                                      kf(100, Vec2{100, -40}, Easing::hold(), end));
  EXPECT_EQ(std::vector<Keyframe<Vec2>>(ks.begin(), ks.end()), expanded);
}

TEST(ApplyEasingPreset, ScaleParameters) {
  auto p = Param<Scale2>::keyframed({kf(10, Scale2{1, 1}), kf(60, Scale2{2, 3})});
  ASSERT_TRUE(p.apply_easing_preset(10, P::BackOut));
  EXPECT_EQ(ticks_of(p), (std::vector<std::int64_t>{10, 40, 60}));
  EXPECT_FLOAT_EQ(p.keyframes()[1].value.x, 2.1F);
  EXPECT_FLOAT_EQ(p.keyframes()[1].value.y, 3.2F);
}

TEST(ApplyEasingPreset, ShortSegmentsAreLeftAlone) {
  for (P preset : {P::BounceOut, P::ElasticOut, P::BackOut}) {
    auto p = Param<float>::keyframed({kf(0, 0.0F, Easing::hold()), kf(7, 1.0F, Easing::ease_in()), kf(20, 2.0F)});
    const auto before = p;
    EXPECT_TRUE(p.apply_easing_preset(0, preset));
    EXPECT_EQ(p, before);
    EXPECT_TRUE(p.apply_easing_preset(7, preset));  // the 13-tick segment after it does expand
    EXPECT_GT(p.keyframes().size(), before.keyframes().size());
  }
}

TEST(ApplyEasingPreset, Errors) {
  struct Case {
    Param<float> param;
    std::int64_t tick;
    const char* text;
  };
  const Case cases[] = {
      {Param<float>::keyframed({kf(0, 0.0F), kf(100, 1.0F)}), 42,
       "invalid parameter: no keyframe at tick 42 for easing preset"},
      {Param<float>::keyframed({kf(0, 0.0F), kf(100, 1.0F)}), 100,
       "invalid parameter: easing preset requires a following keyframe on the segment"},
      {Param<float>::constant(1.0F), 0, "invalid parameter: easing preset requires a keyframed parameter"},
      {Param<float>::constant(1.0F), 42, "invalid parameter: easing preset requires a keyframed parameter"},
  };
  for (const Case& c : cases) {
    Param<float> p = c.param;
    EXPECT_EQ(message_of(p.apply_easing_preset(c.tick, P::BounceOut)), c.text);
    EXPECT_EQ(p, c.param);
  }
}

}  // namespace
}  // namespace velmora::models
