#include <gtest/gtest.h>

#include "handlers_fixture.hpp"
#include "worker/handlers.hpp"

namespace velmora::worker {
namespace {
using core::log::Level;
using models::ClipId;
using models::TrackId;
using models::TrackKind;
using testing::expect_one_undo_step;
using testing::HandlerHarness;
using testing::ProjectBuilder;
using testing::text_of;
using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

// A main track with three clips end to end, a second video track, an audio
// track holding the audio linked to the first main clip, and one more media.
struct Edit {
  HandlerHarness h;
  ProjectBuilder b;
  TrackId main, video2, audio;
  models::MediaId media, sound;
  ClipId a, b2, c, voice, other;

  Edit() {
    audio = b.track(TrackKind::Audio, "A1");
    main = b.track(TrackKind::Video, "Main");
    video2 = b.track(TrackKind::Video, "V2");
    media = b.media(1920, true, 1000);
    sound = b.media(0, true, 1000);
    a = b.media_clip(main, media, 0, 50, 100);
    b2 = b.media_clip(main, media, 50, 50, 100);
    c = b.media_clip(main, media, 100, 50, 100);
    voice = b.media_clip(audio, sound, 0, 50, 100);
    other = b.media_clip(video2, media, 300, 40);
    b.link({a, voice});
    h.load(b);
  }
  void move(ClipId clip, const std::string& track, std::int64_t start, bool insert = false, std::int64_t row = 0) {
    h.run(msg::MoveClip{text_of(clip), track, start, row, insert});
  }
  void trim(ClipId clip, std::int64_t start, std::int64_t duration) {
    h.run(msg::TrimClip{text_of(clip), start, duration});
  }
  void flags(bool magnet, bool linkage) {
    h.state().magnet = magnet;
    h.state().linkage = linkage;
  }
};

TEST(MoveClip, RefusedBeforeAnyChangeWithOnlyTheErrorLine) {
  const struct {
    std::string clip;
    std::string message;
  } cases[] = {{"", "move ignored: unparsable clip id"},
               {"-1", "move ignored: unparsable clip id"},
               {"18446744073709551616", "move ignored: unparsable clip id"},
               {"987654321", "move ignored: clip not on the timeline"}};
  for (const auto& c : cases) {
    Edit e;
    const models::Project before = e.h.project();
    core::log::Capture capture;
    e.h.run(msg::MoveClip{c.clip, text_of(e.main), 10, 0, false});
    EXPECT_EQ(e.h.project(), before);
    EXPECT_EQ(e.h.published(), 0U);
    ASSERT_EQ(capture.count(Level::Error), 1U) << c.clip;
    EXPECT_TRUE(capture.contains(Level::Error, kTimelineOpsTarget, c.message)) << c.clip;
  }
}

TEST(MoveClip, WithinItsOwnTrackOnlyTheClipMoves) {
  Edit e;
  e.flags(true, true);
  const models::Project before = e.h.project();
  core::log::Capture capture;
  e.move(e.c, text_of(e.main), 200);
  EXPECT_EQ(e.h.spans(e.main), (Spans{{0, 50}, {50, 50}, {200, 50}}));
  EXPECT_NE(e.h.timeline().track(e.main), nullptr);
  EXPECT_EQ(e.h.published(), 1U);
  const auto line = capture.first("moved clip");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field("clip_id"), e.c.display());
  EXPECT_EQ(line->field("to_track"), e.main.display());
  EXPECT_EQ(line->field("start_tick"), "200");
  expect_one_undo_step(e.h, before);
}

TEST(MoveClip, ANegativeStartLandsAtZeroAndIsLoggedAsRequested) {
  Edit e;
  core::log::Capture capture;
  e.move(e.other, text_of(e.video2), -5);
  EXPECT_EQ(e.h.start_of(e.other), 0);
  EXPECT_EQ(capture.first("moved clip")->field("start_tick"), "-5");
}

TEST(MoveClip, LeavingTheMainTrackClosesTheGapOnlyWithTheMagnet) {
  for (bool magnet : {true, false}) {
    Edit e;
    e.flags(magnet, true);
    const models::Project before = e.h.project();
    e.move(e.b2, text_of(e.video2), 0);
    EXPECT_EQ(e.h.track_of(e.b2), e.video2);
    EXPECT_EQ(e.h.spans(e.main), magnet ? (Spans{{0, 50}, {50, 50}}) : (Spans{{0, 50}, {100, 50}})) << magnet;
    expect_one_undo_step(e.h, before);
  }
}

TEST(MoveClip, AnEmptiedTrackGoesUnlessMainOrPinned) {
  Edit e;
  const models::Project before = e.h.project();
  e.move(e.other, text_of(e.main), 500);
  EXPECT_EQ(e.h.timeline().track(e.video2), nullptr);
  expect_one_undo_step(e.h, before);

  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto pinned = b.track(TrackKind::Video, "P", true);
  const auto media = b.media(1920, true, 1000);
  const auto on_main = b.media_clip(main, media, 0, 10);
  const auto on_pinned = b.media_clip(pinned, media, 0, 10);
  HandlerHarness h;
  h.load(b);
  h.run(msg::MoveClip{text_of(on_pinned), text_of(main), 100, 0, false});
  h.run(msg::MoveClip{text_of(on_main), text_of(pinned), 100, 0, false});
  EXPECT_NE(h.timeline().track(main), nullptr);
  EXPECT_NE(h.timeline().track(pinned), nullptr);
  EXPECT_EQ(h.track_of(on_main), pinned);
}

TEST(MoveClip, NoTrackIdCreatesATrackOfTheSourceKindAtTheRow) {
  Edit e;
  const models::Project before = e.h.project();
  core::log::Capture capture;
  e.move(e.other, "", 20, false, 0);
  const auto track = e.h.track_of(e.other);
  ASSERT_TRUE(track);
  EXPECT_NE(*track, e.video2);
  EXPECT_EQ(e.h.track(*track).name, "V3");
  EXPECT_EQ(e.h.timeline().order.back(), *track);  // row 0 is the top
  EXPECT_EQ(e.h.start_of(e.other), 20);
  EXPECT_EQ(e.h.timeline().track(e.video2), nullptr);  // emptied, in the same step
  expect_one_undo_step(e.h, before);
}

TEST(MoveClip, InsertWithoutATrackOnlyLogs) {
  Edit e;
  const models::Project before = e.h.project();
  core::log::Capture capture;
  e.move(e.other, "", 20, true);
  EXPECT_EQ(e.h.project(), before);
  EXPECT_EQ(e.h.published(), 0U);
  const auto line = capture.first("insert-move ignored: unparsable track id");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field("track"), "");
  EXPECT_EQ(line->field("clip_id"), e.other.display());
}

TEST(MoveClip, InsertInsideTheLaneReordersWithoutAHole) {
  const struct {
    int clip;  // 0 a, 1 b, 2 c
    std::int64_t to;
    std::vector<int> order;  // clips by start afterwards
  } cases[] = {{2, 50, {0, 2, 1}}, {0, 100, {1, 2, 0}}, {2, 0, {2, 0, 1}}};
  for (const auto& c : cases) {
    Edit e;
    const std::vector<ClipId> clips{e.a, e.b2, e.c};
    const models::Project before = e.h.project();
    core::log::Capture capture;
    e.move(clips[static_cast<std::size_t>(c.clip)], text_of(e.main), c.to, true);
    EXPECT_EQ(e.h.spans(e.main), (Spans{{0, 50}, {50, 50}, {100, 50}})) << c.clip;
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      EXPECT_EQ(e.h.start_of(clips[static_cast<std::size_t>(c.order[i])]), static_cast<std::int64_t>(i) * 50) << c.clip;
    }
    EXPECT_TRUE(capture.contains(Level::Info, kTimelineOpsTarget, "ripple-inserted moved clip"));
    expect_one_undo_step(e.h, before);
  }
}

TEST(MoveClip, InsertFromAnotherTrackOpensAHoleAndLeavesTheOldOne) {
  Edit e;
  e.flags(true, true);
  const models::Project before = e.h.project();
  e.move(e.b2, text_of(e.video2), 300, true);
  EXPECT_EQ(e.h.spans(e.video2), (Spans{{300, 50}, {350, 40}}));
  EXPECT_EQ(e.h.spans(e.main), (Spans{{0, 50}, {100, 50}}));
  expect_one_undo_step(e.h, before);
}

TEST(MoveClip, AnEngineRefusalRollsBackAndRepublishes) {
  Edit e;
  const models::Project before = e.h.project();
  core::log::Capture capture;
  e.move(e.other, text_of(e.main), 25);  // onto an occupied span
  EXPECT_EQ(e.h.project(), before);
  EXPECT_FALSE(e.h.engine().history().can_undo());
  EXPECT_EQ(e.h.published(), 1U);
  const auto failed =
      capture.find([](const core::log::Event& ev) { return ev.message.starts_with("move clip failed: "); });
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(failed[0].field("to_track"), e.main.display());
  EXPECT_FALSE(capture.first("moved clip"));
  // An overlap inside an insert is refused the same way.
  e.move(e.other, text_of(e.main), 25, true);
  EXPECT_EQ(e.h.project(), before);
  EXPECT_EQ(e.h.published(), 2U);
}

TEST(TrimClip, ClampsTheRequestAndLogsItAsSent) {
  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto media = b.media(1920, true, 1000);
  const auto first = b.media_clip(main, media, 10, 20, 50);
  const auto second = b.media_clip(main, media, 100, 20, 50);
  HandlerHarness h;
  h.load(b);
  h.state().magnet = false;
  core::log::Capture capture;
  h.run(msg::TrimClip{text_of(second), 100, 0});
  EXPECT_EQ(h.length_of(second), 1);
  h.run(msg::TrimClip{text_of(first), -5, 30});  // the head grows back to tick 0
  EXPECT_EQ(h.start_of(first), 0);
  EXPECT_EQ(h.length_of(first), 30);
  EXPECT_EQ(h.media_of(first).source.start.value, 40);
  const auto lines = capture.find([](const core::log::Event& ev) { return ev.message == "trimmed clip"; });
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].field("duration_ticks"), "0");
  EXPECT_EQ(lines[1].field("start_tick"), "-5");
  EXPECT_EQ(lines[1].field("duration_ticks"), "30");
  EXPECT_EQ(lines[1].field("linkage"), "true");
  EXPECT_EQ(lines[1].field("ripple"), "false");
  EXPECT_EQ(h.published(), 2U);
}

TEST(TrimClip, LinkedClipsFollowOnlyWithLinkage) {
  for (bool linkage : {true, false}) {
    Edit e;
    e.flags(false, linkage);
    const models::Project before = e.h.project();
    e.trim(e.a, 10, 40);  // head dragged 10 right
    EXPECT_EQ(e.h.spans(e.main).front(), (std::pair<std::int64_t, std::int64_t>{10, 40}));
    EXPECT_EQ(e.h.spans(e.audio), linkage ? (Spans{{10, 40}}) : (Spans{{0, 50}})) << linkage;
    expect_one_undo_step(e.h, before);
  }
}

TEST(TrimClip, TheMagnetRipplesTheTracksOfTrimmedClips) {
  const struct {
    std::string name;
    bool magnet;
    int clip;  // 0 a, 1 b
    std::int64_t start, duration;
    Spans main;
    Spans audio;
  } cases[] = {
      {"end shorter", true, 1, 50, 40, {{0, 50}, {50, 40}, {90, 50}}, {{0, 50}}},
      {"end longer", true, 1, 50, 60, {{0, 50}, {50, 60}, {110, 50}}, {{0, 50}}},
      {"head shorter", true, 1, 60, 40, {{0, 50}, {50, 40}, {90, 50}}, {{0, 50}}},
      {"head longer", true, 1, 40, 60, {{0, 50}, {50, 60}, {110, 50}}, {{0, 50}}},
      {"linked end", true, 0, 0, 30, {{0, 30}, {30, 50}, {80, 50}}, {{0, 30}}},
      {"no magnet", false, 1, 50, 40, {{0, 50}, {50, 40}, {100, 50}}, {{0, 50}}},
  };
  for (const auto& c : cases) {
    Edit e;
    e.flags(c.magnet, true);
    const models::Project before = e.h.project();
    core::log::Capture capture;
    e.trim(c.clip == 0 ? e.a : e.b2, c.start, c.duration);
    EXPECT_EQ(e.h.spans(e.main), c.main) << c.name;
    EXPECT_EQ(e.h.spans(e.audio), c.audio) << c.name;
    ASSERT_TRUE(capture.first("trimmed clip")) << c.name;
    EXPECT_EQ(capture.first("trimmed clip")->field("ripple"), c.magnet ? "true" : "false") << c.name;
    expect_one_undo_step(e.h, before);
  }
  // A rippled head trim keeps the clip's start and moves its in-point.
  Edit e;
  e.trim(e.b2, 60, 40);
  EXPECT_EQ(e.h.media_of(e.b2).source.start.value, 110);
}

TEST(TrimClip, NotOnTheMainTrackNothingElseMoves) {
  Edit e;
  e.flags(true, true);
  e.trim(e.other, 300, 20);
  EXPECT_EQ(e.h.spans(e.main), (Spans{{0, 50}, {50, 50}, {100, 50}}));
  EXPECT_EQ(e.h.spans(e.video2), (Spans{{300, 20}}));
}

TEST(TrimClip, ARefusedTrimLeavesNoStepAndRepublishes) {
  Edit e;
  e.flags(true, true);
  const models::Project before = e.h.project();
  core::log::Capture capture;
  e.trim(e.c, 100, 5000);  // past the end of the media
  EXPECT_EQ(e.h.project(), before);
  EXPECT_FALSE(e.h.engine().history().can_undo());
  EXPECT_EQ(e.h.published(), 1U);
  const auto failed =
      capture.find([](const core::log::Event& ev) { return ev.message.starts_with("trim clip failed: "); });
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_TRUE(failed[0].message.starts_with("trim clip failed: clip " + e.c.display() + ": ")) << failed[0].message;

  core::log::Capture refusals;
  e.h.run(msg::TrimClip{"x", 0, 5});
  e.h.run(msg::TrimClip{"123456789", 0, 5});
  EXPECT_TRUE(refusals.first("trim ignored: unparsable clip id"));
  EXPECT_TRUE(refusals.first("trim ignored: clip not on the timeline"));
  EXPECT_EQ(e.h.published(), 1U);
}

// A sticker track with a shape whose width is keyframed and whose fill is.
struct ShapeEdit {
  HandlerHarness h;
  ProjectBuilder b;
  TrackId stickers, texts;
  ClipId shape, text;
  models::Generator::Shape original;

  ShapeEdit() {
    stickers = b.track(TrackKind::Sticker, "ST1");
    texts = b.track(TrackKind::Text, "T1");
    original.width = models::Param<float>::keyframed({{0, 100.0F, {}, {}}, {10, 200.0F, {}, {}}});
    original.rgba = models::Param<models::Rgba>::keyframed(
        {{0, models::Rgba{1, 2, 3, 255}, {}, {}}, {10, models::Rgba{9, 9, 9, 255}, {}, {}}});
    shape = b.generated(stickers, models::Generator(original), 0, 24);
    text = b.text(texts, 0, 24);
    h.load(b);
  }
  const models::Generator::Shape& current() { return h.generated_as<models::Generator::Shape>(shape); }
};

TEST(ShapeSize, CommitReplacesTheSizeWithConstantsAndKeepsTheRest) {
  ShapeEdit s;
  const models::Project before = s.h.project();
  core::log::Capture capture;
  s.h.run(msg::CommitShapeSize{text_of(s.shape), 0.5F, 300.0F});
  const auto& now = s.current();
  EXPECT_EQ(now.width, models::Param<float>::constant(1.0F));
  EXPECT_EQ(now.height, models::Param<float>::constant(300.0F));
  EXPECT_EQ(now.rgba, s.original.rgba);
  EXPECT_EQ(now.shape, s.original.shape);
  EXPECT_TRUE(capture.contains(Level::Info, kTimelineOpsTarget, "updated generated clip content"));
  EXPECT_EQ(s.h.published(), 1U);
  expect_one_undo_step(s.h, before);
}

TEST(ShapeSize, NothingHappensForTextBadSizesOrBadIds) {
  const struct {
    std::string clip;  // "" means the text clip
    float width, height;
  } cases[] = {{"", 10, 10}, {"shape", NAN, 10}, {"shape", 10, INFINITY}, {"x", 10, 10}, {"98765432", 10, 10}};
  for (const auto& c : cases) {
    ShapeEdit s;
    const std::string clip = c.clip.empty() ? text_of(s.text) : c.clip == "shape" ? text_of(s.shape) : c.clip;
    EXPECT_FALSE(shape_size_from_engine(s.h.engine(), clip, c.width, c.height)) << c.clip;
    const models::Project before = s.h.project();
    core::log::Capture capture;
    s.h.run(msg::CommitShapeSize{clip, c.width, c.height});
    EXPECT_EQ(s.h.project(), before);
    EXPECT_EQ(capture.count(Level::Error) + capture.count(Level::Info), 0U);
  }
}

TEST(ShapeSize, PreviewThenCommitEndsTheOverrideInOneStep) {
  ShapeEdit s;
  const models::Project before = s.h.project();
  s.h.run(msg::PreviewShapeGenerator{text_of(s.shape), 0, 640.0F, 360.0F});
  ASSERT_TRUE(s.h.engine().generator_override());
  EXPECT_EQ(s.h.project(), before);
  s.h.run(msg::CommitShapeSize{text_of(s.shape), 640.0F, 360.0F});
  EXPECT_FALSE(s.h.engine().generator_override());
  EXPECT_EQ(s.current().width, models::Param<float>::constant(640.0F));
  expect_one_undo_step(s.h, before);
  EXPECT_FALSE(s.h.engine().history().can_redo());
}

TEST(SetGenerator, AnUnparsableIdStillEndsTheLivePreview) {
  ShapeEdit s;
  s.h.run(msg::PreviewShapeGenerator{text_of(s.shape), 0, 640.0F, 360.0F});
  core::log::Capture capture;
  s.h.run(msg::SetGenerator{"nope", models::Generator(models::Generator::Text{})});
  EXPECT_FALSE(s.h.engine().generator_override());
  EXPECT_TRUE(capture.first("set-generator ignored: unparsable clip id"));
  EXPECT_EQ(s.h.published(), 0U);
}

TEST(SetGenerator, ReplacesTextContentOrReportsTheRefusal) {
  Edit e;
  ShapeEdit s;
  models::Generator::Text text;
  text.content = "new words";
  core::log::Capture capture;
  s.h.run(msg::SetGenerator{text_of(s.text), models::Generator(text)});
  EXPECT_EQ(s.h.generated_as<models::Generator::Text>(s.text).content, "new words");
  EXPECT_EQ(s.h.published(), 1U);
  // A media clip has no generator to replace.
  const models::Project before = e.h.project();
  e.h.run(msg::SetGenerator{text_of(e.a), models::Generator(text)});
  EXPECT_EQ(e.h.project(), before);
  EXPECT_EQ(e.h.published(), 0U);
  EXPECT_EQ(
      capture.find([](const core::log::Event& ev) { return ev.message.starts_with("set generator failed: "); }).size(),
      1U);
}

TEST(TrackFlag, EachKindSetsItsFlagAndRepeatsAreApplied) {
  const struct {
    std::uint8_t kind;
    bool (*get)(const models::Track&);
  } cases[] = {
      {0, [](const models::Track& t) { return t.enabled; }},
      {1, [](const models::Track& t) { return t.muted; }},
      {2, [](const models::Track& t) { return t.locked; }},
      {3, [](const models::Track& t) { return t.duck_source; }},
  };
  for (const auto& c : cases) {
    for (bool value : {true, false}) {
      Edit e;
      core::log::Capture capture;
      e.h.run(msg::SetTrackFlag{text_of(e.audio), c.kind, value});
      e.h.run(msg::SetTrackFlag{text_of(e.audio), c.kind, value});
      EXPECT_EQ(c.get(e.h.track(e.audio)), value) << int(c.kind);
      EXPECT_EQ(e.h.published(), 2U);
      const auto lines = capture.find([](const core::log::Event& ev) { return ev.message == "set track flag"; });
      ASSERT_EQ(lines.size(), 2U);
      EXPECT_EQ(lines[0].field("value"), value ? "true" : "false");
      EXPECT_EQ(lines[0].field("track_id"), e.audio.display());
      ASSERT_TRUE(e.h.engine().undo());
      ASSERT_TRUE(e.h.engine().undo());
      EXPECT_FALSE(e.h.engine().history().can_undo());
    }
  }
}

TEST(TrackFlag, UnknownTracksKindsAndIdsPublishNothing) {
  Edit e;
  const models::Project before = e.h.project();
  core::log::Capture capture;
  e.h.run(msg::SetTrackFlag{"55555555", 1, true});
  e.h.run(msg::SetTrackFlag{"", 1, true});
  e.h.run(msg::SetTrackFlag{text_of(e.audio), 9, true});
  EXPECT_EQ(e.h.project(), before);
  EXPECT_EQ(e.h.published(), 0U);
  EXPECT_EQ(
      capture.find([](const core::log::Event& ev) { return ev.message.starts_with("set track flag failed: "); }).size(),
      1U);
  EXPECT_TRUE(capture.first("set-track-flag ignored: unparsable track id"));
  EXPECT_TRUE(capture.first("set-track-flag ignored: unknown flag kind"));
}

}  // namespace
}  // namespace velmora::worker
