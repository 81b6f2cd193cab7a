#pragma once
// A compact index of one projected timeline for the questions asked on every
// pointer move: the clip rows are wide records, so walking them all per call
// costs more than the answer. The index holds what snapping and selection read
// (ids, links, rows, spans) and what the preview's hit test places, ids
// hashed, link groups gathered and the snap anchors sorted by tick. It is
// built once per projection: the records' lists are immutable and shared, so
// an index made for the same lists stays true.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "projection/params.hpp"
#include "projection/placement.hpp"
#include "projection/records.hpp"

namespace velmora::projection {

inline constexpr std::uint32_t kNoIndexedClip = std::numeric_limits<std::uint32_t>::max();

// One clip row; `ordinal` is its place in placement order (track rows in
// order, clips in row order).
struct IndexedClip {
  Text id;
  Text link;
  std::int64_t start = 0;
  std::int64_t end = 0;  // start + duration, saturating at the 32-bit limit
  std::int32_t duration = 0;
  std::int32_t head_room = 0;
  std::int32_t tail_room = 0;
  std::int32_t row = 0;
  std::uint32_t next_same_id = kNoIndexedClip;  // the next clip with this id, in placement order
  bool locked = false;
};

// What the preview's hit test reads of a clip row: placing the clip at a tick
// from these touches a few packed lines instead of the wide record. The rows
// point into the sequence's keyframe lists, which the index keeps alive.
struct IndexedPicture {
  GeometryRows geometry;
  PlacementFrame frame;
  bool composited = false;
};

enum class AnchorKind : std::uint8_t { Marker, Start, End, Beat };

// A snap anchor: a marker, or a clip's start, end or beat. Anchors that are
// visited earlier have a smaller `order`; `owner` is the clip's ordinal.
struct SnapAnchor {
  std::int64_t tick = 0;
  std::uint32_t order = 0;
  std::uint32_t owner = kNoIndexedClip;
  AnchorKind kind = AnchorKind::Marker;
};

// One track row: its clips are the ordinals [first, end).
struct IndexedRow {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  std::int64_t longest = 0;  // the longest clip, which bounds how far back an overlap can start
  bool in_order = true;      // clips in start order
};

class TimelineIndex {
 public:
  explicit TimelineIndex(const Sequence& sequence);

  // The index of this sequence's lists: made on first use (the wiring asks on
  // the worker as it publishes, so the UI thread finds it made) and kept for
  // the two latest projections. Any thread may ask.
  static std::shared_ptr<const TimelineIndex> of(const Sequence& sequence);

  [[nodiscard]] std::span<const IndexedClip> clips() const { return clips_; }
  [[nodiscard]] const IndexedClip& clip(std::uint32_t ordinal) const { return clips_[ordinal]; }
  // By ordinal, like `clips`.
  [[nodiscard]] const IndexedPicture& picture(std::uint32_t ordinal) const { return pictures_[ordinal]; }
  // Ordinal of the first clip with this id; kNoIndexedClip when none.
  [[nodiscard]] std::uint32_t find(std::string_view id) const;
  // Ordinals of the clips sharing a link id, by (row, start), stable.
  [[nodiscard]] std::span<const std::uint32_t> link_members(std::string_view link) const;
  // Anchors of the markers and clip rows by tick (then visiting order).
  [[nodiscard]] std::span<const SnapAnchor> anchors() const { return anchors_; }
  [[nodiscard]] std::size_t track_count() const { return track_ids_.size(); }
  [[nodiscard]] const IndexedRow& row(std::int32_t r) const { return rows_[static_cast<std::size_t>(r)]; }
  [[nodiscard]] const Text& track_id(std::int32_t row) const { return track_ids_[static_cast<std::size_t>(row)]; }

 private:
  List<Track> tracks_;  // owns the keyframe rows `pictures_` point into
  std::vector<IndexedClip> clips_;
  std::vector<IndexedPicture> pictures_;
  std::vector<Text> track_ids_;
  std::vector<IndexedRow> rows_;
  std::unordered_map<std::string_view, std::uint32_t> first_by_id_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> links_;
  std::vector<SnapAnchor> anchors_;
};

// (row, start) ordering of two indexed clips; placement order breaks ties.
inline bool placed_before(const TimelineIndex& index, std::uint32_t a, std::uint32_t b) {
  const IndexedClip& x = index.clip(a);
  const IndexedClip& y = index.clip(b);
  if (x.row != y.row) return x.row < y.row;
  if (x.start != y.start) return x.start < y.start;
  return a < b;
}

}  // namespace velmora::projection
