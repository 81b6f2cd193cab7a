#pragma once
// Receivers of a composited frame.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "velmora/core/image.hpp"

namespace velmora::core {

// Readback asks the sink once per frame for a writable buffer of exactly
// width * height * 4 bytes and writes RGBA8 rows into it, top row first,
// without padding.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual std::span<std::uint8_t> pixels(std::uint32_t width, std::uint32_t height) = 0;
};

// A sink owning its buffer: each frame replaces it with a new zeroed one.
class ImageSink final : public FrameSink {
 public:
  std::span<std::uint8_t> pixels(std::uint32_t width, std::uint32_t height) override;

  [[nodiscard]] bool has_pixels() const { return buffer_.has_value(); }
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const;

  // Moves the last frame out as an image; empty when there is none.
  std::optional<RgbaImage> take_image();

 private:
  std::optional<std::vector<std::uint8_t>> buffer_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace velmora::core
