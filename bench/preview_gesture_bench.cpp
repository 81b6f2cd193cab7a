// The preview's per-pointer-move geometry: hit testing among keyframed clips,
// the motion path with a live tangent edit, and the graph editor's geometry,
// dot drag step and handle drag step. Each reports its 50th and 99th percentile per call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "projection/graph_edit.hpp"
#include "projection/graph_editor.hpp"
#include "projection/motion_path.hpp"
#include "projection/preview_select.hpp"

namespace {

namespace vp = velmora::projection;

vp::ParamKeyframe bench_key(std::int32_t tick, float x, float y) {
  vp::ParamKeyframe row;
  row.tick = tick;
  row.value_x = x;
  row.value_y = y;
  row.easing = 3;
  return row;
}

// Keyframed position, scale, rotation and opacity (five keyframes each).
vp::Clip bench_clip(std::int32_t id, std::int32_t start, std::int32_t duration) {
  vp::Clip clip;
  clip.id = std::to_string(id);
  clip.media_id = "1";
  clip.media_width = 1280;
  clip.media_height = 720;
  clip.span.start.value = start;
  clip.span.duration.value = duration;
  clip.transform_anchor_x = 0.5F;
  clip.transform_anchor_y = 0.5F;
  clip.transform_opacity = 1.0F;
  clip.crop_width = 1.0F;
  clip.crop_height = 1.0F;
  std::vector<vp::ParamKeyframe> position, scale, rotation, opacity;
  for (int k = 0; k < 5; ++k) {
    const std::int32_t tick = start + k * duration / 5;
    const auto f = static_cast<float>(k + id % 7);
    position.push_back(bench_key(tick, 0.3F * std::sin(f), 0.3F * std::cos(f)));
    scale.push_back(bench_key(tick, 0.1F + 0.02F * f, 0.1F + 0.02F * f));
    rotation.push_back(bench_key(tick, 10.0F * f, 0.0F));
    opacity.push_back(bench_key(tick, 1.0F, 0.0F));
  }
  clip.kf_position = std::move(position);
  clip.kf_scale = std::move(scale);
  clip.kf_rotation = std::move(rotation);
  clip.kf_opacity = std::move(opacity);
  return clip;
}

// 50 video tracks of 100 clips each: 5,000 clips, one visible per track at
// any tick, 50 at once.
vp::Sequence bench_sequence() {
  std::vector<vp::Track> tracks;
  for (int t = 0; t < 50; ++t) {
    std::vector<vp::Clip> clips;
    for (int c = 0; c < 100; ++c) clips.push_back(bench_clip(t * 100 + c, c * 100, 100));
    vp::Track track;
    track.id = std::to_string(t);
    track.enabled = true;
    track.clips = std::move(clips);
    tracks.push_back(std::move(track));
  }
  vp::Sequence sequence;
  sequence.tracks = std::move(tracks);
  return sequence;
}

// Runs `step` per iteration and reports the per-call percentiles in us.
template <typename Step>
void timed(benchmark::State& state, Step&& step) {
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// A pointer in a corner that no clip covers: every visible clip is tested.
void BM_HitTest50VisibleClips(benchmark::State& state) {
  const vp::Sequence sequence = bench_sequence();
  std::int32_t tick = 0;
  timed(state, [&] {
    vp::PreviewHit hit = vp::hit_test_in_viewport(sequence, tick, 2, 2, 960, 540, 1, 0, 0);
    benchmark::DoNotOptimize(hit);
    tick = (tick + 37) % 10000;
  });
}
BENCHMARK(BM_HitTest50VisibleClips);

// 100 position keyframes with tangents, the selected one's outgoing tip being
// dragged: 99 segments of 4 samples, 397 points of path text.
void BM_MotionPath100Keyframes(benchmark::State& state) {
  vp::Clip clip = bench_clip(1, 0, 10000);
  std::vector<vp::ParamKeyframe> rows;
  for (int k = 0; k < 100; ++k) {
    vp::ParamKeyframe row = bench_key(k * 100, 0.4F * std::sin(k * 0.3F), 0.4F * std::cos(k * 0.2F));
    row.has_tangents = true;
    row.tangent_out_x = 0.05F;
    row.tangent_in_x = -0.05F;
    rows.push_back(row);
  }
  clip.kf_position = std::move(rows);
  vp::Track track;
  track.id = "1";
  track.enabled = true;
  track.clips = {clip};
  vp::Sequence sequence;
  sequence.tracks = {track};
  float edit = 0.0F;
  timed(state, [&] {
    vp::MotionPath path =
        vp::motion_path_in_viewport(sequence, "1", 960, 540, 1, 0, 0, 5000, 2, 5000, edit, 0.02F, true);
    benchmark::DoNotOptimize(path);
    edit = edit > 0.1F ? 0.0F : edit + 0.001F;
  });
}
BENCHMARK(BM_MotionPath100Keyframes);

// The 5,000-clip sequence with one more clip, last on the last track, whose
// rotation has 100 keyframes: the graph finds it after every other clip.
vp::Sequence graph_sequence() {
  vp::Sequence sequence = bench_sequence();
  vp::Clip clip = bench_clip(99999, 10000, 10000);
  clip.id = "graph";
  std::vector<vp::ParamKeyframe> rows;
  for (int k = 0; k < 100; ++k) rows.push_back(bench_key(10000 + k * 100, std::sin(k * 0.3F) * 50.0F, 0.0F));
  clip.kf_rotation = std::move(rows);
  std::vector<vp::Track> tracks = sequence.tracks.items();
  std::vector<vp::Clip> clips = tracks.back().clips.items();
  clips.push_back(std::move(clip));
  tracks.back().clips = std::move(clips);
  sequence.tracks = std::move(tracks);
  return sequence;
}

constexpr vp::GraphTarget kGraphTarget{.clip_id = "graph", .key = "rotation", .component = 0, .playhead = 14321};

// The refresh after a project change: channels, 256 samples, dots, labels.
void BM_GraphRefresh(benchmark::State& state) {
  const vp::Sequence sequence = graph_sequence();
  timed(state, [&] {
    vp::GraphRefresh refresh = vp::refresh_graph(sequence, "graph", "rotation", 14321, 800, 240, 0, 14000);
    benchmark::DoNotOptimize(refresh);
  });
}
BENCHMARK(BM_GraphRefresh);

// One pointer move of a keyframe drag: the clip found again, the point read
// back through the drag-begin mapping, the keyframe moved in a fresh copy of
// the channel, the geometry drawn again.
void BM_GraphDragStep(benchmark::State& state) {
  const vp::Sequence sequence = graph_sequence();
  const vp::GraphRefresh first = vp::refresh_graph(sequence, "graph", "rotation", 14321, 800, 240, 0, 14000);
  std::optional<vp::GraphDragSession> session =
      vp::begin_graph_drag(sequence, kGraphTarget, *first.geometry.mapping, 14000);
  float x = 44.0F;
  float y = 20.0F;
  timed(state, [&] {
    std::optional<vp::GraphGeometry> g = vp::graph_drag_move(*session, sequence, x, y);
    benchmark::DoNotOptimize(g);
    x = x > 800.0F ? 44.0F : x + 3.0F;
    y = y > 200.0F ? 20.0F : y + 1.0F;
  });
}
BENCHMARK(BM_GraphDragStep);

// One pointer move of a bezier handle drag: the control point from the
// pointer, the keyframe's easing replaced in a fresh copy, the geometry drawn.
void BM_GraphHandleDragStep(benchmark::State& state) {
  const vp::Sequence sequence = graph_sequence();
  const vp::GraphRefresh first = vp::refresh_graph(sequence, "graph", "rotation", 14321, 800, 240, 0, 14000);
  std::optional<vp::GraphHandleSession> session =
      vp::begin_handle_drag(sequence, kGraphTarget, *first.geometry.mapping, 14000, 0);
  float y = 20.0F;
  timed(state, [&] {
    std::optional<vp::GraphGeometry> g = vp::handle_drag_move(*session, sequence, 420.0F, y);
    benchmark::DoNotOptimize(g);
    y = y > 200.0F ? 20.0F : y + 1.0F;
  });
}
BENCHMARK(BM_GraphHandleDragStep);

}  // namespace

BENCHMARK_MAIN();
