#pragma once
// A project at 30/1 whose single audio clip plays a constant tone through the
// codec test backend, so a recorded sample tells tone from silence.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "velmora/decoder/testing.hpp"
#include "velmora/models/project.hpp"

namespace velmora::media::testing {

inline constexpr float kToneLeft = 0.25F;
inline constexpr float kToneRight = -0.5F;

struct ToneProject {
  // With `fail_first_reader`, the first reader opened fails its first read.
  explicit ToneProject(std::int64_t clip_frames = 300, bool fail_first_reader = false) {
    namespace dt = decoder::testing;
    const core::Rational rate{30, 1};
    project.timeline = models::Timeline::make(rate);
    auto script = dt::ScriptedAudioReader::generate(
        48000 * 20, 2, [](std::uint64_t, std::uint16_t c) { return c == 0 ? kToneLeft : kToneRight; });
    backend->add_audio(path, [script, opened = opened, fail_first_reader](std::uint32_t, std::uint16_t) {
      auto s = script;
      const bool first = (*opened)++ == 0;
      if (fail_first_reader && first) s.fail_read_call = 0;
      return std::make_unique<dt::ScriptedAudioReader>(std::move(s));
    });
    models::MediaSource media;
    media.id = models::MediaId(7);
    media.path = path;
    media.frame_rate = rate;
    media.duration = {600, rate};
    media.has_audio = true;
    const models::MediaId id = project.add_media(media);
    const models::TrackId track =
        project.timeline.add_track(models::Track::make(models::TrackId(8), models::TrackKind::Audio, "lane"));
    models::Clip clip(models::ClipId(9), models::ClipSource::Media{id, {{0, rate}, {clip_frames, rate}}},
                      {{0, rate}, {clip_frames, rate}});
    (void)project.timeline.add_clip(track, std::move(clip));
  }

  std::string path = "/media/tone.wav";
  std::shared_ptr<std::size_t> opened = std::make_shared<std::size_t>(0);  // readers opened so far
  std::shared_ptr<decoder::testing::TestCodecBackend> backend = std::make_shared<decoder::testing::TestCodecBackend>();
  decoder::testing::ScopedCodecBackend installed{backend};
  models::Project project;
};

inline bool is_tone(float left, float right) { return left == kToneLeft && right == kToneRight; }

}  // namespace velmora::media::testing
