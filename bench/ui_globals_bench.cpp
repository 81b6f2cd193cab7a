// The UI globals' costs on the UI thread: a pure callback called from QML with
// the editor store's 500-clip sequence as its argument (the call's overhead:
// the handler does nothing), and a publication of the 5,000-clip
// persist_bench project arriving and replacing the editor store's records
// while a QML object binds to them (built beforehand, as the worker does).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include "large_project.hpp"
#include "projection/project_projection.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"

namespace {

using velmora::ui::GlobalHolder;

struct UiRuntime {
  UiRuntime() {
    globals.register_with_qml();
    globals.get<velmora::ui::TimelineLib>().on_sequence_duration(
        [](const velmora::ui::Sequence&) { return velmora::ui::RationalTime{}; });
  }
  int argc = 1;
  char name[32] = "ui_globals_bench";
  char* argv[2] = {name, nullptr};
  QGuiApplication app{argc, argv};
  GlobalHolder globals;
  QQmlEngine engine;
};

UiRuntime& runtime() {
  static UiRuntime instance;
  return instance;
}

velmora::ui::ProjectRecords records_of(int clips) {
  const velmora::models::Project project = velmora::bench_fixture::make_project(clips);
  velmora::ui::ProjectRecords records;
  records.project = velmora::ui::face_of(velmora::projection::project_to_ui(project, {}, {}));
  return records;
}

std::unique_ptr<QObject> qml_object(const char* source) {
  QQmlComponent component(&runtime().engine);
  component.setData(source, QUrl());
  std::unique_ptr<QObject> object(component.create());
  if (!object) std::abort();
  return object;
}

void report_percentiles(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_CallbackFromQmlWithSequence(benchmark::State& state) {
  auto& ui = runtime();
  ui.globals.get<velmora::ui::EditorStore>().apply_projection(records_of(static_cast<int>(state.range(0))));
  const auto caller = qml_object(
      "import QtQml\nimport Velmora\n"
      "QtObject { function call() { return TimelineLib.sequence_duration(EditorStore.project.sequence).value } }");
  std::vector<double> micros;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    QVariant result;
    QMetaObject::invokeMethod(caller.get(), "call", Q_RETURN_ARG(QVariant, result));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    benchmark::DoNotOptimize(result);
  }
  report_percentiles(state, micros);
}
BENCHMARK(BM_CallbackFromQmlWithSequence)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ReplaceProjectRecords(benchmark::State& state) {
  auto& ui = runtime();
  auto& editor = ui.globals.get<velmora::ui::EditorStore>();
  // Two publications, alternately swapped in, so every swap is a change.
  const velmora::ui::ProjectRecords records[2] = {records_of(static_cast<int>(state.range(0))),
                                                  records_of(static_cast<int>(state.range(0)))};
  const auto viewer = qml_object(
      "import QtQml\nimport Velmora\n"
      "QtObject {\n"
      "  property int lanes: EditorStore.project.sequence.tracks.length\n"
      "  property int media: EditorStore.project.media.length\n"
      "  property string name: EditorStore.project.name\n"
      "}");
  std::vector<double> micros;
  std::size_t next = 0;
  for (auto _ : state) {
    // A fresh publication each time, as from the worker: the one it replaces
    // is released on the UI thread inside the measured swap.
    state.PauseTiming();
    auto arriving = std::make_shared<velmora::ui::ProjectRecords>(records[next]);
    arriving->project = velmora::ui::face_of(*records[next].project.source);
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    editor.apply_projection(*arriving);
    arriving.reset();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    next ^= 1U;
  }
  state.counters["lanes"] = viewer->property("lanes").toInt();
  report_percentiles(state, micros);
}
BENCHMARK(BM_ReplaceProjectRecords)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(30);

// What the worker thread spends turning the projected records into faces.
void BM_BuildFacesOnWorker(benchmark::State& state) {
  const velmora::models::Project project = velmora::bench_fixture::make_project(static_cast<int>(state.range(0)));
  const velmora::projection::Project plain = velmora::projection::project_to_ui(project, {}, {});
  for (auto _ : state) benchmark::DoNotOptimize(velmora::ui::face_of(plain));
}
BENCHMARK(BM_BuildFacesOnWorker)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  runtime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
