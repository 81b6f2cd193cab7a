#include "velmora/decoder/codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "velmora/decoder/testing.hpp"

namespace {

using velmora::core::DecodeError;
using velmora::core::EncodeError;
using velmora::core::PixelFormat;
using velmora::core::Rational;
using velmora::core::RationalTime;
namespace dec = velmora::decoder;
namespace fake = velmora::decoder::testing;
using fixtures::Bytes;

TEST(MediaProbe, StillImagesAnswerThroughTheImageDecoders) {
  fixtures::TempDir dir;
  const auto png = dir.write("still.png", fixtures::rgba_png(fixtures::solid(31, 17, 0, 0, 0, 255)));
  EXPECT_EQ(dec::probe(png), (dec::MediaInfo{Rational{1000, 1}, 0, 31, 17, false, true}));
  const auto jpeg = dir.write("photo.jpg", fixtures::jpeg(20, 10, fixtures::JpegKind::Rgb, {1, 2, 3}));
  EXPECT_EQ(dec::probe(jpeg), (dec::MediaInfo{Rational{1000, 1}, 0, 20, 10, false, true}));

  const auto gif = dir.write("anim.gif", fixtures::gif({2, 2, {0, 0, 0}, std::nullopt, {{0, 0, 1, 1, {0}}}}));
  EXPECT_EQ(dec::probe(gif).error(),
            DecodeError::unsupported(gif.string() + ": no portable decoder for Gif stills on this platform"));
  const auto webp = dir.write("a.webp", fixtures::literal("RIFF\x10\0\0\0WEBPVP8 "));
  EXPECT_EQ(dec::probe(webp).error(),
            DecodeError::unsupported(webp.string() + ": no portable decoder for WebP stills on this platform"));
  Bytes broken = fixtures::rgba_png(fixtures::solid(2, 2, 0, 0, 0, 0));
  broken[16] ^= 1;
  const auto broken_png = dir.write("broken.png", broken);
  EXPECT_EQ(dec::probe(broken_png).error(), DecodeError::open(broken_png.string() + ": IHDR: CRC error"));
}

TEST(MediaProbe, EverythingElseNeedsANativeDecoder) {
  fixtures::TempDir dir;
  const auto mp4 = dir.write("clip.mp4", fixtures::literal("\0\0\0\x18"
                                                           "ftypisom\0\0\0\0"));
  const auto no_video = DecodeError::unsupported("no native video decoder for this platform");
  EXPECT_EQ(dec::probe(mp4).error(), no_video);
  EXPECT_EQ(dec::probe(dir.path() / "missing.mov").error(), no_video);
  EXPECT_EQ(dec::open_video_decoder(mp4).error(), no_video);
  EXPECT_EQ(no_video.message(), "unsupported: no native video decoder for this platform");
}

TEST(AudioAccess, RefusalsCheckArgumentsFirst) {
  const std::filesystem::path song = "/nowhere/song.wav";
  const auto no_audio = DecodeError::unsupported("no native audio decoder for this platform");
  EXPECT_EQ(dec::open_audio_reader(song, 48000, 2).error(), no_audio);
  EXPECT_EQ(dec::audio_peaks(song, 0).error(), DecodeError::unsupported("zero waveform buckets"));
  EXPECT_EQ(dec::audio_peaks(song, 40).error(), no_audio);
  const auto invalid = DecodeError::unsupported("invalid waveform resolution");
  for (const double per_second : {0.0, -1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(dec::audio_peaks_per_second(song, 2000000, per_second).error(), invalid) << per_second;
  }
  EXPECT_EQ(dec::audio_peaks_per_second(song, 0, 100.0).error(), invalid);
  EXPECT_EQ(dec::audio_peaks_per_second(song, 2000000, 100.0).error(), no_audio);
}

TEST(Encoder, RefusesWithoutTouchingTheOutputPath) {
  fixtures::TempDir dir;
  const auto out = dir.path() / "export.mp4";
  dec::EncoderConfig config;
  config.audio = dec::AudioOutputConfig{48000, 2};
  config.video = {1920, 1080, Rational{30, 1}};
  auto encoder = dec::open_encoder(out, config);
  ASSERT_FALSE(encoder);
  EXPECT_EQ(encoder.error(), EncodeError::unsupported("no native video encoder for this platform yet"));
  EXPECT_EQ(encoder.error().message(), "unsupported: no native video encoder for this platform yet");
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(VideoFrames, PlaneLayoutsAndTheirChecks) {
  const RationalTime t{3, Rational{30, 1}};
  const auto nv12 = dec::VideoFrame::nv12(t, 5, 3, 100, 60, 200);
  EXPECT_FALSE(nv12.layout_problem());
  const auto& planes = std::get<std::vector<dec::FramePlane>>(nv12.storage);
  ASSERT_EQ(planes.size(), 2U);
  EXPECT_EQ(planes[1].stride, 6U);  // ceil(5 / 2) CbCr pairs
  EXPECT_EQ(planes[1].rows, 2U);
  EXPECT_EQ(planes[1].bytes[0], 60);
  EXPECT_EQ(planes[1].bytes[1], 200);

  const auto i420 = dec::VideoFrame::i420(t, 5, 3);
  EXPECT_FALSE(i420.layout_problem());
  EXPECT_EQ(std::get<std::vector<dec::FramePlane>>(i420.storage).size(), 3U);

  auto short_chroma = nv12;
  std::get<std::vector<dec::FramePlane>>(short_chroma.storage)[1].rows = 1;
  EXPECT_EQ(short_chroma.layout_problem(),
            "plane 1 of a 5x3 Nv12 frame holds 12 bytes in 1 rows of stride 6, needs 2 rows of 6 bytes");
  auto wrong_count = i420;
  wrong_count.format = PixelFormat::Nv12;
  EXPECT_EQ(wrong_count.layout_problem(), "Nv12 frame has 3 planes, expected 2");
  auto off_canvas = nv12;
  off_canvas.visible = {1, 0, 5, 3};
  EXPECT_TRUE(off_canvas.layout_problem());
  auto gpu = nv12;
  gpu.storage = dec::GpuSurfaceHandle{42};
  EXPECT_FALSE(gpu.layout_problem());
}

// The doubles other libraries' tests lean on: checked here so that their
// failures point at the code under test, not at the doubles.
TEST(TestDoubles, BackendRoutesTheCodecFunctionsWhileInstalled) {
  auto backend = std::make_shared<fake::TestCodecBackend>();
  backend->add_media("/media/clip.mp4", dec::MediaInfo{Rational{25, 1}, 250, 640, 360, true, false});
  backend->add_audio("/media/clip.mp4", [](std::uint32_t, std::uint16_t channels) {
    return std::make_unique<fake::ScriptedAudioReader>(fake::ScriptedAudioReader::generate(
        10, channels,
        [](std::uint64_t f, std::uint16_t c) { return static_cast<float>(f) + static_cast<float>(c) / 10.0F; }));
  });
  backend->add_video("/media/clip.mp4", [] {
    return std::make_unique<fake::SyntheticVideoStream>(fake::SyntheticVideoStream::Options{});
  });
  {
    fake::ScopedCodecBackend scope(backend);
    EXPECT_EQ(dec::probe("/media/clip.mp4")->duration, 250);
    EXPECT_EQ(dec::probe("/media/other.mp4").error(),
              DecodeError::unsupported("no native video decoder for this platform"));
    auto reader = dec::open_audio_reader("/media/clip.mp4", 48000, 2);
    ASSERT_TRUE(reader);
    std::vector<float> block(8);
    EXPECT_EQ((*reader)->read(block), 4U);
    EXPECT_EQ(block[3], 1.1F);
    EXPECT_TRUE(dec::open_video_decoder("/media/clip.mp4"));
    EXPECT_EQ(dec::audio_peaks("/media/clip.mp4", 0).error(), DecodeError::unsupported("zero waveform buckets"));

    dec::EncoderConfig config;
    config.video = {4, 2, Rational{25, 1}};
    auto encoder = dec::open_encoder("/out/x.mp4", config);
    ASSERT_TRUE(encoder);
    ASSERT_TRUE((*encoder)->encode_video_frame(dec::VideoFrame::nv12({0, Rational{25, 1}}, 4, 2)));
    EXPECT_EQ((*encoder)->encode_audio(std::vector<float>{0.5F, 0.5F}, {0, Rational{48000, 1}}).has_value(), true);
    ASSERT_TRUE((*encoder)->finish());
    EXPECT_FALSE((*encoder)->finish());
    encoder->reset();
    const auto recordings = backend->recordings();
    ASSERT_EQ(recordings.size(), 1U);
    const auto& r = *recordings[0];
    EXPECT_EQ(r.output, "/out/x.mp4");
    EXPECT_EQ(r.video.size(), 1U);
    EXPECT_TRUE(r.dropped);
    using Call = fake::EncoderRecording::Call;
    EXPECT_EQ(r.calls, (std::vector<Call>{Call::Video, Call::Audio, Call::Finish, Call::Finish}));
    EXPECT_EQ(r.misuse, (std::vector<std::string>{"encode_audio on an output without audio", "finish called twice"}));
  }
  EXPECT_EQ(dec::probe("/media/clip.mp4").error(),
            DecodeError::unsupported("no native video decoder for this platform"));
}

TEST(TestDoubles, ScriptedAudioReaderChunksSeeksAndFails) {
  auto script =
      fake::ScriptedAudioReader::generate(100, 2, [](std::uint64_t f, std::uint16_t) { return static_cast<float>(f); });
  script.max_frames_per_read = 30;
  script.seek_overshoot = 3;
  script.fail_read_call = 3;
  fake::ScriptedAudioReader reader(script);
  std::vector<float> buffer(100);
  EXPECT_EQ(reader.read(buffer), 30U);
  ASSERT_TRUE(reader.seek_to_frame(90));
  EXPECT_EQ(reader.position(), 93U);  // landed late
  EXPECT_EQ(reader.read(buffer), 7U);
  EXPECT_EQ(buffer[0], 93.0F);
  EXPECT_EQ(reader.read(buffer), 0U);  // end of stream
  EXPECT_EQ(reader.read(buffer).error(), DecodeError::decode("scripted read failure at call 3"));
  EXPECT_EQ(reader.log()->seeks, std::vector<std::uint64_t>{90});
}

TEST(TestDoubles, SyntheticVideoStreamMapsTimesToFrames) {
  fake::SyntheticVideoStream::Options options;
  options.frame_rate = Rational{30000, 1001};
  options.frame_count = 10;
  options.format = PixelFormat::Yuv420p;
  options.fail_at_frame = 7;
  fake::SyntheticVideoStream stream(options);
  // 0.2 s at 29.97 fps lies in frame 5 (5.994...).
  auto frame = stream.decode_frame_exact(RationalTime{200, Rational{1000, 1}});
  ASSERT_TRUE(frame && *frame);
  EXPECT_EQ((*frame)->pts, (RationalTime{5, Rational{30000, 1001}}));
  EXPECT_EQ((*frame)->format, PixelFormat::Yuv420p);
  EXPECT_EQ(std::get<std::vector<dec::FramePlane>>((*frame)->storage)[0].bytes[0],
            fake::SyntheticVideoStream::luma_of(5));
  EXPECT_FALSE((*frame)->layout_problem());
  EXPECT_EQ((*stream.next_frame())->pts.value, 6);
  EXPECT_EQ(stream.next_frame().error(), DecodeError::decode("synthetic failure at frame 7"));
  EXPECT_EQ(*stream.decode_frame(RationalTime{-1, Rational{30, 1}}), std::nullopt);
  EXPECT_EQ(*stream.decode_frame(RationalTime{10, Rational{1, 1}}), std::nullopt);
  EXPECT_EQ(stream.log()->requests.size(), 5U);
}

}  // namespace
