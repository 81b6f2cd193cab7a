#pragma once
// The non-finite floats the tables feed to every function that must refuse
// or ignore them.

#include <limits>

namespace velmora::test_support {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace velmora::test_support
