#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/output.hpp"
#include "media/playback.hpp"
#include "paced_fake.hpp"
#include "tone_project.hpp"
#include "velmora/core/log.hpp"

namespace velmora::media {
namespace {

using testing::is_tone;
using testing::ToneProject;
using Clock = std::chrono::steady_clock;
using testing::FakeControl;
using testing::PacedFakeDevice;

template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 3000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

TEST(AudioOutput, PacedDeviceDrivesTheClockAndAStallFallsBack) {
  ToneProject tone;
  auto control = std::make_shared<FakeControl>();
  auto started = AudioSystem::start_on(std::make_unique<PacedFakeDevice>(control, 2));
  ASSERT_TRUE(started.has_value()) << started.error();
  AudioHandle audio = started->handle();
  ASSERT_TRUE(audio.connected());
  EXPECT_EQ(audio.sample_rate(), kOutputRate);
  audio.publish_snapshot(tone.project);
  transport_play(audio, 0, 1, 1);
  const auto t0 = Clock::now();
  ASSERT_TRUE(eventually([&] { return audio.shared().played.load() >= 9600; }));
  // A pacing device never gets more than the wall time plus the buffer.
  const auto elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
  EXPECT_LE(audio.shared().played.load(), static_cast<std::uint64_t>(elapsed_us * 48 / 1000) + kBufferFrames);

  PlaybackClock clock;
  EXPECT_GE(clock.tick(audio, {0, 0, 0, 30, 1, 1, 1}), 6);  // 9600 frames at 30/1
  control->stalled = true;
  ASSERT_TRUE(eventually([&] {
    const std::uint64_t before = audio.shared().played.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return audio.shared().played.load() == before;
  }));
  core::log::Capture log;
  (void)clock.tick(audio, {0, 0, 10000, 30, 1, 1, 1});
  EXPECT_EQ(clock.tick(audio, {0, 0, 10300, 30, 1, 1, 1}), 309);
  EXPECT_TRUE(clock.on_wall_time());
  EXPECT_EQ(log.count(core::log::Level::Warn), 1U);
}

TEST(AudioOutput, StreamErrorMarksTheOutputLost) {
  auto control = std::make_shared<FakeControl>();
  core::log::Capture log;
  auto started = AudioSystem::start_on(std::make_unique<PacedFakeDevice>(control, 2));
  ASSERT_TRUE(started.has_value());
  AudioHandle audio = started->handle();
  control->fail = true;
  ASSERT_TRUE(eventually([&] { return audio.shared().lost.load(); }));
  EXPECT_TRUE(log.contains(core::log::Level::Warn, kAudioTarget, "audio stream error: device unplugged"));
  PlaybackClock clock;
  transport_play(audio, 0, 1, 1);
  EXPECT_EQ(clock.tick(audio, {0, 0, 1000, 30, 1, 1, 1}), 30);
}

TEST(AudioOutput, NoDeviceStartsSilentOnWallTime) {
  core::log::Capture log;
  AudioSystem system = AudioSystem::start("velmora_no_such_pcm");
  AudioHandle audio = system.handle();
  EXPECT_FALSE(audio.connected());
  EXPECT_EQ(audio.sample_rate(), 0U);
  EXPECT_EQ(system.sample_rate(), 0U);
  const auto warnings = log.find([](const core::log::Event& e) { return e.level == core::log::Level::Warn; });
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].message,
            "audio output unavailable, playback clock falls back to wall time: no default output device");
  audio.publish_snapshot(models::Project());  // dropped without a mixer
  transport_play(audio, 10, 1, 1);
  PlaybackClock clock;
  EXPECT_EQ(clock.tick(audio, {10, 0, 1000, 30, 1, 1, 1}), 40);
}

// A device that takes only 16-bit integers, defined in an ALSA user
// configuration that a temporary HOME points at.
TEST(AudioOutput, IntegerOnlyDeviceIsRefused) {
  const auto home = std::filesystem::temp_directory_path() / ("velmora-alsa-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  std::ofstream(home / ".asoundrc") << "pcm.velmora_int16 {\n  type linear\n  slave { pcm null; format S16_LE }\n}\n";
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home != nullptr ? old_home : "";
  ::setenv("HOME", home.c_str(), 1);
  snd_config_update_free_global();  // drop the configuration read under the old HOME
  core::log::Capture log;
  auto refused = AudioSystem::try_start("velmora_int16");
  AudioSystem fallback = AudioSystem::start("velmora_int16");
  if (old_home != nullptr) {
    ::setenv("HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  snd_config_update_free_global();
  std::filesystem::remove_all(home);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "no f32 output config at 48000 Hz");
  EXPECT_FALSE(fallback.handle().connected());
  EXPECT_TRUE(log.contains(core::log::Level::Warn, kAudioTarget,
                           "audio output unavailable, playback clock falls back to wall time: no f32 output config "
                           "at 48000 Hz"));
}

// ALSA's "file" device writes what it is given to a raw file of FLOAT_LE
// stereo frames; it does not pace, so this also checks the wall-time bound.
class FileDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("velmora-audio-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    file = dir / "out.raw";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string device() const { return "file:FILE=" + file.string() + ",FORMAT=raw"; }

  std::vector<float> recorded() const {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  struct Frames {
    std::size_t total = 0;
    std::size_t tone = 0;
    std::size_t other = 0;  // neither tone nor silence
    std::size_t first_tone = 0;
    std::size_t last_tone = 0;
  };
  static Frames count(const std::vector<float>& s) {
    Frames f;
    f.total = s.size() / 2;
    for (std::size_t i = 0; i < f.total; ++i) {
      if (is_tone(s[2 * i], s[2 * i + 1])) {
        if (f.tone++ == 0) f.first_tone = i;
        f.last_tone = i;
      } else if (s[2 * i] != 0.0F || s[2 * i + 1] != 0.0F) {
        ++f.other;
      }
    }
    return f;
  }

  std::filesystem::path dir;
  std::filesystem::path file;
};

TEST_F(FileDeviceTest, SeekPreviewIsExactly4096FramesOfToneThenSilence) {
  ToneProject tone;
  {
    auto started = AudioSystem::try_start(device());
    ASSERT_TRUE(started.has_value()) << started.error();
    AudioHandle audio = started->handle();
    audio.publish_snapshot(tone.project);
    seek_preview(audio, 30);
    ASSERT_TRUE(eventually([&] { return count(recorded()).tone >= 4096; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // and nothing more comes
    EXPECT_EQ(audio.shared().played.load(), 0U);  // the clock does not move for a preview
  }
  const Frames f = count(recorded());
  EXPECT_EQ(f.tone, 4096U);
  EXPECT_EQ(f.other, 0U);
  EXPECT_GT(f.total, f.last_tone + 1);  // silence after it
}

TEST_F(FileDeviceTest, PlaybackRecordsExactlyWhatTheClockCounted) {
  ToneProject tone;
  std::uint64_t played = 0;
  std::uint64_t bound = 0;
  {
    auto started = AudioSystem::try_start(device());
    ASSERT_TRUE(started.has_value()) << started.error();
    AudioHandle audio = started->handle();
    audio.publish_snapshot(tone.project);
    const auto t0 = Clock::now();
    transport_play(audio, 0, 1, 1);
    ASSERT_TRUE(eventually([&] { return audio.shared().played.load() >= 4800; }));
    transport_pause(audio);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
    played = audio.shared().played.load();
    bound = static_cast<std::uint64_t>(us * 48 / 1000) + kBufferFrames + kPeriodFrames;
  }
  const Frames f = count(recorded());
  EXPECT_EQ(f.tone, played);
  EXPECT_EQ(f.other, 0U);
  EXPECT_LE(played, bound);  // the non-pacing device did not run the clock ahead
  EXPECT_EQ(f.last_tone - f.first_tone + 1, f.tone);
}

}  // namespace
}  // namespace velmora::media
