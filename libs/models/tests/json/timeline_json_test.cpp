#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "json/param_json_test_support.hpp"
#include "json/timeline_json.hpp"

namespace velmora::models {
namespace {

using json_test::expect_round_trip;
using json_test::parse;
using json_test::reread;
using json_test::write_text;

constexpr auto kReadTrack = [](const core::json::Value& v) { return read_track(v); };
constexpr auto kWriteTrack = [](core::json::Writer& w, const Track& t) { write_track(w, t); };
constexpr auto kReadMarker = [](const core::json::Value& v) { return read_marker(v); };
constexpr auto kWriteMarker = [](core::json::Writer& w, const Marker& m) { write_marker(w, m); };
constexpr auto kReadCanvas = [](const core::json::Value& v) { return read_canvas(v); };
constexpr auto kWriteCanvas = [](core::json::Writer& w, const CanvasSettings& c) { write_canvas(w, c); };
constexpr auto kReadTimeline = [](const core::json::Value& v) { return read_timeline(v); };
constexpr auto kWriteTimeline = [](core::json::Writer& w, const Timeline& t) { write_timeline(w, t); };
constexpr auto kReadMedia = [](const core::json::Value& v) { return read_media_source(v); };
constexpr auto kWriteMedia = [](core::json::Writer& w, const MediaSource& m) { (void)write_media_source(w, m); };

struct TimelineCase {
  std::string_view input;
  std::string_view expected;  // compact rewrite, or the reader's message
};

Clip timeline_clip(std::uint64_t id, std::int64_t start, std::int64_t length) {
  const core::Rational rate{24, 1};
  return Clip(ClipId(id), ClipSource::Media{MediaId(3), {{0, rate}, {length, rate}}}, {{start, rate}, {length, rate}});
}

// ---- tracks ----

TEST(TrackJson, OptionalMembersTakeTheirDefaultsAndFlagsAreAlwaysWritten) {
  const TimelineCase cases[] = {
      {R"({"id": 5, "kind": "Video", "name": "V1", "enabled": true, "muted": false, "clips": []})",
       R"({"id":5,"kind":"Video","name":"V1","enabled":true,"muted":false,"locked":false,"pinned":false,)"
       R"("main":false,"duck_source":false,"clips":[]})"},
      // An empty transition list is left out on writing.
      {R"({"id": 5, "kind": "Audio", "name": "", "enabled": false, "muted": true, "clips": [], "transitions": [],
           "locked": true, "pinned": true, "main": true, "duck_source": true, "comment": {"any": [1]}})",
       R"({"id":5,"kind":"Audio","name":"","enabled":false,"muted":true,"locked":true,"pinned":true,)"
       R"("main":true,"duck_source":true,"clips":[]})"},
      // The array form, trailing defaults left off.
      {R"([6, "Text", "T", true, false, false, false, false, false, []])",
       R"({"id":6,"kind":"Text","name":"T","enabled":true,"muted":false,"locked":false,"pinned":false,)"
       R"("main":false,"duck_source":false,"clips":[]})"},
      {R"({"kind": "Video", "name": "V1", "enabled": true, "muted": false, "clips": []})", "missing field `id`"},
      {R"({"id": 5, "kind": "Video", "name": "V1", "muted": false, "clips": []})", "missing field `enabled`"},
      {R"({"id": 5, "kind": "Video", "name": "V1", "enabled": true, "clips": []})", "missing field `muted`"},
      {R"({"id": 5, "kind": "Video", "name": "V1", "enabled": true, "muted": false})", "missing field `clips`"},
      {R"({"id": 5, "kind": "Video", "name": "V1", "enabled": null, "muted": false, "clips": []})",
       "invalid type: null, expected a boolean"},
      {R"({"id": 5, "kind": "Video", "name": "V1", "enabled": true, "muted": false, "clips": [],
           "transitions": null})",
       "invalid type: null, expected a sequence"},
      {R"({"id": 5, "kind": "Video", "name": "V1", "enabled": true, "muted": false, "clips": {}})",
       "invalid type: map, expected a sequence"},
      {R"([6, "Text", "T", true])", "invalid length 4, expected struct Track with 11 elements"},
      {R"("track")", "invalid type: string \"track\", expected struct Track"},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kReadTrack, kWriteTrack), c.expected);
  }
}

TEST(TrackJson, KindIsReadByItsExactName) {
  const TimelineCase cases[] = {
      {R"("Video")", "ok"},
      {R"({"Video": null})", "ok"},
      {R"("Adjustment")", "ok"},
      {R"("video")",
       "unknown variant `video`, expected one of `Video`, `Audio`, `Text`, `Sticker`, `Effect`, `Filter`, "
       "`Adjustment`"},
      {R"({"Video": 1})", "invalid type: integer `1`, expected unit variant"},
      {R"({"Video": null, "Audio": null})", "invalid value: map, expected map with a single key"},
      {"0", "invalid type: integer `0`, expected string or map"},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.input);
    auto r = read_track_kind(parse(c.input));
    EXPECT_EQ(r ? std::string("ok") : r.error().message(), c.expected);
  }
  for (std::size_t i = 0; i < kTrackKindNames.size(); ++i) {
    const auto kind = static_cast<TrackKind>(i);
    EXPECT_EQ(write_text(kind, write_track_kind), "\"" + std::string(kTrackKindNames[i]) + "\"");
    EXPECT_EQ(read_track_kind(parse(write_text(kind, write_track_kind))), kind);
  }
}

TEST(TrackJson, ClipPairsReadInAnyOrderAndAreWrittenByAscendingId) {
  Track track = Track::make(TrackId(2), TrackKind::Video, "Main");
  track.clips.emplace(ClipId(30), timeline_clip(30, 0, 10));
  track.clips.emplace(ClipId(4), timeline_clip(4, 10, 5));
  track.transitions.push_back(Transition{ClipId(30), ClipId(4), "fade", 6});
  const std::string written = write_text(track, kWriteTrack);
  EXPECT_LT(written.find("[4,{\"id\":4"), written.find("[30,{\"id\":30"));
  EXPECT_NE(written.find(R"("transitions":[{"left":30,"right":4,"transition_id":"fade","duration":6}])"),
            std::string::npos);
  expect_round_trip(track, kReadTrack, kWriteTrack);

  // The same pairs in descending order read as the same track.
  core::json::Value tree = parse(written);
  core::json::Array& pairs = tree.find("clips")->as_array();
  std::reverse(pairs.begin(), pairs.end());
  const std::string descending = *core::json::to_compact(tree);
  ASSERT_LT(descending.find("[30,"), descending.find("[4,"));
  auto back = read_track(parse(descending));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, track);
  EXPECT_EQ(write_text(*back, kWriteTrack), written);
}

// ---- markers ----

TEST(MarkerJson, AllFourMembersAlways) {
  const TimelineCase cases[] = {
      {R"({"id": 41, "tick": {"value": 48, "rate": {"num": 24, "den": 1}}, "name": "Intro", "color": "green"})",
       R"({"id":41,"tick":{"value":48,"rate":{"num":24,"den":1}},"name":"Intro","color":"green"})"},
      {R"([41, [48, [24, 1]], "Intro", "teal"])",
       R"({"id":41,"tick":{"value":48,"rate":{"num":24,"den":1}},"name":"Intro","color":"teal"})"},
      {R"({"id": 41, "tick": {"value": 48, "rate": {"num": 24, "den": 1}}, "name": "Intro", "color": "Teal"})",
       "unknown variant `Teal`, expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, `yellow`, "
       "`green`"},
      {R"({"id": 41, "tick": {"value": 48, "rate": {"num": 24, "den": 1}}, "name": "Intro", "color": "grey"})",
       "unknown variant `grey`, expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, `yellow`, "
       "`green`"},
      {R"({"id": 41, "tick": {"value": 48, "rate": {"num": 24, "den": 1}}, "name": "Intro"})", "missing field `color`"},
      {R"({"id": 41, "tick": {"value": 48}, "name": "Intro", "color": "red"})", "missing field `rate`"},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kReadMarker, kWriteMarker), c.expected);
  }
  EXPECT_EQ(read_marker_color(parse("\"green\"")), MarkerColor::Green);
}

// ---- canvas ----

TEST(CanvasJson, DefaultsAreLeftOut) {
  const TimelineCase cases[] = {
      {"{}", "{}"},
      {"[]", "{}"},
      {R"({"background": [0, 0, 0]})", "{}"},
      {R"({"aspect": "auto"})", "{}"},
      {R"({"aspect": "4:5"})", R"({"aspect":"4:5"})"},
      {R"({"aspect": {"16:9": null}})", R"({"aspect":"16:9"})"},
      {R"(["9:16", [1, 2, 255]])", R"({"aspect":"9:16","background":[1,2,255]})"},
      {R"({"background": [0, 0, 7]})", R"({"background":[0,0,7]})"},
      {R"({"aspect": {"16:9": 1}})", "invalid type: integer `1`, expected unit variant"},
      {R"({"aspect": {"16:9": null, "1:1": null}})", "invalid value: map, expected map with a single key"},
      {R"({"aspect": "16/9"})", "unknown variant `16/9`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
      {R"({"background": [255, 0]})", "invalid length 2, expected an array of length 3"},
      {R"({"background": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
      {R"({"background": [-1, 0, 0]})", "invalid value: integer `-1`, expected u8"},
      {R"(["auto", [0, 0, 0], 1])", "invalid length 3, expected fewer elements in array"},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kReadCanvas, kWriteCanvas), c.expected);
  }
}

// ---- media ----

TEST(MediaSourceJson, IsImageOnlyWhenTrueAndTypesAreStrict) {
  const std::string_view head = R"("id": 3, "path": "clips/a.mp4", "height": 1080, "frame_rate": {"num": 25, "den": 1},
      "duration": {"value": 250, "rate": {"num": 25, "den": 1}}, "has_audio": true)";
  const std::string video =
      R"({"id":3,"path":"clips/a.mp4","width":1920,"height":1080,"frame_rate":{"num":25,"den":1},)"
      R"("duration":{"value":250,"rate":{"num":25,"den":1}},"has_audio":true})";
  const std::string still = video.substr(0, video.size() - 1) + R"(,"is_image":true})";
  const std::string input = std::string("{") + std::string(head);
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {input + R"(, "width": 1920})", video},
      {input + R"(, "width": 1920, "is_image": false})", video},
      {input + R"(, "width": 1920, "is_image": true})", still},
      {input + R"(, "width": 1920.0})", "invalid type: floating point `1920.0`, expected u32"},
      {input + R"(, "width": -1})", "invalid value: integer `-1`, expected u32"},
      {input + R"(, "width": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {input + "}", "missing field `width`"},
      {input + R"(, "width": 1, "path": 5})", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kReadMedia, kWriteMedia), c.expected);
  }
}

TEST(MediaSourceJson, PathIsKeptAsWrittenAndMustBeUtf8ToBeWritten) {
  MediaSource m{MediaId(8), "../up/./x é.mov", 0, 0, {0, 0}, {-5, {0, 0}}, false, false};
  expect_round_trip(m, kReadMedia, kWriteMedia);

  m.path = std::string("bad\xff name.mp4");
  std::string out;
  core::json::Writer w(out);
  auto r = write_media_source(w, m);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), kInvalidPathText);
  EXPECT_EQ(r.error().message(), "path contains invalid UTF-8 characters");
}

// ---- timeline ----

TEST(TimelineJson, MarkersAndCanvasOnlyWhenNotDefault) {
  const std::string_view base = R"("frame_rate": {"num": 30, "den": 1}, "tracks": [], "order": [], "clip_index": [])";
  const std::string bare = R"({"frame_rate":{"num":30,"den":1},"tracks":[],"order":[],"clip_index":[]})";
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"{" + std::string(base) + "}", bare},
      {"{" + std::string(base) + R"(, "markers": [], "canvas": {}})", bare},
      {"{" + std::string(base) + R"(, "canvas": {"aspect": "9:16"}})",
       bare.substr(0, bare.size() - 1) + R"(,"canvas":{"aspect":"9:16"}})"},
      {R"([{"num": 30, "den": 1}, [], [], []])", bare},
      {R"({"frame_rate": {"num": 30, "den": 1}, "tracks": [], "order": []})", "missing field `clip_index`"},
      {R"({"frame_rate": {"num": 30, "den": 0}, "tracks": [], "order": [], "clip_index": []})",
       R"({"frame_rate":{"num":30,"den":0},"tracks":[],"order":[],"clip_index":[]})"},
      {R"({"frame_rate": {"num": 29.97, "den": 1}, "tracks": [], "order": [], "clip_index": []})",
       "invalid type: floating point `29.97`, expected i32"},
      {R"({"frame_rate": {"num": 30, "den": 1}, "tracks": {}, "order": [], "clip_index": []})",
       "invalid type: map, expected a sequence"},
      {R"({"frame_rate": {"num": 30, "den": 1}, "tracks": [[1]], "order": [], "clip_index": []})",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"frame_rate": {"num": 30, "den": 1}, "tracks": [], "order": ["1"], "clip_index": []})",
       "invalid type: string \"1\", expected u64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kReadTimeline, kWriteTimeline), c.expected);
  }
}

TEST(TimelineJson, NothingIsComparedAcrossRecords) {
  // "order" names a track that does not exist, clip_index a track that does
  // not hold the clip, and the pair key differs from the track's own id.
  const std::string_view text = R"({
    "frame_rate": {"num": 24, "den": 1},
    "tracks": [[1, {"id": 9, "kind": "Video", "name": "V", "enabled": true, "muted": false, "clips": []}]],
    "order": [77, 1, 77],
    "clip_index": [[5, 1]],
    "markers": [{"id": 2, "tick": {"value": -3, "rate": {"num": 0, "den": 0}}, "name": "", "color": "red"},
                {"id": 1, "tick": {"value": 0, "rate": {"num": 24, "den": 1}}, "name": "", "color": "red"}]
  })";
  auto t = read_timeline(parse(text));
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(t->order, (std::vector<TrackId>{TrackId(77), TrackId(1), TrackId(77)}));
  ASSERT_EQ(t->tracks.size(), 1U);
  EXPECT_EQ(t->tracks.at(TrackId(1)).id, TrackId(9));
  EXPECT_EQ(t->clip_index.at(ClipId(5)), TrackId(1));
  ASSERT_EQ(t->markers.size(), 2U);
  EXPECT_EQ(t->markers[0].id, MarkerId(2));  // file order, not sorted
  expect_round_trip(*t, kReadTimeline, kWriteTimeline);
}

TEST(TimelineJson, EveryIdentifierReadRaisesItsCounter) {
  // Ids above the counters, whatever ran before in this process.
  const std::uint64_t track = TrackId::counter().load() + 100;
  const std::uint64_t clip = ClipId::counter().load() + 100;
  const std::uint64_t marker = MarkerId::counter().load() + 100;
  const auto read = [](const std::string& text) { return read_timeline(parse(text)).has_value(); };
  const auto timeline = [](std::string_view tracks, std::string_view order, std::string_view clip_index) {
    return fmt::format(
        R"({{"frame_rate": {{"num": 24, "den": 1}}, "tracks": [{}], "order": [{}], "clip_index": [{}]}})", tracks,
        order, clip_index);
  };
  const auto track_json = [](std::uint64_t key, std::uint64_t id, std::string_view transitions) {
    return fmt::format(R"([{}, {{"id": {}, "kind": "Video", "name": "V", "enabled": true, "muted": false, "clips": [],
                           "transitions": [{}]}}])",
                       key, id, transitions);
  };

  // Each place an identifier stands raises its counter on its own.
  ASSERT_TRUE(read(timeline(track_json(track + 1, 1, ""), "", "")));
  EXPECT_EQ(TrackId::counter().load(), track + 2);  // the pair key
  ASSERT_TRUE(read(timeline(track_json(1, track + 2, ""), "", "")));
  EXPECT_EQ(TrackId::counter().load(), track + 3);  // the track's own id
  ASSERT_TRUE(read(timeline("", fmt::format("{}", track + 3), "")));
  EXPECT_EQ(TrackId::counter().load(), track + 4);  // an order entry
  ASSERT_TRUE(read(timeline("", "", fmt::format("[{}, {}]", clip + 1, track + 4))));
  EXPECT_EQ(TrackId::counter().load(), track + 5);  // a clip_index value
  EXPECT_EQ(ClipId::counter().load(), clip + 2);    // and its key
  ASSERT_TRUE(read(timeline(
      track_json(1, 1, fmt::format(R"({{"left": {}, "right": 1, "transition_id": "fade", "duration": 3}})", clip + 2)),
      "", "")));
  EXPECT_EQ(ClipId::counter().load(), clip + 3);  // a transition's left clip only
  ASSERT_TRUE(read(fmt::format(R"({{"frame_rate": {{"num": 24, "den": 1}}, "tracks": [], "order": [], "clip_index": [],
    "markers": [{{"id": {}, "tick": {{"value": 0, "rate": {{"num": 24, "den": 1}}}}, "name": "", "color": "red"}}]}})",
                               marker)));
  EXPECT_EQ(MarkerId::counter().load(), marker + 1);

  // A smaller id leaves a counter where it is.
  ASSERT_TRUE(read(timeline(track_json(2, 3, ""), "4", "")));
  EXPECT_EQ(TrackId::next()->value(), track + 5);
}

}  // namespace
}  // namespace velmora::models
