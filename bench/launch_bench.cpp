// The launch screen on the offscreen platform at 1920 x 1080: publishing a
// list of projects to an open launch screen, up to the first frame drawn
// with every row laid out. VELMORA_LAUNCH_SHOT=<png> also saves that frame.
#include <string>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "ui_globals/app_state.hpp"
#include "ui_globals/editor_store.hpp"
#include "window_bench_harness.hpp"

namespace {

using Launch = velmora::bench::BenchWindow;

Launch& launch() {
  return velmora::bench::bench_window("launch_bench", [](velmora::bench::BenchWindow&) {});
}

QVariantList summaries(int n) {
  QVariantList rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    rows.append(QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Project %1").arg(i + 1)},
        {QStringLiteral("modified"), i == 0   ? QStringLiteral("just now")
                                     : i == 1 ? QStringLiteral("1 hour ago")
                                              : QStringLiteral("%1 hours ago").arg(i)},
        {QStringLiteral("path"), QStringLiteral("/home/user/.velmora/drafts/%1.velmora").arg(i + 1)},
    });
  }
  return rows;
}

int frame(Launch& l) {
  QCoreApplication::processEvents();
  // Outside an event loop nothing deletes the views the hosts let go of;
  // left alive they would keep following the project list.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QImage image = l.window->grabWindow();
  return image.width();
}

// The screen at rest with 12 projects (the scroll bar faded out), then with
// the question a row's Delete button asks (<shot>_delete.png).
void save_shots(Launch& l, const QString& shot) {
  l.globals.get<velmora::ui::EditorStore>().set_projects(summaries(12));
  QElapsedTimer rest;
  rest.start();
  while (rest.elapsed() < 1500) {
    frame(l);
  }
  l.window->grabWindow().save(shot);
  auto& app_state = l.globals.get<velmora::ui::AppState>();
  app_state.set_confirm_delete_project_name(QStringLiteral("Project 3"));
  app_state.set_confirm_delete_project_path(QStringLiteral("/home/user/.velmora/drafts/3.velmora"));
  app_state.set_confirm_delete_project_dialog_open(true);
  frame(l);
  QString second = shot;
  second.replace(QStringLiteral(".png"), QStringLiteral("_delete.png"));
  l.window->grabWindow().save(second);
  app_state.set_confirm_delete_project_dialog_open(false);
}

// From an empty list to n rows on screen: rows created, laid out and drawn.
void BM_PublishProjects(benchmark::State& state) {
  Launch& l = launch();
  auto& store = l.globals.get<velmora::ui::EditorStore>();
  const QVariantList rows = summaries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    store.set_projects({});
    frame(l);
    state.ResumeTiming();
    store.set_projects(rows);
    state.counters["frame_width"] = frame(l);
  }
  const QString shot = qEnvironmentVariable("VELMORA_LAUNCH_SHOT");
  if (!shot.isEmpty()) {
    save_shots(l, shot);
  }
}
BENCHMARK(BM_PublishProjects)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The launch screen built afresh (as when an editor session closes) with
// 200 projects already published, up to its first frame.
void BM_OpenLaunchScreen(benchmark::State& state) {
  Launch& l = launch();
  auto& app_state = l.globals.get<velmora::ui::AppState>();
  l.globals.get<velmora::ui::EditorStore>().set_projects(summaries(200));
  for (auto _ : state) {
    state.PauseTiming();
    app_state.set_launch_screen_open(false);
    frame(l);
    state.ResumeTiming();
    app_state.set_launch_screen_open(true);
    state.counters["frame_width"] = frame(l);
  }
}
BENCHMARK(BM_OpenLaunchScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
