#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "projection/project_projection.hpp"
#include "record_diff.hpp"

namespace velmora::projection {
namespace {

using testing::add_clip;
using testing::add_track;
using testing::empty_project;
using testing::generated_clip;
using testing::media_clip;
using testing::ticks;

std::vector<std::string> track_names(const Project& project) {
  std::vector<std::string> names;
  for (const Track& track : project.sequence.tracks) names.push_back(track.name.str());
  return names;
}

TEST(ProjectToUi, LanesTopMostFirstWithoutFilterTracksOrMissingIds) {
  models::Project project = empty_project();
  add_track(project, 1, models::TrackKind::Video, "main");
  add_track(project, 2, models::TrackKind::Filter, "grade");
  add_track(project, 3, models::TrackKind::Text, "titles");
  add_track(project, 4, models::TrackKind::Audio, "music");
  project.timeline.order.insert(project.timeline.order.begin() + 1, models::TrackId(99));  // no such track
  // Display order bottom first: music (audio zone), main, grade, titles.
  const Project ui = project_to_ui(project, {}, {});
  EXPECT_EQ(track_names(ui), (std::vector<std::string>{"titles", "main", "music"}));
  EXPECT_EQ(ui.sequence.tracks[0].kind, projection::TrackKind::Text);
  EXPECT_EQ(ui.sequence.tracks[2].color, (Color{0xC9, 0x98, 0x46, 0xFF}));
  EXPECT_TRUE(ui.sequence.tracks[1].is_main);
}

TEST(ProjectToUi, MediaPoolOrderUseCountsAndAudioList) {
  models::Project project = empty_project();
  project.add_media(testing::media_source(7, "/m/seven.mp4", 1920, 1080, true));
  project.add_media(testing::media_source(3, "/m/three.wav", 0, 0, true));
  project.add_media(testing::media_source(5, "/m/five.mp4", 1280, 720, false));
  const models::TrackId video = add_track(project, 1, models::TrackKind::Video);
  const models::TrackId audio = add_track(project, 2, models::TrackKind::Audio);
  const models::TrackId grade = add_track(project, 3, models::TrackKind::Filter);
  add_clip(project, video, media_clip(10, 7, ticks(0, 30)));
  add_clip(project, audio, media_clip(11, 7, ticks(0, 30)));
  add_clip(project, audio, media_clip(12, 3, ticks(40, 30)));
  add_clip(project, grade, generated_clip(13, models::Generator::Filter{}, ticks(0, 30)));

  const Project ui = project_to_ui(project, {}, {models::MediaId(5)});
  ASSERT_EQ(ui.media.size(), 3U);
  EXPECT_EQ(ui.media[0].id, Text("3"));
  EXPECT_EQ(ui.media[1].id, Text("5"));
  EXPECT_EQ(ui.media[2].id, Text("7"));
  EXPECT_EQ(ui.media[0].use_count, 1);
  EXPECT_EQ(ui.media[1].use_count, 0);
  EXPECT_EQ(ui.media[2].use_count, 2);
  EXPECT_TRUE(ui.media[1].missing);
  EXPECT_FALSE(ui.media[2].missing);
  ASSERT_EQ(ui.media_audio.size(), 1U);
  EXPECT_EQ(ui.media_audio[0].name, Text("three"));
  EXPECT_TRUE(ui.media_audio[0].is_audio_only);
  EXPECT_FALSE(ui.media[2].is_audio_only);
}

TEST(ProjectToUi, IdentityCanvasMarkersAndThumbnails) {
  models::Project project = empty_project(42);
  project.metadata.agent_rules = "Keep cuts short.";
  project.timeline.canvas.aspect = models::CanvasAspect::Ratio9x16;
  project.timeline.canvas.background = {10, 20, 30};
  project.add_media(testing::media_source(3, "/m/a.mp4", 640, 480, false));
  ASSERT_TRUE(project.timeline.add_marker(models::Marker{
      .id = models::MarkerId(2), .tick = {50, {30, 1}}, .name = "B", .color = models::MarkerColor::Red}));
  ASSERT_TRUE(project.timeline.add_marker(models::Marker{
      .id = models::MarkerId(1), .tick = {10, {30, 1}}, .name = "A", .color = models::MarkerColor::Teal}));
  const auto thumb = std::make_shared<const core::RgbaImage>(core::RgbaImage::transparent(2, 2));
  const Project ui =
      project_to_ui(project, {}, {}, [&](models::MediaId id) { return id.value() == 3 ? Image{thumb} : Image{}; });

  EXPECT_EQ(ui.id, Text("42"));
  EXPECT_EQ(ui.sequence.id, Text("42"));
  EXPECT_EQ(ui.name, Text("Holiday"));
  EXPECT_EQ(ui.agent_rules, Text("Keep cuts short."));
  EXPECT_EQ(ui.sequence.name, Text("Sequence 1"));
  EXPECT_EQ(ui.sequence.frame_rate.num, 30);
  EXPECT_EQ(ui.sequence.aspect, 2);
  EXPECT_EQ(ui.sequence.background, (Color{10, 20, 30, 255}));
  EXPECT_GT(ui.sequence.height, ui.sequence.width);  // portrait canvas
  EXPECT_FALSE(ui.sequence.flag);
  ASSERT_EQ(ui.sequence.markers.size(), 2U);
  EXPECT_EQ(ui.sequence.markers[0].name, Text("A"));
  EXPECT_EQ(ui.sequence.markers[1].color_name, Text("red"));
  EXPECT_EQ(ui.media[0].thumbnail, Image{thumb});

  const Project empty = project_to_ui(empty_project(), {}, {});
  EXPECT_TRUE(empty.media.empty() && empty.media_audio.empty() && empty.sequence.tracks.empty() &&
              empty.sequence.markers.empty());
}

TEST(ProjectToUi, TransitionsNeedTheirLeftClipOnTheTrack) {
  models::Project project = empty_project();
  const models::TrackId lane = add_track(project, 1, models::TrackKind::Sticker);
  const models::TrackId other = add_track(project, 2, models::TrackKind::Sticker);
  add_clip(project, lane, generated_clip(1, models::Generator::SolidColor{}, ticks(0, 30)));
  add_clip(project, lane, generated_clip(2, models::Generator::SolidColor{}, ticks(30, 30)));
  add_clip(project, other, generated_clip(3, models::Generator::SolidColor{}, ticks(0, 30)));
  models::Track& track = *project.timeline.track_mut(lane);
  track.transitions.push_back(models::Transition::make(models::ClipId(1), models::ClipId(2), "crossfade", 12));
  track.transitions.push_back(models::Transition::make(models::ClipId(3), models::ClipId(2), "mystery", 6));

  const Project ui = project_to_ui(project, {}, {});
  const Track& projected = ui.sequence.tracks[1];
  ASSERT_EQ(projected.id, Text("1"));
  ASSERT_EQ(projected.transitions.size(), 1U);
  testing::expect_same_record(
      TransitionView{
          .label = "Cross Fade", .left_clip_id = "1", .transition_id = "crossfade", .cut_tick = 30, .duration = 12},
      projected.transitions[0]);
  // Clips in timeline order.
  ASSERT_EQ(projected.clips.size(), 2U);
  EXPECT_EQ(projected.clips[0].id, Text("1"));
  EXPECT_EQ(projected.clips[1].id, Text("2"));

  const models::Transition unknown = models::Transition::make(models::ClipId(3), models::ClipId(4), "mystery", 6);
  const std::optional<TransitionView> view = project_transition(project.timeline.tracks.at(other), unknown);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->label, Text("mystery"));
}

TEST(MediaToUi, DurationFramesAndLabels) {
  struct Case {
    std::int64_t value;
    core::Rational rate;
    core::Rational timeline;
    std::int32_t frames;
    const char* label;
  };
  const Case cases[] = {
      {90, {1, 1}, {1, 1}, 90, "01:30"},
      {3725, {1, 1}, {1, 1}, 3725, "1:02:05"},
      {119, {2, 1}, {2, 1}, 119, "01:00"},  // 59.5 s rounds up
      {48, {24, 1}, {30, 1}, 60, "00:02"},
      {1, {3, 1}, {1, 1}, 0, "00:00"},  // a third of a frame
      {1, {3, 2}, {1, 1}, 1, "00:01"},  // two thirds of a frame
      {300, {60, 2}, {30, 1}, 300, "00:10"},
      {300, {0, 1}, {30, 1}, 0, ""},
      {300, {30, -1}, {30, 1}, 0, ""},
      {300, {30, 1}, {0, 1}, 0, "00:10"},
      {5'000'000'000LL, {1, 1}, {1, 1}, 2'147'483'647, "1388888:53:20"},
  };
  for (const Case& c : cases) {
    models::MediaSource media = testing::media_source(4, "/m/x.mov", 0, 0, true, c.value, c.rate);
    const Media ui = media_to_ui(media, c.timeline.num, c.timeline.den, false, 0);
    EXPECT_EQ(ui.duration_frames, c.frames) << c.value << " at " << c.rate.num << "/" << c.rate.den;
    EXPECT_EQ(ui.duration_label, Text(c.label)) << c.value << " at " << c.rate.num << "/" << c.rate.den;
  }
  const Media named = media_to_ui(testing::media_source(4, "/m/\xff.mov", 1920, 0, true), 30, 1, true, 3);
  EXPECT_EQ(named.name, Text("Media 4"));
  EXPECT_EQ(named.path, Text("/m/\xef\xbf\xbd.mov"));
  EXPECT_TRUE(named.missing);
  EXPECT_EQ(named.use_count, 3);
  EXPECT_FALSE(named.is_audio_only);
}

}  // namespace
}  // namespace velmora::projection
