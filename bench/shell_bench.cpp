// The editor window on the offscreen platform at 1920 x 1080: one frame
// (layout, scene graph sync and a software render read back) after a grip
// step, a playhead step and a theme switch.
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/app_store.hpp"
#include "ui_globals/view_globals.hpp"

namespace {

struct Editor {
  velmora::ui::GlobalHolder globals;
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

Editor& editor() {
  static int argc = 1;
  static char name[] = "shell_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    // A 1920 x 1080 screen: the editor maximises onto it when it opens.
    const std::string config = std::filesystem::temp_directory_path() / "velmora_shell_bench_screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                          << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
  }
  static auto* app = new QGuiApplication(argc, argv);
  static auto* e = [] {
    auto* made = new Editor;
    if (!velmora::desktop::load_main_window(made->engine, made->globals)) {
      std::abort();
    }
    made->window = qobject_cast<QQuickWindow*>(made->engine.rootObjects().first());
    made->globals.get<velmora::ui::AppState>().set_launch_screen_open(false);
    made->window->resize(1920, 1080);
    QCoreApplication::processEvents();
    return made;
  }();
  static_cast<void>(app);
  return *e;
}

// Runs pending work and draws one frame; its width reaches the report so a
// run that drew nothing shows.
int frame(Editor& e) {
  QCoreApplication::processEvents();
  const QImage image = e.window->grabWindow();
  return image.width();
}

void BM_GripDragStep(benchmark::State& state) {
  Editor& e = editor();
  int step = 0;
  for (auto _ : state) {
    e.window->setProperty("library_width", 300 + (step++ % 200));
    state.counters["frame_width"] = frame(e);
  }
}
BENCHMARK(BM_GripDragStep)->Unit(benchmark::kMillisecond);

void BM_PlayheadStep(benchmark::State& state) {
  Editor& e = editor();
  auto& timeline = e.globals.get<velmora::ui::TimelineStore>();
  int step = 0;
  for (auto _ : state) {
    timeline.set_playhead(step++ % 1000);
    state.counters["frame_width"] = frame(e);
  }
}
BENCHMARK(BM_PlayheadStep)->Unit(benchmark::kMillisecond);

void BM_ThemeSwitch(benchmark::State& state) {
  Editor& e = editor();
  auto& store = e.globals.get<velmora::ui::AppStore>();
  int step = 0;
  for (auto _ : state) {
    store.set_theme_index(step++ % 3);
    state.counters["frame_width"] = frame(e);
  }
}
BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond);

// The frame alone, for comparison.
void BM_IdleFrame(benchmark::State& state) {
  Editor& e = editor();
  for (auto _ : state) {
    state.counters["frame_width"] = frame(e);
  }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
