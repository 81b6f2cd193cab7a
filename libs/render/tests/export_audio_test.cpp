#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "velmora/decoder/testing.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/retiming.hpp"
#include "velmora/render/export_audio.hpp"

namespace velmora::render {
namespace {

namespace dt = decoder::testing;
using models::Clip;
using models::MediaId;
using models::TrackId;
using models::TrackKind;
using Script = dt::ScriptedAudioReader::Script;

constexpr core::Rational kRate{30, 1};
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

core::TimeRange ticks(std::int64_t start, std::int64_t duration, core::Rational rate = kRate) {
  return {{start, rate}, {duration, rate}};
}

Script constant(std::uint64_t frames, float left, float right) {
  return dt::ScriptedAudioReader::generate(frames, 2,
                                           [=](std::uint64_t, std::uint16_t c) { return c == 0 ? left : right; });
}

// Frame f holds (f, -f) x 1e-6, so a sample tells which source frame it came from.
constexpr double kRampStep = 1e-6;
Script ramp(std::uint64_t frames) {
  return dt::ScriptedAudioReader::generate(frames, 2, [](std::uint64_t f, std::uint16_t c) {
    const auto v = static_cast<float>(static_cast<double>(f) * kRampStep);
    return c == 0 ? v : -v;
  });
}

models::Param<float> linear(std::int64_t t0, float v0, std::int64_t t1, float v1) {
  return models::Param<float>::keyframed({{t0, v0, {}, std::nullopt}, {t1, v1, {}, std::nullopt}});
}

class MixerTest : public ::testing::Test {
 protected:
  MixerTest() { reset(); }

  void reset() {
    project = models::Project();
    project.timeline = models::Timeline::make(kRate);
  }

  TrackId add_track(TrackKind kind = TrackKind::Audio) {
    return project.timeline.add_track(models::Track::make(TrackId(next_id++), kind, "lane"));
  }

  // A media file the test backend plays from `script`; without one, opening it
  // gets this platform's answer.
  MediaId add_media(const std::string& path, std::optional<Script> script = std::nullopt,
                    std::shared_ptr<dt::AudioReaderLog> log = std::make_shared<dt::AudioReaderLog>()) {
    if (script) {
      backend->add_audio(path, [script = *script, log](std::uint32_t rate, std::uint16_t channels) {
        EXPECT_EQ(rate, 48000U);
        EXPECT_EQ(channels, 2U);
        return std::make_unique<dt::ScriptedAudioReader>(script, log);
      });
    }
    models::MediaSource media;
    media.id = MediaId(next_id++);
    media.path = path;
    media.frame_rate = kRate;
    media.duration = {100000, kRate};
    media.has_audio = true;
    last_media = project.add_media(media);
    return last_media;
  }

  Clip& add_clip(TrackId track, MediaId media, std::int64_t start, std::int64_t duration,
                 std::int64_t source_start = 0) {
    Clip clip(models::ClipId(next_id++), models::ClipSource::Media{media, ticks(source_start, duration)},
              ticks(start, duration));
    auto id = project.timeline.add_clip(track, std::move(clip));
    EXPECT_TRUE(id.has_value());
    return *project.timeline.clip_mut(*id);
  }

  // A clip on its own audio track playing a constant signal.
  Clip& constant_clip(float left, float right, std::int64_t start, std::int64_t duration) {
    const MediaId media = add_media(fmt::format("/media/{}.wav", next_id), constant(400000, left, right));
    return add_clip(add_track(), media, start, duration);
  }

  ExportAudioMixer mixer() const { return ExportAudioMixer::for_project(project).value(); }

  static std::vector<float> mix(ExportAudioMixer& m, std::int64_t start, std::size_t frames) {
    std::vector<float> out(frames * 2, 7.0F);
    auto done = m.mix_into(start, out);
    EXPECT_TRUE(done.has_value()) << done.error().message();
    return out;
  }

  std::shared_ptr<dt::TestCodecBackend> backend = std::make_shared<dt::TestCodecBackend>();
  dt::ScopedCodecBackend installed{backend};
  models::Project project;
  MediaId last_media;
  std::uint64_t next_id = 1000;
};

// ---------------------------------------------------------------- blocks

TEST(AudioBlock, FollowsTheVideoFrameRate) {
  for (std::uint64_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(audio_block_for_frame(i, {30, 1}), (AudioBlock{static_cast<std::int64_t>(i) * 1600, 1600}));
  }
  const std::int64_t ntsc[] = {1601, 1602, 1601, 1602, 1602, 1601, 1602, 1601, 1602, 1602};
  for (std::uint64_t i = 0; i < 10; ++i) EXPECT_EQ(audio_block_for_frame(i, {30000, 1001}).frames, ntsc[i]) << i;
  EXPECT_EQ(audio_block_for_frame(5, {30000, 1001}).start, 8008);
}

TEST(AudioBlock, BlocksAbutAndCoverTheTimelineExactly) {
  const core::Rational rates[] = {{30, 1}, {30000, 1001}, {24000, 1001}, {60000, 1001}, {25, 1}, {24, 1}, {7, 3}};
  constexpr std::uint64_t kFrames = 200000;
  for (const core::Rational rate : rates) {
    const std::int64_t smaller = std::int64_t{48000} * rate.den / rate.num;
    std::int64_t next = 0;
    for (std::uint64_t i = 0; i < kFrames; ++i) {
      const AudioBlock block = audio_block_for_frame(i, rate);
      ASSERT_EQ(block.start, next) << rate.debug() << " frame " << i;
      ASSERT_TRUE(block.frames == smaller || block.frames == smaller + 1) << rate.debug() << " frame " << i;
      next += block.frames;
    }
    EXPECT_EQ(next, ticks_to_sample_frames(kFrames, rate)) << rate.debug();
  }
}

TEST(AudioBlock, UnusableRatesAndExtremesStayInRange) {
  for (const core::Rational rate : {core::Rational{0, 1}, {30, 0}, {-30, 1}, {30, -1}}) {
    EXPECT_EQ(audio_block_for_frame(3, rate), AudioBlock{}) << rate.debug();
    EXPECT_EQ(ticks_to_sample_frames(3, rate), 0) << rate.debug();
  }
  EXPECT_EQ(audio_block_for_frame(std::numeric_limits<std::uint64_t>::max(), {1, 1000}), (AudioBlock{kI64Max, 0}));
  EXPECT_EQ(ticks_to_sample_frames(kI64Max, {1, 1}), kI64Max);
  EXPECT_EQ(ticks_to_sample_frames(std::numeric_limits<std::int64_t>::min(), {1, 1}),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ticks_to_sample_frames(-1, {7, 1}), -6857);  // truncated toward zero
}

// ---------------------------------------------------------------- spans

TEST_F(MixerTest, OnlyAudibleClipsGetSpans) {
  struct Case {
    const char* name;
    std::function<void()> build;
    std::size_t spans;
  };
  const auto one_clip = [this] { return std::ref(add_clip(add_track(), add_media("/media/a.wav"), 0, 30)); };
  const std::vector<Case> cases = {
      {"empty timeline", [] {}, 0},
      {"plain audio clip", [&] { one_clip(); }, 1},
      {"muted track",
       [&] {
         Clip& c = one_clip();
         project.timeline.track_mut(*project.timeline.track_of(c.id))->muted = true;
       },
       0},
      {"disabled track still sounds",
       [&] {
         Clip& c = one_clip();
         project.timeline.track_mut(*project.timeline.track_of(c.id))->enabled = false;
       },
       1},
      {"freeze frame", [&] { one_clip().get().freeze_frame = true; }, 0},
      {"reversed", [&] { one_clip().get().reversed = true; }, 0},
      {"volume 0", [&] { one_clip().get().volume = models::Param<float>::constant(0.0F); }, 0},
      {"volume NaN", [&] { one_clip().get().volume = models::Param<float>::constant(std::nanf("")); }, 0},
      {"volume keyframed through 0", [&] { one_clip().get().volume = linear(0, 0.0F, 10, 0.0F); }, 1},
      {"speed with a zero part",
       [&] {
         one_clip().get().speed = {0, 1};
       },
       0},
      {"media without audio",
       [&] {
         one_clip();
         project.media.at(last_media).has_audio = false;
       },
       0},
      {"image media",
       [&] {
         one_clip();
         project.media.at(last_media).is_image = true;
       },
       0},
      {"media missing from the table",
       [&] {
         one_clip();
         project.media.erase(last_media);
       },
       0},
      {"generated clip",
       [&] {
         Clip clip(models::ClipId(next_id++), models::ClipSource::Generated{models::Generator::SolidColor{}},
                   ticks(0, 30));
         ASSERT_TRUE(project.timeline.add_clip(add_track(TrackKind::Sticker), std::move(clip)).has_value());
       },
       0},
      {"video clip with its own audio",
       [&] { add_clip(add_track(TrackKind::Video), add_media("/media/v.mp4"), 0, 30); }, 1},
      {"video clip detached to an audio lane",
       [&] {
         const MediaId media = add_media("/media/v.mp4");
         add_clip(add_track(TrackKind::Video), media, 0, 30).link = models::LinkId(9);
         add_clip(add_track(TrackKind::Audio), media, 0, 30).link = models::LinkId(9);
       },
       1},
  };
  for (const Case& c : cases) {
    reset();
    c.build();
    const auto m = ExportAudioMixer::for_project(project);
    EXPECT_EQ(m.has_value(), c.spans > 0) << c.name;
    if (m) {
      EXPECT_EQ(m->spans().size(), c.spans) << c.name;
    }
  }
}

TEST_F(MixerTest, SpansCountSampleFramesAndFollowTheDisplayOrder) {
  project.timeline.frame_rate = {30000, 1001};
  const core::Rational ntsc{30000, 1001};
  const TrackId lower = add_track();
  const TrackId upper = add_track();
  const MediaId media = add_media("/media/a.wav");
  Clip clip(models::ClipId(next_id++), models::ClipSource::Media{media, {{5, {25, 1}}, {40, {25, 1}}}},
            ticks(10, 20, ntsc));
  clip.fade_in = 3;
  clip.fade_out = 4;
  clip.volume = linear(0, 0.5F, 15, 1.0F);
  clip.pan = linear(1, -1.0F, 19, 1.0F);
  clip.denoise = true;
  ASSERT_TRUE(project.timeline.add_clip(upper, clip).has_value());
  Clip later = clip;
  later.id = models::ClipId(next_id++);
  later.timeline = ticks(40, 10, ntsc);
  ASSERT_TRUE(project.timeline.add_clip(lower, later).has_value());
  Clip earlier = later;
  earlier.id = models::ClipId(next_id++);
  earlier.timeline = ticks(0, 10, ntsc);
  ASSERT_TRUE(project.timeline.add_clip(lower, earlier).has_value());

  const ExportAudioMixer m = mixer();
  ASSERT_EQ(m.spans().size(), 3U);
  EXPECT_EQ(m.spans()[0].timeline_start, 0);      // lower track first, by start
  EXPECT_EQ(m.spans()[1].timeline_start, 64064);  // 40 ticks x 1601.6
  const ExportAudioMixer::Span& s = m.spans()[2];
  EXPECT_EQ(s.path, "/media/a.wav");
  EXPECT_EQ(s.timeline_start, 16016);
  EXPECT_EQ(s.timeline_end, 48048);
  EXPECT_EQ(s.source_start, 9600);  // 5 ticks at 25/1
  EXPECT_EQ(s.fade_in, 4804);       // 4804.8 truncated
  EXPECT_EQ(s.fade_out, 6406);
  EXPECT_EQ(s.volume, linear(0, 0.5F, 24024, 1.0F));
  EXPECT_EQ(s.pan, linear(1601, -1.0F, 30430, 1.0F));
  EXPECT_TRUE(s.denoise);
  EXPECT_FALSE(s.reader);
  EXPECT_FALSE(s.exhausted());
}

TEST_F(MixerTest, RetimingChoosesTheWarp) {
  struct Case {
    core::Rational speed;
    models::Param<float> curve;
    SpanWarp expected;
  };
  const auto ramp_curve = linear(0, 1.0F, 1000, 3.0F);
  const double ramp_average = models::speed_curve_integral(ramp_curve, 1.0);
  ASSERT_NEAR(ramp_average, 2.0, 1e-9);
  const Case cases[] = {
      {{1, 1}, models::Param<float>::constant(1.0F), {SpanWarp::Identity{}}},
      {{2, 2}, models::Param<float>::constant(1.0F), {SpanWarp::Identity{}}},
      {{3, 2}, models::Param<float>::constant(1.0F), {SpanWarp::Rate{3, 2}}},
      // With a ramp the whole source range is spread over the clip; speed is not read.
      {{3, 2},
       models::Param<float>::constant(2.0F),
       {SpanWarp::Curve{models::Param<float>::constant(2.0F), 64000, 2.0}}},
      {{1, 1}, ramp_curve, {SpanWarp::Curve{ramp_curve, 64000, ramp_average}}},
  };
  for (const Case& c : cases) {
    reset();
    Clip& clip = add_clip(add_track(), add_media("/media/a.wav"), 0, 40);
    clip.speed = c.speed;
    clip.speed_curve = c.curve;
    EXPECT_EQ(mixer().spans().at(0).warp, c.expected) << c.speed.debug() << " " << c.curve.debug();
  }
}

// ---------------------------------------------------------------- gain and pan

TEST_F(MixerTest, GainFollowsVolumeFadesAndKeyframesAtTheBlocksOwnPosition) {
  // The clip starts one second in and lasts two; blocks start inside it.
  struct Case {
    const char* name;
    std::function<void(Clip&)> set;
    std::int64_t rel;  // clip-relative first frame of the block
    std::function<double(double)> gain;
  };
  const Case cases[] = {
      {"unity", [](Clip&) {}, 1000, [](double) { return 1.0; }},
      {"volume 0.5", [](Clip& c) { c.volume = models::Param<float>::constant(0.5F); }, 1000,
       [](double) { return 0.5; }},
      {"one-second fade-in", [](Clip& c) { c.fade_in = 30; }, 24000, [](double r) { return r / 48000.0; }},
      {"half-second fade-out", [](Clip& c) { c.fade_out = 15; }, 96000 - 1600,
       [](double r) { return (96000.0 - r) / 24000.0; }},
      {"fades overlapping", [](Clip& c) { c.fade_in = c.fade_out = 60; }, 40000,
       [](double r) { return r / 96000.0 * ((96000.0 - r) / 96000.0); }},
      {"volume keyframes at ticks 0 and 60", [](Clip& c) { c.volume = linear(0, 0.0F, 60, 2.0F); }, 60000,
       [](double r) { return 2.0 * r / 96000.0; }},
      {"volume keyframes with a fade",
       [](Clip& c) {
         c.volume = linear(0, 0.0F, 60, 2.0F);
         c.fade_in = 30;
       },
       30000, [](double r) { return 2.0 * r / 96000.0 * (r / 48000.0); }},
      // Keyframes below the volume range (an overshooting easing preset) are
      // heard as silence, not as an inverted signal.
      {"volume keyframes below 0", [](Clip& c) { c.volume = linear(0, 1.0F, 60, -1.0F); }, 60000,
       [](double) { return 0.0; }},
  };
  for (const Case& c : cases) {
    reset();
    c.set(constant_clip(0.5F, -0.25F, 30, 60));
    ExportAudioMixer m = mixer();
    const std::vector<float> out = mix(m, 48000 + c.rel, 1600);
    for (std::size_t k = 0; k < 1600; k += 7) {
      const double g = c.gain(static_cast<double>(c.rel) + static_cast<double>(k));
      ASSERT_NEAR(out[2 * k], 0.5 * g, 1e-6) << c.name << " frame " << k;
      ASSERT_NEAR(out[2 * k + 1], -0.25 * g, 1e-6) << c.name << " frame " << k;
    }
  }
}

TEST_F(MixerTest, PanIsConstantPowerWithUnityAtTheCentre) {
  struct Case {
    models::Param<float> pan;
    double left;
    double right;
  };
  const double half_sqrt2 = 0.5 * std::numbers::sqrt2;
  const double a = 1.5 * std::numbers::pi / 4.0;  // pan 0.5
  const Case cases[] = {
      {models::Param<float>::constant(-1.0F), half_sqrt2, 0.0},
      {models::Param<float>::constant(0.0F), 0.5, 0.5},
      {models::Param<float>::constant(1.0F), 0.0, half_sqrt2},
      {models::Param<float>::constant(0.5F), half_sqrt2 * std::cos(a), half_sqrt2 * std::sin(a)},
      {linear(0, -1.0F, 60, 1.0F), 0.5, 0.5},  // the block sits at the middle of the clip
  };
  for (const Case& c : cases) {
    reset();
    constant_clip(0.5F, 0.5F, 0, 60).pan = c.pan;
    ExportAudioMixer m = mixer();
    const std::vector<float> out = mix(m, 48000, 1);
    EXPECT_NEAR(out[0], c.left, 1e-6) << c.pan.debug();
    EXPECT_NEAR(out[1], c.right, 1e-6) << c.pan.debug();
  }

  // Two clips hard right: 2 x 0.7071 clips to 1.
  reset();
  constant_clip(0.5F, 0.5F, 0, 60).pan = models::Param<float>::constant(1.0F);
  constant_clip(0.5F, 0.5F, 0, 60).pan = models::Param<float>::constant(1.0F);
  ExportAudioMixer m = mixer();
  const std::vector<float> out = mix(m, 100, 4);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(out[2 * k], 0.0, 1e-6);
    EXPECT_EQ(out[2 * k + 1], 1.0F);
  }
}

// ---------------------------------------------------------------- summing

TEST_F(MixerTest, OverlappingClipsSumAndTheSumIsClipped) {
  constant_clip(0.25F, -0.25F, 0, 60);   // frames 0 .. 96000
  constant_clip(0.5F, -0.5F, 30, 60);    // frames 48000 .. 144000
  ExportAudioMixer m = mixer();
  const auto expect_run = [](const std::vector<float>& out, std::size_t from, std::size_t to, float left, float right) {
    for (std::size_t k = from; k < to; ++k) {
      ASSERT_EQ(out[2 * k], left) << "frame " << k;
      ASSERT_EQ(out[2 * k + 1], right) << "frame " << k;
    }
  };
  std::vector<float> out = mix(m, 47000, 2000);
  expect_run(out, 0, 1000, 0.25F, -0.25F);
  expect_run(out, 1000, 2000, 0.75F, -0.75F);
  out = mix(m, 95000, 2000);
  expect_run(out, 0, 1000, 0.75F, -0.75F);
  expect_run(out, 1000, 2000, 0.5F, -0.5F);
  out = mix(m, 143000, 2000);
  expect_run(out, 0, 1000, 0.5F, -0.5F);
  expect_run(out, 1000, 2000, 0.0F, 0.0F);

  constant_clip(0.5F, -0.5F, 30, 60);  // a third clip pushes the sum past full scale
  m = mixer();
  out = mix(m, 47000, 2000);
  expect_run(out, 0, 1000, 0.25F, -0.25F);
  expect_run(out, 1000, 2000, 1.0F, -1.0F);
}

TEST_F(MixerTest, MutedTrackIsSilent) {
  constant_clip(0.25F, 0.25F, 0, 60);
  const Clip& loud = constant_clip(0.5F, 0.5F, 0, 60);
  project.timeline.track_mut(*project.timeline.track_of(loud.id))->muted = true;
  ExportAudioMixer m = mixer();
  ASSERT_EQ(m.spans().size(), 1U);
  const std::vector<float> out = mix(m, 0, 1600);
  for (const float v : out) ASSERT_EQ(v, 0.25F);
}

TEST_F(MixerTest, OutsideTheClipsAndAnOddLastSampleStaySilent) {
  constant_clip(0.5F, 0.5F, 0, 30);
  ExportAudioMixer m = mixer();
  std::vector<float> out(2 * 100 + 1, 7.0F);
  ASSERT_TRUE(m.mix_into(-50, out).has_value());
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(out[i], 0.0F) << i;
  for (std::size_t i = 100; i < 200; ++i) EXPECT_EQ(out[i], 0.5F) << i;
  EXPECT_EQ(out[200], 0.0F);
  std::vector<float> none;
  EXPECT_TRUE(m.mix_into(0, none).has_value());
  std::vector<float> far(64, 7.0F);
  ASSERT_TRUE(m.mix_into(kI64Max - 10, far).has_value());
  for (const float v : far) EXPECT_EQ(v, 0.0F);
}

// ---------------------------------------------------------------- retiming

TEST_F(MixerTest, RetimedClipsInterpolateTheSourceWindowTheyNeed) {
  struct Case {
    const char* name;
    core::Rational speed;
    models::Param<float> curve;
    std::int64_t source_ticks;  // source range length
    std::int64_t source_start;  // ticks
    std::function<double(double)> src;  // source frame (from the file start) of clip frame P
  };
  const double clip_frames = 96000.0;  // 60 ticks
  const Case cases[] = {
      {"speed 2/1", {2, 1}, models::Param<float>::constant(1.0F), 120, 0, [](double p) { return 2.0 * p; }},
      {"speed 1/2", {1, 2}, models::Param<float>::constant(1.0F), 30, 0, [](double p) { return p / 2.0; }},
      {"speed 3/2 from one second in",
       {3, 2},
       models::Param<float>::constant(1.0F),
       90,
       30,
       [](double p) { return 48000.0 + 1.5 * p; }},
      {"constant ramp 2", {1, 1}, models::Param<float>::constant(2.0F), 120, 0, [](double p) { return 2.0 * p; }},
      {"ramp 1 to 3",
       {1, 1},
       linear(0, 1.0F, 1000, 3.0F),
       120,
       0,
       [&](double p) {
         const double x = p / clip_frames;
         return (x + x * x) / 2.0 * 192000.0;
       }},
  };
  for (const Case& c : cases) {
    for (const std::int64_t first : {std::int64_t{0}, std::int64_t{10000}, std::int64_t{80000}}) {
      reset();
      auto log = std::make_shared<dt::AudioReaderLog>();
      const MediaId media = add_media("/media/ramp.wav", ramp(400000), log);
      Clip clip(models::ClipId(next_id++), models::ClipSource::Media{media, ticks(c.source_start, c.source_ticks)},
                ticks(0, 60));
      clip.speed = c.speed;
      clip.speed_curve = c.curve;
      ASSERT_TRUE(project.timeline.add_clip(add_track(), std::move(clip)).has_value());
      ExportAudioMixer m = mixer();
      const std::vector<float> out = mix(m, first, 1600);
      for (std::size_t k = 0; k < 1600; ++k) {
        const double expected = c.src(static_cast<double>(first) + static_cast<double>(k)) * kRampStep;
        ASSERT_NEAR(out[2 * k], expected, 1.5e-7) << c.name << " at " << first << " + " << k;
        ASSERT_NEAR(out[2 * k + 1], -expected, 1.5e-7) << c.name << " at " << first << " + " << k;
      }
      // Only the window this block needs was asked for.
      ASSERT_EQ(log->seeks.size(), 1U) << c.name;
      EXPECT_EQ(static_cast<double>(log->seeks[0]), std::floor(c.src(static_cast<double>(first)))) << c.name;
    }
  }
}

TEST_F(MixerTest, SpeedTooHighToInterpolateIsSilentAndReadsNothing) {
  auto log = std::make_shared<dt::AudioReaderLog>();
  Clip& clip = add_clip(add_track(), add_media("/media/a.wav", constant(400000, 0.5F, 0.5F), log), 0, 30);
  clip.speed = {100000, 1};
  ExportAudioMixer m = mixer();
  for (const float v : mix(m, 0, 1600)) ASSERT_EQ(v, 0.0F);
  EXPECT_TRUE(log->seeks.empty());
  EXPECT_EQ(log->read_calls, 0U);
}

// ---------------------------------------------------------------- readers

TEST_F(MixerTest, SequentialBlocksReadOnAndAJumpSeeks) {
  auto log = std::make_shared<dt::AudioReaderLog>();
  add_clip(add_track(), add_media("/media/ramp.wav", ramp(400000), log), 0, 90, 30);
  ExportAudioMixer m = mixer();
  for (std::uint64_t i = 0; i < 20; ++i) {
    const AudioBlock b = audio_block_for_frame(i, {30000, 1001});
    const std::vector<float> out = mix(m, b.start, static_cast<std::size_t>(b.frames));
    ASSERT_EQ(out[0], static_cast<float>(static_cast<double>(48000 + b.start) * kRampStep)) << i;
  }
  EXPECT_EQ(log->seeks, (std::vector<std::uint64_t>{48000}));
  const std::vector<float> out = mix(m, 100, 10);
  EXPECT_EQ(out[0], static_cast<float>(48100 * kRampStep));
  EXPECT_EQ(log->seeks, (std::vector<std::uint64_t>{48000, 48100}));
}

TEST_F(MixerTest, ReaderLandingLateLeavesTheFrontOfTheBlockSilent) {
  Script script = constant(400000, 0.5F, 0.5F);
  script.seek_overshoot = 10;
  add_clip(add_track(), add_media("/media/a.wav", script), 0, 60);
  ExportAudioMixer m = mixer();
  std::vector<float> out = mix(m, 1600, 1600);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], 0.0F) << i;
  for (std::size_t i = 20; i < out.size(); ++i) ASSERT_EQ(out[i], 0.5F) << i;
  // The next block continues where the reader is: no gap.
  out = mix(m, 3200, 1600);
  for (const float v : out) ASSERT_EQ(v, 0.5F);
}

TEST_F(MixerTest, ReaderDeliveringInChunksStillFillsTheBlock) {
  Script script = constant(400000, 0.5F, 0.5F);
  script.max_frames_per_read = 100;
  auto log = std::make_shared<dt::AudioReaderLog>();
  add_clip(add_track(), add_media("/media/a.wav", script, log), 0, 60);
  ExportAudioMixer m = mixer();
  for (const float v : mix(m, 0, 1600)) ASSERT_EQ(v, 0.5F);
  EXPECT_EQ(log->read_calls, 16U);
  EXPECT_FALSE(m.spans()[0].exhausted());
}

TEST_F(MixerTest, SourceEndingEarlyGoesSilentWithoutBeingReadAgain) {
  auto log = std::make_shared<dt::AudioReaderLog>();
  add_clip(add_track(), add_media("/media/short.wav", constant(2000, 0.5F, 0.5F), log), 0, 60);
  ExportAudioMixer m = mixer();
  for (const float v : mix(m, 0, 1600)) ASSERT_EQ(v, 0.5F);
  std::vector<float> out = mix(m, 1600, 1600);
  for (std::size_t i = 0; i < 800; ++i) ASSERT_EQ(out[i], 0.5F) << i;
  for (std::size_t i = 800; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0F) << i;
  EXPECT_TRUE(m.spans()[0].exhausted());
  const std::size_t reads = log->read_calls;
  const std::size_t seeks = log->seeks.size();
  for (const float v : mix(m, 3200, 1600)) ASSERT_EQ(v, 0.0F);
  EXPECT_EQ(log->read_calls, reads);
  EXPECT_EQ(log->seeks.size(), seeks);
  // Playback going back before the end hears the clip again.
  for (const float v : mix(m, 0, 1600)) ASSERT_EQ(v, 0.5F);
}

TEST_F(MixerTest, ReaderErrorsNameTheOperationAndTheFile) {
  struct Case {
    const char* name;
    std::optional<Script> script;
    std::string message;
    bool recovers;  // the next call succeeds
  };
  Script seek_fails = constant(400000, 0.5F, 0.5F);
  seek_fails.fail_seek = true;
  Script read_fails = constant(400000, 0.5F, 0.5F);
  read_fails.fail_read_call = 0;
  const Case cases[] = {
      {"open", std::nullopt,
       "decode failed: open audio source /media/bad.wav: unsupported: no native audio decoder for this platform",
       false},
      {"seek", seek_fails, "decode failed: seek audio source /media/bad.wav: seek failed: scripted seek failure to 0",
       false},
      {"read", read_fails,
       "decode failed: decode audio source /media/bad.wav: decode failed: scripted read failure at call 0", true},
  };
  for (const Case& c : cases) {
    reset();  // each case registers the failing file anew
    // Two loud clips mixed before the failing one keep their (unclipped) sum.
    constant_clip(0.75F, 0.75F, 0, 60);
    constant_clip(0.75F, 0.75F, 0, 60);
    add_clip(add_track(), add_media("/media/bad.wav", c.script), 0, 60);
    ExportAudioMixer m = mixer();
    std::vector<float> out(3200);
    auto failed = m.mix_into(0, out);
    ASSERT_FALSE(failed.has_value()) << c.name;
    EXPECT_EQ(failed.error().kind, core::DecodeError::Kind::Decode) << c.name;
    EXPECT_EQ(failed.error().message(), c.message) << c.name;
    EXPECT_EQ(out[0], 1.5F) << c.name;
    EXPECT_EQ(m.spans()[2].reader != nullptr, c.script.has_value()) << c.name;
    EXPECT_EQ(m.mix_into(0, out).has_value(), c.recovers) << c.name;
  }

  // A file that could not be opened is tried again on the next call.
  reset();
  add_clip(add_track(), add_media("/media/late.wav"), 0, 60);
  ExportAudioMixer m = mixer();
  std::vector<float> out(3200);
  ASSERT_FALSE(m.mix_into(0, out).has_value());
  backend->add_audio("/media/late.wav", [](std::uint32_t, std::uint16_t) {
    return std::make_unique<dt::ScriptedAudioReader>(constant(4000, 0.5F, 0.5F));
  });
  ASSERT_TRUE(m.mix_into(0, out).has_value());
  EXPECT_EQ(out[0], 0.5F);
}

TEST_F(MixerTest, DenoiseSwitchRunsTheClipThroughTheSuppressor) {
  constexpr std::size_t kFrames = 48000 * 3;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> noise(-0.05F, 0.05F);
  Script script;
  for (std::size_t i = 0; i < kFrames * 2; ++i) script.samples.push_back(noise(rng));

  const auto run = [&](bool denoise, std::shared_ptr<dt::AudioReaderLog> log) {
    reset();
    Clip& clip = add_clip(add_track(), add_media("/media/noisy.wav", script, log), 0, 90);
    clip.denoise = denoise;
    ExportAudioMixer m = mixer();
    std::vector<float> all;
    for (std::uint64_t i = 0; i < 90; ++i) {
      const AudioBlock b = audio_block_for_frame(i, kRate);
      const std::vector<float> out = mix(m, b.start, static_cast<std::size_t>(b.frames));
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  };
  const auto energy = [](const std::vector<float>& s) {
    double sum = 0.0;
    for (std::size_t i = 48000 * 2; i < 120000 * 2; ++i) sum += static_cast<double>(s[i]) * s[i];
    return sum;
  };
  auto plain_log = std::make_shared<dt::AudioReaderLog>();
  auto denoised_log = std::make_shared<dt::AudioReaderLog>();
  const std::vector<float> plain = run(false, plain_log);
  const std::vector<float> denoised = run(true, denoised_log);
  EXPECT_EQ(plain, std::vector<float>(script.samples.begin(), script.samples.end()));
  EXPECT_LT(energy(denoised), 0.5 * energy(plain));
  // Consecutive blocks keep the suppressor's history: one seek for the whole run.
  EXPECT_EQ(denoised_log->seeks.size(), 1U);
}

}  // namespace
}  // namespace velmora::render
