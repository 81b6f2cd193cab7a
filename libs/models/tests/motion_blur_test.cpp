#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "velmora/models/motion_blur.hpp"

namespace velmora::models {
namespace {

TEST(MotionBlur, ValidateShutterThenSamplesWhetherEnabledOrNot) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float shutter;
    std::uint32_t samples;
    std::string expected;
  };
  const Case cases[] = {
      {180.0F, 8, ""},
      {720.0F, 2, ""},
      {-0.0F, 32, ""},
      {0.0F, 1, "motion blur samples = 1 out of range [2, 32]"},
      {0.0F, 0, "motion blur samples = 0 out of range [2, 32]"},
      {0.0F, 33, "motion blur samples = 33 out of range [2, 32]"},
      {180.0F, std::numeric_limits<std::uint32_t>::max(), "motion blur samples = 4294967295 out of range [2, 32]"},
      {720.5F, 8, "motion blur shutter_deg = 720.5 out of range [0, 720]"},
      {-1.0F, 8, "motion blur shutter_deg = -1 out of range [0, 720]"},
      {kNaN, 8, "motion blur shutter_deg = NaN out of range [0, 720]"},
      {std::numeric_limits<float>::infinity(), 8, "motion blur shutter_deg = inf out of range [0, 720]"},
      {kNaN, 1, "motion blur shutter_deg = NaN out of range [0, 720]"},
  };
  for (const auto& c : cases) {
    for (bool enabled : {false, true}) {
      const MotionBlur blur{enabled, c.shutter, c.samples};
      const auto r = blur.validate();
      EXPECT_EQ(r ? std::string() : r.error().message(), c.expected.empty() ? "" : "invalid parameter: " + c.expected)
          << blur.debug();
    }
  }
}

TEST(MotionBlur, DefaultsAndDebug) {
  const MotionBlur blur;
  EXPECT_FALSE(blur.enabled);
  EXPECT_EQ(blur.debug(), "MotionBlur { enabled: false, shutter_deg: 180, samples: 8 }");
}

}  // namespace
}  // namespace velmora::models
