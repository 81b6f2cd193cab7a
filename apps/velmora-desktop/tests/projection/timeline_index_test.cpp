// The per-projection index behind snapping and selection: its answers match
// a plain walk of the rows in visiting order, it follows a new projection at
// once, and it keeps duplicate ids and link groups in placement order.
#include "projection/timeline_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "drag_rows.hpp"
#include "projection/selection.hpp"
#include "projection/snap.hpp"

namespace velmora::projection {
namespace {

using testing::row_clip;
using testing::row_sequence;
using testing::row_track;

// The snapping rule read literally: anchors visited in order, the start edge
// before the end edge, a strictly nearer anchor replaces the one taken.
SnapResult walked_snap(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                       std::int32_t start, std::int32_t length, std::int32_t threshold, std::int32_t playhead) {
  const std::int64_t s = start;
  const std::int64_t end = s + length;
  const bool end_edge = std::int64_t{length} >= 2 * std::int64_t{threshold};
  std::int64_t best = -1;
  SnapResult out{start, start, false};
  const auto offer = [&](std::int64_t anchor) {
    for (int edge = 0; edge < (end_edge ? 2 : 1); ++edge) {
      const std::int64_t d = std::llabs(anchor - (edge == 0 ? s : end));
      if (d > threshold || (best >= 0 && d >= best)) continue;
      best = d;
      out = {static_cast<std::int32_t>(anchor), static_cast<std::int32_t>(edge == 0 ? anchor : anchor - length), true};
    }
  };
  offer(0);
  offer(playhead);
  for (const TimelineMarker& marker : sequence.markers) offer(marker.tick);
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      if (track.id.view() == track_id && clip.id.view() == clip_id) continue;
      offer(clip.span.start.value);
      offer(std::int64_t{clip.span.start.value} + clip.span.duration.value);
      for (std::int32_t beat : clip.beat_ticks) offer(beat);
    }
  }
  return out;
}

// Three rows of clips at random places with beats, and markers; ids repeat
// across rows (clip "k" on row r and r + 1) so the dragged clip's own track
// decides what it ignores.
Sequence random_rows(std::mt19937& rng) {
  std::uniform_int_distribution<std::int32_t> tick(0, 400);
  std::uniform_int_distribution<std::int32_t> length(1, 60);
  std::vector<Track> tracks;
  for (int r = 0; r < 3; ++r) {
    std::vector<Clip> clips;
    for (int i = 0; i < 6; ++i) {
      Clip clip = row_clip(("c" + std::to_string((r + i) % 8)).c_str(), tick(rng), length(rng));
      if (i % 3 == 0) clip.beat_ticks = std::vector<std::int32_t>{tick(rng), tick(rng)};
      clips.push_back(clip);
    }
    tracks.push_back(row_track(("t" + std::to_string(r)).c_str(), TrackKind::Video, clips));
  }
  return row_sequence(tracks, {tick(rng), tick(rng), 200});
}

TEST(TimelineIndex, SnapMatchesTheWalkInVisitingOrder) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> tick(-20, 460);
  std::uniform_int_distribution<std::int32_t> small(0, 40);
  for (int round = 0; round < 40; ++round) {
    const Sequence sequence = random_rows(rng);
    for (int q = 0; q < 50; ++q) {
      const std::string track = "t" + std::to_string(q % 3);
      const std::string clip = "c" + std::to_string(q % 9);  // "c8" is on no row
      const std::int32_t start = tick(rng);
      const std::int32_t length = small(rng);
      const std::int32_t threshold = 1 + small(rng) / 4;
      const std::int32_t playhead = tick(rng);
      const SnapResult want = walked_snap(sequence, track, clip, start, length, threshold, playhead);
      const SnapResult got = compute_drag_snap(sequence, track, clip, start, length, threshold, playhead);
      ASSERT_TRUE(got == want) << "round " << round << " query " << q << ": start " << start << " length " << length
                               << " threshold " << threshold << " playhead " << playhead << " got " << got.snap_tick
                               << "/" << got.start << " want " << want.snap_tick << "/" << want.start;
    }
  }
}

TEST(TimelineIndex, ANewProjectionIsSeenAtOnce) {
  const Sequence before = row_sequence({row_track("v", TrackKind::Video, {row_clip("a", 100, 50)})});
  Sequence after = before;
  after.tracks = std::vector<Track>{row_track("v", TrackKind::Video, {row_clip("a", 300, 50)})};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(compute_drag_snap(before, "", "", 103, 0, 5, 1000).snap_tick, 100);
    EXPECT_FALSE(compute_drag_snap(after, "", "", 103, 0, 5, 1000).snapped);
    EXPECT_EQ(compute_drag_snap(after, "", "", 298, 0, 5, 1000).snap_tick, 300);
  }
  // The markers belong to what the index was made from.
  Sequence marked = before;
  marked.markers = std::vector<TimelineMarker>{{.tick = 500}};
  EXPECT_FALSE(compute_drag_snap(before, "", "", 498, 0, 5, 1000).snapped);
  EXPECT_EQ(compute_drag_snap(marked, "", "", 498, 0, 5, 1000).snap_tick, 500);
}

TEST(TimelineIndex, RepeatedIdsAndLinkGroupsKeepPlacementOrder) {
  const Sequence sequence = row_sequence({
      row_track("v0", TrackKind::Video, {row_clip("x", 50, 10, "L"), row_clip("y", 0, 10, "L")}),
      row_track("v1", TrackKind::Video, {row_clip("x", 0, 10), row_clip("z", 20, 10, "L")}),
  });
  const auto index = TimelineIndex::of(sequence);
  ASSERT_EQ(index->clips().size(), 4U);
  const std::uint32_t first = index->find("x");
  ASSERT_EQ(first, 0U);
  EXPECT_EQ(index->clip(first).next_same_id, 2U);
  EXPECT_EQ(index->clip(2).next_same_id, kNoIndexedClip);
  EXPECT_EQ(index->find("nothing"), kNoIndexedClip);
  // By (row, start): y [0] and x [50] on row 0, then z on row 1.
  const std::span<const std::uint32_t> members = index->link_members("L");
  EXPECT_EQ(std::vector<std::uint32_t>(members.begin(), members.end()), (std::vector<std::uint32_t>{1, 0, 3}));
  EXPECT_TRUE(index->link_members("").empty());
  // The repeated "x" on row 1 starts earlier than y's row-0 neighbour but on a
  // later row; the earliest kept clip by (row, start) is y.
  const SelectionUpdate pruned = prune_selection(sequence, std::vector<Text>{"x", "y"}, "gone");
  EXPECT_EQ(pruned.clip_id, Text("y"));
  EXPECT_EQ(pruned.track_id, Text("v0"));
  // Asking again with the same lists reuses the index.
  EXPECT_EQ(TimelineIndex::of(sequence).get(), index.get());
}

TEST(TimelineIndex, MadeOnAnotherThreadAndKeptForTwoProjections) {
  const Sequence shown = row_sequence({row_track("v", TrackKind::Video, {row_clip("a", 0, 10)})});
  const Sequence next = row_sequence({row_track("v", TrackKind::Video, {row_clip("a", 20, 10)})});
  std::shared_ptr<const TimelineIndex> made;
  std::thread([&] { made = TimelineIndex::of(next); }).join();
  EXPECT_EQ(TimelineIndex::of(next).get(), made.get());
  // The one shown meanwhile does not push the next one out, nor back.
  const auto shown_index = TimelineIndex::of(shown);
  EXPECT_EQ(TimelineIndex::of(next).get(), made.get());
  EXPECT_EQ(TimelineIndex::of(shown).get(), shown_index.get());
  EXPECT_EQ(shown_index->clip(0).start, 0);
  EXPECT_EQ(made->clip(0).start, 20);
  // A third projection pushes out the one asked about least recently.
  const Sequence third = row_sequence({row_track("v", TrackKind::Video, {row_clip("a", 40, 10)})});
  (void)TimelineIndex::of(third);
  EXPECT_EQ(TimelineIndex::of(shown).get(), shown_index.get());
  EXPECT_NE(TimelineIndex::of(next).get(), made.get());
}

TEST(TimelineIndex, PlacesFromItsOwnRowsAfterTheProjectionWent) {
  const auto rotated = [](float degrees) {
    Clip clip = row_clip("a", 0, 10);
    clip.kf_rotation = {ParamKeyframe{.tick = 0, .value_x = degrees}, ParamKeyframe{.tick = 10, .value_x = degrees}};
    return row_sequence({row_track("v", TrackKind::Video, {clip})});
  };
  std::shared_ptr<const TimelineIndex> index;
  {
    const Sequence gone = rotated(30.0F);
    index = std::make_shared<const TimelineIndex>(gone);
  }
  // Made the same way, so it likely lands in the storage the first one freed.
  const Sequence later = rotated(-45.0F);
  EXPECT_FLOAT_EQ(sampled_geometry(index->picture(0).geometry, 5).rotation, 30.0F);
  EXPECT_FLOAT_EQ(sampled_geometry(TimelineIndex(later).picture(0).geometry, 5).rotation, -45.0F);
}

}  // namespace
}  // namespace velmora::projection
