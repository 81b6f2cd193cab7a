#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine_helpers.hpp"
#include "velmora/core/frame_sink.hpp"

namespace velmora::engine {
namespace {

using commands::ApplyOutcome;
using commands::EditCommand;
using commands::EditOutcome;
using commands::ProjectCommand;
using testing::edit;
using testing::kRate;
using testing::make_engine;
using testing::ticks;

TEST(EngineCreate, StartsWithUntitledEmptyProjectAndZeroCounters) {
  auto [renderer, engine] = make_engine();
  EXPECT_EQ(engine.project().name, "untitled");
  EXPECT_EQ(engine.project().timeline.frame_rate, (core::Rational{24, 1}));
  EXPECT_TRUE(engine.project().timeline.tracks.empty());
  EXPECT_EQ(engine.revision(), 0U);
  EXPECT_EQ(engine.saved_revision(), 0U);
  EXPECT_FALSE(engine.has_unsaved_changes());
  EXPECT_FALSE(engine.project_path().has_value());
  EXPECT_FALSE(engine.transform_override || engine.look_override() || engine.styles_override() ||
               engine.generator_override());
  EXPECT_EQ(engine.history().depth(), 100U);
}

TEST(EngineCreate, RendererFailureIsARenderError) {
  const auto err = models::RenderError::compositor("no GPU adapter available: none");
  auto engine = Engine::create(100, std::unexpected(err));
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().kind(), EngineError::Kind::Render);
  EXPECT_EQ(engine.error().message(), err.message());
}

TEST(EngineCreate, MissingRendererIsRefused) {
  auto engine = Engine::create(1, std::unique_ptr<Renderer>());
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().kind(), EngineError::Kind::Render);
}

TEST(EngineCreate, WithProjectKeepsTheGivenProject) {
  auto project = models::Project::create("mine", {30, 1});
  ASSERT_TRUE(project);
  auto [renderer, engine] = testing::make_engine_with(*project, 5);
  EXPECT_EQ(engine.project(), *project);
  EXPECT_EQ(engine.history().depth(), 5U);
  EXPECT_EQ(engine.revision(), 0U);
}

TEST(EngineCreate, DepthZeroKeepsOnlyTheLatestStep) {
  auto [renderer, engine] = make_engine(0);
  EXPECT_EQ(engine.history().depth(), 1U);
  edit(engine, EditCommand::SetProjectName{"one"});
  edit(engine, EditCommand::SetProjectName{"two"});
  EXPECT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().name, "one");
  EXPECT_FALSE(engine.undo());
  EXPECT_EQ(engine.project().name, "one");
}

TEST(EngineSession, NewSessionHasOneMainVideoTrackAndCountsAsSaved) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"before"});
  engine.transform_override = TransformOverride{models::ClipId(3), {}};
  ASSERT_TRUE(engine.new_session());

  const models::Project& p = engine.project();
  EXPECT_EQ(p.name, "untitled");
  EXPECT_EQ(p.timeline.frame_rate, (core::Rational{24, 1}));
  ASSERT_EQ(p.timeline.order.size(), 1U);
  const models::Track* main = p.timeline.track(p.timeline.order[0]);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->kind, models::TrackKind::Video);
  EXPECT_EQ(main->name, "Main");
  EXPECT_TRUE(main->main);
  EXPECT_TRUE(main->enabled);
  EXPECT_FALSE(main->muted || main->locked || main->pinned || main->duck_source);
  EXPECT_EQ(p.timeline.main_track(), main->id);

  EXPECT_EQ(engine.revision(), 2U);
  EXPECT_EQ(engine.saved_revision(), engine.revision());
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_FALSE(engine.transform_override.has_value());
  EXPECT_EQ(renderer->count("reset_media_sources"), 1U);
}

TEST(EngineSession, FreshEngineSessionCountersAreBothOne) {
  auto [renderer, engine] = make_engine();
  ASSERT_TRUE(engine.new_session());
  EXPECT_EQ(engine.revision(), 1U);
  EXPECT_EQ(engine.saved_revision(), 1U);
}

TEST(EngineSession, ResetProjectClearsHistoryOverridesAndPath) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetProjectName{"x"});
  engine.begin_group();
  edit(engine, EditCommand::SetProjectName{"y"});
  ASSERT_TRUE(engine.undo());  // leaves a redo step
  engine.transform_override = TransformOverride{models::ClipId(1), {}};
  engine.set_look_override(LookOverride{models::ClipId(2), std::nullopt, {}});
  engine.set_styles_override(StylesOverride{models::ClipId(3), {}});
  engine.set_generator_override(GeneratorOverride{models::ClipId(4), models::Generator::Effect{}});

  auto replacement = models::Project::create("other", {25, 1});
  ASSERT_TRUE(replacement);
  const std::uint64_t before = engine.revision();
  engine.reset_project(*replacement);

  EXPECT_EQ(engine.project(), *replacement);
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_FALSE(engine.history().can_redo());
  EXPECT_FALSE(engine.history().group_open());
  EXPECT_FALSE(engine.project_path().has_value());
  EXPECT_FALSE(engine.transform_override || engine.look_override() || engine.styles_override() ||
               engine.generator_override());
  EXPECT_EQ(engine.revision(), before + 1);
  EXPECT_EQ(engine.saved_revision(), engine.revision());
  EXPECT_EQ(renderer->count("reset_media_sources"), 1U);

  // The next frame draws the clips as stored.
  ASSERT_TRUE(engine.get_frame_fit(ticks(0), 64, 64));
  ASSERT_TRUE(renderer->last_overrides);
  EXPECT_TRUE(renderer->last_overrides->empty());
}

TEST(EngineAgentRules, OnlyADifferentTextCountsAndItCannotBeUndone) {
  auto [renderer, engine] = make_engine();
  engine.set_agent_rules("");
  EXPECT_EQ(engine.revision(), 0U);

  edit(engine, EditCommand::SetProjectName{"named"});
  engine.set_agent_rules("be brief");
  EXPECT_EQ(engine.revision(), 2U);
  EXPECT_TRUE(engine.has_unsaved_changes());
  EXPECT_EQ(engine.project().metadata.agent_rules, "be brief");
  engine.set_agent_rules("be brief");
  EXPECT_EQ(engine.revision(), 2U);

  // Undo reverts the rename, not the rules.
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().name, "untitled");
  EXPECT_EQ(engine.project().metadata.agent_rules, "be brief");
  EXPECT_FALSE(engine.undo());
}

TEST(EngineOverrides, FrameCallsPassEveryLiveOverride) {
  auto [renderer, engine] = make_engine();
  models::ClipTransform dragged;
  dragged.position = {0.25F, -0.1F};
  engine.transform_override = TransformOverride{models::ClipId(1), dragged};
  engine.set_look_override(LookOverride{models::ClipId(2), std::nullopt, {}});
  engine.set_styles_override(StylesOverride{models::ClipId(3), {}});
  engine.set_generator_override(GeneratorOverride{models::ClipId(4), models::Generator::Adjustment{}});
  EXPECT_EQ(engine.revision(), 0U);

  const auto expect_all = [&](const char* call) {
    ASSERT_TRUE(renderer->last_overrides) << call;
    const auto& seen = *renderer->last_overrides;
    EXPECT_EQ(seen.transform, models::ClipId(1)) << call;
    EXPECT_EQ(seen.transform_value, dragged) << call;
    EXPECT_EQ(seen.look, models::ClipId(2)) << call;
    EXPECT_FALSE(seen.look_has_filter) << call;
    EXPECT_EQ(seen.styles, models::ClipId(3)) << call;
    EXPECT_EQ(seen.generator, models::ClipId(4)) << call;
    renderer->last_overrides.reset();
  };
  core::ImageSink sink;
  ASSERT_TRUE(engine.get_frame_fit(ticks(3), 320, 180));
  expect_all("get_frame_fit");
  ASSERT_TRUE(engine.get_frame_into(ticks(3), 7, sink));
  expect_all("get_frame_into");
  EXPECT_EQ(renderer->last_policy, 7U);
  ASSERT_TRUE(engine.get_frame_fit_into(ticks(3), 320, 180, 9, sink));
  expect_all("get_frame_fit_into");
  EXPECT_EQ(renderer->last_policy, 9U);
  EXPECT_TRUE(sink.has_pixels());

  engine.set_look_override(LookOverride{models::ClipId(5), models::Filter{}, {}});
  ASSERT_TRUE(engine.get_frame_fit(ticks(0), 10, 10));
  EXPECT_TRUE(renderer->last_overrides->look_has_filter);

  engine.set_look_override(std::nullopt);
  engine.set_styles_override(std::nullopt);
  engine.set_generator_override(std::nullopt);
  engine.transform_override.reset();
  ASSERT_TRUE(engine.get_frame_fit(ticks(0), 10, 10));
  EXPECT_TRUE(renderer->last_overrides->empty());
  EXPECT_EQ(engine.revision(), 0U);
}

TEST(EngineFrames, LastFrameCostIsTheRenderersRecord) {
  auto [renderer, engine] = make_engine();
  EXPECT_EQ(engine.last_frame_cost(), FrameCost{});
  renderer->frame_cost = FrameCost{3.5, 1.25};
  EXPECT_EQ(engine.last_frame_cost(), (FrameCost{3.5, 1.25}));
  EXPECT_DOUBLE_EQ(engine.last_frame_cost().total_ms(), 4.75);
}

TEST(EngineFrames, RendererFailureIsReturnedWithItsTextAndChangesNothing) {
  auto [renderer, engine] = make_engine();
  renderer->frame_error = models::RenderError::unsupported("no native video decoder for this platform");
  core::ImageSink sink;
  const std::string expected = renderer->frame_error->message();
  auto fit = engine.get_frame_fit(ticks(0), 10, 10);
  ASSERT_FALSE(fit);
  EXPECT_EQ(fit.error().kind(), EngineError::Kind::Render);
  EXPECT_EQ(fit.error().message(), expected);
  EXPECT_EQ(engine.get_frame_into(ticks(0), 0, sink).error().message(), expected);
  EXPECT_EQ(engine.get_frame_fit_into(ticks(0), 1, 1, 0, sink).error().message(), expected);
  EXPECT_EQ(engine.get_gesture_frames(ticks(0), models::ClipId(1), 8, 8).error().message(), expected);
  EXPECT_EQ(engine.revision(), 0U);
}

TEST(EngineFrames, GestureFramesAndContentSizeGoToTheRenderer) {
  auto [renderer, engine] = make_engine();
  auto frames = engine.get_gesture_frames(ticks(2), models::ClipId(9), 16, 8);
  ASSERT_TRUE(frames);
  ASSERT_TRUE(frames->has_value());
  EXPECT_EQ((*frames)->background.width, 16U);

  renderer->canvas = PixelSize{1080, 1920};
  const auto size = engine.generator_content_size(models::Generator::Effect{}, 12);
  EXPECT_EQ(renderer->last_generator_canvas, (PixelSize{1080, 1920}));
  EXPECT_EQ(renderer->last_generator_tick, 12);
  EXPECT_EQ(size, (PixelSize{540, 480}));
}

TEST(EngineProxies, BindingsGoToTheRendererWithoutCounting) {
  auto [renderer, engine] = make_engine();
  engine.set_media_proxy(models::MediaId(1), "/tmp/proxy.mp4");
  engine.clear_media_proxy(models::MediaId(1));
  EXPECT_EQ(renderer->calls, (std::vector<std::string>{"set_proxy", "clear_proxy"}));
  EXPECT_EQ(engine.revision(), 0U);
}

TEST(EngineExport, RunsWithProxiesOffAndLeavesTheSettingAsItWas) {
  for (const bool before : {false, true}) {
    auto [renderer, engine] = make_engine();
    renderer->use_proxies = before;
    ASSERT_TRUE(engine.apply(ProjectCommand::Export{"/tmp/out.mp4"}));
    EXPECT_EQ(renderer->use_proxies_during_export, false);
    EXPECT_EQ(renderer->use_proxies, before);
  }
}

TEST(EngineExport, ReportsWhatWasWrittenAndCountsNothing) {
  for (const bool audio : {true, false}) {
    auto [renderer, engine] = make_engine();
    renderer->export_result = core::ExportSummary{240, audio};
    edit(engine, EditCommand::SetProjectName{"film"});

    auto outcome = engine.apply(ProjectCommand::Export{"/tmp/out.mp4"});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, ApplyOutcome(ApplyOutcome::Exported{240, audio}));
    EXPECT_EQ(engine.revision(), 1U);
    EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  }
}

TEST(EngineExport, FailureIsARenderErrorAndProxiesAreBackOn) {
  auto [renderer, engine] = make_engine();
  renderer->export_result =
      std::unexpected(models::RenderError::unsupported("no native video encoder for this platform yet"));
  auto outcome = engine.apply(ProjectCommand::Export{"/tmp/out.mp4"});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Render);
  EXPECT_EQ(outcome.error().message(), renderer->export_result.error().message());
  EXPECT_EQ(renderer->calls,
            (std::vector<std::string>{"set_use_proxies(false)", "export_to_file", "set_use_proxies(true)"}));
  EXPECT_EQ(engine.revision(), 0U);
}

// The two counters through a sequence of events, exactly as the owner sees them.
TEST(EngineCounters, FollowEveryEventOfTheSession) {
  auto [renderer, engine] = make_engine();
  struct Step {
    const char* what;
    std::function<void(Engine&)> run;
    std::uint64_t revision;
    std::uint64_t saved;
  };
  const std::vector<Step> steps = {
      {"new session", [](Engine& e) { ASSERT_TRUE(e.new_session()); }, 1, 1},
      {"edit", [](Engine& e) { testing::add_marker(e, 0); }, 2, 1},
      {"failed edit", [](Engine& e) { (void)testing::refusal(e, EditCommand::RemoveMarker{models::MarkerId(0)}); }, 2,
       1},
      {"undo", [](Engine& e) { ASSERT_TRUE(e.undo()); }, 3, 1},
      {"undo with nothing left", [](Engine& e) { ASSERT_FALSE(e.undo()); }, 3, 1},
      {"redo", [](Engine& e) { ASSERT_TRUE(e.redo()); }, 4, 1},
      {"redo with nothing left", [](Engine& e) { ASSERT_FALSE(e.redo()); }, 4, 1},
      {"begin group", [](Engine& e) { e.begin_group(); }, 4, 1},
      {"edit in group", [](Engine& e) { testing::add_marker(e, 1); }, 5, 1},
      {"second edit in group", [](Engine& e) { testing::add_marker(e, 2); }, 6, 1},
      // The document is again the one revision 4 named; 5 and 6 are spent.
      {"rollback", [](Engine& e) { e.rollback_group(); }, 4, 1},
      {"edit after the rollback", [](Engine& e) { testing::add_marker(e, 3); }, 7, 1},
      {"empty group committed",
       [](Engine& e) {
         e.begin_group();
         e.commit_group();
       },
       7, 1},
      {"empty group rolled back",
       [](Engine& e) {
         e.begin_group();
         e.rollback_group();
       },
       7, 1},
      {"export", [](Engine& e) { ASSERT_TRUE(e.apply(ProjectCommand::Export{"/tmp/x.mp4"})); }, 7, 1},
      {"frame", [](Engine& e) { ASSERT_TRUE(e.get_frame_fit(ticks(0), 1, 1)); }, 7, 1},
      {"agent rules", [](Engine& e) { e.set_agent_rules("rules"); }, 8, 1},
      {"reset", [](Engine& e) { e.reset_project(e.project()); }, 9, 9},
  };
  for (const Step& step : steps) {
    step.run(engine);
    EXPECT_EQ(engine.revision(), step.revision) << step.what;
    EXPECT_EQ(engine.saved_revision(), step.saved) << step.what;
  }
}

// A request rolled back at its first failure leaves a saved project saved:
// the same document under the same revision. When something the group cannot
// take back happened meanwhile, the revision is a new one.
TEST(EngineCounters, RollbackRestoresTheRevisionOnlyWhenTheGroupHeldEveryChange) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> inside;  // run between the group's two edits
    bool back_to_saved;
  };
  const std::vector<Case> cases = {
      {"edits only", [](Engine&) {}, true},
      {"a nested begin", [](Engine& e) { e.begin_group(); }, true},
      {"a refused edit", [](Engine& e) { (void)testing::refusal(e, EditCommand::RemoveMarker{models::MarkerId(0)}); },
       true},
      {"agent rules", [](Engine& e) { e.set_agent_rules("kept"); }, false},
  };
  for (const Case& c : cases) {
    auto [renderer, engine] = make_engine();
    ASSERT_TRUE(engine.new_session());
    const models::Project before = engine.project();
    const std::uint64_t saved = engine.revision();
    engine.begin_group();
    testing::add_marker(engine, 1);
    std::vector<std::uint64_t> seen{engine.revision()};
    c.inside(engine);
    testing::add_marker(engine, 2);
    seen.push_back(engine.revision());
    engine.rollback_group();
    EXPECT_FALSE(engine.history().group_open()) << c.what;
    EXPECT_TRUE(engine.history().undo_steps().empty()) << c.what;
    EXPECT_EQ(engine.has_unsaved_changes(), !c.back_to_saved) << c.what;
    if (c.back_to_saved) {
      EXPECT_EQ(engine.project(), before) << c.what;
      EXPECT_EQ(engine.revision(), saved) << c.what;
    }
    // A revision seen inside the group names a state that is gone: no later
    // state may carry it, or a frame cached for it would be shown again.
    testing::add_marker(engine, 3);
    for (std::uint64_t r : seen) EXPECT_NE(engine.revision(), r) << c.what;
    EXPECT_GT(engine.revision(), seen.back()) << c.what;
  }
}

}  // namespace
}  // namespace velmora::engine
