// PNG encoding and bounded decoding of single frames, on libpng. libpng
// reports errors by longjmp: every guarded section below holds only libpng
// calls and trivially destructible locals, so the jump skips no destructor.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "velmora/render/export.hpp"

namespace velmora::render {

namespace {

constexpr std::size_t kDecoderMemoryLimit = 24 * 1024 * 1024;
constexpr std::uint32_t kMaxPreviewSide = 2048;
constexpr std::uint64_t kMaxPreviewPixels = 4194304;

// What the error and warning callbacks leave behind; fixed-size, so that
// recording a message never allocates inside libpng.
struct PngMessages {
  char error[256] = {};
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
  if (messages != nullptr && message != nullptr) {
    std::strncpy(messages->error, message, sizeof(messages->error) - 1);
  }
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// ---------------------------------------------------------------- encoding

struct ByteSink {
  std::vector<std::uint8_t>* out = nullptr;
};

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<ByteSink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) png_error(png, "out of memory");
}

void flush_bytes(png_structp) {}

class PngWriter {
 public:
  PngWriter() : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages_, on_error, on_warning)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  [[nodiscard]] bool ready() const { return png_ != nullptr && info_ != nullptr; }
  [[nodiscard]] const char* error() const { return messages_.error; }

  bool write_header(ByteSink& sink, std::uint32_t width, std::uint32_t height) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_set_write_fn(png_, &sink, write_bytes, flush_bytes);
    png_set_IHDR(png_, info_, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    return true;
  }

  bool write_image(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_write_image(png_, rows);
    png_write_end(png_, nullptr);
    return true;
  }

 private:
  PngMessages messages_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// ---------------------------------------------------------------- decoding

struct ByteSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t size) {
  auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
  if (size > source->size - source->pos) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, source->data + source->pos, size);
  source->pos += size;
}

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

class PngReader {
 public:
  PngReader() : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages_, on_error, on_warning)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  [[nodiscard]] bool ready() const { return png_ != nullptr && info_ != nullptr; }
  [[nodiscard]] const char* error() const { return messages_.error; }

  // The header as stored. Sizes are left to the caller to bound, so that
  // nothing larger than the bound is ever allocated.
  bool read_header(ByteSource& source, Header& header) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png_, kDecoderMemoryLimit);
    png_set_read_fn(png_, &source, read_bytes);
    png_read_info(png_, info_);
    header.width = png_get_image_width(png_, info_);
    header.height = png_get_image_height(png_, info_);
    return true;
  }

  // Palette and low-depth expansion (transparency becoming alpha), 16-bit
  // stripping and deinterlacing; returns the output colour type.
  bool set_up_output(int& color_type) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    color_type = png_get_color_type(png_, info_);
    return true;
  }

  [[nodiscard]] std::size_t row_bytes() const { return png_get_rowbytes(png_, info_); }

  bool read_image(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_read_image(png_, rows);
    return true;
  }

 private:
  PngMessages messages_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

RenderError unsupported(std::string message) { return RenderError::unsupported(std::move(message)); }

}  // namespace

std::expected<std::vector<std::uint8_t>, RenderError> encode_png(const core::RgbaImage& image) {
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(std::uint64_t{image.width}, std::uint64_t{image.height}, &bytes) ||
      __builtin_mul_overflow(bytes, std::uint64_t{4}, &bytes) || bytes != image.pixels.size()) {
    return std::unexpected(unsupported(
        fmt::format("RGBA image is {}x{} but carries {} bytes", image.width, image.height, image.pixels.size())));
  }
  const auto encode_failed = [](const char* what) {
    return std::unexpected(RenderError(core::EncodeError::encode(what)));
  };

  std::vector<std::uint8_t> out;
  ByteSink sink{&out};
  PngWriter writer;
  if (!writer.ready()) return encode_failed("could not create the PNG writer");
  if (!writer.write_header(sink, image.width, image.height)) return encode_failed(writer.error());

  std::vector<png_bytep> rows(image.height);
  const std::size_t stride = std::size_t{image.width} * 4;
  // libpng's row pointers are not const; it only reads them here.
  auto* base = const_cast<std::uint8_t*>(image.pixels.data());
  for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = base + y * stride;
  if (!writer.write_image(rows.data())) return encode_failed(writer.error());
  return out;
}

std::expected<core::RgbaImage, RenderError> decode_png(std::span<const std::uint8_t> bytes) {
  PngReader reader;
  if (!reader.ready()) return std::unexpected(unsupported("invalid PNG header: could not create the PNG reader"));
  ByteSource source{bytes.data(), bytes.size(), 0};
  Header header;
  if (!reader.read_header(source, header)) {
    return std::unexpected(unsupported(fmt::format("invalid PNG header: {}", reader.error())));
  }

  const std::uint32_t w = header.width;
  const std::uint32_t h = header.height;
  if (w < 1 || h < 1 || w > kMaxPreviewSide || h > kMaxPreviewSide ||
      std::uint64_t{w} * std::uint64_t{h} > kMaxPreviewPixels) {
    return std::unexpected(unsupported(fmt::format("PNG dimensions {}x{} exceed the preview bound", w, h)));
  }

  int color_type = 0;
  if (!reader.set_up_output(color_type)) {
    return std::unexpected(unsupported(fmt::format("invalid PNG frame: {}", reader.error())));
  }
  std::size_t channels = 0;
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY: channels = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: return std::unexpected(unsupported("indexed PNG was not expanded by the decoder"));
  }
  const std::size_t stride = reader.row_bytes();
  if (stride != w * channels) {
    // libpng's rows do not hold what the transformations promise.
    return std::unexpected(unsupported(
        fmt::format("decoded PNG is {}x{} but carries {} RGBA bytes", w, h, std::uint64_t{stride} / channels * 4 * h)));
  }

  std::vector<std::uint8_t> decoded(stride * h);
  std::vector<png_bytep> rows(h);
  for (std::uint32_t y = 0; y < h; ++y) rows[y] = decoded.data() + y * stride;
  if (!reader.read_image(rows.data())) {
    return std::unexpected(unsupported(fmt::format("invalid PNG frame: {}", reader.error())));
  }

  core::RgbaImage image = core::RgbaImage::transparent(w, h);
  std::uint8_t* px = image.pixels.data();
  const std::size_t count = std::size_t{w} * h;
  const std::uint8_t* in = decoded.data();
  for (std::size_t i = 0; i < count; ++i, px += 4, in += channels) {
    switch (channels) {
      case 1: px[0] = px[1] = px[2] = in[0], px[3] = 255; break;
      case 2: px[0] = px[1] = px[2] = in[0], px[3] = in[1]; break;
      case 3: px[0] = in[0], px[1] = in[1], px[2] = in[2], px[3] = 255; break;
      default: std::memcpy(px, in, 4); break;
    }
  }
  return image;
}

}  // namespace velmora::render
