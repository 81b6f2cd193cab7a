#pragma once
// The blend modes and the blend composite written from their formulas, for
// pixel comparisons.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace velmora::compositor::testing::ref {

inline double screen(double b, double s) { return b + s - b * s; }
inline double hard_light(double b, double s) { return s <= 0.5 ? b * (2 * s) : screen(b, 2 * s - 1); }

// B(Cb, Cs) of each mode id, per channel.
inline double blend(std::uint8_t mode, double b, double s) {
  switch (mode) {
    case 1: return std::min(b, s);
    case 2: return b * s;
    case 3: return b == 1 ? 1 : s == 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case 4: return std::max(b, s);
    case 5: return screen(b, s);
    case 6: return b == 0 ? 0 : s == 1 ? 1 : std::min(1.0, b / (1 - s));
    case 7: return std::min(1.0, b + s);
    case 8: return hard_light(s, b);
    case 9: {
      if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
      const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
      return b + (2 * s - 1) * (d - b);
    }
    case 10: return hard_light(b, s);
    case 11: return std::abs(b - s);
    case 12: return b + s - 2 * b * s;
    default: return s;
  }
}

// The premultiplied layer `src` over the premultiplied `dst` (bytes) with the
// blend mode: unit RGBA, premultiplied.
inline std::array<double, 4> composite(std::uint8_t mode, const std::array<int, 4>& dst,
                                       const std::array<int, 4>& src) {
  const double ab = dst[3] / 255.0;
  const double as = src[3] / 255.0;
  std::array<double, 4> out{};
  for (std::size_t k = 0; k < 3; ++k) {
    const double cb = ab > 0 ? dst[k] / 255.0 / ab : 0.0;
    const double cs = as > 0 ? src[k] / 255.0 / as : 0.0;
    const double mixed = (1 - ab) * cs + ab * blend(mode, cb, cs);
    out[k] = mixed * as + cb * ab * (1 - as);
  }
  out[3] = as + ab * (1 - as);
  return out;
}

}  // namespace velmora::compositor::testing::ref
