#pragma once
// Image fixtures written at test time with libpng, libjpeg and giflib, plus
// hand-built byte streams for the cases those writers refuse to produce.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

struct PngSpec {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int color_type = 6;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  Bytes samples;                           // packed rows as PNG stores them (big-endian 16-bit)
  std::vector<std::uint8_t> palette;       // r,g,b triples
  std::vector<std::uint8_t> trns;          // palette alphas
  std::optional<std::uint16_t> trns_gray;  // grey key colour
};
Bytes png(const PngSpec& layout);
Bytes rgba_png(const velmora::core::RgbaImage& image);

enum class JpegKind { Rgb, Gray, Cmyk, ProgressiveRgb };
// A width x height picture: RGB/CMYK `colour` everywhere, or the grey of its first byte.
Bytes jpeg(std::uint32_t width, std::uint32_t height, JpegKind kind, std::vector<std::uint8_t> colour,
           int quality = 95);

struct GifFrame {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 1;
  std::uint16_t height = 1;
  std::vector<std::uint8_t> indices;  // width * height
  int delay_cs = 0;                   // hundredths of a second
  int disposal = 0;                   // GIF disposal method
  int transparent = -1;               // transparent index or -1
  bool interlaced = false;
  bool control = true;  // write a graphic control extension
};
struct GifSpec {
  std::uint16_t width = 1;
  std::uint16_t height = 1;
  std::vector<std::uint8_t> palette;  // r,g,b triples (padded to a power of two)
  std::optional<std::uint16_t> loop;  // NETSCAPE repeat count
  std::vector<GifFrame> frames;
};
Bytes gif(const GifSpec& layout);

struct ApngFrame {
  velmora::core::RgbaImage image;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint16_t delay_num = 1;
  std::uint16_t delay_den = 10;
  std::uint8_t dispose = 0;
  std::uint8_t blend = 0;
};
struct ApngSpec {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t plays = 0;
  std::optional<std::uint32_t> declared_frames;  // acTL frame count if not the real one
  bool default_is_first_frame = true;
  velmora::core::RgbaImage hidden_default;  // used when the default image is not a frame
  std::vector<ApngFrame> frames;
};
Bytes apng(const ApngSpec& layout);

// A chunk with its length and CRC.
void put_chunk(Bytes& out, std::string_view type, const Bytes& data);
// PNG signature, an IHDR for width x height RGBA8 and the given IDAT data.
Bytes png_with_header(std::uint32_t width, std::uint32_t height, const Bytes& idat);
// Rewrites the frame size in a JPEG's start-of-frame marker.
Bytes jpeg_with_size(Bytes jpeg, std::uint16_t width, std::uint16_t height);

velmora::core::RgbaImage solid(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b, std::uint8_t a);
std::array<std::uint8_t, 4> pixel(const velmora::core::RgbaImage& image, std::uint32_t x, std::uint32_t y);

using TempDir = velmora::test_support::TempDir;

// Largest single operator-new request made while a watch is alive.
class AllocationWatch {
 public:
  AllocationWatch();
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
  [[nodiscard]] std::size_t largest() const;
};

// `count` copies of `bytes`, each with a few bytes overwritten at random
// (fixed seed) and some of them cut short.
std::vector<Bytes> mutations(const Bytes& bytes, int count, unsigned seed);

// Bytes of a string literal, embedded NULs included.
template <std::size_t N>
Bytes literal(const char (&text)[N]) {
  return Bytes(text, text + N - 1);
}

}  // namespace fixtures

namespace velmora::core {
// Readable failures in test output.
inline void PrintTo(const DecodeError& e, std::ostream* os) { *os << e.message(); }
inline void PrintTo(const EncodeError& e, std::ostream* os) { *os << e.message(); }
}  // namespace velmora::core
