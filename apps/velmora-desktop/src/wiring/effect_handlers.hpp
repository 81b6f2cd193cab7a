#pragma once
// The effects library's and the effects inspector's callbacks: one request
// each to the preview worker, strings copied unchanged.

#include <cstdint>
#include <optional>

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// A colour channel clamped to 0..255.
std::uint8_t colour_channel(int value);

// An effect index as the worker takes it; a negative one names no effect, so
// nothing is sent (and an ERROR is logged) rather than editing effect 0.
std::optional<std::uint32_t> effect_index(int index);

void install_effect_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
