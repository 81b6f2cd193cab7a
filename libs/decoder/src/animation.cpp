#include "velmora/decoder/animation.hpp"

#include <fmt/format.h>
#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "animation_canvas.hpp"
#include "png_core.hpp"
#include "velmora/decoder/image.hpp"

namespace velmora::decoder {

using core::DecodeError;
using core::RgbaImage;
using detail::Blend;
using detail::Compositor;
using detail::Disposal;
using detail::FrameRect;

namespace detail {

std::expected<Compositor, DecodeError> Compositor::create(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0)
    return std::unexpected(DecodeError::decode("embedded image: animation has zero dimensions"));
  if (std::max(width, height) > kMaxAnimationSide) {
    return std::unexpected(DecodeError::decode(fmt::format(
        "embedded image: animation is {}x{}, larger than the {} px cap", width, height, kMaxAnimationSide)));
  }
  return Compositor(RgbaImage::transparent(width, height));
}

void blend_over(const std::uint8_t* top, std::uint8_t* under) {
  const std::uint64_t a = top[3];
  if (a == 0) return;
  if (a == 255) {
    std::memcpy(under, top, 4);
    return;
  }
  const std::uint64_t k = a * 255;
  const std::uint64_t l = (255 - a) * under[3];
  const std::uint64_t o = k + l;
  for (int c = 0; c < 3; ++c) under[c] = static_cast<std::uint8_t>((top[c] * k + under[c] * l + o / 2) / o);
  under[3] = static_cast<std::uint8_t>(((o + 127) * 16843010) >> 32);
}

RgbaImage Compositor::frame(const FrameRect& rect, std::span<const std::uint8_t> pixels, Blend blend,
                            Disposal disposal) {
  const std::uint64_t cw = canvas_.width;
  const std::uint64_t ch = canvas_.height;
  const std::size_t rows =
      static_cast<std::size_t>(std::min<std::uint64_t>(ch > rect.y ? ch - rect.y : 0, rect.height));
  const std::size_t cols = static_cast<std::size_t>(std::min<std::uint64_t>(cw > rect.x ? cw - rect.x : 0, rect.width));
  const std::size_t src_stride = std::size_t{rect.width} * 4;
  const std::size_t dst_stride = static_cast<std::size_t>(cw) * 4;
  const std::size_t span_bytes = cols * 4;
  auto canvas_row = [&](std::size_t r) {
    return canvas_.pixels.data() + (std::size_t{rect.y} + r) * dst_stride + std::size_t{rect.x} * 4;
  };

  RgbaImage shown;
  if (rows == 0 || cols == 0) {  // nothing of the frame is on the canvas
    shown = canvas_;
    return shown;
  }
  std::vector<std::uint8_t> saved;
  if (disposal == Disposal::Previous) {
    saved.resize(rows * span_bytes);
    for (std::size_t r = 0; r < rows; ++r) std::memcpy(saved.data() + r * span_bytes, canvas_row(r), span_bytes);
  }
  if (pixels.size() >= src_stride * rect.height) {
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* src = pixels.data() + r * src_stride;
      std::uint8_t* dst = canvas_row(r);
      if (blend == Blend::Source) {
        std::memcpy(dst, src, span_bytes);
      } else {
        for (std::size_t c = 0; c < cols; ++c) blend_over(src + c * 4, dst + c * 4);
      }
    }
  }
  shown = canvas_;
  switch (disposal) {
    case Disposal::Previous:
      for (std::size_t r = 0; r < rows; ++r) std::memcpy(canvas_row(r), saved.data() + r * span_bytes, span_bytes);
      break;
    case Disposal::Background:
      for (std::size_t r = 0; r < rows; ++r) std::memset(canvas_row(r), 0, span_bytes);
      break;
    case Disposal::None: break;
  }
  return shown;
}

}  // namespace detail

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// ---------------------------------------------------------------- GIF

// A decoded GIF frame may be far larger than the canvas; its pixels are
// held whole, within this budget.
constexpr std::uint64_t kGifMemoryLimit = 50'000'000;

struct GifInput {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

int gif_read(GifFileType* gif, GifByteType* out, int size) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(size, 0)), in->bytes.size() - in->pos);
  if (n > 0) std::memcpy(out, in->bytes.data() + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

const char* gif_message(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "unknown GIF error";
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

std::expected<DecodedAnimation, DecodeError> decode_gif(std::span<const std::uint8_t> bytes) {
  GifInput input{bytes, 0};
  int open_error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, gif_read, &open_error));
  if (!gif) return std::unexpected(DecodeError::open(fmt::format("embedded gif: {}", gif_message(open_error))));

  auto canvas = Compositor::create(static_cast<std::uint32_t>(std::max(gif->SWidth, 0)),
                                   static_cast<std::uint32_t>(std::max(gif->SHeight, 0)));
  if (!canvas) return std::unexpected(canvas.error());

  DecodedAnimation out;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::vector<GifPixelType> line;
  std::vector<std::uint8_t> pixels;
  const auto frame_error = [&](std::string_view message) {
    return std::unexpected(DecodeError::decode(fmt::format("embedded gif frame {}: {}", out.frames.size(), message)));
  };

  while (out.frames.size() < kMaxAnimationFrames) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      // A file cut off cleanly after its last frame lacks only the trailer.
      if (!out.frames.empty() && input.pos >= bytes.size()) break;
      return frame_error(gif_message(gif->Error));
    }
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return frame_error(gif_message(gif->Error));
      bool looping_block = false;
      bool first = true;
      while (block != nullptr) {
        if (code == GRAPHICS_EXT_FUNC_CODE && first) {
          if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) {
            return frame_error("invalid graphic control extension");
          }
        } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
          looping_block = block[0] == 11 && (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                                             std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
        } else if (looping_block && block[0] >= 3 && block[1] == 1) {
          const std::uint32_t repeats = std::uint32_t{block[2]} | (std::uint32_t{block[3]} << 8);
          out.plays = repeats == 0 ? 0 : repeats + 1;
        }
        first = false;
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return frame_error(gif_message(gif->Error));
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return frame_error(gif_message(gif->Error));
    const GifImageDesc& desc = gif->Image;
    const auto width = static_cast<std::uint32_t>(std::max(desc.Width, 0));
    const auto height = static_cast<std::uint32_t>(std::max(desc.Height, 0));
    if (std::uint64_t{width} * height * 4 > kGifMemoryLimit) {
      return frame_error(
          fmt::format("frame of {}x{} exceeds the {} byte memory limit", width, height, kGifMemoryLimit));
    }
    const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colors == nullptr) return frame_error("no color table available for current frame");

    pixels.assign(std::size_t{width} * height * 4, 0);
    if (width == 0 || height == 0) {
      // Nothing to draw, but the compressed data still has to be skipped.
      int code_size = 0;
      GifByteType* block = nullptr;
      if (DGifGetCode(gif.get(), &code_size, &block) == GIF_ERROR) return frame_error(gif_message(gif->Error));
      while (block != nullptr) {
        if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return frame_error(gif_message(gif->Error));
      }
    } else {
      line.resize(width);
      static constexpr std::array<std::uint32_t, 4> kStart = {0, 4, 2, 1};
      static constexpr std::array<std::uint32_t, 4> kStep = {8, 8, 4, 2};
      const int passes = desc.Interlace ? 4 : 1;
      for (int pass = 0; pass < passes; ++pass) {
        const std::uint32_t start = desc.Interlace ? kStart[static_cast<std::size_t>(pass)] : 0;
        const std::uint32_t step = desc.Interlace ? kStep[static_cast<std::size_t>(pass)] : 1;
        for (std::uint32_t y = start; y < height; y += step) {
          if (DGifGetLine(gif.get(), line.data(), static_cast<int>(width)) == GIF_ERROR) {
            return frame_error(gif_message(gif->Error));
          }
          std::uint8_t* row = pixels.data() + std::size_t{y} * width * 4;
          for (std::uint32_t x = 0; x < width; ++x) {
            const int index = line[x];
            if (index == control.TransparentColor || index >= colors->ColorCount) continue;  // stays (0,0,0,0)
            const GifColorType& c = colors->Colors[index];
            row[x * 4 + 0] = c.Red;
            row[x * 4 + 1] = c.Green;
            row[x * 4 + 2] = c.Blue;
            row[x * 4 + 3] = 255;
          }
        }
      }
    }

    Disposal disposal = Disposal::None;
    if (control.DisposalMode == DISPOSE_BACKGROUND) disposal = Disposal::Background;
    if (control.DisposalMode == DISPOSE_PREVIOUS) disposal = Disposal::Previous;
    const FrameRect rect{static_cast<std::uint32_t>(std::max(desc.Left, 0)),
                         static_cast<std::uint32_t>(std::max(desc.Top, 0)), width, height};
    const std::uint32_t delay = control.DelayTime > 0 ? static_cast<std::uint32_t>(control.DelayTime) * 10 : 100;
    out.frames.push_back({canvas->frame(rect, pixels, Blend::Over, disposal), delay});
    control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  return out;
}

// ---------------------------------------------------------------- APNG

struct FrameControl {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint16_t delay_num = 0;
  std::uint16_t delay_den = 0;
  std::uint8_t dispose = 0;
  std::uint8_t blend = 0;
};

struct ApngFrame {
  FrameControl control;
  bool from_default_image = false;
  std::vector<std::span<const std::uint8_t>> data;  // zlib stream pieces
  std::optional<std::string> error;                 // its data was damaged
};

struct ApngLayout {
  std::span<const std::uint8_t> ihdr;
  std::vector<std::pair<std::string, std::span<const std::uint8_t>>> colour_chunks;  // PLTE, tRNS
  bool animated = false;
  std::uint32_t frame_total = 0;
  std::uint32_t plays = 0;
  std::vector<ApngFrame> frames;
  std::optional<std::string> header_error;  // before the first image data
  std::optional<std::string> stream_error;  // after it
};

// Walks the chunk list once. PNG's own chunks were already checked by libpng
// when the header was read; this pass only gathers the animation chunks.
ApngLayout scan_apng(std::span<const std::uint8_t> bytes) {
  ApngLayout out;
  bool seen_idat = false;
  std::size_t pos = 8;
  const auto fail = [&](std::string message, bool data_chunk) {
    if (!seen_idat) {
      out.header_error = std::move(message);
      return;
    }
    if (data_chunk && !out.frames.empty()) out.frames.back().error = message;
    out.stream_error = std::move(message);
  };
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 8) {
      fail("unexpected end of data", true);
      return out;
    }
    const std::uint32_t length = be32(&bytes[pos]);
    const std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    const bool data_chunk = type == "IDAT" || type == "fdAT";
    if (length > 0x7FFFFFFFU || bytes.size() - pos - 8 < std::uint64_t{length} + 4) {
      fail(fmt::format("{}: unexpected end of data", type), data_chunk);
      return out;
    }
    const std::span<const std::uint8_t> data = bytes.subspan(pos + 8, length);
    const std::uint32_t stored_crc = be32(&bytes[pos + 8 + length]);
    const auto crc = static_cast<std::uint32_t>(crc32(0, &bytes[pos + 4], static_cast<uInt>(length + 4)));
    pos += std::size_t{length} + 12;
    if (crc != stored_crc) {
      fail(fmt::format("{}: CRC error", type), data_chunk);
      return out;
    }
    if (type == "IHDR") {
      out.ihdr = data;
    } else if (type == "PLTE" || type == "tRNS") {
      if (!seen_idat) out.colour_chunks.emplace_back(type, data);
    } else if (type == "acTL") {
      if (seen_idat) continue;
      if (length != 8) {
        fail("acTL: invalid length", false);
        return out;
      }
      out.animated = true;
      out.frame_total = be32(&data[0]);
      out.plays = be32(&data[4]);
    } else if (type == "fcTL") {
      if (length != 26) {
        fail("fcTL: invalid length", false);
        return out;
      }
      ApngFrame frame;
      frame.control = FrameControl{be32(&data[4]),  be32(&data[8]),  be32(&data[12]), be32(&data[16]),
                                   be16(&data[20]), be16(&data[22]), data[24],        data[25]};
      frame.from_default_image = !seen_idat;
      out.frames.push_back(std::move(frame));
    } else if (type == "IDAT") {
      seen_idat = true;
      if (out.frames.size() == 1 && out.frames.front().from_default_image) out.frames.front().data.push_back(data);
    } else if (type == "fdAT") {
      if (length < 4) {
        fail("fdAT: invalid length", true);
        return out;
      }
      if (!out.frames.empty() && !out.frames.back().from_default_image)
        out.frames.back().data.push_back(data.subspan(4));
    } else if (type == "IEND") {
      break;
    }
  }
  return out;
}

void put_chunk(std::vector<std::uint8_t>& png, std::string_view type, std::span<const std::uint8_t> data) {
  const auto length = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(length >> shift));
  const std::size_t type_at = png.size();
  png.insert(png.end(), type.begin(), type.end());
  png.insert(png.end(), data.begin(), data.end());
  const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + type_at, static_cast<uInt>(png.size() - type_at)));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
}

// A stand-alone PNG holding one animation frame, for libpng to decode.
std::vector<std::uint8_t> frame_png(const ApngLayout& layout, const ApngFrame& frame) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> png(kSignature.begin(), kSignature.end());
  std::array<std::uint8_t, 13> ihdr{};
  std::copy(layout.ihdr.begin(), layout.ihdr.end(), ihdr.begin());
  for (int i = 0; i < 4; ++i) {
    ihdr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(frame.control.width >> (24 - 8 * i));
    ihdr[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(frame.control.height >> (24 - 8 * i));
  }
  put_chunk(png, "IHDR", ihdr);
  for (const auto& [type, data] : layout.colour_chunks) put_chunk(png, type, data);
  for (const auto& piece : frame.data) put_chunk(png, "IDAT", piece);
  put_chunk(png, "IEND", {});
  return png;
}

std::uint32_t apng_delay_ms(const FrameControl& control) {
  const std::uint32_t den = control.delay_den == 0 ? 100 : control.delay_den;
  const std::uint32_t ms = (std::uint32_t{control.delay_num} * 1000 + den / 2) / den;
  return ms == 0 ? 100 : ms;
}

std::expected<DecodedAnimation, DecodeError> decode_png_animation(std::span<const std::uint8_t> bytes) {
  {
    detail::MemorySource source(bytes);
    detail::PngDecoder header_reader(source, bytes.size());
    if (auto header = header_reader.read_header(); !header) {
      return std::unexpected(DecodeError::open(fmt::format("embedded png: {}", header.error())));
    }
  }
  ApngLayout layout = scan_apng(bytes);
  if (layout.header_error)
    return std::unexpected(DecodeError::open(fmt::format("embedded png: {}", *layout.header_error)));
  if (!layout.animated) {
    auto still = portable::decode_bytes(bytes, ImageFormat::Png);
    if (!still) return std::unexpected(still.error());
    DecodedAnimation out;
    out.frames.push_back({std::move(*still), 100});
    return out;
  }
  if (layout.ihdr.size() != 13) return std::unexpected(DecodeError::open("embedded png: IHDR: invalid length"));
  const std::uint32_t canvas_width = be32(&layout.ihdr[0]);
  const std::uint32_t canvas_height = be32(&layout.ihdr[4]);
  auto canvas = Compositor::create(canvas_width, canvas_height);
  if (!canvas) return std::unexpected(canvas.error());

  if (layout.frames.empty() || !layout.frames.front().from_default_image) {
    // The default image is a fallback for viewers without animation support.
    if (auto fallback = detail::decode_png_memory(bytes); !fallback) {
      return std::unexpected(DecodeError::decode(fmt::format("embedded png: {}", fallback.error().message)));
    }
  }

  DecodedAnimation out;
  out.plays = layout.plays;
  const std::size_t count = std::min<std::size_t>(layout.frame_total, kMaxAnimationFrames);
  for (std::size_t n = 0; n < count; ++n) {
    const auto frame_error = [n](std::string_view message) {
      return std::unexpected(DecodeError::decode(fmt::format("embedded png frame {}: {}", n, message)));
    };
    if (n >= layout.frames.size()) return frame_error(layout.stream_error.value_or("missing frame control"));
    const ApngFrame& frame = layout.frames[n];
    if (frame.error) return frame_error(*frame.error);
    const FrameControl& fc = frame.control;
    if (fc.width == 0 || fc.height == 0 || std::uint64_t{fc.x} + fc.width > canvas_width ||
        std::uint64_t{fc.y} + fc.height > canvas_height) {
      return frame_error(fmt::format("frame region {}x{} at ({}, {}) lies outside the {}x{} image", fc.width, fc.height,
                                     fc.x, fc.y, canvas_width, canvas_height));
    }
    if (frame.from_default_image &&
        (fc.x != 0 || fc.y != 0 || fc.width != canvas_width || fc.height != canvas_height)) {
      return frame_error("frame control of the default image does not cover the whole image");
    }
    if (fc.dispose > 2) return frame_error(fmt::format("invalid dispose operation {}", fc.dispose));
    if (fc.blend > 1) return frame_error(fmt::format("invalid blend operation {}", fc.blend));

    const std::vector<std::uint8_t> png = frame_png(layout, frame);
    auto image = detail::decode_png_memory(png);
    if (!image) return frame_error(image.error().message);

    Disposal disposal = Disposal::None;
    if (fc.dispose == 1 || (fc.dispose == 2 && n == 0)) disposal = Disposal::Background;
    if (fc.dispose == 2 && n > 0) disposal = Disposal::Previous;
    const Blend blend = fc.blend == 1 ? Blend::Over : Blend::Source;
    out.frames.push_back(
        {canvas->frame(FrameRect{fc.x, fc.y, fc.width, fc.height}, image->pixels, blend, disposal), apng_delay_ms(fc)});
  }
  return out;
}

}  // namespace

std::expected<DecodedAnimation, DecodeError> decode_animated_image(std::span<const std::uint8_t> bytes) try {
  const auto format = sniff_bytes(bytes);
  if (!format) return std::unexpected(DecodeError::open("embedded image: not a recognized image container"));
  std::expected<DecodedAnimation, DecodeError> result;
  switch (*format) {
    case ImageFormat::Gif: result = decode_gif(bytes); break;
    case ImageFormat::Png: result = decode_png_animation(bytes); break;
    case ImageFormat::Jpeg:
    case ImageFormat::WebP:
    case ImageFormat::Heif:
    case ImageFormat::Bmp:
    case ImageFormat::Tiff: {
      auto still = portable::decode_bytes(bytes, *format);
      if (!still) return std::unexpected(still.error());
      result = DecodedAnimation{};
      result->frames.push_back({std::move(*still), 100});
      break;
    }
  }
  if (result && result->frames.empty()) {
    return std::unexpected(DecodeError::decode("embedded image: animation decoded to zero frames"));
  }
  return result;
} catch (const std::bad_alloc&) {
  return std::unexpected(DecodeError::decode(std::string("embedded image: out of memory")));
}

std::expected<std::vector<AnimationFrame>, DecodeError> decode_animation(std::span<const std::uint8_t> bytes) {
  auto decoded = decode_animated_image(bytes);
  if (!decoded) return std::unexpected(decoded.error());
  return std::move(decoded->frames);
}

}  // namespace velmora::decoder
