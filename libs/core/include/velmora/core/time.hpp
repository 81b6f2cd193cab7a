#pragma once
// Time as an integer count at a rational rate.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include <fmt/format.h>

namespace velmora::core {

// A frame rate or a speed factor. Never reduced: 30/1 and 60/2 are different rates.
struct Rational {
  std::int32_t num = 0;
  std::int32_t den = 1;

  friend bool operator==(const Rational&, const Rational&) = default;
  // A usable rate has both fields positive.
  [[nodiscard]] bool is_valid_rate() const { return num > 0 && den > 0; }
  // "Rational { num: 30, den: 1 }"
  [[nodiscard]] std::string debug() const;
};

// `value` units of `rate`: value * den / num seconds.
struct RationalTime {
  std::int64_t value = 0;
  Rational rate;

  friend bool operator==(const RationalTime&, const RationalTime&) = default;
  [[nodiscard]] std::string debug() const;
};

struct TimeError {
  struct RateMismatch {
    Rational expected;
    Rational got;
    friend bool operator==(const RateMismatch&, const RateMismatch&) = default;
  };
  struct Overflow {
    friend bool operator==(const Overflow&, const Overflow&) = default;
  };
  std::variant<RateMismatch, Overflow> value;

  static TimeError rate_mismatch(Rational expected, Rational got) { return {RateMismatch{expected, got}}; }
  static TimeError overflow() { return {Overflow{}}; }
  friend bool operator==(const TimeError&, const TimeError&) = default;
  [[nodiscard]] std::string message() const;
};

// The span [start, start + duration).
struct TimeRange {
  RationalTime start;
  RationalTime duration;

  friend bool operator==(const TimeRange&, const TimeRange&) = default;
  // start + duration at the common rate; refuses differing rates and overflow.
  [[nodiscard]] std::expected<RationalTime, TimeError> end() const;
};

// Converts a time to another rate exactly, rounding halves away from zero and
// saturating to the i64 range. Invalid rates on either side give 0.
RationalTime resample(RationalTime t, Rational to);

// Rounds half away from zero and converts with saturation; NaN gives 0.
std::int64_t round_to_i64(double value);

}  // namespace velmora::core

template <>
struct fmt::formatter<velmora::core::TimeError> : fmt::formatter<std::string_view> {
  auto format(const velmora::core::TimeError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
