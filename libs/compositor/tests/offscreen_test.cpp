// The offscreen pool: its three targets and when they are rebuilt.

#include <gtest/gtest.h>

#include "effect_pass_fixture.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {
namespace {

using testing::must;

class OffscreenPoolTest : public testing::PassTest {};

std::array<gpu::Texture, 3> textures_of(const OffscreenPool& pool) {
  return {pool.targets[0].texture, pool.targets[1].texture, pool.targets[2].texture};
}

TEST_F(OffscreenPoolTest, ThreeLabelledCanvasSizedTargets) {
  const auto pool = must(OffscreenPool::ensure(device(), 30, 20));
  const char* labels[] = {"velmora.offscreen.a", "velmora.offscreen.b", "velmora.offscreen.c"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& t = pool.targets[i].texture;
    EXPECT_EQ(t.label(), labels[i]);
    EXPECT_EQ(t.size(), (gpu::Extent3d{30, 20, 1}));
    EXPECT_EQ(t.format(), gpu::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(t.dimension(), gpu::TextureDimension::D2);
    EXPECT_EQ(t.usage(), gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding |
                             gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst);
    EXPECT_EQ(pool.targets[i].view.texture(), t);
    EXPECT_EQ(pool.index_of(pool.view(i)), i);
    EXPECT_EQ(pool.target(i + 3).texture, t);
    EXPECT_EQ(pool.index_of(t.create_view()), i);
  }
  EXPECT_EQ(pool.view(4).texture(), pool.targets[1].texture);
  EXPECT_EQ(pool.index_of(pool.a()), 0U);
  EXPECT_EQ(pool.index_of(gpu::TextureView{}), std::nullopt);
  // A target of another pool is not one of these.
  EXPECT_EQ(pool.index_of(OffscreenPool::ensure(device(), 30, 20)->a()), std::nullopt);
}

TEST_F(OffscreenPoolTest, KeptWhileTheSizeHoldsAndRebuiltWhenItChanges) {
  std::optional<OffscreenPool> pool;
  EXPECT_TRUE(must(ensure_offscreen_pool(pool, device(), 8, 6)));
  ASSERT_TRUE(pool);
  const auto first = textures_of(*pool);

  EXPECT_FALSE(must(ensure_offscreen_pool(pool, device(), 8, 6)));
  EXPECT_EQ(textures_of(*pool), first);

  EXPECT_TRUE(must(ensure_offscreen_pool(pool, device(), 6, 8)));
  EXPECT_NE(pool->targets[0].texture, first[0]);
  EXPECT_EQ(pool->targets[2].texture.size(), (gpu::Extent3d{6, 8, 1}));
  EXPECT_TRUE(pool->has_size(6, 8));
}

TEST_F(OffscreenPoolTest, FailedRebuildKeepsTheOldPool) {
  std::optional<OffscreenPool> pool;
  must(ensure_offscreen_pool(pool, device(), 8, 6));
  const auto first = textures_of(*pool);
  const auto too_wide = device().limits().max_texture_dimension_2d + 1;
  EXPECT_FALSE(ensure_offscreen_pool(pool, device(), too_wide, 6));
  EXPECT_EQ(textures_of(*pool), first);
  EXPECT_FALSE(ensure_offscreen_pool(pool, device(), 0, 6));
  EXPECT_TRUE(pool->has_size(8, 6));
}

}  // namespace
}  // namespace velmora::compositor
