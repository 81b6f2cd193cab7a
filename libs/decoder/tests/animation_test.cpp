#include "velmora/decoder/animation.hpp"

#include <gtest/gtest.h>

#include "animation_canvas.hpp"
#include "fixtures.hpp"

namespace {

using velmora::core::DecodeError;
using velmora::core::RgbaImage;
namespace dec = velmora::decoder;
using dec::detail::Blend;
using dec::detail::Compositor;
using dec::detail::Disposal;
using fixtures::Bytes;
using Px = std::array<std::uint8_t, 4>;

constexpr Px kClear{0, 0, 0, 0};
constexpr Px kRed{255, 0, 0, 255};
constexpr Px kGreen{0, 255, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};

// Palette: 0 red, 1 green, 2 blue, 3 white.
const std::vector<std::uint8_t> kPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

fixtures::GifFrame gif_frame(std::uint16_t left, std::uint16_t top, std::uint16_t w, std::uint16_t h,
                             std::uint8_t index) {
  fixtures::GifFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.indices.assign(std::size_t{w} * h, index);
  return f;
}

TEST(AnimationCanvas, OverBlendsStraightAlphaExactly) {
  auto canvas = Compositor::create(2, 1);
  ASSERT_TRUE(canvas);
  const Bytes half_red = {255, 0, 0, 128, 255, 0, 0, 128};
  auto first = canvas->frame({0, 0, 2, 1}, half_red, Blend::Over, Disposal::None);
  EXPECT_EQ(fixtures::pixel(first, 0, 0), (Px{255, 0, 0, 128}));

  auto blue = Compositor::create(1, 1);
  (void)blue->frame({0, 0, 1, 1}, Bytes{0, 0, 255, 255}, Blend::Source, Disposal::None);
  // K = 128*255, L = 127*255, O = 255*255: channels round to nearest, alpha saturates.
  EXPECT_EQ(fixtures::pixel(blue->frame({0, 0, 1, 1}, Bytes{255, 0, 0, 128}, Blend::Over, Disposal::None), 0, 0),
            (Px{128, 0, 127, 255}));
  EXPECT_EQ(fixtures::pixel(blue->frame({0, 0, 1, 1}, Bytes{9, 9, 9, 0}, Blend::Over, Disposal::None), 0, 0),
            (Px{128, 0, 127, 255}));
  EXPECT_EQ(fixtures::pixel(blue->frame({0, 0, 1, 1}, Bytes{9, 9, 9, 0}, Blend::Source, Disposal::None), 0, 0),
            (Px{9, 9, 9, 0}));
}

TEST(AnimationCanvas, ClipsRectanglesAndAppliesDisposalAfterShowing) {
  auto canvas = Compositor::create(4, 3);
  ASSERT_TRUE(canvas);
  const Bytes red_2x2 = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  // Reaches past the bottom-right corner: only (3, 2) is drawn.
  auto shown = canvas->frame({3, 2, 2, 2}, red_2x2, Blend::Source, Disposal::Background);
  EXPECT_EQ(fixtures::pixel(shown, 3, 2), kRed);
  EXPECT_EQ(fixtures::pixel(shown, 2, 2), kClear);
  EXPECT_EQ(fixtures::pixel(canvas->canvas(), 3, 2), kClear);  // disposed to background
  // Wholly outside: nothing drawn, still a frame.
  auto outside = canvas->frame({10, 10, 2, 2}, red_2x2, Blend::Source, Disposal::None);
  EXPECT_EQ(outside, RgbaImage::transparent(4, 3));

  (void)canvas->frame({0, 0, 2, 2}, red_2x2, Blend::Source, Disposal::None);
  const Bytes green_1x1 = {0, 255, 0, 255};
  auto with_green = canvas->frame({1, 1, 1, 1}, green_1x1, Blend::Source, Disposal::Previous);
  EXPECT_EQ(fixtures::pixel(with_green, 1, 1), kGreen);
  EXPECT_EQ(fixtures::pixel(canvas->canvas(), 1, 1), kRed);  // restored
}

TEST(AnimationCanvas, RefusesEmptyAndOversizedCanvases) {
  EXPECT_EQ(Compositor::create(0, 5).error(), DecodeError::decode("embedded image: animation has zero dimensions"));
  EXPECT_EQ(Compositor::create(1025, 10).error(),
            DecodeError::decode("embedded image: animation is 1025x10, larger than the 1024 px cap"));
  EXPECT_TRUE(Compositor::create(1024, 1024));
}

TEST(GifAnimation, DelaysDisposalAndTransparency) {
  fixtures::GifSpec layout{3, 2, kPalette, std::nullopt, {}};
  auto f0 = gif_frame(0, 0, 3, 2, 0);  // red everywhere
  f0.delay_cs = 0;
  auto f1 = gif_frame(1, 0, 2, 1, 1);  // green, left pixel transparent, dispose to background
  f1.indices = {2, 1};
  f1.transparent = 2;
  f1.delay_cs = 7;
  f1.disposal = 2;
  auto f2 = gif_frame(0, 1, 1, 1, 2);  // blue, restore previous afterwards
  f2.delay_cs = 25;
  f2.disposal = 3;
  auto f3 = gif_frame(2, 1, 1, 1, 3);  // white
  f3.control = false;
  layout.frames = {f0, f1, f2, f3};

  auto frames = dec::decode_animation(fixtures::gif(layout));
  ASSERT_TRUE(frames) << frames.error().message();
  ASSERT_EQ(frames->size(), 4U);
  EXPECT_EQ((*frames)[0].delay_ms, 100U);  // 0 means 100 ms
  EXPECT_EQ((*frames)[1].delay_ms, 70U);
  EXPECT_EQ((*frames)[2].delay_ms, 250U);
  EXPECT_EQ((*frames)[3].delay_ms, 100U);

  const RgbaImage& a = (*frames)[0].image;
  EXPECT_EQ(a.width, 3U);
  EXPECT_EQ(a.height, 2U);
  EXPECT_EQ(fixtures::pixel(a, 2, 1), kRed);
  const RgbaImage& b = (*frames)[1].image;
  EXPECT_EQ(fixtures::pixel(b, 1, 0), kRed);  // transparent index keeps the canvas
  EXPECT_EQ(fixtures::pixel(b, 2, 0), kGreen);
  const RgbaImage& c = (*frames)[2].image;
  EXPECT_EQ(fixtures::pixel(c, 1, 0), kClear);  // frame 1's rectangle was cleared
  EXPECT_EQ(fixtures::pixel(c, 2, 0), kClear);
  EXPECT_EQ(fixtures::pixel(c, 0, 1), kBlue);
  const RgbaImage& d = (*frames)[3].image;
  EXPECT_EQ(fixtures::pixel(d, 0, 1), kRed);  // frame 2 restored what it covered
  EXPECT_EQ(fixtures::pixel(d, 2, 1), (Px{255, 255, 255, 255}));
}

TEST(GifAnimation, InterlacedFramesAndFramesPastTheEdge) {
  fixtures::GifSpec layout{4, 9, kPalette, std::nullopt, {}};
  auto f0 = gif_frame(0, 0, 4, 9, 0);
  for (std::size_t y = 0; y < 9; ++y) f0.indices[y * 4] = static_cast<std::uint8_t>(y % 4);
  f0.interlaced = true;
  auto f1 = gif_frame(3, 8, 5, 5, 2);    // only (3, 8) is on the canvas
  auto f2 = gif_frame(50, 50, 2, 2, 1);  // wholly outside
  layout.frames = {f0, f1, f2};
  auto frames = dec::decode_animation(fixtures::gif(layout));
  ASSERT_TRUE(frames) << frames.error().message();
  ASSERT_EQ(frames->size(), 3U);
  for (std::uint32_t y = 0; y < 9; ++y) {
    const Px expected = std::array<Px, 4>{kRed, kGreen, kBlue, Px{255, 255, 255, 255}}[y % 4];
    EXPECT_EQ(fixtures::pixel((*frames)[0].image, 0, y), expected) << y;
  }
  EXPECT_EQ(fixtures::pixel((*frames)[1].image, 3, 8), kBlue);
  EXPECT_EQ(fixtures::pixel((*frames)[1].image, 2, 8), kRed);
  EXPECT_EQ((*frames)[2].image, (*frames)[1].image);
}

TEST(GifAnimation, FrameCapAndLoopCount) {
  fixtures::GifSpec layout{1, 1, kPalette, std::nullopt, {}};
  for (int i = 0; i < 300; ++i) layout.frames.push_back(gif_frame(0, 0, 1, 1, static_cast<std::uint8_t>(i % 3)));
  auto many = dec::decode_animation(fixtures::gif(layout));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->size(), 256U);

  struct LoopCase {
    std::optional<std::uint16_t> loop;
    std::uint32_t plays;
  };
  for (const LoopCase& c : {LoopCase{std::nullopt, 1}, LoopCase{0, 0}, LoopCase{3, 4}}) {
    fixtures::GifSpec looped{1, 1, kPalette, c.loop, {gif_frame(0, 0, 1, 1, 0), gif_frame(0, 0, 1, 1, 1)}};
    auto decoded = dec::decode_animated_image(fixtures::gif(looped));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->plays, c.plays);
    EXPECT_EQ(decoded->frames.size(), 2U);
  }
}

TEST(GifAnimation, RefusalsAndDamage) {
  fixtures::AllocationWatch watch;
  EXPECT_EQ(
      dec::decode_animation(fixtures::gif({1025, 10, kPalette, std::nullopt, {gif_frame(0, 0, 1, 1, 0)}})).error(),
      DecodeError::decode("embedded image: animation is 1025x10, larger than the 1024 px cap"));
  EXPECT_EQ(
      dec::decode_animation(fixtures::gif({60000, 60000, kPalette, std::nullopt, {gif_frame(0, 0, 1, 1, 0)}})).error(),
      DecodeError::decode("embedded image: animation is 60000x60000, larger than the 1024 px cap"));
  // A frame descriptor claiming 60000 x 60000 on a small canvas.
  Bytes giant = fixtures::gif({4, 4, kPalette, std::nullopt, {gif_frame(0, 0, 1, 1, 0)}});
  for (std::size_t i = 0; i + 9 < giant.size(); ++i) {
    if (giant[i] == 0x2C) {  // image separator: left, top, width, height follow
      giant[i + 5] = 0x60;
      giant[i + 6] = 0xEA;
      giant[i + 7] = 0x60;
      giant[i + 8] = 0xEA;
      break;
    }
  }
  EXPECT_EQ(dec::decode_animation(giant).error(),
            DecodeError::decode("embedded gif frame 0: frame of 60000x60000 exceeds the 50000000 byte memory limit"));
  EXPECT_LT(watch.largest(), std::size_t{8} << 20);

  EXPECT_EQ(dec::decode_animation(Bytes{'G', 'I', 'F', '8', '9', 'a', 1}).error().kind, DecodeError::Kind::Open);
  EXPECT_EQ(dec::decode_animation(Bytes{'G', 'I', 'F', '8', '9', 'a', 1}).error().detail.rfind("embedded gif: ", 0),
            0U);
  EXPECT_EQ(dec::decode_animation(fixtures::gif({2, 2, kPalette, std::nullopt, {}})).error(),
            DecodeError::decode("embedded image: animation decoded to zero frames"));

  const Bytes two = fixtures::gif({8, 8, kPalette, std::nullopt, {gif_frame(0, 0, 8, 8, 1), gif_frame(0, 0, 8, 8, 2)}});
  // Cut inside the second frame's image data.
  const Bytes cut(two.begin(), two.end() - 6);
  auto damaged = dec::decode_animation(cut);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().detail.rfind("embedded gif frame 1: ", 0), 0U) << damaged.error().message();
  // Missing only the trailer byte: every frame is complete.
  auto no_trailer = dec::decode_animation(Bytes(two.begin(), two.end() - 1));
  ASSERT_TRUE(no_trailer) << no_trailer.error().message();
  EXPECT_EQ(no_trailer->size(), 2U);

  for (std::size_t n = 0; n < two.size(); ++n)
    (void)dec::decode_animation(Bytes(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(n)));
  for (const Bytes& bad : fixtures::mutations(two, 600, 11)) (void)dec::decode_animation(bad);
}

TEST(ApngAnimation, TimingBlendAndDisposal) {
  fixtures::ApngSpec layout;
  layout.width = 4;
  layout.height = 2;
  layout.plays = 3;
  fixtures::ApngFrame f0{
      fixtures::solid(4, 2, 255, 0, 0, 255), 0, 0, 1, 0, 2, 0};  // 1/0: 10 ms; previous -> background
  fixtures::ApngFrame f1{fixtures::solid(2, 1, 0, 0, 255, 128), 1, 1, 1, 3000, 0, 1};  // rounds to 0 -> 100 ms; over
  fixtures::ApngFrame f2{fixtures::solid(1, 1, 0, 255, 0, 128), 3, 0, 1, 30, 2, 0};    // 33 ms; source; previous
  fixtures::ApngFrame f3{fixtures::solid(1, 1, 9, 9, 9, 9), 0, 0, 0, 0, 0, 1};         // 0/0 -> 100 ms
  layout.frames = {f0, f1, f2, f3};

  auto decoded = dec::decode_animated_image(fixtures::apng(layout));
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->plays, 3U);
  const auto& frames = decoded->frames;
  ASSERT_EQ(frames.size(), 4U);
  EXPECT_EQ(frames[0].delay_ms, 10U);
  EXPECT_EQ(frames[1].delay_ms, 100U);
  EXPECT_EQ(frames[2].delay_ms, 33U);
  EXPECT_EQ(frames[3].delay_ms, 100U);

  EXPECT_EQ(frames[0].image, fixtures::solid(4, 2, 255, 0, 0, 255));
  // Frame 0's "previous" counts as background: frame 1 blends onto clear pixels.
  EXPECT_EQ(fixtures::pixel(frames[1].image, 0, 0), kClear);
  EXPECT_EQ(fixtures::pixel(frames[1].image, 1, 1), (Px{0, 0, 255, 128}));
  EXPECT_EQ(fixtures::pixel(frames[1].image, 3, 1), kClear);
  // Source blend replaces, half-transparent stays half-transparent.
  EXPECT_EQ(fixtures::pixel(frames[2].image, 3, 0), (Px{0, 255, 0, 128}));
  EXPECT_EQ(fixtures::pixel(frames[2].image, 2, 1), (Px{0, 0, 255, 128}));
  // Frame 2 restored its pixel; frame 3 blends a nearly clear pixel over clear.
  EXPECT_EQ(fixtures::pixel(frames[3].image, 3, 0), kClear);
  EXPECT_EQ(fixtures::pixel(frames[3].image, 0, 0), (Px{9, 9, 9, 9}));
}

TEST(ApngAnimation, HiddenDefaultImageIsNotAFrame) {
  fixtures::ApngSpec layout;
  layout.width = 2;
  layout.height = 2;
  layout.default_is_first_frame = false;
  layout.hidden_default = fixtures::solid(2, 2, 1, 2, 3, 255);
  layout.frames = {{fixtures::solid(2, 2, 0, 255, 0, 255)}, {fixtures::solid(1, 1, 0, 0, 255, 255), 1, 1}};
  auto frames = dec::decode_animation(fixtures::apng(layout));
  ASSERT_TRUE(frames) << frames.error().message();
  ASSERT_EQ(frames->size(), 2U);
  EXPECT_EQ((*frames)[0].image, fixtures::solid(2, 2, 0, 255, 0, 255));
  EXPECT_EQ(fixtures::pixel((*frames)[1].image, 1, 1), kBlue);
  EXPECT_EQ(fixtures::pixel((*frames)[1].image, 0, 0), kGreen);
}

TEST(ApngAnimation, PaletteFramesDecode) {
  // A palette APNG written by hand: one frame, the default image.
  fixtures::PngSpec still{2, 1, 3, 8, false, {0, 1}};
  still.palette = {10, 20, 30, 40, 50, 60};
  const Bytes plain = fixtures::png(still);
  Bytes animated(plain.begin(), plain.begin() + 33);  // signature + IHDR
  fixtures::put_chunk(animated, "acTL", {0, 0, 0, 1, 0, 0, 0, 0});
  fixtures::put_chunk(animated, "fcTL",
                      {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0});
  animated.insert(animated.end(), plain.begin() + 33, plain.end());  // PLTE, IDAT, IEND
  auto frames = dec::decode_animation(animated);
  ASSERT_TRUE(frames) << frames.error().message();
  ASSERT_EQ(frames->size(), 1U);
  EXPECT_EQ(fixtures::pixel((*frames)[0].image, 1, 0), (Px{40, 50, 60, 255}));
  EXPECT_EQ((*frames)[0].delay_ms, 100U);
}

TEST(ApngAnimation, StillsAndRefusals) {
  auto png = dec::decode_animation(fixtures::rgba_png(fixtures::solid(3, 3, 1, 2, 3, 4)));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->size(), 1U);
  EXPECT_EQ((*png)[0].delay_ms, 100U);
  EXPECT_EQ((*png)[0].image, fixtures::solid(3, 3, 1, 2, 3, 4));

  auto jpeg = dec::decode_animation(fixtures::jpeg(8, 8, fixtures::JpegKind::Rgb, {1, 2, 3}));
  ASSERT_TRUE(jpeg);
  ASSERT_EQ(jpeg->size(), 1U);
  EXPECT_EQ((*jpeg)[0].delay_ms, 100U);

  EXPECT_EQ(dec::decode_animation(fixtures::literal("RIFF\x10\0\0\0WEBPVP8 ")).error(),
            DecodeError::unsupported("embedded image: no portable decoder for WebP stills on this platform"));
  EXPECT_EQ(dec::decode_animation(Bytes{1, 2, 3}).error(),
            DecodeError::open("embedded image: not a recognized image container"));

  fixtures::ApngSpec wide;
  wide.width = 2000;
  wide.height = 10;
  wide.frames = {{fixtures::solid(2000, 10, 1, 1, 1, 1)}};
  EXPECT_EQ(dec::decode_animation(fixtures::apng(wide)).error(),
            DecodeError::decode("embedded image: animation is 2000x10, larger than the 1024 px cap"));

  fixtures::ApngSpec short_of_frames;
  short_of_frames.width = 2;
  short_of_frames.height = 2;
  short_of_frames.declared_frames = 3;
  short_of_frames.frames = {{fixtures::solid(2, 2, 1, 1, 1, 255)}, {fixtures::solid(2, 2, 2, 2, 2, 255)}};
  EXPECT_EQ(dec::decode_animation(fixtures::apng(short_of_frames)).error(),
            DecodeError::decode("embedded png frame 2: missing frame control"));

  fixtures::ApngSpec no_frames = short_of_frames;
  no_frames.declared_frames = 0;
  EXPECT_EQ(dec::decode_animation(fixtures::apng(no_frames)).error(),
            DecodeError::decode("embedded image: animation decoded to zero frames"));

  fixtures::ApngSpec outside = short_of_frames;
  outside.declared_frames.reset();
  outside.frames[1].x = 1;
  EXPECT_EQ(dec::decode_animation(fixtures::apng(outside)).error(),
            DecodeError::decode("embedded png frame 1: frame region 2x2 at (1, 0) lies outside the 2x2 image"));

  Bytes not_png = fixtures::apng(short_of_frames);
  not_png[12] ^= 0xFF;  // IHDR's type
  EXPECT_EQ(dec::decode_animation(not_png).error().kind, DecodeError::Kind::Open);
  EXPECT_EQ(dec::decode_animation(not_png).error().detail.rfind("embedded png: ", 0), 0U);
}

TEST(ApngAnimation, TruncatedAndCorruptDataNeverCrash) {
  fixtures::ApngSpec layout;
  layout.width = 6;
  layout.height = 5;
  layout.frames = {{fixtures::solid(6, 5, 1, 2, 3, 255)},
                   {fixtures::solid(3, 2, 4, 5, 6, 7), 2, 2, 1, 10, 1, 1},
                   {fixtures::solid(2, 2, 8, 9, 10, 11), 0, 3, 1, 10, 2, 0}};
  const Bytes bytes = fixtures::apng(layout);
  ASSERT_TRUE(dec::decode_animation(bytes));
  for (std::size_t n = 0; n + 12 < bytes.size(); ++n) {
    auto result = dec::decode_animation(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_FALSE(result) << "cut at " << n;
  }
  for (const Bytes& bad : fixtures::mutations(bytes, 600, 13)) {
    auto result = dec::decode_animation(bad);
    if (!result) continue;
    for (const auto& frame : *result) EXPECT_EQ(frame.image.pixels.size(), std::size_t{6} * 5 * 4);
  }
}

}  // namespace
