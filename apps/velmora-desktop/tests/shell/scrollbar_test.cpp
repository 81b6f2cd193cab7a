#include <gtest/gtest.h>

#include "shell/scrollbar.hpp"

namespace velmora::shell {
namespace {

ScrollbarGeometry bar(float track, float content, float visible) {
  return ScrollbarGeometry{.track_length = track, .content_length = content, .visible_length = visible};
}

TEST(Scrollbar, Geometry) {
  struct Case {
    const char* name;
    ScrollbarGeometry bar;
    float offset;
    float thumb_length, travel, max_offset, thumb_pos;
  };
  const Case cases[] = {
      {"quarter visible at start", bar(200, 400, 100), 0, 50, 150, 300, 0},
      {"quarter visible at end", bar(200, 400, 100), -300, 50, 150, 300, 150},
      {"half way", bar(200, 400, 100), -150, 50, 150, 300, 75},
      {"content fits", bar(200, 80, 100), 0, 200, 0, 0, 0},
      {"no content, some view", bar(200, 0, 50), 0, 200, 0, 0, 0},
      {"both lengths zero", bar(200, 0, 0), 0, 24, 176, 0, 0},
      {"track shorter than the minimum thumb", bar(10, 1000, 10), 0, 10, 0, 990, 0},
      {"long content keeps the minimum thumb", bar(200, 100000, 100), -99900, 24, 176, 99900, 176},
      {"offset beyond the end is not clamped", bar(200, 400, 100), -600, 50, 150, 300, 300},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.bar.thumb_length(), c.thumb_length) << c.name;
    EXPECT_FLOAT_EQ(c.bar.travel(), c.travel) << c.name;
    EXPECT_FLOAT_EQ(c.bar.max_offset(), c.max_offset) << c.name;
    EXPECT_FLOAT_EQ(c.bar.thumb_pos(c.offset), c.thumb_pos) << c.name;
  }
}

TEST(Scrollbar, Press) {
  struct Case {
    const char* name;
    ScrollbarGeometry bar;
    float offset, pointer, expected;
  };
  const Case cases[] = {
      {"on the thumb", bar(200, 400, 100), 0, 10, 0},
      {"thumb's far end is on it", bar(200, 400, 100), 0, 50, 0},
      {"beside the thumb jumps to the start", bar(200, 400, 100), -300, 10, 0},
      {"beside the thumb centres it", bar(200, 400, 100), 0, 100, -150},
      {"near the end clamps", bar(200, 400, 100), 0, 199, -300},
      {"nothing to scroll", bar(200, 80, 100), 0, 150, 0},
      {"both lengths zero snaps to zero", bar(200, 0, 0), -40, 150, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.bar.offset_after_press(c.pointer, c.offset), c.expected) << c.name;
  }
}

TEST(Scrollbar, Drag) {
  const auto b = bar(200, 400, 100);
  EXPECT_FLOAT_EQ(*b.offset_during_drag(0, 10, 60), -100);
  EXPECT_FLOAT_EQ(*b.offset_during_drag(-100, 60, 10), 0);
  EXPECT_FLOAT_EQ(*b.offset_during_drag(0, 10, 1000), -300);  // past the end
  EXPECT_FLOAT_EQ(*b.offset_during_drag(-300, 100, -500), 0);  // past the start
  EXPECT_FALSE(bar(200, 80, 100).offset_during_drag(0, 10, 60).has_value());
  EXPECT_FALSE(bar(10, 1000, 10).offset_during_drag(0, 1, 5).has_value());
}

}  // namespace
}  // namespace velmora::shell
