#pragma once
// Playback start, pause and stop, and the frame each turn of the UI's
// playback timer shows. With an audio output, playing at 1/1 is heard and
// the clock follows the frames the device played; otherwise, at any other
// speed, or once the device stalls, the wall clock drives it.

#include <cstdint>
#include <memory>

#include "wiring/interaction_gate.hpp"
#include "worker/media_messages.hpp"

namespace velmora::ui {

class GlobalHolder;

// start + elapsed ms x rate x speed / 1000, truncated toward zero (backwards
// for a negative speed), clamped to 32 bits; the start frame when the rate or
// speed cannot be used.
std::int32_t wall_clock_frame(std::int32_t start_frame, std::int32_t start_ms, std::int32_t now_ms,
                              std::int32_t rate_num, std::int32_t rate_den, std::int32_t speed_num,
                              std::int32_t speed_den);

// `audio` without a sender (no output) leaves every speed on the wall clock.
void install_transport_handlers(GlobalHolder& globals, std::shared_ptr<InteractionGate> gate,
                                worker::AudioHandle audio = {});

}  // namespace velmora::ui
