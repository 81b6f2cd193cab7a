#pragma once
// The layouts a decoded video frame can have.

#include <cstdint>
#include <string_view>

namespace velmora::core {

enum class PixelFormat : std::uint8_t {
  Nv12,     // 8-bit 4:2:0, luma plane then interleaved UV plane
  P010,     // 10-bit 4:2:0 in 16-bit samples, luma then interleaved chroma
  Yuv420p,  // 8-bit planar 4:2:0, Y, U, V planes
  Rgba8,
  Bgra8,
};

// The diagnostic name shown in messages: "Nv12", "P010", ...
std::string_view debug_name(PixelFormat format);

}  // namespace velmora::core
