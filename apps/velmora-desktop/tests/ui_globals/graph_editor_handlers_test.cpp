// The graph editor's callbacks on the real globals: what each writes into
// GraphBackend and which request it queues for the preview worker.
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"
#include "wiring/graph_editor_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;
namespace vp = projection;

vp::ParamKeyframe row(std::int32_t tick, float x, float y = 0.0F, std::int32_t easing = 0) {
  vp::ParamKeyframe r;
  r.tick = tick;
  r.value_x = x;
  r.value_y = y;
  r.easing = easing;
  return r;
}

// Clip "c" covers frames 0 to 99; its rotation is keyframed at 10, 20, 30.
vp::Clip keyed_clip() {
  vp::Clip clip;
  clip.id = "c";
  clip.span.start.value = 0;
  clip.span.duration.value = 100;
  clip.kf_rotation = {row(10, 0.0F), row(20, 10.0F, 0.0F, 2), row(30, 0.0F)};
  return clip;
}

vp::Sequence sequence_of(std::vector<vp::Clip> clips, vp::TrackKind kind = vp::TrackKind::Video) {
  vp::Track track;
  track.id = "t";
  track.kind = kind;
  track.clips = std::move(clips);
  vp::Sequence sequence;
  sequence.tracks = {track};
  return sequence;
}

int dot_tick(const QVariant& dot) { return dot.toMap().value(QStringLiteral("tick")).toInt(); }
float dot_value(const QVariant& dot) { return dot.toMap().value(QStringLiteral("value")).toFloat(); }
bool dot_selected(const QVariant& dot) { return dot.toMap().value(QStringLiteral("selected")).toBool(); }

class GraphHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_graph_editor_handlers(globals, *inbox.handle);
    show(sequence_of({keyed_clip()}));
    timeline().set_selected_clip_id("c");
    timeline().set_playhead(15);
  }

  GraphBackend& graph() { return globals.get<GraphBackend>(); }
  TimelineStore& timeline() { return globals.get<TimelineStore>(); }
  void show(const vp::Sequence& sequence) {
    vp::Project project;
    project.sequence = sequence;
    globals.get<EditorStore>().set_project(face_of(project));
  }
  // What the graph panel asks for while the graph is shown; the inner plot is
  // 200 x 100 pixels.
  void refresh(float width = 252.0F, float height = 120.0F) {
    graph().refresh(globals.get<EditorStore>().get_project().sequence, timeline().get_selected_clip_id(),
                    timeline().get_playhead(), width, height);
  }
  std::vector<int> dot_ticks() {
    std::vector<int> out;
    for (const QVariant& dot : graph().get_dots()->rows()) out.push_back(dot_tick(dot));
    return out;
  }
  int selected_dots() {
    int n = 0;
    for (const QVariant& dot : graph().get_dots()->rows()) n += dot_selected(dot) ? 1 : 0;
    return n;
  }
  // x of a tick and y of a value on the mapping of the drawn curve of
  // keyed_clip (ticks 10 to 30, values -1 to 11).
  static float x_at(double tick) { return 44.0F + static_cast<float>((tick - 10.0) / 20.0 * 200.0); }
  static float y_at(float value) { return 10.0F + (11.0F - value) / 12.0F * 100.0F; }

  GlobalHolder globals;
  testing::WorkerInbox inbox;
};

TEST_F(GraphHandlersTest, RefreshShowsTheChosenChannelOrFallsBack) {
  struct Case {
    const char* what;
    QString key;
    int component;
    QString clip;
    float width;
    float height;
    QString shown_key;
    int index;
    int dots;
    QStringList labels;
  };
  vp::Clip both = keyed_clip();
  both.kf_position = {row(10, 1.0F, 2.0F), row(40, 3.0F, 4.0F)};
  vp::Clip audio = keyed_clip();
  audio.id = "a";
  audio.kf_rotation = {};
  audio.kf_volume = {row(5, 1.0F), row(50, 0.5F)};
  vp::Sequence sequence = sequence_of({both});
  sequence.tracks = {sequence.tracks[0], sequence_of({audio}, vp::TrackKind::Audio).tracks[0]};
  show(sequence);
  const QStringList both_labels{"Position X", "Position Y", "Rotation"};
  const Case cases[] = {
      {"the asked channel", "rotation", 0, "c", 252, 120, "rotation", 2, 3, both_labels},
      {"second component", "position", 1, "c", 252, 120, "position", 1, 2, both_labels},
      {"an absent channel falls back to the first", "opacity", 0, "c", 252, 120, "position", 0, 2, both_labels},
      {"an audio clip's volume", "volume", 0, "a", 252, 120, "volume", 0, 2, {"Volume"}},
      {"smallest plot that draws", "rotation", 0, "c", 54, 22, "rotation", 2, 3, both_labels},
      {"too narrow", "rotation", 0, "c", 53, 120, "rotation", 2, 0, both_labels},
      {"too low", "rotation", 0, "c", 252, 21, "rotation", 2, 0, both_labels},
      {"no such clip", "rotation", 1, "gone", 252, 120, "", 0, 0, {}},
  };
  for (const Case& c : cases) {
    graph().set_channel(c.key, c.component);
    timeline().set_selected_clip_id(c.clip);
    refresh(c.width, c.height);
    EXPECT_EQ(graph().get_channel_key(), c.shown_key) << c.what;
    EXPECT_EQ(graph().get_channel_index(), c.index) << c.what;
    EXPECT_EQ(graph().get_channel_labels(), c.labels) << c.what;
    EXPECT_EQ(graph().get_channels()->count(), c.labels.size()) << c.what;
    const QVariantMap shown = graph().get_channels()->rows().value(c.index).toMap();
    EXPECT_EQ(shown.value(QStringLiteral("label")).toString(), c.labels.value(c.index)) << c.what;
    if (!c.labels.isEmpty()) {
      EXPECT_EQ(shown.value(QStringLiteral("key")).toString(), c.shown_key) << c.what;
    }
    EXPECT_EQ(graph().get_dots()->count(), c.dots) << c.what;
    EXPECT_EQ(graph().get_curve_path().isEmpty(), c.dots == 0) << c.what;
    EXPECT_EQ(graph().get_grid_top_label().isEmpty(), c.dots == 0) << c.what;
    EXPECT_EQ(graph().get_plot_width(), c.dots == 0 ? 0.0F : c.width) << c.what;
  }
  EXPECT_EQ(graph().get_channel_component(), 0);

  // With nothing drawn there is no mapping: selecting only records the tick,
  // and a press on a dot starts no drag.
  graph().select_dot(20);
  EXPECT_EQ(graph().get_selected_tick(), 20);
  EXPECT_EQ(graph().get_dots()->count(), 0);
  graph().drag_begin(20);
  graph().drag_move(x_at(25), y_at(5));
  graph().drag_end(true);
  graph().insert_at(100.0F, 50.0F);
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(GraphHandlersTest, SelectingADotShowsItsHandles) {
  refresh();
  EXPECT_FALSE(graph().get_handles_visible());
  EXPECT_EQ(selected_dots(), 0);
  EXPECT_TRUE(graph().get_playhead_in_range());
  EXPECT_EQ(graph().get_playhead_x(), x_at(15));

  graph().select_dot(20);
  EXPECT_EQ(graph().get_selected_tick(), 20);
  EXPECT_EQ(selected_dots(), 1);
  EXPECT_TRUE(graph().get_handles_visible());
  EXPECT_TRUE(graph().get_segment_selected());
  // Ease out: (1/3, 2/3) and (2/3, 1) of the segment from (20, 10) to (30, 0).
  EXPECT_NEAR(graph().get_handle_out_x(), x_at(20.0 + 10.0 / 3.0), 1e-3);
  EXPECT_NEAR(graph().get_handle_out_y(), y_at(10.0F - 20.0F / 3.0F), 1e-3);
  EXPECT_NEAR(graph().get_handle_in_x(), x_at(20.0 + 20.0 / 3.0), 1e-3);
  EXPECT_NEAR(graph().get_handle_in_y(), y_at(0.0F), 1e-3);
  EXPECT_EQ(graph().get_handle_out_path(), QStringLiteral("M 144.00 18.33 L 177.33 73.89"));
  EXPECT_TRUE(graph().get_handle_in_path().startsWith(QStringLiteral("M 244.00 101.67 L 210.67 ")));

  // A tick without a keyframe: nothing selected, no handles.
  graph().select_dot(25);
  EXPECT_EQ(graph().get_selected_tick(), 25);
  EXPECT_EQ(selected_dots(), 0);
  EXPECT_FALSE(graph().get_handles_visible());
  EXPECT_TRUE(graph().get_handle_out_path().isEmpty());
  EXPECT_FALSE(graph().get_segment_selected());

  // The last keyframe has no segment.
  graph().select_dot(30);
  EXPECT_EQ(selected_dots(), 1);
  EXPECT_FALSE(graph().get_handles_visible());
  EXPECT_FALSE(graph().get_segment_selected());
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(GraphHandlersTest, ToggleAndChannelChoiceDrawNothing) {
  refresh();
  const QString path = graph().get_curve_path();
  graph().toggle_visible();
  EXPECT_TRUE(graph().get_visible());
  graph().toggle_visible();
  EXPECT_FALSE(graph().get_visible());
  graph().set_channel("position", 1);
  EXPECT_EQ(graph().get_channel_key(), QStringLiteral("position"));
  EXPECT_EQ(graph().get_channel_component(), 1);
  EXPECT_EQ(graph().get_curve_path(), path);
  EXPECT_EQ(graph().get_channel_index(), 0);
}

TEST_F(GraphHandlersTest, ADotDragRedrawsLocallyAndCommitsOnce) {
  refresh();
  graph().select_dot(20);
  graph().drag_begin(20);
  EXPECT_EQ(graph().get_selected_tick(), 20);
  graph().drag_move(x_at(40), y_at(5.0F));
  EXPECT_EQ(dot_ticks(), (std::vector<int>{10, 29, 30}));
  EXPECT_NEAR(dot_value(graph().get_dots()->rows()[1]), 5.0F, 1e-4);
  EXPECT_EQ(graph().get_selected_tick(), 20);  // not moved until the commit

  // A project published meanwhile does not overwrite the drag's drawing.
  vp::Clip changed = keyed_clip();
  changed.kf_rotation = {row(10, 0.0F), row(20, 10.0F, 0.0F, 2), row(30, 0.0F), row(50, 3.0F)};
  show(sequence_of({changed}));
  refresh();
  EXPECT_EQ(dot_ticks(), (std::vector<int>{10, 29, 30}));

  graph().drag_move(x_at(26), y_at(4.0F));
  graph().drag_end(true);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  const auto* move = sent[0].get_if<msg::MoveParamKeyframe>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->clip, "c");
  EXPECT_EQ(move->param, models::ClipParam::rotation());
  EXPECT_EQ(move->from, 20);
  EXPECT_EQ(move->to, 26);
  ASSERT_NE(move->value.as_scalar(), nullptr);
  EXPECT_NEAR(*move->value.as_scalar(), 4.0F, 1e-4);
  EXPECT_EQ(move->easing, models::Easing::ease_out());
  EXPECT_FALSE(move->tangents);
  EXPECT_EQ(graph().get_selected_tick(), 26);

  // The drag is over: the next refresh draws the project again.
  refresh();
  EXPECT_EQ(dot_ticks(), (std::vector<int>{10, 20, 30, 50}));
  graph().drag_end(true);
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(GraphHandlersTest, ADotDragThatChangesNothingOrIsCancelledRedrawsTheProject) {
  struct Case {
    const char* what;
    bool move;
    bool commit;
  };
  const Case cases[] = {{"press and release", false, true}, {"cancelled after moves", true, false}};
  for (const Case& c : cases) {
    refresh();
    graph().select_dot(20);
    graph().drag_begin(20);
    if (c.move) {
      graph().drag_move(x_at(25), y_at(2.0F));
      EXPECT_EQ(dot_ticks(), (std::vector<int>{10, 25, 30})) << c.what;
    }
    graph().drag_end(c.commit);
    EXPECT_TRUE(inbox.drain().empty()) << c.what;
    EXPECT_EQ(dot_ticks(), (std::vector<int>{10, 20, 30})) << c.what;
    EXPECT_EQ(graph().get_selected_tick(), 20) << c.what;
    EXPECT_EQ(selected_dots(), 1) << c.what;
  }
  // Value only: a set in place at the start tick.
  graph().drag_begin(20);
  graph().drag_move(x_at(20), y_at(7.0F));
  graph().drag_end(true);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  const auto* set = sent[0].get_if<msg::SetParamKeyframe>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->tick, 20);
  EXPECT_NEAR(*set->value.as_scalar(), 7.0F, 1e-4);
}

TEST_F(GraphHandlersTest, DeletingDropsDragsAndClearsOnlyItsOwnSelection) {
  refresh();
  graph().select_dot(20);
  graph().drag_begin(20);
  graph().drag_move(x_at(25), y_at(2.0F));
  graph().delete_dot(10);
  EXPECT_EQ(graph().get_selected_tick(), 20);
  graph().drag_end(true);  // the drag is gone
  graph().delete_dot(20);
  EXPECT_EQ(graph().get_selected_tick(), -1);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 2U);
  const auto* first = sent[0].get_if<msg::RemoveParamKeyframe>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->clip, "c");
  EXPECT_EQ(first->tick, 10);
  EXPECT_EQ(first->param, models::ClipParam::rotation());
  EXPECT_EQ(sent[1].get_if<msg::RemoveParamKeyframe>()->tick, 20);

  // A handle drag is dropped too: its end neither commits nor redraws.
  graph().select_dot(20);
  graph().handle_drag_begin(0);
  graph().handle_drag_move(x_at(25), y_at(9.0F));
  const QString drawn = graph().get_curve_path();
  graph().delete_dot(30);
  graph().handle_drag_end(true);
  EXPECT_EQ(graph().get_curve_path(), drawn);
  sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_NE(sent[0].get_if<msg::RemoveParamKeyframe>(), nullptr);
}

TEST_F(GraphHandlersTest, PresetsGoToTheSelectedKeyframe) {
  refresh();
  graph().apply_preset(0);  // nothing selected
  EXPECT_TRUE(inbox.drain().empty());
  graph().select_dot(10);
  for (const int index : {0, 1, 2, 7, -1}) graph().apply_preset(index);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 5U);
  const std::uint32_t presets[] = {0, 1, 2, 2, 2};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto* preset = sent[i].get_if<msg::ApplyEasingPreset>();
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->preset, presets[i]) << i;
    EXPECT_EQ(preset->tick, 10);
    EXPECT_EQ(preset->clip, "c");
  }
  graph().set_channel("no_such_key", 0);
  graph().apply_preset(1);
  graph().delete_dot(10);
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(GraphHandlersTest, InsertSendsTheCurvesValueAndSelectsIt) {
  vp::Clip clip = keyed_clip();
  clip.kf_rotation = {};
  clip.kf_position = {row(10, 0.0F, 100.0F), row(30, 20.0F, 300.0F)};
  show(sequence_of({clip}));
  graph().set_channel("position", 1);
  refresh();
  ASSERT_EQ(graph().get_channel_component(), 1);
  for (const float y : {0.0F, 500.0F}) {
    graph().insert_at(x_at(14), y);
    auto sent = inbox.drain();
    ASSERT_EQ(sent.size(), 1U);
    const auto* set = sent[0].get_if<msg::SetParamKeyframe>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->tick, 14);
    EXPECT_EQ(set->param, models::ClipParam::position());
    EXPECT_EQ(set->value, models::ParamValue::vec2({4.0F, 140.0F}));
    EXPECT_EQ(set->easing, models::Easing::linear());
    EXPECT_FALSE(set->tangents);
    EXPECT_EQ(graph().get_selected_tick(), 14);
  }
}

TEST_F(GraphHandlersTest, AHandleDragCommitsABezierOrRedrawsTheProject) {
  refresh();
  graph().select_dot(10);
  const QString before = graph().get_curve_path();
  // The linear segment from (10, 0) to (20, 10): half its time, 0.8 of its rise.
  graph().handle_drag_begin(0);
  graph().handle_drag_move(x_at(15), y_at(8.0F));
  EXPECT_NE(graph().get_curve_path(), before);
  EXPECT_NEAR(graph().get_handle_out_x(), x_at(15), 1e-3);
  refresh();  // skipped while the handle is dragged
  EXPECT_NEAR(graph().get_handle_out_x(), x_at(15), 1e-3);
  graph().handle_drag_end(true);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  const auto* set = sent[0].get_if<msg::SetParamKeyframe>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->tick, 10);
  EXPECT_EQ(set->value, models::ParamValue::scalar(0.0F));
  ASSERT_TRUE(set->easing.is_bezier());
  const models::Easing::Points points = set->easing.points();
  EXPECT_NEAR(points[0], 0.5F, 1e-5);
  EXPECT_NEAR(points[1], 0.8F, 1e-5);
  EXPECT_EQ(points[2], 1.0F);
  EXPECT_EQ(points[3], 1.0F);

  struct Case {
    const char* what;
    bool move;
    bool commit;
  };
  const Case cases[] = {{"press and release", false, true}, {"cancelled after moves", true, false}};
  for (const Case& c : cases) {
    refresh();
    graph().handle_drag_begin(1);
    if (c.move) graph().handle_drag_move(x_at(12), y_at(9.0F));
    graph().handle_drag_end(c.commit);
    EXPECT_TRUE(inbox.drain().empty()) << c.what;
    EXPECT_EQ(graph().get_curve_path(), before) << c.what;
    EXPECT_NEAR(graph().get_handle_in_x(), x_at(20), 1e-3) << c.what;
  }
  // A hold or a last keyframe has no handles to drag.
  graph().select_dot(30);
  graph().handle_drag_begin(0);
  graph().handle_drag_move(x_at(12), y_at(9.0F));
  graph().handle_drag_end(true);
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(GraphHandlersTest, CommitNeedsAParameterReference) {
  vp::GraphEdit edit{.param_key = "rotation", .from_tick = 5, .to_tick = 5, .is_move = true};
  commit_graph_edit(*inbox.handle, "c", edit);
  edit.is_move = false;
  commit_graph_edit(*inbox.handle, "c", edit);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 2U);
  const auto* move = sent[0].get_if<msg::MoveParamKeyframe>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->from, 5);
  EXPECT_EQ(move->to, 5);
  EXPECT_NE(sent[1].get_if<msg::SetParamKeyframe>(), nullptr);

  core::log::Capture log;
  edit.param_key = "speed_ramp";
  commit_graph_edit(*inbox.handle, "c", edit);
  EXPECT_TRUE(inbox.drain().empty());
  EXPECT_EQ(log.count(core::log::Level::Error), 1U);
}

TEST_F(GraphHandlersTest, OtherThreadsReachNothing) {
  refresh();
  std::thread([this] {
    graph().invoke_toggle_visible();
    graph().invoke_select_dot(20);
    graph().invoke_delete_dot(20);
  }).join();
  EXPECT_FALSE(graph().get_visible());
  EXPECT_EQ(graph().get_selected_tick(), -1);
  EXPECT_TRUE(inbox.drain().empty());
}

}  // namespace
}  // namespace velmora::ui
