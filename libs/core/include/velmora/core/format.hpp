#pragma once
// Number formatting shared by every user-facing message.

#include <string>

namespace velmora::core {

// Shortest decimal that reads back as the same f32, positional (never an
// exponent), without a trailing ".0": 64, 0.25, 0.00000011920929, 4.0000005.
// NaN and the infinities print as "NaN", "inf" and "-inf".
std::string format_f32(float value);

// The same rules for an f64.
std::string format_f64(double value);

}  // namespace velmora::core
