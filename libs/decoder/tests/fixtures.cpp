#include "fixtures.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fixtures {

namespace {

void png_write_bytes(png_structp p, png_bytep data, std::size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
  out->insert(out->end(), data, data + size);
}
void png_flush(png_structp) {}

int channels_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

void be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void be16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

const Bytes kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Concatenated IDAT payloads of a PNG.
Bytes idat_of(const Bytes& png_bytes) {
  Bytes data;
  std::size_t pos = 8;
  while (pos + 12 <= png_bytes.size()) {
    const std::uint32_t len = (std::uint32_t{png_bytes[pos]} << 24) | (std::uint32_t{png_bytes[pos + 1]} << 16) |
                              (std::uint32_t{png_bytes[pos + 2]} << 8) | png_bytes[pos + 3];
    const std::string type(reinterpret_cast<const char*>(&png_bytes[pos + 4]), 4);
    if (type == "IDAT")
      data.insert(data.end(), png_bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                  png_bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8 + len));
    pos += len + 12;
  }
  return data;
}

Bytes ihdr_rgba(std::uint32_t width, std::uint32_t height) {
  Bytes ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  return ihdr;
}

}  // namespace

void put_chunk(Bytes& out, std::string_view type, const Bytes& data) {
  be32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

Bytes png(const PngSpec& layout) {
  Bytes out;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  std::vector<png_bytep> rows(layout.height);
  const std::size_t row_bytes =
      (std::size_t{layout.width} * static_cast<std::size_t>(channels_of(layout.color_type) * layout.bit_depth) + 7) / 8;
  Bytes samples = layout.samples;
  samples.resize(row_bytes * layout.height);
  for (std::size_t y = 0; y < layout.height; ++y) rows[y] = samples.data() + y * row_bytes;
  std::vector<png_color> palette;
  for (std::size_t i = 0; i + 2 < layout.palette.size(); i += 3) {
    palette.push_back(png_color{layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
  }
  if (setjmp(png_jmpbuf(p))) std::abort();  // a broken fixture is a bug in the test
  png_set_write_fn(p, &out, png_write_bytes, png_flush);
  png_set_IHDR(p, info, layout.width, layout.height, layout.bit_depth, layout.color_type,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(p, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 key{};
  if (layout.trns_gray) {
    key.gray = *layout.trns_gray;
    png_set_tRNS(p, info, nullptr, 0, &key);
  } else if (!layout.trns.empty()) {
    png_set_tRNS(p, info, layout.trns.data(), static_cast<int>(layout.trns.size()), nullptr);
  }
  png_write_info(p, info);
  if (layout.interlaced) (void)png_set_interlace_handling(p);
  png_write_image(p, rows.data());
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  return out;
}

Bytes rgba_png(const velmora::core::RgbaImage& image) {
  PngSpec layout;
  layout.width = image.width;
  layout.height = image.height;
  layout.color_type = PNG_COLOR_TYPE_RGBA;
  layout.samples = image.pixels;
  return png(layout);
}

Bytes jpeg(std::uint32_t width, std::uint32_t height, JpegKind kind, std::vector<std::uint8_t> colour, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  switch (kind) {
    case JpegKind::Gray:
      c.input_components = 1;
      c.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegKind::Cmyk:
      c.input_components = 4;
      c.in_color_space = JCS_CMYK;
      break;
    default:
      c.input_components = 3;
      c.in_color_space = JCS_RGB;
      break;
  }
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (kind == JpegKind::ProgressiveRgb) jpeg_simple_progression(&c);
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = 1;
    c.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(std::size_t{width} * static_cast<std::size_t>(c.input_components));
  for (std::size_t x = 0; x < width; ++x) {
    for (int k = 0; k < c.input_components; ++k) {
      row[x * static_cast<std::size_t>(c.input_components) + static_cast<std::size_t>(k)] =
          colour[static_cast<std::size_t>(k) % colour.size()];
    }
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

namespace {
int gif_write_bytes(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}
}  // namespace

Bytes gif(const GifSpec& layout) {
  Bytes out;
  int error = 0;
  GifFileType* g = EGifOpen(&out, gif_write_bytes, &error);
  if (g == nullptr) throw std::runtime_error("EGifOpen");
  EGifSetGifVersion(g, true);
  int count = 2;
  while (count * 3 < static_cast<int>(layout.palette.size())) count *= 2;
  std::vector<GifColorType> colors(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i * 3 + 2 < layout.palette.size(); ++i) {
    colors[i] = GifColorType{layout.palette[i * 3], layout.palette[i * 3 + 1], layout.palette[i * 3 + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(count, colors.data());
  if (EGifPutScreenDesc(g, layout.width, layout.height, 8, 0, map) == GIF_ERROR) throw std::runtime_error("screen");
  GifFreeMapObject(map);
  if (layout.loop) {
    EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(g, 11, "NETSCAPE2.0");
    const unsigned char loop[3] = {1, static_cast<unsigned char>(*layout.loop & 0xFF),
                                   static_cast<unsigned char>(*layout.loop >> 8)};
    EGifPutExtensionBlock(g, 3, loop);
    EGifPutExtensionTrailer(g);
  }
  for (const GifFrame& f : layout.frames) {
    if (f.control) {
      GraphicsControlBlock gcb{f.disposal, false, f.delay_cs, f.transparent};
      GifByteType ext[4];
      const std::size_t len = EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
    }
    if (EGifPutImageDesc(g, f.left, f.top, f.width, f.height, f.interlaced, nullptr) == GIF_ERROR) {
      throw std::runtime_error("image desc");
    }
    std::vector<int> order;
    if (f.interlaced) {
      for (int start : {0, 4, 2, 1}) {
        const int step = start == 0 ? 8 : (start == 4 ? 8 : (start == 2 ? 4 : 2));
        for (int y = start; y < f.height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(f.width);
    for (int y : order) {
      for (int x = 0; x < f.width; ++x)
        line[static_cast<std::size_t>(x)] = f.indices[static_cast<std::size_t>(y * f.width + x)];
      EGifPutLine(g, line.data(), f.width);
    }
  }
  EGifCloseFile(g, &error);
  return out;
}

Bytes apng(const ApngSpec& layout) {
  Bytes out = kSignature;
  put_chunk(out, "IHDR", ihdr_rgba(layout.width, layout.height));
  Bytes actl;
  be32(actl, layout.declared_frames.value_or(static_cast<std::uint32_t>(layout.frames.size())));
  be32(actl, layout.plays);
  put_chunk(out, "acTL", actl);
  std::uint32_t seq = 0;
  const auto fctl = [&](const ApngFrame& f) {
    Bytes data;
    be32(data, seq++);
    be32(data, f.image.width);
    be32(data, f.image.height);
    be32(data, f.x);
    be32(data, f.y);
    be16(data, f.delay_num);
    be16(data, f.delay_den);
    data.push_back(f.dispose);
    data.push_back(f.blend);
    put_chunk(out, "fcTL", data);
  };
  std::size_t first = 0;
  if (layout.default_is_first_frame && !layout.frames.empty()) {
    fctl(layout.frames[0]);
    put_chunk(out, "IDAT", idat_of(rgba_png(layout.frames[0].image)));
    first = 1;
  } else {
    put_chunk(out, "IDAT", idat_of(rgba_png(layout.hidden_default)));
  }
  for (std::size_t i = first; i < layout.frames.size(); ++i) {
    fctl(layout.frames[i]);
    Bytes data;
    be32(data, seq++);
    const Bytes z = idat_of(rgba_png(layout.frames[i].image));
    data.insert(data.end(), z.begin(), z.end());
    put_chunk(out, "fdAT", data);
  }
  put_chunk(out, "IEND", {});
  return out;
}

Bytes png_with_header(std::uint32_t width, std::uint32_t height, const Bytes& idat) {
  Bytes out = kSignature;
  put_chunk(out, "IHDR", ihdr_rgba(width, height));
  put_chunk(out, "IDAT", idat);
  put_chunk(out, "IEND", {});
  return out;
}

Bytes jpeg_with_size(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  throw std::runtime_error("no start-of-frame marker");
}

std::vector<Bytes> mutations(const Bytes& bytes, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Bytes> out;
  for (int i = 0; i < count; ++i) {
    Bytes copy = bytes;
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < changes && !copy.empty(); ++k) copy[rng() % copy.size()] = static_cast<std::uint8_t>(rng());
    if (rng() % 4 == 0 && !copy.empty()) copy.resize(rng() % copy.size());
    out.push_back(std::move(copy));
  }
  return out;
}

velmora::core::RgbaImage solid(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b, std::uint8_t a) {
  velmora::core::RgbaImage image = velmora::core::RgbaImage::transparent(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = a;
  }
  return image;
}

std::array<std::uint8_t, 4> pixel(const velmora::core::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels.at(at), image.pixels.at(at + 1), image.pixels.at(at + 2), image.pixels.at(at + 3)};
}

}  // namespace fixtures
