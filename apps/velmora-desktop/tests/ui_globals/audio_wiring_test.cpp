// Playback through the transport and playhead callbacks on the real globals:
// with ALSA's "file" device the sound and the clock come from the mixer and
// the frames the device took; without a device everything runs on wall time.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "media/output.hpp"
#include "qt_app.hpp"
#include "tone_project.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/editor_session_handlers.hpp"
#include "wiring/transport_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

using namespace std::chrono_literals;

template <class Pred>
bool within_3s(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::size_t tone_frames(const std::filesystem::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> s(bytes.size() / sizeof(float));
  if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
  std::size_t tone = 0;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) tone += media::testing::is_tone(s[i], s[i + 1]) ? 1 : 0;
  return tone;
}

std::vector<std::int64_t> rendered_frames(testing::WorkerInbox& inbox) {
  std::vector<std::int64_t> frames;
  for (auto& m : inbox.drain()) {
    if (const auto* r = m.get_if<worker::msg::RenderFrame>()) frames.push_back(r->tick);
  }
  return frames;
}

struct Wired {
  explicit Wired(const worker::AudioHandle& a) : audio(a) {
    install_transport_handlers(globals, gate, audio);
    install_editor_session_handlers(globals, *inbox.handle, {.gate = gate, .audio = audio});
  }
  GlobalHolder globals;
  std::shared_ptr<InteractionGate> gate = std::make_shared<InteractionGate>();
  testing::WorkerInbox inbox;
  worker::AudioHandle audio;
  TransportBackend& transport = globals.get<TransportBackend>();
  EditorStore& editor = globals.get<EditorStore>();
  TimelineStore& timeline = globals.get<TimelineStore>();
};

TEST(AudioWiring, PlayPauseStopAndSeekThroughTheFileDevice) {
  testing::app();
  test_support::TempDir dir("velmora-audio-wiring");
  const auto raw = dir / "out.raw";
  media::testing::ToneProject tone;
  std::uint64_t played = 0;
  {
    media::AudioSystem system = media::AudioSystem::start("file:FILE=" + raw.string() + ",FORMAT=raw");
    ASSERT_TRUE(system.handle().connected());
    EXPECT_EQ(system.handle().sample_rate(), 48000U);
    system.handle().publish_snapshot(tone.project);
    Wired w(system.handle());
    const worker::AudioShared& clock = w.audio.shared();
    // Start and "now" are equal: the wall clock would stay at 100.
    const auto tick = [&] { return w.transport.playback_tick(100, 0, 0, 30, 1, 1, 1); };

    w.transport.transport_play(100, 1, 1);
    EXPECT_TRUE(w.gate->playback_active);
    EXPECT_EQ(clock.generation.load(), 1U);
    EXPECT_TRUE(clock.playing.load());
    ASSERT_TRUE(within_3s([&] { return tick() >= 103; })) << "the device played a tenth of a second";

    w.transport.transport_pause();
    EXPECT_FALSE(w.gate->playback_active);
    EXPECT_FALSE(clock.playing.load());
    const int paused_at = tick();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(tick(), paused_at);
    played = clock.played.load();

    // A playhead move while paused: the frame, then about 85 ms of sound.
    w.editor.on_playhead_changed(60);
    EXPECT_EQ(rendered_frames(w.inbox), std::vector<std::int64_t>{60});
    EXPECT_EQ(clock.generation.load(), 2U);
    EXPECT_TRUE(clock.scrubbing.load());
    EXPECT_FALSE(clock.playing.load());
    ASSERT_TRUE(within_3s([&] { return tone_frames(raw) >= played + 4096; }));
    std::this_thread::sleep_for(150ms);  // and nothing after it
    EXPECT_EQ(clock.played.load(), played);

    // While the timeline plays, the audio keeps its own clock.
    w.timeline.set_playing(true);
    w.editor.on_playhead_changed(90);
    EXPECT_EQ(rendered_frames(w.inbox), std::vector<std::int64_t>{90});
    EXPECT_EQ(clock.generation.load(), 2U);

    // Another speed runs silent on the wall clock; stop clears the flag later.
    w.transport.transport_play(0, 2, 1);
    EXPECT_TRUE(w.gate->playback_active);
    EXPECT_EQ(clock.generation.load(), 2U);
    EXPECT_FALSE(clock.playing.load());
    EXPECT_FALSE(clock.scrubbing.load());
    EXPECT_EQ(w.transport.playback_tick(0, 0, 1000, 30, 1, 2, 1), 60);
    w.transport.request_stop();
    EXPECT_FALSE(w.gate->playback_active);
    testing::run_posted();
    EXPECT_FALSE(w.timeline.get_playing());
  }
  EXPECT_EQ(tone_frames(raw), played + 4096);
}

TEST(AudioWiring, WithoutADeviceEverythingRunsOnWallTime) {
  testing::app();
  core::log::Capture log;
  media::AudioSystem system = media::AudioSystem::start("velmora-no-such-device");
  EXPECT_FALSE(system.handle().connected());
  EXPECT_EQ(system.handle().sample_rate(), 0U);
  EXPECT_EQ(log.find([](const core::log::Event& e) { return e.level == core::log::Level::Warn; }).size(), 1U);
  Wired w(system.handle());
  w.transport.transport_play(100, 1, 1);
  EXPECT_TRUE(w.gate->playback_active);
  EXPECT_EQ(w.transport.playback_tick(100, 0, 1000, 30, 1, 1, 1), 130);
  w.transport.transport_pause();
  w.editor.on_playhead_changed(12);
  EXPECT_EQ(rendered_frames(w.inbox), std::vector<std::int64_t>{12});
  EXPECT_FALSE(w.audio.shared().scrubbing.load());
  EXPECT_NE(w.gate->last_scrub_ms.load(), InteractionGate::kNever);
}

}  // namespace
}  // namespace velmora::ui
