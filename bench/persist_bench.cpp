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

#include "large_project.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velmora::models;  // NOLINT: a benchmark over the whole model
using velmora::bench_fixture::make_project;
using velmora::core::Rational;
using velmora::core::TimeRange;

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
