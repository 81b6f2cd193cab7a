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

#include "composition.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/renderer.hpp"

namespace {

using namespace velmora;
using namespace velmora::bench_peer;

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

  // VELMORA_PEER_TRACE=1 prints the renderer's set-up time and each frame's
  // wall time, to see where a run goes.
  const bool trace = std::getenv("VELMORA_PEER_TRACE") != nullptr;
  const auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const auto set_up = std::chrono::steady_clock::now();
  auto renderer = render::Renderer::new_headless();
  if (trace) std::fprintf(stderr, "renderer %.2f ms\n", since(set_up));
  if (!renderer) {
    std::fprintf(stderr, "no renderer: %s\n", renderer.error().message().c_str());
    return 1;
  }
  std::uint64_t checksum = 0;
  for (std::int64_t tick = 0; tick < frames; ++tick) {
    const auto start = std::chrono::steady_clock::now();
    auto image = renderer->render_frame(project, RationalTime{tick, kFps});
    if (trace) {
      std::fprintf(stderr, "frame %lld %.2f ms\n", static_cast<long long>(tick), since(start));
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
