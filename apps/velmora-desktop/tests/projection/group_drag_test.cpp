#include "projection/group_drag.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "drag_rows.hpp"

namespace velmora::projection {
namespace {

using testing::row_clip;
using testing::row_sequence;
using testing::row_track;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Row 0 video: A [10,20), B [40,50), X [95,115); row 1 video: C [10,20); row 2
// audio: D [10,20); row 3 locked video; row 4 video: Y [0,200).
Sequence group_sequence() {
  return row_sequence({
      row_track("v0", TrackKind::Video, {row_clip("A", 10, 10), row_clip("B", 40, 10), row_clip("X", 95, 20)}),
      row_track("v1", TrackKind::Video, {row_clip("C", 10, 10)}),
      row_track("au", TrackKind::Audio, {row_clip("D", 10, 10)}),
      row_track("lk", TrackKind::Video, {}, false, true),
      row_track("v4", TrackKind::Video, {row_clip("Y", 0, 200)}),
  });
}

struct Moved {
  const char* clip;
  const char* track;
  std::int32_t start;
};

struct GroupCase {
  const char* what;
  std::vector<Text> selected;
  const char* track;
  const char* clip;
  std::int32_t delta, row, playhead, threshold;
  bool valid;
  std::int32_t want_delta, want_rows, want_snap;
  std::vector<Moved> moves;
};

TEST(ResolveGroupDrag, CandidatesFallbacksAndRefusals) {
  const GroupCase cases[] = {
      {"anchor not selected", {"A", "B"}, "v1", "C", 5, 1, 0, 0, false, 0, 0, 0, {}},
      {"anchor not in the sequence", {"A", "Q"}, "v0", "Q", 5, 0, 0, 0, false, 0, 0, 0, {}},
      {"anchor named with the wrong track", {"A", "B"}, "v1", "A", 5, 0, 0, 0, false, 0, 0, 0, {}},
      {"stops with the earliest at tick 0",
       {"B", "A"},
       "v0",
       "A",
       -25,
       0,
       0,
       0,
       true,
       -10,
       0,
       0,
       {{"A", "v0", 0}, {"B", "v0", 30}}},
      {"mixed kinds only move sideways",
       {"A", "D"},
       "v0",
       "A",
       5,
       1,
       0,
       0,
       true,
       5,
       0,
       0,
       {{"A", "v0", 15}, {"D", "au", 15}}},
      {"onto a row of another kind: same move without the row change",
       {"A", "B"},
       "v0",
       "A",
       2,
       2,
       0,
       0,
       true,
       2,
       0,
       0,
       {{"A", "v0", 12}, {"B", "v0", 42}}},
      {"onto a locked row", {"A", "B"}, "v0", "A", 2, 3, 0, 0, true, 2, 0, 0, {{"A", "v0", 12}, {"B", "v0", 42}}},
      {"below the last row", {"A", "B"}, "v0", "A", 2, 9, 0, 0, true, 2, 0, 0, {{"A", "v0", 12}, {"B", "v0", 42}}},
      {"row change that fits", {"A"}, "v0", "A", 50, 1, 0, 0, true, 50, 1, 0, {{"A", "v1", 60}}},
      {"snap into an overlap falls back to the unsnapped move",
       {"A", "B"},
       "v0",
       "A",
       42,
       0,
       66,
       5,
       true,
       42,
       0,
       0,
       {{"A", "v0", 52}, {"B", "v0", 82}}},
      {"snaps the anchor to the playhead",
       {"A", "B"},
       "v0",
       "A",
       3,
       0,
       15,
       3,
       true,
       5,
       0,
       15,
       {{"A", "v0", 15}, {"B", "v0", 45}}},
      {"threshold 0 never snaps",
       {"A", "B"},
       "v0",
       "A",
       3,
       0,
       15,
       0,
       true,
       3,
       0,
       0,
       {{"A", "v0", 13}, {"B", "v0", 43}}},
      {"every candidate blocked", {"A", "B"}, "v0", "A", 50, 4, 0, 0, false, 0, 0, 0, {}},
      {"rows far out of range fall back",
       {"A", "B"},
       "v0",
       "A",
       1,
       kMin,
       0,
       0,
       true,
       1,
       0,
       0,
       {{"A", "v0", 11}, {"B", "v0", 41}}},
      {"rows far out of range, other side",
       {"A", "B"},
       "v0",
       "A",
       1,
       kMax,
       0,
       0,
       true,
       1,
       0,
       0,
       {{"A", "v0", 11}, {"B", "v0", 41}}},
  };
  const Sequence s = group_sequence();
  for (const GroupCase& c : cases) {
    const GroupDragResolution got =
        resolve_group_drag(s, c.selected, c.track, c.clip, c.delta, c.row, c.playhead, c.threshold);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(got.valid, c.valid);
    EXPECT_EQ(got.delta, c.want_delta);
    EXPECT_EQ(got.row_delta, c.want_rows);
    EXPECT_EQ(got.snap_tick, c.want_snap);
    EXPECT_EQ(got.snapped, c.want_snap != 0);
    EXPECT_EQ(got.unchanged, c.want_delta == 0 && c.want_rows == 0);
    ASSERT_EQ(got.moves.size(), c.moves.size());
    ASSERT_EQ(got.ghosts.size(), c.moves.size());
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      EXPECT_EQ(got.moves[i],
                (ClipMove{.clip_id = c.moves[i].clip, .track_id = c.moves[i].track, .start = c.moves[i].start}));
      EXPECT_EQ(got.ghosts[i].start, c.moves[i].start);
      EXPECT_EQ(got.ghosts[i].duration, 10);
      EXPECT_EQ(got.ghosts[i].row, c.want_rows + (c.moves[i].track == std::string_view("au") ? 2 : 0) +
                                       (std::string_view(c.moves[i].clip) == "C" ? 1 : 0));
    }
  }
}

TEST(ResolveGroupDrag, MembersMayTakeEachOthersPlaces) {
  const Sequence s = row_sequence({row_track("v", TrackKind::Video, {row_clip("A", 10, 10), row_clip("B", 20, 10)})});
  const GroupDragResolution got = resolve_group_drag(s, List<Text>{"A", "B"}, "v", "B", 1, 0, 0, 0);
  EXPECT_TRUE(got.valid);
  EXPECT_EQ(got.delta, 1);
  EXPECT_EQ(got.moves[1].start, 21);
}

// Moves near the 32-bit limits stay inside [0, the largest tick] and keep the
// group's shape.
TEST(ResolveGroupDrag, ExtremeMovesKeepTheShape) {
  const Sequence s = row_sequence({
      row_track("v", TrackKind::Video, {row_clip("A", 10, 10), row_clip("B", 40, 10)}),
      row_track("far", TrackKind::Video,
                {row_clip("N", 0, 10), row_clip("F", kMax - 100, 50), row_clip("P", kMax - 5, 100)}),
  });
  struct Case {
    const char* what;
    std::vector<Text> selected;
    const char* track;
    const char* clip;
    std::int32_t delta, playhead, threshold;
    std::int32_t want_delta;
  };
  const Case cases[] = {
      {"largest delta: the last end reaches the limit", {"A", "B"}, "v", "A", kMax, 0, 0, kMax - 50},
      {"most negative delta: the first start reaches 0", {"A", "B"}, "v", "A", -kMax, 0, 0, -10},
      {"smallest int delta", {"A", "B"}, "v", "B", kMin, 0, 0, -10},
      {"largest threshold with the largest delta", {"A", "B"}, "v", "A", kMax, kMax, kMax, kMax - 50},
      {"largest threshold, playhead at the smallest tick", {"A", "B"}, "v", "A", -kMax, kMin, kMax, -10},
      {"group already near the limit", {"N", "F"}, "far", "F", kMax, 0, 0, 50},
      {"group already near the limit, moved back", {"N", "F"}, "far", "N", -kMax, 0, 0, 0},
      {"a clip reaching past the limit stays", {"P"}, "far", "P", kMax, 0, 0, 0},
      {"a clip reaching past the limit, snapping on", {"P"}, "far", "P", kMax, kMax, kMax, 0},
      {"a clip reaching past the limit may move back", {"P"}, "far", "P", -7, 0, 0, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const List<Text> selected = c.selected;
    const GroupDragResolution got =
        resolve_group_drag(s, selected, c.track, c.clip, c.delta, 0, c.playhead, c.threshold);
    ASSERT_TRUE(got.valid);
    if (c.threshold == 0) {
      EXPECT_EQ(got.delta, c.want_delta);
    }
    EXPECT_GE(got.delta, c.want_delta < 0 ? c.want_delta : std::min(0, c.want_delta));
    EXPECT_LE(got.delta, std::max(0, c.want_delta));
    const std::vector<ClipMove>& moves = got.moves.items();
    ASSERT_EQ(moves.size(), c.selected.size());
    for (const ClipMove& move : moves) {
      EXPECT_GE(move.start, 0);
      for (const Track& track : s.tracks) {
        for (const Clip& clip : track.clips) {
          if (clip.id == move.clip_id) {
            EXPECT_EQ(std::int64_t{move.start} - clip.span.start.value, got.delta);
          }
        }
      }
    }
  }
}

TEST(GroupFloaters, ByRowThenStartWithTrackColours) {
  const Sequence s = group_sequence();
  const List<GroupGhost> got = group_floaters(s, List<Text>{"C", "B", "D", "A", "missing"});
  const std::vector<GroupGhost> want = {
      {.color = s.tracks[0].color, .duration = 10, .row = 0, .start = 10},
      {.color = s.tracks[0].color, .duration = 10, .row = 0, .start = 40},
      {.color = s.tracks[1].color, .duration = 10, .row = 1, .start = 10},
      {.color = s.tracks[2].color, .duration = 10, .row = 2, .start = 10},
  };
  EXPECT_EQ(got.items(), want);
  EXPECT_TRUE(group_floaters(s, List<Text>{}).empty());
}

}  // namespace
}  // namespace velmora::projection
