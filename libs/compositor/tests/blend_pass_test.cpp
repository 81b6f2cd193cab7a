// The blits and the blend-mode composite against the compositing formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "blend_pass.hpp"
#include "blend_reference.hpp"
#include "effect_pass_fixture.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;

// The composite of premultiplied layer `src` over premultiplied `dst`.
Px composite(std::uint8_t mode, const Px& dst, const Px& src) {
  return testing::bytes_of_unit(testing::ref::composite(mode, dst, src));
}

// Canvas colours across x, layer colours and coverage across y.
Px canvas_at(std::uint32_t x, std::uint32_t) {
  return Px{static_cast<int>(16 * x + 8), static_cast<int>(250 - 15 * x), static_cast<int>((x * 83) % 256), 255};
}
Px layer_at(std::uint32_t x, std::uint32_t y) {
  const int a = y == 0 ? 255 : y == 1 ? 0 : static_cast<int>(60 + 25 * y);
  const int r = static_cast<int>((x * 53 + y * 31) % 256);
  const int g = static_cast<int>((255 - x * 13 + y * 7) % 256);
  const int b = static_cast<int>((y * 41) % 256);
  return Px{r * a / 255, g * a / 255, b * a / 255, a};
}

class BlendPassTest : public testing::PassTest {
 protected:
  // The layer in A, the snapshot in B, the canvas a texture of its own.
  Image blend_onto(const Image& canvas_image, const Image& layer, std::uint8_t mode) {
    const auto canvas = texture_with(canvas_image, "velmora.canvas");
    put(pool().a(), layer);
    put(pool().b(), canvas_image);
    auto e = encoder();
    must(run_blend_composite(device(), e, registry(), pool().b(), pool().a(), canvas.create_view(), mode));
    EXPECT_EQ(testing::recorded_passes(e),
              (std::vector<testing::RecordedPass>{{"velmora.blend.pass", "velmora.canvas"}}));
    submit(e);
    return read(canvas.create_view());
  }
};

TEST_F(BlendPassTest, EveryModeFollowsItsFormula) {
  const auto canvas = Image::generated(kWidth, kHeight, canvas_at);
  const auto layer = Image::generated(kWidth, kHeight, layer_at);
  for (int mode = 0; mode <= 14; ++mode) {
    const auto id = static_cast<std::uint8_t>(mode);
    const auto out = blend_onto(canvas, layer, id);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        ASSERT_TRUE(px_near(out.at(x, y), composite(id, canvas.at(x, y), layer.at(x, y)), 1))
            << "mode " << mode << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(BlendPassTest, SpelledOutColours) {
  // Canvas (0.4, 0.6, 0.8), opaque layer (0.5, 0.25, 1.0).
  struct Case {
    std::uint8_t mode;
    Px expected;
  };
  const Case cases[] = {
      {0, {128, 64, 255, 255}},    // normal
      {1, {102, 64, 204, 255}},    // darken
      {2, {51, 38, 204, 255}},     // multiply
      {4, {128, 153, 255, 255}},   // lighten
      {5, {179, 179, 255, 255}},   // screen
      {7, {230, 217, 255, 255}},   // add
      {11, {26, 89, 51, 255}},     // difference
      {12, {128, 140, 51, 255}},   // exclusion
      {200, {128, 64, 255, 255}},  // unknown ids are normal
  };
  const auto canvas = Image::filled(kWidth, kHeight, {102, 153, 204, 255});
  const auto layer = Image::filled(kWidth, kHeight, {128, 64, 255, 255});
  for (const auto& c : cases) {
    EXPECT_TRUE(px_near(blend_onto(canvas, layer, c.mode).at(3, 3), c.expected, 1)) << "mode " << int{c.mode};
  }
}

TEST_F(BlendPassTest, NormalModeIsSourceOverAndAnEmptyCanvasShowsTheLayer) {
  const auto layer = Image::generated(kWidth, kHeight, layer_at);
  const auto opaque = Image::generated(kWidth, kHeight, canvas_at);
  const auto over = blend_onto(opaque, layer, 0);
  const auto empty = Image::filled(kWidth, kHeight, {0, 0, 0, 0});
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const auto s = layer.at(x, y);
      const auto d = opaque.at(x, y);
      Px expected{};
      for (std::size_t k = 0; k < 4; ++k) expected[k] = testing::byte_of((s[k] + d[k] * (1 - s[3] / 255.0)) / 255.0);
      EXPECT_TRUE(px_near(over.at(x, y), expected, 1)) << x << "," << y;
    }
  }
  for (int mode = 0; mode <= 12; ++mode) {
    const auto out = blend_onto(empty, layer, static_cast<std::uint8_t>(mode));
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        EXPECT_TRUE(px_near(out.at(x, y), layer.at(x, y), 1)) << "mode " << mode << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(BlendPassTest, BlitReplaceCopiesExactlyAndBlitToCanvasComposites) {
  const auto half = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
    return Px{static_cast<int>(x * 8), static_cast<int>(y * 16), 64, 128};
  });
  const auto canvas = texture_with(Image::filled(kWidth, kHeight, {255, 255, 255, 255}), "velmora.canvas");
  put(pool().a(), half);

  auto e = encoder();
  must(blit_replace(device(), e, registry(), pool().a(), canvas.create_view()));
  submit(e);
  EXPECT_EQ(read(canvas.create_view()).bytes, half.bytes);

  put(canvas.create_view(), Image::filled(kWidth, kHeight, {0, 100, 200, 255}));
  e = encoder();
  must(blit_premultiplied_to_canvas(device(), e, registry(), pool().a(), canvas.create_view()));
  EXPECT_EQ(testing::recorded_passes(e), (std::vector<testing::RecordedPass>{{"velmora.blit.pass", "velmora.canvas"}}));
  submit(e);
  const auto out = read(canvas.create_view());
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const auto s = half.at(x, y);
      const Px d = {0, 100, 200, 255};
      Px expected{};
      for (std::size_t k = 0; k < 4; ++k) expected[k] = testing::byte_of((s[k] + d[k] * (1 - s[3] / 255.0)) / 255.0);
      EXPECT_TRUE(px_near(out.at(x, y), expected, 1)) << x << "," << y;
    }
  }
}

TEST_F(BlendPassTest, BlitReplaceClearsBeforeDrawing) {
  auto e = encoder();
  must(blit_replace(device(), e, registry(), pool().a(), pool().b()));
  EXPECT_EQ(testing::recorded_passes(e),
            (std::vector<testing::RecordedPass>{{"velmora.blit_replace.pass", "velmora.offscreen.b"}}));
  const auto& begin = std::get<gpu::detail::cmd::BeginPass>(gpu::detail::Access::state(e)->commands.front());
  EXPECT_EQ(begin.ops.load, gpu::LoadOp::Clear);
  EXPECT_EQ(begin.ops.clear_value, (gpu::Color{0, 0, 0, 0}));
}

}  // namespace
}  // namespace velmora::compositor
