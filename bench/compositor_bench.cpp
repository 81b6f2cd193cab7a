// Cost of compositing a 1920x1080 frame of 1, 5 and 20 layers (bitmap,
// solid, shape and glyph text, in turn), uploads and readback included; and
// of the bitmap layer under each catalogue effect.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "velmora/compositor/compositor.hpp"
#include "velmora/text/text_renderer.hpp"

namespace {

using namespace velmora;
using namespace velmora::compositor;

struct Fixture {
  std::optional<gpu::GpuContext> ctx;
  std::optional<Compositor> compositor;
  std::string failure;
  std::shared_ptr<const core::RgbaImage> photo;
  content::Glyphs text;
};

// A 1280x720 picture with a gradient and a soft alpha edge.
std::shared_ptr<const core::RgbaImage> make_photo() {
  auto image = core::RgbaImage::transparent(1280, 720);
  for (std::uint32_t y = 0; y < 720; ++y) {
    for (std::uint32_t x = 0; x < 1280; ++x) {
      auto* p = image.pixels.data() + (std::size_t{y} * 1280 + x) * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / 1279);
      p[1] = static_cast<std::uint8_t>(y * 255 / 719);
      p[2] = static_cast<std::uint8_t>((x + y) % 256);
      p[3] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, std::min({x, y, 1279 - x, 719 - y}) * 8));
    }
  }
  return std::make_shared<const core::RgbaImage>(std::move(image));
}

// The clusters of a title as glyph bitmaps with one instance each.
content::Glyphs make_text() {
  text::TextRenderer renderer;
  text::TextStyle style;
  style.size = 72.0F;
  style.line_height = 86.0F;
  const auto shaped = renderer.shape("Compositing a frame of layers", style);
  auto bitmaps = std::make_shared<std::vector<core::RgbaImage>>();
  content::Glyphs glyphs;
  for (const auto& c : shaped.clusters) {
    if (c.image.width == 0) continue;
    glyphs.instances.push_back({200.0F + c.x + static_cast<float>(c.image.width) / 2.0F,
                                400.0F + c.y + static_cast<float>(c.image.height) / 2.0F,
                                static_cast<float>(c.image.width), static_cast<float>(c.image.height),
                                static_cast<std::uint32_t>(bitmaps->size()), 0.0F, 1.0F});
    bitmaps->push_back(c.image);
  }
  glyphs.bitmaps = std::move(bitmaps);
  glyphs.atlas_key = 0x7e57;
  return glyphs;
}

Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    auto ctx = gpu::GpuContext::new_headless_blocking();
    if (!ctx) {
      made.failure = ctx.error().message();
      return made;
    }
    made.ctx = std::move(*ctx);
    auto compositor = Compositor::create(*made.ctx);
    if (!compositor) {
      made.failure = compositor.error().message();
      return made;
    }
    made.compositor.emplace(std::move(*compositor));
    made.photo = make_photo();
    made.text = make_text();
    return made;
  }();
  return f;
}

std::vector<CompositeLayer> make_layers(const Fixture& f, int count) {
  std::vector<CompositeLayer> layers;
  for (int i = 0; i < count; ++i) {
    CompositeLayer layer;
    const float offset = static_cast<float>(i % 5) * 40.0F;
    layer.placement = {960.0F + offset, 540.0F - offset, 1280.0F, 720.0F, 0.05F * static_cast<float>(i), 0.9F};
    switch (i % 4) {
      case 0: layer.content = content::Rgba{f.photo}; break;
      case 1:
        layer.content = content::SolidColor{{40, 90, 200, 160}};
        layer.placement.width = 600.0F;
        layer.placement.height = 300.0F;
        break;
      case 2:
        layer.content = content::SdfShape{SdfParams::star(5, 0.5F, 4.0F),
                                          200.0F,
                                          190.0F,
                                          {250, 200, 30, 255},
                                          content::SdfStroke{{0, 0, 0, 255}, 6.0F}};
        layer.placement.width = 420.0F;
        layer.placement.height = 400.0F;
        break;
      default:
        layer.content = f.text;
        layer.placement = {960.0F, 540.0F, 1920.0F, 1080.0F, 0.0F, 1.0F};
        break;
    }
    layers.push_back(std::move(layer));
  }
  return layers;
}

// Composites `frame` on a 1920x1080 canvas once per iteration.
void composite_frames(benchmark::State& state, Fixture& f, std::span<const CompositorLayer> frame) {
  const Canvas canvas{1920, 1080, {16, 16, 16, 255}};
  ImageSink sink;
  for (auto _ : state) {
    auto done = f.compositor->render_compositor_layers_into(*f.ctx, canvas, frame, sink);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(sink.bytes().data());
  }
}

void BM_CompositeFrame(benchmark::State& state) {
  auto& f = fixture();
  if (!f.compositor) {
    state.SkipWithError(f.failure.c_str());
    return;
  }
  const auto layers = make_layers(f, static_cast<int>(state.range(0)));
  std::vector<CompositorLayer> frame;
  for (const auto& l : layers) frame.emplace_back(std::in_place_type<compositor_layer::Layer>, std::cref(l));
  composite_frames(state, f, frame);
  state.counters["layers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CompositeFrame)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// One layer of one kind (0 bitmap, 1 solid, 2 shape, 3 text), to see where a
// frame's time goes.
void BM_CompositeOneKind(benchmark::State& state) {
  auto& f = fixture();
  if (!f.compositor) {
    state.SkipWithError(f.failure.c_str());
    return;
  }
  const auto all = make_layers(f, 4);
  const auto& layer = all[static_cast<std::size_t>(state.range(0))];
  const std::vector<CompositorLayer> frame = {compositor_layer::Layer{layer}};
  composite_frames(state, f, frame);
}
BENCHMARK(BM_CompositeOneKind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 1280x720 bitmap under a mask of each kind (0 linear ... 5 star), against
// the unmasked bitmap of BM_CompositeOneKind/0.
void BM_CompositeMasked(benchmark::State& state) {
  auto& f = fixture();
  if (!f.compositor) {
    state.SkipWithError(f.failure.c_str());
    return;
  }
  CompositeLayer layer = make_layers(f, 1).front();
  layer.mask =
      LayerMask{.kind = static_cast<std::uint32_t>(state.range(0)), .feather = 0.05F, .size_x = 0.8F, .size_y = 0.8F};
  const std::vector<CompositorLayer> frame = {compositor_layer::Layer{layer}};
  composite_frames(state, f, frame);
}
BENCHMARK(BM_CompositeMasked)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 1280x720 bitmap under one catalogue effect at its default values, in
// catalogue order (0 gaussian_blur ... 11 duotone), against the bare bitmap of
// BM_CompositeOneKind/0.
void BM_CompositeEffect(benchmark::State& state) {
  struct Effect {
    const char* id;
    std::vector<float> params;
  };
  static const Effect kEffects[] = {
      {"gaussian_blur", {4.0F}},
      {"vignette", {0.6F}},
      {"sharpen", {0.5F}},
      {"pixelate", {8.0F}},
      {"glitch", {0.5F, 0.0F}},
      {"chromatic_aberration", {0.4F}},
      {"grain", {0.3F, 0.0F}},
      {"glow", {0.7F, 0.8F}},
      {"zoom_blur", {0.5F}},
      {"mirror", {0.0F}},
      {"color_overlay", {1.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.5F}},
      {"duotone", {20 / 255.0F, 16 / 255.0F, 60 / 255.0F, 1.0F, 1.0F, 220 / 255.0F, 160 / 255.0F, 1.0F, 1.0F}},
  };
  auto& f = fixture();
  if (!f.compositor) {
    state.SkipWithError(f.failure.c_str());
    return;
  }
  const Effect& effect = kEffects[static_cast<std::size_t>(state.range(0))];
  CompositeLayer layer = make_layers(f, 1).front();
  layer.effects = {PassInstance{effect.id, effect.params, 1234}};
  const std::vector<CompositorLayer> frame = {compositor_layer::Layer{layer}};
  composite_frames(state, f, frame);
  state.SetLabel(effect.id);
}
BENCHMARK(BM_CompositeEffect)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->UseRealTime();

// A full-canvas transition between the bitmap and a solid at its midpoint, by
// kind: each side drawn into its own target, then the one mixing pass.
void BM_CompositeTransition(benchmark::State& state, const char* kind) {
  auto& f = fixture();
  if (!f.compositor) {
    state.SkipWithError(f.failure.c_str());
    return;
  }
  const auto layers = make_layers(f, 2);
  const std::vector<CompositorLayer> frame = {compositor_layer::Transition{layers[0], layers[1], kind, 0.5F}};
  composite_frames(state, f, frame);
}
BENCHMARK_CAPTURE(BM_CompositeTransition, crossfade, "crossfade")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompositeTransition, dip_to_black, "dip_to_black")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompositeTransition, wipe_left, "wipe_left")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompositeTransition, wipe_up, "wipe_up")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompositeTransition, slide, "slide")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
