// Cost of resolving a 1080p project into a scene: a still on the main track
// with a transition into a second still, a keyframed shape with motion blur
// and an animated title, resolved at every tick of the timeline.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "velmora/models/project.hpp"
#include "velmora/render/motion_blur_sampling.hpp"
#include "velmora/render/resolve.hpp"

namespace {

using namespace velmora;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::Easing;
using models::Generator;
using models::Keyframe;
using models::MediaId;
using models::Param;
using models::TrackId;
using models::TrackKind;

constexpr Rational kFps{30, 1};
constexpr std::int64_t kLength = 300;

TimeRange range(std::int64_t start, std::int64_t duration) {
  return TimeRange{RationalTime{start, kFps}, RationalTime{duration, kFps}};
}

Clip generated(ClipId id, const Generator& g) {
  const ClipSource source = ClipSource::Generated{g};
  return Clip(id, source, range(0, kLength));
}

models::Project make_project() {
  models::Project p;
  p.timeline = models::Timeline::make(kFps);
  p.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;

  const auto image = [&](std::uint64_t id) {
    models::MediaSource m;
    m.id = MediaId{id};
    m.path = "/media/still.png";
    m.width = 3000;
    m.height = 2000;
    m.frame_rate = kFps;
    m.duration = RationalTime{1, kFps};
    m.is_image = true;
    return p.add_media(m);
  };
  const TrackId main = p.timeline.add_track(models::Track::make(TrackId{1}, TrackKind::Video, "main"));
  const TrackId shapes = p.timeline.add_track(models::Track::make(TrackId{2}, TrackKind::Sticker, "shapes"));
  const TrackId titles = p.timeline.add_track(models::Track::make(TrackId{3}, TrackKind::Text, "titles"));

  Clip a(ClipId{10}, ClipSource::Media{image(1), range(0, 150)}, range(0, 150));
  a.adjust.contrast = Param<float>::constant(0.2F);
  Clip b(ClipId{11}, ClipSource::Media{image(2), range(0, 150)}, range(150, 150));
  b.effects = {models::EffectInstance::make("vignette"), models::EffectInstance::make("color_overlay")};
  (void)p.timeline.add_clip(main, std::move(a));
  (void)p.timeline.add_clip(main, std::move(b));
  p.timeline.track_mut(main)->transitions.push_back(models::Transition::make(ClipId{10}, ClipId{11}, "crossfade", 30));

  Generator::Shape star{models::Shape::Star{5, Param<float>::constant(0.5F)}};
  star.stroke = models::ShapeStroke{Param<models::Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(6.0F)};
  Clip shape = generated(ClipId{20}, star);
  shape.transform.position =
      Param<models::Vec2>::keyframed({Keyframe<models::Vec2>{0, {-0.4F, 0.0F}, Easing::linear(), {}},
                                      Keyframe<models::Vec2>{kLength, {0.4F, 0.1F}, Easing::linear(), {}}});
  shape.motion_blur = models::MotionBlur{true, 180.0F, 8};
  shape.styles.shadow = models::LayerShadow{Param<models::Rgba>::constant({0, 0, 0, 128}),
                                            Param<models::Vec2>::constant({6.0F, 6.0F}), Param<float>::constant(8.0F)};
  (void)p.timeline.add_clip(shapes, std::move(shape));

  Generator::Text title;
  title.content = "Summer in the city";
  Clip text = generated(ClipId{30}, title);
  text.animation_in = models::AnimationRef{"char_pop_in"};
  text.animation_out = models::AnimationRef{"fade_out"};
  (void)p.timeline.add_clip(titles, std::move(text));
  return p;
}

void BM_ResolveEveryTick(benchmark::State& state) {
  const models::Project project = make_project();
  std::int64_t tick = 0;
  for (auto _ : state) {
    auto scene = render::resolve::resolve_with(project, RationalTime{tick, kFps});
    benchmark::DoNotOptimize(scene);
    tick = (tick + 1) % kLength;
  }
}
BENCHMARK(BM_ResolveEveryTick)->Unit(benchmark::kMicrosecond);

void BM_ResolveWithMotionBlur(benchmark::State& state) {
  const models::Project project = make_project();
  std::int64_t tick = 0;
  for (auto _ : state) {
    auto scene = render::resolve::resolve_with(project, RationalTime{tick, kFps});
    render::motion_blur::attach_motion_blur_passes(project, *scene);
    benchmark::DoNotOptimize(scene);
    tick = (tick + 1) % kLength;
  }
}
BENCHMARK(BM_ResolveWithMotionBlur)->Unit(benchmark::kMicrosecond);

void BM_GesturePartitions(benchmark::State& state) {
  const models::Project project = make_project();
  std::int64_t tick = 0;
  for (auto _ : state) {
    auto parts = render::resolve::resolve_gesture_partitions(project, RationalTime{tick, kFps}, ClipId{20});
    benchmark::DoNotOptimize(parts);
    tick = (tick + 1) % kLength;
  }
}
BENCHMARK(BM_GesturePartitions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
