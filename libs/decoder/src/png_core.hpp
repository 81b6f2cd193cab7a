#pragma once
// libpng behind a C++ interface that never exits, never throws through the
// library and refuses oversized pictures before reserving pixel memory.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "velmora/core/image.hpp"

namespace velmora::decoder::detail {

// Where libpng pulls its bytes from. `read` is called from inside libpng and
// must not throw; a short count means the data ended (or failed: then
// `failure()` names why).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(std::uint8_t* out, std::size_t size) noexcept = 0;
  [[nodiscard]] virtual const char* failure() const noexcept { return nullptr; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::uint8_t* out, std::size_t size) noexcept override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
  bool interlaced = false;
};

// One PNG stream decoded to RGBA. Usage: read_header, then read_image once.
// Errors carry libpng's message (or ours for refusals) without any label.
class PngDecoder {
 public:
  // `input_size` is the total number of bytes the source can deliver; it
  // bounds how large a picture the compressed data can possibly hold.
  PngDecoder(ByteSource& source, std::uint64_t input_size);
  ~PngDecoder();
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  std::expected<PngHeader, std::string> read_header();
  std::expected<core::RgbaImage, std::string> read_image();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Decodes a whole in-memory PNG. `header_failed` tells header errors apart.
struct PngFailure {
  bool header_failed = false;
  std::string message;
};
std::expected<core::RgbaImage, PngFailure> decode_png_memory(std::span<const std::uint8_t> bytes);

}  // namespace velmora::decoder::detail
