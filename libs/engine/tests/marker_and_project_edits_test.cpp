#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine_helpers.hpp"
#include "velmora/models/project_file.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using models::CanvasAspect;
using models::CanvasSettings;
using models::Marker;
using models::MarkerColor;
using models::MarkerId;
using testing::add_marker;
using testing::edit;
using testing::make_engine;
using testing::refusal;
using testing::ticks;

constexpr const char* kTimeRangeText = "invalid time range (negative or zero duration where positive required)";

const Marker& marker(const Engine& engine, MarkerId id) {
  const Marker* m = engine.project().timeline.marker(id);
  if (m == nullptr) throw std::runtime_error("no such marker");
  return *m;
}

std::vector<MarkerId> marker_ids(const Engine& engine) {
  std::vector<MarkerId> ids;
  for (const Marker& m : engine.project().timeline.markers) ids.push_back(m.id);
  return ids;
}

// ---- add ----

TEST(AddMarker, WithoutAColourTheMarkersWalkThePalette) {
  auto [renderer, engine] = make_engine();
  std::vector<MarkerColor> colours;
  for (int i = 0; i < 9; ++i) colours.push_back(marker(engine, add_marker(engine, i)).color);
  EXPECT_EQ(colours, (std::vector<MarkerColor>{MarkerColor::Teal, MarkerColor::Blue, MarkerColor::Purple,
                                               MarkerColor::Pink, MarkerColor::Red, MarkerColor::Orange,
                                               MarkerColor::Yellow, MarkerColor::Green, MarkerColor::Teal}));
  const MarkerId given = add_marker(engine, 0, "x", MarkerColor::Green);
  EXPECT_EQ(marker(engine, given).color, MarkerColor::Green);
}

TEST(AddMarker, TickIsConvertedToTheTimelineRateRoundingHalvesUp) {
  struct Case {
    core::RationalTime at;
    std::int64_t stored;
  };
  const std::vector<Case> cases = {
      {{48, {48, 1}}, 24},       {{1, {48, 1}}, 1},    // half a frame rounds up
      {{3, {72, 1}}, 1},         {{1, {96, 1}}, 0},    // a quarter frame rounds down
      {{30, {30000, 1001}}, 24},
  };
  for (const Case& c : cases) {
    auto [renderer, engine] = make_engine();
    const EditOutcome out = edit(engine, EditCommand::AddMarker{c.at, "m", std::nullopt});
    const auto* created = out.get_if<EditOutcome::CreatedMarker>();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(marker(engine, created->marker).tick, ticks(c.stored)) << c.at.debug();
  }
}

TEST(AddMarker, EqualTicksStayInIdOrderAndTheListStaysSorted) {
  auto [renderer, engine] = make_engine();
  const MarkerId late = add_marker(engine, 50);
  const MarkerId a = add_marker(engine, 10);
  const MarkerId b = add_marker(engine, 10);
  const MarkerId early = add_marker(engine, 0);
  EXPECT_EQ(marker_ids(engine), (std::vector<MarkerId>{early, a, b, late}));
}

TEST(AddMarker, RefusedTicksChangeNothing) {
  const std::vector<core::RationalTime> bad = {{-1, {24, 1}}, {5, {0, 1}}, {5, {24, 0}}, {5, {-24, 1}}};
  for (const core::RationalTime& at : bad) {
    auto [renderer, engine] = make_engine();
    EXPECT_EQ(refusal(engine, EditCommand::AddMarker{at, "m", std::nullopt}), kTimeRangeText) << at.debug();
    EXPECT_TRUE(engine.project().timeline.markers.empty());
    EXPECT_FALSE(engine.history().can_undo());
  }
}

TEST(AddMarker, UndoRemovesAndRedoRestoresTheSameMarker) {
  auto [renderer, engine] = make_engine();
  const MarkerId id = add_marker(engine, 7, "chorus", MarkerColor::Pink);
  const Marker added = marker(engine, id);
  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(engine.project().timeline.markers.empty());
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(marker(engine, id), added);
}

// ---- change ----

TEST(SetMarker, ReplacesAllThreeValuesAndUndoAlternates) {
  auto [renderer, engine] = make_engine();
  const MarkerId other = add_marker(engine, 30);
  const MarkerId id = add_marker(engine, 5, "verse", MarkerColor::Blue);
  const Marker before = marker(engine, id);
  EXPECT_EQ(edit(engine, EditCommand::SetMarker{id, ticks(60), "bridge", MarkerColor::Red}),
            EditOutcome(EditOutcome::UpdatedMarker{id}));
  EXPECT_EQ(marker(engine, id), (Marker{id, ticks(60), "bridge", MarkerColor::Red}));
  EXPECT_EQ(marker_ids(engine), (std::vector<MarkerId>{other, id}));  // moved to its sorted place
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(marker(engine, id), before);
    EXPECT_EQ(marker_ids(engine), (std::vector<MarkerId>{id, other}));
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(marker(engine, id).name, "bridge");
  }
}

TEST(SetMarker, RefusedChangeLeavesTheMarkerInPlace) {
  auto [renderer, engine] = make_engine();
  const MarkerId first = add_marker(engine, 1);
  const MarkerId id = add_marker(engine, 5, "verse", MarkerColor::Blue);
  const MarkerId last = add_marker(engine, 9);
  const models::Project before = engine.project();
  EXPECT_EQ(refusal(engine, EditCommand::SetMarker{id, ticks(-3), "x", MarkerColor::Red}), kTimeRangeText);
  EXPECT_EQ(engine.project(), before);
  EXPECT_EQ(marker_ids(engine), (std::vector<MarkerId>{first, id, last}));
  EXPECT_EQ(refusal(engine, EditCommand::SetMarker{MarkerId(0), ticks(1), "x", MarkerColor::Red}),
            "unknown marker: MarkerId#0");
  EXPECT_EQ(engine.history().undo_steps().size(), 3U);
}

// ---- remove ----

TEST(RemoveMarker, UndoRestoresIdTickNameAndColour) {
  auto [renderer, engine] = make_engine();
  const MarkerId a = add_marker(engine, 3, "a", MarkerColor::Yellow);
  const MarkerId b = add_marker(engine, 3, "b");
  const Marker removed = marker(engine, a);
  EXPECT_EQ(edit(engine, EditCommand::RemoveMarker{a}), EditOutcome(EditOutcome::RemovedMarker{a}));
  EXPECT_EQ(marker_ids(engine), std::vector<MarkerId>{b});
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(marker(engine, a), removed);
  EXPECT_EQ(marker_ids(engine), (std::vector<MarkerId>{a, b}));
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(marker_ids(engine), std::vector<MarkerId>{b});
  EXPECT_EQ(refusal(engine, EditCommand::RemoveMarker{a}), "unknown marker: " + a.display());
}

// ---- canvas and project name ----

TEST(SetCanvas, ReplacesTheSettingsAndUndoAlternates) {
  auto [renderer, engine] = make_engine();
  EXPECT_EQ(edit(engine, EditCommand::SetCanvas{CanvasAspect::Ratio9x16, {10, 20, 30}}),
            EditOutcome(EditOutcome::UpdatedCanvas{}));
  const CanvasSettings set{CanvasAspect::Ratio9x16, {10, 20, 30}};
  EXPECT_EQ(engine.project().timeline.canvas, set);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().timeline.canvas, CanvasSettings{});
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project().timeline.canvas, set);
}

TEST(SetCanvas, TheCurrentValueStillRecordsAStep) {
  auto [renderer, engine] = make_engine();
  edit(engine, EditCommand::SetCanvas{CanvasAspect::Auto, {0, 0, 0}});
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);
  EXPECT_EQ(engine.revision(), 1U);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().timeline.canvas, CanvasSettings{});
}

TEST(SetProjectName, StoresTheNameAsGivenAndUndoAlternates) {
  auto [renderer, engine] = make_engine();
  EXPECT_EQ(edit(engine, EditCommand::SetProjectName{"  Holiday "}), EditOutcome(EditOutcome::UpdatedProject{}));
  EXPECT_EQ(engine.project().name, "  Holiday ");
  edit(engine, EditCommand::SetProjectName{""});
  EXPECT_EQ(engine.project().name, "");
  ASSERT_TRUE(engine.undo());
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.project().name, "untitled");
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project().name, "  Holiday ");
}

// ---- names ----

TEST(Names, NotUtf8IsRefusedWithTheSavesMessageSoTheProjectStaysSaveable) {
  auto [renderer, engine] = make_engine();
  const models::TrackId track = testing::add_track(engine, models::TrackKind::Video);
  const MarkerId marker = add_marker(engine, 1);
  const models::Project before = engine.project();
  const std::string bad = "caf\xe9";
  const std::vector<commands::Command> edits = {
      EditCommand::SetProjectName{bad},
      EditCommand::SetTrackName{track, bad},
      EditCommand::AddTrack{models::TrackKind::Audio, bad, std::nullopt, false},
      EditCommand::AddMarker{ticks(2), bad, std::nullopt},
      EditCommand::SetMarker{marker, ticks(2), bad, MarkerColor::Red},
  };
  for (const commands::Command& c : edits) {
    EXPECT_EQ(refusal(engine, c), "cannot write a string that is not valid UTF-8 as JSON (at name)");
    EXPECT_EQ(engine.project(), before);
    const auto saved = models::project_file::to_text(engine.project());
    EXPECT_TRUE(saved) << saved.error().message();
  }
}

}  // namespace
}  // namespace velmora::engine
