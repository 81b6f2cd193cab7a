#include "json/transition_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

std::string reread_transition(const std::string& text) {
  return json_test::reread(text, read_transition, write_transition);
}

TEST(TransitionJson, LayoutAndRoundTrip) {
  const Transition t{ClipId(3), ClipId(4), "crossfade", 12};
  EXPECT_EQ(write_text(t, write_transition, core::json::Layout::Pretty),
            "{\n"
            "  \"left\": 3,\n"
            "  \"right\": 4,\n"
            "  \"transition_id\": \"crossfade\",\n"
            "  \"duration\": 12\n"
            "}");
  json_test::expect_round_trip(t, read_transition, write_transition);
  // (The largest id would pin the process-wide counter at its top.)
  json_test::expect_round_trip(Transition{ClipId(0), ClipId(std::uint64_t{1} << 40), "", INT64_MIN}, read_transition,
                               write_transition);
}

TEST(TransitionJson, ReadForms) {
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      // No catalogue, clip or duration rule applies while reading.
      {R"({"left": 3, "right": 4, "transition_id": "no-such", "duration": -5, "extra": null})",
       R"({"left":3,"right":4,"transition_id":"no-such","duration":-5})"},
      {R"({"duration": 0, "transition_id": "wipe", "right": 3, "left": 3})",
       R"({"left":3,"right":3,"transition_id":"wipe","duration":0})"},
      {R"([1, 2, "wipe", 3])", R"({"left":1,"right":2,"transition_id":"wipe","duration":3})"},
      {R"([1, 2, "wipe"])", "invalid length 3, expected struct Transition with 4 elements"},
      {R"([1, 2, "wipe", 3, 4])", "invalid length 5, expected fewer elements in array"},
      {"{}", "missing field `left`"},
      {R"({"left": 1, "right": 2, "transition_id": "x"})", "missing field `duration`"},
      {R"({"left": 1, "right": 2, "transition_id": "x", "duration": 12.5})",
       "invalid type: floating point `12.5`, expected i64"},
      {R"({"left": 1, "right": 2, "transition_id": "x", "duration": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"left": -1, "right": 2, "transition_id": "x", "duration": 1})", "invalid value: integer `-1`, expected u64"},
      {R"({"left": "3", "right": 2, "transition_id": "x", "duration": 1})",
       R"(invalid type: string "3", expected u64)"},
      {R"({"left": 5.0, "right": 2, "transition_id": "x", "duration": 1})",
       "invalid type: floating point `5.0`, expected u64"},
      {R"({"left": 1, "right": 2, "transition_id": null, "duration": 1})", "invalid type: null, expected a string"},
      {"[]", "invalid length 0, expected struct Transition with 4 elements"},
      {"null", "invalid type: null, expected struct Transition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reread_transition(c.text), c.outcome);
  }
}

TEST(TransitionJson, ReadingRaisesTheClipIdCounter) {
  const std::uint64_t base = ClipId::counter().load() + 1000;
  ASSERT_TRUE(read_transition(parse(
      fmt::format(R"({{"left": {}, "right": {}, "transition_id": "crossfade", "duration": 12}})", base, base - 500))));
  EXPECT_EQ(ClipId::counter().load(), base + 1);
  // The raise made before a later member fails stays.
  EXPECT_FALSE(read_transition(parse(fmt::format(R"([{}, {}, 7])", base + 10, base + 20))));
  EXPECT_EQ(ClipId::counter().load(), base + 21);
}

}  // namespace
}  // namespace velmora::models
