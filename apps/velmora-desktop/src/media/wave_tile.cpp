#include "media/wave_tile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora::media {
namespace {

// A peak index from a time product: negative and NaN give 0, anything past
// the u64 range its largest value.
std::uint64_t wave_index(double value) {
  if (!(value > 0.0)) return 0;
  constexpr double kTop = 18446744073709551616.0;  // 2^64
  if (value >= kTop) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::vector<std::uint8_t> render_wave_tile(std::span<const float> values, std::uint32_t width, std::uint32_t height,
                                           double per_second, double start, double duration) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  std::vector<std::uint8_t> pixels(row_bytes * height, 0);
  if (values.empty() || !(per_second > 0.0) || !(duration > 0.0)) return pixels;
  const std::uint32_t columns = width / 4;
  if (columns == 0) return pixels;
  const std::uint32_t half = height / 2;
  const std::uint32_t max_half = std::max<std::uint32_t>(half < 2 ? 0 : half - 2, 1);
  const double column_seconds = duration / columns;
  const std::uint64_t count = values.size();
  static constexpr std::uint8_t kBar[4] = {255, 255, 255, 216};

  for (std::uint32_t i = 0; i < columns; ++i) {
    const double t = start + i * column_seconds;
    const std::uint64_t s = wave_index(std::floor(t * per_second));
    if (s >= count) break;
    const std::uint64_t e = wave_index(std::ceil((t + column_seconds) * per_second));
    const std::uint64_t end = e <= s ? s + 1 : std::min(e, count);
    float peak = 0.0F;
    for (std::uint64_t k = s; k < end; ++k) {
      const float v = values[k];
      if (v > peak) peak = v;  // NaN never compares greater
    }
    const double amplitude = std::min(static_cast<double>(peak), 1.0);
    auto h = static_cast<std::uint32_t>(amplitude * max_half);
    if (h == 0) h = 1;
    h = std::min(h, max_half);
    const std::uint32_t top = half >= h ? half - h : 0;
    const std::uint32_t bottom = std::min(half + h, height);
    const std::uint32_t x0 = 4 * i;
    const std::uint32_t x1 = std::min(x0 + 3, width);
    for (std::uint32_t y = top; y < bottom; ++y) {
      std::uint8_t* row = pixels.data() + y * row_bytes;
      for (std::uint32_t x = x0; x < x1; ++x) std::memcpy(row + std::size_t{x} * 4, kBar, 4);
    }
  }
  return pixels;
}

}  // namespace velmora::media
