#include "velmora/decoder/image.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <optional>
#include <string>

#include "fixtures.hpp"

namespace {

using velmora::core::DecodeError;
using velmora::core::RgbaImage;
using velmora::decoder::ImageFormat;
namespace dec = velmora::decoder;
using fixtures::Bytes;

template <std::size_t N>
Bytes text_bytes(const char (&s)[N]) {
  return fixtures::literal(s);
}

struct SniffCase {
  const char* name;
  Bytes bytes;
  std::optional<ImageFormat> expected;
};

TEST(SniffBytes, RecognisesEachSignatureOnlyWithEnoughBytes) {
  const Bytes png_sig = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  const std::vector<SniffCase> cases = {
      {"empty", {}, std::nullopt},
      {"one byte", {'B'}, std::nullopt},
      {"BM alone", text_bytes("BM"), ImageFormat::Bmp},
      {"BM followed by data", text_bytes("BMxxxxxxxxxxxxxx"), ImageFormat::Bmp},
      {"png", png_sig, ImageFormat::Png},
      {"png signature cut short", Bytes(png_sig.begin(), png_sig.end() - 1), std::nullopt},
      {"jpeg", {0xFF, 0xD8, 0xFF}, ImageFormat::Jpeg},
      {"jpeg two bytes", {0xFF, 0xD8}, std::nullopt},
      {"webp", text_bytes("RIFF\x01\x02\x03\x04WEBP"), ImageFormat::WebP},
      {"eleven bytes of webp", text_bytes("RIFF\x01\x02\x03\x04WEB"), std::nullopt},
      {"riff wave", text_bytes("RIFF\x01\x02\x03\x04WAVE"), std::nullopt},
      {"gif87a", text_bytes("GIF87a"), ImageFormat::Gif},
      {"gif89a", text_bytes("GIF89a"), ImageFormat::Gif},
      {"gif truncated", text_bytes("GIF89"), std::nullopt},
      {"tiff little endian", {0x49, 0x49, 0x2A, 0x00}, ImageFormat::Tiff},
      {"tiff big endian", {0x4D, 0x4D, 0x00, 0x2A}, ImageFormat::Tiff},
      {"heif avif",
       text_bytes("\0\0\0\x1c"
                  "ftypavif"),
       ImageFormat::Heif},
      {"heif heic",
       text_bytes("\0\0\0\x18"
                  "ftypheic"),
       ImageFormat::Heif},
      {"heif mif1",
       text_bytes("\0\0\0\x18"
                  "ftypmif1"),
       ImageFormat::Heif},
      {"mp4 isom",
       text_bytes("\0\0\0\x18"
                  "ftypisom"),
       std::nullopt},
      {"plain text", text_bytes("hello world"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dec::sniff_bytes(c.bytes), c.expected) << c.name;
  }
}

TEST(SniffImage, ReadsTheFileHeadAndGivesNothingForUnreadablePaths) {
  fixtures::TempDir dir;
  EXPECT_EQ(dec::sniff_image(dir.write("a.png", fixtures::rgba_png(fixtures::solid(2, 2, 1, 2, 3, 4)))),
            ImageFormat::Png);
  EXPECT_EQ(dec::sniff_image(dir.write("b.bmp", text_bytes("BM"))), ImageFormat::Bmp);
  EXPECT_EQ(dec::sniff_image(dir.write("empty", Bytes{})), std::nullopt);
  EXPECT_EQ(dec::sniff_image(dir.path() / "missing.png"), std::nullopt);
  EXPECT_EQ(dec::sniff_image(dir.path()), std::nullopt);
}

struct PngCase {
  const char* name;
  fixtures::PngSpec layout;
  std::vector<std::array<std::uint8_t, 4>> expected;  // row-major pixels
};

TEST(DecodePng, ExpandsEveryColourTypeToStraightRgba) {
  const std::vector<PngCase> cases = {
      {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {10, 200}}, {{10, 10, 10, 255}, {200, 200, 200, 255}}},
      {"grey 1 bit",
       {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000}},
       {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
      {"grey 16 strips to the high byte",
       {1, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x12, 0x34}},
       {{0x12, 0x12, 0x12, 255}}},
      {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {77, 20}}, {{77, 77, 77, 20}}},
      {"rgb 8", {1, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3}}, {{1, 2, 3, 255}}},
      {"rgb 16",
       {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xAB, 0xCD, 0x01, 0x02, 0xFE, 0xFF}},
       {{0xAB, 0x01, 0xFE, 255}}},
      {"rgba 8", {2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 4, 5, 6, 7, 8}}, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"rgba 16", {1, 1, PNG_COLOR_TYPE_RGBA, 16, false, {9, 0, 8, 0, 7, 0, 6, 0}}, {{9, 8, 7, 6}}},
      {"rgb interlaced",
       {3, 3, PNG_COLOR_TYPE_RGB, 8, true, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4,
                                            4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8}},
       {{0, 0, 0, 255},
        {1, 1, 1, 255},
        {2, 2, 2, 255},
        {3, 3, 3, 255},
        {4, 4, 4, 255},
        {5, 5, 5, 255},
        {6, 6, 6, 255},
        {7, 7, 7, 255},
        {8, 8, 8, 255}}},
  };
  for (const auto& c : cases) {
    const Bytes bytes = fixtures::png(c.layout);
    auto image = dec::decode_image_bytes(bytes);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message();
    ASSERT_EQ(image->width, c.layout.width) << c.name;
    ASSERT_EQ(image->height, c.layout.height) << c.name;
    ASSERT_EQ(image->pixels.size(), std::size_t{c.layout.width} * c.layout.height * 4) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const auto x = static_cast<std::uint32_t>(i % c.layout.width);
      const auto y = static_cast<std::uint32_t>(i / c.layout.width);
      EXPECT_EQ(fixtures::pixel(*image, x, y), c.expected[i]) << c.name << " pixel " << i;
    }
  }
}

TEST(DecodePng, TransparencyChunksBecomeRealAlpha) {
  fixtures::PngSpec palette{3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2}};
  palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  palette.trns = {0, 128};
  auto from_palette = dec::decode_image_bytes(fixtures::png(palette));
  ASSERT_TRUE(from_palette);
  EXPECT_EQ(fixtures::pixel(*from_palette, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 0}));
  EXPECT_EQ(fixtures::pixel(*from_palette, 1, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 128}));
  EXPECT_EQ(fixtures::pixel(*from_palette, 2, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

  fixtures::PngSpec grey{2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {50, 60}};
  grey.trns_gray = 60;
  auto from_grey = dec::decode_image_bytes(fixtures::png(grey));
  ASSERT_TRUE(from_grey);
  EXPECT_EQ(fixtures::pixel(*from_grey, 0, 0), (std::array<std::uint8_t, 4>{50, 50, 50, 255}));
  EXPECT_EQ(fixtures::pixel(*from_grey, 1, 0)[3], 0);
}

TEST(DecodePng, FileAndMemoryGiveTheSamePictureAndProbeReadsTheHeader) {
  fixtures::TempDir dir;
  RgbaImage picture = RgbaImage::transparent(40, 30);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes bytes = fixtures::rgba_png(picture);
  const auto path = dir.write("pic.png", bytes);
  auto from_file = dec::decode_image(path);
  ASSERT_TRUE(from_file) << from_file.error().message();
  EXPECT_EQ(*from_file, picture);
  EXPECT_EQ(dec::decode_image_bytes(bytes), picture);
  EXPECT_EQ(dec::probe_image(path), (dec::ImageSize{40, 30}));
}

TEST(DecodeJpeg, ColourAndGreyDecodeAndCmykIsRefused) {
  auto rgb = dec::decode_image_bytes(fixtures::jpeg(16, 8, fixtures::JpegKind::Rgb, {200, 40, 90}));
  ASSERT_TRUE(rgb) << rgb.error().message();
  EXPECT_EQ(rgb->width, 16U);
  EXPECT_EQ(rgb->height, 8U);
  const auto p = fixtures::pixel(*rgb, 5, 5);
  EXPECT_NEAR(p[0], 200, 3);
  EXPECT_NEAR(p[1], 40, 3);
  EXPECT_NEAR(p[2], 90, 3);
  EXPECT_EQ(p[3], 255);

  auto progressive = dec::decode_image_bytes(fixtures::jpeg(33, 17, fixtures::JpegKind::ProgressiveRgb, {10, 250, 30}));
  ASSERT_TRUE(progressive) << progressive.error().message();
  EXPECT_NEAR(fixtures::pixel(*progressive, 32, 16)[1], 250, 3);

  auto grey = dec::decode_image_bytes(fixtures::jpeg(9, 9, fixtures::JpegKind::Gray, {77}));
  ASSERT_TRUE(grey) << grey.error().message();
  const auto g = fixtures::pixel(*grey, 4, 4);
  EXPECT_NEAR(g[0], 77, 1);
  EXPECT_EQ(g[0], g[1]);
  EXPECT_EQ(g[1], g[2]);
  EXPECT_EQ(g[3], 255);

  fixtures::TempDir dir;
  const auto cmyk = dir.write("print.jpg", fixtures::jpeg(8, 8, fixtures::JpegKind::Cmyk, {0, 255, 255, 0}));
  EXPECT_EQ(dec::decode_image(cmyk).error().message(),
            "unsupported: " + cmyk.string() + ": jpeg decoded to unsupported colorspace Some(CMYK)");
  EXPECT_EQ(dec::probe_image(cmyk), (dec::ImageSize{8, 8}));
}

TEST(DecodeJpeg, ProbeReadsOnlyTheHeaders) {
  fixtures::TempDir dir;
  const auto path = dir.write("a.jpg", fixtures::jpeg(123, 45, fixtures::JpegKind::Rgb, {1, 2, 3}));
  EXPECT_EQ(dec::probe_image(path), (dec::ImageSize{123, 45}));
  // Headers intact, scan data missing: probing still works, decoding does not.
  Bytes bytes = fixtures::jpeg(512, 256, fixtures::JpegKind::Rgb, {1, 2, 3});
  ASSERT_GT(bytes.size(), 1500U);
  bytes.resize(bytes.size() - 500);
  const auto cut = dir.write("cut.jpg", bytes);
  EXPECT_EQ(dec::probe_image(cut), (dec::ImageSize{512, 256}));
  EXPECT_EQ(dec::decode_image(cut).error(),
            DecodeError::decode(cut.string() + ": Codec(\"Premature end of JPEG file\")"));
}

TEST(StillImages, RecognisedButUndecodableFormatsNameTheirFormat) {
  fixtures::TempDir dir;
  struct Case {
    const char* file;
    Bytes bytes;
    const char* format;
  };
  const std::vector<Case> cases = {
      {"a.gif", fixtures::gif({2, 2, {0, 0, 0, 255, 255, 255}, std::nullopt, {{0, 0, 2, 2, {0, 1, 1, 0}}}}), "Gif"},
      {"a.webp", text_bytes("RIFF\x10\0\0\0WEBPVP8 "), "WebP"},
      {"a.bmp", text_bytes("BM\x36\0\0\0"), "Bmp"},
      {"a.tif", {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0}, "Tiff"},
      {"a.heic",
       text_bytes("\0\0\0\x18"
                  "ftypheic\0\0\0\0"),
       "Heif"},
  };
  for (const auto& c : cases) {
    const auto path = dir.write(c.file, c.bytes);
    const std::string tail = std::string(": no portable decoder for ") + c.format + " stills on this platform";
    EXPECT_EQ(dec::decode_image(path).error(), DecodeError::unsupported(path.string() + tail)) << c.file;
    EXPECT_EQ(dec::probe_image(path).error(), DecodeError::unsupported(path.string() + tail)) << c.file;
    EXPECT_EQ(dec::decode_image_bytes(c.bytes).error(), DecodeError::unsupported("embedded image" + tail)) << c.file;
  }
}

TEST(StillImages, UnrecognisedAndUnreadableInputs) {
  fixtures::TempDir dir;
  const auto text = dir.write("notes.png", std::string_view("just some text"));
  EXPECT_EQ(dec::decode_image(text).error().message(),
            "failed to open source: " + text.string() + ": not a recognized still image");
  EXPECT_EQ(dec::probe_image(text).error().message(),
            "failed to open source: " + text.string() + ": not a recognized still image");
  EXPECT_EQ(dec::decode_image_bytes(text_bytes("just some text")).error().message(),
            "failed to open source: embedded image: not a recognized image container");

  const auto missing = dir.path() / "missing.png";
  EXPECT_EQ(dec::portable::open(missing).error().message(),
            "source i/o error: " + missing.string() + ": No such file or directory");
  EXPECT_EQ(dec::portable::decode(missing, ImageFormat::Jpeg).error().message(),
            "source i/o error: " + missing.string() + ": No such file or directory");
  EXPECT_EQ(dec::portable::open(dir.path()).error().message(),
            "source i/o error: " + dir.path().string() + ": Is a directory");
}

TEST(StillImages, DamagedPngCarriesTheCodecMessageInTheRightVariant) {
  fixtures::TempDir dir;
  Bytes bytes = fixtures::rgba_png(fixtures::solid(8, 8, 1, 2, 3, 4));
  Bytes bad_header = bytes;
  bad_header[20] ^= 0xFF;  // inside IHDR: its CRC no longer matches
  const auto path = dir.write("bad.png", bad_header);
  EXPECT_EQ(dec::decode_image(path).error(), DecodeError::open(path.string() + ": IHDR: CRC error"));
  EXPECT_EQ(dec::probe_image(path).error(), DecodeError::open(path.string() + ": IHDR: CRC error"));

  Bytes cut = bytes;
  cut.resize(bytes.size() - 20);  // inside the image data
  EXPECT_EQ(dec::decode_image_bytes(cut).error().kind, DecodeError::Kind::Decode);
  EXPECT_EQ(dec::decode_image_bytes(cut).error().detail.rfind("embedded image: ", 0), 0U);
}

// A header claiming a huge picture must be refused before its pixels are
// reserved, whether or not the data could hold it.
TEST(StillImages, OversizedHeadersAreRefusedWithoutAllocatingThePicture) {
  fixtures::TempDir dir;
  const Bytes tiny_idat = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  const Bytes huge_png = fixtures::png_with_header(60000, 60000, tiny_idat);
  const auto huge_png_path = dir.write("huge.png", huge_png);
  const Bytes short_png = fixtures::png_with_header(16000, 16000, tiny_idat);
  const Bytes huge_jpeg =
      fixtures::jpeg_with_size(fixtures::jpeg(16, 16, fixtures::JpegKind::Rgb, {1, 2, 3}), 60000, 60000);
  const Bytes short_jpeg =
      fixtures::jpeg_with_size(fixtures::jpeg(16, 16, fixtures::JpegKind::Rgb, {1, 2, 3}), 16000, 16000);

  fixtures::AllocationWatch watch;
  EXPECT_EQ(dec::decode_image_bytes(huge_png).error(),
            DecodeError::decode("embedded image: image is 60000x60000, larger than the 16384 px decoding limit"));
  EXPECT_EQ(
      dec::decode_image(huge_png_path).error(),
      DecodeError::decode(huge_png_path.string() + ": image is 60000x60000, larger than the 16384 px decoding limit"));
  EXPECT_EQ(dec::decode_image_bytes(short_png).error(),
            DecodeError::decode("embedded image: image data is too short for 16000x16000 pixels"));
  EXPECT_EQ(
      dec::decode_image_bytes(huge_jpeg).error(),
      DecodeError::decode("embedded image: Limits(\"image is 60000x60000, larger than the 16384 px decoding limit\")"));
  EXPECT_EQ(dec::decode_image_bytes(short_jpeg).error().kind, DecodeError::Kind::Decode);
  EXPECT_LT(watch.largest(), std::size_t{8} << 20);

  // Probing only reads the header.
  EXPECT_EQ(dec::probe_image(huge_png_path), (dec::ImageSize{60000, 60000}));
}

// Every prefix and a spread of corrupted copies of each fixture decode
// without crashing; prefixes that lose pixel data are errors.
TEST(StillImages, TruncatedAndCorruptDataNeverCrash) {
  fixtures::PngSpec palette{7, 5, PNG_COLOR_TYPE_PALETTE, 4, true, Bytes(20, 0x12)};
  palette.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Fixture {
    const char* name;
    Bytes bytes;
    std::size_t tail;  // bytes after the last pixel data
  };
  const std::vector<Fixture> all = {
      {"png", fixtures::rgba_png(fixtures::solid(13, 7, 9, 8, 7, 6)), 12},
      {"interlaced palette png", fixtures::png(palette), 12},
      {"baseline jpeg", fixtures::jpeg(24, 16, fixtures::JpegKind::Rgb, {90, 80, 70}), 2},
      {"progressive jpeg", fixtures::jpeg(24, 16, fixtures::JpegKind::ProgressiveRgb, {90, 80, 70}), 2},
      {"grey jpeg", fixtures::jpeg(17, 9, fixtures::JpegKind::Gray, {90}), 2},
  };
  for (const auto& f : all) {
    ASSERT_TRUE(dec::decode_image_bytes(f.bytes)) << f.name;
    for (std::size_t n = 0; n + f.tail < f.bytes.size(); ++n) {
      const Bytes prefix(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(dec::decode_image_bytes(prefix)) << f.name << " cut at " << n;
    }
    for (const Bytes& damaged : fixtures::mutations(f.bytes, 400, 7)) {
      auto result = dec::decode_image_bytes(damaged);  // any answer, no crash
      if (result) {
        EXPECT_EQ(result->pixels.size(), std::size_t{result->width} * result->height * 4) << f.name;
      }
    }
  }
}

}  // namespace

namespace {

TEST(ReducedJpeg, ReductionIsTheLargestThatStillCoversTheFit) {
  struct Case {
    dec::ImageSize source;
    dec::ImageSize box;
    std::uint32_t denom;
  };
  const Case cases[] = {
      {{4000, 3000}, {256, 256}, 8},    // fit 256x192, 1/8 is 500x375
      {{1024, 768}, {256, 256}, 4},     // fit exactly 1/4
      {{1000, 750}, {256, 256}, 2},     // fit 0.256: 1/4 would be smaller than the fit
      {{600, 400}, {256, 256}, 2},      // fit 0.4267
      {{400, 300}, {256, 256}, 1},      // fit 0.64
      {{200, 100}, {256, 256}, 1},      // never enlarged
      {{4000, 3000}, {0, 0}, 1},        // no bound
      {{0, 3000}, {256, 256}, 1},       // nothing to scale
      {{2048, 256}, {256, 128}, 8},     // the wide side binds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dec::jpeg_reduction_for(c.source, c.box), c.denom)
        << c.source.width << "x" << c.source.height << " in " << c.box.width << "x" << c.box.height;
  }
}

TEST(ReducedJpeg, DecodeWithinShrinksJpegsOnlyAndKeepsTheColour) {
  fixtures::TempDir dir;
  const auto big = dir.write("big.jpg", fixtures::jpeg(1001, 803, fixtures::JpegKind::Rgb, {200, 40, 90}));
  auto reduced = dec::decode_image_within(big, {100, 100});
  ASSERT_TRUE(reduced) << reduced.error().message();
  // 1/8 rounded up on each side, and the colour survives the scaled DCT.
  EXPECT_EQ(reduced->width, 126U);
  EXPECT_EQ(reduced->height, 101U);
  EXPECT_EQ(reduced->pixels.size(), std::size_t{126} * 101 * 4);
  const auto p = fixtures::pixel(*reduced, 60, 50);
  EXPECT_NEAR(p[0], 200, 4);
  EXPECT_NEAR(p[1], 40, 4);
  EXPECT_NEAR(p[2], 90, 4);

  auto full = dec::decode_image_within(big, {0, 0});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, 1001U);

  RgbaImage red;
  red.width = 64;
  red.height = 64;
  red.pixels.assign(std::size_t{64} * 64 * 4, 255);
  const auto png = dir.write("red.png", fixtures::rgba_png(red));
  auto same = dec::decode_image_within(png, {8, 8});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->width, 64U);

  const auto broken = dir.write("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00});
  EXPECT_FALSE(dec::decode_image_within(broken, {8, 8}));
}

}  // namespace
