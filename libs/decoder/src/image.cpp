#include "velmora/decoder/image.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "jpeg_core.hpp"
#include "png_core.hpp"

namespace velmora::decoder {

using core::DecodeError;
using core::RgbaImage;

namespace {

constexpr std::string_view kEmbeddedLabel = "embedded image";

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  if (bytes.size() < offset + text.size()) return false;
  return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool is_heif_brand(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::string_view, 10> kBrands = {"heic", "heix", "hevc", "hevx", "heim",
                                                               "heis", "mif1", "msf1", "avif", "avis"};
  return std::any_of(kBrands.begin(), kBrands.end(), [&](std::string_view b) { return starts_with(bytes, 8, b); });
}

std::error_code last_error() { return {errno, std::system_category()}; }

std::string label_of(const std::filesystem::path& path) { return path.string(); }

// A PNG file read through the 8 KiB file buffer and a further 32 KiB block.
class FileSource final : public detail::ByteSource {
 public:
  explicit FileSource(portable::BufferedFile& file) : file_(file), block_(32 * 1024) {}

  std::size_t read(std::uint8_t* out, std::size_t size) noexcept override {
    std::size_t done = 0;
    while (done < size) {
      if (begin_ == end_) {
        auto got = file_.read(block_);
        if (!got) {
          std::snprintf(failure_, sizeof failure_, "%s", got.error().message().c_str());
          return done;
        }
        if (*got == 0) return done;
        begin_ = 0;
        end_ = *got;
      }
      const std::size_t n = std::min(size - done, end_ - begin_);
      std::memcpy(out + done, block_.data() + begin_, n);
      begin_ += n;
      done += n;
    }
    return done;
  }
  [[nodiscard]] const char* failure() const noexcept override { return failure_[0] != 0 ? failure_ : nullptr; }

 private:
  portable::BufferedFile& file_;
  std::vector<std::uint8_t> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  char failure_[128] = {};
};

DecodeError unsupported_still(std::string_view label, ImageFormat format) {
  return DecodeError::unsupported(
      fmt::format("{}: no portable decoder for {} stills on this platform", label, debug_name(format)));
}

DecodeError jpeg_error(std::string_view label, const detail::JpegFailure& failure, bool probing) {
  using Kind = detail::JpegFailure::Kind;
  switch (failure.kind) {
    case Kind::NoDimensions: {
      std::string text = fmt::format("{}: no dimensions", label);
      return probing ? DecodeError::open(std::move(text)) : DecodeError::decode(std::move(text));
    }
    case Kind::Colorspace:
      return DecodeError::unsupported(
          fmt::format("{}: jpeg decoded to unsupported colorspace {}", label, failure.text));
    case Kind::Codec: break;
  }
  std::string text = fmt::format("{}: {}", label, failure.text);
  return probing ? DecodeError::open(std::move(text)) : DecodeError::decode(std::move(text));
}

// JPEG files are read whole; anything this large is not a picture we can show.
constexpr std::uint64_t kMaxJpegFileBytes = std::uint64_t{1} << 30;

std::expected<std::vector<std::uint8_t>, DecodeError> read_whole(const std::filesystem::path& path) {
  auto file = portable::open(path);
  if (!file) return std::unexpected(file.error());
  if (file->size() > kMaxJpegFileBytes) {
    return std::unexpected(DecodeError::decode(fmt::format("{}: file of {} bytes is larger than the {} byte limit",
                                                           label_of(path), file->size(), kMaxJpegFileBytes)));
  }
  auto bytes = file->read_to_end();
  if (!bytes) return std::unexpected(DecodeError::io(fmt::format("{}: {}", label_of(path), bytes.error().message())));
  return std::move(*bytes);
}

std::expected<RgbaImage, DecodeError> png_from_file(const std::filesystem::path& path, bool probe_only,
                                                    ImageSize* size) {
  auto file = portable::open(path);
  if (!file) return std::unexpected(file.error());
  FileSource source(*file);
  detail::PngDecoder decoder(source, file->size());
  const std::string label = label_of(path);
  auto header = decoder.read_header();
  if (!header) return std::unexpected(DecodeError::open(fmt::format("{}: {}", label, header.error())));
  *size = ImageSize{header->width, header->height};
  if (probe_only) return RgbaImage{};
  auto image = decoder.read_image();
  if (!image) return std::unexpected(DecodeError::decode(fmt::format("{}: {}", label, image.error())));
  return std::move(*image);
}

std::expected<RgbaImage, DecodeError> check_jpeg_size(std::string_view label, RgbaImage image) {
  const std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
  if (image.pixels.size() != expected) {
    return std::unexpected(
        DecodeError::decode(fmt::format("{}: decoded {} bytes, expected {}", label, image.pixels.size(), expected)));
  }
  return image;
}

}  // namespace

std::string_view debug_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "Png";
    case ImageFormat::Jpeg: return "Jpeg";
    case ImageFormat::WebP: return "WebP";
    case ImageFormat::Heif: return "Heif";
    case ImageFormat::Gif: return "Gif";
    case ImageFormat::Bmp: return "Bmp";
    case ImageFormat::Tiff: return "Tiff";
  }
  return "Png";
}

std::optional<ImageFormat> sniff_bytes(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  const std::size_t n = bytes.size();
  if (n < 2) return std::nullopt;
  if (n >= 8 && std::equal(kPng.begin(), kPng.end(), bytes.begin())) return ImageFormat::Png;
  if (n >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return ImageFormat::WebP;
  if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return ImageFormat::Gif;
  if (n >= 4 && ((bytes[0] == 0x49 && bytes[1] == 0x49 && bytes[2] == 0x2A && bytes[3] == 0x00) ||
                 (bytes[0] == 0x4D && bytes[1] == 0x4D && bytes[2] == 0x00 && bytes[3] == 0x2A))) {
    return ImageFormat::Tiff;
  }
  if (starts_with(bytes, 0, "BM")) return ImageFormat::Bmp;
  if (starts_with(bytes, 4, "ftyp") && is_heif_brand(bytes)) return ImageFormat::Heif;
  return std::nullopt;
}

std::optional<ImageFormat> sniff_image(const std::filesystem::path& path) {
  auto file = portable::open(path);
  if (!file) return std::nullopt;
  std::array<std::uint8_t, 16> head{};
  std::size_t filled = 0;
  while (filled < head.size()) {
    auto got = file->read(std::span(head).subspan(filled));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    filled += *got;
  }
  return sniff_bytes(std::span(head).first(filled));
}

std::expected<ImageSize, DecodeError> probe_image(const std::filesystem::path& path) {
  const auto format = sniff_image(path);
  if (!format)
    return std::unexpected(DecodeError::open(fmt::format("{}: not a recognized still image", label_of(path))));
  auto size = portable::probe(path, *format);
  if (!size) return std::unexpected(size.error());
  if (size->width == 0 || size->height == 0) {
    return std::unexpected(DecodeError::decode(fmt::format("{}: image reports zero dimensions", label_of(path))));
  }
  return *size;
}

std::expected<RgbaImage, DecodeError> decode_image(const std::filesystem::path& path) {
  return decode_image_within(path, {});
}

std::uint32_t jpeg_reduction_for(ImageSize source, ImageSize box) {
  if (source.width == 0 || source.height == 0 || box.width == 0 || box.height == 0) return 1;
  const double fit =
      std::min({1.0, static_cast<double>(box.width) / source.width, static_cast<double>(box.height) / source.height});
  for (const std::uint32_t denom : {8U, 4U, 2U}) {
    if (fit * denom <= 1.0) return denom;
  }
  return 1;
}

std::expected<RgbaImage, DecodeError> decode_image_within(const std::filesystem::path& path, ImageSize box) {
  const auto format = sniff_image(path);
  if (!format)
    return std::unexpected(DecodeError::open(fmt::format("{}: not a recognized still image", label_of(path))));
  auto image = portable::decode(path, *format, box);
  if (!image) return std::unexpected(image.error());
  if (image->width == 0 || image->height == 0) {
    return std::unexpected(DecodeError::decode(fmt::format("{}: image decoded to zero pixels", label_of(path))));
  }
  return std::move(*image);
}

std::expected<RgbaImage, DecodeError> decode_image_bytes(std::span<const std::uint8_t> bytes) {
  const auto format = sniff_bytes(bytes);
  if (!format) return std::unexpected(DecodeError::open("embedded image: not a recognized image container"));
  auto image = portable::decode_bytes(bytes, *format);
  if (!image) return std::unexpected(image.error());
  if (image->width == 0 || image->height == 0) {
    return std::unexpected(DecodeError::decode("embedded image: decoded to zero pixels"));
  }
  return std::move(*image);
}

namespace portable {

BufferedFile::BufferedFile(int fd, std::uint64_t size) : fd_(fd), size_(size), buffer_(kBufferSize) {}

BufferedFile::BufferedFile(BufferedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_) {}

BufferedFile& BufferedFile::operator=(BufferedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    buffer_ = std::move(other.buffer_);
    begin_ = other.begin_;
    end_ = other.end_;
  }
  return *this;
}

BufferedFile::~BufferedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, std::error_code> BufferedFile::read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (begin_ == end_) {
      // Large requests bypass the buffer.
      const bool direct = out.size() - done >= buffer_.size();
      std::uint8_t* target = direct ? out.data() + done : buffer_.data();
      const std::size_t want = direct ? out.size() - done : buffer_.size();
      ssize_t got = 0;
      do {
        got = ::read(fd_, target, want);
      } while (got < 0 && errno == EINTR);
      if (got < 0) return std::unexpected(last_error());
      if (got == 0) break;
      if (direct) {
        done += static_cast<std::size_t>(got);
        continue;
      }
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t n = std::min(out.size() - done, end_ - begin_);
    std::memcpy(out.data() + done, buffer_.data() + begin_, n);
    begin_ += n;
    done += n;
  }
  return done;
}

std::expected<std::vector<std::uint8_t>, std::error_code> BufferedFile::read_to_end() {
  std::vector<std::uint8_t> bytes;
  // The size is a hint only: the file may change while it is read.
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, std::uint64_t{1} << 31)));
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(std::max<std::size_t>(bytes.size() * 2, 64 * 1024));
    auto got = read(std::span(bytes).subspan(filled));
    if (!got) return std::unexpected(got.error());
    if (*got == 0) break;
    filled += *got;
  }
  bytes.resize(filled);
  return bytes;
}

std::expected<BufferedFile, DecodeError> open(const std::filesystem::path& path) {
  const auto fail = [&](std::error_code ec) {
    return std::unexpected(DecodeError::io(fmt::format("{}: {}", label_of(path), ec.message())));
  };
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(last_error());
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const auto ec = last_error();
    ::close(fd);
    return fail(ec);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return fail(std::make_error_code(std::errc::is_a_directory));
  }
  return BufferedFile(fd, info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0);
}

std::expected<ImageSize, DecodeError> probe(const std::filesystem::path& path, ImageFormat format) try {
  switch (format) {
    case ImageFormat::Png: {
      ImageSize size;
      auto done = png_from_file(path, true, &size);
      if (!done) return std::unexpected(done.error());
      return size;
    }
    case ImageFormat::Jpeg: {
      auto bytes = read_whole(path);
      if (!bytes) return std::unexpected(bytes.error());
      auto size = detail::jpeg_probe(*bytes);
      if (!size) return std::unexpected(jpeg_error(label_of(path), size.error(), true));
      return *size;
    }
    case ImageFormat::WebP:
    case ImageFormat::Heif:
    case ImageFormat::Gif:
    case ImageFormat::Bmp:
    case ImageFormat::Tiff: break;
  }
  return std::unexpected(unsupported_still(label_of(path), format));
} catch (const std::bad_alloc&) {
  return std::unexpected(DecodeError::decode(fmt::format("{}: out of memory", label_of(path))));
}

std::expected<RgbaImage, DecodeError> decode(const std::filesystem::path& path, ImageFormat format, ImageSize box) try {
  switch (format) {
    case ImageFormat::Png: {
      ImageSize size;
      return png_from_file(path, false, &size);
    }
    case ImageFormat::Jpeg: {
      auto bytes = read_whole(path);
      if (!bytes) return std::unexpected(bytes.error());
      // A header that cannot be read decodes at full size, which reports it.
      std::uint32_t denom = 1;
      if (box.width != 0 && box.height != 0) {
        if (const auto size = detail::jpeg_probe(*bytes)) denom = jpeg_reduction_for(*size, box);
      }
      return jpeg_decode_bytes(*bytes, label_of(path), denom);
    }
    case ImageFormat::WebP:
    case ImageFormat::Heif:
    case ImageFormat::Gif:
    case ImageFormat::Bmp:
    case ImageFormat::Tiff: break;
  }
  return std::unexpected(unsupported_still(label_of(path), format));
} catch (const std::bad_alloc&) {
  return std::unexpected(DecodeError::decode(fmt::format("{}: out of memory", label_of(path))));
}

std::expected<RgbaImage, DecodeError> decode_bytes(std::span<const std::uint8_t> bytes, ImageFormat format) try {
  switch (format) {
    case ImageFormat::Png: {
      auto image = detail::decode_png_memory(bytes);
      if (!image) {
        std::string text = fmt::format("{}: {}", kEmbeddedLabel, image.error().message);
        return std::unexpected(image.error().header_failed ? DecodeError::open(std::move(text))
                                                           : DecodeError::decode(std::move(text)));
      }
      return std::move(*image);
    }
    case ImageFormat::Jpeg: return jpeg_decode_bytes(bytes, kEmbeddedLabel);
    case ImageFormat::WebP:
    case ImageFormat::Heif:
    case ImageFormat::Gif:
    case ImageFormat::Bmp:
    case ImageFormat::Tiff: break;
  }
  return std::unexpected(unsupported_still(kEmbeddedLabel, format));
} catch (const std::bad_alloc&) {
  return std::unexpected(DecodeError::decode(fmt::format("{}: out of memory", kEmbeddedLabel)));
}

std::expected<RgbaImage, DecodeError> jpeg_decode_bytes(std::span<const std::uint8_t> bytes, std::string_view label,
                                                        std::uint32_t scale_denom) try {
  auto image = detail::jpeg_decode(bytes, scale_denom);
  if (!image) return std::unexpected(jpeg_error(label, image.error(), false));
  return check_jpeg_size(label, std::move(*image));
} catch (const std::bad_alloc&) {
  return std::unexpected(DecodeError::decode(fmt::format("{}: out of memory", label)));
}

}  // namespace portable
}  // namespace velmora::decoder
