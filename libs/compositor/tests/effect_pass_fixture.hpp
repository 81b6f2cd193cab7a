#pragma once
// A GPU device with the pass registry and a small offscreen pool, shared by
// the tests of one suite, with helpers to fill targets, run recorded passes
// and read pixels back.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "effect_pass.hpp"
#include "gpu_detail.hpp"
#include "px.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/gpu_context.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor::testing {

template <typename T>
T must(gpu::GpuResult<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  return std::move(*result);
}
inline void must(gpu::GpuResult<void> result) {
  if (!result) throw std::runtime_error(result.error().message());
}

// A width x height RGBA8 image.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;

  static Image filled(std::uint32_t w, std::uint32_t h, Px c) {
    Image image{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) {
      for (int k = 0; k < 4; ++k) image.bytes.push_back(static_cast<std::uint8_t>(c[static_cast<std::size_t>(k)]));
    }
    return image;
  }
  static Image generated(std::uint32_t w, std::uint32_t h, const std::function<Px(std::uint32_t, std::uint32_t)>& f) {
    Image image{w, h, {}};
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const auto c = f(x, y);
        for (int k = 0; k < 4; ++k) image.bytes.push_back(static_cast<std::uint8_t>(c[static_cast<std::size_t>(k)]));
      }
    }
    return image;
  }
  [[nodiscard]] Px at(std::uint32_t x, std::uint32_t y) const {
    const auto i = (std::size_t{y} * width + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
  }
};

// A byte from a unit value, rounded half away from zero and clamped.
inline int byte_of(double unit) {
  const double v = std::round(std::clamp(unit, 0.0, 1.0) * 255.0);
  return static_cast<int>(v);
}

inline Px bytes_of_unit(const std::array<double, 4>& c) {
  return {byte_of(c[0]), byte_of(c[1]), byte_of(c[2]), byte_of(c[3])};
}

inline ::testing::AssertionResult px_near(const Px& actual, const Px& expected, int tolerance) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::abs(actual[i] - expected[i]) > tolerance) {
      return ::testing::AssertionFailure()
             << show(actual) << " is not within " << tolerance << " of " << show(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

// One render pass as recorded: its label and the label of its target texture.
struct RecordedPass {
  std::string label;
  std::string target;
  friend bool operator==(const RecordedPass&, const RecordedPass&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const RecordedPass& p) {
  return os << "{" << p.label << " -> " << p.target << "}";
}

inline std::vector<RecordedPass> recorded_passes(const gpu::CommandEncoder& encoder) {
  std::vector<RecordedPass> out;
  for (const auto& command : gpu::detail::Access::state(encoder)->commands) {
    if (const auto* begin = std::get_if<gpu::detail::cmd::BeginPass>(&command)) {
      out.push_back({begin->label, begin->target->label});
    }
  }
  return out;
}

class PassTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kWidth = 16;
  static constexpr std::uint32_t kHeight = 8;

  struct Env {
    gpu::GpuContext ctx;
    PassRegistry registry;
    OffscreenPool pool;
  };

  static void SetUpTestSuite() {
    auto created = gpu::GpuContext::new_headless_blocking();
    if (!created) {
      skip_reason_ = created.error().message();
      return;
    }
    auto registry = must(PassRegistry::create(created->device));
    auto pool = must(OffscreenPool::ensure(created->device, kWidth, kHeight));
    env_ = Env{std::move(*created), std::move(registry), std::move(pool)};
  }
  static void TearDownTestSuite() { env_.reset(); }

  void SetUp() override {
    if (!env_) GTEST_SKIP() << skip_reason_;
  }

  [[nodiscard]] const gpu::Device& device() const { return env_->ctx.device; }
  [[nodiscard]] const gpu::Queue& queue() const { return env_->ctx.queue; }
  [[nodiscard]] const PassRegistry& registry() const { return env_->registry; }
  [[nodiscard]] const OffscreenPool& pool() const { return env_->pool; }

  gpu::CommandEncoder encoder() const { return device().create_command_encoder({"velmora.encoder"}); }

  void put(const gpu::TextureView& view, const Image& image) const {
    must(queue().write_texture({view.texture()}, image.bytes, {0, 4 * image.width, image.height},
                               {image.width, image.height, 1}));
  }

  // A sampled texture holding `image` (outside the pool).
  gpu::Texture texture_with(const Image& image, const std::string& label = "velmora.test.image") const {
    auto t = must(device().create_texture({label,
                                           {image.width, image.height, 1},
                                           1,
                                           1,
                                           gpu::TextureDimension::D2,
                                           gpu::TextureFormat::Rgba8Unorm,
                                           gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst |
                                               gpu::TextureUsage::CopySrc | gpu::TextureUsage::RenderAttachment}));
    must(queue().write_texture({t}, image.bytes, {0, 4 * image.width, image.height}, {image.width, image.height, 1}));
    return t;
  }

  void submit(gpu::CommandEncoder& e) const { must(queue().submit(must(e.finish()))); }

  Image read(const gpu::TextureView& view) const {
    const auto t = view.texture();
    return {t.width(), t.height(), must(gpu::read_texture(device(), t))};
  }

  static inline std::optional<Env> env_;
  static inline std::string skip_reason_;
};

}  // namespace velmora::compositor::testing
