// Retiming, clip audio, ducking and beats through the worker loop.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "clip_fixture.hpp"
#include "worker/handle.hpp"

namespace velmora::worker {
namespace {
using core::log::Capture;
using core::log::Level;
using testing::ClipHarness;
using testing::ClipProject;
using testing::text_of;

constexpr const char* kRetime = "velmora_desktop::preview_worker::clip_retime";
constexpr const char* kAudio = "velmora_desktop::preview_worker::clip_audio";

// Main: v [0,60) then next [60,90); its extracted-style partner on A2.
struct RetimeScene {
  ClipProject p;
  models::ClipId v, next, partner;
  RetimeScene(std::int64_t partner_end_gap = 100) {
    v = p.place(p.main, 0, 60);
    next = p.place(p.main, 60, 30);
    partner = p.place(p.music, 0, 60);
    if (partner_end_gap < 100) p.place(p.music, 60 + partner_end_gap, 10);
    p.link({v, partner});
  }
};

TEST(SetClipSpeed, RetimesTheGroupOrNothing) {
  struct Case {
    std::int32_t num, den;
    bool linkage;
    std::int64_t gap_after_partner;  // 100: nothing after the partner
    std::int64_t v_len, partner_len;  // expected durations
    const char* failure;              // nullptr: success
  };
  const std::vector<Case> cases{
      {2, 1, true, 100, 30, 30, nullptr},
      {2, 1, false, 100, 30, 60, nullptr},
      {1, 2, true, 100, 60, 60, "set clip speed failed: "},  // would overlap `next`
      {0, 1, true, 100, 60, 60, "set clip speed failed: invalid parameter: speed must be positive"},
  };
  for (const Case& k : cases) {
    RetimeScene s(k.gap_after_partner);
    ClipHarness h(s.p);
    h.state().linkage = k.linkage;
    Capture capture;
    h.run(msg::SetClipSpeed{text_of(s.v), k.num, k.den, false});
    EXPECT_EQ(h.clip(s.v).timeline.duration.value, k.v_len) << k.num << "/" << k.den;
    EXPECT_EQ(h.clip(s.partner).timeline.duration.value, k.partner_len);
    EXPECT_EQ(h.start_of(s.next), 60);  // never rippled
    EXPECT_EQ(h.published(), 1U);       // a refusal publishes the restored state too
    if (k.failure == nullptr) {
      const auto line = capture.first("retimed clip");
      ASSERT_TRUE(line);
      EXPECT_EQ(line->field("clips"), k.linkage ? "2" : "1");
      EXPECT_EQ(h.undo_steps(), 1U);
    } else {
      const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
      ASSERT_EQ(errors.size(), 1U);
      EXPECT_TRUE(errors[0].message.starts_with(k.failure)) << errors[0].message;
      EXPECT_EQ(errors[0].target, kRetime);
      EXPECT_EQ(h.undo_steps(), 0U);
    }
  }
}

TEST(SetClipSpeed, AnyMemberRefusingLeavesTheWholeGroupAsItWas) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  const auto partner = p.place(p.music, 0, 60);
  p.place(p.music, 60, 10);  // slowing the partner down would run into this
  p.link({v, partner});
  ClipHarness h(p);
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::SetClipSpeed{text_of(v), 1, 2, false});
  EXPECT_EQ(h.engine().project(), before);
  EXPECT_EQ(h.undo_steps(), 0U);
  const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].field("clip_id"), partner.display());
}

TEST(SetClipPitch, GeneratedMembersAreRefusedByTheModel) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 30);
  const auto title = p.place_text(0, 30);
  p.link({v, title});
  ClipHarness h(p);
  Capture capture;
  h.run(msg::SetClipPitch{text_of(v), false});
  EXPECT_TRUE(h.clip(v).preserve_pitch);
  EXPECT_TRUE(capture.first("set clip pitch failed: invalid parameter: pitch lock requires a media-backed clip"));
  EXPECT_EQ(
      testing::logged_field(
          capture, "set clip pitch failed: invalid parameter: pitch lock requires a media-backed clip", "clip_id"),
      title.display());
  h.state().linkage = false;
  h.run(msg::SetDenoise{text_of(v), true});
  EXPECT_TRUE(h.clip(v).denoise);
  EXPECT_EQ(testing::logged_field(capture, "set denoise", "clips"), "1");
}

TEST(SpeedRamp, PresetsThroughTheHandleAndPointEditsClampAndCoverTheGroup) {
  // Nothing after either clip: a ramp changes their lengths.
  struct {
    ClipProject p;
    models::ClipId v, partner;
  } s;
  s.v = s.p.place(s.p.main, 0, 60);
  s.partner = s.p.place(s.p.music, 0, 60);
  s.p.link({s.v, s.partner});
  ClipHarness h(s.p);
  WorkerHandle handle(*h.sender);
  Capture capture;
  handle.set_speed_curve(text_of(s.v), " hero ");
  h.settle();
  const auto set = capture.first("set speed ramp");
  ASSERT_TRUE(set);
  const std::size_t points = h.clip(s.v).speed_curve.keyframes().size();
  ASSERT_GE(points, 2U);
  EXPECT_EQ(set->field("points"), std::to_string(points));
  EXPECT_EQ(h.clip(s.partner).speed_curve, h.clip(s.v).speed_curve);

  struct Case {
    float value;
    float stored;
  };
  for (const Case k : {Case{500.0F, 100.0F}, Case{0.01F, 0.05F}, Case{2.5F, 2.5F},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0.05F}}) {
    handle.set_speed_curve_point(text_of(s.v), 1, k.value);
    h.settle();
    EXPECT_EQ(h.clip(s.v).speed_curve.keyframes()[1].value, k.stored) << k.value;
    EXPECT_EQ(h.clip(s.partner).speed_curve, h.clip(s.v).speed_curve);
  }

  capture.clear();
  handle.set_speed_curve_point(text_of(s.v), static_cast<std::int32_t>(points), 2.0F);
  h.settle();
  const auto out = capture.first("set-speed-curve-point ignored: index out of range");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->level, Level::Warn);
  EXPECT_EQ(out->field("index"), std::to_string(points));

  handle.set_speed_curve(text_of(s.v), "none");
  h.settle();
  EXPECT_EQ(testing::logged_field(capture, "set speed ramp", "points"), "0");
  EXPECT_TRUE(h.clip(s.v).speed_curve.is_constant());
  handle.set_speed_curve_point(text_of(s.v), 0, 2.0F);
  h.settle();
  EXPECT_EQ(capture
                .find([](const core::log::Event& e) {
                  return e.message == "set-speed-curve-point ignored: index out of range";
                })
                .size(),
            2U);
}

TEST(ClampRampSpeed, KeepsSpeedsBetweenBounds) {
  struct Case {
    float in, out;
  };
  for (const Case k : {Case{0.0F, 0.05F}, Case{-3.0F, 0.05F}, Case{0.05F, 0.05F}, Case{1.0F, 1.0F},
                       Case{100.0F, 100.0F}, Case{std::numeric_limits<float>::infinity(), 100.0F}}) {
    EXPECT_EQ(clamp_ramp_speed(k.in), k.out) << k.in;
  }
}

// ---- clip audio ----

TEST(SecondsToTicks, RoundsHalfAwayAndClamps) {
  struct Case {
    float seconds;
    core::Rational rate;
    std::int64_t ticks;
  };
  const std::vector<Case> cases{
      {0.5F, {30, 1}, 15},
      {0.05F, {30, 1}, 2},  // 1.5000000745 rounds up
      {-1.0F, {30, 1}, 0},
      {std::numeric_limits<float>::quiet_NaN(), {30, 1}, 0},
      {1.0F, {30000, 1001}, 30},
      {std::numeric_limits<float>::infinity(), {30, 1}, std::numeric_limits<std::int64_t>::max()},
      {3.0e38F, {30, 1}, std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& k : cases) EXPECT_EQ(seconds_to_ticks(k.seconds, k.rate), k.ticks) << k.seconds;
}

TEST(SetClipAudio, AVideoWithExtractedAudioAdjustsTheAudioClip) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  ClipHarness h(p);
  h.run(msg::ExtractAudio{text_of(v)});
  const auto audio = *h.engine().project().timeline.track(p.voice)->clips_ordered()[0];
  ASSERT_TRUE(audio.link);
  Capture capture;
  h.run(msg::SetClipAudio{text_of(v), 1, 0.5F, 0.5F, 1.0F});
  const auto line = capture.first("set clip audio");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field("clips"), "1");
  EXPECT_EQ(line->field("volume"), "Some(0.5)");
  EXPECT_EQ(h.clip(audio.id).fade_in, 15);
  EXPECT_EQ(h.clip(audio.id).fade_out, 30);
  EXPECT_EQ(h.clip(v).fade_in, 0);
  // The fades form leaves the volume as it is.
  h.run(msg::SetClipAudio{text_of(v), 0, 0.1F, 0.0F, 0.0F});
  EXPECT_EQ(*h.clip(audio.id).volume.constant_value(), 0.5F);
  EXPECT_EQ(h.clip(audio.id).fade_in, 3);
  EXPECT_EQ(capture.find([](const core::log::Event& e) { return e.message == "set clip audio"; })[1].field("volume"),
            "None");
}

TEST(SetClipAudio, OneRefusingTargetRollsBackTheOthers) {
  ClipProject p;
  const auto title = p.place_text(0, 60);
  const auto a = p.place(p.voice, 0, 60);
  const auto b = p.place(p.music, 0, 10);
  p.link({title, a, b});
  ClipHarness h(p);
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::SetClipAudio{text_of(title), 0, 1.0F, 0.0F, 0.0F});  // 30 ticks: longer than b
  EXPECT_EQ(h.engine().project(), before);
  EXPECT_EQ(h.undo_steps(), 0U);
  const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].field("clip_id"), b.display());
  EXPECT_EQ(h.published(), 1U);

  h.run(msg::SetClipAudio{"77777", 0, 1.0F, 0.0F, 0.0F});
  EXPECT_TRUE(capture.contains(Level::Warn, kAudio, "set-clip-audio ignored: no audible clip to adjust"));
  EXPECT_EQ(h.published(), 1U);
}

TEST(DuckUnderVoice, OnlyStrictOverlapsOnOtherVoiceLanesCountAndTheRefusalIsReported) {
  enum class Lane { Voice, Video, MusicOnVoiceLane };
  struct Case {
    std::int64_t voice_start;  // a 10-tick clip; the music covers [20, 50)
    Lane lane;
    const char* line;
    Level level;
  };
  constexpr const char* kNone = "duck-under-voice: no voice-lane clips overlap the selected music";
  const std::vector<Case> cases{
      {10, Lane::Voice, kNone, Level::Warn},  // ends where the music starts
      {11, Lane::Voice,
       "duck under voice failed: unsupported on this build: audio ducking needs the decoder's audio reader "
       "(deferred on mobile-support)",
       Level::Error},
      {30, Lane::Video, kNone, Level::Warn},
      {10, Lane::MusicOnVoiceLane, kNone, Level::Warn},  // its own lane never counts
  };
  for (const Case& k : cases) {
    ClipProject p;
    const bool own_lane = k.lane == Lane::MusicOnVoiceLane;
    const auto music = p.place(own_lane ? p.voice : p.music, 20, 30);
    if (own_lane) {
      p.place(p.voice, 0, 15);
    } else {
      p.place(k.lane == Lane::Voice ? p.voice : p.overlay, k.voice_start, 10);
    }
    ClipHarness h(p);
    const models::Project before = h.engine().project();
    Capture capture;
    h.run(msg::DuckUnderVoice{text_of(music)});
    EXPECT_TRUE(capture.contains(k.level, kAudio, k.line)) << k.voice_start;
    EXPECT_FALSE(capture.first("ducked music under voice"));
    EXPECT_EQ(h.published(), 0U);
    EXPECT_EQ(h.engine().project(), before);
  }
  ClipProject p;
  ClipHarness h(p);
  Capture capture;
  h.run(msg::DuckUnderVoice{"5"});
  EXPECT_TRUE(capture.contains(Level::Warn, kAudio, "duck-under-voice ignored: unknown clip"));
}

TEST(Beats, DetectIsRefusedAndClearIsOneUndoStep) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  p.project.timeline.clip_mut(v)->beats = {3, 9};
  const auto title = p.place_text(0, 30);
  ClipHarness h(p);
  Capture capture;
  h.run(msg::DetectBeats{text_of(v)});
  EXPECT_TRUE(
      capture.first("detect beats failed: unsupported on this build: beat detection must run as an async "
                    "decode/analysis background job outside pure dispatch, then apply its result in a "
                    "follow-up edit"));
  EXPECT_EQ(h.published(), 0U);
  h.run(msg::ClearBeats{text_of(v)});
  EXPECT_TRUE(capture.contains(Level::Info, kAudio, "cleared beats"));
  EXPECT_TRUE(h.clip(v).beats.empty());
  EXPECT_EQ(h.published(), 1U);
  h.run(msg::ClearBeats{text_of(title)});
  EXPECT_TRUE(capture.first("clear beats failed: invalid parameter: beats require a media-backed clip"));
  h.run(msg::Undo{});
  EXPECT_EQ(h.clip(v).beats, (std::vector<std::int64_t>{3, 9}));
}

}  // namespace
}  // namespace velmora::worker
