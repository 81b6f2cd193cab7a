#include "velmora/models/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

constexpr float kThird = 1.0F / 3.0F;
constexpr float kTwoThirds = 2.0F / 3.0F;

const Easing kOvershoot = Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F);

// The Bezier x-curve with control values 0, x1, x2, 1.
float bezier_x(float s, float x1, float x2) {
  const float g = 3.0F * x1;
  const float c = 3.0F * (x2 - x1) - 3.0F * x1;
  const float h = 1.0F - g - c;
  return ((h * s + c) * s + g) * s;
}

TEST(Easing, ApplyFormulasAndEnds) {
  struct Case {
    Easing easing;
    float u;
    float expected;
  };
  const Case cases[] = {
      {Easing::linear(), 0.3F, 0.3F},
      {Easing::linear(), 1.5F, 1.5F},  // not clamped
      {Easing::ease_in(), 0.5F, 0.25F},
      {Easing::ease_out(), 0.5F, 0.75F},
      {Easing::ease_in_out(), 0.25F, 0.15625F},
      {Easing::ease_in_out(), 0.5F, 0.5F},
      {Easing::hold(), 0.0F, 0.0F},
      {Easing::hold(), 0.9999999F, 0.0F},
      {Easing::hold(), 1.0F, 1.0F},
      {Easing::hold(), kNaN, 1.0F},
      {kOvershoot, 0.0F, 0.0F},
      {kOvershoot, 1.0F, 1.0F},
      {kOvershoot, -0.5F, 0.0F},
      {kOvershoot, 1.5F, 1.0F},
      {Easing::bezier(0.2F, -5.0F, 0.8F, 7.0F), 0.0F, 0.0F},  // ends are exact whatever the controls
      {Easing::bezier(0.2F, -5.0F, 0.8F, 7.0F), 1.0F, 1.0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.easing.apply(c.u), c.expected) << c.easing.debug() << " at " << c.u;
  }
}

TEST(Easing, OvershootBezierRisesAboveOne) {
  float peak = 0.0F;
  for (int i = 1; i < 100; ++i) peak = std::max(peak, kOvershoot.apply(static_cast<float>(i) / 100.0F));
  EXPECT_GT(peak, 1.05F);
}

TEST(Easing, BezierEquivalentsOfTheQuadraticsMatchThem) {
  struct Case {
    Easing plain;
    Easing bezier;
  };
  const Case cases[] = {
      {Easing::ease_in(), Easing::bezier(kThird, 0.0F, kTwoThirds, kThird)},
      {Easing::ease_out(), Easing::bezier(kThird, kTwoThirds, kTwoThirds, 1.0F)},
      {Easing::ease_in_out(), Easing::bezier(kThird, 0.0F, kTwoThirds, 1.0F)},
  };
  for (const Case& c : cases) {
    for (int i = 0; i <= 20; ++i) {
      const float u = static_cast<float>(i) / 20.0F;
      EXPECT_NEAR(c.bezier.apply(u), c.plain.apply(u), 2e-6F) << c.plain.debug() << " at " << u;
    }
  }
}

TEST(Easing, CubicParameterForX) {
  EXPECT_EQ(cubic_parameter_for_x(0.5F, kThird, kTwoThirds), 0.5F);
  EXPECT_EQ(cubic_parameter_for_x(-0.2F, 0.9F, 0.1F), 0.0F);
  EXPECT_EQ(cubic_parameter_for_x(1.3F, 0.9F, 0.1F), 1.0F);

  // X(s) = s^3: Newton's first step leaves [0, 1]; bisection finds the cube root.
  const float s = cubic_parameter_for_x(0.001F, 0.0F, 0.0F);
  EXPECT_NEAR(s, 0.1F, 1e-5F);

  // Whatever the curve, the answer lies in [0, 1] and reaches x.
  const float controls[][2] = {{0.0F, 0.0F}, {1.0F, 1.0F}, {0.0F, 1.0F}, {1.0F, 0.0F}, {0.34F, 0.64F}, {0.9F, 0.05F}};
  for (const auto& c : controls) {
    for (int i = 1; i < 50; ++i) {
      const float x = static_cast<float>(i) / 50.0F;
      const float p = cubic_parameter_for_x(x, c[0], c[1]);
      ASSERT_GE(p, 0.0F);
      ASSERT_LE(p, 1.0F);
      EXPECT_NEAR(bezier_x(p, c[0], c[1]), x, 1e-5F) << c[0] << "," << c[1] << " x=" << x;
    }
  }
}

TEST(Easing, Validate) {
  struct Case {
    Easing easing;
    const char* text;
  };
  const char* kFinite = "invalid parameter: bezier easing has non-finite control point";
  const char* kRange = "invalid parameter: bezier easing x control points must be in 0..=1";
  const Case cases[] = {
      {Easing::hold(), "ok"},
      {Easing::bezier(0.5F, 2.0F, 0.5F, -1.0F), "ok"},
      {Easing::bezier(0.0F, -9.0F, 1.0F, 9.0F), "ok"},
      {Easing::bezier(1.2F, 0.0F, 0.0F, 1.0F), kRange},
      {Easing::bezier(0.5F, 0.0F, -0.01F, 1.0F), kRange},
      {Easing::bezier(1.2F, kNaN, 0.0F, 1.0F), kFinite},  // finiteness is checked first
      {Easing::bezier(0.5F, 0.0F, 0.5F, -kInf), kFinite},
      {Easing::bezier(kInf, 0.0F, 0.5F, 1.0F), kFinite},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.easing.validate()), c.text) << c.easing.debug();
}

const Easing kAllKinds[] = {Easing::linear(),      Easing::ease_in(), Easing::ease_out(),
                            Easing::ease_in_out(), Easing::hold(),    kOvershoot};

TEST(Easing, SubsegmentRejectsBadRanges) {
  const float bad[][2] = {{0.5F, 0.5F}, {-0.1F, 0.5F}, {0.2F, 1.5F}, {1.0F, 1.0F},
                          {0.6F, 0.4F}, {kNaN, 0.5F},  {0.0F, kInf}};
  for (const Easing& e : kAllKinds) {
    EXPECT_EQ(e.subsegment(0.0F, 1.0F).value(), e);
    for (const auto& r : bad) {
      EXPECT_EQ(message_of(e.subsegment(r[0], r[1])),
                "invalid parameter: easing subsegment must satisfy 0 <= from < to <= 1")
          << e.debug() << " " << r[0] << ".." << r[1];
    }
  }
}

void expect_points_near(const Easing& got, const Easing::Points& want) {
  ASSERT_TRUE(got.is_bezier()) << got.debug();
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got.points()[i], want[i], 1e-5F) << got.debug();
}

TEST(Easing, SubsegmentKnownShapes) {
  EXPECT_EQ(Easing::hold().subsegment(0.2F, 0.4F).value(), Easing::hold());
  EXPECT_EQ(Easing::linear().subsegment(0.2F, 0.4F).value(), Easing::linear());
  expect_points_near(Easing::ease_in().subsegment(0.0F, 0.5F).value(), {kThird, 0.0F, kTwoThirds, kThird});
  expect_points_near(Easing::ease_in_out().subsegment(0.25F, 0.75F).value(),
                     {kThird, 3.0F / 11.0F, kTwoThirds, 8.0F / 11.0F});
}

// The piece of the curve between from and to, rescaled to run from 0 to 1.
TEST(Easing, SubsegmentReproducesThePiece) {
  const Easing curves[] = {Easing::ease_in(), Easing::ease_out(), Easing::ease_in_out(), kOvershoot,
                           Easing::bezier(0.1F, 0.9F, 0.3F, 0.2F)};
  const float ranges[][2] = {{0.2F, 0.7F}, {0.0F, 0.3F}, {0.6F, 1.0F}};
  for (const Easing& e : curves) {
    for (const auto& r : ranges) {
      const Easing sub = e.subsegment(r[0], r[1]).value();
      const float y0 = e.apply(r[0]);
      const float y1 = e.apply(r[1]);
      for (int i = 0; i <= 10; ++i) {
        const float v = static_cast<float>(i) / 10.0F;
        const float expected = (e.apply(r[0] + v * (r[1] - r[0])) - y0) / (y1 - y0);
        EXPECT_NEAR(sub.apply(v), expected, 2e-3F) << e.debug() << " " << r[0] << ".." << r[1] << " v=" << v;
      }
    }
  }
}

TEST(Easing, SubsegmentDegeneratePieces) {
  // X(s) = s^3 and y flat at 1 near the end: the piece is a constant, taken as Linear.
  EXPECT_EQ(Easing::bezier(0.0F, 1.0F, 0.0F, 1.0F).subsegment(0.9999F, 1.0F).value(), Easing::linear());

  // The overshoot curve returns to 1 at its end; a piece starting where it
  // first crosses 1 has equal end values but is not flat.
  const float t = 1.68F / 2.68F;  // 1 - y(s) = t^2 (t - 1.68 s) with t = 1 - s
  const float crossing = bezier_x(1.0F - t, 0.34F, 0.64F);
  bool seen = false;
  float from = crossing;
  for (int i = 0; i < 200 && !seen; ++i) {
    from = std::nextafter(from, 0.0F);
    auto r = kOvershoot.subsegment(from, 1.0F);
    if (!r) {
      EXPECT_EQ(r.error().message(), "invalid parameter: easing subsegment with equal endpoints is not representable");
      seen = true;
    } else {
      for (float p : r->points()) EXPECT_TRUE(std::isfinite(p));
    }
  }
  EXPECT_TRUE(seen);

  // A Bezier with non-finite controls never yields NaN control points.
  EXPECT_EQ(message_of(Easing::bezier(0.5F, kNaN, 0.5F, 1.0F).subsegment(0.2F, 0.4F)),
            "invalid parameter: bezier easing has non-finite control point");
}

TEST(Easing, IntegralTo) {
  struct Case {
    Easing easing;
    float at_one;
  };
  const Case cases[] = {
      {Easing::linear(), 0.5F},      {Easing::ease_in(), kThird}, {Easing::ease_out(), kTwoThirds},
      {Easing::ease_in_out(), 0.5F}, {Easing::hold(), 0.0F},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.easing.integral_to(1.0F), c.at_one) << c.easing.debug();
    EXPECT_EQ(c.easing.integral_to(2.0F), c.easing.integral_to(1.0F)) << c.easing.debug();
    EXPECT_EQ(c.easing.integral_to(-1.0F), 0.0F) << c.easing.debug();
    EXPECT_EQ(c.easing.integral_to(kNaN), 0.0F) << c.easing.debug();
  }
  EXPECT_FLOAT_EQ(Easing::linear().integral_to(0.5F), 0.125F);

  // Simpson's rule on the Bezier forms of the quadratics matches their closed forms.
  const Easing ease_in_bezier = Easing::bezier(kThird, 0.0F, kTwoThirds, kThird);
  const Easing ease_in_out_bezier = Easing::bezier(kThird, 0.0F, kTwoThirds, 1.0F);
  for (float x : {0.25F, 0.5F, 1.0F}) {
    EXPECT_NEAR(ease_in_bezier.integral_to(x), Easing::ease_in().integral_to(x), 1e-5F) << x;
    EXPECT_NEAR(ease_in_out_bezier.integral_to(x), Easing::ease_in_out().integral_to(x), 1e-5F) << x;
  }
  EXPECT_EQ(kOvershoot.integral_to(0.0F), 0.0F);
  EXPECT_EQ(kOvershoot.integral_to(-3.0F), 0.0F);
  EXPECT_EQ(kOvershoot.integral_to(4.0F), kOvershoot.integral_to(1.0F));
  EXPECT_GT(kOvershoot.integral_to(1.0F), 0.5F);  // mostly above the diagonal
}

TEST(Easing, NamedPresets) {
  struct Case {
    const char* id;
    const char* label;
    Easing::Points points;
  };
  const Case cases[] = {
      {"snappy", "Snappy", {0.0F, 0.0F, 0.2F, 1.0F}},
      {"overshoot", "Overshoot", {0.34F, 1.56F, 0.64F, 1.0F}},
      {"anticipate", "Anticipate", {0.36F, 0.0F, 0.66F, -0.56F}},
  };
  ASSERT_EQ(easing_presets().size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(easing_presets()[i].id, c.id);
    EXPECT_EQ(easing_presets()[i].label, c.label);
    const std::optional<Easing> e = Easing::from_preset_id(c.id);
    ASSERT_TRUE(e.has_value()) << c.id;
    EXPECT_EQ(*e, Easing::bezier(c.points));
    EXPECT_TRUE(e->validate().has_value());
    EXPECT_EQ(e->preset_id(), c.id);
    for (std::size_t k = 0; k < 4; ++k) {
      Easing::Points near = c.points;
      near[k] += 0.00005F;
      EXPECT_EQ(Easing::bezier(near).preset_id(), c.id) << c.id << " control " << k;
      Easing::Points moved = c.points;
      moved[k] += 0.0002F;
      EXPECT_EQ(Easing::bezier(moved).preset_id(), std::nullopt) << c.id << " control " << k;
    }
  }
  for (const char* id : {"Snappy", "linear", "", "snappy "}) EXPECT_EQ(Easing::from_preset_id(id), std::nullopt) << id;
  EXPECT_EQ(Easing::linear().preset_id(), std::nullopt);
}

}  // namespace
}  // namespace velmora::models
