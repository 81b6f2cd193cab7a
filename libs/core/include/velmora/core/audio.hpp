#pragma once
// One decoded audio stream: interleaved f32 frames with a fixed channel count.

#include <cstdint>
#include <expected>
#include <span>

#include "velmora/core/codec_error.hpp"

namespace velmora::core {

class AudioReader {
 public:
  virtual ~AudioReader() = default;
  // Writes whole frames from the start of `buffer`, at most size / channels;
  // returns the number of frames written. 0 means the end of the stream.
  virtual std::expected<std::size_t, DecodeError> read(std::span<float> buffer) = 0;
  virtual std::expected<void, DecodeError> seek_to_frame(std::uint64_t frame) = 0;
  [[nodiscard]] virtual std::uint64_t position() const = 0;
};

}  // namespace velmora::core
