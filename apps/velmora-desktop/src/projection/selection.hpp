#pragma once
// The timeline selection kept consistent with the projected sequence: ids of
// clips that no longer exist drop out, and whether a selection holds a linked
// clip.

#include <cstdint>
#include <string_view>
#include <vector>

#include "projection/records.hpp"

namespace velmora::projection {

// One clip row of the sequence with what the selection rules read about it.
struct PlacedClip {
  Text track_id;
  Text clip_id;
  Text link_id;
  std::int32_t track_index = 0;
  Color color;
  std::int32_t start = 0;
  std::int32_t duration = 0;
  TrackKind kind = TrackKind::Video;
  bool locked = false;
};

// Every clip row, track rows in order and clips in row order.
std::vector<PlacedClip> placed_clips(const Sequence& sequence);

// The selected ids whose clips still exist, in their order; the primary stays
// when it is still selected and placed, else the kept clip highest in the
// track list and earliest on its track becomes primary.
SelectionUpdate prune_selection(const Sequence& sequence, const List<Text>& ids, std::string_view primary_clip_id);

// True when a selected clip carries a link id (its partners need not exist).
bool selection_has_link(const Sequence& sequence, const List<Text>& ids);

}  // namespace velmora::projection
