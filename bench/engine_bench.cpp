// Track and marker edits through the engine on a project of 5,000 clips:
// applying, undoing and redoing an edit must cost the same whatever the size
// of the project, because no undo step copies more than what its edit changed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "velmora/engine/engine.hpp"

namespace {

using velmora::commands::EditCommand;
using velmora::commands::EditOutcome;
using velmora::core::Rational;
using velmora::core::RationalTime;
using velmora::core::TimeRange;
using velmora::engine::Engine;
using velmora::engine::FrameCost;
using velmora::engine::GestureFrames;
using velmora::engine::MediaProbe;
using velmora::engine::PixelSize;
using velmora::engine::RenderOverrides;
using velmora::models::Clip;
using velmora::models::ClipId;
using velmora::models::ClipSource;
using velmora::models::MarkerColor;
using velmora::models::MarkerId;
using velmora::models::MediaId;
using velmora::models::Project;
using velmora::models::RenderError;
using velmora::models::Track;
using velmora::models::TrackId;
using velmora::models::TrackKind;

constexpr Rational kRate{30, 1};
constexpr std::int64_t kClips = 5000;
constexpr std::int64_t kTracks = 10;
constexpr std::int64_t kClipLength = 48;
constexpr std::int64_t kMarkers = 200;

// Edits never draw; a renderer that draws nothing is all the engine needs here.
class NoRenderer final : public velmora::engine::Renderer {
 public:
  std::expected<velmora::core::RgbaImage, RenderError> render_frame_fit_with(const Project&, RationalTime,
                                                                             std::uint32_t, std::uint32_t,
                                                                             const RenderOverrides&) override {
    return std::unexpected(RenderError::unsupported("no renderer"));
  }
  std::expected<void, RenderError> render_frame_into_with(const Project&, RationalTime, const RenderOverrides&,
                                                          std::uint32_t, velmora::core::FrameSink&) override {
    return std::unexpected(RenderError::unsupported("no renderer"));
  }
  std::expected<void, RenderError> render_frame_fit_into_with(const Project&, RationalTime, std::uint32_t,
                                                              std::uint32_t, const RenderOverrides&, std::uint32_t,
                                                              velmora::core::FrameSink&) override {
    return std::unexpected(RenderError::unsupported("no renderer"));
  }
  std::expected<std::optional<GestureFrames>, RenderError> render_gesture_frames(const Project&, RationalTime, ClipId,
                                                                                 std::uint32_t,
                                                                                 std::uint32_t) override {
    return std::unexpected(RenderError::unsupported("no renderer"));
  }
  [[nodiscard]] FrameCost last_frame_cost() const override { return {}; }
  PixelSize canvas_size(const Project&) override { return {1920, 1080}; }
  std::optional<PixelSize> generator_content_size(const velmora::models::Generator&, std::uint32_t, std::uint32_t,
                                                  std::int64_t) override {
    return std::nullopt;
  }
  void set_proxy(MediaId, const std::filesystem::path&) override {}
  void clear_proxy(MediaId) override {}
  void set_use_proxies(bool) override {}
  [[nodiscard]] bool use_proxies() const override { return true; }
  void invalidate_media_source(MediaId) override {}
  void reset_media_sources() override {}
  std::expected<velmora::core::ExportSummary, RenderError> export_to_file(const Project&,
                                                                          const std::filesystem::path&) override {
    return std::unexpected(RenderError::unsupported("no renderer"));
  }
  std::expected<MediaProbe, velmora::core::DecodeError> probe(const std::filesystem::path&) override {
    return std::unexpected(velmora::core::DecodeError::unsupported("no probe"));
  }
};

// 5,000 clips over ten tracks (video and audio alternating), end to end on
// each track, and 200 markers.
Project make_project() {
  auto project = Project::create("bench", kRate);
  if (!project) std::abort();
  const MediaId media = project->add_media(velmora::models::MediaSource{
      MediaId(0), "/media/clip.mp4", 1920, 1080, kRate, {kClipLength, kRate}, true, false});
  std::vector<TrackId> tracks;
  for (std::int64_t i = 0; i < kTracks; ++i) {
    auto track = Track::create(i % 2 == 0 ? TrackKind::Video : TrackKind::Audio, "track");
    if (!track) std::abort();
    tracks.push_back(project->timeline.add_track(std::move(*track)));
  }
  for (std::int64_t i = 0; i < kClips; ++i) {
    const std::int64_t start = (i / kTracks) * kClipLength;
    const TimeRange source{{0, kRate}, {kClipLength, kRate}};
    const TimeRange placed{{start, kRate}, {kClipLength, kRate}};
    auto id = ClipId::next();
    if (!id) std::abort();
    auto added = project->timeline.add_clip(tracks[static_cast<std::size_t>(i % kTracks)],
                                            Clip(*id, ClipSource::Media{media, source}, placed));
    if (!added) std::abort();
  }
  for (std::int64_t i = 0; i < kMarkers; ++i) {
    auto id = MarkerId::next();
    if (!id) std::abort();
    if (!project->timeline.add_marker({*id, {i * 10, kRate}, "m", MarkerColor::Teal})) std::abort();
  }
  return std::move(*project);
}

Engine make_engine() {
  auto engine = Engine::with_project(100, make_project(), std::make_unique<NoRenderer>());
  if (!engine) std::abort();
  return std::move(*engine);
}

void must(bool ok) {
  if (!ok) std::abort();
}

template <class C>
EditOutcome apply(Engine& engine, C command) {
  auto outcome = engine.apply(std::move(command));
  if (!outcome || outcome->edited() == nullptr) std::abort();
  return *outcome->edited();
}

template <class Created>
const Created& created(const EditOutcome& outcome) {
  const Created* c = outcome.get_if<Created>();
  if (c == nullptr) std::abort();
  return *c;
}

void report(benchmark::State& state, std::int64_t edits_per_iteration) {
  // Wall time per apply, undo or redo, shown with its unit (e.g. "0.8us").
  state.counters["per_edit"] =
      benchmark::Counter(static_cast<double>(edits_per_iteration),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Add, change and remove a marker; undo all three; redo all three.
void BM_MarkerEdits(benchmark::State& state) {
  Engine engine = make_engine();
  std::int64_t tick = 5;
  for (auto _ : state) {
    const EditOutcome added = apply(engine, EditCommand::AddMarker{{tick, kRate}, "cut", std::nullopt});
    const MarkerId id = created<EditOutcome::CreatedMarker>(added).marker;
    apply(engine, EditCommand::SetMarker{id, {tick + 7, kRate}, "cut here", MarkerColor::Red});
    apply(engine, EditCommand::RemoveMarker{id});
    for (int i = 0; i < 3; ++i) must(engine.undo());
    for (int i = 0; i < 3; ++i) must(engine.redo());
    tick = (tick + 13) % (kMarkers * 10);
  }
  report(state, 9);
}
BENCHMARK(BM_MarkerEdits);

// Add a track, rename, mute, move and remove it; undo all five; redo all five.
void BM_TrackEdits(benchmark::State& state) {
  Engine engine = make_engine();
  for (auto _ : state) {
    const EditOutcome added = apply(engine, EditCommand::AddTrack{TrackKind::Sticker, "S", std::nullopt, false});
    const TrackId id = created<EditOutcome::CreatedTrack>(added).track;
    apply(engine, EditCommand::SetTrackName{id, "Stickers"});
    apply(engine, EditCommand::SetTrackMuted{id, true});
    apply(engine, EditCommand::MoveTrack{id, 6});
    apply(engine, EditCommand::RemoveTrack{id});
    for (int i = 0; i < 5; ++i) must(engine.undo());
    for (int i = 0; i < 5; ++i) must(engine.redo());
  }
  report(state, 15);
}
BENCHMARK(BM_TrackEdits);

// Canvas, project name and the flags of a track holding 500 clips.
void BM_SettingsEdits(benchmark::State& state) {
  Engine engine = make_engine();
  const TrackId busy = engine.project().timeline.order.back();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    apply(engine, EditCommand::SetCanvas{velmora::models::CanvasAspect::Ratio9x16, {1, 2, 3}});
    apply(engine, EditCommand::SetProjectName{on ? "a" : "b"});
    apply(engine, EditCommand::SetTrackLocked{busy, on});
    for (int i = 0; i < 3; ++i) must(engine.undo());
    for (int i = 0; i < 3; ++i) must(engine.redo());
  }
  report(state, 9);
}
BENCHMARK(BM_SettingsEdits);

// Removing a track of 500 clips moves its record into the undo step; the
// cost is the clip index entries, not a copy of the clips.
void BM_RemoveTrackOf500Clips(benchmark::State& state) {
  Engine engine = make_engine();
  const TrackId busy = engine.project().timeline.order.back();
  for (auto _ : state) {
    apply(engine, EditCommand::RemoveTrack{busy});
    must(engine.undo());
  }
  report(state, 2);
}
BENCHMARK(BM_RemoveTrackOf500Clips);

// 10,000 edits of ten kinds on random clips of the 5,000-clip project: each
// is applied, undone, redone and undone again, so the project is the same
// before every edit. Reports the median and 99th percentile of apply + undo
// and of redo, in microseconds.
void BM_MixedEdits(benchmark::State& state) {
  using velmora::models::ClipParam;
  using velmora::models::ClipTransform;
  using velmora::models::Easing;
  using velmora::models::ParamValue;
  constexpr std::size_t kEdits = 10000;

  Engine engine = make_engine();
  std::vector<std::pair<ClipId, TimeRange>> video;
  std::vector<std::pair<ClipId, TimeRange>> audio;
  for (const auto& [id, track] : engine.project().timeline.tracks) {
    for (const auto& [clip_id, clip] : track.clips) {
      (track.kind == TrackKind::Video ? video : audio).emplace_back(clip_id, clip.timeline);
    }
  }
  std::sort(video.begin(), video.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::sort(audio.begin(), audio.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const TrackId top = engine.project().timeline.order.back();

  std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
  const auto next = [&seed](std::size_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<std::size_t>(seed % n);
  };
  const auto at = [](const TimeRange& range, std::int64_t offset) {
    return RationalTime{range.start.value + offset, kRate};
  };

  std::vector<double> apply_undo;
  std::vector<double> redo;
  apply_undo.reserve(kEdits);
  redo.reserve(kEdits);
  for (auto _ : state) {
    apply_undo.clear();
    redo.clear();
    for (std::size_t i = 0; i < kEdits; ++i) {
      const auto& [clip, range] = video[next(video.size())];
      const auto& [sound, sound_range] = audio[next(audio.size())];
      EditCommand command = EditCommand::SetProjectName{"x"};
      switch (i % 10) {
        case 0: command = EditCommand::SplitClip{clip, at(range, kClipLength / 2)}; break;
        case 1: command = EditCommand::RippleDelete{clip}; break;
        case 2: command = EditCommand::TrimClip{clip, TimeRange{range.start, {kClipLength - 8, kRate}}}; break;
        case 3: command = EditCommand::MoveClip{clip, top, {kClips * kClipLength + 96, kRate}}; break;
        case 4:
          command = EditCommand::SetParamKeyframe{
              clip, ClipParam::opacity(), at(range, 10), ParamValue::scalar(0.5F), Easing::ease_in(), std::nullopt};
          break;
        case 5: command = EditCommand::SetClipTransform{clip, ClipTransform{{0.2F, 0.1F}}, std::nullopt}; break;
        case 6: command = EditCommand::AddEffect{clip, "gaussian_blur"}; break;
        case 7: command = EditCommand::SetClipSpeed{clip, {2, 1}, false}; break;
        case 8: command = EditCommand::SetClipAudio{sound, 0.5F, {4, kRate}, {4, kRate}}; break;
        default: command = EditCommand::AddMarker{at(sound_range, 3), "beat", std::nullopt}; break;
      }
      const auto t0 = std::chrono::steady_clock::now();
      auto outcome = engine.apply(std::move(command));
      if (!outcome) {
        state.SkipWithError(outcome.error().message().c_str());
        return;
      }
      must(engine.undo());
      const auto t1 = std::chrono::steady_clock::now();
      must(engine.redo());
      const auto t2 = std::chrono::steady_clock::now();
      must(engine.undo());
      apply_undo.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      redo.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
  }
  const auto quantile = [](std::vector<double>& v, double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
  };
  state.counters["apply_undo_median_us"] = quantile(apply_undo, 0.5);
  state.counters["apply_undo_p99_us"] = quantile(apply_undo, 0.99);
  state.counters["redo_median_us"] = quantile(redo, 0.5);
  state.counters["redo_p99_us"] = quantile(redo, 0.99);
}
BENCHMARK(BM_MixedEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
