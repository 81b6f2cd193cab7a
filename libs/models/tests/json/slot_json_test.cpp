#include "velmora/models/json/slot_json.hpp"

#include <gtest/gtest.h>

#include <cstddef>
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

}  // namespace
}  // namespace velmora::models
