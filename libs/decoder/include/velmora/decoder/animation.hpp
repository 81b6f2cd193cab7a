#pragma once
// Animated stickers: GIF and APNG data composited into full-canvas frames.
// Still images come back as one frame.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"

namespace velmora::decoder {

struct AnimationFrame {
  core::RgbaImage image;       // the whole canvas after this frame, straight alpha
  std::uint32_t delay_ms = 0;  // time on screen
  friend bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};

inline constexpr std::uint32_t kMaxAnimationSide = 1024;
inline constexpr std::size_t kMaxAnimationFrames = 256;

struct DecodedAnimation {
  std::vector<AnimationFrame> frames;  // at least one
  // How many times the file asks to be played; 0 means forever. GIF's loop
  // extension counts repeats after the first showing, so it is one less.
  std::uint32_t plays = 1;
};

std::expected<std::vector<AnimationFrame>, core::DecodeError> decode_animation(std::span<const std::uint8_t> bytes);
// The same frames together with the file's play count.
std::expected<DecodedAnimation, core::DecodeError> decode_animated_image(std::span<const std::uint8_t> bytes);

}  // namespace velmora::decoder
