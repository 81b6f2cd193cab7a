#pragma once
// An owned straight-alpha RGBA image, top row first.

#include <cstdint>
#include <vector>

namespace velmora::core {

struct RgbaImage {
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, no row padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // All bytes zero (transparent black); the size is computed in 64 bits.
  static RgbaImage transparent(std::uint32_t width, std::uint32_t height);
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

}  // namespace velmora::core
