#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "action/edit/split.hpp"
#include "split_fixture.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using models::Clip;
using models::ClipId;
using models::MediaId;
using models::TrackId;
using models::TrackKind;
using testing::clip_of;
using testing::created_clip;
using testing::Doc;
using testing::edit;
using testing::expect_refused;
using testing::expect_undo_redo;
using testing::kRate;
using testing::make_engine_with;
using testing::source_of;
using testing::span;
using testing::ticks;
using testing::track_of;
using Span = std::pair<std::int64_t, std::int64_t>;

const std::string kBadRange = "invalid time range (negative or zero duration where positive required)";

// ---- split ----

struct SplitCase {
  const char* name;
  bool reversed;
  core::TimeRange left_source;
  core::TimeRange right_source;
};

TEST(SplitClip, CutsTheSourceWhereThePlayheadIsAndUndoRedoKeepTheIds) {
  const std::vector<SplitCase> cases = {
      // The source plays 100..199: the left part keeps 100..129.
      {"forward", false, {ticks(100), ticks(30)}, {ticks(130), ticks(70)}},
      // Played backwards the left part shows the end of the source.
      {"reversed", true, {ticks(170), ticks(30)}, {ticks(100), ticks(70)}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    const ClipId clip = doc.place(doc.main, 10, 100, 100);
    doc.clip(clip).reversed = c.reversed;
    doc.clip(clip).fade_in = 6;
    doc.clip(clip).fade_out = 8;
    auto [renderer, engine] = make_engine_with(std::move(doc.project));
    const models::Project before = engine.project();

    const ClipId right = created_clip(edit(engine, EditCommand::SplitClip{clip, ticks(40)}));
    EXPECT_EQ(span(engine, clip), (Span{10, 30}));
    EXPECT_EQ(span(engine, right), (Span{40, 70}));
    EXPECT_EQ(source_of(engine, clip), c.left_source);
    EXPECT_EQ(source_of(engine, right), c.right_source);
    // Each fade stays on the outer edge it belongs to.
    EXPECT_EQ(clip_of(engine, clip).fade_in, 6);
    EXPECT_EQ(clip_of(engine, clip).fade_out, 0);
    EXPECT_EQ(clip_of(engine, right).fade_in, 0);
    EXPECT_EQ(clip_of(engine, right).fade_out, 8);
    const models::Project after = engine.project();

    expect_undo_redo(engine, before, after);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(span(engine, right), (Span{40, 70}));  // the same id again
    EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  }
}

TEST(SplitClip, RefusalsChangeNothing) {
  Doc doc;
  const ClipId faded = doc.place(doc.main, 0, 100);
  doc.clip(faded).fade_in = 10;
  doc.clip(faded).fade_out = 10;
  const ClipId animated = doc.place(doc.main, 200, 40);
  doc.clip(animated).animation_in = models::AnimationRef{};
  auto [renderer, engine] = make_engine_with(std::move(doc.project));

  struct Case {
    ClipId clip;
    core::RationalTime at;
    std::string text;
  };
  const std::vector<Case> cases = {
      {faded, ticks(0), kBadRange},
      {faded, ticks(100), kBadRange},
      {faded, ticks(5), "invalid parameter: cannot split inside a clip's fade-in"},
      {faded, ticks(95), "invalid parameter: cannot split inside a clip's fade-out"},
      {faded, ticks(50, {25, 1}),
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }"},
      {ClipId{999999}, ticks(50), "unknown clip: ClipId#999999"},
      // Half a second is 12 ticks: a 20-tick left part would shorten the entrance.
      {animated, ticks(220), "invalid parameter: split would retime the clip's entrance animation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_refused(engine, EditCommand::SplitClip{c.clip, c.at}, c.text);
  }
  // Outside the fades and far enough into the animation the same clips split.
  EXPECT_EQ(span(engine, created_clip(edit(engine, EditCommand::SplitClip{faded, ticks(10)}))), (Span{10, 90}));
  EXPECT_EQ(span(engine, created_clip(edit(engine, EditCommand::SplitClip{animated, ticks(224)}))), (Span{224, 16}));
}

TEST(SplitClip, TheTransitionAfterTheClipMovesToTheRightPart) {
  Doc doc;
  const ClipId a = doc.place(doc.main, 0, 48);
  const ClipId b = doc.place(doc.main, 48, 48);
  doc.transition(a);
  auto [renderer, engine] = make_engine_with(std::move(doc.project));
  const models::Project before = engine.project();

  const ClipId right = created_clip(edit(engine, EditCommand::SplitClip{a, ticks(24)}));
  const auto& transitions = track_of(engine, engine.project().timeline.main_track().value()).transitions;
  ASSERT_EQ(transitions.size(), 1U);
  EXPECT_EQ(transitions[0].left, right);
  EXPECT_EQ(transitions[0].right, b);
  expect_undo_redo(engine, before, models::Project(engine.project()));
}

// ---- ripple delete ----

TEST(RippleDelete, ClosesTheGapOnItsTrackOnlyAndUndoRestoresTheTrackExactly) {
  Doc doc;
  const TrackId audio = doc.track(TrackKind::Audio, "A1");
  const ClipId a = doc.place(doc.main, 0, 24);
  const ClipId b = doc.place(doc.main, 24, 24);
  const ClipId c = doc.place(doc.main, 48, 24);
  const ClipId d = doc.place(doc.main, 90, 10);  // after a gap
  const ClipId sound = doc.place(audio, 24, 24);
  doc.link({b, sound});
  doc.transition(a);
  doc.transition(b);
  auto [renderer, engine] = make_engine_with(std::move(doc.project));
  const models::Project before = engine.project();
  const models::Track main_before = track_of(engine, doc.main);

  EXPECT_EQ(edit(engine, EditCommand::RippleDelete{b}), EditOutcome(EditOutcome::Removed{b}));
  EXPECT_EQ(engine.project().timeline.clip(b), nullptr);
  EXPECT_EQ(span(engine, a), (Span{0, 24}));
  EXPECT_EQ(span(engine, c), (Span{24, 24}));
  EXPECT_EQ(span(engine, d), (Span{66, 10}));       // the gap before it stays
  EXPECT_EQ(span(engine, sound), (Span{24, 24}));  // other tracks stay, linked or not
  EXPECT_TRUE(track_of(engine, doc.main).transitions.empty());
  const models::Project after = engine.project();

  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(track_of(engine, doc.main) == main_before);
  ASSERT_TRUE(engine.redo());
  EXPECT_TRUE(engine.project() == after);
  expect_undo_redo(engine, before, after);
}

TEST(RippleDelete, UnknownClipIsRefused) {
  Doc doc;
  auto [renderer, engine] = make_engine_with(std::move(doc.project));
  expect_refused(engine, EditCommand::RippleDelete{ClipId{424242}}, "unknown clip: ClipId#424242");
}

// The undo of a ripple delete tests every later clip before any moves, and
// closes the gap again when the record cannot go back.
TEST(RippleDelete, FailedRestoreLeavesTheTrackAsItWas) {
  Doc doc;
  const ClipId a = doc.place(doc.main, 0, 24);
  doc.place(doc.main, 24, 24);
  auto [renderer, engine] = make_engine_with(std::move(doc.project));
  models::Project project = engine.project();
  std::optional<std::filesystem::path> path;
  History history(1);
  EditContext context{project, path, history};
  const models::Project before = project;

  struct Case {
    const char* name;
    Clip record;
    std::string text;
    EngineError::Kind kind;
  };
  Clip foreign_rate = clip_of(engine, a);
  foreign_rate.id = ClipId{737373};
  foreign_rate.timeline = {ticks(0, {25, 1}), ticks(24, {25, 1})};
  Clip taken_id = clip_of(engine, a);  // its id is on the timeline already
  const std::vector<Case> cases = {
      {"rate", foreign_rate, "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 24, den: 1 }",
       EngineError::Kind::Time},
      {"id in use", taken_id, "clip id " + a.display() + " already exists on the timeline", EngineError::Kind::Model},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto restored = apply_action(std::make_unique<edit::RestoreRippleAction>(c.record, doc.main), context);
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().kind(), c.kind);
    EXPECT_EQ(restored.error().message(), c.text);
    EXPECT_TRUE(project == before);
  }
}

// ---- ripple insert ----

TEST(RippleInsert, PushesLaterClipsByTheConvertedLengthAndUndoesAsOneStep) {
  Doc doc;
  const ClipId a = doc.place(doc.main, 0, 24);
  const ClipId b = doc.place(doc.main, 24, 24);
  const ClipId c = doc.place(doc.main, 60, 12);
  auto [renderer, engine] = make_engine_with(std::move(doc.project));
  const models::Project before = engine.project();

  // 48 ticks at 48/1 are 24 ticks of the 24/1 timeline.
  const core::TimeRange source{ticks(96, {48, 1}), ticks(48, {48, 1})};
  const ClipId added = created_clip(edit(engine, EditCommand::RippleInsert{doc.main, doc.video48, source, ticks(24)}));
  EXPECT_EQ(span(engine, a), (Span{0, 24}));
  EXPECT_EQ(span(engine, added), (Span{24, 24}));
  EXPECT_EQ(source_of(engine, added), source);
  EXPECT_EQ(span(engine, b), (Span{48, 24}));
  EXPECT_EQ(span(engine, c), (Span{84, 12}));
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  expect_undo_redo(engine, before, models::Project(engine.project()));
}

TEST(RippleInsert, RefusedPlacementMovesTheClipsBack) {
  Doc doc;
  doc.place(doc.main, 0, 24);
  doc.place(doc.main, 24, 24);
  auto [renderer, engine] = make_engine_with(std::move(doc.project));
  const core::TimeRange source{ticks(0), ticks(10)};

  expect_refused(engine, EditCommand::RippleInsert{doc.main, doc.video, source, ticks(12)},
                 "clip overlaps an existing clip on " + doc.main.display());
  expect_refused(engine, EditCommand::RippleInsert{doc.main, MediaId{777777}, source, ticks(24)},
                 "unknown media: MediaId#777777");
  expect_refused(engine, EditCommand::RippleInsert{doc.main, doc.video, {ticks(995), ticks(10)}, ticks(24)},
                 "source range is outside the media bounds");
  expect_refused(engine, EditCommand::RippleInsert{TrackId{888888}, doc.video, source, ticks(24)},
                 "unknown track: TrackId#888888");
}

}  // namespace
}  // namespace velmora::engine
