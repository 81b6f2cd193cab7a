// The editor window on the offscreen platform at 1920 x 1080: one frame
// (layout, scene graph sync and a software render read back) after a grip
// step, a playhead step and a theme switch.
#include <string>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "ui_globals/app_state.hpp"
#include "ui_globals/app_store.hpp"
#include "ui_globals/view_globals.hpp"
#include "window_bench_harness.hpp"

namespace {

using Editor = velmora::bench::BenchWindow;

Editor& editor() {
  return velmora::bench::bench_window("shell_bench", [](velmora::bench::BenchWindow& w) {
    w.globals.get<velmora::ui::AppState>().set_launch_screen_open(false);
  });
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
