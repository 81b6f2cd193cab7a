#include "jpeg_core.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <vector>

#include <fmt/format.h>

namespace velmora::decoder::detail {

namespace {

// libjpeg's working memory (progressive coefficient buffers and the like).
constexpr long kWorkingMemoryLimit = 768L * 1024L * 1024L;
constexpr std::size_t kFirstRowBlock = 1024U * 1024U;

struct ErrorManager {
  jpeg_error_mgr pub;  // first member: libjpeg hands us a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct State {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  bool created = false;
  std::size_t stride = 0;
  std::size_t total = 0;
  std::vector<std::uint8_t> pixels;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }

  // Grows with the rows actually decoded, so a header that promises more
  // than the data holds does not reserve the whole picture up front.
  JSAMPROW row(std::size_t y) {
    const std::size_t needed = (y + 1) * stride;
    if (pixels.size() < needed) pixels.resize(std::min(total, std::max({needed, pixels.size() * 2, kFirstRowBlock})));
    return pixels.data() + y * stride;
  }
};

void on_error_exit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are tolerated except missing picture data (the file ends, or a
// marker cuts the entropy-coded data short): libjpeg would pad the rest of
// the picture with grey and call it a success.
void on_emit_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
  }
  cinfo->err->num_warnings++;
}

void on_output_message(j_common_ptr /*cinfo*/) {}

// Only trivial locals below: a longjmp out of libjpeg must skip no destructor.
bool guarded_create(State* s) {
  if (setjmp(s->err.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->cinfo.mem->max_memory_to_use = kWorkingMemoryLimit;
  return true;
}

int guarded_header(State* s, const std::uint8_t* data, std::size_t size) {
  if (setjmp(s->err.jump)) return -1;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  return jpeg_read_header(&s->cinfo, FALSE);
}

bool guarded_start(State* s) {
  if (setjmp(s->err.jump)) return false;
  s->cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&s->cinfo);
  return true;
}

bool guarded_rows(State* s) {
  if (setjmp(s->err.jump)) return false;
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    JSAMPROW row = s->row(s->cinfo.output_scanline);
    if (jpeg_read_scanlines(&s->cinfo, &row, 1) != 1) {
      std::snprintf(s->err.message, sizeof s->err.message, "%s", "decoder returned no scanline");
      return false;
    }
  }
  return true;
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

JpegFailure codec_failure(const State& s) {
  return JpegFailure{JpegFailure::Kind::Codec, "Codec(" + debug_quoted(s.err.message) + ")"};
}

// Sets up the state and reads the headers; 1 = picture, 0 = tables only.
std::expected<bool, JpegFailure> open_stream(State& s, std::span<const std::uint8_t> bytes) {
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = on_error_exit;
  s.err.pub.emit_message = on_emit_message;
  s.err.pub.output_message = on_output_message;
  if (!guarded_create(&s)) return std::unexpected(codec_failure(s));
  const int header = guarded_header(&s, bytes.data(), bytes.size());
  if (header < 0) return std::unexpected(codec_failure(s));
  return header == JPEG_HEADER_OK;
}

}  // namespace

std::expected<ImageSize, JpegFailure> jpeg_probe(std::span<const std::uint8_t> bytes) {
  State s;
  auto opened = open_stream(s, bytes);
  if (!opened) return std::unexpected(opened.error());
  if (!*opened || s.cinfo.image_width == 0 || s.cinfo.image_height == 0) {
    return std::unexpected(JpegFailure{JpegFailure::Kind::NoDimensions, {}});
  }
  return ImageSize{s.cinfo.image_width, s.cinfo.image_height};
}

std::expected<core::RgbaImage, JpegFailure> jpeg_decode(std::span<const std::uint8_t> bytes,
                                                        std::uint32_t scale_denom) {
  State s;
  auto opened = open_stream(s, bytes);
  if (!opened) return std::unexpected(opened.error());
  if (!*opened || s.cinfo.image_width == 0 || s.cinfo.image_height == 0) {
    return std::unexpected(JpegFailure{JpegFailure::Kind::NoDimensions, {}});
  }
  switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: break;
    case JCS_CMYK: return std::unexpected(JpegFailure{JpegFailure::Kind::Colorspace, "Some(CMYK)"});
    case JCS_YCCK: return std::unexpected(JpegFailure{JpegFailure::Kind::Colorspace, "Some(YCCK)"});
    default: return std::unexpected(JpegFailure{JpegFailure::Kind::Colorspace, "None"});
  }
  const std::uint32_t source_width = s.cinfo.image_width;
  const std::uint32_t source_height = s.cinfo.image_height;
  if (source_width > kMaxStillSide || source_height > kMaxStillSide) {
    const std::string why =
        fmt::format("image is {}x{}, larger than the {} px decoding limit", source_width, source_height, kMaxStillSide);
    return std::unexpected(JpegFailure{JpegFailure::Kind::Codec, "Limits(" + debug_quoted(why) + ")"});
  }
  if (scale_denom != 2 && scale_denom != 4 && scale_denom != 8) scale_denom = 1;
  s.cinfo.scale_num = 1;
  s.cinfo.scale_denom = scale_denom;
  const std::uint32_t width = (source_width + scale_denom - 1) / scale_denom;
  const std::uint32_t height = (source_height + scale_denom - 1) / scale_denom;
  if (!guarded_start(&s)) return std::unexpected(codec_failure(s));
  if (s.cinfo.output_components != 4 || s.cinfo.output_width != width || s.cinfo.output_height != height) {
    return std::unexpected(JpegFailure{JpegFailure::Kind::Codec, "Codec(\"unexpected output layout\")"});
  }
  s.stride = std::size_t{width} * 4;
  s.total = s.stride * height;
  if (!guarded_rows(&s)) return std::unexpected(codec_failure(s));
  // Trailing data after the last row (even a missing end marker) does not
  // change the picture, so it is not read.
  jpeg_abort_decompress(&s.cinfo);
  core::RgbaImage image;
  image.pixels = std::move(s.pixels);
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace velmora::decoder::detail
