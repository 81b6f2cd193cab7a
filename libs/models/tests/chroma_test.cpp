#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/chroma.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

TEST(ChromaKey, SamplersKeepValuesInRange) {
  ChromaKey key({0, 255, 0});
  key.strength = keyed({{0, 0.0F}, {10, 1.25F}});
  key.shadow = keyed({{0, 1.0F}, {10, -0.125F}});
  EXPECT_EQ(key.strength_at(10.0), 1.0F);
  EXPECT_EQ(key.shadow_at(10.0), 0.0F);
  EXPECT_FLOAT_EQ(key.strength_at(4.0), 0.5F);
  EXPECT_EQ(key.shadow_at(0.0), 1.0F);
}

TEST(ChromaKey, ValidateStrengthThenShadow) {
  struct Case {
    Param<float> strength;
    Param<float> shadow;
    std::string expected;
  };
  const Case cases[] = {
      {Param<float>::constant(0.0F), Param<float>::constant(0.0F), ""},
      {Param<float>::constant(1.0F), Param<float>::constant(1.0F), ""},
      // Keyframes may pass the range (an easing preset's overshoot) but
      // must be finite.
      {keyed({{0, 0.2F}, {30, 1.5F}}), keyed({{0, -0.1F}}), ""},
      {keyed({{0, 0.2F}, {30, std::numeric_limits<float>::quiet_NaN()}}), Param<float>::constant(0.0F),
       "invalid parameter: chroma strength = NaN out of range [0, 1]"},
      {Param<float>::constant(0.5F), Param<float>::constant(-0.1F),
       "invalid parameter: chroma shadow = -0.1 out of range [0, 1]"},
      {Param<float>::constant(2.0F), Param<float>::constant(-1.0F),
       "invalid parameter: chroma strength = 2 out of range [0, 1]"},
      {Param<float>::constant(0.5F), keyed({}), "invalid parameter: keyframed param with no keyframes"},
  };
  for (const auto& c : cases) {
    ChromaKey key({0, 255, 0});
    key.strength = c.strength;
    key.shadow = c.shadow;
    EXPECT_EQ(error_of(key.validate()), c.expected) << key.debug();
  }
}

TEST(ChromaKey, AddressesShiftAndDebug) {
  ChromaKey key({12, 200, 40});
  EXPECT_EQ(key.param(LookParam::ChromaStrength), &key.strength);
  EXPECT_EQ(key.param(LookParam::ChromaShadow), &key.shadow);
  EXPECT_EQ(key.param(LookParam::MaskFeather), nullptr);

  key.strength = keyed({{10, 0.5F}});
  key.shadow = keyed({{std::numeric_limits<std::int64_t>::max(), 0.5F}});
  const ChromaKey before = key;
  EXPECT_FALSE(key.shift_ticks(1));
  EXPECT_EQ(key, before);
  ASSERT_TRUE(key.shift_ticks(-10));
  EXPECT_EQ(key.strength, keyed({{0, 0.5F}}));

  EXPECT_EQ(ChromaKey({0, 255, 0}).debug(),
            "ChromaKey { rgb: [0, 255, 0], strength: Constant(0), shadow: Constant(0) }");
}

}  // namespace
}  // namespace velmora::models
