#include <cmath>

#include <gtest/gtest.h>

#include "projection/placement.hpp"

namespace velmora::projection {
namespace {

Clip unit_clip() {
  Clip clip;
  clip.transform_anchor_x = 0.5F;
  clip.transform_anchor_y = 0.5F;
  clip.transform_scale_x = 1.0F;
  clip.transform_scale_y = 1.0F;
  clip.transform_opacity = 1.0F;
  clip.crop_width = 1.0F;
  clip.crop_height = 1.0F;
  return clip;
}

TEST(ClipPlacement, BaseSizeByContent) {
  struct Case {
    const char* what;
    const char* media_id;
    const char* generator;
    std::int32_t natural_w;
    std::int32_t natural_h;
    float crop_w;
    float width;
    float height;
  };
  const Case cases[] = {
      {"media fitted keeping its aspect", "3", "", 1000, 1000, 1.0F, 1080, 1080},
      {"media not probed: the canvas", "3", "", 0, 0, 1.0F, 1920, 1080},
      {"generated at its natural size", "", "solid", 300, 200, 1.0F, 300, 200},
      {"generated with a real crop: the canvas", "", "solid", 300, 200, 0.5F, 1920, 1080},
      {"generated with an empty crop: natural", "", "solid", 300, 200, 0.0F, 300, 200},
  };
  for (const Case& c : cases) {
    Clip clip = unit_clip();
    clip.media_id = c.media_id;
    clip.generator = c.generator;
    clip.media_width = c.natural_w;
    clip.media_height = c.natural_h;
    clip.crop_width = c.crop_w;
    const ClipPlacement p = clip_placement(clip, 1920, 1080);
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
    EXPECT_EQ(p.centre_x, 960.0F) << c.what;
    EXPECT_EQ(p.centre_y, 540.0F) << c.what;
  }
}

TEST(ClipPlacement, TextHugsTheEdgeItsAlignmentNames) {
  Clip text = unit_clip();
  text.generator = "text";
  text.transform_scale_x = 0.5F;
  text.transform_scale_y = 0.5F;
  text.text_style.align_h = 0;  // left
  text.text_style.align_v = 2;  // bottom
  const ClipPlacement p = clip_placement(text, 1920, 1080);
  EXPECT_EQ(p.width, 960.0F);
  EXPECT_EQ(p.centre_x, 960.0F - 480.0F);
  EXPECT_EQ(p.centre_y, 540.0F + 270.0F);
  text.text_style.align_h = 7;  // anything else centres
  EXPECT_EQ(clip_placement(text, 1920, 1080).centre_x, 960.0F);
}

TEST(ClipPlacement, PositionRotationAboutTheAnchorAndOpacity) {
  Clip clip = unit_clip();
  clip.media_id = "1";
  clip.media_width = 1920;
  clip.media_height = 1080;
  clip.transform_position_x = 0.25F;
  clip.transform_anchor_x = 0.0F;  // pivot at the left edge's middle
  clip.transform_rotation = 90.0F;
  clip.transform_opacity = 1.7F;
  const ClipPlacement p = clip_placement(clip, 1920, 1080);
  // Anchor at x = 0.25 * 1920 + 960 = 1440; the centre lies half a width below it after a quarter turn.
  EXPECT_NEAR(p.centre_x, 1440.0F, 1e-3);
  EXPECT_NEAR(p.centre_y, 540.0F + 960.0F, 1e-3);
  EXPECT_NEAR(p.rotation, 1.5707963F, 1e-6);
  EXPECT_EQ(p.opacity, 1.0F);
}

}  // namespace
}  // namespace velmora::projection
