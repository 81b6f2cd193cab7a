#pragma once
// Retiming: how a timeline tick inside a media clip becomes a source time under
// a constant speed, reversal, a freeze frame or a speed ramp, and the
// operations on speed-ramp curves.
//
// A speed curve is a Param<float> whose keyframe ticks are per-mille of the
// clip's timeline duration (0 is the first tick, 1000 the end) and whose values
// are speed multipliers. Every function here is pure and leaves its inputs as
// they are.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "velmora/core/time.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {

// Speed-curve ticks run over 0..=kSpeedCurveTicks.
inline constexpr std::int64_t kSpeedCurveTicks = 1000;
// The speed multipliers a curve may hold, both ends allowed.
inline constexpr float kMinRampSpeed = 0.05F;
inline constexpr float kMaxRampSpeed = 100.0F;

// One keyframe of a built-in ramp.
struct SpeedPresetKey {
  std::int64_t tick;
  float value;
  Easing easing;
};

// A named speed ramp offered by the speed panel.
struct SpeedPresetSpec {
  std::string_view name;
  std::span<const SpeedPresetKey> keys;

  // The keyframed curve; keyframes carry no tangents.
  [[nodiscard]] Param<float> curve() const;
};

// Every built-in ramp, in the order the speed panel lists them.
std::span<const SpeedPresetSpec> speed_presets();

// The ramp named exactly `name` (case and blanks count), or nothing.
std::optional<Param<float>> speed_preset(std::string_view name);

// A curve other than the plain constant 1 (a NaN constant counts as a ramp).
bool has_speed_ramp(const Param<float>& curve);

// The structural check, then every tick in 0..=1000, then every value finite
// and within [0.05, 100]; the first failure only.
std::expected<void, ModelError> validate_speed_curve(const Param<float>& curve);

// The area under the curve over [0, x], x a fraction of the clip clamped to
// [0, 1]. At x = 1 it is the curve's mean speed. Walks the keyframes once and
// allocates nothing. An empty keyframe list integrates to 0.
double speed_curve_integral(const Param<float>& curve, double x);

// The part of the curve between the clip fractions `from` < `to`, re-scaled so
// that `from` becomes tick 0 and `to` tick 1000. A constant curve is its own
// part. Fails when 0 <= from < to <= 1 does not hold, when a keyframe would
// land on a neighbour's tick, or when the result is not a valid curve.
std::expected<Param<float>, ModelError> speed_curve_subsegment(const Param<float>& curve, double from, double to);

// The curve cut at the clip fraction `at` (strictly between 0 and 1) into the
// part before and the part after, each re-scaled to 0..=1000.
std::expected<std::pair<Param<float>, Param<float>>, ModelError> split_speed_curve(const Param<float>& curve,
                                                                                   double at);

// The retiming fields of a clip that map a timeline tick to its source.
struct ClipRetiming {
  core::TimeRange timeline;               // ticks at the timeline's rate
  std::optional<core::TimeRange> source;  // nothing when the content is not media
  core::Rational speed{1, 1};             // source ticks per timeline tick
  bool reversed = false;
  bool freeze_frame = false;
};

// The source time shown at timeline time `time`, or nothing when `time` lies
// outside the clip or the clip has no media source. `time` must be at the
// rate of the clip's timeline start (checked even outside the clip).
//
// With a speed ramp the whole source range is spread over the clip in
// proportion to the curve's integral and `speed` is not read; otherwise the
// offset advances at `speed` (truncating) and is resampled to the source's
// rate. The result is clamped to the source range's first and last tick.
// Forward clips never map a later tick to an earlier source time, reversed
// clips never to a later one.
//
// Fails with RateMismatch (the time's rate first), with InvalidParameter
// "speed must be positive" for a speed part <= 0 where the speed is used, and
// with TimeOverflow when offset x speed or the source range's last tick does
// not fit in 64 bits. Allocates nothing.
std::expected<std::optional<core::RationalTime>, ModelError> source_time_at(const ClipRetiming& clip,
                                                                            const Param<float>& speed_curve,
                                                                            core::RationalTime time);

}  // namespace velmora::models
