// PNG encoding of single frames on zlib, and their bounded decoding on
// libpng. libpng reports errors by longjmp: every guarded section below holds
// only libpng calls and trivially destructible locals, so the jump skips no
// destructor.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <thread>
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
//
// Frames are working files (handed to another program, not archived), so
// the encoder trades some size for speed: every row uses the "up" filter (one
// subtraction per byte, which the compiler vectorises) and zlib's fastest
// level; libpng's default of trying all filters at level 6 took about five
// times as long for a 1080p frame while saving a fifth of the bytes. Large
// images are cut into strips of rows deflated in parallel: a strip ends on a
// sync flush, so the raw deflate streams join into one, and the Adler-32
// checksums of the strips combine into that of the whole.

constexpr std::size_t kPngStripMinBytes = std::size_t{1} << 19;
constexpr std::size_t kPngStripMaxBytes = std::size_t{1} << 26;
constexpr unsigned kPngMaxStripThreads = 8;

struct PngStrip {
  std::uint32_t first_row = 0;
  std::uint32_t end_row = 0;
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  std::uint64_t raw_bytes = 0;
  const char* error = nullptr;
};

// Deflates rows [first_row, end_row) of the image, each as the filter byte 2
// and its difference from the row above (from zero for the first row).
void deflate_png_strip(const core::RgbaImage& image, bool last, PngStrip& strip) noexcept {
  const std::size_t stride = std::size_t{image.width} * 4;
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    strip.error = "could not start the deflate stream";
    return;
  }
  try {
    std::vector<std::uint8_t> row(stride + 1);
    row[0] = 2;
    const std::size_t raw = (stride + 1) * (strip.end_row - strip.first_row);
    strip.deflated.resize(deflateBound(&z, raw) + 64);
    z.next_out = strip.deflated.data();
    z.avail_out = static_cast<uInt>(strip.deflated.size());
    const std::uint8_t* pixels = image.pixels.data();
    for (std::uint32_t y = strip.first_row; y < strip.end_row; ++y) {
      const std::uint8_t* current = pixels + stride * y;
      if (y == 0) {
        std::memcpy(row.data() + 1, current, stride);
      } else {
        const std::uint8_t* above = current - stride;
        std::uint8_t* out = row.data() + 1;
        for (std::size_t i = 0; i < stride; ++i) out[i] = static_cast<std::uint8_t>(current[i] - above[i]);
      }
      strip.adler = adler32(strip.adler, row.data(), static_cast<uInt>(row.size()));
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
      const int flush = y + 1 < strip.end_row ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
      for (;;) {
        if (z.avail_out == 0) {
          const std::size_t used = strip.deflated.size();
          strip.deflated.resize(used * 2);
          z.next_out = strip.deflated.data() + used;
          z.avail_out = static_cast<uInt>(strip.deflated.size() - used);
        }
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR) {
          strip.error = "deflate failed";
          break;
        }
        if (flush == Z_FINISH ? status == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
      }
      if (strip.error != nullptr) break;
    }
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
    strip.raw_bytes = raw;
  } catch (const std::bad_alloc&) {
    strip.error = "out of memory";
  }
  deflateEnd(&z);
}

void append_png_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                 static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

// One chunk: length, type, data and the CRC of type and data.
void append_png_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  append_png_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(4 + data.size()));
  append_png_u32(out, static_cast<std::uint32_t>(crc));
}

// Rows per strip: enough bytes that a thread is worth starting, few enough
// that every core gets one and a strip stays far below a chunk's size limit.
std::vector<PngStrip> plan_png_strips(std::uint32_t width, std::uint32_t height) {
  const std::size_t row_bytes = std::size_t{width} * 4 + 1;
  const std::size_t total = row_bytes * height;
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1U, kPngMaxStripThreads);
  std::size_t strips = std::clamp<std::size_t>(total / kPngStripMinBytes, 1, cores);
  strips = std::max(strips, (total + kPngStripMaxBytes - 1) / kPngStripMaxBytes);
  const std::uint32_t rows_per_strip =
      static_cast<std::uint32_t>(std::max<std::size_t>(1, (std::size_t{height} + strips - 1) / strips));
  std::vector<PngStrip> out;
  for (std::uint32_t first = 0; first < height; first += std::min(rows_per_strip, height - first)) {
    PngStrip strip;
    strip.first_row = first;
    strip.end_row = first + std::min(rows_per_strip, height - first);
    out.push_back(std::move(strip));
  }
  return out;
}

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
  if (image.width == 0 || image.height == 0 || image.width > 0x3FFFFFFFU || image.height > 0x7FFFFFFFU) {
    return encode_failed(fmt::format("a PNG cannot be {}x{}", image.width, image.height).c_str());
  }

  try {
    std::vector<PngStrip> strips = plan_png_strips(image.width, image.height);
    {
      std::atomic<std::size_t> next{0};
      const auto work = [&] {
        for (std::size_t i = next++; i < strips.size(); i = next++) {
          deflate_png_strip(image, i + 1 == strips.size(), strips[i]);
        }
      };
      std::vector<std::jthread> helpers;
      try {
        for (std::size_t i = 1; i < strips.size(); ++i) helpers.emplace_back(work);
      } catch (const std::system_error&) {
        // Fewer threads only means a slower encode.
      }
      work();
    }

    std::size_t deflated = 0;
    uLong adler = adler32(0, nullptr, 0);
    for (const PngStrip& strip : strips) {
      if (strip.error != nullptr) return encode_failed(strip.error);
      deflated += strip.deflated.size();
      adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.raw_bytes));
    }

    std::vector<std::uint8_t> out;
    out.reserve(deflated + 12 * (strips.size() + 4) + 64);
    constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> header;
    append_png_u32(header, image.width);
    append_png_u32(header, image.height);
    // 8 bits per channel, RGBA, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    append_png_chunk(out, "IHDR", header);
    // The zlib header (deflate, 32 KiB window, fastest level) opens the first
    // IDAT; each strip is one IDAT; the checksum closes the stream.
    constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
    append_png_chunk(out, "IDAT", kZlibHeader);
    for (const PngStrip& strip : strips) append_png_chunk(out, "IDAT", strip.deflated);
    std::vector<std::uint8_t> trailer;
    append_png_u32(trailer, static_cast<std::uint32_t>(adler));
    append_png_chunk(out, "IDAT", trailer);
    append_png_chunk(out, "IEND", {});
    return out;
  } catch (const std::bad_alloc&) {
    return encode_failed("out of memory");
  }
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
