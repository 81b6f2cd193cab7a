#include <gtest/gtest.h>

#include "velmora/core/log.hpp"
#include "velmora/render/export.hpp"
#include "worker/import_drop.hpp"
#include "worker/project.hpp"
#include "worker/proxy.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
namespace fs = std::filesystem;
using testing::Harness;

class Media : public ::testing::Test {
 protected:
  Media() { EXPECT_TRUE(h.engine().new_session()); }

  fs::path file(std::string_view name) {
    const fs::path p = dir.path() / name;
    testing::write_file(p);
    return p;
  }
  models::MediaId import(const fs::path& p) {
    auto got = import_media_rpc_and_publish(h.engine(), p, nullptr);
    EXPECT_TRUE(got) << (got ? "" : got.error());
    return got ? got->media : models::MediaId{};
  }
  models::ClipId place(models::MediaId media, std::int64_t start) {
    const auto main = *h.engine().project().timeline.main_track();
    const auto* source = h.engine().project().media_source(media);
    if (source == nullptr) return {};
    auto out = h.engine().apply(commands::EditCommand::AddClip{
        main, media,
        core::TimeRange{core::RationalTime{0, source->frame_rate}, core::RationalTime{30, source->frame_rate}},
        core::RationalTime{start, h.engine().project().timeline.frame_rate}});
    if (!out || out->edited() == nullptr) {
      ADD_FAILURE() << "clip not placed";
      return {};
    }
    const auto* created = out->edited()->get_if<commands::EditOutcome::Created>();
    return created != nullptr ? created->clip : models::ClipId{};
  }

  Harness h;
  test_support::TempDir dir{"velmora-media"};
};

TEST(DropLength, ConvertsMediaFramesToTimelineTicks) {
  struct Case {
    std::int64_t duration;
    core::Rational media, timeline;
    std::int64_t expected;
  };
  const Case cases[] = {
      {300, {30, 1}, {24, 1}, 240},
      {5000, {1000, 1}, {24, 1}, 120},
      {300, {0, 1}, {24, 1}, 1},
      {10, {24, 1}, {24, 1}, 10},
      {0, {24, 1}, {24, 1}, 1},
      {1, {30000, 1001}, {24, 1}, 1},
      {std::numeric_limits<std::int64_t>::max(), {1, 1}, {1000, 1}, std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_length_ticks(c.duration, c.media, c.timeline), c.expected) << c.duration;
}

TEST_F(Media, TimelineDropPlacesVideoAndSoundAsOneUndoStepAndRenders) {
  const auto video = file("clip.mp4");
  const auto sound = file("voice.wav");
  h.send(msg::DropFiles{msg::DropTarget{0, 0}, {video, sound}});
  h.settle();
  const auto& timeline = h.engine().project().timeline;
  ASSERT_EQ(timeline.order.size(), 2U);
  const auto* main = timeline.track(*timeline.main_track());
  ASSERT_EQ(main->clips.size(), 1U);
  EXPECT_EQ(main->clips.begin()->second.timeline.duration.value, 240);  // 300 frames at 30 fps on 24 fps
  EXPECT_EQ(h.renderer->frames.size(), 1U);  // the drop changed the picture
  EXPECT_EQ(Harness::drain(*h.thumbs).size(), 2U);
  EXPECT_EQ(Harness::drain(*h.proxies).size(), 1U);  // the sound gets no proxy
  ASSERT_TRUE(h.engine().undo());
  EXPECT_EQ(h.engine().project().timeline.track(*timeline.main_track())->clips.size(), 0U);
  EXPECT_TRUE(h.engine().project().media.empty());
}

TEST_F(Media, MagnetDropOnTheMainTrackInsertsByTheMidpointRule) {
  const auto a = import(file("a.mp4"));
  place(a, 0);  // [0, 24)
  h.send(msg::DropFiles{msg::DropTarget{0, 11}, {file("b.mp4")}});
  h.settle();
  const auto* main = h.engine().project().timeline.track(*h.engine().project().timeline.main_track());
  const auto clips = main->clips_ordered();
  ASSERT_EQ(clips.size(), 2U);
  EXPECT_EQ(clips[0]->timeline.start.value, 0);
  // Inserted before the old clip, which moved right.
  const auto* moved = clips[1]->content.media();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->media, a);
  EXPECT_EQ(clips[1]->timeline.start.value, 240);
}

TEST_F(Media, DropsAndImportsThatBringNothingInTellTheUserOnce) {
  h.send(msg::DropFiles{msg::DropTarget{0, 0}, {file("notes.txt"), file("more.txt")}});
  h.send(msg::Import{file("other.txt")});
  h.settle();
  ASSERT_EQ(h.ui->errors.size(), 2U);
  EXPECT_EQ(h.ui->errors[0].rfind("Couldn't import " + (dir.path() / "notes.txt").string(), 0), 0U);
  EXPECT_EQ(h.ui->errors[1].rfind("Couldn't import " + (dir.path() / "other.txt").string(), 0), 0U);
  h.send(msg::DropFiles{std::nullopt, {file("c.mp4"), file("bad.txt")}});
  h.settle();
  EXPECT_EQ(h.ui->errors.size(), 2U);  // one file came in: nothing more to say
}

TEST_F(Media, RemovalWithoutClipsIsRefusedWhileInUseAndWithClipsIsOneStep) {
  const auto m = import(file("a.mp4"));
  place(m, 0);
  place(m, 100);
  const auto id = std::to_string(m.value());
  h.send(msg::RemoveMedia{id, false});
  h.settle();
  ASSERT_EQ(h.ui->errors.size(), 1U);
  EXPECT_EQ(h.ui->errors[0].rfind("Couldn't remove the media: ", 0), 0U);
  EXPECT_EQ(h.engine().project().media.size(), 1U);
  h.send(msg::RemoveMedia{"+" + id, true});
  h.settle();
  EXPECT_TRUE(h.engine().project().media.empty());
  const auto main = *h.engine().project().timeline.main_track();
  EXPECT_TRUE(h.engine().project().timeline.track(main)->clips.empty());  // the main track stays
  ASSERT_TRUE(h.engine().undo());
  EXPECT_EQ(h.engine().project().timeline.track(main)->clips.size(), 2U);
  core::log::Capture capture;
  h.send(msg::RemoveMedia{"seven", true});
  h.settle();
  EXPECT_TRUE(capture.first("delete-media ignored: unparsable media id"));
}

TEST_F(Media, RelinkParsesIdsAndReRegistersTheMedia) {
  const auto old_path = file("a.mp4");
  const auto m = import(old_path);
  fs::remove(old_path);
  const auto moved = file("moved.mp4");
  for (const char* bad : {"-1", "1a", "", "18446744073709551616"}) {
    auto got = relink_media_rpc_and_publish(h.engine(), bad, moved, &h.state().ui);
    EXPECT_EQ(got.error(), fmt::format("relink failed: unparsable media id `{}`", bad));
  }
  auto got = relink_media_rpc_and_publish(h.engine(), "+" + std::to_string(m.value()), moved, &h.state().ui);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->path, fs::canonical(moved).string());
  EXPECT_EQ(Harness::drain(*h.strips).size(), 1U);
  EXPECT_TRUE(h.ui->projections.back().missing_media.empty());
}

TEST_F(Media, FolderRelinkStopsBeforeChangingAnythingWhenAFileCannotBeProbed) {
  const auto a = file("a.mp4");
  const auto m = import(a);
  fs::remove(a);
  const fs::path folder = dir.path() / "found";
  fs::create_directories(folder);
  testing::write_file(folder / "a.mp4");  // present, but no decoder reads it here
  auto got = relink_folder_rpc_and_publish(h.engine(), folder, nullptr);
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().find("; no media was relinked"), std::string::npos) << got.error();
  EXPECT_EQ(h.engine().project().media_source(m)->path, a.string());
  auto none = relink_folder_rpc_and_publish(h.engine(), dir.path() / "empty", nullptr);
  EXPECT_EQ(none.error(), fmt::format("No missing media files were found in {}. Pick individual files or choose a "
                                      "folder that contains them.",
                                      (dir.path() / "empty").string()));
}

TEST_F(Media, FolderRelinkRelinksStillImagesFoundByName) {
  auto png = render::encode_png(core::RgbaImage::transparent(2, 2));
  ASSERT_TRUE(png);
  const fs::path original = dir.path() / "still.png";
  testing::write_file(original, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  const auto m = import(original);
  fs::remove(original);
  const fs::path folder = dir.path() / "found";
  fs::create_directories(folder);
  testing::write_file(folder / "still.png", std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  h.send(msg::RelinkFolder{folder});
  h.settle();
  EXPECT_TRUE(h.ui->errors.empty()) << h.ui->errors.front();
  EXPECT_EQ(h.engine().project().media_source(m)->path, fs::canonical(folder / "still.png").string());
}

TEST_F(Media, ProxiesBindOnlyToTheFileTheyWereMadeFrom) {
  const auto a = file("a.mp4");
  const auto m = import(a);
  h.send(msg::RenderFrame{0});
  h.settle();
  ASSERT_EQ(h.state().cache.stats().entries, 1U);
  core::log::Capture capture;
  h.send(msg::BindProxy{m.value(), dir.path() / "other.mp4", dir.path() / "p1.mp4"});
  h.send(msg::BindProxy{m.value() + 99, a, dir.path() / "p2.mp4"});
  h.settle();
  EXPECT_TRUE(capture.first("proxy ignored: media was relinked while it generated"));
  EXPECT_TRUE(capture.first("proxy ignored: media left the pool while it generated"));
  EXPECT_TRUE(h.renderer->proxies_set.empty());
  h.send(msg::BindProxy{m.value(), dir.path() / "." / "a.mp4", dir.path() / "p3.mp4"});
  h.settle();
  ASSERT_EQ(h.renderer->proxies_set.size(), 1U);
  EXPECT_EQ(h.state().cache.stats().entries, 1U);  // cleared, then the render-after frame
  const auto strips = Harness::drain(*h.strips);
  ASSERT_FALSE(strips.empty());
  EXPECT_TRUE(std::holds_alternative<StripMsg::UseProxy>(strips.back().value));
}

TEST_F(Media, ProxyRefreshAsksAgainInMediaOrderForVideosOnly) {
  const auto v2 = import(file("b.mp4"));
  const auto s = import(file("s.wav"));
  const auto v1 = import(file("a.mp4"));
  (void)Harness::drain(*h.proxies);
  refresh_proxies_after_maintenance(h.engine(), h.state().cache, h.state().ui);
  const auto requests = Harness::drain(*h.proxies);
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_LT(requests[0].media_id, requests[1].media_id);
  EXPECT_EQ(h.renderer->proxies_cleared.size(), 3U);
  (void)v2;
  (void)s;
  (void)v1;
}

}  // namespace
}  // namespace velmora::worker
