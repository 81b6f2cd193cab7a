// The timeline's drag questions asked the way the timeline panel asks them:
// from a QML function, with the editor store's 5,000-clip sequence (10 rows,
// 8,000 beat ticks, 100 markers) as the argument, through the installed
// handlers and back into QML. p50 / p99 of single calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include "interaction_fixture.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "wiring/timeline_select_handlers.hpp"

namespace {

struct DragRuntime {
  DragRuntime() {
    globals.register_with_qml();
    velmora::ui::install_timeline_select_handlers(globals);
    velmora::projection::Project project;
    project.sequence = velmora::bench_fixture::fixture();
    velmora::ui::ProjectRecords records;
    records.project = velmora::ui::face_of(project);
    globals.get<velmora::ui::EditorStore>().apply_projection(records);
  }
  int argc = 1;
  char name[32] = "interaction_qml_bench";
  char* argv[2] = {name, nullptr};
  QGuiApplication app{argc, argv};
  velmora::ui::GlobalHolder globals;
  QQmlEngine engine;
};

DragRuntime& drag_runtime() {
  static DragRuntime instance;
  return instance;
}

std::unique_ptr<QObject> drag_caller(const char* source) {
  QQmlComponent component(&drag_runtime().engine);
  component.setData(source, QUrl());
  std::unique_ptr<QObject> object(component.create());
  if (!object) std::abort();
  return object;
}

// Calls `call(n)` of the QML object with n = 0, 1, 2, ... and reports the
// 50th and 99th percentile in microseconds.
void through_qml(benchmark::State& state, const char* source) {
  const auto caller = drag_caller(source);
  std::vector<double> micros;
  micros.reserve(1 << 16);
  int n = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    QVariant result;
    QMetaObject::invokeMethod(caller.get(), "call", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, n++));
    const auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity())
      micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    benchmark::DoNotOptimize(result);
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_QmlSnapClipStart(benchmark::State& state) {
  through_qml(state,
              "import QtQml\nimport Velmora\n"
              "QtObject { function call(n) { return DragBackend.snap_clip_start(EditorStore.project.sequence, "
              "\"t3\", \"1600\", n * 37 % 50000, 90, 10, 2500).start } }");
}
BENCHMARK(BM_QmlSnapClipStart)->Unit(benchmark::kMicrosecond);

void BM_QmlResolveClipDrag(benchmark::State& state) {
  through_qml(state,
              "import QtQml\nimport Velmora\n"
              "QtObject { function call(n) { return DragBackend.resolve_clip_drag(EditorStore.project.sequence, "
              "\"t3\", \"1600\", n * 37 % 5000, 4, 2500, 10, false).start } }");
}
BENCHMARK(BM_QmlResolveClipDrag)->Unit(benchmark::kMicrosecond);

void BM_QmlResolveClipTrimLinked(benchmark::State& state) {
  through_qml(state,
              "import QtQml\nimport Velmora\n"
              "QtObject { function call(n) { return DragBackend.resolve_clip_trim(EditorStore.project.sequence, "
              "\"t0\", \"250\", n % 2 == 1, n % 30 - 15, 2500, 10, true, true).new_start } }");
}
BENCHMARK(BM_QmlResolveClipTrimLinked)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  drag_runtime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
