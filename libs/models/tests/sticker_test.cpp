#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include "velmora/models/sticker.hpp"

namespace velmora::models {
namespace {

using Bytes = std::span<const std::uint8_t>;

const StickerSpec& sticker(std::string_view id) {
  const StickerSpec* s = sticker_spec(id);
  if (s == nullptr) throw std::runtime_error("no sticker " + std::string(id));
  return *s;
}

TEST(StickerSpec, CatalogueInTileOrder) {
  struct Row {
    const char* id;
    const char* label;
    std::uint32_t size;
    bool animated;
  };
  const Row expected[] = {
      {"heart", "Heart", 256, false},
      {"star", "Star", 256, false},
      {"smiley", "Smiley", 256, false},
      {"bolt", "Lightning Bolt", 256, false},
      {"bubble", "Speech Bubble", 256, false},
      {"flower", "Flower", 256, false},
      {"star_spin", "Spinning Star", 128, true},
      {"heart_beat", "Beating Heart", 128, true},
  };
  const auto specs = sticker_specs();
  ASSERT_EQ(specs.size(), std::size(expected));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].id, expected[i].id);
    EXPECT_EQ(specs[i].label, expected[i].label);
    EXPECT_EQ(specs[i].width, expected[i].size);
    EXPECT_EQ(specs[i].height, expected[i].size);
    EXPECT_EQ(specs[i].animated, expected[i].animated);
    EXPECT_FALSE(specs[i].bytes.empty());
  }
}

TEST(StickerSpec, LookupIsByExactId) {
  for (const auto& entry : sticker_specs()) EXPECT_EQ(sticker_spec(entry.id), &entry);
  EXPECT_EQ(sticker_spec("bolt")->label, "Lightning Bolt");
  EXPECT_EQ(sticker_spec("heart_beat")->label, "Beating Heart");
  for (const char* miss : {"Lightning Bolt", "Bolt", "BOLT", " bolt", "bolt ", "", "heart-beat"}) {
    EXPECT_EQ(sticker_spec(miss), nullptr) << '"' << miss << '"';
  }
}

// ---------------- PNG and APNG ----------------

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

struct Chunk {
  std::string type;
  Bytes data;
};

// Splits a PNG file into its chunks, checking the signature, each length and
// each CRC, and that IEND ends the file.
std::vector<Chunk> png_chunks(Bytes file) {
  static constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<Chunk> chunks;
  EXPECT_GE(file.size(), 8U);
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  std::size_t at = 8;
  while (at < file.size()) {
    if (file.size() - at < 12) {
      ADD_FAILURE() << "truncated chunk at " << at;
      return chunks;
    }
    const std::uint32_t length = be32(&file[at]);
    if (file.size() - at - 12 < length) {
      ADD_FAILURE() << "chunk overruns the file at " << at;
      return chunks;
    }
    const Chunk chunk{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4), file.subspan(at + 8, length)};
    const uLong crc = crc32(0L, &file[at + 4], length + 4);
    EXPECT_EQ(be32(&file[at + 8 + length]), crc) << "bad CRC on " << chunk.type;
    chunks.push_back(chunk);
    at += 12 + length;
  }
  EXPECT_EQ(chunks.back().type, "IEND");
  return chunks;
}

struct DecodedRgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> px;
  [[nodiscard]] const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &px[4 * (y * width + x)]; }
};

// Decodes with libpng; an animated PNG gives its default image.
DecodedRgba libpng_decode(Bytes file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedRgba out;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.px.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
  }
  png_image_free(&image);
  return out;
}

std::vector<std::uint8_t> inflate_all(const std::vector<std::uint8_t>& in, std::size_t expected) {
  std::vector<std::uint8_t> out(expected + 1);  // one spare byte reveals excess data
  uLongf size = out.size();
  const int status = uncompress(out.data(), &size, in.data(), static_cast<uLong>(in.size()));
  EXPECT_EQ(status, Z_OK);
  EXPECT_EQ(size, expected) << "decompressed size";
  out.resize(expected);
  return out;
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Reverses the per-row filters of 8-bit RGBA scanlines.
std::vector<std::uint8_t> unfilter(const std::vector<std::uint8_t>& raw, std::uint32_t w, std::uint32_t h) {
  const std::size_t row = 4 * std::size_t{w};
  std::vector<std::uint8_t> out(row * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t filter = raw[y * (row + 1)];
    EXPECT_LE(filter, 4);
    const std::uint8_t* in = &raw[y * (row + 1) + 1];
    std::uint8_t* cur = &out[y * row];
    const std::uint8_t* up = y > 0 ? &out[(y - 1) * row] : nullptr;
    for (std::size_t i = 0; i < row; ++i) {
      const int a = i >= 4 ? cur[i - 4] : 0;
      const int b = up != nullptr ? up[i] : 0;
      const int c = up != nullptr && i >= 4 ? up[i - 4] : 0;
      int pred = 0;
      switch (filter) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = paeth(a, b, c); break;
        default: break;
      }
      cur[i] = static_cast<std::uint8_t>(in[i] + pred);
    }
  }
  return out;
}

struct IhdrInfo {
  std::uint32_t width, height;
  std::uint8_t depth, color_type, interlace;
};
IhdrInfo ihdr(const std::vector<Chunk>& chunks) {
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.front().data.size(), 13U);
  const std::uint8_t* d = chunks.front().data.data();
  return {be32(d), be32(d + 4), d[8], d[9], d[12]};
}

enum class Hue { Red, Yellow, White, Pink };

bool looks(Hue hue, int r, int g, int b) {
  switch (hue) {
    case Hue::Red: return r > 180 && g < 120 && b < 140;
    case Hue::Yellow: return r > 220 && g > 160 && b < 120;
    case Hue::White: return r > 220 && g > 220 && b > 220;
    case Hue::Pink: return r > 220 && g < 200 && b > 130;
  }
  return false;
}

TEST(StickerImages, StillsAreRgbaPngsOnTransparentBackground) {
  const char* const stills[] = {"heart", "star", "smiley", "bolt", "bubble", "flower"};
  for (const char* id : stills) {
    SCOPED_TRACE(id);
    const StickerSpec& s = sticker(id);
    const auto chunks = png_chunks(s.bytes);
    ASSERT_FALSE(chunks.empty());
    const IhdrInfo info = ihdr(chunks);
    EXPECT_EQ(info.width, s.width);
    EXPECT_EQ(info.height, s.height);
    EXPECT_EQ(info.depth, 8);
    EXPECT_EQ(info.color_type, 6);
    EXPECT_EQ(info.interlace, 0);
    for (const auto& c : chunks) EXPECT_NE(c.type, "acTL") << "a still must hold one frame";

    const DecodedRgba img = libpng_decode(s.bytes);
    ASSERT_EQ(img.width, s.width);
    ASSERT_EQ(img.height, s.height);
    const std::uint32_t last = s.width - 1;
    for (const auto& [x, y] : {std::pair{0U, 0U}, {last, 0U}, {0U, last}, {last, last}}) {
      EXPECT_EQ(img.at(x, y)[3], 0) << "corner " << x << "," << y;
    }
  }
}

TEST(StickerImages, StillsShowWhatTheirLabelsSay) {
  struct Probe {
    const char* id;
    std::uint32_t x, y;
    Hue hue;
  };
  const Probe probes[] = {
      {"heart", 128, 128, Hue::Red},   {"star", 128, 128, Hue::Yellow}, {"smiley", 128, 60, Hue::Yellow},
      {"bolt", 128, 125, Hue::Yellow}, {"bubble", 60, 70, Hue::White},  {"flower", 128, 104, Hue::Yellow},
      {"flower", 128, 50, Hue::Pink},
  };
  for (const auto& p : probes) {
    const DecodedRgba img = libpng_decode(sticker(p.id).bytes);
    ASSERT_FALSE(img.px.empty());
    const std::uint8_t* px = img.at(p.x, p.y);
    EXPECT_EQ(px[3], 255) << p.id;
    EXPECT_TRUE(looks(p.hue, px[0], px[1], px[2]))
        << p.id << " at " << p.x << "," << p.y << ": " << int{px[0]} << "," << int{px[1]} << "," << int{px[2]};
  }
  // The bubble's dots are dark on its white body.
  const DecodedRgba bubble = libpng_decode(sticker("bubble").bytes);
  ASSERT_FALSE(bubble.px.empty());
  const std::uint8_t* dot = bubble.at(128, 110);
  EXPECT_LT(dot[0] + dot[1] + dot[2], 200);
}

TEST(StickerImages, HeartBeatIsALoopingAnimatedPng) {
  const StickerSpec& s = sticker("heart_beat");
  const auto chunks = png_chunks(s.bytes);
  ASSERT_FALSE(chunks.empty());
  const IhdrInfo info = ihdr(chunks);
  EXPECT_EQ(info.width, s.width);
  EXPECT_EQ(info.height, s.height);
  EXPECT_EQ(info.depth, 8);
  EXPECT_EQ(info.color_type, 6);
  EXPECT_EQ(info.interlace, 0);

  // Compose every frame the way a viewer would.
  std::vector<std::uint8_t> canvas(4 * std::size_t{info.width} * info.height, 0);
  std::vector<std::vector<std::uint8_t>> shown;
  std::uint32_t frames_declared = 0, plays = 99, next_sequence = 0;
  bool seen_idat = false, frame_open = false;
  struct Frame {
    std::uint32_t w, h, x, y;
    std::uint8_t dispose, blend;
    std::vector<std::uint8_t> data;
  } frame{};
  const auto finish = [&] {
    if (!frame_open) return;
    const auto px = unfilter(inflate_all(frame.data, (4 * std::size_t{frame.w} + 1) * frame.h), frame.w, frame.h);
    for (std::uint32_t y = 0; y < frame.h; ++y) {
      std::memcpy(&canvas[4 * ((frame.y + y) * std::size_t{info.width} + frame.x)], &px[4 * std::size_t{y} * frame.w],
                  4 * std::size_t{frame.w});
    }
    shown.push_back(canvas);
    frame_open = false;
  };
  for (const Chunk& c : chunks) {
    if (c.type == "acTL") {
      ASSERT_EQ(c.data.size(), 8U);
      EXPECT_FALSE(seen_idat) << "acTL must come before IDAT";
      frames_declared = be32(&c.data[0]);
      plays = be32(&c.data[4]);
    } else if (c.type == "fcTL") {
      finish();
      ASSERT_EQ(c.data.size(), 26U);
      EXPECT_EQ(be32(&c.data[0]), next_sequence++);
      frame = {be32(&c.data[4]), be32(&c.data[8]), be32(&c.data[12]), be32(&c.data[16]), c.data[24], c.data[25], {}};
      SCOPED_TRACE("frame " + std::to_string(shown.size()));
      EXPECT_GE(frame.w, 1U);
      EXPECT_GE(frame.h, 1U);
      ASSERT_LE(std::uint64_t{frame.x} + frame.w, info.width);
      ASSERT_LE(std::uint64_t{frame.y} + frame.h, info.height);
      // 80 ms.
      EXPECT_EQ(be16(&c.data[20]) * 1000, 80 * be16(&c.data[22]));
      // This composer only handles frames that replace their region.
      EXPECT_EQ(frame.dispose, 0);
      EXPECT_EQ(frame.blend, 0);
      if (shown.empty()) {
        EXPECT_FALSE(seen_idat) << "the first frame is the default image";
        EXPECT_EQ(frame.x, 0U);
        EXPECT_EQ(frame.y, 0U);
        EXPECT_EQ(frame.w, info.width);
        EXPECT_EQ(frame.h, info.height);
      } else {
        EXPECT_LT(std::uint64_t{frame.w} * frame.h, std::uint64_t{info.width} * info.height)
            << "later frames update part of the canvas";
      }
      frame_open = true;
    } else if (c.type == "IDAT") {
      EXPECT_EQ(shown.size(), 0U);
      seen_idat = true;
      frame.data.insert(frame.data.end(), c.data.begin(), c.data.end());
    } else if (c.type == "fdAT") {
      ASSERT_GE(c.data.size(), 4U);
      EXPECT_EQ(be32(&c.data[0]), next_sequence++);
      frame.data.insert(frame.data.end(), c.data.begin() + 4, c.data.end());
    }
  }
  finish();
  EXPECT_TRUE(seen_idat);
  EXPECT_EQ(frames_declared, 12U);
  EXPECT_EQ(shown.size(), 12U);
  EXPECT_EQ(plays, 0U) << "loops forever";
  EXPECT_TRUE(s.animated);

  // The default image is what a plain PNG decoder shows.
  const DecodedRgba still = libpng_decode(s.bytes);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(still.px, shown.front());

  // Every frame is a red heart in the middle; its width changes as it beats.
  std::set<std::uint32_t> widths;
  for (const auto& px : shown) {
    const std::uint8_t* mid = &px[4 * (64 * 128 + 64)];
    EXPECT_EQ(mid[3], 255);
    EXPECT_TRUE(looks(Hue::Red, mid[0], mid[1], mid[2]));
    EXPECT_EQ(px[3], 0) << "corner stays transparent";
    std::uint32_t row_opaque = 0;
    for (std::uint32_t x = 0; x < 128; ++x) row_opaque += px[4 * (50 * 128 + x) + 3] > 127 ? 1 : 0;
    widths.insert(row_opaque);
  }
  EXPECT_GE(widths.size(), 3U);
}

// ---------------- GIF ----------------

struct GifReader {
  Bytes data;
  std::size_t at = 0;
};

int gif_read(GifFileType* gif, GifByteType* buf, int length) {
  auto* r = static_cast<GifReader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), r->data.size() - r->at);
  std::memcpy(buf, r->data.data() + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

TEST(StickerImages, StarSpinIsALoopingGif89a) {
  const StickerSpec& s = sticker("star_spin");
  ASSERT_GE(s.bytes.size(), 13U);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.bytes.data()), 6), "GIF89a");
  EXPECT_EQ(s.bytes[6] | (s.bytes[7] << 8), 128);
  EXPECT_EQ(s.bytes[8] | (s.bytes[9] << 8), 128);
  EXPECT_EQ(s.bytes.back(), 0x3B) << "trailer";

  GifReader reader{s.bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, gif_read, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(static_cast<std::uint32_t>(gif->SWidth), s.width);
  EXPECT_EQ(static_cast<std::uint32_t>(gif->SHeight), s.height);
  EXPECT_EQ(gif->ImageCount, 12);
  EXPECT_TRUE(s.animated);

  // NETSCAPE2.0 with a loop count of 0: forever.
  bool loops_forever = false;
  const auto find_loop = [&](int count, const ExtensionBlock* blocks) {
    for (int i = 0; i + 1 < count; ++i) {
      const ExtensionBlock& app = blocks[i];
      const ExtensionBlock& sub = blocks[i + 1];
      if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
          std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount == 3 && sub.Bytes[0] == 1) {
        loops_forever = sub.Bytes[1] == 0 && sub.Bytes[2] == 0;
      }
    }
  };
  find_loop(gif->ExtensionBlockCount, gif->ExtensionBlocks);
  if (gif->ImageCount > 0) find_loop(gif->SavedImages[0].ExtensionBlockCount, gif->SavedImages[0].ExtensionBlocks);
  EXPECT_TRUE(loops_forever);

  // Compose the frames: each one's area goes back to transparent afterwards.
  std::vector<int> canvas(128 * 128, -1);  // -1: transparent
  std::set<int> widths;
  for (int i = 0; i < gif->ImageCount; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const SavedImage& img = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DelayTime, 8) << "80 ms";
    EXPECT_EQ(gcb.DisposalMode, DISPOSE_BACKGROUND);
    ASSERT_NE(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    const GifImageDesc& d = img.ImageDesc;
    ASSERT_LE(d.Left + d.Width, 128);
    ASSERT_LE(d.Top + d.Height, 128);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = img.RasterBits[y * d.Width + x];
        if (index != gcb.TransparentColor) canvas[static_cast<std::size_t>((d.Top + y) * 128 + d.Left + x)] = index;
      }
    }
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    ASSERT_NE(map, nullptr);
    const int centre = canvas[64 * 128 + 64];
    ASSERT_GE(centre, 0) << "the star covers the middle";
    const GifColorType c = map->Colors[centre];
    EXPECT_TRUE(looks(Hue::Yellow, c.Red, c.Green, c.Blue)) << int{c.Red} << "," << int{c.Green} << "," << int{c.Blue};
    EXPECT_EQ(canvas[0], -1) << "corner stays transparent";
    int width = 0;
    for (int x = 0; x < 128; ++x) width += canvas[static_cast<std::size_t>(80 * 128 + x)] >= 0 ? 1 : 0;
    widths.insert(width);
    for (int y = 0; y < d.Height; ++y) {
      std::fill_n(&canvas[static_cast<std::size_t>((d.Top + y) * 128 + d.Left)], d.Width, -1);
    }
  }
  EXPECT_GE(widths.size(), 4U) << "the star turns";
  DGifCloseFile(gif, &error);
}

TEST(StickerImages, AnimatedFlagMatchesTheFiles) {
  for (const auto& s : sticker_specs()) {
    const bool gif = s.bytes.size() >= 6 && std::memcmp(s.bytes.data(), "GIF", 3) == 0;
    bool actl = false;
    if (!gif) {
      for (const auto& c : png_chunks(s.bytes)) actl = actl || c.type == "acTL";
    }
    EXPECT_EQ(s.animated, gif || actl) << s.id;
  }
}

}  // namespace
}  // namespace velmora::models
