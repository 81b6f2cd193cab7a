// The owning frame sink.

#include "velmora/core/frame_sink.hpp"

#include <algorithm>
#include <utility>

namespace velmora::core {

std::span<std::uint8_t> ImageSink::pixels(std::uint32_t width, std::uint32_t height) {
  const std::size_t bytes = static_cast<std::size_t>(std::uint64_t{width} * height * 4U);
  // The previous frame's buffer, when it is still here and fits, is zeroed
  // in place: a fresh allocation of this size costs a page fault per page.
  if (buffer_ && buffer_->size() == bytes) {
    std::fill(buffer_->begin(), buffer_->end(), std::uint8_t{0});
  } else {
    buffer_.emplace(bytes, std::uint8_t{0});
  }
  width_ = width;
  height_ = height;
  return *buffer_;
}

std::span<const std::uint8_t> ImageSink::bytes() const {
  if (!buffer_) return {};
  return *buffer_;
}

std::optional<RgbaImage> ImageSink::take_image() {
  if (!buffer_) return std::nullopt;
  RgbaImage image{std::move(*buffer_), width_, height_};
  buffer_.reset();
  return image;
}

}  // namespace velmora::core
