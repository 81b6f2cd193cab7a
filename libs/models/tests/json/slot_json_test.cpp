#include "json/slot_json.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

TEST(SlotJson, SlotMediaNames) {
  for (std::size_t i = 0; i < kSlotMediaNames.size(); ++i) {
    const auto media = static_cast<SlotMedia>(i);
    EXPECT_EQ(write_text(media, write_slot_media), "\"" + std::string(kSlotMediaNames[i]) + "\"");
    json_test::expect_round_trip(media, read_slot_media, write_slot_media);
  }
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      {R"({"image_only": null})", R"("image_only")"},
      {R"("VideoOnly")",
       "unknown variant `VideoOnly`, expected one of `any`, `video_only`, `image_only`, `audio_only`"},
      {R"({"any": 0})", "invalid type: integer `0`, expected unit variant"},
      {"null", "invalid type: null, expected string or map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_test::reread(c.text, read_slot_media, write_slot_media), c.outcome);
  }
}

TEST(SlotJson, Replaceable) {
  EXPECT_EQ(write_text(Replaceable{2, SlotMedia::Any, std::nullopt}, write_replaceable, core::json::Layout::Pretty),
            "{\n  \"order\": 2,\n  \"accepts\": \"any\"\n}");
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      {R"({"order": 2})", R"({"order":2,"accepts":"any"})"},
      {R"({"order": 2, "label": null, "note": [1]})", R"({"order":2,"accepts":"any"})"},
      {R"({"label": "Intro", "accepts": {"audio_only": null}, "order": 4294967295})",
       R"({"order":4294967295,"accepts":"audio_only","label":"Intro"})"},
      {R"({"order": 0, "label": ""})", R"({"order":0,"accepts":"any","label":""})"},
      {"[3]", R"({"order":3,"accepts":"any"})"},
      {R"([3, "image_only", "x"])", R"({"order":3,"accepts":"image_only","label":"x"})"},
      {R"([3, "any", null])", R"({"order":3,"accepts":"any"})"},
      {R"([3, "any", "x", 1])", "invalid length 4, expected fewer elements in array"},
      {"[]", "invalid length 0, expected struct Replaceable with 3 elements"},
      {R"({"accepts": "video_only"})", "missing field `order`"},
      {R"({"order": 2, "accepts": null})", "invalid type: null, expected string or map"},
      {R"({"order": 2, "accepts": "photo"})",
       "unknown variant `photo`, expected one of `any`, `video_only`, `image_only`, `audio_only`"},
      {R"({"order": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"order": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"order": 1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"order": 1, "label": 5})", "invalid type: integer `5`, expected a string"},
      {R"("slot")", R"(invalid type: string "slot", expected struct Replaceable)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_test::reread(c.text, read_replaceable, write_replaceable), c.outcome);
  }
  json_test::expect_round_trip(Replaceable{7, SlotMedia::VideoOnly, "Intro \"é\"\n"}, read_replaceable,
                               write_replaceable);
  json_test::expect_round_trip(Replaceable{}, read_replaceable, write_replaceable);
}

}  // namespace
}  // namespace velmora::models
