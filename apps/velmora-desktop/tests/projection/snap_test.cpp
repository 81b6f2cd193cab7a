#include "projection/snap.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "drag_rows.hpp"

namespace velmora::projection {

// Printed by the test failures.
static std::ostream& operator<<(std::ostream& out, const SnapResult& r) {
  return out << "{snap_tick " << r.snap_tick << ", start " << r.start << ", snapped " << r.snapped << "}";
}

static std::ostream& operator<<(std::ostream& out, const ClipDragResolution& r) {
  return out << "{" << r.track_id << " ins " << r.insert_tick << " dur " << r.duration << " start " << r.start
             << " snap " << r.snap_tick << " row " << r.track_index << " snapped " << r.snapped << " insert "
             << r.insert << " new " << r.new_track << " unchanged " << r.unchanged << " valid " << r.valid << "}";
}

namespace {

using testing::row_clip;
using testing::row_sequence;
using testing::row_track;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ComputeDragSnap, NearestAnchorWinsAndEarlierKeepsTies) {
  struct Case {
    const char* what;
    Sequence sequence;
    std::int32_t start, length, threshold, playhead;
    SnapResult want;
  };
  Clip beats = row_clip("o", 700, 20);
  beats.beat_ticks = std::vector<std::int32_t>{705, 500};
  const Case cases[] = {
      {"threshold 0 is snapping off", row_sequence({}), 2, 4, 0, 1, {2, 2, false}},
      {"negative threshold", row_sequence({}), 2, 4, -3, 1, {2, 2, false}},
      {"playhead nearer than tick 0", row_sequence({}), 2, 4, 5, 1, {1, 1, true}},
      {"playhead before an equally near marker", row_sequence({}, {12}), 10, 4, 5, 8, {8, 8, true}},
      {"end edge onto another clip's start",
       row_sequence({row_track("v", TrackKind::Video, {row_clip("d", 100, 50)}),
                     row_track("w", TrackKind::Video, {row_clip("o", 152, 200)})}),
       100,
       50,
       10,
       1000,
       {152, 102, true}},
      {"short span snaps by its start alone",
       row_sequence({row_track("w", TrackKind::Video, {row_clip("o", 26, 40)})}),
       20,
       5,
       3,
       1000,
       {20, 20, false}},
      {"span of twice the threshold snaps its end",
       row_sequence({row_track("w", TrackKind::Video, {row_clip("o", 26, 40)})}),
       20,
       6,
       3,
       1000,
       {26, 20, true}},
      {"own edges never attract",
       row_sequence({row_track("v", TrackKind::Video, {row_clip("d", 100, 50)})}),
       101,
       50,
       3,
       1000,
       {101, 101, false}},
      {"a linked partner is an ordinary anchor",
       row_sequence({row_track("v", TrackKind::Video, {row_clip("d", 100, 50, "L")}),
                     row_track("a", TrackKind::Audio, {row_clip("p", 100, 50, "L")})}),
       101,
       50,
       3,
       1000,
       {100, 100, true}},
      {"beat ticks attract",
       row_sequence({row_track("w", TrackKind::Video, {beats})}),
       498,
       4,
       3,
       1000,
       {500, 500, true}},
      {"sums saturate at the largest tick",
       row_sequence({row_track("w", TrackKind::Video, {row_clip("z", kMax - 1, 100)})}),
       kMax - 5,
       100,
       2,
       0,
       {kMax, kMax - 100, true}},
      {"proposed start far below zero",
       row_sequence({}),
       std::numeric_limits<std::int32_t>::min(),
       10,
       3,
       0,
       {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compute_drag_snap(c.sequence, "v", "d", c.start, c.length, c.threshold, c.playhead), c.want) << c.what;
  }
}

TEST(SpanIsFree, TouchingSpansAndExclusion) {
  const List<Clip> clips{row_clip("a", 0, 10), row_clip("b", 20, 10)};
  struct Case {
    std::int32_t start, length;
    std::optional<std::string_view> exclude;
    bool want;
  };
  const Case cases[] = {
      {10, 10, std::nullopt, true},
      {5, 10, std::nullopt, false},
      {25, 1, "b", true},
      {25, 1, "a", false},
      {30, kMax, std::nullopt, true},
      {-5, 5, std::nullopt, true},
      {kMax, kMax, std::nullopt, true},
  };
  for (const Case& c : cases) EXPECT_EQ(span_is_free(clips, c.start, c.length, c.exclude), c.want) << c.start;
  EXPECT_TRUE(span_is_free({}, 0, 100));
}

TEST(IsMainTrack, OnlyTheFirstFlaggedRowCounts) {
  const Sequence s = row_sequence({row_track("x", TrackKind::Video, {}), row_track("m1", TrackKind::Video, {}, true),
                                   row_track("m2", TrackKind::Video, {}, true)});
  EXPECT_TRUE(is_main_track(s.tracks, "m1"));
  EXPECT_FALSE(is_main_track(s.tracks, "m2"));
  EXPECT_FALSE(is_main_track(s.tracks, "x"));
  EXPECT_FALSE(is_main_track({}, "m1"));
}

TEST(ResolveInsertion, MidpointRuleWithTheDraggedClipLeaving) {
  const List<Clip> main{row_clip("a", 0, 100), row_clip("b", 100, 50), row_clip("c", 150, 150)};
  struct Case {
    const char* what;
    List<Clip> clips;
    std::optional<std::string_view> exclude;
    std::int32_t proposed;
    Insertion want;
  };
  const Case cases[] = {
      {"dropped from elsewhere between b and c", main, std::nullopt, 130, {150, 150, false}},
      {"dropped near the start", main, std::nullopt, 20, {0, 0, false}},
      {"own index: unchanged", main, "b", 200, {100, 100, true}},
      {"past the last midpoint", main, "b", 240, {300, 250, false}},
      {"moved to the front", main, "b", 0, {0, 0, false}},
      {"first clip moved to the end", main, "a", 500, {300, 200, false}},
      {"only the dragged clip", List<Clip>{row_clip("b", 100, 50)}, "b", 7, {100, 0, true}},
      {"no clip model", {}, std::nullopt, 50, {0, 0, false}},
      {"rows out of order are sorted",
       List<Clip>{row_clip("c", 150, 150), row_clip("a", 0, 100)},
       std::nullopt,
       60,
       {150, 150, false}},
      {"clip at the largest tick", List<Clip>{row_clip("z", kMax - 4, 100)}, std::nullopt, kMax, {kMax, kMax, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_insertion(c.clips, c.exclude, c.proposed), c.want) << c.what;
}

// Row 0 video: a [0,50), b [60,100); row 1 main video: m1, m2, m3; row 2 audio;
// row 3 locked video; row 4 text with t [30,40).
Sequence drag_sequence(bool main_locked = false) {
  return row_sequence({
      row_track("v1", TrackKind::Video, {row_clip("a", 0, 50), row_clip("b", 60, 40)}),
      row_track("v2", TrackKind::Video, {row_clip("m1", 0, 100), row_clip("m2", 100, 50), row_clip("m3", 150, 150)},
                true, main_locked),
      row_track("au", TrackKind::Audio, {row_clip("s", 0, 40)}),
      row_track("lk", TrackKind::Video, {}, false, true),
      row_track("tx", TrackKind::Text, {row_clip("t", 30, 10)}),
  });
}

TEST(ResolveClipDrag, TargetsSnappingAndInsertion) {
  struct Case {
    const char* what;
    Sequence sequence;
    const char* track;
    const char* clip;
    std::int32_t delta, row, playhead, threshold;
    bool magnet;
    ClipDragResolution want;
  };
  const Sequence s = drag_sequence();
  // b [200,204) and c [215,230): a marker at 212 would push b into c.
  const Sequence tight =
      row_sequence({row_track("v", TrackKind::Video, {row_clip("b", 200, 4), row_clip("c", 215, 15)})}, {212});
  const Case cases[] = {
      {"own place", s, "v1", "a", 0, 0, 1000, 3, false, {"v1", 0, 50, 0, 0, 0, true, false, false, true, true}},
      {"onto another kind of row",
       s,
       "v1",
       "a",
       200,
       2,
       1000,
       3,
       false,
       {"", 0, 50, 200, 200, 2, false, false, true, false, true}},
      {"onto a locked row",
       s,
       "v1",
       "a",
       200,
       3,
       1000,
       3,
       false,
       {"", 0, 50, 200, 200, 3, false, false, true, false, true}},
      {"above the first row",
       s,
       "v1",
       "a",
       200,
       -2,
       1000,
       3,
       false,
       {"", 0, 50, 200, 200, 0, false, false, true, false, true}},
      {"below the last row",
       s,
       "v1",
       "a",
       200,
       9,
       1000,
       3,
       false,
       {"", 0, 50, 200, 200, 5, false, false, true, false, true}},
      {"never before tick 0",
       s,
       "tx",
       "t",
       -50,
       4,
       1000,
       3,
       false,
       {"tx", 0, 10, 0, 0, 4, true, false, false, false, true}},
      {"a snap into an overlap falls back to the unsnapped place",
       tight,
       "v",
       "b",
       10,
       0,
       1000,
       5,
       false,
       {"v", 0, 4, 210, 0, 0, false, false, false, false, true}},
      {"magnet inserts among the main track's clips",
       s,
       "v1",
       "a",
       130,
       1,
       1000,
       3,
       true,
       {"v2", 150, 50, 150, 0, 1, false, true, false, false, true}},
      {"magnet move to its own index",
       s,
       "v2",
       "m2",
       100,
       1,
       1000,
       3,
       true,
       {"v2", 100, 50, 100, 0, 1, false, true, false, true, true}},
      {"a locked main track is not inserted into",
       drag_sequence(true),
       "v1",
       "a",
       130,
       1,
       1000,
       3,
       true,
       {"", 0, 50, 130, 130, 1, false, false, true, false, true}},
      {"audio is never inserted into the main track",
       s,
       "au",
       "s",
       500,
       1,
       1000,
       3,
       true,
       {"", 0, 40, 500, 500, 1, false, false, true, false, true}},
      {"missing clip", s, "v1", "m1", 0, 0, 0, 3, false, {}},
      {"delta at the largest tick saturates",
       s,
       "v1",
       "b",
       kMax,
       0,
       0,
       0,
       false,
       {"v1", 0, 40, kMax, kMax, 0, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_clip_drag(c.sequence, c.track, c.clip, c.delta, c.row, c.playhead, c.threshold, c.magnet), c.want)
        << c.what;
  }
}

// Row 0 video: p [0,50), c [60,100) (head room 5, linked L), n [120,200) (no
// head room); row 1 audio: ca [60,100) linked L with tail room 8; row 2 main:
// m1 [0,100) tail room 500, m2 [100,200), z [300,300); row 3: f near the limit.
Sequence trim_sequence() {
  return row_sequence({
      row_track("v", TrackKind::Video,
                {row_clip("p", 0, 50), row_clip("c", 60, 40, "L", 5, 1000), row_clip("n", 120, 80, "", 0)}),
      row_track("a", TrackKind::Audio, {row_clip("ca", 60, 40, "L", 536870911, 8)}),
      row_track("m", TrackKind::Video,
                {row_clip("m1", 0, 100, "", 0, 500), row_clip("m2", 100, 100), row_clip("z", 300, 0, "", 0)}, true),
      row_track("far", TrackKind::Video, {row_clip("f", kMax - 10, 10)}),
  });
}

TEST(ResolveClipTrim, RangeSnapAndLinkedPartners) {
  struct Case {
    const char* what;
    const char* track;
    const char* clip;
    bool start_edge;
    std::int32_t delta, playhead, threshold;
    bool linked, magnet;
    ClipTrimResolution want;
  };
  const Color audio = trim_sequence().tracks[1].color;
  const Case cases[] = {
      {"missing clip", "v", "ca", true, 0, 0, 0, false, false, ClipTrimResolution::invalid},
      {"start stops at the head room", "v", "c", true, -20, 0, 0, false, false, {{}, 45, 55, 0, false, false, true}},
      {"no head room: cannot extend left",
       "v",
       "n",
       true,
       -10,
       0,
       0,
       false,
       false,
       {{}, 80, 120, 0, false, true, true}},
      {"never shorter than one tick", "v", "c", false, -100, 0, 0, false, false, {{}, 1, 60, 0, false, false, true}},
      {"start never before tick 0", "v", "p", true, -10, 0, 0, false, false, {{}, 50, 0, 0, false, true, true}},
      {"end stops at the next clip", "v", "c", false, 50, 0, 0, false, false, {{}, 60, 60, 0, false, false, true}},
      {"linked partner with less tail room limits both",
       "v",
       "c",
       false,
       50,
       0,
       0,
       true,
       false,
       {List<GroupGhost>{{.color = audio, .duration = 48, .row = 1, .start = 60}}, 48, 60, 0, false, false, true}},
      {"linked start trim moves the partner's start",
       "v",
       "c",
       true,
       -3,
       0,
       0,
       true,
       false,
       {List<GroupGhost>{{.color = audio, .duration = 43, .row = 1, .start = 57}}, 43, 57, 0, false, false, true}},
      {"magnet frees the main track's clips",
       "m",
       "m1",
       false,
       50,
       0,
       0,
       false,
       true,
       {{}, 150, 0, 0, false, false, true}},
      {"off the magnet the neighbour stops it",
       "m",
       "m1",
       false,
       50,
       0,
       0,
       false,
       false,
       {{}, 100, 0, 0, false, true, true}},
      {"edge snaps to the playhead", "v", "c", false, 7, 108, 3, false, false, {{}, 48, 60, 108, true, false, true}},
      {"clamped off the anchor is not snapped",
       "v",
       "c",
       false,
       7,
       110,
       3,
       true,
       false,
       {List<GroupGhost>{{.color = audio, .duration = 48, .row = 1, .start = 60}}, 48, 60, 0, false, false, true}},
      {"zero length clip: empty range is refused", "m", "z", true, -5, 0, 0, false, false, ClipTrimResolution::invalid},
      {"clip past the no-neighbour limit is refused", "far", "f", false, kMax, 0, 3, false, false,
       ClipTrimResolution::invalid},
      {"start edge with the largest negative delta",
       "v",
       "n",
       true,
       std::numeric_limits<std::int32_t>::min(),
       0,
       0,
       false,
       false,
       {{}, 80, 120, 0, false, true, true}},
  };
  const Sequence s = trim_sequence();
  for (const Case& c : cases) {
    const ClipTrimResolution got =
        resolve_clip_trim(s, c.track, c.clip, c.start_edge, c.delta, c.playhead, c.threshold, c.linked, c.magnet);
    EXPECT_EQ(got, c.want) << c.what << ": start " << got.new_start << " duration " << got.new_duration << " snap "
                           << got.snap_tick << " snapped " << got.snapped << " ghosts " << got.ghosts.size();
  }
}

TEST(TrimContext, NeighboursOnTheSameTrack) {
  const Sequence s = trim_sequence();
  EXPECT_EQ(
      trim_context(s, "v", "c"),
      (TrimContext{.start = 60, .duration = 40, .head_room = 5, .tail_room = 1000, .prev_end = 50, .next_start = 120}));
  EXPECT_EQ(trim_context(s, "a", "ca")->next_start, TrimContext::kNoNextStart);
  EXPECT_EQ(trim_context(s, "a", "ca")->prev_end, 0);
  EXPECT_FALSE(trim_context(s, "v", "ca"));
  EXPECT_FALSE(trim_context(s, "nope", "c"));
}

TEST(ResolveLibraryDrop, TargetsFallbackAndInsertion) {
  struct Case {
    const char* what;
    Sequence sequence;
    TrackKind kind;
    std::int32_t length, start, row, playhead, threshold;
    bool magnet;
    LibraryDropResolution want;
  };
  const auto make = [](bool main_empty) {
    return row_sequence({
        row_track("t", TrackKind::Text, {}),
        row_track(
            "main", TrackKind::Video,
            main_empty ? std::vector<Clip>{} : std::vector<Clip>{row_clip("m1", 0, 100), row_clip("m2", 100, 100)},
            true),
        row_track("au", TrackKind::Audio, {}),
    });
  };
  const Sequence busy = make(false);
  const Case cases[] = {
      {"video below the last row, main track busy",
       busy,
       TrackKind::Video,
       10,
       500,
       5,
       1000,
       3,
       false,
       {"", 0, 500, 0, 5, false, false}},
      {"video below the last row lands on an empty main track",
       make(true),
       TrackKind::Video,
       10,
       500,
       5,
       1000,
       3,
       false,
       {"main", 0, 500, 0, 1, false, false}},
      {"audio over a video row", busy, TrackKind::Audio, 10, 500, 1, 1000, 3, false, {"", 0, 500, 0, 1, false, false}},
      {"magnet inserts before the clip whose midpoint is later",
       busy,
       TrackKind::Video,
       10,
       130,
       1,
       1000,
       3,
       true,
       {"main", 100, 100, 0, 1, false, true}},
      {"end snapping to tick 0 would start before it",
       busy,
       TrackKind::Text,
       10,
       -12,
       0,
       1000,
       3,
       false,
       {"t", 0, 0, 0, 0, false, false}},
      {"snaps to a clip's end",
       busy,
       TrackKind::Audio,
       10,
       198,
       2,
       1000,
       3,
       false,
       {"au", 0, 200, 200, 2, true, false}},
      {"text never falls back to the main track",
       make(true),
       TrackKind::Text,
       10,
       500,
       7,
       1000,
       3,
       false,
       {"", 0, 500, 0, 7, false, false}},
  };
  for (const Case& c : cases) {
    const LibraryDropResolution got =
        resolve_library_drop(c.sequence, c.kind, c.length, c.start, c.row, c.playhead, c.threshold, c.magnet);
    EXPECT_EQ(got, c.want) << c.what << ": " << got.track_id << " start " << got.start << " row " << got.track_index;
  }
}

TEST(ResolveTransitionJunction, NearestGaplessCut) {
  const std::vector<Clip> cut_row{row_clip("a", 0, 100), row_clip("b", 100, 100), row_clip("c", 201, 99)};
  const Sequence s = row_sequence({
      row_track("v", TrackKind::Video, cut_row),
      row_track("au", TrackKind::Audio, cut_row),
      row_track("lk", TrackKind::Video, cut_row, false, true),
      row_track("tx", TrackKind::Text, {row_clip("x", 0, 50), row_clip("y", 50, 10), row_clip("z", 60, 40)}),
      row_track("mixed", TrackKind::Sticker, {row_clip("q", 100, 100), row_clip("p", 0, 100)}),
  });
  struct Case {
    const char* what;
    std::int32_t tick, row, threshold;
    TransitionJunctionResolution want;
  };
  const Case cases[] = {
      {"near the cut", 104, 0, 5, {"a", 100, 0, true}},
      {"a gap is no cut", 200, 0, 5, {"", 0, 0, false}},
      {"audio rows take no transition", 104, 1, 5, {"", 0, 1, false}},
      {"locked rows take no transition", 104, 2, 5, {"", 0, 2, false}},
      {"two equally near cuts: the earlier", 55, 3, 5, {"x", 50, 3, true}},
      {"snapping off", 100, 0, 0, {"", 0, 0, false}},
      {"row above the first", 100, -1, 5, {"", 0, -1, false}},
      {"row below the last", 100, 9, 5, {"", 0, 9, false}},
      {"rows out of start order", 98, 4, 5, {"p", 100, 4, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_transition_junction(s, c.tick, c.row, c.threshold), c.want) << c.what;
}

}  // namespace
}  // namespace velmora::projection
