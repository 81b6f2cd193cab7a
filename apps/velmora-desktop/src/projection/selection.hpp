#pragma once
// The timeline selection: what a click, a modifier-click or a rubber band
// selects, with linked clips selected as one group while linking is on; the
// selection kept consistent with the projected sequence (ids of clips that no
// longer exist drop out), and whether a selection holds a linked clip.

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

bool selection_contains(const List<Text>& ids, std::string_view id);

// The clip and, while linking is on, every clip sharing its link id, ordered by
// row and then start.
std::vector<Text> link_group(const Sequence& sequence, std::string_view clip_id, bool linked);

// A plain click: the clip's link group, the clip primary.
SelectionUpdate select_clip(const Sequence& sequence, std::string_view track_id, std::string_view clip_id, bool linked);

// A modifier-click: removes the clip's group when the clip is selected, else
// appends it.
SelectionUpdate toggle_clip(const Sequence& sequence, const List<Text>& current, std::string_view track_id,
                            std::string_view clip_id, bool linked);

// A rubber band from tick left to right over rows top to bottom (fractions of
// rows); clips on locked tracks are not selected. Replaces the selection.
SelectionUpdate resolve_marquee(const Sequence& sequence, std::int32_t left, std::int32_t right, float top,
                                float bottom, bool linked);

}  // namespace velmora::projection
