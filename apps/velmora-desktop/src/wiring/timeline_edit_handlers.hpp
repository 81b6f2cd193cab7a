#pragma once
// The clip, track and marker edits of the timeline: each callback becomes one
// request to the preview worker, ids kept as the UI's text. Nothing here waits
// for the worker or reads the project.

#include <cstdint>
#include <optional>
#include <string_view>

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// "enabled", "muted", "locked", "duck-source" -> 0..3, matched exactly.
std::optional<std::uint8_t> track_flag_kind(std::string_view name);

void install_timeline_edit_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
