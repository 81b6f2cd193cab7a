#include "png_core.hpp"

#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "velmora/decoder/image.hpp"

namespace velmora::decoder::detail {

namespace {

// libpng's own cap on single chunk allocations (text, profiles, ...).
constexpr png_alloc_size_t kChunkMemoryLimit = 64U * 1024U * 1024U;
// Deflate cannot expand data by more than about 1032:1; a header promising
// more pixels than its data can hold is refused before allocating them.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::size_t kFirstRowBlock = 1024U * 1024U;

}  // namespace

std::size_t MemorySource::read(std::uint8_t* out, std::size_t size) noexcept {
  const std::size_t n = std::min(size, bytes_.size() - pos_);
  if (n > 0) std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

struct PngDecoder::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ByteSource* source = nullptr;
  std::uint64_t input_size = 0;
  char message[256] = {};
  PngHeader header;
  bool header_ok = false;
  bool image_done = false;
  std::size_t stride = 0;  // output bytes per row: width * 4
  std::size_t total = 0;   // stride * height
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;

  // Rows arrive one at a time; memory grows with the data actually decoded,
  // so a truncated stream never costs the full picture.
  png_bytep row(std::uint32_t y) {
    const std::size_t needed = (std::size_t{y} + 1) * stride;
    if (pixels.size() < needed) {
      const std::size_t grown = std::max({needed, pixels.size() * 2, kFirstRowBlock});
      pixels.resize(std::min(total, grown));
    }
    return pixels.data() + std::size_t{y} * stride;
  }
};

namespace {

using State = PngDecoder::State;

void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<State*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message != nullptr ? message : "unknown error");
  png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void on_read(png_structp png, png_bytep out, std::size_t size) {
  auto* state = static_cast<State*>(png_get_io_ptr(png));
  if (state->source->read(out, size) != size) {
    const char* why = state->source->failure();
    png_error(png, why != nullptr ? why : "unexpected end of data");
  }
}

// The functions below hold only trivial locals so that a longjmp out of
// libpng skips no destructor.
bool guarded_read_info(State* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_read_info(s->png, s->info);
  return true;
}

bool guarded_prepare(State* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_expand(s->png);  // palette -> RGB, grey < 8 bits -> 8, tRNS -> alpha
  png_set_strip_16(s->png);
  if (s->header.interlaced) (void)png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  return true;
}

bool guarded_read_rows(State* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  for (std::uint32_t y = 0; y < s->header.height; ++y) png_read_row(s->png, s->row(y), nullptr);
  return true;
}

bool guarded_read_interlaced(State* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_read_image(s->png, s->rows.data());
  return true;
}

int input_channels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// Widens each row in place, from its end so nothing is overwritten early.
void widen_rows(std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height, int channels) {
  if (channels == 4) return;
  const std::size_t stride = std::size_t{width} * 4;
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.data() + y * stride;
    for (std::size_t x = width; x-- > 0;) {
      std::uint8_t r = 0;
      std::uint8_t g = 0;
      std::uint8_t b = 0;
      std::uint8_t a = 255;
      const std::uint8_t* src = row + x * static_cast<std::size_t>(channels);
      switch (channels) {
        case 1: r = g = b = src[0]; break;
        case 2:
          r = g = b = src[0];
          a = src[1];
          break;
        default:
          r = src[0];
          g = src[1];
          b = src[2];
          break;
      }
      std::uint8_t* dst = row + x * 4;
      dst[0] = r;
      dst[1] = g;
      dst[2] = b;
      dst[3] = a;
    }
  }
}

}  // namespace

PngDecoder::PngDecoder(ByteSource& source, std::uint64_t input_size) : state_(std::make_unique<State>()) {
  state_->source = &source;
  state_->input_size = input_size;
  state_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state_.get(), on_error, on_warning);
  if (state_->png != nullptr) {
    state_->info = png_create_info_struct(state_->png);
    png_set_read_fn(state_->png, state_.get(), on_read);
    png_set_chunk_malloc_max(state_->png, kChunkMemoryLimit);
  }
}

PngDecoder::~PngDecoder() {
  if (state_->png != nullptr) png_destroy_read_struct(&state_->png, &state_->info, nullptr);
}

std::expected<PngHeader, std::string> PngDecoder::read_header() {
  State* s = state_.get();
  if (s->png == nullptr || s->info == nullptr) return std::unexpected(std::string("out of memory"));
  if (!guarded_read_info(s)) return std::unexpected(std::string(s->message));
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int color = 0;
  int interlace = 0;
  png_get_IHDR(s->png, s->info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
  s->header = PngHeader{width, height, depth, color, interlace != PNG_INTERLACE_NONE};
  s->header_ok = true;
  return s->header;
}

std::expected<core::RgbaImage, std::string> PngDecoder::read_image() {
  State* s = state_.get();
  if (!s->header_ok || s->image_done) return std::unexpected(std::string("decoder used out of order"));
  s->image_done = true;
  const PngHeader& h = s->header;
  if (h.width > kMaxStillSide || h.height > kMaxStillSide) {
    return std::unexpected(
        fmt::format("image is {}x{}, larger than the {} px decoding limit", h.width, h.height, kMaxStillSide));
  }
  const std::uint64_t packed_row = std::uint64_t{h.width} * static_cast<std::uint64_t>(input_channels(h.color_type)) *
                                   static_cast<std::uint64_t>(h.bit_depth) / 8;
  if (std::uint64_t{h.height} * packed_row > kMaxInflateRatio * s->input_size + 1024) {
    return std::unexpected(fmt::format("image data is too short for {}x{} pixels", h.width, h.height));
  }
  if (!guarded_prepare(s)) return std::unexpected(std::string(s->message));
  const int out_color = png_get_color_type(s->png, s->info);
  if (out_color == PNG_COLOR_TYPE_PALETTE) return std::unexpected(std::string("palette not expanded"));
  const int channels = png_get_channels(s->png, s->info);
  if (channels < 1 || channels > 4 || png_get_rowbytes(s->png, s->info) > std::size_t{h.width} * 4) {
    return std::unexpected(std::string("unexpected PNG row layout"));
  }
  s->stride = std::size_t{h.width} * 4;
  s->total = s->stride * h.height;
  if (h.interlaced) {
    s->pixels.resize(s->total);
    s->rows.resize(h.height);
    for (std::size_t y = 0; y < h.height; ++y) s->rows[y] = s->pixels.data() + y * s->stride;
    if (!guarded_read_interlaced(s)) return std::unexpected(std::string(s->message));
  } else if (!guarded_read_rows(s)) {
    return std::unexpected(std::string(s->message));
  }
  s->pixels.resize(s->total);
  widen_rows(s->pixels, h.width, h.height, channels);
  core::RgbaImage image;
  image.pixels = std::move(s->pixels);
  image.width = h.width;
  image.height = h.height;
  return image;
}

std::expected<core::RgbaImage, PngFailure> decode_png_memory(std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  PngDecoder decoder(source, bytes.size());
  if (auto header = decoder.read_header(); !header) return std::unexpected(PngFailure{true, header.error()});
  auto image = decoder.read_image();
  if (!image) return std::unexpected(PngFailure{false, image.error()});
  return std::move(*image);
}

}  // namespace velmora::decoder::detail
