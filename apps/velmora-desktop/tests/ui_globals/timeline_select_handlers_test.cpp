// The timeline's drag and selection callbacks answer from the interaction
// logic with the UI's arguments in their order; nothing reaches a worker.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "wiring/timeline_select_handlers.hpp"

namespace velmora::ui {
namespace {

namespace p = projection;

p::Clip select_clip_row(const char* id, std::int32_t start, std::int32_t duration, const char* link = "") {
  p::Clip clip;
  clip.id = id;
  clip.link = link;
  clip.span.start.value = start;
  clip.span.duration.value = duration;
  return clip;
}

p::Track select_track(const char* id, p::TrackKind kind, std::vector<p::Clip> clips) {
  p::Track track;
  track.id = id;
  track.kind = kind;
  track.color = {.r = 10, .g = 20, .b = 30, .a = 255};
  track.clips = std::move(clips);
  return track;
}

// Row 0 (video "10"): clips 1 [0, 90) linked "L" and 2 [90, 150), a cut at
// 90. Row 1 (audio "11"): clip 3 [0, 90) linked "L". Row 2 (video "12"): clip
// 4 [300, 360) with 100 ticks of room at its end. A marker at 200.
Sequence select_sequence() {
  p::Clip four = select_clip_row("4", 300, 60);
  four.tail_room = 100;
  p::Sequence sequence;
  sequence.tracks = p::List<p::Track>(
      {select_track("10", p::TrackKind::Video, {select_clip_row("1", 0, 90, "L"), select_clip_row("2", 90, 60)}),
       select_track("11", p::TrackKind::Audio, {select_clip_row("3", 0, 90, "L")}),
       select_track("12", p::TrackKind::Video, {four})});
  sequence.markers = p::List<p::TimelineMarker>({p::TimelineMarker{.tick = 200}});
  return face_of(sequence);
}

QVariantMap map_of(const QVariant& value) { return value.toMap(); }

class TimelineSelectHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_timeline_select_handlers(globals);
  }
  GlobalHolder globals;
  Sequence sequence = select_sequence();
};

TEST_F(TimelineSelectHandlersTest, DragQuestionsAreAnswered) {
  auto& drag = globals.get<DragBackend>();
  struct Row {
    const char* name;
    std::function<QVariant()> ask;
    QVariantMap expected;  // the fields compared
  };
  const std::vector<Row> rows{
      {"snap: clip 4's start 3 ticks from clip 2's end",
       [&] { return drag.snap_clip_start(sequence, "12", "4", 147, 60, 5, 1000); },
       {{"snap_tick", 150}, {"start", 150}, {"snapped", true}}},
      {"snap: threshold 0 leaves the start",
       [&] { return drag.snap_clip_start(sequence, "12", "4", 147, 60, 0, 1000); },
       {{"snap_tick", 147}, {"start", 147}, {"snapped", false}}},
      {"snap: the playhead attracts",
       [&] { return drag.snap_clip_start(sequence, "12", "4", 998, 60, 5, 1000); },
       {{"snap_tick", 1000}, {"start", 1000}, {"snapped", true}}},
      {"clip drag along its row snaps to the cut",
       [&] { return drag.resolve_clip_drag(sequence, "12", "4", -148, 2, 1000, 5, false); },
       {{"track_id", "12"},
        {"start", 150},
        {"snap_tick", 150},
        {"snapped", true},
        {"duration", 60},
        {"track_index", 2},
        {"new_track", false},
        {"unchanged", false},
        {"valid", true}}},
      {"clip drag onto a row of another kind wants a new track",
       [&] { return drag.resolve_clip_drag(sequence, "12", "4", 100, 1, 1000, 0, false); },
       {{"track_id", ""}, {"start", 400}, {"new_track", true}, {"valid", true}}},
      {"clip drag of a clip no track holds",
       [&] { return drag.resolve_clip_drag(sequence, "12", "99", 10, 2, 0, 5, false); },
       {{"valid", false}, {"unchanged", true}}},
      {"library drop on a free video row",
       [&] { return drag.resolve_library_drop(sequence, 0, 30, 400, 2, 1000, 0, false); },
       {{"track_id", "12"}, {"start", 400}, {"track_index", 2}, {"insert", false}, {"snapped", false}}},
      {"library drop of audio onto a video row finds no track",
       [&] { return drag.resolve_library_drop(sequence, 1, 30, 400, 2, 1000, 0, false); },
       {{"track_id", ""}, {"track_index", 2}}},
      {"transition junction at the cut",
       [&] { return drag.resolve_transition_junction(sequence, 92, 0, 5); },
       {{"clip_id", "1"}, {"tick", 90}, {"row", 0}, {"found", true}}},
      {"no cut within reach",
       [&] { return drag.resolve_transition_junction(sequence, 120, 0, 5); },
       {{"found", false}, {"row", 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QVariantMap answer = map_of(row.ask());
    for (auto it = row.expected.begin(); it != row.expected.end(); ++it) {
      EXPECT_EQ(answer.value(it.key()), it.value()) << it.key().toStdString();
    }
  }
}

TEST_F(TimelineSelectHandlersTest, TrimsComeBackAsTheTrimRecord) {
  auto& drag = globals.get<DragBackend>();
  const ClipTrimResolution end = drag.resolve_clip_trim(sequence, "12", "4", false, 10, 1000, 0, false, false);
  EXPECT_TRUE(end.valid);
  EXPECT_EQ(end.new_start, 300);
  EXPECT_EQ(end.new_duration, 70);
  EXPECT_FALSE(end.unchanged);
  const ClipTrimResolution start = drag.resolve_clip_trim(sequence, "12", "4", true, 10, 1000, 0, false, false);
  EXPECT_EQ(start.new_start, 310);
  EXPECT_EQ(start.new_duration, 50);
  // Linked: clip 1's end moves its partner 3 along; one ghost on row 1.
  const ClipTrimResolution linked = drag.resolve_clip_trim(sequence, "10", "1", false, -30, 1000, 0, true, false);
  EXPECT_EQ(linked.new_duration, 60);
  ASSERT_EQ(linked.ghosts.size(), 1);
  const QVariantMap ghost = linked.ghosts.front().toMap();
  EXPECT_EQ(ghost.value("row"), 1);
  EXPECT_EQ(ghost.value("duration"), 60);
  EXPECT_EQ(ghost.value("color").value<QColor>(), QColor(10, 20, 30));
  EXPECT_EQ(drag.resolve_clip_trim(sequence, "12", "99", true, 10, 0, 0, false, false), ClipTrimResolution::invalid());
}

TEST_F(TimelineSelectHandlersTest, GroupDragsMoveEverySelectedClip) {
  auto& drag = globals.get<DragBackend>();
  const QVariantMap group = map_of(drag.resolve_group_drag(sequence, {"1", "3"}, "10", "1", 500, 0, 1000, 0));
  EXPECT_TRUE(group.value("valid").toBool());
  EXPECT_EQ(group.value("delta"), 500);
  EXPECT_EQ(group.value("row_delta"), 0);
  QStringList moved;
  for (const QVariant& move : group.value("moves").toList()) {
    const QVariantMap m = move.toMap();
    moved.push_back(m.value("clip_id").toString() + "@" + m.value("track_id").toString() + ":" +
                    QString::number(m.value("start").toInt()));
  }
  EXPECT_EQ(moved, (QStringList{"1@10:500", "3@11:500"}));
  EXPECT_FALSE(map_of(drag.resolve_group_drag(sequence, {"1", "3"}, "12", "4", 5, 2, 0, 0)).value("valid").toBool());

  const QVariantList ghosts = drag.group_floaters(sequence, {"4"});
  ASSERT_EQ(ghosts.size(), 1);
  EXPECT_EQ(ghosts.front().toMap().value("start"), 300);
  EXPECT_EQ(ghosts.front().toMap().value("row"), 2);
  EXPECT_TRUE(drag.group_floaters(sequence, {}).isEmpty());
}

TEST_F(TimelineSelectHandlersTest, SelectionQuestionsAreAnswered) {
  auto& selection = globals.get<SelectionBackend>();
  struct Row {
    const char* name;
    std::function<SelectionUpdate()> ask;
    SelectionUpdate expected;
  };
  const std::vector<Row> rows{
      {"click with linking selects the link group",
       [&] { return selection.select_clip(sequence, "10", "1", true); },
       {"1", "10", {"1", "3"}}},
      {"click without linking selects the clip",
       [&] { return selection.select_clip(sequence, "10", "1", false); },
       {"1", "10", {"1"}}},
      {"click on a clip no track holds",
       [&] { return selection.select_clip(sequence, "12", "9", true); },
       {"9", "12", {"9"}}},
      {"modifier-click appends the group",
       [&] { return selection.toggle_clip(sequence, {"4"}, "10", "1", true); },
       {"1", "10", {"4", "1", "3"}}},
      {"modifier-click on a selected clip removes its group",
       [&] {
         return selection.toggle_clip(sequence, {"4", "1", "3"}, "11", "3", true);
       },
       {"4", "12", {"4"}}},
      {"marquee over row 0 up to tick 100",
       [&] { return selection.resolve_marquee(sequence, 0, 100, -0.5, 0.5, false); },
       {"1", "10", {"1", "2"}}},
      {"marquee with linking brings the partner",
       [&] { return selection.resolve_marquee(sequence, 0, 100, -0.5, 0.5, true); },
       {"1", "10", {"1", "3", "2"}}},
      {"marquee only touching clip 4's end",
       [&] { return selection.resolve_marquee(sequence, 360, 400, 2, 3, true); },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SelectionUpdate update = row.ask();
    EXPECT_EQ(update.clip_id, row.expected.clip_id);
    EXPECT_EQ(update.track_id, row.expected.track_id);
    EXPECT_EQ(update.ids, row.expected.ids);
  }
  EXPECT_FALSE(selection.contains({}, "1"));
  EXPECT_TRUE(selection.contains({"4", "1"}, "1"));
  EXPECT_FALSE(selection.contains({"4", "1"}, "2"));
}

}  // namespace
}  // namespace velmora::ui
