#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

namespace fs = std::filesystem;

MediaSource video_file(std::uint64_t id, std::string path) {
  return {MediaId(id), std::move(path), 1920, 1080, k24, {240, k24}, true, false};
}

Clip clip_of_media(std::uint64_t id, std::uint64_t media, std::int64_t start) {
  return Clip(ClipId(id), ClipSource::Media{MediaId(media), span(0, 10)}, span(start, 10));
}

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("untitled", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    video = p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    audio = p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
    sticker = p.timeline.add_track(Track::make(TrackId(3), TrackKind::Sticker, "S"));
  }

  Project p;
  TrackId video, audio, sticker;
};

TEST_F(ProjectTest, CreateStartsEmpty) {
  EXPECT_EQ(p.schema, ProjectSchema::current());
  EXPECT_EQ(p.name, "untitled");
  EXPECT_EQ(p.metadata, ProjectMetadata{});
  EXPECT_TRUE(p.media_iter().empty());
  EXPECT_EQ(p.timeline.frame_rate, k24);
  auto other = Project::create("other", {30, 1});
  ASSERT_TRUE(other);
  EXPECT_NE(other->id, p.id);
  EXPECT_TRUE(other->timeline.tracks.empty());
}

TEST_F(ProjectTest, CopiesAreDeepAndKeepIds) {
  p.add_media(video_file(1, "/m/a.mp4"));
  ASSERT_TRUE(p.timeline.add_clip(video, clip_of_media(1, 1, 0)));
  Project copy = p;
  EXPECT_EQ(copy, p);
  copy.timeline.clip_mut(ClipId(1))->timeline.start.value = 50;
  copy.media_source_mut(MediaId(1))->path = "/elsewhere.mp4";
  EXPECT_EQ(p.timeline.clip(ClipId(1))->timeline.start.value, 0);
  EXPECT_EQ(p.media_source(MediaId(1))->path, "/m/a.mp4");
  EXPECT_NE(copy, p);
}

TEST_F(ProjectTest, AddMediaReplacesUnderTheSameId) {
  EXPECT_EQ(p.add_media(video_file(4, "/m/a.mp4")), MediaId(4));
  EXPECT_EQ(p.add_media(video_file(4, "/m/b.mp4")), MediaId(4));
  EXPECT_EQ(p.media_iter().size(), 1U);
  ASSERT_NE(p.media_source(MediaId(4)), nullptr);
  EXPECT_EQ(p.media_source(MediaId(4))->path, "/m/b.mp4");
  EXPECT_EQ(p.media_source(MediaId(5)), nullptr);
  EXPECT_EQ(p.media_source_mut(MediaId(5)), nullptr);
}

TEST_F(ProjectTest, FindMediaByPath) {
  p.add_media(video_file(1, "/m//clips/./a.mp4"));
  p.add_media(video_file(2, "/m/clips/b.mp4"));
  EXPECT_EQ(p.find_media_by_path("/m/clips/a.mp4"), MediaId(1));
  EXPECT_EQ(p.find_media_by_path("/m/clips/b.mp4/"), MediaId(2));
  EXPECT_FALSE(p.find_media_by_path("/m/clips/c.mp4"));

  const velmora::test_support::TempDir temp("velmora-project-test");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "real.mp4") << "x";
  fs::create_symlink(dir / "real.mp4", dir / "link.mp4");
  p.add_media(video_file(3, (dir / "link.mp4").string()));
  EXPECT_EQ(p.find_media_by_path((dir / "real.mp4").string()), MediaId(3));
}

TEST_F(ProjectTest, RemoveMedia) {
  p.add_media(video_file(3, "/m/a.mp4"));
  p.add_media(video_file(4, "/m/b.mp4"));
  ASSERT_TRUE(p.timeline.add_clip(audio, clip_of_media(1, 3, 0)));
  ASSERT_TRUE(
      p.timeline.add_clip(sticker, Clip(ClipId(2), ClipSource::Generated{Generator::SolidColor{}}, span(0, 10))));

  auto in_use = p.remove_media(MediaId(3));
  ASSERT_FALSE(in_use);
  EXPECT_EQ(in_use.error().message(), "media MediaId#3 is still referenced by one or more clips");
  EXPECT_NE(p.media_source(MediaId(3)), nullptr);

  // In use comes first, even for an id the table does not hold.
  ASSERT_TRUE(p.timeline.add_clip(video, clip_of_media(5, 9, 0)));
  EXPECT_EQ(p.remove_media(MediaId(9)).error().kind(), ModelError::Kind::MediaInUse);
  ASSERT_TRUE(p.timeline.remove_clip(ClipId(5)));
  auto unknown = p.remove_media(MediaId(9));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(), "unknown media: MediaId#9");

  ASSERT_TRUE(p.timeline.remove_clip(ClipId(1)));
  auto removed = p.remove_media(MediaId(3));
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, video_file(3, "/m/a.mp4"));
  EXPECT_EQ(p.media_source(MediaId(3)), nullptr);
  EXPECT_TRUE(p.remove_media(MediaId(4)));  // generated clips never hold media
  EXPECT_TRUE(p.media_iter().empty());
}

TEST_F(ProjectTest, CapabilitiesReadTheProject) {
  p.add_media(video_file(1, "/m/a.mp4"));
  MediaSource still = video_file(2, "/m/still.png");
  still.is_image = true;
  p.add_media(still);
  Clip linked = clip_of_media(1, 1, 0);
  linked.link = LinkId(7);
  ASSERT_TRUE(p.timeline.add_clip(video, linked));
  ASSERT_TRUE(p.timeline.add_clip(video, clip_of_media(2, 2, 10)));
  ASSERT_TRUE(p.timeline.add_clip(video, clip_of_media(3, 99, 20)));  // media not in the table

  EXPECT_EQ(p.media_facts(MediaId(1)), (MediaFacts{1920, true, false}));
  EXPECT_FALSE(p.media_facts(MediaId(99)));
  struct Case {
    std::uint64_t clip;
    bool can_extract;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    auto caps = p.capabilities_of(ClipId(c.clip));
    ASSERT_TRUE(caps) << c.clip;
    EXPECT_EQ(caps->can_extract_audio, c.can_extract) << c.clip;
    EXPECT_TRUE(caps->transform_section);
  }

  // Once its audio sits on an audio lane, the clip has nothing to extract.
  Clip companion = clip_of_media(4, 1, 0);
  companion.link = LinkId(7);
  ASSERT_TRUE(p.timeline.add_clip(audio, companion));
  EXPECT_TRUE(p.detached_to_audio_lane(ClipId(1)));
  EXPECT_FALSE(p.capabilities_of(ClipId(1))->can_extract_audio);
  auto on_audio = p.capabilities_of(ClipId(4));
  ASSERT_TRUE(on_audio);
  EXPECT_TRUE(on_audio->audio_section);
  EXPECT_FALSE(on_audio->transform_section);
  // The same through the interface the clip model sees.
  const CapabilityContext& context = p;
  EXPECT_FALSE(ClipCapabilities::for_clip(context, *p.timeline.clip(ClipId(1)), TrackKind::Video).can_extract_audio);
  EXPECT_FALSE(p.capabilities_of(ClipId(42)));
}

}  // namespace
}  // namespace velmora::models
