// The graph editor on the whole road with the real preview worker (only the
// renderer stood in for): a dot drag and a handle drag go from the callbacks
// to the worker, and the next refresh draws the keyframe the worker stored.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QVariantMap>

#include "projection/graph_editor.hpp"
#include "qt_app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/road.hpp"
#include "worker_fixture.hpp"

namespace velmora::ui {
namespace {

using testing::run_until;

using namespace std::chrono_literals;
namespace msg = worker::msg;

const projection::Clip* first_clip(const projection::Sequence& sequence) {
  for (const projection::Track& track : sequence.tracks) {
    if (!track.clips.empty()) return &track.clips.items().front();
  }
  return nullptr;
}

class GraphRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    globals = std::make_unique<GlobalHolder>();
    auto& state = globals->get<AppState>();
    QObject::connect(&editor(), &EditorStore::session_epoch_changed, &state,
                     [&state] { state.set_launch_screen_open(false); });
    auto renderer = std::make_shared<worker::testing::FakeRendererState>();
    auto started = start_road(*globals, {.drafts = {drafts.path()},
                                         .quit = [] {},
                                         .make_renderer = [renderer]() -> engine::RendererResult {
                                           return std::make_unique<worker::testing::FakeRenderer>(renderer);
                                         },
                                         .export_default = drafts.path() / "untitled.mp4"});
    ASSERT_TRUE(started) << started.error();
    handles = std::move(*started);
    editor().on_new_requested();
    ASSERT_TRUE(run_until([&] { return !editor().get_project_file_path().isEmpty(); }));

    // One clip on the timeline, its rotation keyframed at frames 0, 30 and 60.
    worker::testing::write_file(media.path());
    worker::WorkerHandle worker = handles.preview_worker->handle();
    worker.send(msg::DropFiles{msg::DropTarget{0, 0}, {media.path()}});
    ASSERT_TRUE(run_until([&] { return first_clip(sequence()) != nullptr; }));
    clip_id = first_clip(sequence())->id.str();
    for (const auto& [tick, value] : {std::pair{0, 0.0F}, {30, 90.0F}, {60, 45.0F}}) {
      worker.send(msg::SetParamKeyframe{clip_id, models::ClipParam::rotation(), tick, models::ParamValue::scalar(value),
                                        models::Easing::linear(), std::nullopt});
    }
    ASSERT_TRUE(run_until([&] {
      return rotation_ticks() == std::vector<int>{0, 30, 60};
    })) << ::testing::PrintToString(rotation_ticks())
        << " " << clip_id;
    globals->get<TimelineStore>().set_selected_clip_id(QString::fromStdString(clip_id));
    graph().set_channel("rotation", 0);
  }

  void TearDown() override {
    globals.reset();
    if (handles.preview_worker) {
      EXPECT_TRUE(stop_road(std::move(handles)));
    }
  }

  EditorStore& editor() { return globals->get<EditorStore>(); }
  GraphBackend& graph() { return globals->get<GraphBackend>(); }
  projection::Sequence sequence() { return plain_of(editor().get_project().sequence); }
  const projection::ParamKeyframe* rotation_row(int tick) {
    held = sequence();
    const projection::Clip* clip = projection::find_graph_clip(held, clip_id);
    if (clip == nullptr) return nullptr;
    for (const projection::ParamKeyframe& row : clip->kf_rotation) {
      if (row.tick == tick) return &row;
    }
    return nullptr;
  }
  std::vector<int> rotation_ticks() {
    std::vector<int> out;
    const projection::Sequence now = sequence();
    if (const projection::Clip* clip = projection::find_graph_clip(now, clip_id)) {
      for (const projection::ParamKeyframe& row : clip->kf_rotation) out.push_back(row.tick);
    }
    return out;
  }
  // The graph panel's refresh: 200 x 100 pixels of plot.
  void refresh() {
    graph().refresh(editor().get_project().sequence, QString::fromStdString(clip_id), 0, 252.0F, 120.0F);
  }
  std::vector<int> dot_ticks() {
    std::vector<int> out;
    for (const QVariant& dot : graph().get_dots()->rows()) out.push_back(dot.toMap().value("tick").toInt());
    return out;
  }

  test_support::TempDir drafts{"velmora-graph-road"};
  worker::testing::TempDirFile media{"velmora-graph-road-media", "spin.mp4"};
  std::unique_ptr<GlobalHolder> globals;
  EngineHandles handles;
  std::string clip_id;
  projection::Sequence held;  // what rotation_row points into
};

TEST_F(GraphRoad, ADraggedDotIsStoredAndDrawnAtItsNewTick) {
  refresh();
  ASSERT_EQ(dot_ticks(), (std::vector<int>{0, 30, 60}));
  // Ticks 0..60 over 200 pixels: frame 45 is at x 194.
  graph().select_dot(30);
  graph().drag_begin(30);
  graph().drag_move(150.0F, 40.0F);
  graph().drag_move(194.0F, 40.0F);
  graph().drag_end(true);
  EXPECT_EQ(graph().get_selected_tick(), 45);
  ASSERT_TRUE(run_until([&] { return rotation_ticks() == std::vector<int>{0, 45, 60}; }));
  const projection::ParamKeyframe* moved = rotation_row(45);
  ASSERT_NE(moved, nullptr);
  EXPECT_GT(moved->value_x, 45.0F);

  refresh();
  EXPECT_EQ(dot_ticks(), (std::vector<int>{0, 45, 60}));
  const QVariantMap dot = graph().get_dots()->rows()[1].toMap();
  EXPECT_TRUE(dot.value("selected").toBool());
  EXPECT_FLOAT_EQ(dot.value("value").toFloat(), moved->value_x);
}

TEST_F(GraphRoad, ADraggedHandleIsStoredAsABezier) {
  refresh();
  graph().select_dot(0);
  // The middle of the segment from (0, 0) to (30, 90): frame 15 of 0..60 and
  // value 45 of the drawn range -9..99.
  graph().handle_drag_begin(0);
  const QVariantMap before = graph().get_dots()->rows()[0].toMap();
  graph().handle_drag_move(94.0F, 60.0F);
  const float drawn_x = graph().get_handle_out_x();
  graph().handle_drag_end(true);
  ASSERT_TRUE(run_until([&] {
    const projection::ParamKeyframe* row = rotation_row(0);
    return row != nullptr && row->easing == 4;
  }));
  const projection::ParamKeyframe* row = rotation_row(0);
  EXPECT_NEAR(row->ease_x1, 0.5F, 1e-5);
  EXPECT_NEAR(row->ease_y1, 0.5F, 1e-5);
  EXPECT_FLOAT_EQ(row->ease_x2, 1.0F);
  EXPECT_FLOAT_EQ(row->ease_y2, 1.0F);
  EXPECT_EQ(row->value_x, 0.0F);
  EXPECT_EQ(before.value("easing").toInt(), 0);

  refresh();
  EXPECT_EQ(graph().get_dots()->rows()[0].toMap().value("easing").toInt(), 4);
  EXPECT_TRUE(graph().get_handles_visible());
  EXPECT_FLOAT_EQ(graph().get_handle_out_x(), drawn_x);
}

}  // namespace
}  // namespace velmora::ui
