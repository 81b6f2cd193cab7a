// 3D LUT upload and application: identity, known tables, domain, strength and
// premultiplied input.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "effect_pass_fixture.hpp"
#include "lut_pass.hpp"
#include "velmora/compositor/lut.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;

using Rgb = std::array<double, 3>;

// A table of `size` points per axis holding f at every grid point.
CubeLut table(std::uint32_t size, const std::function<Rgb(Rgb)>& f) {
  CubeLut lut;
  lut.size = size;
  for (std::uint32_t b = 0; b < size; ++b) {
    for (std::uint32_t g = 0; g < size; ++g) {
      for (std::uint32_t r = 0; r < size; ++r) {
        const double n = size - 1;
        const auto out = f({r / n, g / n, b / n});
        for (const double v : out) lut.data.push_back(static_cast<float>(v));
      }
    }
  }
  return lut;
}

// Trilinear lookup of the table's 8-bit texels at unit coordinates.
Rgb lookup(const CubeLut& lut, Rgb unit) {
  const auto texels = lut.rgba8_texels();
  const auto n = lut.size;
  const auto at = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b, std::size_t k) {
    return texels[(std::size_t{b} * n * n + std::size_t{g} * n + r) * 4 + k] / 255.0;
  };
  std::array<std::uint32_t, 3> i0{};
  std::array<double, 3> f{};
  for (std::size_t k = 0; k < 3; ++k) {
    const double p = std::clamp(unit[k], 0.0, 1.0) * (n - 1);
    i0[k] = std::min(static_cast<std::uint32_t>(p), n - 2);
    f[k] = p - i0[k];
  }
  Rgb out{};
  for (std::size_t k = 0; k < 3; ++k) {
    double sum = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
      const std::uint32_t dr = corner & 1;
      const std::uint32_t dg = (corner >> 1) & 1;
      const std::uint32_t db = (corner >> 2) & 1;
      const double w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
      sum += w * at(i0[0] + dr, i0[1] + dg, i0[2] + db, k);
    }
    out[k] = sum;
  }
  return out;
}

const Image& samples() {
  static const Image image = Image::generated(16, 8, [](std::uint32_t x, std::uint32_t y) {
    return Px{static_cast<int>(17 * x), static_cast<int>(255 - 33 * y), static_cast<int>((x * 29 + y * 71) % 256), 255};
  });
  return image;
}

class LutPassTest : public testing::PassTest {
 protected:
  // The table as the compositor uploads it: a size^3 3D texture of its texels.
  gpu::Texture upload(const CubeLut& lut) {
    const auto n = lut.size;
    auto texture = must(device().create_texture({"velmora.lut3d",
                                                 {n, n, n},
                                                 1,
                                                 1,
                                                 gpu::TextureDimension::D3,
                                                 gpu::TextureFormat::Rgba8Unorm,
                                                 gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding}));
    must(queue().write_texture({texture}, lut.rgba8_texels(), {0, 4 * n, n}, {n, n, n}));
    return texture;
  }

  Image apply(const Image& image, const CubeLut& lut, float strength) {
    const auto texture = upload(lut);
    put(pool().a(), image);
    auto e = encoder();
    const auto out = must(run_lut_pass(device(), e, registry(), pool().a(), pool().c(), texture.create_view(), strength,
                                       lut.size, lut.domain_min, lut.domain_max));
    EXPECT_EQ(pool().index_of(out), 2U);
    EXPECT_EQ(testing::recorded_passes(e),
              (std::vector<testing::RecordedPass>{{"velmora.lut.pass", "velmora.offscreen.c"}}));
    submit(e);
    return read(pool().c());
  }
};

TEST_F(LutPassTest, IdentityTableReturnsTheInput) {
  for (const std::uint32_t size : {2U, 17U, 33U}) {
    const auto out = apply(samples(), table(size, [](Rgb c) { return c; }), 1.0F);
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) {
        EXPECT_TRUE(px_near(out.at(x, y), samples().at(x, y), 1)) << "size " << size << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(LutPassTest, KnownTablesMapColoursAlongTheirAxes) {
  struct Case {
    const char* name;
    std::uint32_t size;
    std::function<Rgb(Rgb)> f;
  };
  const Case cases[] = {
      {"invert", 2,
       [](Rgb c) {
         return Rgb{1 - c[0], 1 - c[1], 1 - c[2]};
       }},
      {"rotate channels", 2,
       [](Rgb c) {
         return Rgb{c[2], c[0], c[1]};
       }},
      {"curves", 5,
       [](Rgb c) {
         return Rgb{c[0] * c[0], std::sqrt(c[1]), 0.5 * c[2] + 0.25 * c[0]};
       }},
  };
  for (const auto& c : cases) {
    const auto lut = table(c.size, c.f);
    const auto out = apply(samples(), lut, 1.0F);
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) {
        const auto p = samples().at(x, y);
        const auto mapped = lookup(lut, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
        ASSERT_TRUE(px_near(out.at(x, y), testing::bytes_of_unit({mapped[0], mapped[1], mapped[2], 1.0}), 1))
            << c.name << " at " << x << "," << y;
      }
    }
  }
  // One colour spelled out: (200, 100, 50) through the rotation.
  const auto out = apply(Image::filled(16, 8, {200, 100, 50, 255}), table(2, cases[1].f), 1.0F);
  EXPECT_TRUE(px_near(out.at(4, 4), {50, 200, 100, 255}, 1)) << testing::show(out.at(4, 4));
}

TEST_F(LutPassTest, StrengthMixesTowardsTheTable) {
  const auto invert = table(2, [](Rgb c) { return Rgb{1 - c[0], 1 - c[1], 1 - c[2]}; });
  const Px in = {200, 100, 40, 255};
  struct Case {
    float strength;
    double t;
  };
  for (const auto& c : {Case{0.0F, 0.0}, Case{0.25F, 0.25}, Case{0.5F, 0.5}, Case{1.0F, 1.0}, Case{2.0F, 1.0},
                        Case{-1.0F, 0.0}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0}}) {
    const auto out = apply(Image::filled(16, 8, in), invert, c.strength);
    std::array<double, 4> expected{0, 0, 0, 1};
    for (std::size_t k = 0; k < 3; ++k) {
      const double v = in[k] / 255.0;
      expected[k] = v + ((1 - v) - v) * c.t;
    }
    EXPECT_TRUE(px_near(out.at(7, 2), testing::bytes_of_unit(expected), 1)) << "strength " << c.strength;
  }
}

TEST_F(LutPassTest, PremultipliedPixelsAreLookedUpStraight) {
  const auto invert = table(2, [](Rgb c) { return Rgb{1 - c[0], 1 - c[1], 1 - c[2]}; });
  // Straight (0.8, 0.2, 0.0) at alpha 0.5; a transparent pixel that still
  // carries colour bytes is copied as it is.
  const auto image = Image::generated(16, 8, [](std::uint32_t x, std::uint32_t) {
    return x < 8 ? Px{102, 26, 0, 128} : Px{10, 20, 30, 0};
  });
  const auto out = apply(image, invert, 1.0F);
  const double a = 128 / 255.0;
  const Rgb straight = {102 / 255.0 / a, 26 / 255.0 / a, 0.0};
  EXPECT_TRUE(px_near(out.at(2, 2),
                      testing::bytes_of_unit({(1 - straight[0]) * a, (1 - straight[1]) * a, (1 - straight[2]) * a, a}),
                      1))
      << testing::show(out.at(2, 2));
  EXPECT_EQ(out.at(12, 2), (Px{10, 20, 30, 0}));
}

TEST_F(LutPassTest, DomainRescalesTheInputBeforeTheLookup) {
  auto identity = table(2, [](Rgb c) { return c; });
  identity.domain_min = {0.2F, 0.0F, 0.0F};
  identity.domain_max = {0.6F, 1.0F, 0.5F};
  const auto image = Image::generated(16, 8, [](std::uint32_t x, std::uint32_t) {
    return x < 8 ? Px{102, 51, 64, 255} : Px{26, 255, 255, 255};
  });
  const auto out = apply(image, identity, 1.0F);
  const auto unit = [](double v, double lo, double hi) { return std::clamp((v / 255.0 - lo) / (hi - lo), 0.0, 1.0); };
  EXPECT_TRUE(
      px_near(out.at(1, 1), testing::bytes_of_unit({unit(102, 0.2, 0.6), unit(51, 0, 1), unit(64, 0, 0.5), 1.0}), 1))
      << testing::show(out.at(1, 1));
  EXPECT_TRUE(px_near(out.at(9, 1), {0, 255, 255, 255}, 1)) << testing::show(out.at(9, 1));
}

TEST(LutUniformsTest, PacksStrengthSizeAndDomain) {
  const auto u = LutUniforms::make(1.5F, 33, {-0.5F, 0.0F, 0.25F}, {1.5F, 0.5F, 1.25F});
  EXPECT_EQ(u.params0, (std::array<float, 4>{1.0F, 33.0F, 0.0F, 0.0F}));
  EXPECT_EQ(u.domain_lo, (std::array<float, 4>{-0.5F, 0.0F, 0.25F, 0.0F}));
  EXPECT_EQ(u.domain_scale, (std::array<float, 4>{0.5F, 2.0F, 1.0F, 0.0F}));
  EXPECT_EQ(LutUniforms::make(-3.0F, 2, {0, 0, 0}, {1, 1, 1}).params0[0], 0.0F);
  // An empty or reversed domain axis reads the table's first entry instead of
  // dividing by zero.
  const auto flat = LutUniforms::make(1.0F, 2, {0.5F, 0.7F, 0.0F}, {0.5F, 0.2F, 1.0F});
  EXPECT_EQ(flat.domain_scale, (std::array<float, 4>{0.0F, 0.0F, 1.0F, 0.0F}));
}

}  // namespace
}  // namespace velmora::compositor
