#include <gtest/gtest.h>

#include "handlers_fixture.hpp"
#include "worker/handlers.hpp"

namespace velmora::worker {
namespace {
using core::log::Level;
using models::MarkerColor;
using models::TrackId;
using models::TrackKind;
using testing::HandlerHarness;
using testing::ProjectBuilder;
using testing::text_of;

TEST(MarkerColour, OnlyTheEightLowerCaseNamesParse) {
  const struct {
    std::string text;
    std::optional<MarkerColor> color;
  } cases[] = {
      {"teal", MarkerColor::Teal},     {"blue", MarkerColor::Blue},   {"purple", MarkerColor::Purple},
      {"pink", MarkerColor::Pink},     {"red", MarkerColor::Red},     {"orange", MarkerColor::Orange},
      {"yellow", MarkerColor::Yellow}, {"green", MarkerColor::Green}, {"Red", std::nullopt},
      {" red", std::nullopt},          {"red ", std::nullopt},        {"", std::nullopt},
      {"magenta", std::nullopt},       {"GREEN", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_marker_color(c.text), c.color) << c.text;
}

struct Marks {
  HandlerHarness h;
  ProjectBuilder b;
  TrackId audio, main, v2, v3, texts;

  Marks() {
    audio = b.track(TrackKind::Audio, "A1");
    main = b.track(TrackKind::Video, "Main");
    v2 = b.track(TrackKind::Video, "V2");
    v3 = b.track(TrackKind::Video, "V3");
    texts = b.track(TrackKind::Text, "T1");
    b.text(texts, 0, 10);
    h.load(b);
  }
  const models::Marker& marker(std::size_t i) { return h.timeline().markers.at(i); }
};

TEST(Markers, AddingClampsTheTickAndLeavesUnknownColoursToTheEngine) {
  Marks m;
  core::log::Capture capture;
  m.h.run(msg::AddMarker{-5, "Intro", "Red"});
  m.h.run(msg::AddMarker{48, "Drop", "red"});
  m.h.run(msg::AddMarker{96, "", ""});
  ASSERT_EQ(m.h.timeline().markers.size(), 3U);
  EXPECT_EQ(m.marker(0).tick.value, 0);
  EXPECT_EQ(m.marker(0).name, "Intro");
  EXPECT_EQ(m.marker(0).color, MarkerColor::Teal);  // the first automatic colour
  EXPECT_EQ(m.marker(1).color, MarkerColor::Red);
  EXPECT_EQ(m.marker(2).color, MarkerColor::Purple);  // the third automatic colour
  const auto lines = capture.find([](const core::log::Event& e) { return e.message == "added timeline marker"; });
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0].field("at_tick"), "-5");
  EXPECT_EQ(lines[0].field("id"), m.marker(0).id.display());
  EXPECT_EQ(m.h.published(), 3U);
  ASSERT_TRUE(m.h.engine().undo());
  EXPECT_EQ(m.h.timeline().markers.size(), 2U);
}

TEST(Markers, SettingKeepsTheColourWithoutANameForIt) {
  Marks m;
  m.h.run(msg::AddMarker{10, "Intro", "blue"});
  const std::string id = text_of(m.marker(0).id);
  core::log::Capture capture;
  m.h.run(msg::SetMarker{"+" + id, 30, "", "Blue"});
  EXPECT_EQ(m.marker(0).tick.value, 30);
  EXPECT_EQ(m.marker(0).name, "");
  EXPECT_EQ(m.marker(0).color, MarkerColor::Blue);
  m.h.run(msg::SetMarker{id, -4, "Outro", "green"});
  EXPECT_EQ(m.marker(0).tick.value, 0);
  EXPECT_EQ(m.marker(0).name, "Outro");
  EXPECT_EQ(m.marker(0).color, MarkerColor::Green);
  const auto lines = capture.find([](const core::log::Event& e) { return e.message == "updated timeline marker"; });
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1].field("at_tick"), "-4");
  EXPECT_EQ(lines[1].field("marker_id"), m.marker(0).id.display());
}

TEST(Markers, BadIdsAndUnknownMarkersChangeNothingAndPublishNothing) {
  const struct {
    bool set;  // else remove
    std::string marker;
    std::string message;  // a prefix
  } cases[] = {
      {true, "-1", "set-marker ignored: unparsable marker id"},
      {true, "4x", "set-marker ignored: unparsable marker id"},
      {true, "", "set-marker ignored: unparsable marker id"},
      {true, "99999999", "set marker failed: "},
      {false, "-1", "remove-marker ignored: unparsable marker id"},
      {false, "4x", "remove-marker ignored: unparsable marker id"},
      {false, "99999999", "remove marker failed: "},
  };
  for (const auto& c : cases) {
    Marks m;
    m.h.run(msg::AddMarker{10, "Intro", "blue"});
    const models::Project before = m.h.project();
    core::log::Capture capture;
    if (c.set) {
      m.h.run(msg::SetMarker{c.marker, 1, "x", "red"});
    } else {
      m.h.run(msg::RemoveMarker{c.marker});
    }
    EXPECT_EQ(m.h.project(), before) << c.marker;
    EXPECT_EQ(m.h.published(), 1U) << c.marker;
    const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
    ASSERT_EQ(errors.size(), 1U) << c.marker;
    EXPECT_TRUE(errors[0].message.starts_with(c.message)) << errors[0].message;
    EXPECT_EQ(errors[0].target, kMarkersTracksTarget);
  }
}

TEST(Markers, RemovingIsOneStep) {
  Marks m;
  m.h.run(msg::AddMarker{10, "Intro", "blue"});
  const models::Project before = m.h.project();
  core::log::Capture capture;
  m.h.run(msg::RemoveMarker{text_of(m.marker(0).id)});
  EXPECT_TRUE(m.h.timeline().markers.empty());
  EXPECT_TRUE(capture.first("removed timeline marker"));
  ASSERT_TRUE(m.h.engine().undo());
  EXPECT_EQ(m.h.project(), before);
}

TEST(TrackHeaders, RenamingTrimsBlanksAndIgnoresBlankNames) {
  const struct {
    std::string name;
    std::string stored;  // empty: nothing happens
  } cases[] = {{"  Voice  ", "Voice"}, {"\tB roll\n", "B roll"}, {"   ", ""}, {"", ""}, {"X", "X"}};
  for (const auto& c : cases) {
    Marks m;
    const models::Project before = m.h.project();
    core::log::Capture capture;
    m.h.run(msg::RenameTrack{text_of(m.v2), c.name});
    if (c.stored.empty()) {
      EXPECT_EQ(m.h.project(), before);
      EXPECT_EQ(capture.size(), 0U);
      EXPECT_EQ(m.h.published(), 0U);
    } else {
      EXPECT_EQ(m.h.track(m.v2).name, c.stored);
      EXPECT_EQ(capture.first("renamed track")->field("name"), c.stored);
      EXPECT_EQ(m.h.published(), 1U);
    }
  }
}

TEST(TrackHeaders, MovesStayInTheirLaneZone) {
  const struct {
    std::string name;
    std::int64_t index;
    std::vector<int> order;  // 0 audio, 1 main, 2 v2, 3 v3, 4 text
  } cases[] = {
      {"past the end", 99, {0, 1, 3, 2, 4}},
      {"to the bottom", 0, {0, 1, 2, 3, 4}},  // the main track and audio keep their zones
      {"one up", 3, {0, 1, 3, 2, 4}},
  };
  for (const auto& c : cases) {
    Marks m;
    core::log::Capture capture;
    m.h.run(msg::MoveTrack{text_of(m.v2), c.index});
    const std::vector<TrackId> ids{m.audio, m.main, m.v2, m.v3, m.texts};
    std::vector<TrackId> expected;
    for (int i : c.order) expected.push_back(ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(m.h.timeline().order, expected) << c.name;
    const auto line = capture.first("moved track");
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(line->field("index"), std::to_string(c.index));
    EXPECT_EQ(m.h.published(), 1U);
  }
  Marks m;
  core::log::Capture capture;
  m.h.run(msg::MoveTrack{"88888888", 1});
  m.h.run(msg::MoveTrack{"x", 1});
  EXPECT_EQ(m.h.published(), 0U);
  EXPECT_TRUE(capture.first("move-track ignored: unparsable track id"));
  EXPECT_EQ(capture.find([](const core::log::Event& e) { return e.message.starts_with("move track failed: "); }).size(),
            1U);
}

TEST(TrackHeaders, TheMainTrackStaysOthersGoWithTheirClips) {
  Marks m;
  const models::Project before = m.h.project();
  core::log::Capture capture;
  m.h.run(msg::RemoveTrack{text_of(m.main)});
  EXPECT_EQ(m.h.project(), before);
  EXPECT_EQ(m.h.published(), 0U);
  const auto refused = capture.first("remove-track ignored: main track is permanent");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->level, Level::Info);

  m.h.run(msg::RemoveTrack{text_of(m.texts)});
  EXPECT_EQ(m.h.timeline().track(m.texts), nullptr);
  EXPECT_TRUE(m.h.timeline().clip_index.empty());
  EXPECT_EQ(m.h.published(), 1U);
  EXPECT_TRUE(capture.first("removed track"));
  ASSERT_TRUE(m.h.engine().undo());
  EXPECT_EQ(m.h.project(), before);

  m.h.run(msg::RemoveTrack{"77777777"});
  m.h.run(msg::RemoveTrack{"-2"});
  EXPECT_EQ(m.h.published(), 1U);
  EXPECT_TRUE(capture.first("remove-track ignored: unparsable track id"));
  EXPECT_EQ(
      capture.find([](const core::log::Event& e) { return e.message.starts_with("remove track failed: "); }).size(),
      1U);
}

}  // namespace
}  // namespace velmora::worker
