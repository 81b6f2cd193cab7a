#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "media/block_ring.hpp"
#include "media/playback.hpp"
#include "tone_project.hpp"
#include "velmora/core/log.hpp"

namespace velmora::media {
namespace {

using testing::is_tone;
using testing::kToneLeft;
using testing::kToneRight;
using testing::ToneProject;

constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

AudioMsg snapshot_of(const models::Project& p) {
  return AudioMsg{AudioMsg::Snapshot{std::make_shared<const models::Project>(p)}};
}

models::Project empty_project(core::Rational rate) {
  models::Project p;
  p.timeline = models::Timeline::make(rate);
  return p;
}

// Queues a block whose frame f holds (f + base, -(f + base)).
void push_block(BlockRing& ring, std::uint64_t generation, float base) {
  MixedBlock* b = ring.writable();
  ASSERT_NE(b, nullptr);
  for (std::size_t f = 0; f < kBlockFrames; ++f) {
    b->samples[2 * f] = base + static_cast<float>(f);
    b->samples[2 * f + 1] = -(base + static_cast<float>(f));
  }
  b->generation = generation;
  ring.commit();
}

// ---------------------------------------------------------------- ring

TEST(BlockRing, HoldsSixBlocksInOrderAndReusesThem) {
  BlockRing ring;
  for (std::uint64_t g = 1; g <= kRingBlocks; ++g) push_block(ring, g, 0.0F);
  EXPECT_TRUE(ring.full());
  EXPECT_EQ(ring.writable(), nullptr);
  for (std::uint64_t round = 0; round < 20; ++round) {
    ASSERT_NE(ring.front(), nullptr);
    EXPECT_EQ(ring.front()->generation, round + 1);
    ring.pop();
    push_block(ring, round + 1 + kRingBlocks, 0.0F);
    EXPECT_EQ(ring.size(), kRingBlocks);
  }
  while (ring.front() != nullptr) ring.pop();
  EXPECT_EQ(ring.size(), 0U);
}

// ---------------------------------------------------------------- sink

struct SinkFixture {
  std::shared_ptr<BlockRing> ring = std::make_shared<BlockRing>();
  std::shared_ptr<AudioShared> shared = std::make_shared<AudioShared>();
  CallbackSink sink{ring, shared};
};

TEST(CallbackSink, ChannelLayouts) {
  struct Case {
    std::uint32_t channels;
    std::vector<float> first_frame;  // of the block's frame 3: (3, -3)
  };
  const Case cases[] = {
      {0, {0.0F}},  // treated as one channel: the average
      {1, {0.0F}},
      {2, {3.0F, -3.0F}},
      {6, {3.0F, -3.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    SinkFixture fx;
    fx.shared->generation = 1;
    fx.shared->playing = true;
    push_block(*fx.ring, 1, 0.0F);
    const std::size_t ch = std::max<std::uint32_t>(c.channels, 1);
    std::vector<float> out(8 * ch, 9.0F);
    EXPECT_EQ(fx.sink.fill(out, c.channels), 8U);
    const std::vector<float> frame3(out.begin() + static_cast<std::ptrdiff_t>(3 * ch),
                                    out.begin() + static_cast<std::ptrdiff_t>(4 * ch));
    EXPECT_EQ(frame3, c.first_frame);
    EXPECT_EQ(fx.shared->played.load(), 8U);
    EXPECT_EQ(fx.shared->underruns.load(), 0U);
  }
}

TEST(CallbackSink, PlaysOnlyTheCurrentGenerationAcrossBlockEdges) {
  SinkFixture fx;
  push_block(*fx.ring, 4, 1000.0F);  // stale: queued before the seek
  push_block(*fx.ring, 5, 0.0F);
  push_block(*fx.ring, 5, 5000.0F);
  fx.shared->generation = 5;
  fx.shared->playing = true;
  // 1000 frames, then 1000 more that straddle the two current blocks.
  std::vector<float> out(2000);
  EXPECT_EQ(fx.sink.fill(out, 2), 1000U);
  EXPECT_EQ(out[0], 0.0F);
  EXPECT_EQ(out[2 * 999], 999.0F);
  EXPECT_EQ(fx.sink.fill(out, 2), 1000U);
  EXPECT_EQ(out[0], 1000.0F);
  EXPECT_EQ(out[2 * 23], 1023.0F);
  EXPECT_EQ(out[2 * 24], 5000.0F);
  EXPECT_EQ(out[2 * 24 + 1], -5000.0F);
  EXPECT_EQ(fx.shared->played.load(), 2000U);
}

TEST(CallbackSink, UnderrunLeavesSilenceAndCountsOnlyWhatWasPlayed) {
  SinkFixture fx;
  fx.shared->generation = 2;
  fx.shared->playing = true;
  push_block(*fx.ring, 2, 1.0F);
  std::vector<float> out(2 * 1500, 9.0F);
  EXPECT_EQ(fx.sink.fill(out, 2), kBlockFrames);
  EXPECT_EQ(out[2 * 1023], 1024.0F);
  for (std::size_t i = 2 * kBlockFrames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0F) << i;
  EXPECT_EQ(fx.shared->played.load(), kBlockFrames);
  EXPECT_EQ(fx.shared->underruns.load(), 1U);
  EXPECT_EQ(fx.ring->size(), 0U);
}

TEST(CallbackSink, PreviewIsHeardWithoutMovingTheClockAndPauseIsSilent) {
  SinkFixture fx;
  fx.shared->generation = 3;
  fx.shared->scrubbing = true;
  push_block(*fx.ring, 3, 1.0F);
  push_block(*fx.ring, 3, 1.0F);
  std::vector<float> out(2 * 512);
  EXPECT_EQ(fx.sink.fill(out, 2), 512U);
  EXPECT_EQ(out[0], 1.0F);
  EXPECT_EQ(fx.shared->played.load(), 0U);

  fx.shared->scrubbing = false;  // paused: the held block goes, the queue stays
  EXPECT_EQ(fx.sink.fill(out, 2), 0U);
  for (float v : out) ASSERT_EQ(v, 0.0F);
  EXPECT_EQ(fx.ring->size(), 1U);
}

// ---------------------------------------------------------------- mixer

TEST(Mixer, PositionFollowsTheProjectRate) {
  struct Case {
    core::Rational rate;
    std::int64_t frame;
    std::int64_t position;
  };
  const Case cases[] = {
      {{30, 1}, 30, 48000},
      {{30000, 1001}, 30000, std::int64_t{1001} * 48000},
      {{24, 1}, -24, -48000},
      {{30, 1}, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    Mixer m;
    m.apply(snapshot_of(empty_project(c.rate)));
    m.apply(AudioMsg{AudioMsg::Play{c.frame, 1}});
    EXPECT_EQ(m.position(), c.position) << c.frame;
  }
  Mixer before_any_snapshot;
  before_any_snapshot.apply(AudioMsg{AudioMsg::Play{300, 1}});
  EXPECT_EQ(before_any_snapshot.position(), 0);
}

TEST(Mixer, FrameRateChangeDuringPlaybackKeepsTheProjectFrame) {
  Mixer m;
  m.apply(snapshot_of(empty_project({30, 1})));
  m.apply(AudioMsg{AudioMsg::Play{30, 1}});
  m.apply(snapshot_of(empty_project({60, 1})));
  EXPECT_EQ(m.position(), 24000);  // frame 30 at 60/1 is half a second
  m.apply(AudioMsg{AudioMsg::Stop{}});
  m.apply(snapshot_of(empty_project({30, 1})));
  EXPECT_EQ(m.position(), 24000);  // stopped: untouched
}

TEST(Mixer, SeekMixesFourBlocksOfTheProjectThenStops) {
  ToneProject tone;
  Mixer m;
  m.apply(snapshot_of(tone.project));
  m.apply(AudioMsg{AudioMsg::Seek{15, 9}});
  m.settle();
  ASSERT_TRUE(m.has_plan());
  EXPECT_EQ(m.position(), 24000);
  std::size_t blocks = 0;
  MixedBlock block;
  while (m.wants_blocks()) {
    m.mix_next(block);
    ++blocks;
    EXPECT_EQ(block.generation, 9U);
    EXPECT_TRUE(is_tone(block.samples[0], block.samples[1]));
    EXPECT_TRUE(is_tone(block.samples[kBlockSamples - 2], block.samples[kBlockSamples - 1]));
  }
  EXPECT_EQ(blocks, kPreviewBlocks);
  EXPECT_EQ(m.position(), 24000 + 4 * 1024);

  m.apply(AudioMsg{AudioMsg::Play{0, 10}});
  EXPECT_TRUE(m.wants_blocks());
  m.apply(AudioMsg{AudioMsg::Stop{}});
  EXPECT_FALSE(m.wants_blocks());
}

TEST(Mixer, AnEditKeepsTheReadersOfUntouchedClipsAndPlaysOn) {
  ToneProject tone;
  Mixer m;
  m.apply(snapshot_of(tone.project));
  m.apply(AudioMsg{AudioMsg::Play{0, 1}});
  m.settle();
  MixedBlock block;
  m.mix_next(block);
  ASSERT_EQ(*tone.opened, 1U);

  // An edit elsewhere (a marker): the rebuilt plan reads on from the open reader.
  models::Project edited = tone.project;
  models::Marker marker;
  marker.id = models::MarkerId(40);
  marker.tick = {15, {30, 1}};
  marker.name = "cue";
  ASSERT_TRUE(edited.timeline.add_marker(marker).has_value());
  m.apply(snapshot_of(edited));
  m.settle();
  m.mix_next(block);
  EXPECT_EQ(*tone.opened, 1U);
  EXPECT_TRUE(is_tone(block.samples[0], block.samples[1]));
  EXPECT_EQ(m.position(), 2048);

  // Removing the clip leaves nothing audible: no plan, silence, nothing opened.
  models::Project muted = tone.project;
  ASSERT_TRUE(muted.timeline.remove_clip(models::ClipId(9)).has_value());
  m.apply(snapshot_of(muted));
  m.settle();
  EXPECT_FALSE(m.has_plan());
  block.samples.fill(1.0F);
  m.mix_next(block);
  for (float v : block.samples) ASSERT_EQ(v, 0.0F);
  EXPECT_EQ(*tone.opened, 1U);
}

TEST(Mixer, FailedMixMutesUntilTheNextSeek) {
  ToneProject tone(300, true);  // the first read fails
  core::log::Capture log;
  Mixer m;
  m.apply(snapshot_of(tone.project));
  m.apply(AudioMsg{AudioMsg::Play{0, 1}});
  m.settle();
  MixedBlock block;
  block.samples.fill(3.0F);
  m.mix_next(block);
  EXPECT_FALSE(m.has_plan());
  for (float v : block.samples) ASSERT_EQ(v, 0.0F);
  const auto warned = log.find([](const core::log::Event& e) {
    return e.level == core::log::Level::Warn &&
           e.message.starts_with("audio mix failed, muting until the next edit/seek: ") &&
           e.message.find("scripted read failure") != std::string::npos;
  });
  EXPECT_EQ(warned.size(), 1U);
  m.mix_next(block);  // still muted, still advancing
  EXPECT_EQ(m.position(), 2048);
  m.apply(AudioMsg{AudioMsg::Seek{0, 2}});
  m.settle();
  EXPECT_TRUE(m.has_plan());
  m.mix_next(block);  // a fresh reader: the failure was its first read only
  EXPECT_TRUE(is_tone(block.samples[0], block.samples[1]));
}

TEST(MixerLoop, SeekQueuesExactlyFourBlocksAndPlayFillsTheRing) {
  ToneProject tone;
  auto ring = std::make_shared<BlockRing>();
  auto [tx, rx] = core::channel<AudioMsg>();
  std::thread loop([rx = std::move(rx), ring]() mutable { mixer_loop(std::move(rx), ring); });
  const auto wait_for_size = [&](std::size_t n) {
    for (int i = 0; i < 2000 && ring->size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ring->size();
  };
  ASSERT_TRUE(tx.send(snapshot_of(tone.project)).has_value());
  ASSERT_TRUE(tx.send(AudioMsg{AudioMsg::Seek{0, 1}}).has_value());
  EXPECT_EQ(wait_for_size(4), 4U);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ring->size(), 4U);
  while (ring->front() != nullptr) ring->pop();

  ASSERT_TRUE(tx.send(AudioMsg{AudioMsg::Play{0, 2}}).has_value());
  EXPECT_EQ(wait_for_size(kRingBlocks), kRingBlocks);
  const MixedBlock* first = ring->front();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->generation, 2U);
  EXPECT_TRUE(is_tone(first->samples[0], first->samples[1]));
  ring->close_consumer();  // the output is gone: the loop ends
  loop.join();
  (void)tx;
}

TEST(MixerLoop, EndsWhenEverySenderIsGone) {
  auto ring = std::make_shared<BlockRing>();
  auto [tx, rx] = core::channel<AudioMsg>();
  std::thread loop([rx = std::move(rx), ring]() mutable { mixer_loop(std::move(rx), ring); });
  ASSERT_TRUE(tx.send(AudioMsg{AudioMsg::Stop{}}).has_value());
  { auto gone = std::move(tx); }
  loop.join();
  EXPECT_EQ(ring->size(), 0U);
}

// ---------------------------------------------------------------- transport

struct TransportFixture {
  TransportFixture() {
    auto [tx, rx] = core::channel<AudioMsg>();
    audio = AudioHandle(std::move(tx), std::make_shared<AudioShared>(), kOutputRate);
    inbox.emplace(std::move(rx));
  }
  std::optional<AudioMsg> next() {
    auto m = inbox->try_recv();
    if (!m) return std::nullopt;
    return std::move(*m);
  }
  AudioHandle audio;
  std::optional<core::Receiver<AudioMsg>> inbox;
};

TEST(Transport, PlayAtNormalSpeedStartsANewGeneration) {
  TransportFixture fx;
  AudioShared& s = fx.audio.shared();
  s.played = 777;
  s.scrubbing = true;
  transport_play(fx.audio, 100, 1, 1);
  EXPECT_EQ(s.generation.load(), 1U);
  EXPECT_EQ(s.start_frame.load(), 100);
  EXPECT_EQ(s.played.load(), 0U);
  EXPECT_TRUE(s.playing.load());
  EXPECT_FALSE(s.scrubbing.load());
  auto m = fx.next();
  ASSERT_TRUE(m.has_value());
  const auto* play = std::get_if<AudioMsg::Play>(&m->value);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->frame, 100);
  EXPECT_EQ(play->generation, 1U);
}

TEST(Transport, OtherSpeedsPauseAndStopRunSilent) {
  struct Case {
    const char* name;
    void (*act)(AudioHandle&);
  };
  const Case cases[] = {
      {"double speed", [](AudioHandle& a) { transport_play(a, 100, 2, 1); }},
      {"reverse", [](AudioHandle& a) { transport_play(a, 100, -1, 1); }},
      {"pause", [](AudioHandle& a) { transport_pause(a); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransportFixture fx;
    AudioShared& s = fx.audio.shared();
    s.generation = 5;
    s.playing = true;
    s.scrubbing = true;
    c.act(fx.audio);
    EXPECT_EQ(s.generation.load(), 5U);
    EXPECT_FALSE(s.playing.load());
    EXPECT_FALSE(s.scrubbing.load());
    auto m = fx.next();
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(std::holds_alternative<AudioMsg::Stop>(m->value));
    EXPECT_FALSE(fx.next().has_value());
  }
}

TEST(Transport, SeekPreviewNeedsAMixer) {
  TransportFixture fx;
  AudioShared& s = fx.audio.shared();
  s.playing = true;
  seek_preview(fx.audio, 42);
  seek_preview(fx.audio, 43);
  EXPECT_EQ(s.generation.load(), 2U);
  EXPECT_FALSE(s.playing.load());
  EXPECT_TRUE(s.scrubbing.load());
  for (std::uint64_t g = 1; g <= 2; ++g) {
    auto m = fx.next();
    ASSERT_TRUE(m.has_value());
    const auto* seek = std::get_if<AudioMsg::Seek>(&m->value);
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->frame, 41 + static_cast<std::int64_t>(g));
    EXPECT_EQ(seek->generation, g);
  }

  AudioHandle silent;  // no output: nothing changes
  seek_preview(silent, 42);
  EXPECT_EQ(silent.shared().generation.load(), 0U);
  EXPECT_FALSE(silent.shared().scrubbing.load());
}

// ---------------------------------------------------------------- clock

TEST(PlaybackClock, WallClockTable) {
  struct Case {
    const char* name;
    TickArgs args;
    std::int32_t frame;
  };
  const Case cases[] = {
      {"one second at 30/1", {100, 1000, 2000, 30, 1, 1, 1}, 130},
      {"double speed", {100, 0, 1000, 30, 1, 2, 1}, 160},
      {"reverse", {100, 0, 1000, 30, 1, -1, 1}, 70},
      {"now before start", {100, 5000, 1000, 30, 1, 1, 1}, 100},
      {"ntsc truncates", {0, 0, 1001, 30000, 1001, 1, 1}, 30},
      {"zero rate", {100, 0, 1000, 0, 1, 1, 1}, 100},
      {"zero speed", {100, 0, 1000, 30, 1, 0, 1}, 100},
      {"negative speed denominator", {100, 0, 1000, 30, 1, 1, -1}, 100},
      {"clamped high", {kI32Max, 0, 100000, 30, 1, 1, 1}, kI32Max},
      {"clamped low", {std::int64_t{kI32Min} - 5, 0, 0, 30, 1, 1, 1}, kI32Min},
  };
  for (const Case& c : cases) EXPECT_EQ(wall_clock_frame(c.args), c.frame) << c.name;
}

TEST(PlaybackClock, AudioClockTable) {
  struct Case {
    const char* name;
    std::int64_t start;
    std::uint64_t played;
    std::uint32_t sample_rate;
    std::int32_t rate_num, rate_den;
    std::int32_t frame;
  };
  const Case cases[] = {
      {"one second", 10, 48000, 48000, 30, 1, 40},
      {"floors", 10, 47999, 48000, 30, 1, 39},
      {"ntsc", 0, 48048, 48000, 30000, 1001, 30},
      {"no output", 10, 48000, 0, 30, 1, 10},
      {"no rate", 10, 48000, 48000, 0, 1, 10},
      {"huge", 0, std::numeric_limits<std::uint64_t>::max(), 48000, 30, 1, kI32Max},
  };
  for (const Case& c : cases) {
    AudioShared s;
    s.start_frame = c.start;
    s.played = c.played;
    EXPECT_EQ(audio_clock_frame(s, c.sample_rate, c.rate_num, c.rate_den), c.frame) << c.name;
  }
}

TEST(PlaybackClock, FollowsTheDeviceAndFallsBackAfterAStall) {
  TransportFixture fx;
  core::log::Capture log;
  PlaybackClock clock;
  transport_play(fx.audio, 100, 1, 1);
  AudioShared& s = fx.audio.shared();
  const auto tick = [&](std::int64_t now) { return clock.tick(fx.audio, {100, 0, now, 30, 1, 1, 1}); };

  EXPECT_EQ(tick(0), 100);
  EXPECT_EQ(tick(200), 100);  // the first block has not reached the device yet
  s.played = 48000;
  EXPECT_EQ(tick(1000), 130);
  EXPECT_EQ(tick(1249), 130);  // frozen, but not for 250 ms yet
  EXPECT_FALSE(clock.on_wall_time());
  EXPECT_EQ(tick(1250), 137);  // 250 ms without progress: wall time from the play's start
  EXPECT_TRUE(clock.on_wall_time());
  s.played = 96000;  // the device moving again does not bring it back for this play
  EXPECT_EQ(tick(2000), 160);
  EXPECT_EQ(log.find([](const core::log::Event& e) { return e.level == core::log::Level::Warn; }).size(), 1U);

  transport_play(fx.audio, 0, 1, 1);  // a new play trusts the device again
  EXPECT_EQ(clock.tick(fx.audio, {0, 3000, 3000, 30, 1, 1, 1}), 0);
  EXPECT_FALSE(clock.on_wall_time());
}

TEST(PlaybackClock, LostOutputAndOtherSpeedsUseTheWallClock) {
  TransportFixture fx;
  PlaybackClock clock;
  transport_play(fx.audio, 100, 1, 1);
  fx.audio.shared().played = 48000;
  EXPECT_EQ(clock.tick(fx.audio, {100, 0, 10, 30, 1, 1, 1}), 130);
  fx.audio.shared().lost = true;
  core::log::Capture log;
  EXPECT_EQ(clock.tick(fx.audio, {100, 0, 500, 30, 1, 1, 1}), 115);
  EXPECT_EQ(clock.tick(fx.audio, {100, 0, 1000, 30, 1, 2, 1}), 160);

  PlaybackClock silent_clock;
  AudioHandle silent;
  silent.shared().played = 48000;
  EXPECT_EQ(silent_clock.tick(silent, {100, 0, 1000, 30, 1, 1, 1}), 130);
}

}  // namespace
}  // namespace velmora::media
