#pragma once
// Timecode text, the time ruler's ticks and a sequence's length: called by
// the timeline while it draws, so cheap and free of shared state.

#include <cstdint>
#include <string>

#include "projection/records.hpp"

namespace velmora::projection {

// "01:02:03:04"; with drop frame the last separator is ';' ("00:01:00;02").
std::string format_timecode(std::int64_t frame, std::int64_t fps_num, std::int64_t fps_den, bool drop_frame);

// The ruler's ticks for a view scrolled by `offset` pixels (frame 0 at
// x = offset) and `width` pixels wide; at most 2048.
inline constexpr std::size_t kMaxRulerTicks = 2048;
List<RulerTick> ticks_model(float offset, float width, float pixels_per_frame, std::int32_t fps_num,
                            std::int32_t fps_den);

// The end of the last clip, in frames of the sequence's own rate.
RationalTime sequence_duration(const Sequence& sequence);

}  // namespace velmora::projection
