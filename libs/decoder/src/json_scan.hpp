#pragma once
// A strict JSON syntax check that also reports the numeric members of the
// top-level object. It gives Lottie files a precise parse message (the
// player library reports none) and keeps absurd nesting away from it.

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace velmora::decoder::detail {

inline constexpr std::size_t kMaxJsonDepth = 256;

struct JsonTopLevel {
  bool is_object = false;
  std::map<std::string, double, std::less<>> numbers;  // top-level members holding numbers
  std::map<std::string, bool, std::less<>> present;    // every top-level member name
};

// Error text: "{what} at line {l} column {c}".
std::expected<JsonTopLevel, std::string> scan_json(std::string_view text);

}  // namespace velmora::decoder::detail
