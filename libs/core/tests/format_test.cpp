#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "velmora/core/format.hpp"

namespace velmora::core {
namespace {

TEST(FormatF32, ShortestPositionalWithoutTrailingZero) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {64.0F, "64"},
      {0.25F, "0.25"},
      {0.1F, "0.1"},
      {std::ldexp(1.0F, -23), "0.00000011920929"},
      {std::nextafter(4.0F, 5.0F), "4.0000005"},
      {5.0F, "5"},
      {-1.5F, "-1.5"},
      {1e10F, "10000000000"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f32(c.value), c.text);
}

TEST(FormatF64, UsesDoubleDigits) {
  EXPECT_EQ(format_f64(0.1), "0.1");
  EXPECT_EQ(format_f64(2.0), "2");
  EXPECT_EQ(format_f64(static_cast<double>(0.1F)), "0.10000000149011612");
}

}  // namespace
}  // namespace velmora::core
