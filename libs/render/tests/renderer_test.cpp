// Whole frames through the renderer on the real GPU: media, generated
// content, transitions, broken LUT and Lottie files, video through the codec
// interface, and text placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "renderer_fixture.hpp"
#include "velmora/core/log.hpp"
#include "velmora/decoder/codec.hpp"
#include "velmora/decoder/lottie.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/models/effects.hpp"

namespace velmora::render::testing {
namespace {

using core::log::Capture;
using core::log::Event;
using core::log::Level;

constexpr Px kBackground{0, 0, 255, 255};
constexpr Px kRed{255, 0, 0, 255};
constexpr Px kGreen{0, 255, 0, 255};

// Registers a file as an editor import does: probed, a still lasting 5000 ms.
models::MediaId import_file(models::Project& project, std::uint64_t id, const std::filesystem::path& path) {
  auto info = decoder::probe(path);
  EXPECT_TRUE(info.has_value()) << (info ? "" : info.error().message());
  models::MediaSource m;
  m.id = models::MediaId{id};
  m.path = path.string();
  m.width = info ? info->width : 0;
  m.height = info ? info->height : 0;
  m.is_image = info && info->is_image;
  m.frame_rate = Rational{1000, 1};
  m.duration = RationalTime{5000, m.frame_rate};
  return project.add_media(m);
}

std::vector<Event> warnings(const Capture& capture) {
  return capture.find(
      [](const Event& e) { return e.level == Level::Warn && e.target == "velmora_render::render::media_cache"; });
}

// The ink's horizontal extent on one row: first and last x whose colour is
// not the background's.
std::pair<int, int> ink_span(const core::RgbaImage& image, std::uint32_t y) {
  int first = -1;
  int last = -1;
  for (std::uint32_t x = 0; x < image.width; ++x) {
    if (pixel(image, x, y) != kBackground) {
      if (first < 0) first = static_cast<int>(x);
      last = static_cast<int>(x);
    }
  }
  return {first, last};
}

TEST_F(RendererTest, ImportedPngIsDrawnCentredAndDecodedOnce) {
  const std::filesystem::path file = dir / "red.png";
  ASSERT_TRUE(write_png(file, filled(40, 40, kRed)));
  const models::MediaId red = import_file(project, 100, file);
  media_clip(track(models::TrackKind::Video), red, Rational{1000, 1}, 5000);

  // The square fits the 1080 px height: 270 px at 480 x 270, centred at x = 240.
  for (int pass = 0; pass < 2; ++pass) {
    const core::RgbaImage image = frame(12);
    ASSERT_EQ(image.width, 480U);
    ASSERT_EQ(image.height, 270U);
    EXPECT_EQ(pixel(image, 240, 135), kRed);
    EXPECT_EQ(pixel(image, 108, 10), kRed);
    EXPECT_EQ(pixel(image, 371, 260), kRed);
    EXPECT_EQ(pixel(image, 101, 135), kBackground);
    EXPECT_EQ(pixel(image, 378, 135), kBackground);
  }
  EXPECT_EQ(renderer->caches().stills.size(), 1U);
  EXPECT_EQ(renderer->frames_rendered(), 2U);
}

TEST_F(RendererTest, StillsBeyondTheBudgetAreDecodedAgainIdentically) {
  // Three 64 x 64 stills (16 KiB of pixels each) one after another, with
  // room for two: drawing the third evicts the first, which then decodes
  // again to the same picture.
  renderer->set_still_cache_budget(2 * 64 * 64 * 4);
  const models::TrackId t = track(models::TrackKind::Video);
  std::vector<models::MediaId> media;
  for (std::uint8_t i = 0; i < 3; ++i) {
    core::RgbaImage picture = filled(64, 64, {static_cast<std::uint8_t>(80 * i), 40, 200, 255});
    for (std::uint32_t y = 0; y < 64; ++y) picture.pixels[(y * 64 + y) * 4 + 1] = 255;  // a diagonal to place
    const std::filesystem::path file = dir / fmt::format("still{}.png", i);
    ASSERT_TRUE(write_png(file, picture));
    media.push_back(import_file(project, 100 + i, file));
    media_clip(t, media.back(), Rational{1000, 1}, 5000, 48 * i, 48);
  }

  const core::RgbaImage first = frame(0);
  EXPECT_EQ(renderer->caches().stills.size(), 1U);
  frame(48);
  frame(96);
  EXPECT_EQ(renderer->caches().stills.size(), 2U);
  EXPECT_FALSE(renderer->caches().stills.contains(media[0]));
  EXPECT_LE(renderer->caches().stills.bytes(), renderer->caches().stills.budget());

  const core::RgbaImage again = frame(0);
  EXPECT_TRUE(renderer->caches().stills.contains(media[0]));
  EXPECT_FALSE(renderer->caches().stills.contains(media[1])) << "the least recently drawn went";
  EXPECT_EQ(again.width, first.width);
  EXPECT_EQ(again.height, first.height);
  EXPECT_EQ(again.pixels, first.pixels);
  EXPECT_NE(frame(48).pixels, first.pixels);
}

TEST_F(RendererTest, EveryCatalogueEffectChangesTheFrameAndNoiseIsFixedPerFrame) {
  // A 16:9 picture filling the canvas: a gradient, a hard edge and a white
  // patch for the glow, different from its mirror images.
  core::RgbaImage picture = core::RgbaImage::transparent(64, 36);
  for (std::uint32_t y = 0; y < 36; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const bool patch = x >= 40 && x < 50 && y >= 6 && y < 14;
      const std::size_t i = (std::size_t{y} * 64 + x) * 4;
      picture.pixels[i] = patch ? 255 : static_cast<std::uint8_t>(4 * x);
      picture.pixels[i + 1] = patch ? 255 : static_cast<std::uint8_t>(x < 20 ? 40 : 160);
      picture.pixels[i + 2] = patch ? 255 : static_cast<std::uint8_t>(7 * y);
      picture.pixels[i + 3] = 255;
    }
  }
  const std::filesystem::path file = dir / "picture.png";
  ASSERT_TRUE(write_png(file, picture));
  models::Clip& clip =
      media_clip(track(models::TrackKind::Video), import_file(project, 100, file), Rational{1000, 1}, 5000);
  const core::RgbaImage plain = frame(5);

  // With its catalogue defaults, every effect shows.
  for (const models::EffectSpec& entry : models::effect_specs()) {
    clip.effects = {models::EffectInstance::make(std::string(entry.id))};
    EXPECT_NE(frame(5).pixels, plain.pixels) << entry.id << " left the frame unchanged";
  }

  // Grain and glitch draw the same noise for a frame every time, and new
  // noise on the next frame.
  for (const char* id : {"grain", "glitch"}) {
    clip.effects = {models::EffectInstance::make(id)};
    const core::RgbaImage first = frame(5);
    EXPECT_EQ(frame(5).pixels, first.pixels) << id;
    EXPECT_NE(frame(6).pixels, first.pixels) << id;
  }
}

TEST_F(RendererTest, SolidAtHalfScaleCoversTheMiddleOfTheCanvas) {
  models::Clip& clip = generated(track(models::TrackKind::Sticker), solid({0, 255, 0, 255}));
  clip.transform.scale = models::Param<models::Scale2>::constant(models::Scale2{0.5F, 0.5F});

  const core::RgbaImage image = frame(0);
  EXPECT_EQ(pixel(image, 240, 135), kGreen);
  EXPECT_EQ(pixel(image, 122, 69), kGreen);
  EXPECT_EQ(pixel(image, 357, 200), kGreen);
  EXPECT_EQ(pixel(image, 117, 135), kBackground);
  EXPECT_EQ(pixel(image, 362, 135), kBackground);
  EXPECT_EQ(pixel(image, 240, 64), kBackground);
  EXPECT_EQ(pixel(image, 240, 205), kBackground);
}

TEST_F(RendererTest, FrameSizesFollowTheFitRules) {
  generated(track(models::TrackKind::Sticker), solid({0, 255, 0, 255}));
  const RationalTime t{0, kFps};
  struct Case {
    std::uint32_t max_w, max_h, w, h;
  };
  for (const Case& c : std::vector<Case>{{480, 480, 480, 270}, {3840, 2160, 1920, 1080}, {0, 100, 1920, 1080}}) {
    auto image = renderer->render_frame_fit(project, t, c.max_w, c.max_h);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(std::pair(image->width, image->height), std::pair(c.w, c.h)) << c.max_w << "x" << c.max_h;
  }
  // Letterboxed into a square: background above and below the picture.
  auto boxed = renderer->render_frame_sized(project, t, 200, 200);
  ASSERT_TRUE(boxed) << boxed.error().message();
  EXPECT_EQ(std::pair(boxed->width, boxed->height), std::pair(200U, 200U));
  EXPECT_EQ(pixel(*boxed, 100, 100), kGreen);
  EXPECT_EQ(pixel(*boxed, 100, 10), kBackground);
  EXPECT_EQ(pixel(*boxed, 100, 190), kBackground);
}

TEST_F(RendererTest, TransitionMidpointsFromRedToBlueShowTheirKind) {
  struct Case {
    const char* kind;
    Px mid;
  };
  const models::TrackId lane = track(models::TrackKind::Sticker);
  const models::ClipId left = generated(lane, solid({255, 0, 0, 255}), 0, 100).id;
  const models::ClipId right = generated(lane, solid({0, 0, 255, 255}), 100, 100).id;
  // A crossfade mixes both sides evenly; a dip shows its colour alone.
  for (const Case& c : {Case{"crossfade", {128, 0, 128, 255}}, Case{"dip_to_black", {0, 0, 0, 255}},
                        Case{"dip_to_white", {255, 255, 255, 255}}}) {
    project.timeline.track_mut(lane)->transitions = {models::Transition::make(left, right, c.kind, 10)};

    // The transition runs 95..104; tick 100 is its middle.
    const Px mid = pixel(frame(100), 240, 135);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(mid[i], c.mid[i], 1.0) << c.kind << " channel " << i;
    EXPECT_EQ(pixel(frame(94), 240, 135), kRed) << c.kind;
  }
}

TEST_F(RendererTest, CrossfadeFromAMissingLottieFadesInFromTransparent) {
  const models::TrackId lane = track(models::TrackKind::Sticker);
  const models::ClipId left =
      generated(lane, models::Generator::Lottie{(dir / "gone.json").string(), 1920, 1080}, 0, 100).id;
  const models::ClipId right = generated(lane, solid({255, 0, 0, 255}), 100, 100).id;
  project.timeline.track_mut(lane)->transitions.push_back(models::Transition::make(left, right, "crossfade", 10));

  Capture capture;
  const Px mid = pixel(frame(100), 240, 135);
  // Half the red over the blue background.
  EXPECT_NEAR(mid[0], 127.5, 1.0);
  EXPECT_NEAR(mid[2], 127.5, 1.0);
  EXPECT_EQ(warnings(capture).size(), 1U);
}

TEST_F(RendererTest, BrokenLutIsWarnedOnceAndTheLayerDrawnWithoutIt) {
  const std::filesystem::path garbage = dir / "garbage.cube";
  std::ofstream(garbage) << "LUT_3D_SIZE two\n";
  const std::filesystem::path missing = dir / "missing.cube";
  const std::string parse_error = compositor::CubeLut::load(garbage).error().message();
  const std::string read_error = compositor::CubeLut::load(missing).error().message();

  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {garbage, "LUT '" + garbage.string() + "' failed to parse: " + parse_error},
      {missing, "LUT '" + missing.string() + "' failed to read: " + read_error},
  };
  const models::TrackId lane = track(models::TrackKind::Sticker);
  models::Clip& clip = generated(lane, solid({0, 255, 0, 255}));
  for (const Case& c : cases) {
    clip.lut = models::Lut{c.path.string()};
    Capture capture;
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(pixel(frame(pass), 240, 135), kGreen) << c.path;
    const std::vector<Event> logged = warnings(capture);
    ASSERT_EQ(logged.size(), 1U) << c.path;
    EXPECT_EQ(logged[0].message, c.message);
  }
}

TEST_F(RendererTest, MissingLottieFileIsSkippedWithItsMessage) {
  const std::string path = (dir / "absent.json").string();
  const std::string reason = decoder::LottieAnimation::load(path).error().message();
  generated(track(models::TrackKind::Sticker), solid({0, 255, 0, 255}));
  generated(track(models::TrackKind::Sticker), models::Generator::Lottie{path, 512, 512});

  Capture capture;
  EXPECT_EQ(pixel(frame(0), 240, 135), kGreen);
  EXPECT_EQ(pixel(frame(1), 240, 135), kGreen);
  const std::vector<Event> logged = warnings(capture);
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_EQ(logged[0].message, "lottie '" + path + "' failed to load: " + reason);
  ASSERT_TRUE(renderer->caches().lotties.contains(path));
  EXPECT_EQ(renderer->caches().lotties.at(path), nullptr);
}

// BT.709 limited range, the conversion the compositor's video shader makes.
Px bt709(double y, double cb, double cr) {
  const double l = (y - 16.0) * 255.0 / 219.0;
  const double u = (cb - 128.0) * 255.0 / 224.0;
  const double v = (cr - 128.0) * 255.0 / 224.0;
  auto clamp = [](double c) { return static_cast<std::uint8_t>(std::clamp(std::round(c), 0.0, 255.0)); };
  return {clamp(l + 1.5748 * v), clamp(l - 0.1873 * u - 0.4681 * v), clamp(l + 1.8556 * u), 255};
}

TEST_F(RendererTest, VideoClipsDecodeThroughTheCodecInterface) {
  using decoder::testing::SyntheticVideoStream;
  using decoder::testing::VideoRequest;
  for (const core::PixelFormat format : {core::PixelFormat::Nv12, core::PixelFormat::Yuv420p}) {
    SCOPED_TRACE(static_cast<int>(format));
    SetUp();
    auto backend = std::make_shared<decoder::testing::TestCodecBackend>();
    auto log = std::make_shared<decoder::testing::VideoStreamLog>();
    const std::string file = (dir / "clip.mp4").string();
    backend->add_video(file, [format, log] {
      SyntheticVideoStream::Options options;
      options.format = format;
      return std::make_unique<SyntheticVideoStream>(options, log);
    });
    const decoder::testing::ScopedCodecBackend scoped(backend);

    const Rational rate{30, 1};
    const models::MediaId video = media(file, 64, 36, /*image=*/false, rate);
    media_clip(track(models::TrackKind::Video), video, rate, 60);

    // Tick 12 at 24 fps is source frame 15 at 30 fps.
    const Px expected = bt709(SyntheticVideoStream::luma_of(15), SyntheticVideoStream::kCb, SyntheticVideoStream::kCr);
    const Px got = pixel(frame(12), 240, 135);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 3.0) << c;
    ASSERT_FALSE(log->requests.empty());
    EXPECT_EQ(log->requests.back(), (VideoRequest{VideoRequest::Kind::Frame, RationalTime{15, rate}}));

    // The exact policy seeks; the decoder stays open between frames.
    compositor::ImageSink sink;
    ASSERT_TRUE(renderer->render_frame_into_with(project, RationalTime{13, kFps}, {}, true, sink));
    EXPECT_EQ(log->requests.back().kind, VideoRequest::Kind::Exact);
    EXPECT_EQ(renderer->decoder_count(), 1U);
    EXPECT_TRUE(renderer->has_decoder(video, 0));
  }
}

TEST_F(RendererTest, DecodersFollowLanesAndProxies) {
  // Each stream tells which file it was opened on by its frame count.
  auto backend = std::make_shared<decoder::testing::TestCodecBackend>();
  std::vector<std::string> opened;
  auto stream_for = [&opened](std::string name) {
    return [&opened, name] {
      opened.push_back(name);
      return std::make_unique<decoder::testing::SyntheticVideoStream>(
          decoder::testing::SyntheticVideoStream::Options{});
    };
  };
  const std::string file = (dir / "clip.mp4").string();
  const std::string proxy = (dir / "proxy.mp4").string();
  backend->add_video(file, stream_for("original"));
  backend->add_video(proxy, stream_for("proxy"));
  const decoder::testing::ScopedCodecBackend scoped(backend);
  const Rational rate{30, 1};
  const models::MediaId video = media(file, 64, 36, false, rate);
  media_clip(track(models::TrackKind::Video), video, rate, 60);
  media_clip(track(models::TrackKind::Video), video, rate, 60);

  frame(0);
  frame(1);  // lanes restart every frame: the same two decoders read on
  EXPECT_EQ(opened, (std::vector<std::string>{"original", "original"}));
  EXPECT_TRUE(renderer->has_decoder(video, 0) && renderer->has_decoder(video, 1));
  EXPECT_EQ(renderer->decoder_count(), 2U);

  renderer->clear_proxy(video);  // there was none: decoders stay
  renderer->set_use_proxies(true);  // unchanged: decoders stay
  EXPECT_EQ(renderer->decoder_count(), 2U);

  renderer->set_proxy(video, proxy);
  EXPECT_EQ(renderer->decoder_count(), 0U);
  frame(2);
  renderer->set_use_proxies(false);  // export reads the media's own file
  EXPECT_EQ(renderer->decoder_count(), 0U);
  frame(3);
  EXPECT_EQ(opened, (std::vector<std::string>{"original", "original", "proxy", "proxy", "original", "original"}));

  renderer->invalidate_media_source(video);
  EXPECT_EQ(renderer->decoder_count(), 0U);
  EXPECT_FALSE(renderer->proxy(video).has_value());
}

TEST_F(RendererTest, GestureFramesLiftTheDraggedClipOut) {
  const models::ClipId bottom = generated(track(models::TrackKind::Sticker), solid({0, 255, 0, 255})).id;
  models::Clip& top = generated(track(models::TrackKind::Sticker), solid({255, 0, 0, 128}));
  top.transform.scale = models::Param<models::Scale2>::constant(models::Scale2{0.5F, 0.5F});
  const RationalTime t{0, kFps};

  auto lifted = renderer->render_gesture_frames(project, t, top.id, 480, 270);
  ASSERT_TRUE(lifted) << lifted.error().message();
  ASSERT_TRUE(lifted->has_value());
  const GestureFrames& frames = **lifted;
  EXPECT_EQ(pixel(frames.background, 240, 135), kGreen);
  EXPECT_FALSE(frames.foreground.has_value()) << "nothing lies above the top track";
  // The sprite is the clip alone, in straight alpha.
  const Px sprite = pixel(frames.sprite, 240, 135);
  EXPECT_EQ(sprite[3], 128);
  EXPECT_NEAR(sprite[0], 255, 1);
  EXPECT_EQ(std::pair(frames.sprite.width, frames.sprite.height), std::pair(480U, 270U));

  auto under = renderer->render_gesture_frames(project, t, bottom, 480, 270);
  ASSERT_TRUE(under) << under.error().message();
  ASSERT_TRUE(under->has_value());
  ASSERT_TRUE((*under)->foreground.has_value());
  EXPECT_EQ(pixel(*(*under)->foreground, 240, 135)[3], 128);
  EXPECT_EQ(pixel((*under)->background, 240, 135), kBackground);
}

TEST_F(RendererTest, GeneratorContentSizes) {
  models::Generator::Text empty;
  models::Generator::Text word;
  word.content = "Hi";
  EXPECT_EQ(renderer->generator_content_size(solid({1, 2, 3, 255}), 1920, 1080, 0), std::pair(1920U, 1080U));
  EXPECT_FALSE(renderer->generator_content_size(empty, 1920, 1080, 0).has_value());
  const auto text = renderer->generator_content_size(word, 1920, 1080, 0);
  ASSERT_TRUE(text.has_value());
  EXPECT_GT(text->first, 0U);
  const auto half = renderer->generator_content_size(word, 960, 540, 0);
  ASSERT_TRUE(half.has_value());
  EXPECT_LT(half->first, text->first) << "text is sized in reference px of the canvas height";
}

TEST_F(RendererTest, VideoWithoutADecoderFailsTheFrame) {
  const Rational rate{30, 1};
  media_clip(track(models::TrackKind::Video), media("/nowhere/clip.mp4", 64, 36, false, rate), rate, 60);
  auto image = renderer->render_frame(project, RationalTime{0, kFps});
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message(), "unsupported: no native video decoder for this platform");
  EXPECT_EQ(renderer->decoder_count(), 0U);
}

TEST_F(RendererTest, TextIsPlacedByItsAlignment) {
  const models::TrackId lane = track(models::TrackKind::Text);
  models::Generator::Text text;
  text.content = "Velmora";
  models::Clip& clip = generated(lane, text);

  // Centred: the ink straddles the canvas centre evenly.
  const auto [first, last] = ink_span(frame(0), 135);
  ASSERT_GE(first, 0);
  EXPECT_NEAR((first + last) / 2.0, 240.0, 4.0);
  EXPECT_GT(last - first, 40);

  // Left aligned against a canvas-wide box: the block starts at the left edge.
  auto& style =
      std::get<models::Generator::Text>(std::get<models::ClipSource::Generated>(clip.content.value).generator.value)
          .style;
  style.align_h = models::TextAlignH::Left;
  const auto [left_first, left_last] = ink_span(frame(0), 135);
  ASSERT_GE(left_first, 0);
  EXPECT_LT(left_first, 10);
  EXPECT_NEAR(left_last - left_first, last - first, 2);
}

TEST_F(RendererTest, TransitionSidesThatCannotBeDrawnFailTheFrame) {
  SceneLayer base;
  base.size = Vec2{100.0F, 100.0F};
  base.position = Vec2{50.0F, 50.0F};
  struct Case {
    LayerSource source;
    std::string message;
  };
  LayerSource::Text empty_text;
  const std::vector<Case> cases = {
      {LayerSource::Sticker{"no-such-sticker", 0.0}, "unsupported: unknown sticker asset"},
      {empty_text, "unsupported: empty text layer"},
      {LayerSource::Path{}, "unsupported: degenerate path layer"},
      {LayerSource::Adjustment{}, "unsupported: nested canvas pass"},
      {LayerSource::Transition{}, "unsupported: nested transitions"},
  };
  for (const Case& c : cases) {
    SceneLayer side = base;
    side.source = c.source;
    auto realised = renderer->realize_subscene_layer(project, 1920, 1080, side, false);
    ASSERT_FALSE(realised) << c.message;
    EXPECT_EQ(realised.error().message(), c.message);
  }

  // A side whose clip has a LUT is drawn without it.
  SceneLayer with_lut = base;
  with_lut.source = LayerSource::Solid{Rgba{1, 2, 3, 255}};
  with_lut.lut = LayerLut{"/some.cube", 1.0F};
  auto realised = renderer->realize_subscene_layer(project, 1920, 1080, with_lut, false);
  ASSERT_TRUE(realised) << realised.error().message();
  EXPECT_FALSE((*realised)->look.lut.has_value());
  EXPECT_TRUE(renderer->caches().luts.empty());
}

TEST_F(RendererTest, AnimatedStickerIsDecodedOnceAndLoops) {
  generated(track(models::TrackKind::Sticker), models::Generator::Sticker{"star_spin"}, 0, 240);
  const core::RgbaImage first = frame(0);
  const auto [left, right] = ink_span(first, 135);
  ASSERT_GE(left, 0) << "the sticker draws at the centre";
  EXPECT_NEAR((left + right) / 2.0, 240.0, 8.0);

  const media_cache::StickerSequence& star = renderer->caches().stickers.at("star_spin");
  ASSERT_GT(star.frames.size(), 1U);
  std::uint64_t total = 0;
  for (std::uint32_t d : star.delays) total += d;
  EXPECT_EQ(star.total_ms, total);
  // One whole loop later the same frame shows again.
  const auto loop_ticks = static_cast<std::int64_t>(star.total_ms * 24 / 1000);
  if (star.total_ms * 24 % 1000 == 0 && loop_ticks < 240) {
    EXPECT_EQ(frame(loop_ticks), first);
  }
  EXPECT_EQ(renderer->caches().stickers.size(), 1U);
}

TEST(StraightenAlpha, DividesColourByAlpha) {
  core::RgbaImage image;
  image.width = 3;
  image.height = 1;
  image.pixels = {64, 32, 0, 128, 255, 255, 255, 1, 10, 20, 30, 0, 7, 7};  // two trailing bytes
  api::straighten_alpha(image);
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{127, 64, 0, 128, 255, 255, 255, 1, 10, 20, 30, 0, 7, 7}));
}

TEST_F(RendererTest, EmptySceneCompositesTheBackgroundAndRecordsTimings) {
  Capture capture;
  const core::RgbaImage image = frame(0);
  EXPECT_EQ(pixel(image, 0, 0), kBackground);
  EXPECT_EQ(pixel(image, 479, 269), kBackground);
  const auto logged = capture.find([](const Event& e) { return e.target == "velmora_render::render::realize"; });
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_TRUE(logged[0].message.starts_with(logged[0].level == Level::Info ? "slow frame render: " : "frame render: "));
  EXPECT_EQ(logged[0].field("layers"), "0");
  EXPECT_GE(renderer->composite_ms(), 0.0);
}

}  // namespace
}  // namespace velmora::render::testing
