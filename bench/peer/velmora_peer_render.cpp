// One whole renderer run for the side-by-side comparison: builds a project,
// renders every frame at 1080p30 through the headless renderer, reads each
// back as RGBA and exits. peer_compare starts it as a process and times it.
//
//   velmora_peer_render composition STILL.png COLOUR.png [frames]
//   velmora_peer_render stack STILL.png LAYERS [frames]
//   velmora_peer_render dissolve|titled STILL.png COLOUR.png [frames]  (a part of the composition)

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "velmora/models/project.hpp"
#include "velmora/render/renderer.hpp"

namespace {

using namespace velmora;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::MediaId;
using models::TrackId;
using models::TrackKind;

constexpr Rational kFps{30, 1};

TimeRange frames_range(std::int64_t start, std::int64_t duration) {
  return TimeRange{RationalTime{start, kFps}, RationalTime{duration, kFps}};
}

models::Project empty_project() {
  models::Project p;
  p.timeline = models::Timeline::make(kFps);
  p.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
  return p;
}

void add_still(models::Project& p, MediaId id, const std::string& path, std::int64_t frames) {
  models::MediaSource m;
  m.id = id;
  m.path = path;
  m.width = 1920;
  m.height = 1080;
  m.frame_rate = kFps;
  m.duration = RationalTime{frames, kFps};
  m.is_image = true;
  p.add_media(m);
}

// A still alone, a one-second dissolve into a colour, a title over it all.
models::Project composition(const std::string& still, const std::string& colour, std::int64_t frames,
                            bool with_dissolve = true, bool with_title = true) {
  models::Project p = empty_project();
  add_still(p, MediaId{1}, still, frames);
  add_still(p, MediaId{2}, colour, frames);
  const TrackId main = p.timeline.add_track(models::Track::make(TrackId{1}, TrackKind::Video, "main"));
  const TrackId titles = p.timeline.add_track(models::Track::make(TrackId{2}, TrackKind::Text, "titles"));
  const std::int64_t cut = frames / 2 + 15;
  const TimeRange source = frames_range(0, frames);
  const std::int64_t first = with_dissolve ? cut : frames;
  (void)p.timeline.add_clip(main, Clip(ClipId{10}, ClipSource::Media{MediaId{1}, source}, frames_range(0, first)));
  if (with_dissolve) {
    (void)p.timeline.add_clip(main,
                              Clip(ClipId{11}, ClipSource::Media{MediaId{2}, source}, frames_range(cut, frames - cut)));
    p.timeline.track_mut(main)->transitions.push_back(
        models::Transition::make(ClipId{10}, ClipId{11}, "crossfade", 30));
  }
  if (!with_title) return p;
  models::Generator::Text title;
  title.content = "Summer in the city";
  (void)p.timeline.add_clip(titles, Clip(ClipId{30}, ClipSource::Generated{title}, frames_range(0, frames)));
  return p;
}

// `layers` full-frame stills stacked on their own tracks.
models::Project stack(const std::string& still, std::uint32_t layers, std::int64_t frames) {
  models::Project p = empty_project();
  add_still(p, MediaId{1}, still, frames);
  for (std::uint32_t i = 0; i < layers; ++i) {
    const TrackId track =
        p.timeline.add_track(models::Track::make(TrackId{i + 1}, TrackKind::Video, "still " + std::to_string(i + 1)));
    (void)p.timeline.add_clip(
        track, Clip(ClipId{100 + i}, ClipSource::Media{MediaId{1}, frames_range(0, frames)}, frames_range(0, frames)));
  }
  return p;
}

bool parse_count(std::string_view text, std::int64_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

int usage() {
  std::fputs(
      "usage: velmora_peer_render composition STILL COLOUR [frames]\n"
      "       velmora_peer_render stack STILL LAYERS [frames]\n"
      "       velmora_peer_render dissolve|titled STILL COLOUR [frames]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string_view scenario = argv[1];
  std::int64_t frames = 300;
  if (argc > 4 && !parse_count(argv[4], frames)) return usage();
  models::Project project;
  if (scenario == "composition") {
    project = composition(argv[2], argv[3], frames);
  } else if (scenario == "dissolve" || scenario == "titled") {
    // Parts of the composition alone, to see what each costs.
    project = composition(argv[2], argv[3], frames, scenario == "dissolve", scenario == "titled");
  } else if (std::int64_t layers = 0; scenario == "stack" && parse_count(argv[3], layers) && layers <= 64) {
    project = stack(argv[2], static_cast<std::uint32_t>(layers), frames);
  } else {
    return usage();
  }

  auto renderer = render::Renderer::new_headless();
  if (!renderer) {
    std::fprintf(stderr, "no renderer: %s\n", renderer.error().message().c_str());
    return 1;
  }
  // VELMORA_PEER_TRACE=1 prints each frame's wall time, to see which frames cost.
  const bool trace = std::getenv("VELMORA_PEER_TRACE") != nullptr;
  std::uint64_t checksum = 0;
  for (std::int64_t tick = 0; tick < frames; ++tick) {
    const auto start = std::chrono::steady_clock::now();
    auto image = renderer->render_frame(project, RationalTime{tick, kFps});
    if (trace) {
      std::fprintf(stderr, "frame %lld %.2f ms\n", static_cast<long long>(tick),
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!image) {
      std::fprintf(stderr, "frame %lld: %s\n", static_cast<long long>(tick), image.error().message().c_str());
      return 1;
    }
    // One byte per frame keeps the readback from being optimised away.
    checksum += image->pixels[image->pixels.size() / 2];
  }
  std::printf("%lld frames, checksum %llu\n", static_cast<long long>(frames),
              static_cast<unsigned long long>(checksum));
  return 0;
}
