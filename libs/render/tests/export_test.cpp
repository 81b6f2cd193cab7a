#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "renderer_fixture.hpp"
#include "velmora/core/log.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/render/export.hpp"
#include "velmora/render/export_audio.hpp"
#include "velmora/render/resolve.hpp"

namespace velmora::render::testing {
namespace {

namespace dt = decoder::testing;
using Call = dt::EncoderRecording::Call;

constexpr Rational kNtsc{30000, 1001};

std::string read_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return "<unreadable: " + ec.message() + ">";
  std::string text(size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(size));
  return text;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The RGBA bytes a recorded video frame carries.
const std::vector<std::uint8_t>& frame_bytes(const core::VideoFrame& frame) {
  return std::get<std::vector<core::FramePlane>>(frame.storage).at(0).bytes;
}

class ExportTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    recording->config.video = {kSmall.width, kSmall.height, kFps};
  }

  // A timeline at `rate`: a red solid on an overlay track for `ticks` ticks.
  void picture(Rational rate, std::int64_t ticks) {
    project.timeline = models::Timeline::make(rate);
    project.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
    project.timeline.canvas.background = {0, 0, 255};
    const models::TrackId t = track(models::TrackKind::Sticker);
    const models::ClipId id{next_id++};
    const TimeRange at{RationalTime{0, rate}, RationalTime{ticks, rate}};
    ASSERT_TRUE(
        project.timeline.add_clip(t, models::Clip(id, models::ClipSource::Generated{solid({255, 0, 0, 255})}, at))
            .has_value());
  }

  // An audio clip over the first `ticks` ticks playing (left, right) from a
  // file the test backend decodes.
  void sound(std::int64_t ticks, float left, float right) {
    const Rational rate = project.timeline.frame_rate;
    const std::string path = (dir / "tone.wav").string();
    backend->add_audio(path, [left, right](std::uint32_t, std::uint16_t) {
      return std::make_unique<dt::ScriptedAudioReader>(dt::ScriptedAudioReader::generate(
          480000, 2, [=](std::uint64_t, std::uint16_t c) { return c == 0 ? left : right; }));
    });
    models::MediaSource m;
    m.id = models::MediaId{next_id++};
    m.path = path;
    m.frame_rate = rate;
    m.duration = RationalTime{100000, rate};
    m.has_audio = true;
    const models::MediaId id = project.add_media(m);
    const models::TrackId t = track(models::TrackKind::Audio);
    const TimeRange at{RationalTime{0, rate}, RationalTime{ticks, rate}};
    ASSERT_TRUE(
        project.timeline.add_clip(t, models::Clip(models::ClipId{next_id++}, models::ClipSource::Media{id, at}, at))
            .has_value());
  }

  std::expected<ExportSummary, RenderError> run(ExportSettings settings, dt::RecordingEncoder::Options options = {}) {
    recording->config = export_config_with(project, settings);
    dt::RecordingEncoder encoder(recording, options);
    return export_observed(*renderer, project, encoder, settings, [this](std::uint64_t done, std::uint64_t total) {
      progress.emplace_back(done, total);
      blur_seen.push_back(renderer->motion_blur());
      return true;
    });
  }

  static constexpr ExportSettings kSmall{64, 36, kFps};
  std::shared_ptr<dt::TestCodecBackend> backend = std::make_shared<dt::TestCodecBackend>();
  dt::ScopedCodecBackend installed{backend};
  std::shared_ptr<dt::EncoderRecording> recording = std::make_shared<dt::EncoderRecording>();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  std::vector<bool> blur_seen;  // the renderer's motion blur at each progress call
};

// ---------------------------------------------------------------- settings

TEST(ExportSettings, EvenedRoundsDownToEvenAndAtLeastTwo) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1080, 1080}, {1081, 1080}, {4294967295U, 4294967294U}};
  for (const auto& [in, out] : cases) {
    const ExportSettings evened = ExportSettings{in, in, kNtsc}.evened();
    EXPECT_EQ(evened, (ExportSettings{out, out, kNtsc})) << in;
  }
}

TEST(ExportFrameCount, ConvertsTheTimelineDurationToTheExportRate) {
  struct Case {
    RationalTime duration;
    Rational rate;
    std::uint64_t frames;
  };
  const Case cases[] = {
      {{10, {24, 1}}, {24, 1}, 10}, {{10, {24, 1}}, {30, 1}, 13},  // 12.5, away from zero
      {{10, {30, 1}}, {24, 1}, 8},  {{300, {30, 1}}, kNtsc, 300},  // 299.7
      {{0, {24, 1}}, {30, 1}, 0},   {{10, {0, 1}}, {30, 1}, 0},   {{10, {24, -1}}, {30, 1}, 0},
      {{10, {24, 1}}, {30, 0}, 0},  {{10, {24, 1}}, {-30, 1}, 0}, {{-10, {24, 1}}, {30, 1}, 0},
      {{-10, {24, 1}}, {24, 1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(export_frame_count(c.duration, c.rate), c.frames) << c.duration.debug() << " at " << c.rate.debug();
  }
}

// ---------------------------------------------------------------- the frame loop

TEST_F(ExportTest, WritesEveryFrameInOrderAndFinishesOnce) {
  picture(kFps, 5);
  renderer->set_motion_blur(false);
  const core::log::Capture log;
  auto frames = run(kSmall);
  ASSERT_TRUE(frames.has_value()) << frames.error().message();
  EXPECT_EQ(*frames, (ExportSummary{5, false})) << "nothing audible: no audio stream";
  EXPECT_EQ(log.count(core::log::Level::Warn), 0U) << "a silent project lost nothing";
  EXPECT_EQ(blur_seen, std::vector<bool>(6, true)) << "frames render with motion blur";
  EXPECT_FALSE(renderer->motion_blur()) << "motion blur restored";

  const dt::EncoderRecording& r = *recording;
  EXPECT_TRUE(r.misuse.empty()) << r.misuse.front();
  EXPECT_EQ(r.calls,
            (std::vector<Call>{Call::Video, Call::Video, Call::Video, Call::Video, Call::Video, Call::Finish}));
  EXPECT_FALSE(r.config.audio.has_value());
  ASSERT_EQ(r.video.size(), 5U);
  auto expected = renderer->render_frame_sized(project, RationalTime{3, kFps}, 64, 36);
  ASSERT_TRUE(expected.has_value());
  for (std::size_t i = 0; i < r.video.size(); ++i) {
    const core::VideoFrame& f = r.video[i];
    EXPECT_EQ(f.pts, (RationalTime{static_cast<std::int64_t>(i), kFps}));
    EXPECT_EQ(f.format, core::PixelFormat::Rgba8);
    EXPECT_EQ(f.coded_width, 64U);
    EXPECT_EQ(f.coded_height, 36U);
    EXPECT_EQ(f.visible, (core::VisibleRect{0, 0, 64, 36}));
    EXPECT_EQ(f.orientation, 0);
  }
  EXPECT_EQ(frame_bytes(r.video[3]), expected->pixels);
  EXPECT_EQ(progress,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

TEST_F(ExportTest, ConvertsTheTimelineRateToTheExportRate) {
  picture({24, 1}, 10);
  auto frames = run(ExportSettings{64, 36, {30, 1}});
  ASSERT_TRUE(frames.has_value()) << frames.error().message();
  EXPECT_EQ(frames->frames, 13U);
  EXPECT_EQ(recording->video.size(), 13U);
  EXPECT_EQ(recording->video.back().pts, (RationalTime{12, {30, 1}}));
}

TEST_F(ExportTest, EmptyTimelineOrUnusableRateStillFinishes) {
  for (const Rational rate : {kFps, Rational{0, 1}, Rational{30, -1}}) {
    recording = std::make_shared<dt::EncoderRecording>();
    progress.clear();
    auto frames = run(ExportSettings{64, 36, rate});
    ASSERT_TRUE(frames.has_value()) << frames.error().message();
    EXPECT_EQ(frames->frames, 0U);
    EXPECT_EQ(recording->calls, std::vector<Call>{Call::Finish}) << rate.debug();
    EXPECT_EQ(progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}})) << rate.debug();
  }
}

TEST_F(ExportTest, FramesAtCanvasSizeComeFromTheFullRenderOthersAreLetterboxed) {
  picture(kFps, 2);
  const auto [cw, ch] = resolve::canvas_size(project);
  ASSERT_EQ(cw, 1920U);
  auto full = run(ExportSettings{cw, ch, kFps});
  ASSERT_TRUE(full.has_value()) << full.error().message();
  auto whole = renderer->render_frame(project, RationalTime{1, kFps});
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(frame_bytes(recording->video.at(1)), whole->pixels);

  // A square export: the red picture in the middle, the background above and below.
  recording = std::make_shared<dt::EncoderRecording>();
  auto square = run(ExportSettings{1, 1, kFps}.evened());
  ASSERT_TRUE(square.has_value()) << square.error().message();
  EXPECT_EQ(recording->video.at(0).coded_width, 2U);
  recording = std::make_shared<dt::EncoderRecording>();
  ASSERT_TRUE(run(ExportSettings{64, 64, kFps}).has_value());
  core::RgbaImage boxed{frame_bytes(recording->video.at(0)), 64, 64};
  EXPECT_EQ(pixel(boxed, 32, 32), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel(boxed, 32, 2), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel(boxed, 32, 61), (Px{0, 0, 255, 255}));
}

TEST_F(ExportTest, FailuresStopAtTheFirstAndNeverFinish) {
  picture(kFps, 4);
  renderer->set_motion_blur(true);
  auto failed = run(kSmall, {.fail_video_at = 2});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "encode error: encode failed: scripted failure at video frame 2");
  EXPECT_EQ(recording->video.size(), 3U);
  EXPECT_EQ(recording->finish_calls, 0U);
  EXPECT_TRUE(renderer->motion_blur()) << "motion blur restored";

  recording = std::make_shared<dt::EncoderRecording>();
  auto unfinished = run(kSmall, {.fail_finish = true});
  ASSERT_FALSE(unfinished.has_value());
  EXPECT_EQ(unfinished.error().message(), "encode error: encode failed: scripted failure at finish");

  // A frame the renderer cannot draw ends the export with the renderer's error.
  models::MediaSource video;
  video.id = models::MediaId{next_id++};
  video.path = (dir / "clip.mp4").string();
  video.width = 64;
  video.height = 36;
  video.frame_rate = kFps;
  video.duration = RationalTime{100, kFps};
  const models::MediaId m = project.add_media(video);
  const TimeRange at{RationalTime{2, kFps}, RationalTime{2, kFps}};
  ASSERT_TRUE(project.timeline
                  .add_clip(track(models::TrackKind::Video),
                            models::Clip(models::ClipId{next_id++}, models::ClipSource::Media{m, at}, at))
                  .has_value());
  recording = std::make_shared<dt::EncoderRecording>();
  auto undrawable = run(kSmall);
  ASSERT_FALSE(undrawable.has_value());
  EXPECT_EQ(undrawable.error(), RenderError::unsupported("no native video decoder for this platform"));
  EXPECT_EQ(recording->video.size(), 2U);
  EXPECT_EQ(recording->finish_calls, 0U);
}

TEST_F(ExportTest, CancelIsSeenBetweenFrames) {
  picture(kFps, 6);
  recording->config = export_config_with(project, kSmall);
  dt::RecordingEncoder encoder(recording);
  auto cancelled =
      export_observed(*renderer, project, encoder, kSmall, [](std::uint64_t done, std::uint64_t) { return done < 2; });
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message(), "export cancelled");
  EXPECT_EQ(recording->video.size(), 2U);
  EXPECT_EQ(recording->finish_calls, 0U);

  // Without an observer nothing cancels.
  dt::RecordingEncoder unobserved(recording = std::make_shared<dt::EncoderRecording>());
  EXPECT_EQ(export_observed(*renderer, project, unobserved, kSmall, ExportProgress{}), (ExportSummary{6, false}));
}

// ---------------------------------------------------------------- audio

TEST_F(ExportTest, AudioBlocksFollowTheVideoFramesAtNtscRate) {
  picture(kNtsc, 10);
  sound(10, 0.25F, -0.5F);
  const ExportSettings settings{64, 36, kNtsc};
  EXPECT_EQ(export_config_with(project, settings).audio, (decoder::AudioOutputConfig{48000, 2}));
  auto frames = run(settings);
  ASSERT_TRUE(frames.has_value()) << frames.error().message();
  ASSERT_EQ(*frames, (ExportSummary{10, true}));

  const dt::EncoderRecording& r = *recording;
  EXPECT_TRUE(r.misuse.empty()) << r.misuse.front();
  std::vector<Call> order;
  for (int i = 0; i < 10; ++i) order.insert(order.end(), {Call::Video, Call::Audio});
  order.push_back(Call::Finish);
  EXPECT_EQ(r.calls, order);

  const std::int64_t sizes[] = {1601, 1602, 1601, 1602, 1602, 1601, 1602, 1601, 1602, 1602};
  std::int64_t next = 0;
  ASSERT_EQ(r.audio.size(), 10U);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto& block = r.audio[i];
    EXPECT_EQ(block.first_sample, (RationalTime{next, {48000, 1}})) << i;
    ASSERT_EQ(block.samples.size(), static_cast<std::size_t>(sizes[i] * 2)) << i;
    for (std::size_t s = 0; s < block.samples.size(); ++s) {
      ASSERT_EQ(block.samples[s], s % 2 == 0 ? 0.25F : -0.5F) << "block " << i << " sample " << s;
    }
    next += sizes[i];
  }
  EXPECT_EQ(r.audio[5].first_sample.value, 8008);
  EXPECT_EQ(next, 16016) << "ten NTSC frames are 16016 samples";
}

TEST_F(ExportTest, AnEncoderRefusingAudioGetsASilentFileAndSaysSo) {
  picture(kFps, 4);
  sound(4, 0.25F, 0.25F);
  const core::log::Capture log;
  auto frames = run(kSmall, {.refuse_audio = true});
  ASSERT_TRUE(frames.has_value()) << frames.error().message();
  EXPECT_EQ(*frames, (ExportSummary{4, false}));
  EXPECT_EQ(recording->calls,
            (std::vector<Call>{Call::Video, Call::Audio, Call::Video, Call::Video, Call::Video, Call::Finish}));
  EXPECT_TRUE(recording->audio.empty());

  const auto warnings = log.find([](const core::log::Event& e) { return e.level == core::log::Level::Warn; });
  ASSERT_EQ(warnings.size(), 1U) << "one warning, not one per frame";
  EXPECT_EQ(warnings[0].target, "velmora_render::export");
  EXPECT_EQ(warnings[0].message, "encoder refused audio; the export goes on without sound");
  EXPECT_EQ(warnings[0].field("frame"), "0");
  EXPECT_EQ(warnings[0].field("error"), "unsupported: test encoder writes no audio");
}

TEST_F(ExportTest, AMixFailureIsADecodeError) {
  picture(kFps, 4);
  sound(4, 0.25F, 0.25F);
  // A second clip whose file nothing can decode.
  models::MediaSource m;
  m.id = models::MediaId{next_id++};
  m.path = "/media/missing.wav";
  m.frame_rate = kFps;
  m.duration = RationalTime{100, kFps};
  m.has_audio = true;
  const models::MediaId id = project.add_media(m);
  const TimeRange at{RationalTime{1, kFps}, RationalTime{2, kFps}};
  ASSERT_TRUE(project.timeline
                  .add_clip(track(models::TrackKind::Audio),
                            models::Clip(models::ClipId{next_id++}, models::ClipSource::Media{id, at}, at))
                  .has_value());
  auto failed = run(kSmall);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(),
            "decode error: decode failed: open audio source /media/missing.wav: unsupported: no native audio decoder "
            "for this platform");
  EXPECT_EQ(recording->audio.size(), 1U);
  EXPECT_EQ(recording->finish_calls, 0U);
}

// ---------------------------------------------------------------- the staged file

class ExportFileTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    destination = dir / "out" / "cut.mp4";
    std::filesystem::create_directories(destination.parent_path());
    write_file(destination, "old export");
    picture(kFps, 3);
  }

  // Encoders that write "new export" into the staged file on opening.
  void encoders(dt::RecordingEncoder::Options options) {
    backend->set_encoder_factory([this, options](const std::filesystem::path& path, const decoder::EncoderConfig& c)
                                     -> std::expected<std::unique_ptr<decoder::VideoEncoder>, core::EncodeError> {
      opened_at = path;
      write_file(path, "new export");
      recording->config = c;
      return std::make_unique<dt::RecordingEncoder>(recording, options);
    });
  }

  std::expected<ExportSummary, RenderError> export_small(ExportProgress observe = [](std::uint64_t, std::uint64_t) {
    return true;
  }) {
    return export_to_file_observed(*renderer, project, destination, ExportSettings{65, 37, kFps}, observe);
  }

  std::filesystem::path destination;
  std::filesystem::path opened_at;
};

TEST_F(ExportFileTest, PublishesOverTheDestinationOnSuccess) {
  encoders({});
  auto frames = export_small();
  ASSERT_TRUE(frames.has_value()) << frames.error().message();
  EXPECT_EQ(*frames, (ExportSummary{3, false}));
  EXPECT_EQ(read_file(destination), "new export");
  EXPECT_EQ(entries(destination.parent_path()), std::vector<std::string>{"cut.mp4"});
  EXPECT_EQ(opened_at.parent_path().parent_path(), destination.parent_path());
  EXPECT_EQ(opened_at.filename(), "export.mp4");
  EXPECT_EQ(recording->config.video, (decoder::VideoOutputConfig{64, 36, kFps})) << "evened";
  EXPECT_TRUE(recording->dropped);
}

TEST_F(ExportFileTest, AnyFailureLeavesTheOldFileAndNoStaging) {
  struct Case {
    const char* name;
    dt::RecordingEncoder::Options options;
    bool cancel_at_once = false;
    std::string message;
  };
  const Case cases[] = {
      {"encoder fails mid-way",
       {.fail_video_at = 1},
       false,
       "encode error: encode failed: scripted failure at video frame 1"},
      {"finish fails", {.fail_finish = true}, false, "encode error: encode failed: scripted failure at finish"},
      {"cancelled at the first call", {}, true, "export cancelled"},
  };
  for (const Case& c : cases) {
    recording = std::make_shared<dt::EncoderRecording>();
    encoders(c.options);
    auto failed = export_small([&](std::uint64_t, std::uint64_t) { return !c.cancel_at_once; });
    ASSERT_FALSE(failed.has_value()) << c.name;
    EXPECT_EQ(failed.error().message(), c.message) << c.name;
    EXPECT_EQ(read_file(destination), "old export") << c.name;
    EXPECT_EQ(entries(destination.parent_path()), std::vector<std::string>{"cut.mp4"}) << c.name;
    EXPECT_TRUE(recording->dropped) << c.name;
    if (c.cancel_at_once) {
      EXPECT_TRUE(recording->video.empty()) << c.name;
    }
  }
}

TEST_F(ExportFileTest, AnExceptionMidExportLeavesTheOldFileAndNoStaging) {
  // An encoder library that throws (out of memory, say) on the second frame.
  struct Throwing final : decoder::VideoEncoder {
    int frames = 0;
    std::expected<void, core::EncodeError> encode_video_frame(const decoder::VideoFrame&) override {
      if (++frames == 2) throw std::bad_alloc();
      return {};
    }
    std::expected<void, core::EncodeError> encode_audio(std::span<const float>, RationalTime) override { return {}; }
    std::expected<void, core::EncodeError> finish() override { return {}; }
  };
  backend->set_encoder_factory(
      [](const std::filesystem::path& path,
         const decoder::EncoderConfig&) -> std::expected<std::unique_ptr<decoder::VideoEncoder>, core::EncodeError> {
        write_file(path, "half an export");
        return std::make_unique<Throwing>();
      });
  renderer->set_motion_blur(false);
  EXPECT_THROW((void)export_small(), std::bad_alloc);
  EXPECT_EQ(read_file(destination), "old export");
  EXPECT_EQ(entries(destination.parent_path()), std::vector<std::string>{"cut.mp4"});
  EXPECT_FALSE(renderer->motion_blur()) << "motion blur restored";
}

TEST_F(ExportFileTest, RefusalsOfThisPlatformAndOfTheDestination) {
  // No video encoder here: refused after staging, and the staging is gone.
  backend->set_encoder_factory([](const std::filesystem::path& path, const decoder::EncoderConfig& config) {
    return decoder::platform_codec_backend().open_encoder(path, config);
  });
  auto refused = export_small();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            RenderError(core::EncodeError::unsupported("no native video encoder for this platform yet")));
  EXPECT_EQ(refused.error().message(), "encode error: unsupported: no native video encoder for this platform yet");
  EXPECT_EQ(read_file(destination), "old export");
  EXPECT_EQ(entries(destination.parent_path()), std::vector<std::string>{"cut.mp4"});

  encoders({});
  auto directory = export_to_file(*renderer, project, destination.parent_path());
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().message(), "i/o error: export destination exists but is not a regular file");
  EXPECT_TRUE(backend->recordings().empty());
  EXPECT_FALSE(opened_at.has_filename()) << "no encoder opened";
}

// ---------------------------------------------------------------- PNG

// A PNG in one of libpng's simple formats.
std::vector<std::uint8_t> simple_png(std::uint32_t w, std::uint32_t h, std::uint32_t format,
                                     const std::vector<std::uint8_t>& pixels,
                                     const std::vector<std::uint8_t>& colormap = {}, std::uint32_t entries = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  image.colormap_entries = entries;
  png_alloc_size_t size = 0;
  const void* map = colormap.empty() ? nullptr : colormap.data();
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map), 0);
  std::vector<std::uint8_t> out(size);
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, map), 0) << image.message;
  out.resize(size);
  return out;
}

TEST(ExportPng, RoundTripsAndConvertsEveryColourType) {
  const core::RgbaImage rgba{{10, 20, 30, 40, 250, 0, 5, 255, 0, 0, 0, 0, 1, 2, 3, 128, 9, 9, 9, 9, 7, 7, 7, 7}, 3, 2};
  auto encoded = encode_png(rgba);
  ASSERT_TRUE(encoded.has_value()) << encoded.error().message();
  EXPECT_EQ(decode_png(*encoded), rgba);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> rgba;
  };
  const Case cases[] = {
      {"grey", simple_png(2, 1, PNG_FORMAT_GRAY, {0, 200}), {0, 0, 0, 255, 200, 200, 200, 255}},
      {"grey and alpha", simple_png(2, 1, PNG_FORMAT_GA, {7, 0, 90, 128}), {7, 7, 7, 0, 90, 90, 90, 128}},
      {"rgb", simple_png(1, 1, PNG_FORMAT_RGB, {1, 2, 3}), {1, 2, 3, 255}},
      {"palette with transparency",
       simple_png(2, 1, PNG_FORMAT_RGBA_COLORMAP, {1, 0}, {10, 20, 30, 255, 0, 0, 0, 0}, 2),
       {0, 0, 0, 0, 10, 20, 30, 255}},
      {"16-bit",
       simple_png(1, 1, PNG_FORMAT_LINEAR_RGB_ALPHA, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
       {255, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    auto image = decode_png(c.png);
    ASSERT_TRUE(image.has_value()) << c.name << ": " << image.error().message();
    EXPECT_EQ(image->pixels, c.rgba) << c.name;
  }
}

TEST(ExportPng, RefusalTexts) {
  EXPECT_EQ(encode_png(core::RgbaImage{std::vector<std::uint8_t>(15), 2, 2}).error(),
            RenderError::unsupported("RGBA image is 2x2 but carries 15 bytes"));
  EXPECT_EQ(encode_png(core::RgbaImage{{}, 4294967295U, 4294967295U}).error(),
            RenderError::unsupported("RGBA image is 4294967295x4294967295 but carries 0 bytes"));

  auto wide = encode_png(core::RgbaImage::transparent(4096, 1));
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(decode_png(*wide).error(), RenderError::unsupported("PNG dimensions 4096x1 exceed the preview bound"));
  auto largest = encode_png(core::RgbaImage::transparent(2048, 2048));
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(decode_png(*largest).value().width, 2048U);

  const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_EQ(decode_png(text).error().message().rfind("unsupported: invalid PNG header: ", 0), 0U);
  std::vector<std::uint8_t> cut = *encode_png(filled(16, 16, {1, 2, 3, 4}));
  cut.resize(cut.size() - 20);
  EXPECT_EQ(decode_png(cut).error().message().rfind("unsupported: invalid PNG frame: ", 0), 0U);
}

// The zlib stream of a PNG's IDAT chunks inflated in full, so that its
// checksum is checked (libpng stops reading once it has every row); nullopt
// when it does not inflate to exactly `expected` bytes.
std::optional<std::vector<std::uint8_t>> inflate_idat(const std::vector<std::uint8_t>& png, std::size_t expected) {
  std::vector<std::uint8_t> stream;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length =
        (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) | (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::equal(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                   "IDAT")) {
      stream.insert(stream.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  std::vector<std::uint8_t> out(expected + 1);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK || size != expected) return std::nullopt;
  out.resize(size);
  return out;
}

// Large frames are deflated in strips of rows on several threads; the strips
// must join into one stream whose rows, filters and checksum read back exactly,
// whatever the strip boundaries.
TEST(ExportPng, FramesCutIntoStripsReadBackExactly) {
  const auto noisy = [](std::uint32_t w, std::uint32_t h) {
    core::RgbaImage image = core::RgbaImage::transparent(w, h);
    std::uint32_t state = w * 7919U + h;
    for (auto& byte : image.pixels) {
      state = state * 1664525U + 1013904223U;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
  };
  for (const auto& [w, h] : {std::pair{1U, 1U}, std::pair{1U, 900U}, std::pair{700U, 601U}, std::pair{2048U, 2048U}}) {
    const core::RgbaImage image = noisy(w, h);
    auto encoded = encode_png(image);
    ASSERT_TRUE(encoded.has_value()) << w << "x" << h << ": " << encoded.error().message();
    EXPECT_TRUE(inflate_idat(*encoded, std::size_t{h} * (std::size_t{w} * 4 + 1))) << w << "x" << h;
    auto decoded = decode_png(*encoded);
    ASSERT_TRUE(decoded.has_value()) << w << "x" << h << ": " << decoded.error().message();
    EXPECT_TRUE(*decoded == image) << w << "x" << h;
  }

  // Beyond the preview bound, through libpng's own reader.
  const core::RgbaImage wide = noisy(3001, 700);
  auto encoded = encode_png(wide);
  ASSERT_TRUE(encoded.has_value());
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&read, encoded->data(), encoded->size()), 0) << read.message;
  read.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_NE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr), 0) << read.message;
  EXPECT_EQ(read.width, 3001U);
  EXPECT_TRUE(pixels == wide.pixels);
  EXPECT_EQ(encode_png(core::RgbaImage{{}, 0, 0}).error().message(),
            "encode error: encode failed: a PNG cannot be 0x0");
}

}  // namespace
}  // namespace velmora::render::testing
