#include "json/easing_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

std::string reread_easing(const char* text) { return json_test::reread(text, read_easing, write_easing); }

TEST(EasingJson, WrittenForms) {
  struct Case {
    Easing easing;
    const char* text;
  };
  const Case cases[] = {
      {Easing::linear(), R"("linear")"},
      {Easing::ease_in(), R"("ease_in")"},
      {Easing::ease_out(), R"("ease_out")"},
      {Easing::ease_in_out(), R"("ease_in_out")"},
      {Easing::hold(), R"("hold")"},
      // A preset is stored by its points, never by its name.
      {*Easing::from_preset_id("snappy"), R"({"bezier":{"points":[0.0,0.0,0.2,1.0]}})"},
      {Easing::bezier(0.0F, 0.0F, 1.0F, 1.0F), R"({"bezier":{"points":[0.0,0.0,1.0,1.0]}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_text(c.easing, write_easing), c.text);
    json_test::expect_round_trip(c.easing, read_easing, write_easing);
  }
  json_test::expect_round_trip(Easing::bezier(-0.0F, 1e-45F, 3.4028235e38F, 0.1F), read_easing, write_easing);
}

TEST(EasingJson, PrettyLayout) {
  EXPECT_EQ(write_text(Easing::bezier(0.0F, 0.0F, 0.2F, 1.0F), write_easing, core::json::Layout::Pretty),
            "{\n"
            "  \"bezier\": {\n"
            "    \"points\": [\n"
            "      0.0,\n"
            "      0.0,\n"
            "      0.2,\n"
            "      1.0\n"
            "    ]\n"
            "  }\n"
            "}");
}

TEST(EasingJson, AcceptedAndRefusedForms) {
  const std::string kNames = "expected one of `linear`, `ease_in`, `ease_out`, `ease_in_out`, `hold`, `bezier`";
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      {R"({"hold": null})", R"("hold")"},
      {R"({"ease_in_out": null})", R"("ease_in_out")"},
      {R"({"bezier": {"points": [0.42, 0, 0.58, 1]}})", R"({"bezier":{"points":[0.42,0.0,0.58,1.0]}})"},
      {R"({"bezier": {"points": [0.42, 0, 0.58, 1], "name": "x"}})", R"({"bezier":{"points":[0.42,0.0,0.58,1.0]}})"},
      {R"({"bezier": [[0.42, 0, 0.58, 1]]})", R"({"bezier":{"points":[0.42,0.0,0.58,1.0]}})"},
      // Ranges belong to validation: x outside 0..=1 reads.
      {R"({"bezier": {"points": [2, -5, -1, 7]}})", R"({"bezier":{"points":[2.0,-5.0,-1.0,7.0]}})"},
      {R"({"hold": 1})", "invalid type: integer `1`, expected unit variant"},
      {R"({"linear": {}})", "invalid type: map, expected unit variant"},
      {R"("bezier")", "invalid type: unit variant, expected struct variant Easing::Bezier"},
      {R"({"bezier": null})", "invalid type: null, expected struct variant Easing::Bezier"},
      {R"({"bezier": {}})", "missing field `points`"},
      {R"({"bezier": []})", "invalid length 0, expected struct variant Easing::Bezier with 1 elements"},
      {R"({"bezier": [[0, 0, 1, 1], 2]})", "invalid length 2, expected fewer elements in array"},
      {R"({"bezier": {"points": [0.42, 0, 0.58]}})", "invalid length 3, expected an array of length 4"},
      {R"({"bezier": {"points": [0.42, 0, 0.58, 1, 1]}})", "invalid length 5, expected an array of length 4"},
      {R"({"bezier": {"points": {"x1": 0}}})", "invalid type: map, expected an array of length 4"},
      {R"({"bezier": {"points": [0, 0, "1", 1]}})", R"(invalid type: string "1", expected f32)"},
      {R"({"bezier": {"points": [0, 0, 1e39, 1]}})", "invalid value: floating point `1e+39`, expected f32"},
      {R"("Linear")", "unknown variant `Linear`, " + kNames},
      {R"("snappy")", "unknown variant `snappy`, " + kNames},
      {R"({"Hold": null})", "unknown variant `Hold`, " + kNames},
      {R"({"linear": null, "hold": null})", "invalid value: map, expected map with a single key"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"null", "invalid type: null, expected string or map"},
      {"0", "invalid type: integer `0`, expected string or map"},
      {R"(["hold"])", "invalid type: sequence, expected string or map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reread_easing(c.text), c.outcome);
  }
}

TEST(EasingJson, ReadsPointsExactly) {
  auto e = read_easing(parse(R"({"bezier": {"points": [0.1, 16777217, -0.0, 0.33333334]}})"));
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->is_bezier());
  const Easing::Points expected{0.1F, 16777216.0F, -0.0F, 0.33333334F};
  EXPECT_EQ(e->points(), expected);
  EXPECT_TRUE(std::signbit(e->points()[2]));
}

TEST(EasingJson, NonFinitePointsAreNotWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(write_text(Easing::bezier(0.0F, nan, 1.0F, 1.0F), write_easing),
            "write failed: cannot write the non-finite number NaN as JSON (at $.bezier.points[1])");
}

}  // namespace
}  // namespace velmora::models
