// The pixels of sharpen, mirror, chromatic aberration, zoom blur, grain,
// glitch and glow, each against a CPU reference of what the effect means,
// and the determinism of the noise effects.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "effect_pass.hpp"
#include "effect_pass_fixture.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;

constexpr std::uint32_t kW = 48;
constexpr std::uint32_t kH = 32;

// Premultiplied RGBA in 0..1.
using Rgba = std::array<double, 4>;

Px to_px(const Rgba& c) { return testing::bytes_of_unit(c); }

// Straight colours from a few unrelated patterns with hard and soft edges:
// opaque on the left, half covered from x = 36, transparent from x = 42.
Image pattern() {
  return Image::generated(kW, kH, [](std::uint32_t x, std::uint32_t y) {
    const int a = x < 36 ? 255 : x < 42 ? 128 : 0;
    const int r = static_cast<int>((x * 37 + y * 11) % 256);
    const int g = static_cast<int>((x * x + 3 * y * y) % 256);
    const int b = (x / 6 + y / 4) % 2 == 0 ? 230 : 20;
    const auto pre = [a](int c) { return (c * a + 127) / 255; };
    return Px{pre(r), pre(g), pre(b), a};
  });
}

// Reads an image as premultiplied unit values, clamped to the edge.
struct Sampler {
  const Image& image;

  [[nodiscard]] Rgba texel(int x, int y) const {
    const auto cx = static_cast<std::uint32_t>(std::clamp(x, 0, static_cast<int>(image.width) - 1));
    const auto cy = static_cast<std::uint32_t>(std::clamp(y, 0, static_cast<int>(image.height) - 1));
    const Px p = image.at(cx, cy);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
  }

  // Bilinear between texel centres, as a linear clamping sampler reads uv.
  [[nodiscard]] Rgba bilinear(double u, double v) const {
    const double fx = u * image.width - 0.5;
    const double fy = v * image.height - 0.5;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0;
    const double ty = fy - y0;
    Rgba out{};
    for (std::size_t i = 0; i < 4; ++i) {
      const double top = texel(x0, y0)[i] * (1 - tx) + texel(x0 + 1, y0)[i] * tx;
      const double bottom = texel(x0, y0 + 1)[i] * (1 - tx) + texel(x0 + 1, y0 + 1)[i] * tx;
      out[i] = top * (1 - ty) + bottom * ty;
    }
    return out;
  }
};

Rgba with_straight(const std::array<double, 3>& straight, double alpha) {
  return {straight[0] * alpha, straight[1] * alpha, straight[2] * alpha, alpha};
}

// lowbias32, the integer mixer the noise effects are specified with.
std::uint32_t lowbias32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
double unit(std::uint32_t h) { return static_cast<double>(h >> 8) / 16777216.0; }
std::uint32_t noise_key(std::uint32_t pass_seed, float user_seed) {
  return lowbias32(pass_seed ^ lowbias32(static_cast<std::uint32_t>(std::max(user_seed, 0.0F))));
}

class CatalogueEffectTest : public testing::PassTest {
 protected:
  static void SetUpTestSuite() {
    PassTest::SetUpTestSuite();
    if (env_) pool_ = must(OffscreenPool::ensure(env_->ctx.device, kW, kH));
  }
  static void TearDownTestSuite() {
    pool_.reset();
    PassTest::TearDownTestSuite();
  }

  // Runs the chain from A holding `image`; returns the result's pixels.
  Image chain(const Image& image, const std::vector<PassInstance>& effects,
              EffectFrame frame = EffectFrame::canvas(kW, kH)) {
    put(pool_->a(), image);
    auto e = encoder();
    const auto out = must(run_effect_chain(device(), e, registry(), *pool_, pool_->a(), effects, kW, kH, frame));
    submit(e);
    return read(out);
  }

  // Every pixel of `out` within `tolerance` of `expected(x, y)`; stops after
  // a few failures.
  template <typename F>
  void expect_pixels(const Image& out, F expected, int tolerance, const char* what) {
    int failures = 0;
    for (std::uint32_t y = 0; y < kH && failures < 5; ++y) {
      for (std::uint32_t x = 0; x < kW && failures < 5; ++x) {
        const auto r = px_near(out.at(x, y), expected(x, y), tolerance);
        if (!r) ++failures;
        EXPECT_TRUE(r) << what << " at " << x << "," << y;
      }
    }
  }

  static inline std::optional<OffscreenPool> pool_;
};

TEST_F(CatalogueEffectTest, SharpenPushesTheColourAwayFromItsBlurAndKeepsCoverage) {
  const Image in = pattern();
  const Sampler s{in};
  for (const float amount : {0.5F, 3.0F}) {
    const Image out = chain(in, {{"sharpen", {amount}}});
    expect_pixels(
        out,
        [&](std::uint32_t ux, std::uint32_t uy) {
          const int x = static_cast<int>(ux);
          const int y = static_cast<int>(uy);
          const Rgba c = s.texel(x, y);
          if (c[3] <= 0) return Px{0, 0, 0, 0};
          Rgba blur{};
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              const double w = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1) / 16.0;
              const Rgba t = s.texel(x + dx, y + dy);
              for (std::size_t i = 0; i < 4; ++i) blur[i] += w * t[i];
            }
          }
          std::array<double, 3> sharp{};
          for (std::size_t i = 0; i < 3; ++i) {
            const double straight = c[i] / c[3];
            sharp[i] = std::clamp(straight + amount * (straight - blur[i] / blur[3]), 0.0, 1.0);
          }
          return to_px(with_straight(sharp, c[3]));
        },
        1, "sharpen");
    // It does sharpen: an edge inside the opaque part gains contrast.
    EXPECT_NE(out.bytes, in.bytes) << amount;
  }
}

// A layer's frame away from the canvas centre, turned by 0.3 rad.
constexpr EffectFrame kTurned{30.0F, 12.5F, 0.3F};

// Canvas pixel centre (x, y) in the frame's own axes, and back.
std::array<double, 2> to_local(const EffectFrame& f, double x, double y) {
  const double c = std::cos(f.rotation);
  const double s = std::sin(f.rotation);
  const double dx = x - f.center_x;
  const double dy = y - f.center_y;
  return {c * dx + s * dy, -s * dx + c * dy};
}
std::array<double, 2> to_canvas(const EffectFrame& f, std::array<double, 2> l) {
  const double c = std::cos(f.rotation);
  const double s = std::sin(f.rotation);
  return {f.center_x + c * l[0] - s * l[1], f.center_y + s * l[0] + c * l[1]};
}

TEST_F(CatalogueEffectTest, MirrorReflectsTheChosenHalfAboutTheLayersCentreLine) {
  const Image in = pattern();
  const Sampler s{in};
  struct Case {
    float mode;
    bool horizontal;
    bool keep_first;  // the left or top half stays
  };
  // Fractional modes round to the nearest; out-of-range ones clamp.
  const Case cases[] = {{0.0F, true, true}, {1.0F, true, false}, {2.0F, false, true},  {3.0F, false, false},
                        {0.4F, true, true}, {1.6F, false, true}, {2.5F, false, false}, {7.0F, false, false}};
  for (const auto& frame : {EffectFrame::canvas(kW, kH), kTurned}) {
    // About the canvas centre, a texel lands on a texel: exact.
    const int tolerance = frame == kTurned ? 2 : 0;
    for (const auto& c : cases) {
      const Image out = chain(in, {{"mirror", {c.mode}}}, frame);
      expect_pixels(
          out,
          [&](std::uint32_t x, std::uint32_t y) {
            auto l = to_local(frame, x + 0.5, y + 0.5);
            double& along = c.horizontal ? l[0] : l[1];
            if ((along > 0) == c.keep_first) along = -along;
            const auto p = to_canvas(frame, l);
            return to_px(s.bilinear(p[0] / kW, p[1] / kH));
          },
          tolerance, "mirror");
    }
  }
}

TEST_F(CatalogueEffectTest, ChromaticAberrationSamplesRedInwardsAndBlueOutwards) {
  const Image in = pattern();
  const Sampler s{in};
  const float amount = 1.0F;
  for (const auto& frame : {EffectFrame::canvas(kW, kH), kTurned}) {
    const Image out = chain(in, {{"chromatic_aberration", {amount}}}, frame);
    expect_pixels(
        out,
        [&](std::uint32_t x, std::uint32_t y) {
          const double u = (x + 0.5) / kW;
          const double v = (y + 0.5) / kH;
          const double du = (u - frame.center_x / kW) * 0.03 * amount;
          const double dv = (v - frame.center_y / kH) * 0.03 * amount;
          const Rgba r = s.bilinear(u - du, v - dv);
          const Rgba g = s.bilinear(u, v);
          const Rgba b = s.bilinear(u + du, v + dv);
          return to_px({r[0], g[1], b[2], std::max({r[3], g[3], b[3]})});
        },
        2, "chromatic aberration");
  }
}

TEST_F(CatalogueEffectTest, ZoomBlurAveragesSamplesTowardsTheLayersCentre) {
  const Image in = pattern();
  const Sampler s{in};
  for (const auto& frame : {EffectFrame::canvas(kW, kH), kTurned}) {
    for (const float amount : {0.3F, 1.0F}) {
      const Image out = chain(in, {{"zoom_blur", {amount}}}, frame);
      expect_pixels(
          out,
          [&](std::uint32_t x, std::uint32_t y) {
            const double u = (x + 0.5) / kW;
            const double v = (y + 0.5) / kH;
            const double span = 0.25 * amount;
            Rgba sum{};
            for (int i = 0; i < 24; ++i) {
              const double f = span * i / 23.0;
              const Rgba t = s.bilinear(u + (frame.center_x / kW - u) * f, v + (frame.center_y / kH - v) * f);
              for (std::size_t c = 0; c < 4; ++c) sum[c] += t[c] / 24.0;
            }
            return to_px(sum);
          },
          2, "zoom blur");
    }
  }
}

TEST_F(CatalogueEffectTest, GrainAddsSeededTriangularNoiseToTheStraightColour) {
  const Image in = pattern();
  const Sampler s{in};
  struct Case {
    float amount;
    float user_seed;
    std::uint32_t pass_seed;
  };
  const Case cases[] = {{0.3F, 0.0F, 0}, {1.0F, 17.0F, 0x12345678U}, {0.6F, 999.5F, 42}};
  for (const auto& c : cases) {
    const Image out = chain(in, {PassInstance{"grain", {c.amount, c.user_seed}, c.pass_seed}});
    const std::uint32_t key = noise_key(c.pass_seed, c.user_seed);
    expect_pixels(
        out,
        [&](std::uint32_t x, std::uint32_t y) {
          const Rgba t = s.texel(static_cast<int>(x), static_cast<int>(y));
          if (t[3] <= 0) return Px{0, 0, 0, 0};
          const std::uint32_t h = lowbias32(key ^ lowbias32(x ^ lowbias32(y)));
          const double g = unit(h) + unit(lowbias32(h)) - 1.0;
          std::array<double, 3> straight{};
          for (std::size_t i = 0; i < 3; ++i) straight[i] = std::clamp(t[i] / t[3] + 0.25 * c.amount * g, 0.0, 1.0);
          return to_px(with_straight(straight, t[3]));
        },
        1, "grain");
  }
}

// The glitch as specified: rows in bands, some bands shifted sideways with
// red and blue split apart, every choice from the frame's key.
Image glitch_reference(const Image& in, float amount, float user_seed, std::uint32_t pass_seed) {
  const std::uint32_t key = noise_key(pass_seed, user_seed);
  const int w = static_cast<int>(in.width);
  const std::uint32_t bands = 16 + lowbias32(key) % 33;
  const auto threshold = static_cast<std::uint32_t>(amount * 0.6F * 16777216.0F);
  const float reach = amount * static_cast<float>(w) * 0.08F;
  const int split = std::max(1, static_cast<int>(amount * static_cast<float>(w) * 0.01F));
  const auto at = [&](int x, std::uint32_t y) { return in.at(static_cast<std::uint32_t>(std::clamp(x, 0, w - 1)), y); };
  return Image::generated(in.width, in.height, [&](std::uint32_t ux, std::uint32_t y) {
    const int x = static_cast<int>(ux);
    const std::uint32_t band = lowbias32(key ^ lowbias32(y * bands / in.height + 1U));
    if ((band >> 8) >= threshold) return at(x, y);
    const auto fraction = static_cast<float>(2.0 * unit(lowbias32(band)) - 1.0);
    const int shift = static_cast<int>(std::floor(fraction * reach + 0.5F));
    const Px r = at(x - shift + split, y);
    const Px g = at(x - shift, y);
    const Px b = at(x - shift - split, y);
    return Px{r[0], g[1], b[2], std::max({r[3], g[3], b[3]})};
  });
}

TEST_F(CatalogueEffectTest, GlitchShiftsAndSplitsBandsChosenByTheSeed) {
  const Image in = pattern();
  struct Case {
    float amount;
    float user_seed;
    std::uint32_t pass_seed;
  };
  const Case cases[] = {{0.5F, 0.0F, 0}, {1.0F, 3.0F, 0xcafef00dU}, {0.25F, 700.0F, 7}};
  for (const auto& c : cases) {
    const Image out = chain(in, {PassInstance{"glitch", {c.amount, c.user_seed}, c.pass_seed}});
    const Image expected = glitch_reference(in, c.amount, c.user_seed, c.pass_seed);
    expect_pixels(
        out, [&](std::uint32_t x, std::uint32_t y) { return expected.at(x, y); }, 0, "glitch");
    EXPECT_NE(out.bytes, in.bytes) << "amount " << c.amount << " moved no band";
  }
}

TEST_F(CatalogueEffectTest, NoiseIsTheSameForTheSameSeedsAndChangesWithEither) {
  const Image in = pattern();
  for (const char* id : {"grain", "glitch"}) {
    const auto run = [&](float user_seed, std::uint32_t pass_seed) {
      return chain(in, {PassInstance{id, {0.8F, user_seed}, pass_seed}}).bytes;
    };
    const auto first = run(5.0F, 1000);
    EXPECT_EQ(run(5.0F, 1000), first) << id << " drew other noise for the same frame";
    EXPECT_NE(run(5.0F, 1001), first) << id << " ignores the clip and frame";
    EXPECT_NE(run(6.0F, 1000), first) << id << " ignores the seed parameter";
  }
}

TEST_F(CatalogueEffectTest, GlowAddsTheBlurredBrightPartsAboveTheThreshold) {
  // Opaque dark grey with a white block running into a half-covered strip,
  // a light grey block and a red one, and a transparent strip on the right
  // that the glow spills into.
  const Image in = Image::generated(kW, kH, [](std::uint32_t x, std::uint32_t y) {
    const bool white_rows = y >= 8 && y < 14;
    if (x >= 42) return Px{0, 0, 0, 0};
    if (x >= 38) return white_rows ? Px{128, 128, 128, 128} : Px{20, 20, 20, 128};
    if (x >= 34 && white_rows) return Px{255, 255, 255, 255};
    if (x >= 10 && x < 16 && y >= 10 && y < 20) return Px{204, 180, 150, 255};
    if (x >= 20 && x < 26 && y >= 4 && y < 8) return Px{255, 40, 40, 255};
    return Px{40, 40, 40, 255};
  });
  const Sampler s{in};
  const auto byte_round = [](const Rgba& c) {
    const Px p = to_px(c);
    return Rgba{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
  };
  struct Case {
    float threshold;
    float intensity;
  };
  const Case cases[] = {{0.7F, 0.8F}, {0.3F, 1.5F}, {0.0F, 0.5F}};
  for (const auto& c : cases) {
    // Each stage lands in an 8-bit target, so the reference rounds there too.
    const auto at = [&](const std::vector<Rgba>& img, int x, int y) {
      return img[static_cast<std::size_t>(std::clamp(y, 0, static_cast<int>(kH) - 1) * static_cast<int>(kW) +
                                          std::clamp(x, 0, static_cast<int>(kW) - 1))];
    };
    std::vector<Rgba> bright(std::size_t{kW} * kH);
    for (int y = 0; y < static_cast<int>(kH); ++y) {
      for (int x = 0; x < static_cast<int>(kW); ++x) {
        const Rgba t = s.texel(x, y);
        Rgba b{};
        if (t[3] > 0) {
          const double luma = (0.2126 * t[0] + 0.7152 * t[1] + 0.0722 * t[2]) / t[3];
          const double f = std::clamp((luma - c.threshold) / (1.0 - c.threshold), 0.0, 1.0);
          for (std::size_t i = 0; i < 4; ++i) b[i] = t[i] * f;
        }
        bright[static_cast<std::size_t>(y * static_cast<int>(kW) + x)] = byte_round(b);
      }
    }
    // A 32-texel-high canvas blurs over one texel each side, one texel apart.
    const auto box = [&](const std::vector<Rgba>& img, int dx, int dy) {
      std::vector<Rgba> out(img.size());
      for (int y = 0; y < static_cast<int>(kH); ++y) {
        for (int x = 0; x < static_cast<int>(kW); ++x) {
          Rgba sum{};
          for (int i = -1; i <= 1; ++i) {
            const Rgba t = at(img, x + i * dx, y + i * dy);
            for (std::size_t k = 0; k < 4; ++k) sum[k] += t[k] / 3.0;
          }
          out[static_cast<std::size_t>(y * static_cast<int>(kW) + x)] = byte_round(sum);
        }
      }
      return out;
    };
    const auto glow = box(box(bright, 1, 0), 0, 1);
    const Image out = chain(in, {{"glow", {c.threshold, c.intensity}}});
    expect_pixels(
        out,
        [&](std::uint32_t x, std::uint32_t y) {
          const Rgba base = s.texel(static_cast<int>(x), static_cast<int>(y));
          Rgba g = at(glow, static_cast<int>(x), static_cast<int>(y));
          for (double& v : g) v *= c.intensity;
          const double a = base[3] + std::min(g[3], 1.0) * (1.0 - base[3]);
          return to_px({std::min(base[0] + g[0], a), std::min(base[1] + g[1], a), std::min(base[2] + g[2], a), a});
        },
        2, "glow");
    // Light spills past the white block into the transparent strip.
    EXPECT_GT(out.at(42, 10)[3], 0) << c.threshold;
  }
}

TEST_F(CatalogueEffectTest, EffectsChainOneAfterAnother) {
  // Mirror then grain: the grain lands on the mirrored image, so the right
  // half is the left half's texels with the right half's noise.
  const Image in = pattern();
  const Image mirrored = chain(in, {{"mirror", {0.0F}}});
  const Image both = chain(in, {{"mirror", {0.0F}}, PassInstance{"grain", {0.5F, 0.0F}, 9}});
  const Image grain_of_mirrored = chain(mirrored, {PassInstance{"grain", {0.5F, 0.0F}, 9}});
  EXPECT_EQ(both.bytes, grain_of_mirrored.bytes);
}

}  // namespace
}  // namespace velmora::compositor
