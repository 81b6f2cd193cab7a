#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "drag_rows.hpp"
#include "projection/selection.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {

// Printed by the test failures.
static std::ostream& operator<<(std::ostream& out, const SelectionUpdate& u) {
  out << "{" << u.clip_id << " on " << u.track_id << ":";
  for (const Text& id : u.ids) out << " " << id;
  return out << "}";
}

namespace {

using test_support::kInf;
using test_support::kNaN;

using testing::row_clip;
using testing::row_sequence;
using testing::row_track;

SelectionUpdate update(const char* clip, const char* track, std::vector<Text> ids) {
  SelectionUpdate u;
  u.clip_id = clip;
  u.track_id = track;
  u.ids = std::move(ids);
  return u;
}

// Row 0: v1 (linked L) and v2; row 1 audio: a1 (linked L); row 2 locked: k1;
// row 3: t1 (linked L).
Sequence linked_sequence() {
  return row_sequence({
      row_track("v", TrackKind::Video, {row_clip("v1", 0, 10, "L"), row_clip("v2", 20, 10)}),
      row_track("a", TrackKind::Audio, {row_clip("a1", 0, 10, "L")}),
      row_track("lk", TrackKind::Video, {row_clip("k1", 0, 10)}, false, true),
      row_track("t", TrackKind::Text, {row_clip("t1", 5, 10, "L")}),
  });
}

TEST(SelectClip, LinkGroupsFollowTheSwitch) {
  const Sequence s = linked_sequence();
  EXPECT_EQ(select_clip(s, "v", "v1", false), update("v1", "v", {"v1"}));
  EXPECT_EQ(select_clip(s, "a", "a1", true), update("a1", "a", {"v1", "a1", "t1"}));
  EXPECT_EQ(select_clip(s, "v", "v2", true), update("v2", "v", {"v2"}));
  EXPECT_EQ(select_clip(s, "gone", "zz", true), update("zz", "gone", {"zz"}));
}

TEST(ToggleClip, RemovesOrAppendsTheGroup) {
  struct Case {
    const char* what;
    std::vector<Text> current;
    const char* track;
    const char* clip;
    bool linked;
    SelectionUpdate want;
  };
  const Case cases[] = {
      {"off removes the whole group; highest remaining row becomes primary",
       {"v1", "a1", "t1", "v2"},
       "a",
       "a1",
       true,
       update("v2", "v", {"v2"})},
      {"off without linking removes the clip alone", {"v1", "v2"}, "v", "v1", false, update("v2", "v", {"v2"})},
      {"off the last one empties everything", {"v1"}, "v", "v1", false, {}},
      {"off promotes the earliest on the highest row",
       {"k1", "v2", "v1"},
       "v",
       "v1",
       false,
       update("v2", "v", {"k1", "v2"})},
      {"on appends the group without duplicates",
       {"v2", "a1"},
       "v",
       "v1",
       true,
       update("v1", "v", {"v2", "v1", "a1", "t1"})},
      {"on with nothing selected", {}, "t", "t1", false, update("t1", "t", {"t1"})},
  };
  const Sequence s = linked_sequence();
  for (const Case& c : cases) EXPECT_EQ(toggle_clip(s, c.current, c.track, c.clip, c.linked), c.want) << c.what;
}

TEST(ResolveMarquee, RowsTicksLocksAndLinks) {
  struct Case {
    const char* what;
    std::int32_t left, right;
    float top, bottom;
    bool linked;
    SelectionUpdate want;
  };
  const Case cases[] = {
      {"one row", 0, 100, 0.0F, 1.0F, false, update("v1", "v", {"v1", "v2"})},
      {"touching a clip's end only", 10, 15, 0.0F, 1.0F, false, {}},
      {"touching a row's edge only", 0, 100, -1.0F, 0.0F, false, {}},
      {"a locked row selects nothing", 0, 100, 2.0F, 3.0F, false, {}},
      {"two clips of one group: each id once", 0, 100, 0.0F, 1.5F, true, update("v1", "v", {"v1", "a1", "t1", "v2"})},
      {"fractions of rows", 6, 7, 3.5F, 3.6F, false, update("t1", "t", {"t1"})},
      {"not normalised: selects nothing", 100, 0, 0.0F, 4.0F, false, {}},
      {"NaN top", 0, 100, kNaN, 4.0F, false, {}},
      {"NaN bottom", 0, 100, 0.0F, kNaN, true, {}},
      {"everything unlocked", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), -kInf,
       kInf, false, update("v1", "v", {"v1", "v2", "a1", "t1"})},
  };
  const Sequence s = linked_sequence();
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_marquee(s, c.left, c.right, c.top, c.bottom, c.linked), c.want) << c.what;
  }
}

TEST(SelectionContains, ExactStrings) {
  EXPECT_TRUE(selection_contains(List<Text>{"1", "12"}, "12"));
  EXPECT_FALSE(selection_contains(List<Text>{"1", "12"}, "2"));
  EXPECT_FALSE(selection_contains(List<Text>{}, ""));
}

TEST(LinkGroup, OrderedByRowThenStart) {
  const Sequence s = row_sequence({
      row_track("v", TrackKind::Video, {row_clip("late", 50, 10, "L"), row_clip("early", 0, 10, "L")}),
      row_track("a", TrackKind::Audio, {row_clip("sound", 0, 10, "L")}),
  });
  EXPECT_EQ(link_group(s, "sound", true), (std::vector<Text>{"early", "late", "sound"}));
  EXPECT_EQ(link_group(s, "sound", false), (std::vector<Text>{"sound"}));
}

}  // namespace
}  // namespace velmora::projection
