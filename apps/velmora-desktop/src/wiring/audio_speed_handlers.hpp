#pragma once
// The clip inspector's audio and speed callbacks: one request each to the
// preview worker, arguments unchanged.

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

void install_audio_speed_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
