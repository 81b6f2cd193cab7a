#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/pixel.hpp"

namespace velmora::core {

RgbaImage RgbaImage::transparent(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t bytes = std::uint64_t{width} * std::uint64_t{height} * 4U;
  RgbaImage image;
  image.pixels.assign(static_cast<std::size_t>(bytes), 0);
  image.width = width;
  image.height = height;
  return image;
}

std::string_view debug_name(PixelFormat format) {
  switch (format) {
    case PixelFormat::Nv12: return "Nv12";
    case PixelFormat::P010: return "P010";
    case PixelFormat::Yuv420p: return "Yuv420p";
    case PixelFormat::Rgba8: return "Rgba8";
    case PixelFormat::Bgra8: return "Bgra8";
  }
  return "Nv12";
}

std::string DecodeError::message() const {
  switch (kind) {
    case Kind::Open: return "failed to open source: " + detail;
    case Kind::Io: return "source i/o error: " + detail;
    case Kind::Decode: return "decode failed: " + detail;
    case Kind::Seek: return "seek failed: " + detail;
    case Kind::Unsupported: return "unsupported: " + detail;
  }
  return detail;
}

std::string EncodeError::message() const {
  switch (kind) {
    case Kind::Start: return "failed to start encoder: " + detail;
    case Kind::Encode: return "encode failed: " + detail;
    case Kind::Unsupported: return "unsupported: " + detail;
  }
  return detail;
}

}  // namespace velmora::core
