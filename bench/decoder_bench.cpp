// Decoding costs of stills, sticker animations and Lottie frames.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "fixtures.hpp"
#include "velmora/decoder/animation.hpp"
#include "velmora/decoder/image.hpp"
#include "velmora/decoder/lottie.hpp"

namespace {

namespace dec = velmora::decoder;
using velmora::core::RgbaImage;

// A gradient with a little texture: compresses like a photo, not like a flat fill.
RgbaImage picture(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  RgbaImage image = RgbaImage::transparent(width, height);
  std::uint32_t noise = seed * 2654435761U + 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      noise = noise * 1664525U + 1013904223U;
      std::uint8_t* p = image.pixels.data() + (std::size_t{y} * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / width + (noise >> 29));
      p[1] = static_cast<std::uint8_t>(y * 255 / height + (noise >> 30));
      p[2] = static_cast<std::uint8_t>((x + y + seed * 8) & 0xFF);
      p[3] = 255;
    }
  }
  return image;
}

void BM_DecodePng(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  const auto bytes = fixtures::rgba_png(picture(side * 16 / 9, side, 1));
  for (auto _ : state) benchmark::DoNotOptimize(dec::decode_image_bytes(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodePng)->Arg(270)->Arg(1080);

void BM_DecodeJpeg(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  const auto bytes = fixtures::jpeg(side * 16 / 9, side, fixtures::JpegKind::Rgb, {120, 80, 200});
  for (auto _ : state) benchmark::DoNotOptimize(dec::decode_image_bytes(bytes));
}
BENCHMARK(BM_DecodeJpeg)->Arg(270)->Arg(1080);

void BM_DecodeGifAnimation(benchmark::State& state) {
  fixtures::GifSpec layout;
  layout.width = 256;
  layout.height = 256;
  for (int i = 0; i < 256; ++i) {
    layout.palette.insert(layout.palette.end(),
                          {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128});
  }
  for (int f = 0; f < state.range(0); ++f) {
    fixtures::GifFrame frame;
    frame.width = 256;
    frame.height = 256;
    frame.indices.resize(256 * 256);
    for (std::size_t i = 0; i < frame.indices.size(); ++i) frame.indices[i] = static_cast<std::uint8_t>(i / 256 + f);
    frame.delay_cs = 4;
    layout.frames.push_back(std::move(frame));
  }
  const auto bytes = fixtures::gif(layout);
  for (auto _ : state) benchmark::DoNotOptimize(dec::decode_animation(bytes));
}
BENCHMARK(BM_DecodeGifAnimation)->Arg(8)->Arg(64);

void BM_DecodeApng(benchmark::State& state) {
  fixtures::ApngSpec layout;
  layout.width = 256;
  layout.height = 256;
  for (int f = 0; f < state.range(0); ++f) {
    layout.frames.push_back({picture(256, 256, static_cast<std::uint32_t>(f)), 0, 0, 1, 25, 0, 1});
  }
  const auto bytes = fixtures::apng(layout);
  for (auto _ : state) benchmark::DoNotOptimize(dec::decode_animation(bytes));
}
BENCHMARK(BM_DecodeApng)->Arg(8)->Arg(32);

void BM_LottieRenderFrame(benchmark::State& state) {
  // Eight overlapping circles moving across a 1024 x 1024 composition.
  std::string layers;
  for (int i = 0; i < 8; ++i) {
    layers += fmt::format(
        R"({}{{"ddd":0,"ind":{},"ty":4,"nm":"c","sr":1,"ao":0,"ip":0,"op":60,"st":0,"bm":0,)"
        R"("ks":{{"o":{{"a":0,"k":80}},"r":{{"a":0,"k":0}},"a":{{"a":0,"k":[0,0,0]}},"s":{{"a":0,"k":[100,100,100]}},)"
        R"("p":{{"a":1,"k":[{{"t":0,"s":[100,{},0],"e":[900,{},0],"i":{{"x":1,"y":1}},"o":{{"x":0,"y":0}}}},{{"t":60,"s":[900,{},0]}}]}}}},)"
        R"("shapes":[{{"ty":"gr","nm":"g","it":[{{"ty":"el","d":1,"nm":"e","s":{{"a":0,"k":[300,300]}},"p":{{"a":0,"k":[0,0]}}}},)"
        R"({{"ty":"fl","nm":"f","c":{{"a":0,"k":[{},0.4,0.8,1]}},"o":{{"a":0,"k":100}},"r":1}},)"
        R"({{"ty":"tr","p":{{"a":0,"k":[0,0]}},"a":{{"a":0,"k":[0,0]}},"s":{{"a":0,"k":[100,100]}},"r":{{"a":0,"k":0}},"o":{{"a":0,"k":100}}}}]}}]}})",
        i == 0 ? "" : ",", i + 1, 100 + i * 110, 100 + i * 110, 100 + i * 110, i / 8.0);
  }
  const std::string json =
      R"({"v":"5.5.2","fr":30,"ip":0,"op":60,"w":1024,"h":1024,"ddd":0,"assets":[],"layers":[)" + layers + "]}";
  auto animation = dec::LottieAnimation::parse(json);
  if (!animation) {
    state.SkipWithError(animation.error().message().c_str());
    return;
  }
  std::uint64_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(animation->render_frame(index));
    index = (index + 1) % animation->frame_count();
  }
}
BENCHMARK(BM_LottieRenderFrame);

}  // namespace

BENCHMARK_MAIN();
