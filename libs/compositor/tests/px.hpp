#pragma once
// One RGBA pixel as the tests compare it, and its text for failure messages.

#include <array>
#include <string>

#include <fmt/format.h>

namespace velmora::compositor::testing {

using Px = std::array<int, 4>;

inline std::string show(const Px& p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

}  // namespace velmora::compositor::testing
