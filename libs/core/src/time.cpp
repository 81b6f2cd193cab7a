#include "velmora/core/time.hpp"

#include <cmath>
#include <limits>

namespace velmora::core {

std::string Rational::debug() const { return fmt::format("Rational {{ num: {}, den: {} }}", num, den); }

std::string RationalTime::debug() const {
  return fmt::format("RationalTime {{ value: {}, rate: {} }}", value, rate.debug());
}

std::string TimeError::message() const {
  if (const auto* m = std::get_if<RateMismatch>(&value)) {
    return fmt::format("rate mismatch: expected {}, got {}", m->expected.debug(), m->got.debug());
  }
  return "time arithmetic overflow";
}

std::expected<RationalTime, TimeError> TimeRange::end() const {
  if (start.rate != duration.rate) return std::unexpected(TimeError::rate_mismatch(duration.rate, start.rate));
  std::int64_t sum = 0;
  if (__builtin_add_overflow(start.value, duration.value, &sum)) return std::unexpected(TimeError::overflow());
  return RationalTime{sum, start.rate};
}

RationalTime resample(RationalTime t, Rational to) {
  const Rational from = t.rate;
  if (from.num <= 0 || from.den <= 0 || to.num <= 0 || to.den <= 0) return {0, to};
  if (from == to) return t;
  __extension__ typedef __int128 i128;
  __extension__ typedef unsigned __int128 u128;
  const i128 p = static_cast<i128>(t.value) * (static_cast<i128>(to.num) * static_cast<i128>(from.den));
  const i128 d = static_cast<i128>(from.num) * static_cast<i128>(to.den);
  const bool negative = p < 0;
  const u128 magnitude = negative ? static_cast<u128>(-(p + 1)) + 1 : static_cast<u128>(p);
  const u128 q = (magnitude + static_cast<u128>(d / 2)) / static_cast<u128>(d);
  constexpr auto max = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
  std::int64_t value = 0;
  if (negative) {
    value = q > max + 1 ? std::numeric_limits<std::int64_t>::min() : static_cast<std::int64_t>(-static_cast<i128>(q));
  } else {
    value = q > max ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(q);
  }
  return {value, to};
}

std::int64_t round_to_i64(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

}  // namespace velmora::core
