// The preview samples clip rows without building model parameters; the
// result must stay the model's own sampling of the same keyframes.
#include <vector>

#include <gtest/gtest.h>

#include "preview_fixture.hpp"
#include "projection/params.hpp"

namespace velmora::projection {
namespace {

using testing::key_row;

TEST(PreviewSampling, RowsSampleAsTheModelParameter) {
  struct Case {
    const char* what;
    std::vector<ParamKeyframe> rows;
  };
  ParamKeyframe curved = key_row(20, 0.5F, -0.2F, 4);
  curved.ease_x1 = 0.2F;
  curved.ease_y1 = 0.9F;
  curved.ease_x2 = 0.4F;
  curved.ease_y2 = 1.3F;
  curved.has_tangents = true;
  curved.tangent_out_x = 0.3F;
  curved.tangent_in_y = -0.4F;
  const Case cases[] = {
      {"one keyframe", {key_row(10, 0.25F, 0.5F)}},
      {"eased segments with tangents",
       {key_row(0, 0.0F, 0.0F, 3), curved, key_row(40, 1.0F, 1.0F, 8), key_row(60, -1.0F, 0.5F, 6)}},
      {"two keyframes at one tick", {key_row(0, 0.0F), key_row(10, 1.0F), key_row(10, 2.0F), key_row(20, 3.0F)}},
      {"rows out of order", {key_row(30, 1.0F), key_row(0, 0.0F), key_row(20, 2.0F)}},
  };
  for (const Case& c : cases) {
    Clip clip = testing::preview_clip("a", 0, 100);
    clip.kf_position = c.rows;
    clip.kf_scale = c.rows;
    clip.kf_rotation = c.rows;
    const auto position = models::Param<models::Vec2>::keyframed(vec2_param(clip.kf_position));
    const auto rotation = models::Param<float>::keyframed(scalar_param(clip.kf_rotation));
    for (std::int64_t tick = 0; tick < 100; tick += 3) {
      const SampledTransform t = sampled_transform(clip, tick);
      const models::Vec2 want = position.sample_at(static_cast<double>(tick));
      EXPECT_EQ(t.position_x, want.x) << c.what << " at " << tick;
      EXPECT_EQ(t.position_y, want.y) << c.what << " at " << tick;
      EXPECT_EQ(t.rotation, rotation.sample_at(static_cast<double>(tick))) << c.what << " at " << tick;
      EXPECT_EQ(t.scale_x, rotation.sample_at(static_cast<double>(tick))) << c.what << " at " << tick;
    }
  }
}

}  // namespace
}  // namespace velmora::projection
