// Saving and opening a large project: 5,000 clips over ten tracks, every
// clip with keyframed transform and volume, an effect with parameters, a LUT
// and a slot mark, every third one a styled text clip. The save goes through
// the atomic replacement into a temporary folder; the load reads the file
// back and rebuilds the project. Bytes per second count the file's size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "velmora/core/json_parse.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velmora::models;  // NOLINT: a benchmark over the whole model
using velmora::core::Rational;
using velmora::core::TimeRange;

constexpr Rational kRate{30, 1};
constexpr std::int64_t kTracks = 10;
constexpr std::int64_t kLength = 90;

template <typename T>
T must(std::expected<T, ModelError> r) {
  if (!r) std::abort();
  return std::move(*r);
}

Clip media_clip(std::uint64_t id, MediaId media, TimeRange placed) {
  Clip c(ClipId(id), ClipSource::Media{media, {{0, kRate}, {kLength, kRate}}}, placed);
  c.transform.position = Param<Vec2>::keyframed(
      {{0, {-0.5F, 0.0F}, Easing::bezier(0.42F, 0.0F, 0.58F, 1.0F), SpatialTangents{{0.1F, 0.0F}, {-0.1F, 0.0F}}},
       {30, {0.0F, 0.1F}, Easing::ease_out(), std::nullopt},
       {89, {0.5F, 0.0F}, Easing::linear(), std::nullopt}});
  c.transform.scale = Param<Scale2>::keyframed({{0, {1.0F, 1.0F}, {}, {}}, {89, {1.25F, 1.2F}, {}, {}}});
  c.transform.opacity = Param<float>::keyframed({{0, 0.0F, {}, {}}, {10, 1.0F, {}, {}}, {80, 1.0F, {}, {}}});
  c.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {89, 0.25F, Easing::ease_in(), {}}});
  EffectInstance blur = EffectInstance::make("blur");
  blur.params.emplace("radius", Param<float>::keyframed({{0, 0.0F, {}, {}}, {45, 8.5F, {}, {}}}));
  blur.color_params.emplace("tint", Param<Rgba>::constant(Rgba{255, 200, 120, 255}));
  blur.vec2_params.emplace("center", Param<Vec2>::constant(Vec2{0.5F, 0.45F}));
  c.effects.push_back(std::move(blur));
  c.lut = Lut{"looks/warm.cube", Param<float>::constant(0.75F)};
  c.replaceable = Replaceable{static_cast<std::uint32_t>(id % 7), SlotMedia::Any, "Shot"};
  return c;
}

Clip text_clip(std::uint64_t id, TimeRange placed) {
  Generator::Text text;
  text.content = "Chapter " + std::to_string(id) + " — on the road";
  text.style.font = "DejaVu Sans";
  text.style.size = Param<float>::keyframed({{0, 60.0F, {}, {}}, {20, 90.0F, Easing::ease_in_out(), {}}});
  Clip c(ClipId(id), ClipSource::Generated{Generator(std::move(text))}, placed);
  c.transform.rotation = Param<float>::keyframed({{0, -5.0F, {}, {}}, {60, 5.0F, {}, {}}});
  c.text_editable = true;
  return c;
}

Project make_project(std::int64_t clips) {
  Project p = must(Project::create("Benchmark", kRate));
  const MediaId media = p.add_media(MediaSource{MediaId(1), "media/drive.mp4", 1920, 1080, kRate, {kLength, kRate}, true, false});
  for (std::int64_t i = 0; i < kTracks; ++i) {
    const TrackKind kind = i % 3 == 2 ? TrackKind::Text : TrackKind::Video;
    p.timeline.add_track(Track::make(TrackId(static_cast<std::uint64_t>(i + 1)), kind, "track"));
  }
  for (std::int64_t i = 0; i < clips; ++i) {
    const std::int64_t lane = i % kTracks;
    const TimeRange placed{{(i / kTracks) * kLength, kRate}, {kLength, kRate}};
    const auto id = static_cast<std::uint64_t>(i + 1);
    Clip c = lane % 3 == 2 ? text_clip(id, placed) : media_clip(id, media, placed);
    if (!p.timeline.add_clip(TrackId(static_cast<std::uint64_t>(lane + 1)), std::move(c))) std::abort();
  }
  return p;
}

class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = (fs::temp_directory_path() / "velmora-persist-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  [[nodiscard]] fs::path path() const { return dir_ / project_file::kFileName; }

 private:
  fs::path dir_;
};

void BM_SaveProject(benchmark::State& state) {
  const Project p = make_project(state.range(0));
  const ScratchFile file;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    if (!project_file::save_to_file(p, file.path())) std::abort();
    state.PauseTiming();
    bytes += static_cast<std::int64_t>(fs::file_size(file.path()));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SaveProject)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadProject(benchmark::State& state) {
  const ScratchFile file;
  if (!project_file::save_to_file(make_project(state.range(0)), file.path())) std::abort();
  const auto size = static_cast<std::int64_t>(fs::file_size(file.path()));
  for (auto _ : state) {
    auto loaded = project_file::load_from_file(file.path());
    if (!loaded) std::abort();
    benchmark::DoNotOptimize(loaded->timeline.clip_index.size());
  }
  state.SetBytesProcessed(size * state.iterations());
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_LoadProject)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text alone, without the disk: writing into memory and reading back.
void BM_ProjectToText(benchmark::State& state) {
  const Project p = make_project(state.range(0));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    auto text = project_file::to_text(p);
    if (!text) std::abort();
    bytes += static_cast<std::int64_t>(text->size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ProjectToText)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProjectFromText(benchmark::State& state) {
  const auto text = project_file::to_text(make_project(state.range(0)));
  if (!text) std::abort();
  for (auto _ : state) {
    auto p = project_file::from_text(*text);
    if (!p) std::abort();
    benchmark::DoNotOptimize(p->timeline.clip_index.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text->size()) * state.iterations());
}
BENCHMARK(BM_ProjectFromText)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The JSON tree of the project text alone, built and freed, without records.
void BM_ProjectTextParse(benchmark::State& state) {
  const auto text = project_file::to_text(make_project(state.range(0)));
  if (!text) std::abort();
  for (auto _ : state) {
    auto tree = velmora::core::json::parse(*text);
    if (!tree) std::abort();
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text->size()) * state.iterations());
}
BENCHMARK(BM_ProjectTextParse)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
