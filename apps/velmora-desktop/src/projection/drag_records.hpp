#pragma once
// The answers of the timeline's drag back end: where a dragged clip, a trimmed
// edge, a library item, a transition or a whole selection would land. The
// timeline keeps them for its overlays and commits them on release.

#include <cstdint>

#include "projection/records.hpp"

namespace velmora::projection {

// A snapped span: the anchor taken (the proposed start when none was), the
// span's resulting start and whether an anchor was within the threshold.
struct SnapResult {
  std::int32_t snap_tick = 0;
  std::int32_t start = 0;
  bool snapped = false;
  friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

// A rectangle drawn for a clip that moves along with the one under the pointer.
struct GroupGhost {
  Color color;
  std::int32_t duration = 0;
  std::int32_t row = 0;
  std::int32_t start = 0;
  friend bool operator==(const GroupGhost&, const GroupGhost&) = default;
};

struct ClipDragResolution {
  Text track_id;  // empty when no existing track takes the clip
  std::int32_t insert_tick = 0;
  std::int32_t duration = 0;
  std::int32_t start = 0;
  std::int32_t snap_tick = 0;
  std::int32_t track_index = 0;
  bool snapped = false;
  bool insert = false;
  bool new_track = false;
  bool unchanged = true;
  bool valid = false;
  friend bool operator==(const ClipDragResolution&, const ClipDragResolution&) = default;
};

struct ClipTrimResolution {
  List<GroupGhost> ghosts;  // one per linked partner trimmed along
  std::int32_t new_duration = 0;
  std::int32_t new_start = 0;
  std::int32_t snap_tick = 0;
  bool snapped = false;
  bool unchanged = true;
  bool valid = false;
  friend bool operator==(const ClipTrimResolution&, const ClipTrimResolution&) = default;

  // The refused trim.
  static const ClipTrimResolution invalid;
};

inline const ClipTrimResolution ClipTrimResolution::invalid{};

struct LibraryDropResolution {
  Text track_id;  // empty when a new track is wanted
  std::int32_t insert_tick = 0;
  std::int32_t start = 0;
  std::int32_t snap_tick = 0;
  std::int32_t track_index = 0;
  bool snapped = false;
  bool insert = false;
  friend bool operator==(const LibraryDropResolution&, const LibraryDropResolution&) = default;
};

// The cut a dragged transition attaches to.
struct TransitionJunctionResolution {
  Text clip_id;  // the clip before the cut
  std::int32_t tick = 0;
  std::int32_t row = 0;
  bool found = false;
  friend bool operator==(const TransitionJunctionResolution&, const TransitionJunctionResolution&) = default;
};

// One clip of a group move: its target track and new start.
struct ClipMove {
  Text clip_id;
  Text track_id;  // empty when the target row cannot be read
  std::int32_t start = 0;
  friend bool operator==(const ClipMove&, const ClipMove&) = default;
};

struct GroupDragResolution {
  List<GroupGhost> ghosts;
  List<ClipMove> moves;
  std::int32_t delta = 0;
  std::int32_t row_delta = 0;
  std::int32_t snap_tick = 0;
  bool snapped = false;
  bool unchanged = true;
  bool valid = false;
  friend bool operator==(const GroupDragResolution&, const GroupDragResolution&) = default;
};

}  // namespace velmora::projection
