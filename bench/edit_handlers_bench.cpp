// The preview worker's edit handlers on the 5,000-clip project (500 clips
// on each of ten tracks, end to end): the time of the edit itself, without
// the publish that follows it (worker_bench measures that). Each edit is
// undone outside the timing so every iteration meets the same project; the
// cases put the work where a handler could scan a lane, such as a paste or
// a drop whose first free place is behind the last clip.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "large_project.hpp"
#include "null_renderer.hpp"
#include "velmora/core/log.hpp"
#include "worker/handlers.hpp"
#include "worker/handlers_clipboard.hpp"

namespace {
using namespace velmora;          // NOLINT: a benchmark over the worker
using namespace velmora::worker;  // NOLINT
using Steady = std::chrono::steady_clock;
using bench_fixture::kLength;
using bench_fixture::kTracks;

engine::Engine make_engine(std::int64_t clips) {
  auto made = engine::Engine::with_project(100, bench_fixture::make_project(clips),
                                           std::make_unique<bench_fixture::NullRenderer>());
  if (!made) std::abort();
  return std::move(*made);
}

// The fixture's ids: tracks 1 to 10 (3, 6 and 9 text lanes, 1 the main
// track); clip i + 1 sits on track i % 10 + 1 at (i / 10) * kLength.
std::string clip_text(std::int64_t index) { return std::to_string(index + 1); }
std::int64_t lane_end(std::int64_t clips) { return clips / kTracks * kLength; }

// Times `edit` (true when it changed the project) and undoes it untimed.
template <class F>
void run_edit(benchmark::State& state, F&& edit) {
  engine::Engine engine = make_engine(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    const auto begun = Steady::now();
    const bool shown = edit(engine);
    const double seconds = std::chrono::duration<double>(Steady::now() - begun).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds);
    if (!shown || !engine.undo()) {
      state.SkipWithError("the edit did not apply");
      break;
    }
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters["median_us"] = times[times.size() / 2] * 1e6;
  state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1e6;
}

void BM_MoveClipWithinLane(benchmark::State& state) {
  const std::int64_t end = lane_end(state.range(0));
  run_edit(state, [&](engine::Engine& e) { return move_clip(e, clip_text(1), "2", 0, end, false, true); });
}

void BM_MoveClipOffMainClosingGap(benchmark::State& state) {
  const std::int64_t end = lane_end(state.range(0));
  run_edit(state, [&](engine::Engine& e) { return move_clip(e, clip_text(0), "2", 0, end, false, true); });
}

void BM_InsertMoveInsideMain(benchmark::State& state) {
  const std::int64_t middle = lane_end(state.range(0)) / 2 / kLength * kLength;
  run_edit(state, [&](engine::Engine& e) { return move_clip(e, clip_text(0), "1", 0, middle, true, true); });
}

void BM_TrimRippleOnMain(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return trim_clip(e, clip_text(0), 0, kLength - 10, true, true); });
}

void BM_SetTrackFlag(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return set_track_flag(e, "2", 1, true); });
}

void BM_LibraryDropFirstFit(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return add_clip(e, "1", "2", 0, 0, false); });
}

void BM_LibraryDropInsert(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return add_clip(e, "1", "1", kLength, 0, true); });
}

void BM_GeneratedDropFirstFit(benchmark::State& state) {
  msg::AddGenerated request;
  request.track = "3";
  request.generator = models::Generator(models::Generator::Text{"Title", {}});
  request.duration = kLength;
  request.animations = {{"in", "fade_in"}};
  run_edit(state, [&](engine::Engine& e) { return add_generated(e, request); });
}

void BM_CopyHundredClips(benchmark::State& state) {
  engine::Engine engine = make_engine(state.range(0));
  std::vector<std::string> ids;
  for (std::int64_t i = 0; i < 100; ++i) ids.push_back(clip_text(i * 7 % state.range(0)));
  for (auto _ : state) {
    const auto begun = Steady::now();
    auto block = snapshot_block(engine, ids);
    state.SetIterationTime(std::chrono::duration<double>(Steady::now() - begun).count());
    if (!block) state.SkipWithError("nothing captured");
    benchmark::DoNotOptimize(block);
  }
}

ClipboardBlock block_of(const engine::Engine& engine, const std::vector<std::string>& ids) {
  auto block = snapshot_block(engine, ids);
  if (!block) std::abort();
  return std::move(block->second);
}

// Three lanes full from tick 0: the fit search has to pass every clip.
void BM_PasteBlockBehindFullLanes(benchmark::State& state) {
  engine::Engine probe = make_engine(state.range(0));
  const ClipboardBlock block = block_of(probe, {clip_text(0), clip_text(1), clip_text(2)});
  run_edit(state, [&](engine::Engine& e) { return paste(e, block, 0, false); });
}

void BM_PasteRippleOnMain(benchmark::State& state) {
  engine::Engine probe = make_engine(state.range(0));
  const ClipboardBlock block = block_of(probe, {clip_text(0)});
  const std::int64_t middle = lane_end(state.range(0)) / 2 + 7;
  run_edit(state, [&](engine::Engine& e) { return paste(e, block, middle, true); });
}

void BM_DuplicateIntoFirstGap(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return duplicate_clips(e, {clip_text(1)}, true); });
}

void BM_DuplicateRippleOnMain(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return duplicate_clips(e, {clip_text(0)}, true); });
}

void BM_DuplicateBlock(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return duplicate_clips(e, {clip_text(1), clip_text(3)}, true); });
}

void BM_MoveGroupOfTen(benchmark::State& state) {
  const std::int64_t end = lane_end(state.range(0));
  std::vector<GroupMove> moves;
  for (std::int64_t i = 0; i < 10; ++i) moves.push_back({clip_text(1 + i * kTracks), "2", end + i * kLength});
  run_edit(state, [&](engine::Engine& e) { return move_group(e, moves); });
}

void BM_AddMarker(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return add_marker(e, 120, "Beat", "red", bench_fixture::kRate); });
}

void BM_RenameTrack(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return set_track_name(e, "2", "  B roll  "); });
}

void BM_RemoveFullTrack(benchmark::State& state) {
  run_edit(state, [&](engine::Engine& e) { return remove_track_manual(e, "2"); });
}

#define EDIT_BENCHMARK(name) BENCHMARK(name)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond)
EDIT_BENCHMARK(BM_MoveClipWithinLane);
EDIT_BENCHMARK(BM_MoveClipOffMainClosingGap);
EDIT_BENCHMARK(BM_InsertMoveInsideMain);
EDIT_BENCHMARK(BM_TrimRippleOnMain);
EDIT_BENCHMARK(BM_SetTrackFlag);
EDIT_BENCHMARK(BM_LibraryDropFirstFit);
EDIT_BENCHMARK(BM_LibraryDropInsert);
EDIT_BENCHMARK(BM_GeneratedDropFirstFit);
EDIT_BENCHMARK(BM_CopyHundredClips);
EDIT_BENCHMARK(BM_PasteBlockBehindFullLanes);
EDIT_BENCHMARK(BM_PasteRippleOnMain);
EDIT_BENCHMARK(BM_DuplicateIntoFirstGap);
EDIT_BENCHMARK(BM_DuplicateRippleOnMain);
EDIT_BENCHMARK(BM_DuplicateBlock);
EDIT_BENCHMARK(BM_MoveGroupOfTen);
EDIT_BENCHMARK(BM_AddMarker);
EDIT_BENCHMARK(BM_RenameTrack);
EDIT_BENCHMARK(BM_RemoveFullTrack);

}  // namespace

int main(int argc, char** argv) {
  // One success line per edit would be most of what is measured.
  velmora::core::log::set_filter("error");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
