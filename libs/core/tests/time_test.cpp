#include <gtest/gtest.h>

#include <limits>

#include "velmora/core/time.hpp"

namespace velmora::core {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Resample, RoundsExactlyHalvesAwayFromZero) {
  struct Case {
    std::int64_t value;
    Rational from, to;
    std::int64_t expected;
  };
  const Case cases[] = {
      {1, {30, 1}, {24, 1}, 1},         {5, {30, 1}, {24, 1}, 4}, {1, {48, 1}, {24, 1}, 1}, {-1, {48, 1}, {24, 1}, -1},
      {10, {24000, 1001}, {24, 1}, 10}, {7, {30, 1}, {60, 2}, 7}, {3, {48, 1}, {24, 1}, 2}, {-3, {48, 1}, {24, 1}, -2},
  };
  for (const auto& c : cases) {
    const auto r = resample({c.value, c.from}, c.to);
    EXPECT_EQ(r.value, c.expected) << c.value << " " << c.from.debug() << " -> " << c.to.debug();
    EXPECT_EQ(r.rate, c.to);
  }
}

TEST(Resample, IdenticalRateIsUntouchedEvenAtExtremes) {
  for (std::int64_t v : {kMax, kMin, std::int64_t{0}}) {
    EXPECT_EQ(resample({v, {30, 1}}, {30, 1}).value, v);
  }
}

TEST(Resample, InvalidRatesGiveZero) {
  EXPECT_EQ(resample({5, {0, 1}}, {0, 1}).value, 0);
  EXPECT_EQ(resample({5, {30, -1}}, {30, -1}).value, 0);
  EXPECT_EQ(resample({5, {30, 1}}, {0, 1}).value, 0);
  EXPECT_EQ(resample({5, {30, 1}}, {0, 1}).rate, (Rational{0, 1}));
}

TEST(Resample, SaturatesOutsideI64) {
  EXPECT_EQ(resample({kMax, {1, 1}}, {1000, 1}).value, kMax);
  EXPECT_EQ(resample({kMin, {1, 1}}, {1000, 1}).value, kMin);
  EXPECT_EQ(resample({kMin, {2, 1}}, {1, 1}).value, kMin / 2);
}

TEST(TimeRange, EndChecksRateAndOverflow) {
  const TimeRange ok{{10, {30, 1}}, {-4, {30, 1}}};
  EXPECT_EQ(ok.end().value(), (RationalTime{6, {30, 1}}));

  const TimeRange mixed{{0, {30, 1}}, {10, {60, 2}}};
  ASSERT_FALSE(mixed.end());
  EXPECT_EQ(mixed.end().error().message(),
            "rate mismatch: expected Rational { num: 60, den: 2 }, got Rational { num: 30, den: 1 }");

  const TimeRange overflow{{kMax, {30, 1}}, {1, {30, 1}}};
  ASSERT_FALSE(overflow.end());
  EXPECT_EQ(overflow.end().error().message(), "time arithmetic overflow");
}

TEST(TimeDebug, PrintsRecordForms) {
  EXPECT_EQ((RationalTime{12, {30, 1}}).debug(), "RationalTime { value: 12, rate: Rational { num: 30, den: 1 } }");
}

TEST(RoundToI64, HalvesAwayAndSaturates) {
  EXPECT_EQ(round_to_i64(2.5), 3);
  EXPECT_EQ(round_to_i64(-2.5), -3);
  EXPECT_EQ(round_to_i64(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(round_to_i64(1e300), kMax);
  EXPECT_EQ(round_to_i64(-1e300), kMin);
  EXPECT_EQ(round_to_i64(9223372036854775808.0), kMax);
}

}  // namespace
}  // namespace velmora::core
