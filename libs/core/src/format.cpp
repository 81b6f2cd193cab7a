#include "velmora/core/format.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace velmora::core {
namespace {

template <typename F>
std::string format_shortest(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation with no precision gives the shortest round-tripping digits
  // without an exponent. 400 bytes hold the widest f64 (about 310 digits).
  std::array<char, 400> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  if (ec != std::errc{}) return "NaN";
  return std::string(buf.data(), end);
}

}  // namespace

std::string format_f32(float value) { return format_shortest(value); }
std::string format_f64(double value) { return format_shortest(value); }

}  // namespace velmora::core
