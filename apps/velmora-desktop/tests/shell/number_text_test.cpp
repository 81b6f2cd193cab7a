#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "shell/number_text.hpp"

namespace velmora::shell {
namespace {

TEST(NumberText, ReadsDecimalLiterals) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"7.25", 7.25F}, {"1e2", 100},     {"-.5", -0.5F}, {"+3", 3},    {"5.", 5},     {".5", 0.5F},        {"0", 0},
      {"-12", -12},    {"2E-3", 0.002F}, {"1e+3", 1000}, {"1e-60", 0}, {"00012", 12}, {"3.4e38", 3.4e38F},
  };
  for (const auto& c : cases) {
    const auto v = read_number(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_FLOAT_EQ(*v, c.value) << c.text;
  }
}

TEST(NumberText, RefusesEverythingElse) {
  const char* refused[] = {
      "",    " 5",        "5 ",  "1 000", "\t5",   "5px",   "abc",           ".",
      "-",   "+",         "1e",  "1e+",   "1.2.3", "--1",   "+-1",           "0x10",
      "inf", "-Infinity", "NaN", "nan",   "1e39",  "1e400", "-1e9999999999", "1,5",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(read_number(text).has_value()) << '"' << text << '"';
  }
}

TEST(NumberText, OtherDecimalSeparator) {
  EXPECT_FLOAT_EQ(*read_number("1,5", ','), 1.5F);
  EXPECT_FALSE(read_number("1.5", ',').has_value());
}

TEST(NumberText, WholeNumberText) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {12.6F, "13"}, {-2.5F, "-3"}, {0.4F, "0"}, {2.5F, "3"}, {-0.2F, "-0"}, {0, "0"}, {-7, "-7"}, {100000, "100000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whole_number_text(c.value), c.text) << c.value;
  }
}

TEST(NumberText, ExportLabel) {
  struct Case {
    bool running;
    double progress;
    const char* text;
  };
  const Case cases[] = {
      {false, 0.5, "Export"},       {true, 0.425, "Exporting 43%"}, {true, 1.7, "Exporting 100%"},
      {true, -0.2, "Exporting 0%"}, {true, 0.005, "Exporting 1%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(export_label(c.running, c.progress), c.text) << c.progress;
  }
}

TEST(NumberText, CounterSaturates) {
  EXPECT_EQ(bump_counter(0), 1);
  EXPECT_EQ(bump_counter(-5), -4);
  EXPECT_EQ(bump_counter(std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace velmora::shell
