// The UI globals' costs on the UI thread: a pure callback called from QML with
// the editor store's 500-clip sequence as its argument (the call's overhead:
// the handler does nothing), and a publication of the 5,000-clip
// persist_bench project arriving and replacing the editor store's records
// while a QML object binds to them (built beforehand, as the worker does), and
// a graph editor drag step called from QML.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "ui_globals/view_globals.hpp"
#include "velmora/core/channel.hpp"
#include "wiring/graph_editor_handlers.hpp"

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

// A keyframe drag in the graph editor as QML drives it: each pointer move
// goes through GraphBackend.drag_move, which finds the clip in the editor
// store's 5,000-clip project, redraws a 100-keyframe channel and writes the
// geometry (100 dot rows) into the graph's properties.
void BM_GraphDragStepThroughCallback(benchmark::State& state) {
  auto& ui = runtime();
  auto [sender, receiver] = velmora::core::channel<velmora::worker::WorkerMsg>();
  velmora::ui::install_graph_editor_handlers(ui.globals, velmora::worker::WorkerHandle(std::move(sender)));

  velmora::projection::Project plain =
      velmora::projection::project_to_ui(velmora::bench_fixture::make_project(5000), {}, {});
  std::vector<velmora::projection::Track> tracks = plain.sequence.tracks.items();
  std::vector<velmora::projection::Clip> clips = tracks.back().clips.items();
  velmora::projection::Clip& clip = clips.back();
  std::vector<velmora::projection::ParamKeyframe> rows;
  for (int k = 0; k < 100; ++k) {
    velmora::projection::ParamKeyframe row;
    row.tick = clip.span.start.value + k * 10;
    row.value_x = 50.0F * std::sin(0.3F * static_cast<float>(k));
    row.easing = 3;
    rows.push_back(row);
  }
  clip.kf_rotation = std::move(rows);
  const QString clip_id = QString::fromStdString(clip.id.str());
  const int dragged = clip.span.start.value + 400;
  tracks.back().clips = std::move(clips);
  plain.sequence.tracks = std::move(tracks);
  auto& editor = ui.globals.get<velmora::ui::EditorStore>();
  editor.set_project(velmora::ui::face_of(plain));
  ui.globals.get<velmora::ui::TimelineStore>().set_selected_clip_id(clip_id);

  auto& graph = ui.globals.get<velmora::ui::GraphBackend>();
  graph.set_channel("rotation", 0);
  graph.refresh(editor.get_project().sequence, clip_id, dragged, 800.0F, 240.0F);
  graph.select_dot(dragged);
  graph.drag_begin(dragged);
  const auto caller = qml_object(
      "import QtQml\nimport Velmora\n"
      "QtObject { function move(x, y) { GraphBackend.drag_move(x, y) } }");
  std::vector<double> micros;
  double x = 44.0;
  double y = 20.0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(caller.get(), "move", Q_ARG(QVariant, x), Q_ARG(QVariant, y));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    x = x > 800.0 ? 44.0 : x + 3.0;
    y = y > 200.0 ? 20.0 : y + 1.0;
  }
  graph.drag_end(false);
  state.counters["dots"] = graph.get_dots()->count();
  report_percentiles(state, micros);
}
BENCHMARK(BM_GraphDragStepThroughCallback)->Unit(benchmark::kMicrosecond);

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
