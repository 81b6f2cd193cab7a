#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "shell/pane_layout.hpp"

namespace velmora::shell {
namespace {

PaneLayout layout(float width, float height, PaneFlags flags = {}) {
  PaneLayout l;
  l.window_width = width;
  l.body_height = height;
  l.flags = flags;
  return l;
}

TEST(PaneLayout, DerivedValues) {
  struct Case {
    const char* name;
    PaneLayout layout;
    bool inspector_visible;
    float side_grips;
    int signature;
  };
  const Case cases[] = {
      {"wide, all open", layout(1920, 1080), true, 15, 2 * 32 + 15},
      {"narrow, all open: inspector gives way", layout(1280, 800), false, 10, 2 * 32 + 15 + 16},
      {"narrow without assistant", layout(1280, 800, {true, true, false, true}), true, 10, 64 + 1 + 2 + 8 + 16},
      {"exactly 1440 is wide", layout(1440, 800), true, 15, 64 + 15},
      {"everything closed", layout(1920, 800, {false, false, false, false}), false, 0, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout.inspector_visible(), c.inspector_visible) << c.name;
    EXPECT_EQ(c.layout.side_grips_width(), c.side_grips) << c.name;
    EXPECT_EQ(c.layout.layout_signature(), c.signature) << c.name;
  }
  EXPECT_EQ(layout(10, 100).content_width(), 0);
  EXPECT_EQ(layout(1920, 100).content_width(), 1904);
  PaneLayout huge = layout(1920, 800);
  huge.theme_index = std::numeric_limits<int>::max();
  EXPECT_EQ(huge.layout_signature(), std::numeric_limits<int>::max());
}

TEST(PaneLayout, Limits) {
  struct Case {
    const char* name;
    PaneLayout layout;
    PaneSizes sizes;
    PaneLimits expected;
  };
  const Case cases[] = {
      // 1904 - 360 - 15 - 600 = 929, capped at 800
      {"wide window", layout(1920, 1080), {}, {800, 800, 800, 727}},
      // the inspector is hidden, so it takes no room: 1264 - 360 - 10 - 300
      {"narrow window", layout(1280, 800), {}, {594, 294, 594, 447}},
      {"900 high", layout(1920, 900), {}, {800, 800, 800, 547}},
      {"tiny window keeps minimums", layout(700, 500), {}, {260, 260, 260, 280}},
      {"closed panes take no room", layout(1280, 800, {true, false, false, false}), {}, {800, 599, 599, 447}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout.limits(c.sizes), c.expected) << c.name;
  }
}

TEST(PaneLayout, Clamp) {
  struct Case {
    const char* name;
    PaneLayout layout;
    PaneSizes before;
    PaneSizes after;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"in range stays", layout(1920, 1080), {}, {}},
      {"timeline to its limit", layout(1920, 900), {300, 300, 300, 700}, {300, 300, 300, 547}},
      {"too small raised", layout(1920, 1080), {100, 200, 250, 100}, {260, 260, 260, 280}},
      {"too wide lowered", layout(1920, 1080), {900, 300, 300, 340}, {800, 300, 300, 340}},
      // 1904 - 360 - 15 - 600 - 300 leaves the library 629
      {"library gives way to the others", layout(1920, 1080), {700, 600, 300, 340}, {629, 600, 300, 340}},
      {"hidden panes keep their sizes",
       layout(1280, 800, {false, true, true, false}),
       {100, 100, 900, 900},
       {100, 100, 800, 900}},
      // too little room: every shown pane sits at the minimum, overlapping the reserve
      {"minimum wins", layout(900, 600), {300, 300, 300, 340}, {260, 300, 260, 280}},
      {"not a number takes the limit", layout(1920, 1080), {nan, 300, 300, 340}, {800, 300, 300, 340}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout.clamp(c.before), c.after) << c.name;
  }
}

TEST(PaneLayout, SecondRoundSettlesPanesRaisedToTheMinimum) {
  // Window 1400 wide without the assistant: content 1384, grips 10.
  // Step 1: library limit 1384-360-10-100 = 914 -> 800 stays at 800.
  // Step 2: inspector limit 1384-360-10-800 = 214 -> raised to 260.
  // Second round: library limit 1384-360-10-260 = 754 -> library 754.
  const PaneLayout l = layout(1400, 800, {true, true, false, true});
  const PaneSizes after = l.clamp({800, 100, 300, 340});
  EXPECT_EQ(after.library_width, 754);
  EXPECT_EQ(after.inspector_width, 260);
  EXPECT_EQ(after.assistant_width, 300);
}

TEST(PaneLayout, LengthMinMaxIgnoreNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(length_min(nan, 3), 3);
  EXPECT_EQ(length_min(3, nan), 3);
  EXPECT_EQ(length_max(nan, 3), 3);
  EXPECT_EQ(length_max(2, 3), 3);
  EXPECT_EQ(length_min(2, 3), 2);
}

}  // namespace
}  // namespace velmora::shell
