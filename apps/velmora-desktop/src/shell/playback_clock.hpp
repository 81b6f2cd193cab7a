#pragma once

#include <cstdint>

namespace velmora::shell {

// One tick of the window's 8 ms playback clock, split around the transport's
// frame computation: `begin` says whether to compute a target at all, and
// `resolve` turns the computed target into playhead writes.
enum class ClockStart {
  idle,     // not playing: nothing happens
  restart,  // something else moved the playhead: restart the clock from it
  advance,  // compute the target frame and resolve it
};

ClockStart clock_begin(bool playing, std::int32_t playhead, std::int32_t clock_frame);

struct ClockBounds {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool loop = false;
};

struct ClockStep {
  std::int32_t playhead = 0;      // the playhead to write
  bool restart_clock = false;     // start the clock again from `playhead`
  bool set_clock_frame = false;   // clock_frame := playhead
  bool request_stop = false;      // ask the transport to stop
  friend bool operator==(const ClockStep&, const ClockStep&) = default;
};

ClockStep clock_resolve(std::int32_t target, std::int32_t rate_numerator, const ClockBounds& bounds);

}  // namespace velmora::shell
