#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "project_file_test_support.hpp"
#include "velmora/models/project_file.hpp"

namespace velmora::models {
namespace {

namespace fs = std::filesystem;
using file_test::listing;
using file_test::read_file;
using file_test::TempDir;
using file_test::write_file;

constexpr std::string_view kTimelineJson =
    R"({"frame_rate": {"num": 24, "den": 1}, "tracks": [], "order": [], "clip_index": []})";

// A project document whose schema member(s) are `schema` ("" for none).
std::string document(std::string_view schema) {
  return fmt::format(R"({{{}"id": 1, "name": "n", "metadata": {{}}, "media": [], "timeline": {}}})", schema,
                     kTimelineJson);
}

std::string outcome(std::string_view text) {
  auto p = project_file::from_text(text);
  if (!p) return p.error().message();
  return fmt::format("ok {}", p->schema.debug());
}

std::string unsupported(std::string_view found) {
  return fmt::format(
      "unsupported project schema (found {}, expected ProjectSchema {{ version: 2, kind: \"velmora.project\", "
      "extensions: [] }})",
      found);
}

// ---- the saved bytes ----

TEST(ProjectFile, NewProjectIsWrittenExactlyAndSavesAgainToTheSameBytes) {
  TempDir dir;
  auto project = Project::create("Holiday", {30, 1});
  ASSERT_TRUE(project);
  const fs::path path = dir / "project.velmora";
  ASSERT_TRUE(project_file::save_to_file(*project, path));

  const std::string expected = fmt::format(R"({{
  "schema": {{
    "version": 2,
    "kind": "velmora.project"
  }},
  "id": {},
  "name": "Holiday",
  "metadata": {{}},
  "media": [],
  "timeline": {{
    "frame_rate": {{
      "num": 30,
      "den": 1
    }},
    "tracks": [],
    "order": [],
    "clip_index": []
  }}
}}
)",
                                           project->id.value());
  const std::string first = read_file(path);
  EXPECT_EQ(first, expected);

  auto loaded = project_file::load_from_file(path);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(*loaded, *project);
  ASSERT_TRUE(project_file::save_to_file(*loaded, path));
  EXPECT_EQ(read_file(path), first);
}

TEST(ProjectFile, TimelineLevelRecordsAreWrittenInTheirLayout) {
  Project p;
  p.id = ProjectId(7);
  p.name = "Trip";
  p.metadata.author = "Ana";
  p.add_media(MediaSource{MediaId(12), "b.png", 800, 600, {1000, 1}, {5000, {1000, 1}}, false, true});
  p.add_media(MediaSource{MediaId(3), "a.mp4", 1920, 1080, {30, 1}, {900, {30, 1}}, true, false});
  p.timeline = Timeline::make({30, 1});
  p.timeline.add_track(Track::make(TrackId(2), TrackKind::Video, "Main"));
  p.timeline.add_track(Track::make(TrackId(5), TrackKind::Audio, "Music"));
  ASSERT_TRUE(p.timeline.add_marker(Marker{MarkerId(4), {60, {30, 1}}, "Drop", MarkerColor::Red}));
  p.timeline.canvas.aspect = CanvasAspect::Ratio9x16;

  auto text = project_file::to_text(p);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text, R"({
  "schema": {
    "version": 2,
    "kind": "velmora.project"
  },
  "id": 7,
  "name": "Trip",
  "metadata": {
    "author": "Ana"
  },
  "media": [
    [
      3,
      {
        "id": 3,
        "path": "a.mp4",
        "width": 1920,
        "height": 1080,
        "frame_rate": {
          "num": 30,
          "den": 1
        },
        "duration": {
          "value": 900,
          "rate": {
            "num": 30,
            "den": 1
          }
        },
        "has_audio": true
      }
    ],
    [
      12,
      {
        "id": 12,
        "path": "b.png",
        "width": 800,
        "height": 600,
        "frame_rate": {
          "num": 1000,
          "den": 1
        },
        "duration": {
          "value": 5000,
          "rate": {
            "num": 1000,
            "den": 1
          }
        },
        "has_audio": false,
        "is_image": true
      }
    ]
  ],
  "timeline": {
    "frame_rate": {
      "num": 30,
      "den": 1
    },
    "tracks": [
      [
        2,
        {
          "id": 2,
          "kind": "Video",
          "name": "Main",
          "enabled": true,
          "muted": false,
          "locked": false,
          "pinned": false,
          "main": true,
          "duck_source": false,
          "clips": []
        }
      ],
      [
        5,
        {
          "id": 5,
          "kind": "Audio",
          "name": "Music",
          "enabled": true,
          "muted": false,
          "locked": false,
          "pinned": false,
          "main": false,
          "duck_source": false,
          "clips": []
        }
      ]
    ],
    "order": [
      5,
      2
    ],
    "clip_index": [],
    "markers": [
      {
        "id": 4,
        "tick": {
          "value": 60,
          "rate": {
            "num": 30,
            "den": 1
          }
        },
        "name": "Drop",
        "color": "red"
      }
    ],
    "canvas": {
      "aspect": "9:16"
    }
  }
}
)");
  auto back = project_file::from_text(*text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, p);
}

TEST(ProjectFile, FullProjectRoundTripsToIdenticalBytes) {
  TempDir dir;
  const Project p = file_test::rich_project();
  const fs::path path = dir / "project.velmora";
  ASSERT_TRUE(project_file::save_to_file(p, path));
  const std::string first = read_file(path);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), '\n');
  EXPECT_NE(first[first.size() - 2], '\n');
  EXPECT_EQ(first.find('\t'), std::string::npos);
  EXPECT_EQ(first.find('\r'), std::string::npos);
  EXPECT_NE(first.find(R"(Hello, \"world\"\n\tsee you\u001b é)"), std::string::npos);

  auto loaded = project_file::load_from_file(path);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(*loaded, p);
  ASSERT_TRUE(project_file::save_to_file(*loaded, path));
  EXPECT_EQ(read_file(path), first);
}

// ---- schema steps ----

TEST(ProjectFile, SchemaForms) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {document(R"("schema": 2, )"), R"(ok ProjectSchema { version: 2, kind: "velmora.project", extensions: [] })"},
      {document(R"("schema": 1, )"), R"(ok ProjectSchema { version: 1, kind: "velmora.project", extensions: [] })"},
      {document(R"("schema_version": 1, )"),
       R"(ok ProjectSchema { version: 1, kind: "velmora.project", extensions: [] })"},
      {document(R"("schema_version": {"version": 2, "kind": "velmora.project"}, )"),
       R"(ok ProjectSchema { version: 2, kind: "velmora.project", extensions: [] })"},
      {document(R"("schema": {"version": 1, "kind": "", "extensions": ["x"]}, )"),
       R"(ok ProjectSchema { version: 1, kind: "velmora.project", extensions: ["x"] })"},
      {document(R"("schema": 3, )"),
       unsupported(R"(ProjectSchema { version: 3, kind: "velmora.project", extensions: [] })")},
      {document(R"("schema": 0, )"),
       unsupported(R"(ProjectSchema { version: 0, kind: "velmora.project", extensions: [] })")},
      {document(R"("schema": {"version": 2, "kind": "Velmora.project"}, )"),
       unsupported(R"(ProjectSchema { version: 2, kind: "Velmora.project", extensions: [] })")},
      {document(R"("schema": {"version": 2, "kind": "velmora.template"}, )"),
       unsupported(R"(ProjectSchema { version: 2, kind: "velmora.template", extensions: [] })")},
      {document(R"("schema": -1, )"),
       "invalid project file: invalid schema: data did not match any variant of untagged enum Repr"},
      {document(R"("schema": "2", )"),
       "invalid project file: invalid schema: data did not match any variant of untagged enum Repr"},
      {document(R"("schema": {"version": 2}, )"),
       "invalid project file: invalid schema: data did not match any variant of untagged enum Repr"},
      {document(""), "invalid project file: missing schema"},
      {"[1, 2]", "invalid project file: missing schema"},
      {"2", "invalid project file: missing schema"},
      // Both keys pass the schema steps on "schema", then the record reader
      // takes them as one field given twice.
      {document(R"("schema": 2, "schema_version": 1, )"),
       "invalid project file: duplicate field `schema` at line 1 column 33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

TEST(ProjectFile, LegacyEnvelope) {
  const std::string inner_without_schema =
      fmt::format(R"({{"id": 1, "name": "n", "metadata": {{}}, "media": [], "timeline": {}}})", kTimelineJson);
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {fmt::format(R"({{"version": 1, "project": {}, "saved_by": "old build"}})", inner_without_schema),
       R"(ok ProjectSchema { version: 1, kind: "velmora.project", extensions: [] })"},
      {fmt::format(R"({{"version": 0, "project": {}}})", inner_without_schema),
       unsupported(R"(ProjectSchema { version: 0, kind: "velmora.project", extensions: [] })")},
      {fmt::format(R"({{"version": -1, "project": {}}})", inner_without_schema),
       "invalid project file: missing schema"},
      {fmt::format(R"({{"version": "1", "project": {}}})", inner_without_schema),
       "invalid project file: missing schema"},
      {R"({"version": 1, "project": 5})", "invalid project file: missing schema"},
      // The inner project's own legacy key stays.
      {fmt::format(R"({{"version": 2, "project": {}}})", document(R"("schema_version": 1, )")),
       R"(ok ProjectSchema { version: 1, kind: "velmora.project", extensions: [] })"},
      // A version-0 record inside is replaced by the envelope's version.
      {fmt::format(R"({{"version": 2, "project": {}}})",
                   document(R"("schema": {"version": 0, "kind": "velmora.project"}, )")),
       R"(ok ProjectSchema { version: 2, kind: "velmora.project", extensions: [] })"},
      // With a schema of its own the top level is no envelope.
      {fmt::format(R"({{"schema": 2, "version": 1, "project": {}}})", inner_without_schema),
       "invalid project file: missing field `id` at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

TEST(ProjectFile, LegacyFileIsUpgradedOnTheNextSave) {
  TempDir dir;
  const fs::path path = dir / "project.velmora";
  write_file(path, fmt::format(R"({{"version": 1, "project": {{"id": 1, "name": "old", "metadata": {{}}, "media": [],
                                   "timeline": {}}}}})",
                               kTimelineJson));
  auto loaded = project_file::load_from_file(path);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->schema.version, 1U);
  ASSERT_TRUE(project_file::save_to_file(*loaded, path));
  const std::string saved = read_file(path);
  EXPECT_TRUE(saved.starts_with("{\n  \"schema\": {\n    \"version\": 2,\n    \"kind\": \"velmora.project\"\n  },\n"))
      << saved;
  EXPECT_EQ(loaded->schema.version, 1U);  // the project itself keeps what it read

  auto again = project_file::load_from_file(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->schema, ProjectSchema::current());
  again->schema = loaded->schema;
  EXPECT_EQ(*again, *loaded);
}

TEST(ProjectFile, ExtensionsAreCarriedAndTheInMemorySchemaIsLeftAlone) {
  Project p;
  p.schema = ProjectSchema{1, "", {"x"}};
  auto text = project_file::to_text(p);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with(R"({
  "schema": {
    "version": 2,
    "kind": "velmora.project",
    "extensions": [
      "x"
    ]
  },
)")) << *text;
  EXPECT_EQ(p.schema, (ProjectSchema{1, "", {"x"}}));
}

TEST(ProjectFile, TextAroundTheValue) {
  const std::string doc = document(R"("schema": 2, )");
  EXPECT_EQ(outcome(doc + "\n\n  \r\n\t"),
            R"(ok ProjectSchema { version: 2, kind: "velmora.project", extensions: [] })");
  EXPECT_TRUE(outcome(doc + doc).starts_with("invalid project file: ")) << outcome(doc + doc);
  EXPECT_TRUE(outcome("\xef\xbb\xbf" + doc).starts_with("invalid project file: "));
  EXPECT_TRUE(outcome("").starts_with("invalid project file: "));
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_TRUE(outcome(deep).starts_with("invalid project file: ")) << outcome(deep);
}

TEST(ProjectFile, ReaderFailuresNameTheirPlace) {
  const std::string text = fmt::format(
      R"({{"schema": 2, "id": 1, "name": "n", "metadata": {{}}, "media": [],
"timeline": {{"frame_rate": {{"num": 24, "den": 1}}, "tracks": [[1, {{"id": 1, "kind": "video"}}]],
"order": [], "clip_index": []}}}})");
  auto p = project_file::from_text(text);
  ASSERT_FALSE(p);
  EXPECT_TRUE(p.error().is<model_error::InvalidProjectFile>());
  EXPECT_EQ(p.error().message(),
            "invalid project file: unknown variant `video`, expected one of `Video`, `Audio`, `Text`, `Sticker`, "
            "`Effect`, `Filter`, `Adjustment` at line 2 column 84");
}

// ---- after the read ----

TEST(ProjectFile, LoadChoosesTheMainTrackAndSortsTheLanes) {
  const std::string text = fmt::format(R"({{"schema": 2, "id": 1, "name": "n", "metadata": {{}}, "media": [],
    "timeline": {{"frame_rate": {{"num": 24, "den": 1}}, "clip_index": [],
      "tracks": [[1, {{"id": 1, "kind": "Text", "name": "T", "enabled": true, "muted": false, "clips": [], "main": true}}],
                 [2, {{"id": 2, "kind": "Video", "name": "A", "enabled": true, "muted": false, "clips": []}}],
                 [3, {{"id": 3, "kind": "Video", "name": "B", "enabled": true, "muted": false, "clips": [], "main": true}}],
                 [4, {{"id": 4, "kind": "Audio", "name": "M", "enabled": true, "muted": false, "clips": []}}],
                 [5, {{"id": 5, "kind": "Video", "name": "C", "enabled": true, "muted": false, "clips": [], "main": true}}]],
      "order": [1, 2, 3, 99, 4, 5]}}}})");
  auto p = project_file::from_text(text);
  ASSERT_TRUE(p) << p.error().message();
  const Timeline& t = p->timeline;
  EXPECT_FALSE(t.track(TrackId(1))->main);
  EXPECT_FALSE(t.track(TrackId(2))->main);
  EXPECT_TRUE(t.track(TrackId(3))->main);
  EXPECT_FALSE(t.track(TrackId(5))->main);
  EXPECT_EQ(t.order, (std::vector<TrackId>{TrackId(4), TrackId(3), TrackId(2), TrackId(99), TrackId(5), TrackId(1)}));
}

// A file the model cannot hold is refused whole: the first structural edit
// after loading it would otherwise fail to undo.
TEST(ProjectFile, RefusesWhatTheModelCannotHold) {
  const auto clip = [](int id, int start, int length, int rate = 24) {
    return fmt::format(R"([{0}, {{"id": {0}, "content": {{"Media": {{"media": 1, "source": {{"start": {{"value": 0,
        "rate": {{"num": 24, "den": 1}}}}, "duration": {{"value": {2}, "rate": {{"num": 24, "den": 1}}}}}}}}}},
        "timeline": {{"start": {{"value": {1}, "rate": {{"num": {3}, "den": 1}}}},
        "duration": {{"value": {2}, "rate": {{"num": {3}, "den": 1}}}}}}}}])",
                       id, start, length, rate);
  };
  const auto track = [](int id, const std::string& clips, const std::string& transitions = "[]") {
    return fmt::format(R"([{0}, {{"id": {0}, "kind": "Video", "name": "V", "enabled": true, "muted": false,
        "clips": [{1}], "transitions": {2}}}])",
                       id, clips, transitions);
  };
  const auto file = [](const std::string& rate, const std::string& tracks, const std::string& order) {
    return fmt::format(R"({{"schema": 2, "id": 1, "name": "n", "metadata": {{}}, "media": [],
        "timeline": {{"frame_rate": {}, "tracks": [{}], "order": {}, "clip_index": []}}}})",
                       rate, tracks, order);
  };
  const std::string k24 = R"({"num": 24, "den": 1})";
  const std::string two = clip(2, 0, 10) + ", " + clip(3, 10, 10);
  const std::string to_itself = R"([{"left": 2, "right": 2, "transition_id": "fade", "duration": 4}])";
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"zero denominator rate", file(R"({"num": 24, "den": 0})", "", "[]"), "timeline frame rate 24/0"},
      {"clip at another rate", file(k24, track(1, clip(2, 0, 10, 25)), "[1]"),
       "ClipId#2 is not at the timeline's rate"},
      {"overlapping clips", file(k24, track(1, clip(2, 0, 10) + ", " + clip(3, 9, 10)), "[1]"),
       "ClipId#3 overlaps ClipId#2 on TrackId#1"},
      {"transition to itself", file(k24, track(1, two, to_itself), "[1]"), "transition from ClipId#2 to itself"},
      {"empty order", file(k24, track(1, two), "[]"), "empty track order"},
      {"repeated track id", file(k24, track(1, clip(2, 0, 10)) + ", " + track(1, clip(3, 0, 10)), "[1]"),
       "repeated track id"},
      {"repeated clip id", file(k24, track(1, clip(2, 0, 10) + ", " + clip(2, 20, 10)), "[1]"), "repeated clip id"},
      {"repeated key", file(k24, track(1, two), R"([1], "order": [1])"), "repeated key `order`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = project_file::from_text(c.text);
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().is<model_error::InvalidProjectFile>());
    EXPECT_TRUE(p.error().message().starts_with("invalid project file: " + c.message)) << p.error().message();
  }

  // Loss-free repairs: a transition between clips that do not touch is
  // dropped, a track missing from the order is appended.
  const std::string apart = clip(2, 0, 10) + ", " + clip(3, 20, 10);
  const std::string between = R"([{"left": 2, "right": 3, "transition_id": "fade", "duration": 4}])";
  auto p = project_file::from_text(file(k24, track(1, apart, between) + ", " + track(4, ""), "[4]"));
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_TRUE(p->timeline.track(TrackId(1))->transitions.empty());
  EXPECT_EQ(p->timeline.track(TrackId(1))->clips.size(), 2U);
  EXPECT_EQ(p->timeline.order.size(), 2U);
}

// An identifier above its kind's counter, whatever ran before in this process.
// (At the top when another test has already pushed the counter there.)
template <typename I>
std::uint64_t unused_id() {
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t c = I::counter().load();
  return c > kTop - 1000 ? kTop : c + 1000;
}

// The counter after reading `id`: past it, staying at the top.
std::uint64_t raised(std::uint64_t id) { return id == std::numeric_limits<std::uint64_t>::max() ? id : id + 1; }

TEST(ProjectFile, CountersAreRaisedPastEveryIdentifierRead) {
  const std::uint64_t project = unused_id<ProjectId>();
  const std::uint64_t media = unused_id<MediaId>();
  const std::uint64_t track = unused_id<TrackId>();
  const std::uint64_t clip = unused_id<ClipId>();
  const std::uint64_t link = unused_id<LinkId>();
  const std::uint64_t marker = unused_id<MarkerId>();
  const std::string text = fmt::format(R"({{"schema": 2, "id": {0}, "name": "n", "metadata": {{}},
    "media": [[{1}, {{"id": 3, "path": "a.mp4", "width": 1, "height": 1, "frame_rate": {{"num": 24, "den": 1}},
                     "duration": {{"value": 10, "rate": {{"num": 24, "den": 1}}}}, "has_audio": false}}]],
    "timeline": {{"frame_rate": {{"num": 24, "den": 1}},
      "tracks": [[{2}, {{"id": 1, "kind": "Video", "name": "V", "enabled": true, "muted": false,
        "clips": [[{3}, {{"id": 9, "content": {{"Media": {{"media": 3, "source": {{"start": {{"value": 0, "rate": {{"num": 24, "den": 1}}}},
          "duration": {{"value": 10, "rate": {{"num": 24, "den": 1}}}}}}}}}},
          "timeline": {{"start": {{"value": 0, "rate": {{"num": 24, "den": 1}}}}, "duration": {{"value": 10, "rate": {{"num": 24, "den": 1}}}}}},
          "link": {4}}}]]}}]],
      "order": [{2}], "clip_index": [[{3}, {2}]],
      "markers": [{{"id": {5}, "tick": {{"value": 0, "rate": {{"num": 24, "den": 1}}}}, "name": "", "color": "blue"}}]}}}})",
                                       project, media, track, clip, link, marker);
  auto p = project_file::from_text(text);
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(ProjectId::counter().load(), raised(project));
  EXPECT_EQ(MediaId::counter().load(), raised(media));
  EXPECT_EQ(TrackId::counter().load(), raised(track));
  EXPECT_EQ(ClipId::counter().load(), raised(clip));
  EXPECT_EQ(LinkId::counter().load(), raised(link));
  EXPECT_EQ(MarkerId::counter().load(), raised(marker));
}

TEST(ProjectFile, RaisesMadeBeforeAFailureStay) {
  const std::uint64_t project = unused_id<ProjectId>();
  const std::uint64_t track = unused_id<TrackId>();
  // Members are read in key order: "order" before the broken "tracks".
  const std::string text = fmt::format(R"({{"schema": 2, "id": {}, "name": "n", "metadata": {{}},
    "timeline": {{"frame_rate": {{"num": 24, "den": 1}}, "tracks": 5, "order": [{}], "clip_index": []}},
    "media": []}})",
                                       project, track);
  auto p = project_file::from_text(text);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().message(),
            "invalid project file: invalid type: integer `5`, expected a sequence at line 2 column 65");
  EXPECT_EQ(ProjectId::counter().load(), raised(project));
  EXPECT_EQ(TrackId::counter().load(), raised(track));
}

TEST(ProjectFile, LargestIdentifierLeavesItsCounterAtTheTop) {
  // In a child process: the counter stays exhausted for good.
  EXPECT_EXIT(
      {
        const std::string top = fmt::format(R"({{"schema": 2, "id": {}, "name": "", "metadata": {{}}, "media": [],
                                               "timeline": {}}})",
                                            std::numeric_limits<std::uint64_t>::max(), kTimelineJson);
        const bool read = project_file::from_text(top).has_value();
        const bool at_top = ProjectId::counter().load() == std::numeric_limits<std::uint64_t>::max();
        const bool refused = !ProjectId::next().has_value();
        std::exit(read && at_top && refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- hostile values ----

TEST(ProjectFile, HostileValuesLoadAndStaySafe) {
  // Keyframe lists empty and out of order, zero and negative rates, values far
  // outside their ranges, a negative clip length: all shape-valid, so they
  // load; nothing that reads the project afterwards may trip over them.
  const std::string clip = R"({"id": 2,
      "content": {"Media": {"media": 1, "source": {"start": {"value": -5, "rate": {"num": 0, "den": 0}},
                                                    "duration": {"value": 0, "rate": {"num": -3, "den": 0}}}}},
      "timeline": {"start": {"value": 9223372036854775807, "rate": {"num": 24, "den": 1}},
                   "duration": {"value": -10, "rate": {"num": 24, "den": 1}}},
      "link": null, "transform": {"opacity": {"kf": []}, "rotation": {"kf": [{"t": 10, "v": 5}, {"t": -3, "v": 1}]}},
      "speed": {"num": 0, "den": 0}, "volume": 1e30, "pan": -7, "fade_in": -100, "fade_out": 9223372036854775807,
      "speed_curve": {"kf": []}, "beats": [9223372036854775807, -9223372036854775808],
      "replaceable": {"order": 0, "accepts": "any"}})";
  const std::string text = fmt::format(R"({{"schema": 2, "id": 1, "name": "n", "metadata": {{}},
    "media": [[1, {{"id": 1, "path": "", "width": 0, "height": 4294967295, "frame_rate": {{"num": 0, "den": 0}},
                   "duration": {{"value": -1, "rate": {{"num": -2147483648, "den": 0}}}}, "has_audio": true}}]],
    "timeline": {{"frame_rate": {{"num": 24, "den": 1}},
      "tracks": [[1, {{"id": 1, "kind": "Video", "name": "", "enabled": true, "muted": false, "clips": [[2, {}]],
                     "transitions": [{{"left": 2, "right": 3, "transition_id": "", "duration": -9223372036854775808}}]}}]],
      "order": [1, 1], "clip_index": [[2, 1], [3, 1]],
      "markers": [{{"id": 1, "tick": {{"value": -9223372036854775808, "rate": {{"num": 0, "den": 0}}}}, "name": "",
                   "color": "red"}}]}}}})",
                                       clip);
  auto p = project_file::from_text(text);
  ASSERT_TRUE(p) << p.error().message();
  // The track named twice in the order keeps one place, and is main; the
  // transition to a clip that is not there is dropped.
  EXPECT_EQ(p->timeline.order, std::vector<TrackId>{TrackId(1)});
  EXPECT_TRUE(p->timeline.track(TrackId(1))->main);
  EXPECT_TRUE(p->timeline.track(TrackId(1))->transitions.empty());

  // Saving and loading again keeps every value as read.
  auto saved = project_file::to_text(*p);
  ASSERT_TRUE(saved) << saved.error().message();
  auto again = project_file::from_text(*saved);
  ASSERT_TRUE(again) << again.error().message();
  // A speed n/n is left out on writing and reads back as 1/1; apart from that
  // every value comes back as read.
  EXPECT_EQ(again->timeline.clip(ClipId(2))->speed, (core::Rational{1, 1}));
  again->timeline.clip_mut(ClipId(2))->speed = {0, 0};
  EXPECT_EQ(*again, *p);
  EXPECT_EQ(project_file::to_text(*again).value_or("?"), *saved);

  // Queries over the loaded project answer without failing hard.
  const Timeline& t = p->timeline;
  (void)t.duration();
  (void)t.carries_own_audio(ClipId(2));
  (void)t.detached_to_audio_lane(ClipId(3));
  (void)p->capabilities_of(ClipId(2));
  (void)p->capabilities_of(ClipId(3));
  const Clip* c = t.clip(ClipId(2));
  ASSERT_NE(c, nullptr);
  (void)c->beat_timeline_ticks();
  (void)c->speed_curve_average();
  (void)c->animation_tick(5);
  (void)c->source_time_at({0, {0, 0}});
  (void)c->transform.sample(4);
  (void)audio_gain_at(3, c->timeline.duration.value, c->volume, c->fade_in, c->fade_out);
}

// ---- saving through the atomic replacement ----

TEST(ProjectFile, NonFiniteNumberFailsTheSaveAndLeavesTheOldFile) {
  TempDir dir;
  const fs::path path = dir / "project.velmora";
  Project p = file_test::rich_project();
  ASSERT_TRUE(project_file::save_to_file(p, path));
  const std::string before = read_file(path);

  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    Project broken = p;
    Clip* clip = nullptr;
    for (auto& [id, track] : broken.timeline.tracks) {
      if (track.kind == TrackKind::Audio) clip = &track.clips.begin()->second;
    }
    ASSERT_NE(clip, nullptr);
    clip->volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {10, bad, {}, {}}});
    auto r = project_file::save_to_file(broken, path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), core::IoErrorKind::Other);
    EXPECT_TRUE(r.error().message().starts_with("cannot write the non-finite number")) << r.error().message();
    EXPECT_NE(r.error().message().find("volume"), std::string::npos) << r.error().message();
    EXPECT_EQ(r.error().message().find("null"), std::string::npos);
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"project.velmora"});
  }

  // A media path that is not UTF-8 cannot be written either.
  Project bad_path = p;
  bad_path.media.begin()->second.path = "clip\xfe.mp4";
  auto r = project_file::save_to_file(bad_path, path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(read_file(path), before);
}

TEST(ProjectFile, SymlinkDestinationIsRefusedAndNothingIsLeftBeside) {
  TempDir dir;
  const fs::path target = dir / "real.velmora";
  write_file(target, "old contents");
  const fs::path link = dir / "project.velmora";
  fs::create_symlink(target, link);

  auto r = project_file::save_to_file(file_test::rich_project(), link);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "refusing to save through a symbolic-link project destination");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(read_file(target), "old contents");
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"project.velmora", "real.velmora"}));

  auto into_dir = project_file::save_to_file(Project{}, dir.path());
  ASSERT_FALSE(into_dir);
  EXPECT_EQ(into_dir.error().message(), "project destination is not a regular file");
}

TEST(ProjectFile, DestinationModeIsKept) {
  TempDir dir;
  const fs::path path = dir / "project.velmora";
  write_file(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(project_file::save_to_file(file_test::rich_project(), path));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  EXPECT_NE(read_file(path), "old");
}

// ---- reading the file ----

TEST(ProjectFile, FilesThatCannotBeReadAsText) {
  TempDir dir;
  auto missing = project_file::load_from_file(dir / "none.velmora");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "invalid project file: No such file or directory (os error 2)");

  auto directory = project_file::load_from_file(dir.path());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().message(), "invalid project file: Is a directory (os error 21)");

  const fs::path latin1 = dir / "latin1.velmora";
  write_file(latin1, "{\"name\": \"caf\xe9\"}");
  auto not_utf8 = project_file::load_from_file(latin1);
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().message(), "invalid project file: file is not valid UTF-8 text");

  auto device = project_file::load_from_file("/dev/zero");
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().message(), "invalid project file: not a regular file");
}

}  // namespace
}  // namespace velmora::models
