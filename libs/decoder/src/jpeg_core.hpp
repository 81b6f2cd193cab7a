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
// `scale_denom` 1, 2, 4 or 8 decodes at that fraction of each side (rounded up),
// in the DCT, so a reduced picture costs a fraction of a full one.
std::expected<core::RgbaImage, JpegFailure> jpeg_decode(std::span<const std::uint8_t> bytes,
                                                        std::uint32_t scale_denom = 1);

}  // namespace velmora::decoder::detail
