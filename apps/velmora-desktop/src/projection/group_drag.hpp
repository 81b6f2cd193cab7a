#pragma once
// Dragging a whole selection: by how many ticks and rows the group moves,
// whether the anchor clip snaps, and where each selected clip lands. A group
// move is all or nothing; it keeps the group's shape, so it stops at tick 0 and
// at the largest tick.

#include <cstdint>
#include <string_view>

#include "projection/drag_records.hpp"
#include "projection/records.hpp"

namespace velmora::projection {

GroupDragResolution resolve_group_drag(const Sequence& sequence, const List<Text>& selected, std::string_view track_id,
                                       std::string_view clip_id, std::int32_t delta, std::int32_t target_row,
                                       std::int32_t playhead, std::int32_t threshold);

// Ghosts of the listed clips at their current places, by row and then start.
List<GroupGhost> group_floaters(const Sequence& sequence, const List<Text>& ids);

}  // namespace velmora::projection
