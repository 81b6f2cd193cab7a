#include <gtest/gtest.h>

#include "shell/theme.hpp"

namespace velmora::shell {
namespace {

TEST(ThemeTable, IndexSelectsTheLook) {
  struct Case {
    int index;
    Argb accent;
    Argb text;
    Argb bg;
    float radius_dialog;
    float radius_control;
  };
  const Case cases[] = {
      {0, 0xFF00E5C7, 0xFFFFFFFF, 0xFF141414, 8, 3},  {1, 0xFFFFB454, 0xFFF4EDE3, 0xFF191512, 10, 4},
      {2, 0xFFD4A017, 0xFFEEF0F4, 0xFF12161F, 8, 3},  {7, 0xFFD4A017, 0xFFEEF0F4, 0xFF12161F, 8, 3},
      {-1, 0xFFD4A017, 0xFFEEF0F4, 0xFF12161F, 8, 3},
  };
  for (const auto& c : cases) {
    const Theme& t = theme_for_index(c.index);
    EXPECT_EQ(t.accent, c.accent) << c.index;
    EXPECT_EQ(t.text, c.text) << c.index;
    EXPECT_EQ(t.bg, c.bg) << c.index;
    EXPECT_EQ(t.radius_dialog, c.radius_dialog) << c.index;
    EXPECT_EQ(t.radius_control, c.radius_control) << c.index;
  }
}

TEST(ThemeTable, ValuesThatBreakThePattern) {
  const Theme& g = theme_for_index(kGraphite);
  const Theme& e = theme_for_index(kEmber);
  const Theme& d = theme_for_index(kDarkBlue);
  EXPECT_EQ(g.card_border, 0x45329285U);
  EXPECT_EQ(e.card_border, 0x45FFB454U);
  EXPECT_EQ(g.accent_soft, 0x2400E5C7U);
  EXPECT_EQ(d.accent_soft, 0xFF12161FU);  // opaque in dark blue
  EXPECT_EQ(e.danger, 0xFFFF7A6BU);
  EXPECT_EQ(d.danger, 0xFFFF6B6BU);
  EXPECT_EQ(g.grip, g.grip_active);
  EXPECT_EQ(e.grip, e.grip_active);
  EXPECT_NE(d.grip, d.grip_active);
  EXPECT_EQ(e.radius_popup, 7);
  EXPECT_EQ(e.radius_panel, 7);
  EXPECT_EQ(d.scrollbar_track, 0x992A3142U);
}

TEST(ThemeTable, SharedLengthsAndTypography) {
  for (const int index : {kGraphite, kEmber, kDarkBlue}) {
    const Theme& t = theme_for_index(index);
    EXPECT_EQ(t.bar_height, 40) << index;
    EXPECT_EQ(t.grip_size, 5) << index;
    EXPECT_EQ(t.pane_min_width, 260) << index;
    EXPECT_EQ(t.timeline_min_height, 280) << index;
    EXPECT_EQ(t.scrollbar_size, 10) << index;
    EXPECT_EQ(t.scrollbar_thumb_min, 24) << index;
    EXPECT_EQ(t.space_30, 30) << index;
    EXPECT_EQ(t.spare_extent, 60) << index;
    EXPECT_EQ(t.typography.family, "") << index;
    EXPECT_EQ(t.typography.mono_family, "monospace") << index;
    EXPECT_EQ(t.typography.body, (TextStyle{13, 400, false})) << index;
    EXPECT_EQ(t.typography.heading, (TextStyle{13, 600, false})) << index;
    EXPECT_EQ(t.typography.title, (TextStyle{15, 600, false})) << index;
    EXPECT_EQ(t.typography.label, (TextStyle{12, 500, false})) << index;
    EXPECT_EQ(t.typography.caption, (TextStyle{11, 400, false})) << index;
  }
}

}  // namespace
}  // namespace velmora::shell
