#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

// Video 1: a media clip (10) of 20 ticks playing source 0..50; Audio 2: a
// media clip (12); Text 3: a text clip (13).
class AudioEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("audio", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
    p.timeline.add_track(Track::make(TrackId(3), TrackKind::Text, "T"));
    add(1, Clip(video, ClipSource::Media{MediaId(1), span(0, 50)}, span(0, 20)));
    add(2, Clip(audio, ClipSource::Media{MediaId(1), span(0, 20)}, span(0, 20)));
    add(3, Clip(text, ClipSource::Generated{Generator::Text{"hi", {}}}, span(0, 20)));
  }

  void add(std::uint64_t track, Clip clip) { ASSERT_TRUE(p.timeline.add_clip(TrackId(track), std::move(clip))); }
  const Clip& clip(ClipId id) const { return *p.timeline.clip(id); }

  Project p;
  const ClipId video{10}, audio{12}, text{13}, missing{999};
};

TEST_F(AudioEditTest, GainAndFadeChecksInOrder) {
  struct Case {
    ClipId clip;
    std::optional<float> volume;
    core::RationalTime fade_in, fade_out;
    const char* expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const char* volume_range = "invalid parameter: volume must be between 0 and 10";
  const Case cases[] = {
      {missing, NAN, at(0), at(0), volume_range},
      {missing, inf, at(0), at(0), volume_range},
      {missing, -0.1F, at(0), at(0), volume_range},
      {missing, 10.5F, at(0), at(0), volume_range},
      // Rates before the clip, fade-in first; 48/2 is not 24/1.
      {missing,
       1.0F,
       {0, {48, 2}},
       {0, {30, 1}},
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 48, den: 2 }"},
      {missing,
       1.0F,
       at(0),
       {0, {30, 1}},
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
      {missing, 1.0F, at(0), at(0), "unknown clip: ClipId#999"},
      {text, 1.0F, at(-1), at(0), "invalid parameter: audio parameters require a media-backed clip"},
      // A negative fade-in is reported before the fade-out is looked at.
      {video, 1.0F, at(-1), at(50), "invalid parameter: fade_in must be ≥ 0"},
      {video, 1.0F, at(21), at(0), "invalid parameter: fade_in (21 ticks) is longer than the clip (20 ticks)"},
      {video, 1.0F, at(0), at(-3), "invalid parameter: fade_out must be ≥ 0"},
      {video, 1.0F, at(0), at(21), "invalid parameter: fade_out (21 ticks) is longer than the clip (20 ticks)"},
  };
  const Project before = p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(message_of(p.set_clip_audio(c.clip, c.volume, c.fade_in, c.fade_out)), c.expected);
  }
  EXPECT_EQ(p, before);
}

TEST_F(AudioEditTest, GainAndFadesAreStored) {
  // Each fade may cover the whole clip, together; bounds 0 and 10 pass; an
  // audio setting on a video track is fine.
  ASSERT_EQ(message_of(p.set_clip_audio(video, 10.0F, at(20), at(20))), "ok");
  EXPECT_EQ(clip(video).volume, Param<float>::constant(10.0F));
  EXPECT_EQ(clip(video).fade_in, 20);
  EXPECT_EQ(clip(video).fade_out, 20);
  ASSERT_EQ(message_of(p.set_clip_audio(audio, 0.0F, at(0), at(5))), "ok");
  EXPECT_EQ(clip(audio).volume, Param<float>::constant(0.0F));

  // Without a volume the keyframes stay; with one they go. Pan is untouched.
  const auto keyed = Param<float>::keyframed({{0, 0.5F, {}, std::nullopt}, {10, 2.0F, {}, std::nullopt}});
  p.timeline.clip_mut(video)->volume = keyed;
  p.timeline.clip_mut(video)->pan = Param<float>::constant(-0.5F);
  ASSERT_EQ(message_of(p.set_clip_audio(video, std::nullopt, at(3), at(4))), "ok");
  EXPECT_EQ(clip(video).volume, keyed);
  EXPECT_EQ(clip(video).fade_in, 3);
  EXPECT_EQ(clip(video).fade_out, 4);
  ASSERT_EQ(message_of(p.set_clip_audio(video, 1.5F, at(3), at(4))), "ok");
  EXPECT_EQ(clip(video).volume, Param<float>::constant(1.5F));
  EXPECT_EQ(clip(video).pan, Param<float>::constant(-0.5F));
}

TEST_F(AudioEditTest, BeatsAreFilteredSortedAndDeduplicated) {
  auto first = p.set_clip_beats(video, {5, 3, 5, 100, -1, 50, 49});
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(clip(video).beats, (std::vector<std::int64_t>{3, 5, 49}));
  // An empty list clears and hands back the old one.
  auto second = p.set_clip_beats(video, {});
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (std::vector<std::int64_t>{3, 5, 49}));
  EXPECT_TRUE(clip(video).beats.empty());
}

TEST_F(AudioEditTest, BeatRangeAtTheEndsOfTheTickRangeDoesNotWrap) {
  constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
  p.timeline.clip_mut(video)->content = ClipSource::Media{MediaId(1), span(big - 10, 20)};
  ASSERT_TRUE(p.set_clip_beats(video, {big, big - 10, 0, std::numeric_limits<std::int64_t>::min()}));
  EXPECT_EQ(clip(video).beats, (std::vector<std::int64_t>{big - 10, big}));
}

TEST_F(AudioEditTest, MediaOnlySettingsRefuseGeneratedClips) {
  const Project before = p;
  EXPECT_EQ(message_of(p.set_clip_beats(text, {1})), "invalid parameter: beats require a media-backed clip");
  EXPECT_EQ(message_of(p.set_clip_pitch(text, false)), "invalid parameter: pitch lock requires a media-backed clip");
  EXPECT_EQ(message_of(p.set_clip_denoise(text, true)),
            "invalid parameter: noise reduction requires a media-backed clip");
  EXPECT_EQ(message_of(p.set_clip_beats(missing, {1})), "unknown clip: ClipId#999");
  EXPECT_EQ(message_of(p.set_clip_pitch(missing, false)), "unknown clip: ClipId#999");
  EXPECT_EQ(message_of(p.set_clip_denoise(missing, true)), "unknown clip: ClipId#999");
  EXPECT_EQ(p, before);
}

TEST_F(AudioEditTest, PitchAndDenoise) {
  ASSERT_EQ(message_of(p.set_clip_pitch(video, false)), "ok");
  EXPECT_FALSE(clip(video).preserve_pitch);
  auto was = p.set_clip_denoise(video, true);
  ASSERT_TRUE(was);
  EXPECT_FALSE(*was);
  was = p.set_clip_denoise(video, false);
  ASSERT_TRUE(was);
  EXPECT_TRUE(*was);
  EXPECT_FALSE(clip(video).denoise);
}

TEST_F(AudioEditTest, AudioRoleOnlyOnAudioTracks) {
  ASSERT_EQ(message_of(p.set_clip_audio_role(audio, AudioRole::Voiceover)), "ok");
  EXPECT_EQ(clip(audio).audio_role, AudioRole::Voiceover);
  ASSERT_EQ(message_of(p.set_clip_audio_role(audio, std::nullopt)), "ok");
  EXPECT_FALSE(clip(audio).audio_role);

  const Project before = p;
  EXPECT_EQ(message_of(p.set_clip_audio_role(video, AudioRole::Music)),
            "track TrackId#1 (Video) cannot hold this clip");
  EXPECT_EQ(message_of(p.set_clip_audio_role(text, AudioRole::Music)), "track TrackId#3 (Text) cannot hold this clip");
  EXPECT_EQ(message_of(p.set_clip_audio_role(missing, AudioRole::Music)), "unknown clip: ClipId#999");
  // An index entry naming a vanished track.
  p.timeline.clip_index[ClipId(50)] = TrackId(77);
  EXPECT_EQ(message_of(p.set_clip_audio_role(ClipId(50), AudioRole::Sfx)), "unknown track: TrackId#77");
  p.timeline.clip_index.erase(ClipId(50));
  EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace velmora::models
