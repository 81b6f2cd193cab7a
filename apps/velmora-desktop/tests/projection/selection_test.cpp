#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "projection/selection.hpp"

namespace velmora::projection {
namespace {

Clip placed(const char* id, std::int32_t start, const char* link = "") {
  Clip clip;
  clip.id = id;
  clip.link = link;
  clip.span.start.value = start;
  clip.span.duration.value = 10;
  return clip;
}

// Row 0: clips 5 (at 40) and 6 (at 0); row 1: clip 7 (at 0, linked to 9).
Sequence sequence() {
  Sequence s;
  s.tracks = std::vector<Track>{
      Track{.clips = std::vector<Clip>{placed("6", 0), placed("5", 40)}, .id = "t1"},
      Track{.clips = std::vector<Clip>{placed("7", 0, "9")}, .id = "t2"},
  };
  return s;
}

TEST(PruneSelection, Table) {
  struct Case {
    const char* what;
    std::vector<Text> ids;
    const char* primary;
    SelectionUpdate want;
  };
  const Case cases[] = {
      {"everything still placed", {"7", "5"}, "7", {.clip_id = "7", .track_id = "t2", .ids = List<Text>{"7", "5"}}},
      {"deleted ids drop out", {"5", "42", "7"}, "5", {.clip_id = "5", .track_id = "t1", .ids = List<Text>{"5", "7"}}},
      {"primary deleted: highest row, earliest start",
       {"7", "5", "6"},
       "42",
       {.clip_id = "6", .track_id = "t1", .ids = List<Text>{"7", "5", "6"}}},
      {"primary not selected", {"7"}, "5", {.clip_id = "7", .track_id = "t2", .ids = List<Text>{"7"}}},
      {"nothing left", {"41", "42"}, "41", {}},
      {"empty primary still prunes", {"42", "5"}, "", {.clip_id = "5", .track_id = "t1", .ids = List<Text>{"5"}}},
  };
  const Sequence s = sequence();
  for (const Case& c : cases) EXPECT_EQ(prune_selection(s, c.ids, c.primary), c.want) << c.what;
}

TEST(SelectionHasLink, LinkIdIsEnoughAndMissingClipsAreIgnored) {
  const Sequence s = sequence();
  EXPECT_TRUE(selection_has_link(s, List<Text>{"5", "7"}));  // its partner 9 does not exist
  EXPECT_FALSE(selection_has_link(s, List<Text>{"5", "6"}));
  EXPECT_FALSE(selection_has_link(s, List<Text>{"9"}));
  EXPECT_FALSE(selection_has_link(s, List<Text>{}));
}

TEST(PlacedClips, RowsAndOrder) {
  const std::vector<PlacedClip> rows = placed_clips(sequence());
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[1].clip_id, Text("5"));
  EXPECT_EQ(rows[1].track_index, 0);
  EXPECT_EQ(rows[2].track_index, 1);
  EXPECT_EQ(rows[2].link_id, Text("9"));
}

}  // namespace
}  // namespace velmora::projection
