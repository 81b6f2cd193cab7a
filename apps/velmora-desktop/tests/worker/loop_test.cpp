#include <gtest/gtest.h>

#include "velmora/core/log.hpp"
#include "velmora/models/project_file.hpp"
#include "worker/handlers_frame.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
using namespace std::chrono_literals;
using testing::Harness;

std::vector<std::pair<std::int64_t, bool>> renders(Harness& h) {
  std::vector<std::pair<std::int64_t, bool>> out;
  for (const auto& f : h.renderer->frames) out.emplace_back(f.tick, f.exact);
  return out;
}

TEST(WorkerLoopClasses, RenderAfterCoversEditsThatChangeThePicture) {
  struct Case {
    WorkerMsg message;
    LoopClass expected;
  };
  std::vector<Case> cases;
  cases.push_back({msg::RenderFrame{1}, LoopClass::Frame});
  cases.push_back({msg::LookOverride{}, LoopClass::Live});
  cases.push_back({msg::SetViewport{}, LoopClass::Loop});
  cases.push_back({msg::RemoveTrack{"3"}, LoopClass::RenderAfter});
  cases.push_back({msg::MoveTrack{"3", 0}, LoopClass::RenderAfter});
  cases.push_back({msg::DropFiles{msg::DropTarget{0, 0}, {}}, LoopClass::RenderAfter});
  cases.push_back({msg::DropFiles{std::nullopt, {}}, LoopClass::Plain});
  cases.push_back({msg::RemoveMedia{"1", true}, LoopClass::RenderAfter});
  cases.push_back({msg::RemoveMedia{"1", false}, LoopClass::Plain});
  cases.push_back({msg::RenameTrack{"3", "x"}, LoopClass::Plain});
  cases.push_back({msg::Undo{}, LoopClass::RenderAfter});
  for (const Case& c : cases) EXPECT_EQ(loop_class(c.message), c.expected) << c.message.name();
  EXPECT_FALSE(rearms_autosave(msg_index<msg::RenderFrame>()));
  EXPECT_FALSE(rearms_autosave(msg_index<msg::CacheStatsRpc>()));
  EXPECT_TRUE(rearms_autosave(msg_index<msg::SnapshotProject>()));
  EXPECT_EQ(WorkerMsg::variant_name(100), "AgentApplyPlan");
}

TEST(WorkerLoop, QueuedFrameRequestsRenderTheLastExactlyThenFollowUp) {
  Harness h;
  for (std::int64_t t : {5, 6, 7}) h.send(msg::RenderFrame{t});
  h.settle();
  EXPECT_EQ(renders(h), (std::vector<std::pair<std::int64_t, bool>>{{7, true}}));
  h.advance(249ms);
  EXPECT_EQ(h.renderer->frames.size(), 1U);
  h.advance(1ms);
  EXPECT_EQ(renders(h), (std::vector<std::pair<std::int64_t, bool>>{{7, true}, {7, false}}));
  EXPECT_EQ(h.ui->frames.size(), 2U);
}

TEST(WorkerLoop, HundredQueuedRequestsCoalesceIntoOneRenderAndOneFollowUp) {
  Harness h;
  for (std::int64_t t = 0; t < 100; ++t) h.send(msg::RenderFrame{t});
  h.settle();
  h.advance(250ms);
  EXPECT_EQ(renders(h), (std::vector<std::pair<std::int64_t, bool>>{{99, true}, {99, false}}));
}

TEST(WorkerLoop, ForwardStepPrefetchesTheNextFrameAndTheCacheServesIt) {
  Harness h;
  h.send(msg::RenderFrame{8});
  h.settle();
  h.send(msg::RenderFrame{10});
  h.settle();
  // 0 -> 8 prefetches 16; 8 -> 10 prefetches 12.
  EXPECT_EQ(renders(h),
            (std::vector<std::pair<std::int64_t, bool>>{{8, false}, {16, false}, {10, false}, {12, false}}));
  h.send(msg::RenderFrame{12});  // served from the cache: no render of 12, only the prefetch of 14
  h.settle();
  EXPECT_EQ(h.renderer->frames.size(), 5U);
  ASSERT_EQ(h.ui->frames.size(), 3U);
  EXPECT_EQ(h.ui->frames[2].pixels->at(0), 12);
  EXPECT_EQ(h.renderer->frames.back().tick, 14);
  ASSERT_GE(h.ui->frames.size(), 3U);
  h.send(msg::RenderFrame{7});  // backwards: no prefetch
  h.settle();
  EXPECT_EQ(h.renderer->frames.back().tick, 7);
}

// The worker starts on the untitled project's 24 fps; a project opened
// afterwards counts its ticks at its own rate in every kind of render and in
// the marker requests.
TEST(WorkerLoop, TicksCountAtTheOpenProjectsRate) {
  Harness h(edit_handlers());
  const core::Rational thirty{30, 1};
  ASSERT_NE(h.engine().project().timeline.frame_rate, thirty);
  testing::TempDirFile file("velmora-rate");
  ASSERT_TRUE(models::project_file::save_to_file(*models::Project::create("thirty", thirty), file.path()));
  h.send(msg::Open{file.path()});
  h.settle();
  ASSERT_EQ(h.engine().project().timeline.frame_rate, thirty);
  h.renderer->times.clear();
  h.renderer->gesture = std::optional<engine::GestureFrames>(
      engine::GestureFrames{core::RgbaImage::transparent(4, 4), core::RgbaImage::transparent(4, 4), std::nullopt});
  // A preview frame, a gesture's split frame and the frame it ends on.
  h.send(msg::RenderFrame{45});
  h.settle();
  h.send(msg::BeginTransformGesture{"9", 45});
  h.settle();
  h.send(msg::ClearPreviewOverride{45});
  h.settle();
  ASSERT_EQ(h.ui->exit_frames.size(), 1U);
  ASSERT_GE(h.renderer->times.size(), 3U);
  EXPECT_EQ(h.renderer->times.front(), (core::RationalTime{45, thirty}));
  for (const core::RationalTime& t : h.renderer->times) EXPECT_EQ(t.rate, thirty) << t.value;

  h.send(msg::AddMarker{45, "Drop", "red"});
  h.settle();
  ASSERT_EQ(h.engine().project().timeline.markers.size(), 1U);
  const models::Marker added = h.engine().project().timeline.markers[0];
  EXPECT_EQ(added.tick, (core::RationalTime{45, thirty}));
  h.send(msg::SetMarker{std::to_string(added.id.value()), 60, "Drop", "red"});
  h.settle();
  EXPECT_EQ(h.engine().project().timeline.markers.at(0).tick, (core::RationalTime{60, thirty}));
}

TEST(WorkerLoop, ViewportChangeRendersOnlyWhenTheRoundedSizeChanges) {
  Harness h;
  h.send(msg::SetViewport{1920, 1080});
  h.settle();
  ASSERT_EQ(h.renderer->frames.size(), 1U);
  EXPECT_EQ(h.renderer->frames[0].width, 1440U);
  h.send(msg::SetViewport{1900, 1070});
  h.settle();
  EXPECT_EQ(h.renderer->frames.size(), 1U);
}

TEST(WorkerLoop, LiveOverridesCoalesceToTheNewestAndRenderOnce) {
  Harness h;
  for (float amount : {0.1F, 0.2F, 0.3F}) {
    msg::LookOverride m{"9", "vivid", amount, {}, 4};
    h.send(std::move(m));
  }
  h.settle();
  EXPECT_EQ(renders(h), (std::vector<std::pair<std::int64_t, bool>>{{4, false}}));
  ASSERT_TRUE(h.engine().look_override());
  EXPECT_EQ(h.engine().look_override()->filter->intensity, models::Param<float>::constant(0.3F));
}

TEST(WorkerLoop, TransformOverrideBehindALookOverrideAppliesBothAndRendersOnce) {
  Harness h;
  h.send(msg::LookOverride{"9", "", 1.0F, {}, 4});
  models::ClipTransform moved;
  moved.rotation = 45.0F;
  h.send(msg::TransformOverride{"9", moved, 6});
  h.settle();
  EXPECT_EQ(renders(h), (std::vector<std::pair<std::int64_t, bool>>{{6, false}}));
  EXPECT_TRUE(h.engine().look_override());
  ASSERT_TRUE(h.engine().transform_override);
  EXPECT_EQ(h.engine().transform_override->transform.rotation, 45.0F);
}

TEST(WorkerLoop, RenderAfterEditsRenderOnceTheQueueIsEmpty) {
  Harness h(testing::handlers_with_track_edits());
  h.send(msg::RemoveTrack{"1"});
  h.send(msg::RemoveMedia{"77", false});
  h.settle();
  EXPECT_EQ(h.renderer->frames.size(), 1U);  // after both, once
  h.send(msg::RemoveMedia{"77", false});
  h.settle();
  EXPECT_EQ(h.renderer->frames.size(), 1U);
}

TEST(WorkerAutosave, DebouncesToThreeHundredMillisecondsAfterTheLastEdit) {
  Harness h;
  testing::TempDirFile file("velmora-autosave");
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{file.path()}));
  h.send(msg::SetAgentRules{"one"});
  h.settle();
  h.advance(200ms);
  h.send(msg::SetAgentRules{"two"});
  h.settle();
  h.advance(250ms);
  EXPECT_TRUE(h.engine().has_unsaved_changes());
  h.advance(50ms);
  EXPECT_FALSE(h.engine().has_unsaved_changes());
  ASSERT_FALSE(h.ui->projections.empty());
  EXPECT_FALSE(h.ui->projections.back().project_dirty);
}

TEST(WorkerAutosave, EditsPickedUpDuringPlaybackAreStillSaved) {
  Harness h;
  testing::TempDirFile file("velmora-autosave");
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{file.path()}));
  h.send(msg::RenderFrame{1});
  h.send(msg::SetAgentRules{"inside a drain"});
  h.send(msg::RenderFrame{2});
  h.settle();
  ASSERT_TRUE(h.engine().has_unsaved_changes());
  // Playback keeps requesting frames; none of them may push the save away.
  for (int i = 3; i < 12; ++i) {
    h.clock.advance(40ms);
    h.send(msg::RenderFrame{i});
    h.settle();
  }
  EXPECT_FALSE(h.engine().has_unsaved_changes());
}

TEST(WorkerAutosave, UnboundSessionsAreNotSavedAndCleanOnesClearTheDeadline) {
  Harness h;
  h.send(msg::SetAgentRules{"rules"});
  h.settle();
  h.advance(400ms);
  EXPECT_TRUE(h.engine().has_unsaved_changes());
  EXPECT_TRUE(h.ui->errors.empty());
  EXPECT_FALSE(h.state().autosave_deadline);  // fired once, then nothing is armed
  h.send(msg::SetLinkage{false});  // still dirty: armed again
  h.settle();
  EXPECT_TRUE(h.state().autosave_deadline);
}

TEST(WorkerGesture, SpriteModeAndItsExitAreDeliveredAsOneTask) {
  Harness h;
  h.renderer->gesture = std::optional<engine::GestureFrames>(
      engine::GestureFrames{core::RgbaImage::transparent(4, 4), core::RgbaImage::transparent(4, 4), std::nullopt});
  h.send(msg::BeginTransformGesture{"+42", 3});
  h.settle();
  EXPECT_TRUE(h.state().sprite_ready);
  ASSERT_EQ(h.ui->gestures.size(), 1U);
  EXPECT_FALSE(h.ui->gestures[0].foreground);
  h.send(msg::TransformOverride{"42", {}, 3});  // sprite mode: the UI moves the sprite itself
  h.settle();
  EXPECT_TRUE(h.renderer->frames.empty());
  h.send(msg::ClearPreviewOverride{3});
  h.settle();
  EXPECT_FALSE(h.state().sprite_ready);
  EXPECT_FALSE(h.engine().transform_override);
  ASSERT_EQ(h.ui->exit_frames.size(), 1U);
  EXPECT_TRUE(h.ui->exit_frames[0].second);
}

TEST(WorkerGesture, UnparsableIdsAreIgnoredAndAbandonRestoresTheNormalFrame) {
  Harness h;
  for (const char* bad : {"-42", "", "+", "4x2"}) {
    core::log::Capture capture;
    h.send(msg::BeginTransformGesture{bad, 1});
    h.settle();
    EXPECT_TRUE(capture.first("begin transform gesture ignored: unparsable clip id")) << bad;
  }
  // Not splittable: the override path renders whole frames.
  h.send(msg::BeginTransformGesture{"5", 1});
  h.send(msg::TransformOverride{"5", {}, 1});
  h.settle();
  ASSERT_EQ(h.renderer->frames.size(), 1U);
  h.send(msg::AbandonTransformGesture{});
  h.settle();
  EXPECT_FALSE(h.engine().transform_override);
  EXPECT_EQ(h.renderer->frames.size(), 2U);
}

TEST(WorkerGesture, TextClipsStayOnTheOverridePathAndFailedExitsStillLeaveSpriteMode) {
  Harness h;
  ASSERT_TRUE(h.engine().new_session());
  ASSERT_TRUE(
      h.engine().apply(commands::EditCommand::AddTrack{models::TrackKind::Text, "Titles", std::nullopt, false}));
  models::Generator::Text title;
  title.content = "Hello";
  auto added = h.engine().apply(commands::EditCommand::AddGenerated{
      h.engine().project().timeline.order.back(), models::Generator(std::move(title)),
      core::TimeRange{core::RationalTime{0, {24, 1}}, core::RationalTime{24, {24, 1}}}});
  ASSERT_TRUE(added && added->edited());
  const auto* created = added->edited()->get_if<commands::EditOutcome::Created>();
  ASSERT_NE(created, nullptr);
  h.renderer->gesture = std::optional<engine::GestureFrames>(
      engine::GestureFrames{core::RgbaImage::transparent(4, 4), core::RgbaImage::transparent(4, 4), std::nullopt});
  h.state().sprite_ready = true;
  h.send(msg::BeginTransformGesture{std::to_string(created->clip.value()), 2});
  h.settle();
  EXPECT_FALSE(h.state().sprite_ready);
  EXPECT_EQ(h.ui->ready_cleared, 1);  // the UI flag is cleared even though the UI never set it here
  EXPECT_TRUE(h.ui->gestures.empty());

  h.send(msg::BeginTransformGesture{"77", 2});  // splittable in this renderer
  h.settle();
  ASSERT_TRUE(h.state().sprite_ready);
  h.renderer->frame_error = render::RenderError::unsupported("device lost");
  h.send(msg::ClearPreviewOverride{2});
  h.settle();
  EXPECT_FALSE(h.state().sprite_ready);
  EXPECT_EQ(h.ui->ready_cleared, 2);
  EXPECT_FALSE(h.ui->gesture_ready);
  EXPECT_TRUE(h.ui->exit_frames.empty());
}

}  // namespace
}  // namespace velmora::worker
