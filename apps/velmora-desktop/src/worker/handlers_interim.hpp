#pragma once
// Stand-in for the shared handler helpers until the frame lands.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/engine/engine.hpp"

namespace velmora::worker {

std::expected<void, std::string> apply_edit(engine::Engine& engine, commands::EditCommand command);
std::vector<models::ClipId> link_group_ids(const engine::Engine& engine, models::ClipId clip);
void remove_track_if_empty(engine::Engine& engine, models::TrackId track);

}  // namespace velmora::worker
