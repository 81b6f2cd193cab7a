#pragma once
// One decoded video picture as the video decoders hand it to the renderer, the
// compositor uploads it and export hands it to the encoders.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmora/core/pixel.hpp"
#include "velmora/core/time.hpp"

namespace velmora::core {

struct FramePlane {
  std::vector<std::uint8_t> bytes;  // at least stride * rows
  std::uint32_t stride = 0;         // bytes per row
  std::uint32_t rows = 0;
  friend bool operator==(const FramePlane&, const FramePlane&) = default;
};

// A picture that stays on the GPU; the value is the platform's handle.
struct GpuSurfaceHandle {
  std::uint64_t value = 0;
  friend bool operator==(const GpuSurfaceHandle&, const GpuSurfaceHandle&) = default;
};

struct VisibleRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const VisibleRect&, const VisibleRect&) = default;
};

enum class ColorMatrix : std::uint8_t { Bt709 = 0, Bt601 = 1, Bt2020 = 2 };

struct VideoFrame {
  core::RationalTime pts;
  std::uint32_t coded_width = 0;
  std::uint32_t coded_height = 0;
  VisibleRect visible;  // within the coded size
  core::PixelFormat format = core::PixelFormat::Nv12;
  bool full_range = false;
  ColorMatrix matrix = ColorMatrix::Bt709;
  std::uint8_t orientation = 0;  // k: the picture is turned k * 90 degrees clockwise, 0..3
  // NV12: luma, interleaved CbCr. Yuv420p (I420): Y, U, V. Rgba8/Bgra8: one plane.
  std::variant<std::vector<FramePlane>, GpuSurfaceHandle> storage;

  // Tightly packed CPU frames filled with one colour (Y, Cb, Cr). Chroma
  // planes are ceil(width / 2) x ceil(height / 2) samples.
  static VideoFrame nv12(core::RationalTime pts, std::uint32_t width, std::uint32_t height, std::uint8_t y = 16,
                         std::uint8_t cb = 128, std::uint8_t cr = 128);
  static VideoFrame i420(core::RationalTime pts, std::uint32_t width, std::uint32_t height, std::uint8_t y = 16,
                         std::uint8_t cb = 128, std::uint8_t cr = 128);

  // What is wrong with the frame's layout (plane count, strides, sizes,
  // visible rectangle, orientation), or nothing when it is consistent.
  [[nodiscard]] std::optional<std::string> layout_problem() const;

  friend bool operator==(const VideoFrame&, const VideoFrame&) = default;
};

}  // namespace velmora::core
