#pragma once
// Lanczos (radius 3) resampling of RGBA8 images, used to shrink bitmaps that
// exceed the GPU's largest texture before upload.
//
// Filtering always happens on premultiplied colour: averaging straight colour
// would pull the (invisible, arbitrary) colour of transparent pixels into the
// visible edge next to them and leave dark or tinted fringes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "velmora/core/image.hpp"

namespace velmora::compositor {

// How the colour bytes of a buffer relate to its alpha.
enum class AlphaMode : std::uint8_t {
  // Colour independent of alpha (CPU images). Premultiplied in float for the
  // filter and divided back afterwards; fully transparent results are (0,0,0,0).
  Straight,
  // Colour already multiplied by alpha (GPU uploads). Filtered as is; results
  // keep every colour channel at or below alpha.
  Premultiplied,
};

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

struct ResampleError {
  enum class Kind : std::uint8_t {
    EmptyImage,   // a source or target side is 0
    SizeOverflow, // width * height * 4 does not fit in memory sizes
    ShortBuffer,  // fewer source bytes than width * height * 4
  };
  Kind kind;
  std::string detail;

  [[nodiscard]] std::string message() const { return detail; }
  friend bool operator==(const ResampleError&, const ResampleError&) = default;
};

// The size a width x height bitmap is uploaded at when the device's largest 2D
// texture side is `max_dimension`: unchanged when both sides fit; otherwise
// scaled by s = min(max/W, max/H), each side round(side * s) clamped to
// 1..max, so the larger side becomes max and the aspect ratio is kept.
// Empty when max_dimension is 0 (no texture can be made at all).
std::optional<ImageSize> fit_within_texture_limit(std::uint32_t width, std::uint32_t height,
                                                  std::uint32_t max_dimension);

// Resamples a tightly packed RGBA8 buffer (top row first) to dst_width x
// dst_height with a separable Lanczos filter of radius 3, widened by the
// scale factor when shrinking so every source pixel contributes. The result is
// tightly packed RGBA8 in the same alpha mode. Equal sizes return a copy.
std::expected<std::vector<std::uint8_t>, ResampleError> resample_lanczos3(std::span<const std::uint8_t> src,
                                                                          std::uint32_t src_width,
                                                                          std::uint32_t src_height,
                                                                          std::uint32_t dst_width,
                                                                          std::uint32_t dst_height, AlphaMode mode);

// The same for a straight-alpha image.
std::expected<core::RgbaImage, ResampleError> resample_lanczos3(const core::RgbaImage& image, std::uint32_t dst_width,
                                                                std::uint32_t dst_height);

}  // namespace velmora::compositor

template <>
struct fmt::formatter<velmora::compositor::ResampleError> : fmt::formatter<std::string_view> {
  auto format(const velmora::compositor::ResampleError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
