#pragma once
// Every track's transition list at one moment, tracks in display order: what
// an edit that can break transitions keeps so its undo can put them back.

#include <utility>
#include <vector>

#include "velmora/models/ids.hpp"
#include "velmora/models/transition.hpp"

namespace velmora::commands {

using TransitionsSnapshot = std::vector<std::pair<models::TrackId, std::vector<models::Transition>>>;

}  // namespace velmora::commands
