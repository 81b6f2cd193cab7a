#include "shell/playback_clock.hpp"

namespace velmora::shell {

ClockStart clock_begin(bool playing, std::int32_t playhead, std::int32_t clock_frame) {
  if (!playing) {
    return ClockStart::idle;
  }
  return playhead != clock_frame ? ClockStart::restart : ClockStart::advance;
}

ClockStep clock_resolve(std::int32_t target, std::int32_t rate_numerator, const ClockBounds& b) {
  const bool can_loop = b.loop && b.start < b.end;
  if (rate_numerator >= 0 && target >= b.end) {
    if (can_loop) {
      return {.playhead = b.start, .restart_clock = true};
    }
    return {.playhead = b.end, .set_clock_frame = true, .request_stop = true};
  }
  if (rate_numerator < 0 && target <= b.start) {
    if (can_loop) {
      return {.playhead = b.end, .restart_clock = true};
    }
    return {.playhead = b.start, .set_clock_frame = true, .request_stop = true};
  }
  return {.playhead = target, .set_clock_frame = true};
}

}  // namespace velmora::shell
