#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "model_test_support.hpp"
#include "velmora/models/capabilities.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using core::Rational;
using core::TimeRange;

// Stands in for the project document: a media table and the clips whose
// audio already lies on an audio track.
class FakeProject final : public CapabilityContext {
 public:
  std::map<MediaId, MediaFacts> media;
  std::set<ClipId> detached;
  mutable int timeline_reads = 0;

  [[nodiscard]] std::optional<MediaFacts> media_facts(MediaId id) const override {
    const auto it = media.find(id);
    if (it == media.end()) return std::nullopt;
    return it->second;
  }
  [[nodiscard]] bool detached_to_audio_lane(ClipId clip) const override {
    ++timeline_reads;
    return detached.contains(clip);
  }
};

constexpr MediaId kMovie{1};

TimeRange range30(std::int64_t start, std::int64_t duration) { return TimeRange{{start, k30}, {duration, k30}}; }

Clip movie_clip() { return Clip(ClipId(10), ClipSource::Media{kMovie, range30(0, 100)}, range30(0, 100)); }
Clip generated_clip(Generator g) { return Clip(ClipId(11), ClipSource::Generated{std::move(g)}, range30(0, 100)); }

FakeProject project_with_movie() {
  FakeProject p;
  p.media[kMovie] = MediaFacts{1920, true, false};
  return p;
}

TEST(ClipCapabilities, SectionFlags) {
  struct Case {
    const char* what;
    Clip clip;
    TrackKind track;
    ClipCapabilities expected;
  };
  Clip frozen = movie_clip();
  frozen.freeze_frame = true;
  // transform, look, audio, speed, text, shape, effects, animation, split,
  // reverse, ripple delete, extract audio.
  const Case cases[] = {
      {"video clip",
       movie_clip(),
       TrackKind::Video,
       {true, true, false, true, false, false, true, true, true, true, true, true}},
      {"media on an audio track",
       movie_clip(),
       TrackKind::Audio,
       {false, false, true, true, false, false, false, false, true, true, true, false}},
      {"frozen on an audio track",
       frozen,
       TrackKind::Audio,
       {false, false, false, false, false, false, false, false, true, false, true, false}},
      {"frozen on a video track",
       frozen,
       TrackKind::Video,
       {true, true, false, false, false, false, true, true, true, false, true, false}},
      {"text",
       generated_clip(Generator::Text{}),
       TrackKind::Text,
       {true, true, false, false, true, false, true, true, true, false, true, false}},
      {"shape",
       generated_clip(Generator::Shape{}),
       TrackKind::Sticker,
       {true, true, false, false, false, true, true, true, true, false, true, false}},
      {"adjustment layer",
       generated_clip(Generator::Adjustment{}),
       TrackKind::Adjustment,
       {true, true, false, false, false, false, true, true, true, false, true, false}},
      {"generator on a video track",
       generated_clip(Generator::SolidColor{}),
       TrackKind::Video,
       {true, true, false, false, false, false, true, true, true, false, true, false}},
  };
  const FakeProject project = project_with_movie();
  for (const Case& c : cases) {
    EXPECT_EQ(ClipCapabilities::for_clip(project, c.clip, c.track), c.expected) << c.what;
  }
}

TEST(ClipCapabilities, ExtractAudioConditions) {
  struct Case {
    const char* what;
    std::function<void(FakeProject&, Clip&, TrackKind&)> edit;
    bool expected;
    int timeline_reads;
  };
  const Case cases[] = {
      {"video with a picture and audio", [](FakeProject&, Clip&, TrackKind&) {}, true, 1},
      {"already on an audio lane", [](FakeProject& p, Clip& c, TrackKind&) { p.detached.insert(c.id); }, false, 1},
      {"media missing from the project", [](FakeProject& p, Clip&, TrackKind&) { p.media.clear(); }, false, 0},
      {"still image", [](FakeProject& p, Clip&, TrackKind&) { p.media[kMovie].is_image = true; }, false, 0},
      {"no picture", [](FakeProject& p, Clip&, TrackKind&) { p.media[kMovie].width = 0; }, false, 0},
      {"no audio", [](FakeProject& p, Clip&, TrackKind&) { p.media[kMovie].has_audio = false; }, false, 0},
      {"frozen", [](FakeProject&, Clip& c, TrackKind&) { c.freeze_frame = true; }, false, 0},
      {"audio track", [](FakeProject&, Clip&, TrackKind& t) { t = TrackKind::Audio; }, false, 0},
      {"sticker track", [](FakeProject&, Clip&, TrackKind& t) { t = TrackKind::Sticker; }, false, 0},
      {"generated", [](FakeProject&, Clip& c, TrackKind&) { c = generated_clip(Generator::Text{}); }, false, 0},
  };
  for (const Case& c : cases) {
    FakeProject project = project_with_movie();
    Clip clip = movie_clip();
    TrackKind track = TrackKind::Video;
    c.edit(project, clip, track);
    const ClipCapabilities caps = ClipCapabilities::for_clip(project, clip, track);
    EXPECT_EQ(caps.can_extract_audio, c.expected) << c.what;
    EXPECT_EQ(project.timeline_reads, c.timeline_reads) << c.what;
  }
}

TEST(ClipCapabilities, MissingMediaKeepsTheOtherFlags) {
  const FakeProject empty;
  const ClipCapabilities with_media = ClipCapabilities::for_clip(project_with_movie(), movie_clip(), TrackKind::Video);
  ClipCapabilities expected = with_media;
  expected.can_extract_audio = false;
  EXPECT_EQ(ClipCapabilities::for_clip(empty, movie_clip(), TrackKind::Video), expected);
}

}  // namespace
}  // namespace velmora::models
