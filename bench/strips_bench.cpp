// Waveform tiles (p99 per tile at levels -6..4) and library thumbnails of a
// 12-megapixel JPEG through the real renderer, with the resident memory
// after 100 of them.

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/thumbnails.hpp"
#include "media/wave_tile.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double p99_of(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, static_cast<std::size_t>(samples.size() * 0.99))];
}

// One hour of audio at 100 peaks per second.
const std::vector<float>& hour_of_peaks() {
  static const std::vector<float> peaks = [] {
    std::vector<float> values(360000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.5F + 0.5F * std::sin(static_cast<float>(i) * 0.013F);
    return values;
  }();
  return peaks;
}

void BM_WaveTile(benchmark::State& state) {
  const auto level = static_cast<int>(state.range(0));
  const double duration = std::ldexp(1.0, level);
  const auto& peaks = hour_of_peaks();
  std::vector<double> micros;
  double start = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto tile = velmora::media::render_wave_tile(peaks, velmora::media::kWaveTileWidth, velmora::media::kWaveTileHeight,
                                                 100.0, start, duration);
    benchmark::DoNotOptimize(tile.data());
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    start = std::fmod(start + duration, 3000.0);
  }
  state.counters["p99_us"] = p99_of(micros);
}
BENCHMARK(BM_WaveTile)->DenseRange(-6, 4, 2);

// A noisy 4000 x 3000 JPEG (12 megapixels), written once.
std::filesystem::path big_jpeg() {
  static const std::filesystem::path path = [] {
    const auto file =
        std::filesystem::temp_directory_path() / ("velmora-bench-12mp-" + std::to_string(getpid()) + ".jpg");
    constexpr int kW = 4000;
    constexpr int kH = 3000;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    FILE* out = std::fopen(file.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kW;
    cinfo.image_height = kH;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(kW * 3);
    std::uint32_t seed = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
      for (int x = 0; x < kW; ++x) {
        seed = seed * 1664525U + 1013904223U;
        row[x * 3] = static_cast<unsigned char>((x / 16 + (seed >> 28)) & 0xFF);
        row[x * 3 + 1] = static_cast<unsigned char>((cinfo.next_scanline / 12) & 0xFF);
        row[x * 3 + 2] = static_cast<unsigned char>(seed >> 24);
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::fclose(out);
    jpeg_destroy_compress(&cinfo);
    return file;
  }();
  return path;
}

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Argument 1: stills decoded only as large as the thumbnail needs; 0: at full size.
void BM_JpegThumbnail(benchmark::State& state) {
  const auto path = big_jpeg();
  std::optional<velmora::render::Renderer> renderer;
  const bool reduced = state.range(0) != 0;
  const velmora::media::PictureRendererFactory factory = [reduced] {
    auto made = velmora::media::make_picture_renderer(velmora::media::kThumbBox, velmora::media::kThumbBox);
    if (made && !reduced) made->set_still_decode_box(0, 0);
    return made;
  };
  const velmora::worker::ThumbRequest request{path.string(), velmora::models::MediaId(1),
                                              velmora::worker::ThumbRequest::Kind::StillImage};
  // The renderer is made once per thread; warm it before timing.
  if (!velmora::media::generate_thumbnail(request, renderer, factory)) {
    state.SkipWithError("no thumbnail (no GPU adapter?)");
    return;
  }
  for (auto _ : state) {
    auto image = velmora::media::generate_thumbnail(request, renderer, factory);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_JpegThumbnail)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HundredThumbnailsRss(benchmark::State& state) {
  const auto path = big_jpeg();
  std::optional<velmora::render::Renderer> renderer;
  const velmora::media::PictureRendererFactory factory = [] {
    return velmora::media::make_picture_renderer(velmora::media::kThumbBox, velmora::media::kThumbBox);
  };
  for (auto _ : state) {
    double after_first = 0.0;
    for (std::uint64_t i = 1; i <= 100; ++i) {
      const velmora::worker::ThumbRequest request{path.string(), velmora::models::MediaId(i),
                                                  velmora::worker::ThumbRequest::Kind::StillImage};
      if (!velmora::media::generate_thumbnail(request, renderer, factory)) {
        state.SkipWithError("no thumbnail (no GPU adapter?)");
        return;
      }
      if (i == 1) after_first = resident_mib();
    }
    state.counters["rss_first_mib"] = after_first;
    state.counters["rss_after_100_mib"] = resident_mib();
  }
}
BENCHMARK(BM_HundredThumbnailsRss)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
