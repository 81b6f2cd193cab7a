// The first road with real drafts on disk, on the offscreen platform at
// 1920 x 1080 (software scene graph): start-up up to the launch screen's
// first frame, the launch screen listing 200 drafts read from disk, and the
// UI thread's share of a 60 Hz scrub with the real preview worker behind it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "app.hpp"
#include "null_renderer.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "window_bench_harness.hpp"
#include "wiring/road.hpp"
#include "wiring/session.hpp"
#include "wiring/startup_storage.hpp"

namespace {

namespace fs = std::filesystem;
using Launch = velmora::bench::BenchWindow;

int frame(Launch& l) {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return l.window->grabWindow().width();
}

// `count` drafts made through the drafts store, each with a saved (empty)
// project, which the download cache's inventory loads, and its name,
// modified over the last days.
struct DraftsOnDisk {
  explicit DraftsOnDisk(int count) {
    for (int i = 0; i < count; ++i) {
      auto slot = velmora::storage::create_slot_in_root(root.path());
      if (!slot) std::abort();
      auto project = velmora::models::Project::create("Project " + std::to_string(i + 1), {30, 1});
      if (!project || !velmora::models::project_file::save_to_file(*project, slot->project_path)) std::abort();
      (void)velmora::storage::write_meta_in_root(root.path(), slot->project_path, "Project " + std::to_string(i + 1));
      fs::last_write_time(slot->project_path, fs::file_time_type::clock::now() - std::chrono::minutes(37 * i));
    }
  }
  velmora::test_support::TempDir root{"velmora-road-bench"};
};

std::function<velmora::engine::RendererResult()> null_renderer() {
  return []() -> velmora::engine::RendererResult { return std::make_unique<velmora::bench_fixture::NullRenderer>(); };
}

Launch& road_window() {
  return velmora::bench::bench_window("road_bench", [](velmora::bench::BenchWindow&) {});
}

// The child's side of the start-up benchmark: one start-up in main's order,
// from the program's entry up to the first frame of the launch screen: the
// road launched, the window loaded while the preview worker builds its
// engine, the road finished. Prints the milliseconds and ends at once
// (stopping is not what is measured).
int startup_child(const char* drafts_root, bool gpu) {
  QElapsedTimer clock;
  clock.start();
  static std::string program = "road_bench";
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  velmora::bench::use_bench_screen(program);
  auto* app = new QGuiApplication(argc, argv);
  static_cast<void>(app);
  auto* globals = new velmora::ui::GlobalHolder;
  auto* engine = new QQmlApplicationEngine;
  // The caches' places as a fresh home has them, as main resolves them.
  const auto storage = velmora::ui::resolve_startup_storage(velmora::settings::StorageSettings{});
  if (!storage) {
    std::fprintf(stderr, "%s\n", storage.error().c_str());
    return 1;
  }
  velmora::ui::RoadOptions options{.drafts = {drafts_root},
                                   .quit = [] {},
                                   .storage = velmora::storage::SharedStorageLayout(storage->layout),
                                   .download_quota_bytes = storage->download_quota_bytes};
  if (!gpu) options.make_renderer = null_renderer();
  if (!velmora::desktop::load_main_window(*engine, *globals)) {
    std::fprintf(stderr, "the window did not load\n");
    return 1;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
  window->resize(1920, 1080);
  const double window_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  auto started = velmora::ui::start_road(*globals, options);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  const double road_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6 - window_ms;
  QCoreApplication::processEvents();
  const int width = window->grabWindow().width();
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  const auto listed = globals->get<velmora::ui::EditorStore>().get_projects()->rows().size();
  std::printf("startup_ms=%f window_ms=%f road_ms=%f listed=%lld width=%d\n", ms, window_ms, road_ms,
              static_cast<long long>(listed), width);
  std::fflush(stdout);
  std::_Exit(0);
}

// The program's start-up in a fresh process each time (the UI globals are
// registered once per process), with a fresh home for the settings and
// caches: the window loaded while the workers start, then the road finished
// (the preview worker's reply, the download cache's inventory of the drafts,
// the handlers, the project list read from disk), up to the first frame of
// the launch screen. Arg 1: the GPU renderer the product uses in the worker
// (Mesa here); 0: a renderer that draws nothing.
void BM_StartupToLaunchFrame(benchmark::State& state) {
  const DraftsOnDisk drafts(static_cast<int>(state.range(0)));
  const velmora::test_support::TempDir home{"velmora-road-bench-home"};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Mesa keeps its compiled shaders where a returning user has them.
  if (!env.contains(QStringLiteral("MESA_SHADER_CACHE_DIR"))) {
    const QString cache =
        env.value(QStringLiteral("XDG_CACHE_HOME"), env.value(QStringLiteral("HOME")) + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), cache + QStringLiteral("/mesa_shader_cache"));
  }
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    env.insert(QString::fromLatin1(name), QString::fromStdString(home.path().string()));
  }
  double listed = 0;
  double window_ms = 0;
  double road_ms = 0;
  for (auto _ : state) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                {QStringLiteral("--startup-child"), QString::fromStdString(drafts.root.path().string()),
                 QString::number(state.range(1))});
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
      state.SkipWithError("the start-up child failed");
      break;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const auto field = [&out](const QString& name) {
      const auto at = out.indexOf(name + QLatin1Char('='));
      return out.mid(at + name.size() + 1).section(QLatin1Char(' '), 0, 0).trimmed().toDouble();
    };
    state.SetIterationTime(field(QStringLiteral("startup_ms")) / 1e3);
    listed = field(QStringLiteral("listed"));
    window_ms += field(QStringLiteral("window_ms"));
    road_ms += field(QStringLiteral("road_ms"));
  }
  // Where the time goes: the window loaded (the workers starting alongside),
  // then the road finished.
  state.counters["listed"] = listed;
  state.counters["window_ms"] = window_ms / static_cast<double>(state.iterations());
  state.counters["road_ms"] = road_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartupToLaunchFrame)->Args({20, 0})->Args({20, 1})->UseManualTime()->Unit(benchmark::kMillisecond);

// The open launch screen refreshed from 200 drafts on disk (listing, names,
// ages) up to the first frame with every row laid out.
void BM_LaunchScreenFromDisk(benchmark::State& state) {
  const DraftsOnDisk drafts(static_cast<int>(state.range(0)));
  Launch& l = road_window();
  auto& store = l.globals.get<velmora::ui::EditorStore>();
  for (auto _ : state) {
    state.PauseTiming();
    store.set_projects({});
    frame(l);
    state.ResumeTiming();
    velmora::ui::session::refresh_projects(l.globals, {drafts.root.path()});
    benchmark::DoNotOptimize(frame(l));
  }
  state.counters["listed"] = static_cast<double>(store.get_projects()->rows().size());
}
BENCHMARK(BM_LaunchScreenFromDisk)->Arg(200)->Unit(benchmark::kMillisecond);

// One playhead change of a 60 Hz scrub on the UI thread, with the real
// preview worker draining and coalescing the requests behind it.
void BM_PlayheadChangedDuringScrub(benchmark::State& state) {
  const DraftsOnDisk drafts(0);
  Launch& l = road_window();
  static auto started = velmora::ui::start_road(
      l.globals, {.drafts = {drafts.root.path()}, .quit = [] {}, .make_renderer = null_renderer()});
  if (!started) {
    state.SkipWithError(started.error().c_str());
    return;
  }
  auto& editor = l.globals.get<velmora::ui::EditorStore>();
  using Clock = std::chrono::steady_clock;
  int tick = 0;
  double longest = 0.0;
  auto next_step = Clock::now();
  for (auto _ : state) {
    const auto begin = Clock::now();
    editor.on_playhead_changed(tick++);
    const std::chrono::duration<double> took = Clock::now() - begin;
    state.SetIterationTime(took.count());
    longest = std::max(longest, took.count() * 1e6);
    next_step += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next_step);
  }
  state.counters["longest_us"] = longest;
}
BENCHMARK(BM_PlayheadChangedDuringScrub)->Iterations(120)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--startup-child") {
    return startup_child(argv[2], std::string_view(argv[3]) != "0");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
