// Side by side with `melt`: the same 1080p30 compositions rendered by
// velmora_peer_render and by melt, each as a whole process (start-up, project
// build, GPU set-up, every frame read back as RGBA, exit), several runs each.
// Prints the median wall and CPU time of each and their ratios.
//
//   peer_compare [--runs N] [--frames N] [--melt PATH] [--only NAME] [--keep DIR]
//
// --keep writes the stills and melt's XML files into DIR and leaves them there.
//
// melt is a tool found on PATH at run time, never linked; without it only the
// product's own figures are printed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "composition.hpp"
#include "velmora/core/image.hpp"
#include "velmora/render/export.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace velmora;
using bench_peer::colour_still;
using bench_peer::pattern_still;
using bench_peer::write_png;

struct Timing {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds of the child and everything it waited for
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs argv to completion with its output discarded; nullopt when it cannot
// start or does not exit 0.
std::optional<Timing> run_once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Timing{std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::optional<Timing> median_of(const std::vector<std::string>& args, int runs) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (int i = 0; i < runs; ++i) {
    auto t = run_once(args);
    if (!t) return std::nullopt;
    wall.push_back(t->wall);
    cpu.push_back(t->cpu);
  }
  return Timing{median(wall), median(cpu)};
}

constexpr const char* kProfile =
    "  <profile description=\"1080p30\" width=\"1920\" height=\"1080\" progressive=\"1\" "
    "sample_aspect_num=\"1\" sample_aspect_den=\"1\" display_aspect_num=\"16\" display_aspect_den=\"9\" "
    "frame_rate_num=\"30\" frame_rate_den=\"1\" colorspace=\"709\"/>\n";

std::string image_producer(const std::string& id, const fs::path& path, int frames) {
  return fmt::format(
      "  <producer id=\"{}\" in=\"0\" out=\"{}\">\n"
      "    <property name=\"mlt_service\">qimage</property>\n"
      "    <property name=\"resource\">{}</property>\n"
      "    <property name=\"length\">{}</property>\n"
      "  </producer>\n",
      id, frames - 1, path.string(), frames);
}

std::string transition(const std::string& service, int a, int b, int in, int out) {
  return fmt::format(
      "    <transition in=\"{}\" out=\"{}\">\n"
      "      <property name=\"mlt_service\">{}</property>\n"
      "      <property name=\"a_track\">{}</property>\n"
      "      <property name=\"b_track\">{}</property>\n"
      "    </transition>\n",
      in, out, service, a, b);
}

// The still, a dissolve of frames cut-15..cut+14 into the colour (a
// two-track tractor inside the playlist), and a title composited over it all.
std::string composition_xml(const fs::path& still, const fs::path& colour, int frames) {
  const int cut = frames / 2 + 15;
  std::string xml = "<?xml version=\"1.0\"?>\n<mlt>\n";
  xml += kProfile;
  xml += image_producer("still", still, frames);
  xml += image_producer("colour", colour, frames);
  xml += fmt::format(
      "  <producer id=\"title\" in=\"0\" out=\"{}\">\n"
      "    <property name=\"mlt_service\">qtext</property>\n"
      "    <property name=\"text\">Summer in the city</property>\n"
      "    <property name=\"fgcolour\">#ffffffff</property>\n"
      "    <property name=\"size\">72</property>\n"
      "    <property name=\"length\">{}</property>\n"
      "  </producer>\n",
      frames - 1, frames);
  xml += fmt::format(
      "  <tractor id=\"dissolve\" in=\"0\" out=\"29\">\n"
      "    <multitrack>\n"
      "      <track producer=\"still\" in=\"{}\" out=\"{}\"/>\n"
      "      <track producer=\"colour\" in=\"0\" out=\"29\"/>\n"
      "    </multitrack>\n",
      cut - 15, cut + 14);
  xml += transition("luma", 0, 1, 0, 29);
  xml += "  </tractor>\n";
  xml += fmt::format(
      "  <playlist id=\"main\">\n"
      "    <entry producer=\"still\" in=\"0\" out=\"{}\"/>\n"
      "    <entry producer=\"dissolve\" in=\"0\" out=\"29\"/>\n"
      "    <entry producer=\"colour\" in=\"30\" out=\"{}\"/>\n"
      "  </playlist>\n",
      cut - 16, frames - cut + 14);
  xml += fmt::format("  <playlist id=\"titles\">\n    <entry producer=\"title\" in=\"0\" out=\"{}\"/>\n  </playlist>\n",
                     frames - 1);
  xml +=
      "  <tractor id=\"root\">\n    <multitrack>\n      <track producer=\"main\"/>\n"
      "      <track producer=\"titles\"/>\n    </multitrack>\n";
  xml += transition("qtblend", 0, 1, 0, frames - 1);
  xml += "  </tractor>\n</mlt>\n";
  return xml;
}

// `layers` tracks of the still, each composited over the ones below.
std::string stack_xml(const fs::path& still, int layers, int frames) {
  std::string xml = "<?xml version=\"1.0\"?>\n<mlt>\n";
  xml += kProfile;
  xml += image_producer("still", still, frames);
  xml += "  <tractor id=\"root\">\n    <multitrack>\n";
  for (int i = 0; i < layers; ++i) {
    xml += fmt::format("      <track producer=\"still\" in=\"0\" out=\"{}\"/>\n", frames - 1);
  }
  xml += "    </multitrack>\n";
  for (int i = 1; i < layers; ++i) xml += transition("qtblend", 0, i, 0, frames - 1);
  xml += "  </tractor>\n</mlt>\n";
  return xml;
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

std::vector<std::string> melt_args(const std::string& melt, const fs::path& xml, std::optional<int> threads) {
  std::vector<std::string> args{melt,         "-quiet",       xml.string(), "-consumer", "avformat:/dev/null",
                                "f=rawvideo", "pix_fmt=rgba", "an=1"};
  if (threads) args.push_back(fmt::format("real_time=-{}", *threads));
  return args;
}

std::string figure(const std::optional<Timing>& t) {
  return t ? fmt::format("{:7.2f} s wall {:7.2f} s CPU", t->wall, t->cpu) : std::string("          (failed)");
}

std::string ratio(const std::optional<Timing>& ours, const std::optional<Timing>& theirs) {
  if (!ours || !theirs || theirs->wall <= 0 || theirs->cpu <= 0) return "";
  return fmt::format("ratio wall {:.2f} CPU {:.2f}", ours->wall / theirs->wall, ours->cpu / theirs->cpu);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int frames = 300;
  std::string melt = "melt";
  std::string only;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--runs") {
      runs = std::max(1, std::atoi(value.c_str()));
    } else if (key == "--frames") {
      frames = std::max(31, std::atoi(value.c_str()));
    } else if (key == "--melt") {
      melt = value;
    } else if (key == "--only") {
      only = value;
    } else if (key == "--keep") {
      keep = value;
    } else {
      std::fprintf(stderr, "usage: peer_compare [--runs N] [--frames N] [--melt PATH] [--only NAME] [--keep DIR]\n");
      return 2;
    }
  }
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string ours = (self.parent_path() / "velmora_peer_render").string();
  const fs::path dir =
      keep.empty() ? fs::temp_directory_path() / fmt::format("velmora-peer-{}", ::getpid()) : fs::absolute(keep);
  fs::create_directories(dir);
  const fs::path still = dir / "still.png";
  const fs::path colour = dir / "colour.png";
  if (!write_png(still, pattern_still()) || !write_png(colour, colour_still())) {
    std::fprintf(stderr, "could not write the stills into %s\n", dir.c_str());
    return 1;
  }
  // melt's Qt producers (images, titles) refuse to start without a display
  // variable; offscreen Qt never opens it.
  if (std::getenv("DISPLAY") == nullptr) ::setenv("DISPLAY", ":0", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool have_melt = run_once({melt, "-version"}).has_value();
  if (!have_melt) std::printf("melt not found (%s): only the product's figures follow\n", melt.c_str());

  struct Scenario {
    std::string name;
    std::vector<std::string> ours;
    std::string xml;
  };
  const std::string frame_text = std::to_string(frames);
  std::vector<Scenario> scenarios;
  scenarios.push_back(
      {"composition", {ours, "composition", still, colour, frame_text}, composition_xml(still, colour, frames)});
  for (const int layers : {1, 5, 10}) {
    scenarios.push_back({fmt::format("stack{}", layers),
                         {ours, "stack", still, std::to_string(layers), frame_text},
                         stack_xml(still, layers, frames)});
  }

  std::printf("%d frames at 1920x1080, median of %d runs, load %s\n", frames, runs,
              [] {
                std::ifstream in("/proc/loadavg");
                std::string a;
                std::getline(in, a);
                return a;
              }()
                  .c_str());
  for (const auto& s : scenarios) {
    if (!write_text(dir / (s.name + ".mlt"), s.xml)) return 1;
  }
  int failures = 0;
  for (const auto& s : scenarios) {
    if (!only.empty() && s.name != only) continue;
    const auto velmora = median_of(s.ours, runs);
    if (!velmora) ++failures;
    std::printf("%-12s velmora        %s\n", s.name.c_str(), figure(velmora).c_str());
    if (!have_melt) continue;
    const fs::path xml = dir / (s.name + ".mlt");
    const auto melt_default = median_of(melt_args(melt, xml, std::nullopt), runs);
    const auto melt_8 = median_of(melt_args(melt, xml, 8), runs);
    std::printf("%-12s melt default   %s   %s\n", "", figure(melt_default).c_str(),
                ratio(velmora, melt_default).c_str());
    std::printf("%-12s melt 8 threads %s   %s\n", "", figure(melt_8).c_str(), ratio(velmora, melt_8).c_str());
    std::fflush(stdout);
  }
  if (keep.empty()) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  return failures == 0 ? 0 : 1;
}
