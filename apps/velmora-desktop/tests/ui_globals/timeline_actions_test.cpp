#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/timeline_actions.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {
namespace {

// The window's globals with recording handlers on the callbacks the timeline
// commands invoke, a sequence of a chosen length and a hand-driven clock.
class TimelineActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    actions.set_clock([this] { return now_ms; });
    holder.get<TimelineLib>().on_sequence_duration(
        [this](const Sequence&) { return RationalTime{.den = 1, .num = 24, .value = sequence_end}; });
    auto& transport = holder.get<TransportBackend>();
    transport.on_transport_play([this](int frame, int num, int den) {
      log.push_back("play " + std::to_string(frame) + " " + std::to_string(num) + "/" + std::to_string(den));
    });
    transport.on_transport_pause([this] { log.emplace_back("pause"); });
    transport.on_request_stop([this] { log.emplace_back("stop"); });
    transport.on_playback_tick([this](int start_frame, int start_ms, int now, int, int, int rate, int) {
      return start_frame + rate * (now - start_ms) / 10;  // one frame per 10 ms
    });
    auto& editor = holder.get<EditorStore>();
    editor.on_on_clips_deleted([this](const QStringList& ids) { log.push_back("delete " + join(ids)); });
    editor.on_on_clips_copied([this](const QStringList& ids) { log.push_back("copy " + join(ids)); });
    editor.on_on_clips_duplicated([this](const QStringList& ids) { log.push_back("duplicate " + join(ids)); });
    editor.on_on_clips_unlinked([this](const QStringList& ids) { log.push_back("unlink " + join(ids)); });
    editor.on_on_clip_split([this](const QString& id, int tick) {
      log.push_back("split " + id.toStdString() + " " + std::to_string(tick));
    });
    editor.on_on_clip_audio_extracted([this](const QString& id) { log.push_back("extract " + id.toStdString()); });
    editor.on_on_paste_at([this](int tick) { log.push_back("paste " + std::to_string(tick)); });
    editor.on_on_undo([this] { log.emplace_back("undo"); });
    editor.on_on_redo([this] { log.emplace_back("redo"); });
    auto& markers = holder.get<TimelineStore>();
    markers.on_on_marker_added([this](int tick, const QString& label, const QString& color) {
      log.push_back("marker " + std::to_string(tick) + " '" + label.toStdString() + "' '" + color.toStdString() + "'");
    });
    markers.on_on_marker_set([this](const QString& id, int tick, const QString& label, const QString& color) {
      log.push_back("set marker " + id.toStdString() + " " + std::to_string(tick) + " " + label.toStdString() + " " +
                    color.toStdString());
    });
    holder.get<InspectorBackend>().on_resolve_selection(
        [this](const Sequence&, const QString&, const QString& clip_id) {
          SelectedClipInfo info = resolved;
          info.found = resolved.found && clip_id == resolved.clip.id;
          return info;
        });
    holder.get<SelectionBackend>().on_has_link([this](const Sequence&, const QStringList&) { return linked; });
  }

  static std::string join(const QStringList& ids) { return ids.join(',').toStdString(); }

  void select(const QString& clip, const QString& track, const QStringList& ids) {
    store.apply_selection(SelectionUpdate{clip, track, ids});
  }
  // The resolver finds clip `id` on a track of `kind` spanning [start, start + duration).
  void clip_at(const QString& id, int start, int duration, int kind = 0, bool extract_audio = false) {
    resolved = SelectedClipInfo{};
    resolved.found = true;
    resolved.clip.id = id;
    resolved.clip.timeline_start.value = start;
    resolved.clip.span.duration.value = duration;
    resolved.clip.capabilities.extract_audio = extract_audio;
    resolved.track_kind = kind;
  }

  GlobalHolder holder;
  TimelineActions& actions = holder.get<TimelineActions>();
  TimelineStore& store = holder.get<TimelineStore>();
  TimelineViewState& view = holder.get<TimelineViewState>();
  std::int64_t now_ms = 1000;
  int sequence_end = 300;
  SelectedClipInfo resolved;
  bool linked = false;
  std::vector<std::string> log;
};

TEST_F(TimelineActionsTest, EmptySequenceDoesNotPlay) {
  sequence_end = 0;
  actions.play();
  actions.shuttle_forward();
  actions.shuttle_reverse();
  actions.toggle_play();
  EXPECT_FALSE(store.get_playing());
  EXPECT_EQ(store.get_play_rate(), 1);
  EXPECT_EQ(store.get_playhead(), 0);
  EXPECT_TRUE(log.empty());
  holder.get<TimelineLib>().on_sequence_duration(nullptr);  // no handler: end 0 as well
  EXPECT_EQ(actions.sequence_end_tick(), 0);
}

TEST_F(TimelineActionsTest, PlayStartsFromTheBoundWhenOutsideTheRange) {
  store.set_playhead(300);
  actions.play();
  EXPECT_EQ(store.get_playhead(), 0);
  EXPECT_TRUE(store.get_playing());
  EXPECT_EQ(actions.get_play_start_frame(), 0);
  EXPECT_EQ(actions.get_play_start_ms(), 1000);
  EXPECT_EQ(actions.get_play_last_frame(), 0);
  actions.pause();
  store.set_range_in(50);
  store.set_range_out(900);
  EXPECT_EQ(actions.play_end_bound(), 300);  // out-point beyond the end
  store.set_playhead(10);
  actions.play();
  EXPECT_EQ(store.get_playhead(), 50);
  EXPECT_EQ(log, (std::vector<std::string>{"play 0 1/1", "pause", "play 50 1/1"}));
}

TEST_F(TimelineActionsTest, ShuttleDoublesAndTurnsAround) {
  std::vector<int> rates;
  for (int i = 0; i < 4; ++i) {
    actions.shuttle_forward();
    rates.push_back(store.get_play_rate());
  }
  actions.shuttle_reverse();
  rates.push_back(store.get_play_rate());
  EXPECT_EQ(rates, (std::vector<int>{1, 2, 4, 8, -1}));
  EXPECT_EQ(store.get_play_rate_den(), 1);
  // Reverse from tick 0 starts at the end.
  EXPECT_EQ(store.get_playhead(), 300);
  EXPECT_EQ(log.back(), "play 300 -1/1");
}

TEST_F(TimelineActionsTest, TimerAdvancesStopsAndLoops) {
  store.set_playhead(280);
  actions.play();
  now_ms += 100;  // ten frames
  actions.playback_timer_tick();
  EXPECT_EQ(actions.get_play_next_frame(), 290);
  EXPECT_EQ(store.get_playhead(), 290);
  EXPECT_EQ(actions.get_play_last_frame(), 290);
  now_ms += 200;
  actions.playback_timer_tick();  // past the end, no loop
  EXPECT_EQ(store.get_playhead(), 300);
  EXPECT_EQ(log.back(), "stop");

  log.clear();
  store.set_range_in(100);
  store.set_range_out(200);
  store.set_loop_enabled(true);
  store.set_playhead(190);
  actions.play();
  now_ms += 150;
  actions.playback_timer_tick();
  EXPECT_EQ(store.get_playhead(), 100);  // back to the in-point
  EXPECT_EQ(log, (std::vector<std::string>{"play 190 1/1", "play 100 1/1"}));
}

TEST_F(TimelineActionsTest, TimerRestartsWhenSomeoneElseMovedThePlayhead) {
  actions.play();
  store.set_playhead(120);  // a seek during playback
  now_ms += 50;
  actions.playback_timer_tick();
  EXPECT_EQ(actions.get_play_start_frame(), 120);
  EXPECT_EQ(actions.get_play_start_ms(), 1050);
  EXPECT_EQ(log.back(), "play 120 1/1");
}

TEST_F(TimelineActionsTest, LoopWithInPointAtTheEndStopsInstead) {
  store.set_range_in(300);
  store.set_range_out(400);
  store.set_loop_enabled(true);
  store.set_playhead(295);
  actions.shuttle_forward();  // playhead before the end bound: stays
  now_ms += 100;
  actions.playback_timer_tick();
  EXPECT_EQ(store.get_playhead(), 300);
  EXPECT_EQ(log.back(), "stop");
}

TEST_F(TimelineActionsTest, RangeSeekAndStep) {
  store.set_playhead(0);
  actions.set_range_out();
  EXPECT_EQ(store.get_range_out(), -1);
  store.set_playhead(80);
  actions.set_range_in();
  store.set_playhead(40);
  actions.set_range_out();
  EXPECT_EQ(store.get_range_in(), -1);
  EXPECT_EQ(store.get_range_out(), 40);
  EXPECT_FALSE(actions.range_active());
  actions.clear_range();
  EXPECT_EQ(store.get_range_out(), -1);
  actions.seek_end();
  EXPECT_EQ(store.get_playhead(), 300);
  actions.step_playhead(10);
  EXPECT_EQ(store.get_playhead(), 300);
  store.set_playhead(2);
  actions.step_playhead(-5);
  EXPECT_EQ(store.get_playhead(), 0);
  actions.toggle_loop();
  EXPECT_TRUE(store.get_loop_enabled());
}

TEST_F(TimelineActionsTest, ZoomKeepsItsAnchorAndBounds) {
  view.set_viewport_width(500.0);
  store.set_zoom(40.0F);
  actions.zoom_in();
  EXPECT_NEAR(store.get_zoom(), 40.0F, 1e-4F);
  store.set_zoom(0.05F);
  actions.zoom_out();
  EXPECT_NEAR(store.get_zoom(), 0.05F, 1e-6F);

  // Playhead off screen: the tick under the centre keeps its x.
  store.set_zoom(2.0F);
  view.set_viewport_x(-1000.0);
  store.set_playhead(0);
  const double centre_tick = (250.0 + 1000.0) / 2.0;
  actions.set_zoom(4.0F);
  EXPECT_NEAR(centre_tick * store.get_zoom() + view.get_viewport_x(), 250.0, 1e-3);
  EXPECT_EQ(actions.get_anchored_viewport_x(), view.get_viewport_x());
  // Zooming far out near the start clamps the offset to 0.
  actions.set_zoom(0.05F);
  EXPECT_LE(view.get_viewport_x(), 0.0);
  EXPECT_EQ(view.get_viewport_x(), 0.0);

  sequence_end = 1000;
  view.set_viewport_width(1050.0);
  view.set_viewport_x(-50.0);
  actions.zoom_to_fit();
  EXPECT_FLOAT_EQ(store.get_zoom(), 1.0F);
  EXPECT_EQ(view.get_viewport_x(), 0.0);
  view.set_viewport_width(0.0);
  actions.zoom_to_fit();
  EXPECT_FLOAT_EQ(store.get_zoom(), 3.0F);
}

TEST_F(TimelineActionsTest, LaneHeightBySize) {
  const std::pair<int, double> cases[] = {{0, 45.0}, {1, 60.0}, {2, 80.0}, {5, 60.0}};
  for (const auto& [size, height] : cases) {
    store.set_lane_size(size);
    EXPECT_EQ(actions.track_lane_height(), height) << size;
  }
}

TEST_F(TimelineActionsTest, CommandsNeedAFocusedClip) {
  select("", "", {"4", "5"});
  actions.copy_selected();
  actions.duplicate_selected();
  actions.delete_selected();
  EXPECT_TRUE(log.empty());
  linked = true;
  actions.unlink_selected();  // acts on the listed ids alone
  actions.paste_at_playhead();
  actions.undo();
  actions.redo();
  EXPECT_EQ(log, (std::vector<std::string>{"unlink 4,5", "paste 0", "undo", "redo"}));

  log.clear();
  select("4", "2", {"4", "5"});
  actions.copy_selected();
  actions.duplicate_selected();
  actions.delete_selected();
  EXPECT_EQ(log, (std::vector<std::string>{"copy 4,5", "duplicate 4,5", "delete 4,5"}));
  EXPECT_TRUE(store.get_selected_clip_id().isEmpty());
  EXPECT_TRUE(store.get_selected_track_id().isEmpty());
  EXPECT_TRUE(store.get_selected_ids().isEmpty());
}

TEST_F(TimelineActionsTest, SplitOnlyInsideTheClip) {
  select("7", "1", {"7"});
  clip_at("7", 100, 50);
  const std::pair<int, bool> cases[] = {{100, false}, {101, true}, {149, true}, {150, false}};
  for (const auto& [tick, splits] : cases) {
    store.set_playhead(tick);
    EXPECT_EQ(actions.can_split(), splits) << tick;
    actions.split_at_playhead();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"split 7 101", "split 7 149"}));
}

TEST_F(TimelineActionsTest, ExtractAudioOnlyFromVideoClipsThatCan) {
  select("7", "1", {"7"});
  struct Case {
    int kind;
    bool capability;
    bool extracts;
  };
  const Case cases[] = {{0, true, true}, {1, true, false}, {2, true, false}, {0, false, false}};
  for (const auto& c : cases) {
    log.clear();
    clip_at("7", 0, 10, c.kind, c.capability);
    actions.extract_audio_selected();
    EXPECT_EQ(log.size(), c.extracts ? 1U : 0U) << c.kind << c.capability;
  }
}

TEST_F(TimelineActionsTest, MarkersAtThePlayheadAndByIdOnly) {
  store.set_playhead(42);
  actions.add_marker_at_playhead();
  actions.set_marker("", 5, "x", "y");
  actions.set_marker("m1", 5, "Intro", "#ff0000");
  EXPECT_EQ(log, (std::vector<std::string>{"marker 42 '' ''", "set marker m1 5 Intro #ff0000"}));
}

TEST_F(TimelineActionsTest, PruneAppliesOnlyWhatChanged) {
  auto& selection = holder.get<SelectionBackend>();
  SelectionUpdate answer{"4", "2", {"4", "6"}};
  int prunes = 0;
  selection.on_prune([&](const Sequence&, const QStringList&, const QString&) {
    ++prunes;
    return answer;
  });
  actions.prune_selection();  // nothing selected: no pruning
  EXPECT_EQ(prunes, 0);

  select("4", "2", {"4", "5", "6"});
  actions.prune_selection();
  EXPECT_EQ(store.get_selected_ids(), (QStringList{"4", "6"}));
  EXPECT_EQ(actions.get_pruned_selection(), answer);

  answer = SelectionUpdate{"4", "3", {"4", "6"}};  // only the track changed
  actions.prune_selection();
  EXPECT_EQ(store.get_selected_track_id(), QStringLiteral("3"));

  answer = SelectionUpdate{"4", "3", {"8", "9"}};  // same count, same clip and track: not applied
  actions.prune_selection();
  EXPECT_EQ(store.get_selected_ids(), (QStringList{"4", "6"}));

  select("", "", {"4"});  // ids without a focused clip still prune
  actions.prune_selection();
  EXPECT_EQ(prunes, 4);
}

}  // namespace
}  // namespace velmora::ui
