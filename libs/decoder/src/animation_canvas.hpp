#pragma once
// The canvas that GIF and APNG frames are drawn onto, one after another.

#include <cstdint>
#include <expected>
#include <span>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"

namespace velmora::decoder::detail {

enum class Blend : std::uint8_t { Source, Over };
enum class Disposal : std::uint8_t { None, Background, Previous };

struct FrameRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class Compositor {
 public:
  static std::expected<Compositor, core::DecodeError> create(std::uint32_t width, std::uint32_t height);

  // Draws `pixels` (rect.width * rect.height RGBA, row length rect.width)
  // at `rect`, returns the canvas as shown, then applies `disposal`.
  core::RgbaImage frame(const FrameRect& rect, std::span<const std::uint8_t> pixels, Blend blend, Disposal disposal);

  [[nodiscard]] const core::RgbaImage& canvas() const { return canvas_; }

 private:
  explicit Compositor(core::RgbaImage canvas) : canvas_(std::move(canvas)) {}
  core::RgbaImage canvas_;
};

// Straight-alpha "over" of one pixel, in exact integer arithmetic.
void blend_over(const std::uint8_t* top, std::uint8_t* under);

}  // namespace velmora::decoder::detail
