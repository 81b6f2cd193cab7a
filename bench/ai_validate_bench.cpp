// Validating an edit-tool call against the 5,000-clip project: an accepted
// call (one lookup, a conversion, the command built) and a refused one whose
// text lists the clips that exist (collect all, sort the first 32).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "large_project.hpp"
#include "velmora/ai/tools/validate.hpp"

namespace {

using velmora::ai::validation::validate;
namespace wire = velmora::ai::wire;
using Steady = std::chrono::steady_clock;

const velmora::models::Project& project() {
  static const velmora::models::Project p = velmora::bench_fixture::make_project(5000);
  return p;
}

void report_percentiles(benchmark::State& state, std::vector<double>& ns) {
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  state.counters["p50_ns"] = ns[ns.size() / 2];
  state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
}

void run(benchmark::State& state, const wire::WireCommand& command, bool accepted) {
  const velmora::models::Project& p = project();
  if (validate(command, p).has_value() != accepted) {
    state.SkipWithError(accepted ? "the call was refused" : "the call was accepted");
    return;
  }
  std::vector<double> ns;
  ns.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = Steady::now();
    auto result = validate(command, p);
    benchmark::DoNotOptimize(result);
    const auto end = Steady::now();
    if (ns.size() < ns.capacity()) ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  report_percentiles(state, ns);
}

// Clip 2501 lies on track 1 at [22500, 22590) ticks.
void BM_ValidateSplitAccepted(benchmark::State& state) { run(state, {wire::timeline::SplitClip{2501, 751.0}}, true); }
BENCHMARK(BM_ValidateSplitAccepted);

void BM_ValidateTransformAccepted(benchmark::State& state) {
  run(state, {wire::params::SetClipTransform{.clip = 2501, .rotation = 15.0, .opacity = 0.5}}, true);
}
BENCHMARK(BM_ValidateTransformAccepted);

void BM_ValidateMissingClipListsIds(benchmark::State& state) {
  run(state, {wire::timeline::RemoveClip{999999}}, false);
}
BENCHMARK(BM_ValidateMissingClipListsIds);

}  // namespace

BENCHMARK_MAIN();
