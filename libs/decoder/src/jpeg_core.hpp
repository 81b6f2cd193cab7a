#pragma once
// libjpeg-turbo behind an interface that never exits the process: library
// errors come back as values, and a stream that ends early is an error
// rather than a picture padded with grey.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "velmora/core/image.hpp"
#include "velmora/decoder/image.hpp"

namespace velmora::decoder::detail {

struct JpegFailure {
  enum class Kind : std::uint8_t {
    Codec,         // text: debug form of the decoder error, e.g. Codec("Premature end of JPEG file")
    NoDimensions,  // the stream holds tables but no picture
    Colorspace,    // text: debug form of the optional colour space, e.g. Some(CMYK)
  };
  Kind kind = Kind::Codec;
  std::string text;
};

std::expected<ImageSize, JpegFailure> jpeg_probe(std::span<const std::uint8_t> bytes);
std::expected<core::RgbaImage, JpegFailure> jpeg_decode(std::span<const std::uint8_t> bytes);

}  // namespace velmora::decoder::detail
