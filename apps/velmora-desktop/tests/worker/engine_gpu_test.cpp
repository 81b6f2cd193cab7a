// The engine on the product's GPU renderer (Mesa's software rasteriser will
// do): commands go in, pixels and files come out. Skipped only where no GPU
// adapter exists at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/core/log.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/engine/engine.hpp"
#include "velmora/render/export.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "worker/gpu_renderer.hpp"
#include "worker/render.hpp"

namespace velmora::worker {
namespace {

namespace dt = decoder::testing;
using commands::ApplyOutcome;
using commands::EditCommand;
using commands::EditOutcome;
using commands::ProjectCommand;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using engine::Engine;

constexpr Rational kProjectRate{24, 1};
constexpr Rational kStillRate{1000, 1};
using Px = std::array<std::uint8_t, 4>;

Px pixel(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

class EngineGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto renderer = make_gpu_renderer();
    if (!renderer) {
      const std::string message = renderer.error().message();
      if (message.find("no GPU adapter available") != std::string::npos) GTEST_SKIP() << message;
      FAIL() << message;
    }
    auto made = Engine::create(100, std::move(renderer));
    ASSERT_TRUE(made.has_value()) << made.error().message();
    engine = std::make_unique<Engine>(std::move(*made));
    ASSERT_TRUE(engine->new_session().has_value());
    ASSERT_TRUE(engine->project().timeline.main_track().has_value());
  }

  models::MediaId import(const std::filesystem::path& path) {
    auto outcome = engine->apply(ProjectCommand::Import{path});
    if (!outcome) {
      ADD_FAILURE() << "import failed: " << outcome.error().message();
      return {};
    }
    const auto* imported = outcome->get_if<ApplyOutcome::Imported>();
    if (imported == nullptr) {
      ADD_FAILURE() << "not an import: " << outcome->debug();
      return {};
    }
    return imported->media;
  }

  void add_clip(models::TrackId track, models::MediaId media, TimeRange source) {
    auto outcome = engine->apply(EditCommand::AddClip{track, media, source, RationalTime{0, kProjectRate}});
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    const EditOutcome* edited = outcome->edited();
    EXPECT_TRUE(edited != nullptr && edited->get_if<EditOutcome::Created>() != nullptr) << outcome->debug();
  }

  // A 64 x 64 red still on the track for 5 s.
  void add_red_square(models::TrackId track) {
    const std::filesystem::path still = dir / "red.png";
    core::RgbaImage red{std::vector<std::uint8_t>(64 * 64 * 4), 64, 64};
    for (std::size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = red.pixels[i + 3] = 255;
    auto png = render::encode_png(red);
    ASSERT_TRUE(png.has_value()) << png.error().message();
    std::ofstream(still, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    add_clip(track, import(still), TimeRange{RationalTime{0, kStillRate}, RationalTime{5000, kStillRate}});
  }

  std::unique_ptr<Engine> engine;
  velmora::test_support::TempDir temp{"velmora-engine-gpu"};
  const std::filesystem::path dir = temp.path();
};

TEST_F(EngineGpuTest, ImportedStillIsDrawnCentredAndUndoTakesItAway) {
  const models::TrackId main = *engine->project().timeline.main_track();
  ASSERT_NO_FATAL_FAILURE(add_red_square(main));

  // The 1920 x 1080 canvas at a quarter: the square fills the height and
  // sits in the middle, black on either side.
  const RationalTime at{12, kProjectRate};
  auto frame = engine->get_frame_fit(at, 480, 270);
  ASSERT_TRUE(frame.has_value()) << frame.error().message();
  ASSERT_EQ(frame->width, 480U);
  ASSERT_EQ(frame->height, 270U);
  const Px red{255, 0, 0, 255};
  const Px black{0, 0, 0, 255};
  for (const std::uint32_t y : {2U, 135U, 267U}) {
    std::uint32_t first = 480;
    std::uint32_t last = 0;
    for (std::uint32_t x = 0; x < 480; ++x) {
      if (pixel(*frame, x, y) != red) continue;
      first = std::min(first, x);
      last = x;
    }
    ASSERT_LT(first, 480U) << "no red on row " << y;
    EXPECT_EQ(first, 105U) << "row " << y;
    EXPECT_EQ(last, 374U) << "row " << y;
    EXPECT_EQ(pixel(*frame, 0, y), black) << "row " << y;
    EXPECT_EQ(pixel(*frame, 479, y), black) << "row " << y;
  }

  ASSERT_TRUE(engine->undo());
  EXPECT_TRUE(engine->project().timeline.track(main)->clips.empty());
  auto empty = engine->get_frame_fit(at, 480, 270);
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  for (std::uint32_t y = 0; y < 270; ++y) {
    for (std::uint32_t x = 0; x < 480; ++x) ASSERT_EQ(pixel(*empty, x, y), black) << x << "," << y;
  }
}

// Preview buffers are recycled without clearing: a frame read back into one
// that held another frame must come out exactly as into a fresh one.
TEST_F(EngineGpuTest, RecycledPreviewBufferHoldsOnlyTheNewFrame) {
  ASSERT_NO_FATAL_FAILURE(add_red_square(*engine->project().timeline.main_track()));
  const NowFn now = [] { return Clock::now(); };
  FrameFit fit(now());
  FrameCache cache;
  PixelPool pool;
  RenderContext ctx{*engine, nullptr, fit, cache, pool, now};
  constexpr std::int64_t kTick = 12;

  auto red = render_frame_buffer(ctx, kTick, false);
  ASSERT_TRUE(red.has_value());
  const std::size_t middle = (std::size_t{red->height} / 2 * red->width + red->width / 2) * 4;
  ASSERT_EQ((*red->pixels)[middle], 255U) << "no red square to leave behind";
  const PixelBytes* storage = red->pixels.get();
  red.reset();
  cache.clear();

  ASSERT_TRUE(engine->undo());
  auto black = render_frame_buffer(ctx, kTick, false);
  ASSERT_TRUE(black.has_value());
  EXPECT_EQ(black->pixels.get(), storage) << "the red frame's buffer was not reused";
  auto fresh = engine->get_frame_fit(RationalTime{kTick, kProjectRate}, black->width, black->height);
  ASSERT_TRUE(fresh.has_value()) << fresh.error().message();
  EXPECT_TRUE(fresh->pixels == *black->pixels) << "pixels differ from a render into a fresh buffer";
}

TEST_F(EngineGpuTest, ExportSaysWhetherTheFileCarriesTheSound) {
  auto backend = std::make_shared<dt::TestCodecBackend>();
  const dt::ScopedCodecBackend installed(backend);
  const std::filesystem::path tone = dir / "tone.wav";
  std::ofstream(tone) << "tone";
  backend->add_media(tone, decoder::MediaInfo{kProjectRate, 6, 0, 0, true, false});
  backend->add_audio(tone, [](std::uint32_t, std::uint16_t) {
    return std::make_unique<dt::ScriptedAudioReader>(
        dt::ScriptedAudioReader::generate(48000, 2, [](std::uint64_t, std::uint16_t) { return 0.25F; }));
  });
  const models::MediaId media = import(tone);
  auto track = engine->apply(EditCommand::AddTrack{models::TrackKind::Audio, "sound", std::nullopt, false});
  ASSERT_TRUE(track.has_value()) << track.error().message();
  const EditOutcome* edited = track->edited();
  const auto* created = edited != nullptr ? edited->get_if<EditOutcome::CreatedTrack>() : nullptr;
  if (created == nullptr) FAIL() << track->debug();
  add_clip(created->track, media, TimeRange{RationalTime{0, kProjectRate}, RationalTime{6, kProjectRate}});

  const std::filesystem::path destination = dir / "cut.mp4";
  for (const bool refuse : {false, true}) {
    backend->set_encoder_options({.refuse_audio = refuse});
    const core::log::Capture log;
    auto outcome = engine->apply(ProjectCommand::Export{destination});
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    EXPECT_EQ(*outcome, ApplyOutcome(ApplyOutcome::Exported{6, !refuse})) << outcome->debug();
    EXPECT_EQ(log.contains(core::log::Level::Warn, "velmora_render::export",
                           "encoder refused audio; the export goes on without sound"),
              refuse);
    const dt::EncoderRecording& r = *backend->recordings().back();
    EXPECT_EQ(r.config.audio, (decoder::AudioOutputConfig{48000, 2}));
    EXPECT_EQ(r.video.size(), 6U);
    EXPECT_EQ(r.audio.size(), refuse ? 0U : 6U);
    EXPECT_TRUE(std::filesystem::is_regular_file(destination));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cut.mp4", "tone.wav"})) << "no staging directory left";
  }
}

}  // namespace
}  // namespace velmora::worker
