#include "projection/timecode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "projection/helpers.hpp"
#include "velmora/core/time.hpp"

namespace velmora::projection {

namespace {

__extension__ typedef __int128 TimecodeWide;

// ceil(num / den) for positive parts.
std::int64_t nominal_rate(std::int64_t num, std::int64_t den) { return num / den + (num % den != 0 ? 1 : 0); }

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

std::string timecode_text(std::int64_t seconds, std::int64_t frames, char last_separator) {
  const std::int64_t hh = seconds / 3600;
  const std::int64_t mm = seconds / 60 - hh * 60;
  const std::int64_t ss = seconds % 60;
  return fmt::format("{:02}:{:02}:{:02}{}{:02}", hh, mm, ss, last_separator, frames);
}

std::int64_t saturating_i64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// "00:05", "12:30", "1:00:05".
std::string ruler_label(std::int64_t seconds) {
  if (seconds >= 3600) return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return fmt::format("{:02}:{:02}", seconds / 60 % 60, seconds % 60);
}

}  // namespace

std::string format_timecode(std::int64_t frame, std::int64_t fps_num, std::int64_t fps_den, bool drop_frame) {
  // Rates the UI never sends still give a text instead of a division by zero.
  if (fps_num <= 0 || fps_den <= 0) return timecode_text(0, 0, drop_frame ? ';' : ':');
  const std::int64_t n = nominal_rate(fps_num, fps_den);
  if (!drop_frame) return timecode_text(floor_div(frame, n), floor_mod(frame, n), ':');

  // Counted in 128 bits: the ints the UI sends cannot overflow, odd callers
  // saturate instead.
  const TimecodeWide d = core::round_to_i64(static_cast<double>(fps_num) / static_cast<double>(fps_den) * 0.066666);
  const TimecodeWide m10 = static_cast<TimecodeWide>(n) * 600 - 9 * d;
  const TimecodeWide m1 = static_cast<TimecodeWide>(n) * 60 - d;
  if (m10 <= 0 || m1 <= 0) return timecode_text(floor_div(frame, n), floor_mod(frame, n), ';');
  TimecodeWide f = frame + (frame / m10) * 9 * d;
  const TimecodeWide r = frame % m10;
  if (r > d) f += ((r - d) / m1) * d;
  constexpr auto kMax = static_cast<TimecodeWide>(std::numeric_limits<std::int64_t>::max());
  constexpr auto kMin = static_cast<TimecodeWide>(std::numeric_limits<std::int64_t>::min());
  const auto counted = static_cast<std::int64_t>(std::clamp(f, kMin, kMax));
  return timecode_text(counted / n, counted % n, ';');
}

List<RulerTick> ticks_model(float offset, float width, float pixels_per_frame, std::int32_t fps_num,
                            std::int32_t fps_den) {
  if (!(pixels_per_frame > 0.0F) || !(width > 0.0F) || fps_num <= 0 || fps_den <= 0) return {};
  const std::int64_t n = nominal_rate(fps_num, fps_den);
  const double z = pixels_per_frame;

  // Major step: the smallest spacing of at least 90 pixels.
  std::int64_t major = 0;
  if (n >= 2) {
    for (const std::int64_t k : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30}) {
      if (k < n && n % k == 0 && static_cast<double>(k) * z >= 90.0) {
        major = k;
        break;
      }
    }
  }
  if (major == 0) {
    major = n * 36000;
    for (const std::int64_t s : {1, 2, 3, 5, 10, 15, 30, 60, 120, 180, 300, 600, 900, 1800, 3600, 7200, 18000, 36000}) {
      if (static_cast<double>(n * s) * z >= 90.0) {
        major = n * s;
        break;
      }
    }
  }

  // Minor step: the finest division that keeps 13 pixels between ticks.
  std::int64_t minor = major;
  for (const std::int64_t q : {10, 8, 6, 5, 4, 3, 2}) {
    if (major % q == 0 && static_cast<double>(major / q) * z >= 13.0) {
      minor = major / q;
      break;
    }
  }

  const std::int64_t margin = saturating_i64(std::ceil(60.0 / z));
  const std::int64_t first = saturating_add(saturating_i64(std::floor(-static_cast<double>(offset) / z)), -margin);
  const std::int64_t last =
      saturating_add(saturating_i64(std::ceil((static_cast<double>(width) - offset) / z)), margin);

  std::vector<RulerTick> ticks;
  ticks.reserve(128);
  // The first multiple of the minor step not below `first`; frames left of 0
  // have no tick, and 0 is on every step.
  std::int64_t v = 0;
  if (first > 0) {
    v = first / minor * minor;
    if (v < first) {
      if (v > std::numeric_limits<std::int64_t>::max() - minor) return {};
      v += minor;
    }
  }
  while (v <= last && ticks.size() < kMaxRulerTicks) {
    RulerTick tick{
        .label = {}, .x = static_cast<float>(std::round(static_cast<double>(v) * z + offset)), .major = v % major == 0};
    if (tick.major) tick.label = v % n == 0 ? ruler_label(v / n) : fmt::format("{}f", v % n);
    ticks.push_back(std::move(tick));
    if (v > last - minor) break;  // the next step would pass the end (or the i64 range)
    v += minor;
  }
  return ticks;
}

RationalTime sequence_duration(const Sequence& sequence) {
  const std::int64_t fps_num = sequence.frame_rate.num;
  const std::int64_t fps_den = sequence.frame_rate.den;
  std::int64_t end = 0;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      const RationalTime& start = clip.span.start;
      const RationalTime& duration = clip.span.duration;
      std::int64_t clip_end = 0;
      if (start.num == fps_num && start.den == fps_den && duration.num == fps_num && duration.den == fps_den) {
        clip_end = std::int64_t{start.value} + duration.value;
      } else {
        const TimecodeWide numerator =
            static_cast<TimecodeWide>(fps_num) * (static_cast<TimecodeWide>(start.value) * start.den * duration.num +
                                                  static_cast<TimecodeWide>(duration.value) * duration.den * start.num);
        const TimecodeWide denominator = static_cast<TimecodeWide>(fps_den) * start.num * duration.num;
        if (denominator == 0) continue;  // rates the projection never writes
        TimecodeWide q = numerator / denominator;
        if ((numerator % denominator != 0) && ((numerator > 0) == (denominator > 0))) ++q;
        constexpr auto kMax = static_cast<TimecodeWide>(std::numeric_limits<std::int64_t>::max());
        constexpr auto kMin = static_cast<TimecodeWide>(std::numeric_limits<std::int64_t>::min());
        clip_end = static_cast<std::int64_t>(std::clamp(q, kMin, kMax));
      }
      end = std::max(end, clip_end);
    }
  }
  return {.den = sequence.frame_rate.den,
          .num = sequence.frame_rate.num,
          .value = static_cast<std::int32_t>(std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()))};
}

}  // namespace velmora::projection
