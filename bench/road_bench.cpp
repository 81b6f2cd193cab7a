// The first road with real drafts on disk, on the offscreen platform at
// 1920 x 1080 (software scene graph): start-up up to the launch screen's
// first frame, the launch screen listing 200 drafts read from disk, and the
// UI thread's share of a 60 Hz scrub with the real preview worker behind it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "app.hpp"
#include "null_renderer.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/road.hpp"
#include "wiring/session.hpp"

namespace {

namespace fs = std::filesystem;

void make_app() {
  static std::string program = "road_bench";
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const std::string config = fs::temp_directory_path() / "road_bench_screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                          << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
  }
  static auto* app = new QGuiApplication(argc, argv);
  static_cast<void>(app);
}

// `count` drafts made through the drafts store, each with a project file and
// its name, modified over the last days.
struct DraftsOnDisk {
  explicit DraftsOnDisk(int count) {
    for (int i = 0; i < count; ++i) {
      auto slot = velmora::storage::create_slot_in_root(root.path());
      if (!slot) std::abort();
      std::ofstream(slot->project_path) << R"({"name": "Project )" << i + 1 << R"("})";
      (void)velmora::storage::write_meta_in_root(root.path(), slot->project_path, "Project " + std::to_string(i + 1));
      fs::last_write_time(slot->project_path, fs::file_time_type::clock::now() - std::chrono::minutes(37 * i));
    }
  }
  velmora::test_support::TempDir root{"velmora-road-bench"};
};

std::function<velmora::engine::RendererResult()> null_renderer() {
  return []() -> velmora::engine::RendererResult { return std::make_unique<velmora::bench_fixture::NullRenderer>(); };
}

QQuickWindow* load(QQmlApplicationEngine& engine, velmora::ui::GlobalHolder& globals) {
  if (!velmora::desktop::load_main_window(engine, globals)) std::abort();
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  window->resize(1920, 1080);
  return window;
}

// The program's start-up as main runs it: the window loaded, the road
// started (preview worker, handlers, the project list read from disk), up
// to the first frame of the launch screen. Arg 1: the GPU renderer the
// product uses in the worker (Mesa here), arg 0: a renderer that draws nothing.
void BM_StartupToLaunchFrame(benchmark::State& state) {
  make_app();
  const DraftsOnDisk drafts(static_cast<int>(state.range(0)));
  const bool gpu = state.range(1) != 0;
  for (auto _ : state) {
    auto globals = std::make_unique<velmora::ui::GlobalHolder>();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow* window = load(*engine, *globals);
    velmora::ui::RoadOptions options{.drafts = {drafts.root.path()}, .quit = [] {}};
    if (!gpu) options.make_renderer = null_renderer();
    auto started = velmora::ui::start_road(*globals, options);
    if (!started) {
      state.SkipWithError(started.error().c_str());
      break;
    }
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->grabWindow().width());
    state.PauseTiming();
    state.counters["listed"] =
        static_cast<double>(globals->get<velmora::ui::EditorStore>().get_projects()->rows().size());
    engine.reset();
    globals.reset();
    velmora::ui::stop_road(std::move(*started));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToLaunchFrame)->Args({20, 0})->Args({20, 1})->Unit(benchmark::kMillisecond);

// The open launch screen refreshed from 200 drafts on disk (listing, names,
// ages) up to the first frame with every row laid out.
void BM_LaunchScreenFromDisk(benchmark::State& state) {
  make_app();
  const DraftsOnDisk drafts(static_cast<int>(state.range(0)));
  velmora::ui::GlobalHolder globals;
  QQmlApplicationEngine engine;
  QQuickWindow* window = load(engine, globals);
  auto& store = globals.get<velmora::ui::EditorStore>();
  for (auto _ : state) {
    state.PauseTiming();
    store.set_projects({});
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->grabWindow();
    state.ResumeTiming();
    velmora::ui::session::refresh_projects(globals, {drafts.root.path()});
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->grabWindow().width());
  }
  state.counters["listed"] = static_cast<double>(store.get_projects()->rows().size());
}
BENCHMARK(BM_LaunchScreenFromDisk)->Arg(200)->Unit(benchmark::kMillisecond);

// One playhead change of a 60 Hz scrub on the UI thread, with the real
// preview worker draining and coalescing the requests behind it.
void BM_PlayheadChangedDuringScrub(benchmark::State& state) {
  make_app();
  const DraftsOnDisk drafts(0);
  auto globals = std::make_unique<velmora::ui::GlobalHolder>();
  auto started = velmora::ui::start_road(
      *globals, {.drafts = {drafts.root.path()}, .quit = [] {}, .make_renderer = null_renderer()});
  if (!started) {
    state.SkipWithError(started.error().c_str());
    return;
  }
  auto& editor = globals->get<velmora::ui::EditorStore>();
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
  globals.reset();
  velmora::ui::stop_road(std::move(*started));
}
BENCHMARK(BM_PlayheadChangedDuringScrub)->Iterations(120)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
