// Costs of text shaping (uncached), whole-block painting with every
// treatment, and the primitives that dominate painting.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "velmora/text/animated.hpp"
#include "velmora/text/effects.hpp"
#include "velmora/text/text_renderer.hpp"

namespace {

using namespace velmora::text;

TextStyle title_style() {
  TextStyle s;
  s.size = 72.0F;
  s.line_height = 86.0F;
  s.color = {255, 255, 255, 255};
  s.align = kAlignCenter;
  return s;
}

TextStyle treated_style() {
  TextStyle s = title_style();
  s.stroke = TextStroke{{0, 0, 0, 255}, 4.0F};
  s.shadow = TextShadow{{0, 0, 0, 180}, 0.1F, 8.0F};
  s.background = TextBackground{{20, 40, 160, 200}, 0.4F};
  s.underline = true;
  return s;
}

const char* kTitle = "Summer in the city\nA film by Velmora";

// Every iteration shapes a text the caches have not seen.
void BM_ShapeUncached(benchmark::State& state) {
  TextRenderer renderer;
  std::size_t n = 0;
  for (auto _ : state) {
    // fmt rather than string +: g++ 12 -O2 takes the concatenation for an
    // out-of-bounds copy (-Warray-bounds) once the standard headers are precompiled.
    const std::string text = fmt::format("{} {}", kTitle, n++);
    benchmark::DoNotOptimize(renderer.shape(text, title_style()));
  }
}
BENCHMARK(BM_ShapeUncached)->Unit(benchmark::kMicrosecond);

void BM_ShapeCacheHit(benchmark::State& state) {
  TextRenderer renderer;
  renderer.shape(kTitle, title_style());
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.shape(kTitle, title_style()));
  }
}
BENCHMARK(BM_ShapeCacheHit)->Unit(benchmark::kMicrosecond);

void BM_PaintAllTreatments(benchmark::State& state) {
  TextRenderer renderer;
  const TextStyle style = treated_style();
  const ShapedText shaped = renderer.shape(kTitle, style);
  for (auto _ : state) {
    benchmark::DoNotOptimize(effects::paint(shaped, style));
  }
}
BENCHMARK(BM_PaintAllTreatments)->Unit(benchmark::kMicrosecond);

void BM_PaintAnimated(benchmark::State& state) {
  TextRenderer renderer;
  const TextStyle style = treated_style();
  const ShapedText shaped = renderer.shape(kTitle, style);
  for (auto _ : state) {
    benchmark::DoNotOptimize(paint_animated(shaped, style));
  }
}
BENCHMARK(BM_PaintAnimated)->Unit(benchmark::kMicrosecond);

// Stroke dilation cost grows with the width (one running-maximum pass per row offset).
void BM_PaintStroke(benchmark::State& state) {
  TextRenderer renderer;
  TextStyle style = title_style();
  style.stroke = TextStroke{{0, 0, 0, 255}, static_cast<float>(state.range(0))};
  const ShapedText shaped = renderer.shape(kTitle, style);
  for (auto _ : state) {
    benchmark::DoNotOptimize(effects::paint(shaped, style));
  }
}
BENCHMARK(BM_PaintStroke)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// A box-blur pass costs the same for any radius.
void BM_BoxBlurPass1080p(benchmark::State& state) {
  const std::uint32_t w = 1920;
  const std::uint32_t h = 1080;
  std::vector<std::uint8_t> src(std::size_t{w} * h);
  for (std::size_t i = 0; i < src.size(); ++i) {
    src[i] = static_cast<std::uint8_t>(i * 31U);
  }
  std::vector<std::uint8_t> dst(src.size());
  const bool horizontal = state.range(1) != 0;
  for (auto _ : state) {
    effects::box_blur_pass(src, dst, w, h, static_cast<std::uint32_t>(state.range(0)), horizontal);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_BoxBlurPass1080p)->Args({2, 1})->Args({64, 1})->Args({64, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
