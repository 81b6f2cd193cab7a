#include <gtest/gtest.h>

#include "velmora/core/log.hpp"
#include "worker/publish.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
namespace fs = std::filesystem;
using testing::Harness;

models::ClipId add_title(engine::Engine& engine, const std::string& text, std::int64_t start) {
  if (engine.project().timeline.order.size() < 2) {
    EXPECT_TRUE(engine.apply(commands::EditCommand::AddTrack{models::TrackKind::Text, "Titles", std::nullopt, false}));
  }
  models::Generator::Text title;
  title.content = text;
  const auto track = engine.project().timeline.order.back();
  auto out = engine.apply(commands::EditCommand::AddGenerated{
      track, models::Generator(std::move(title)),
      core::TimeRange{core::RationalTime{start, {24, 1}}, core::RationalTime{24, {24, 1}}}});
  if (!out || out->edited() == nullptr) {
    ADD_FAILURE() << (out ? out->debug() : out.error().message());
    return {};
  }
  const auto* created = out->edited()->get_if<commands::EditOutcome::Created>();
  return created != nullptr ? created->clip : models::ClipId{};
}

TEST(PublishProjection, ReportsFlagsPathsAndMissingMedia) {
  Harness h;
  ASSERT_TRUE(h.engine().new_session());
  publish_projection(h.engine(), h.state().ui);
  ASSERT_EQ(h.ui->projections.size(), 1U);
  EXPECT_FALSE(h.ui->projections[0].has_project_file);
  EXPECT_TRUE(h.ui->projections[0].file_stem.empty());
  EXPECT_TRUE(h.ui->projections[0].project_file_path.empty());

  test_support::TempDir dir("velmora-publish");
  const fs::path clip = dir.path() / "gone.mp4";
  testing::write_file(clip);
  auto imported = h.engine().apply(commands::ProjectCommand::Import{clip});
  ASSERT_TRUE(imported);
  const auto* media = imported->get_if<commands::ApplyOutcome::Imported>();
  ASSERT_NE(media, nullptr);
  const models::MediaId id = media->media;
  fs::remove(clip);
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{dir.path() / "trip.velmora"}));
  publish_projection(h.engine(), h.state().ui);
  const Projection& p = h.ui->projections.back();
  EXPECT_EQ(p.missing_media, (std::set<models::MediaId>{id}));
  EXPECT_TRUE(p.can_undo);
  EXPECT_FALSE(p.project_dirty);
  EXPECT_EQ(p.file_stem, "trip");
  EXPECT_EQ(p.project_file_path, (dir.path() / "trip.velmora").string());
}

TEST(PublishProjection, GeneratorSizesAreMeasuredOnlyWhenTheirClipChanged) {
  Harness h;
  ASSERT_TRUE(h.engine().new_session());
  const auto a = add_title(h.engine(), "one", 0);
  add_title(h.engine(), "two", 24);
  publish_projection(h.engine(), h.state().ui);
  EXPECT_EQ(h.renderer->generator_measures, 2);
  EXPECT_EQ(h.ui->projections.back().generator_sizes.at(a), (std::pair{320, 90}));
  publish_projection(h.engine(), h.state().ui);
  EXPECT_EQ(h.renderer->generator_measures, 2);  // nothing changed: nothing measured
  models::Generator::Text changed;
  changed.content = "changed";
  ASSERT_TRUE(h.engine().apply(commands::EditCommand::SetGenerator{a, models::Generator(std::move(changed))}));
  publish_projection(h.engine(), h.state().ui);
  EXPECT_EQ(h.renderer->generator_measures, 3);
}

TEST(PublishProjection, FailedPostsAreLoggedAndTheWorkerGoesOn) {
  Harness h;
  h.ui->fail = true;
  core::log::Capture capture;
  publish_projection(h.engine(), h.state().ui);
  bump_session_epoch(h.state().ui);
  publish_session_error(h.state().ui, "x");
  h.send(msg::RenderFrame{0});
  h.settle();
  for (const char* line : {"failed to publish project projection to UI: event loop is not running",
                           "failed to bump session epoch: event loop is not running",
                           "failed to publish session error: event loop is not running",
                           "failed to deliver preview frame to UI: event loop is not running"}) {
    EXPECT_TRUE(capture.first(line)) << line;
  }
  EXPECT_EQ(h.state().cache.stats().entries, 1U);  // the frame stays cached
}

}  // namespace
}  // namespace velmora::worker
