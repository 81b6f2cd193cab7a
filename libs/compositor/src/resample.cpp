#include "resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velmora::compositor {

namespace {

constexpr double kRadius = 3.0;

double lanczos3(double x) {
  if (x == 0.0) return 1.0;
  if (x <= -kRadius || x >= kRadius) return 0.0;
  const double px = std::numbers::pi * x;
  return kRadius * std::sin(px) * std::sin(px / kRadius) / (px * px);
}

// The filter taps of every output position along one axis: output i reads
// `count[i]` consecutive source positions from `start[i]` with the weights at
// `offset[i]`, which sum to 1.
struct AxisTaps {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> count;
  std::vector<std::size_t> offset;
  std::vector<float> weights;
};

AxisTaps make_taps(std::uint32_t in, std::uint32_t out) {
  AxisTaps taps;
  taps.start.resize(out);
  taps.count.resize(out);
  taps.offset.resize(out);
  const double ratio = static_cast<double>(in) / static_cast<double>(out);
  // Shrinking stretches the kernel over the source so it also low-passes.
  const double scale = std::max(ratio, 1.0);
  const double support = kRadius * scale;
  std::vector<double> w;
  for (std::uint32_t i = 0; i < out; ++i) {
    // Pixel centres sit at +0.5: output centre i maps to source (i + 0.5) * ratio.
    const double centre = (static_cast<double>(i) + 0.5) * ratio;
    const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
    const auto hi = static_cast<std::int64_t>(std::min(static_cast<double>(in), std::ceil(centre + support)));
    w.clear();
    double sum = 0.0;
    for (std::int64_t j = lo; j < hi; ++j) {
      const double v = lanczos3((static_cast<double>(j) + 0.5 - centre) / scale);
      w.push_back(v);
      sum += v;
    }
    // Trim zero-weight ends so the inner loops do no useless work.
    std::size_t first = 0;
    std::size_t last = w.size();
    while (first < last && w[first] == 0.0) ++first;
    while (last > first && w[last - 1] == 0.0) --last;
    if (first == last || sum == 0.0) {
      // Cannot happen for lo < hi (the nearest tap has a positive weight);
      // fall back to the nearest source pixel rather than dividing by zero.
      const auto nearest = static_cast<std::uint32_t>(std::min<double>(std::floor(centre), in - 1));
      taps.start[i] = nearest;
      taps.count[i] = 1;
      taps.offset[i] = taps.weights.size();
      taps.weights.push_back(1.0F);
      continue;
    }
    taps.start[i] = static_cast<std::uint32_t>(lo + static_cast<std::int64_t>(first));
    taps.count[i] = static_cast<std::uint32_t>(last - first);
    taps.offset[i] = taps.weights.size();
    for (std::size_t k = first; k < last; ++k) taps.weights.push_back(static_cast<float>(w[k] / sum));
  }
  return taps;
}

std::optional<std::size_t> rgba_bytes(std::uint32_t width, std::uint32_t height) {
  std::size_t n = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &n))
    return std::nullopt;
  if (__builtin_mul_overflow(n, std::size_t{4}, &n)) return std::nullopt;
  return n;
}

// One source row as premultiplied floats in 0..255 units.
void load_row(const std::uint8_t* src, std::uint32_t width, AlphaMode mode, float* out) {
  if (mode == AlphaMode::Premultiplied) {
    for (std::size_t i = 0; i < std::size_t{width} * 4; ++i) out[i] = static_cast<float>(src[i]);
    return;
  }
  constexpr float kInv255 = 1.0F / 255.0F;
  for (std::size_t x = 0; x < width; ++x) {
    const float a = static_cast<float>(src[4 * x + 3]);
    const float k = a * kInv255;
    out[4 * x + 0] = static_cast<float>(src[4 * x + 0]) * k;
    out[4 * x + 1] = static_cast<float>(src[4 * x + 1]) * k;
    out[4 * x + 2] = static_cast<float>(src[4 * x + 2]) * k;
    out[4 * x + 3] = a;
  }
}

// Four floats as one SIMD register (GCC/Clang vector extension); one RGBA pixel.
using Pixel4 = float __attribute__((vector_size(16)));

void filter_row(const float* in, const AxisTaps& taps, float* out) {
  const std::size_t n_out = taps.start.size();
  for (std::size_t x = 0; x < n_out; ++x) {
    const float* w = taps.weights.data() + taps.offset[x];
    const float* p = in + std::size_t{taps.start[x]} * 4;
    Pixel4 acc = {0.0F, 0.0F, 0.0F, 0.0F};
    for (std::uint32_t k = 0; k < taps.count[x]; ++k) {
      Pixel4 px;
      std::memcpy(&px, p + 4 * std::size_t{k}, sizeof px);
      acc += w[k] * px;
    }
    std::memcpy(out + 4 * x, &acc, sizeof acc);
  }
}

std::uint8_t to_byte(float v, float hi) {
  // NaN cannot arise from finite weights and byte inputs; clamp handles ringing.
  return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0F, hi)));
}

void store_row(const float* in, std::uint32_t width, AlphaMode mode, std::uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x) {
    const float* p = in + 4 * x;
    std::uint8_t* o = out + 4 * x;
    const std::uint8_t a = to_byte(p[3], 255.0F);
    if (a == 0) {
      o[0] = o[1] = o[2] = o[3] = 0;
      continue;
    }
    if (mode == AlphaMode::Premultiplied) {
      // Ringing can push colour above alpha, which would add light when blended.
      const float limit = static_cast<float>(a);
      o[0] = to_byte(p[0], limit);
      o[1] = to_byte(p[1], limit);
      o[2] = to_byte(p[2], limit);
    } else {
      const float unpremultiply = 255.0F / std::min(p[3], 255.0F);
      o[0] = to_byte(p[0] * unpremultiply, 255.0F);
      o[1] = to_byte(p[1] * unpremultiply, 255.0F);
      o[2] = to_byte(p[2] * unpremultiply, 255.0F);
    }
    o[3] = a;
  }
}

}  // namespace

std::optional<ImageSize> fit_within_texture_limit(std::uint32_t width, std::uint32_t height,
                                                  std::uint32_t max_dimension) {
  if (width <= max_dimension && height <= max_dimension) return ImageSize{width, height};
  if (max_dimension == 0) return std::nullopt;
  const double max = max_dimension;
  // At least one side exceeds max >= 1, so s is finite and below 1.
  const double s = std::min(max / static_cast<double>(width), max / static_cast<double>(height));
  const auto side = [&](std::uint32_t v) {
    const double scaled = std::round(static_cast<double>(v) * s);
    const double clamped = std::clamp(scaled, 1.0, max);
    return static_cast<std::uint32_t>(clamped);
  };
  return ImageSize{side(width), side(height)};
}

std::expected<std::vector<std::uint8_t>, ResampleError> resample_lanczos3(std::span<const std::uint8_t> src,
                                                                          std::uint32_t src_width,
                                                                          std::uint32_t src_height,
                                                                          std::uint32_t dst_width,
                                                                          std::uint32_t dst_height, AlphaMode mode) {
  using K = ResampleError::Kind;
  if (src_width == 0 || src_height == 0) {
    return std::unexpected(ResampleError{K::EmptyImage, fmt::format("source image is {}x{}", src_width, src_height)});
  }
  if (dst_width == 0 || dst_height == 0) {
    return std::unexpected(ResampleError{K::EmptyImage, fmt::format("target size is {}x{}", dst_width, dst_height)});
  }
  const auto src_bytes = rgba_bytes(src_width, src_height);
  const auto dst_bytes = rgba_bytes(dst_width, dst_height);
  if (!src_bytes || !dst_bytes) {
    return std::unexpected(ResampleError{K::SizeOverflow, "RGBA image size overflow"});
  }
  if (src.size() < *src_bytes) {
    return std::unexpected(ResampleError{K::ShortBuffer, fmt::format("RGBA buffer holds {} bytes, {}x{} needs {}",
                                                                     src.size(), src_width, src_height, *src_bytes)});
  }
  if (src_width == dst_width && src_height == dst_height) {
    return std::vector<std::uint8_t>(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(*src_bytes));
  }

  const AxisTaps h = make_taps(src_width, dst_width);
  const AxisTaps v = make_taps(src_height, dst_height);
  const std::size_t row_in = std::size_t{src_width} * 4;
  const std::size_t row_out = std::size_t{dst_width} * 4;

  // Horizontally filtered source rows, kept in a ring just large enough for
  // the vertical window; rows are filtered once, in order, as the windows
  // move down. The ring must reach from each window's first row to the
  // furthest row filtered so far (windows trimmed of zero weights may end
  // before their predecessor's).
  std::size_t ring_rows = 1;
  std::uint32_t furthest = 0;
  for (std::uint32_t y = 0; y < dst_height; ++y) {
    furthest = std::max(furthest, v.start[y] + v.count[y]);
    ring_rows = std::max<std::size_t>(ring_rows, furthest - v.start[y]);
  }
  std::vector<float> ring(ring_rows * row_out);
  std::vector<float> loaded(row_in);
  std::vector<float> acc(row_out);
  std::vector<std::uint8_t> out(*dst_bytes);
  std::uint32_t next_row = 0;

  for (std::uint32_t y = 0; y < dst_height; ++y) {
    const std::uint32_t first = v.start[y];
    const std::uint32_t count = v.count[y];
    for (; next_row < first + count; ++next_row) {
      load_row(src.data() + std::size_t{next_row} * row_in, src_width, mode, loaded.data());
      filter_row(loaded.data(), h, ring.data() + (next_row % ring_rows) * row_out);
    }
    std::fill(acc.begin(), acc.end(), 0.0F);
    const float* w = v.weights.data() + v.offset[y];
    for (std::uint32_t k = 0; k < count; ++k) {
      const float wk = w[k];
      const float* row = ring.data() + ((first + k) % ring_rows) * row_out;
      for (std::size_t i = 0; i < row_out; ++i) acc[i] += wk * row[i];
    }
    store_row(acc.data(), dst_width, mode, out.data() + std::size_t{y} * row_out);
  }
  return out;
}

std::expected<core::RgbaImage, ResampleError> resample_lanczos3(const core::RgbaImage& image, std::uint32_t dst_width,
                                                                std::uint32_t dst_height) {
  auto pixels = resample_lanczos3(image.pixels, image.width, image.height, dst_width, dst_height, AlphaMode::Straight);
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  core::RgbaImage out;
  out.pixels = std::move(*pixels);
  out.width = dst_width;
  out.height = dst_height;
  return out;
}

}  // namespace velmora::compositor
