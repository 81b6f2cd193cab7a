#pragma once
// Still images: recognising containers by their first bytes and decoding PNG
// and JPEG into straight-alpha RGBA. Other containers are recognised so that
// the user is told what the file is, then refused.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"

namespace velmora::decoder {

enum class ImageFormat : std::uint8_t { Png, Jpeg, WebP, Heif, Gif, Bmp, Tiff };

// "Png", "Jpeg", "WebP", "Heif", "Gif", "Bmp", "Tiff"; used inside messages.
std::string_view debug_name(ImageFormat format);

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Largest side the still decoders accept. Checked right after the header,
// before any pixel memory is reserved.
inline constexpr std::uint32_t kMaxStillSide = 16384;

std::optional<ImageFormat> sniff_bytes(std::span<const std::uint8_t> bytes);
// Reads at most the first 16 bytes; an unreadable file gives nothing.
std::optional<ImageFormat> sniff_image(const std::filesystem::path& path);

std::expected<ImageSize, core::DecodeError> probe_image(const std::filesystem::path& path);
std::expected<core::RgbaImage, core::DecodeError> decode_image(const std::filesystem::path& path);
std::expected<core::RgbaImage, core::DecodeError> decode_image_bytes(std::span<const std::uint8_t> bytes);

// The DCT reduction (1, 2, 4 or 8) at which a `source` picture still covers
// its fit inside `box` (never enlarged): the largest whose sides stay at least
// the fitted ones. A zero box side means no bound.
std::uint32_t jpeg_reduction_for(ImageSize source, ImageSize box);
// decode_image for a picture shown no larger than `box`: a JPEG whose fit is
// at most 1/2, 1/4 or 1/8 of its size is decoded at that reduced scale; every
// other picture at full size.
std::expected<core::RgbaImage, core::DecodeError> decode_image_within(const std::filesystem::path& path, ImageSize box);

namespace portable {

// A read-only file behind an 8 KiB buffer.
class BufferedFile {
 public:
  static constexpr std::size_t kBufferSize = 8 * 1024;

  BufferedFile(BufferedFile&& other) noexcept;
  BufferedFile& operator=(BufferedFile&& other) noexcept;
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile();

  // Fills as much of `out` as the file still holds; 0 means the end.
  std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> out);
  // The rest of the file from the current position.
  std::expected<std::vector<std::uint8_t>, std::error_code> read_to_end();
  // File size when opened, in bytes.
  [[nodiscard]] std::uint64_t size() const { return size_; }

 private:
  friend std::expected<BufferedFile, core::DecodeError> open(const std::filesystem::path& path);
  BufferedFile(int fd, std::uint64_t size);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

std::expected<BufferedFile, core::DecodeError> open(const std::filesystem::path& path);
std::expected<ImageSize, core::DecodeError> probe(const std::filesystem::path& path, ImageFormat format);
// A JPEG shown no larger than a non-zero `box` decodes reduced (see
// decode_image_within); every other picture at full size.
std::expected<core::RgbaImage, core::DecodeError> decode(const std::filesystem::path& path, ImageFormat format,
                                                         ImageSize box = {});
std::expected<core::RgbaImage, core::DecodeError> decode_bytes(std::span<const std::uint8_t> bytes, ImageFormat format);
std::expected<core::RgbaImage, core::DecodeError> jpeg_decode_bytes(std::span<const std::uint8_t> bytes,
                                                                    std::string_view label,
                                                                    std::uint32_t scale_denom = 1);

}  // namespace portable
}  // namespace velmora::decoder
