#include <gtest/gtest.h>

#include <random>

#include "splice_property.hpp"

namespace velmora::settings {
namespace {

class SeededSource : public splice_property::Source {
 public:
  explicit SeededSource(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t below(std::uint32_t n) override {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_);
  }

 private:
  std::mt19937 engine_;
};

TEST(SpliceProperty, RandomEditsOfRandomFiles) {
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    SeededSource src(seed);
    const std::string failure = splice_property::check_random_edits(src);
    ASSERT_EQ(failure, "") << "seed " << seed;
  }
}

}  // namespace
}  // namespace velmora::settings
