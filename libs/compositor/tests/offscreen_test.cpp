// The offscreen pool: its three targets and when they are rebuilt.

#include <gtest/gtest.h>

#include "effect_pass_fixture.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {
namespace {

using testing::must;

class OffscreenPoolTest : public testing::PassTest {};

TEST_F(OffscreenPoolTest, ThreeLabelledCanvasSizedTargets) {
  const auto pool = must(OffscreenPool::ensure(device(), 30, 20));
  const char* labels[] = {"velmora.offscreen.a", "velmora.offscreen.b", "velmora.offscreen.c"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& t = pool.textures[i];
    EXPECT_EQ(t.label(), labels[i]);
    EXPECT_EQ(t.size(), (gpu::Extent3d{30, 20, 1}));
    EXPECT_EQ(t.format(), gpu::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(t.dimension(), gpu::TextureDimension::D2);
    EXPECT_EQ(t.usage(), gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding |
                             gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst);
    EXPECT_EQ(pool.views[i].texture(), t);
    EXPECT_EQ(pool.index_of(pool.views[i]), i);
    EXPECT_EQ(pool.index_of(t.create_view()), i);
  }
  EXPECT_EQ(pool.view(4).texture(), pool.textures[1]);
  EXPECT_EQ(pool.index_of(pool.a()), 0U);
  EXPECT_EQ(pool.index_of(gpu::TextureView{}), std::nullopt);
  // A target of another pool is not one of these.
  EXPECT_EQ(pool.index_of(OffscreenPool::ensure(device(), 30, 20)->a()), std::nullopt);
}

TEST_F(OffscreenPoolTest, KeptWhileTheSizeHoldsAndRebuiltWhenItChanges) {
  std::optional<OffscreenPool> pool;
  EXPECT_TRUE(must(ensure_offscreen_pool(pool, device(), 8, 6)));
  ASSERT_TRUE(pool);
  const auto first = pool->textures;

  EXPECT_FALSE(must(ensure_offscreen_pool(pool, device(), 8, 6)));
  EXPECT_EQ(pool->textures, first);

  EXPECT_TRUE(must(ensure_offscreen_pool(pool, device(), 6, 8)));
  EXPECT_NE(pool->textures[0], first[0]);
  EXPECT_EQ(pool->textures[2].size(), (gpu::Extent3d{6, 8, 1}));
  EXPECT_TRUE(pool->has_size(6, 8));
}

TEST_F(OffscreenPoolTest, FailedRebuildKeepsTheOldPool) {
  std::optional<OffscreenPool> pool;
  must(ensure_offscreen_pool(pool, device(), 8, 6));
  const auto first = pool->textures;
  const auto too_wide = device().limits().max_texture_dimension_2d + 1;
  EXPECT_FALSE(ensure_offscreen_pool(pool, device(), too_wide, 6));
  EXPECT_EQ(pool->textures, first);
  EXPECT_FALSE(ensure_offscreen_pool(pool, device(), 0, 6));
  EXPECT_TRUE(pool->has_size(8, 6));
}

}  // namespace
}  // namespace velmora::compositor
