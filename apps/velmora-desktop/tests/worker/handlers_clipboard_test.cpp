#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "handlers_fixture.hpp"
#include "worker/handlers_clipboard.hpp"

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

ClipboardClip text_clip(TrackId track, std::int64_t duration, std::int64_t offset = 0) {
  return ClipboardClip{
      std::nullopt, models::ClipSource::Generated{models::Generator::Text{}}, track, duration, offset, TrackKind::Text};
}

// The shift as defined: the first of the sorted candidates (0 and every
// positive clip end minus an item start) at which no span meets a clip.
std::int64_t reference_fit(const std::vector<PlacementItem>& items, const models::Timeline& timeline) {
  std::vector<std::int64_t> candidates{0};
  for (const PlacementItem& item : items) {
    if (const models::Track* track = timeline.track(item.track)) {
      for (const auto& [id, clip] : track->clips) {
        const std::int64_t d = clip.timeline.start.value + clip.timeline.duration.value - item.start;
        if (d > 0) candidates.push_back(d);
      }
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (std::int64_t dx : candidates) {
    bool fits = true;
    for (const PlacementItem& item : items) {
      const std::int64_t from = item.start + dx;
      const std::int64_t to = from + std::max<std::int64_t>(item.clip->duration, 1);
      const models::Track* track = timeline.track(item.track);
      if (track == nullptr) continue;
      for (const auto& [id, clip] : track->clips) {
        const std::int64_t start = clip.timeline.start.value;
        if (!(start >= to || start + clip.timeline.duration.value <= from)) fits = false;
      }
    }
    if (fits) return dx;
  }
  return -1;
}

TEST(BlockFit, ShiftsTheWholeBlockByTheSmallestCandidateThatClears) {
  ProjectBuilder b;
  const auto t1 = b.track(TrackKind::Text, "T1");
  const auto t2 = b.track(TrackKind::Text, "T2");
  const auto empty = b.track(TrackKind::Text, "T3");
  b.text(t1, 0, 50);
  b.text(t1, 60, 40);
  b.text(t1, 130, 20);
  b.text(t2, 20, 20);
  const struct {
    std::string name;
    std::vector<std::tuple<TrackId, std::int64_t, std::int64_t>> items;  // track, start, duration
    std::int64_t dx;
  } cases[] = {
      {"fits between", {{t1, 100, 30}}, 0},
      {"one tick too long", {{t1, 100, 31}}, 50},
      {"first gap", {{t1, 0, 10}}, 50},
      {"gap too short", {{t1, 0, 11}}, 100},
      {"two tracks", {{t1, 100, 30}, {t2, 30, 10}}, 50},
      {"zero length counts as one", {{t1, 99, 0}}, 1},
      {"empty track", {{empty, 0, 500}}, 0},
      {"unknown track", {{TrackId(99999999), 0, 5}}, 0},
  };
  for (const auto& c : cases) {
    std::vector<ClipboardClip> clips;
    for (const auto& [track, start, duration] : c.items) clips.push_back(text_clip(track, duration));
    std::vector<PlacementItem> items;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      items.push_back({std::get<0>(c.items[i]), std::get<1>(c.items[i]), &clips[i]});
    }
    EXPECT_EQ(block_fit_dx(items, b.project.timeline), c.dx) << c.name;
  }
}

TEST(BlockFit, AgreesWithTheCandidateSearchOnRandomLanes) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    ProjectBuilder b;
    const std::vector<TrackId> tracks{b.track(TrackKind::Text, "a"), b.track(TrackKind::Text, "b")};
    for (TrackId track : tracks) {
      std::int64_t at = static_cast<std::int64_t>(random() % 20);
      const int count = static_cast<int>(random() % 8);
      for (int i = 0; i < count; ++i) {
        const auto length = static_cast<std::int64_t>(1 + random() % 30);
        b.text(track, at, length);
        at += length + static_cast<std::int64_t>(random() % 25);
      }
    }
    std::vector<ClipboardClip> clips;
    const int count = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i)
      clips.push_back(text_clip(tracks[random() % 2], static_cast<std::int64_t>(random() % 40)));
    std::vector<PlacementItem> items;
    for (const ClipboardClip& clip : clips) {
      items.push_back({clip.track, static_cast<std::int64_t>(random() % 200), &clip});
    }
    ASSERT_EQ(block_fit_dx(items, b.project.timeline), reference_fit(items, b.project.timeline)) << "round " << round;
  }
}

// Two text lanes and a linked video and audio pair.
struct Board {
  HandlerHarness h;
  ProjectBuilder b;
  TrackId audio, main, t1, t2;
  models::MediaId media;
  ClipId video, sound, m2, x10, x25, x40;

  Board() {
    audio = b.track(TrackKind::Audio, "A1");
    main = b.track(TrackKind::Video, "Main");
    t1 = b.track(TrackKind::Text, "T1");
    t2 = b.track(TrackKind::Text, "T2");
    media = b.media(1920, true, 1000);
    video = b.media_clip(main, media, 0, 50);
    m2 = b.media_clip(main, media, 100, 50);
    sound = b.media_clip(audio, media, 0, 50);
    b.link({video, sound});
    x40 = b.text(t1, 40, 10, "forty");
    x10 = b.text(t1, 10, 10, "ten");
    x25 = b.text(t2, 25, 30, "twenty-five");
    h.load(b);
  }
  void copy(const std::vector<ClipId>& clips) {
    std::vector<std::string> texts;
    for (ClipId clip : clips) texts.push_back(text_of(clip));
    h.run(msg::CopyClips{texts});
  }
  const ClipboardBlock& block() {
    if (!h.state().clipboard || !h.state().clipboard->block) throw std::runtime_error("clipboard empty");
    return *h.state().clipboard->block;
  }
  // The link of every clip on the main and audio tracks that is not one of
  // the fixture's own.
  std::vector<std::optional<models::LinkId>> links_of_copies() {
    std::vector<std::optional<models::LinkId>> links;
    for (TrackId track : {main, audio}) {
      for (const auto& [id, clip] : h.track(track).clips) {
        if (id != video && id != sound && id != m2) links.push_back(clip.link);
      }
    }
    return links;
  }
  std::vector<std::string> contents(TrackId track) {
    std::vector<std::string> out;
    for (const models::Clip* clip : h.track(track).clips_ordered()) {
      const auto* g = clip->content.generator();
      const auto* text = g != nullptr ? g->get_if<models::Generator::Text>() : nullptr;
      out.push_back(text != nullptr ? text->content : "media");
    }
    return out;
  }
};

TEST(Copy, CapturesInStartOrderWithOffsetsFromTheFirst) {
  Board s;
  core::log::Capture capture;
  s.copy({s.x40, s.x10, s.x25, s.x10});
  const auto& clips = s.block().clips;
  ASSERT_EQ(clips.size(), 3U);  // the clip listed twice is taken once
  EXPECT_EQ(clips[0].offset, 0);
  EXPECT_EQ(clips[1].offset, 15);
  EXPECT_EQ(clips[2].offset, 30);
  EXPECT_EQ(clips[1].track, s.t2);
  EXPECT_EQ(clips[1].track_kind, TrackKind::Text);
  EXPECT_EQ(clips[1].duration, 30);
  EXPECT_EQ(capture.first("copied clips to clipboard")->field("count"), "3");
  EXPECT_EQ(s.h.published(), 0U);

  core::log::Capture quiet;
  s.h.run(msg::CopyClips{{"x", "", "99999999"}});
  EXPECT_EQ(s.block().clips.size(), 3U);
  EXPECT_EQ(quiet.size(), 0U);
}

TEST(Paste, TheBlockKeepsItsGapsAndShiftsRightUntilItFits) {
  const struct {
    std::int64_t tick;
    std::int64_t first;  // where the block's first clip lands
  } cases[] = {{100, 100}, {-30, 50}, {30, 50}, {0, 50}};
  for (const auto& c : cases) {
    Board s;
    s.copy({s.x10, s.x25, s.x40});
    const models::Project before = s.h.project();
    core::log::Capture capture;
    s.h.run(msg::Paste{c.tick});
    // The block: ten (t1, 0), twenty-five (t2, 15), forty (t1, 30).
    EXPECT_EQ(s.h.spans(s.t1), (Spans{{10, 10}, {40, 10}, {c.first, 10}, {c.first + 30, 10}})) << c.tick;
    EXPECT_EQ(s.h.spans(s.t2), (Spans{{25, 30}, {c.first + 15, 30}})) << c.tick;
    const auto line = capture.first("pasted clipboard block");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->field("count"), "3");
    EXPECT_EQ(line->field("tick"), std::to_string(c.tick));
    EXPECT_EQ(s.h.published(), 1U);
    expect_one_undo_step(s.h, before);
    // The block stays for the next paste.
    s.h.run(msg::Paste{c.tick});
    EXPECT_EQ(s.h.spans(s.t1).size(), 6U);
  }
}

TEST(Paste, AVanishedTrackIsReplacedOnceAndUndoneWithThePaste) {
  Board s;
  s.copy({s.x10, s.x40});
  s.h.run(msg::RemoveTrack{text_of(s.t1)});
  ASSERT_EQ(s.h.timeline().track(s.t1), nullptr);
  const models::Project before = s.h.project();
  s.h.run(msg::Paste{200});
  std::vector<TrackId> texts;
  for (const models::Track& t : s.h.timeline().tracks_ordered()) {
    if (t.kind == TrackKind::Text && t.id != s.t2) texts.push_back(t.id);
  }
  ASSERT_EQ(texts.size(), 1U);
  EXPECT_EQ(s.contents(texts[0]), (std::vector<std::string>{"ten", "forty"}));
  EXPECT_EQ(s.h.spans(texts[0]), (Spans{{200, 10}, {230, 10}}));
  expect_one_undo_step(s.h, before);
}

TEST(Paste, CopiesOfALinkedPairAreLinkedWithEachOtherOnly) {
  for (bool both : {true, false}) {
    Board s;
    s.h.state().magnet = false;
    s.copy(both ? std::vector<ClipId>{s.video, s.sound} : std::vector<ClipId>{s.video});
    s.h.run(msg::Paste{300});
    const auto links = s.links_of_copies();
    ASSERT_EQ(links.size(), both ? 2U : 1U);
    const auto original = s.h.clip(s.video).link;
    if (both) {
      ASSERT_TRUE(links[0]);
      EXPECT_EQ(links[0], links[1]);
      EXPECT_NE(links[0], original);
    } else {
      EXPECT_FALSE(links[0]);
    }
  }
}

TEST(Paste, ASingleMainTrackClipRipplesInAtTheNearestBoundary) {
  const struct {
    std::int64_t tick;
    std::int64_t at;
  } cases[] = {{60, 100}, {49, 0}, {50, 0}, {51, 100}, {190, 150}, {-10, 0}};
  for (const auto& c : cases) {
    Board s;  // main: 0..50, 100..150
    s.copy({s.m2});
    const models::Project before = s.h.project();
    core::log::Capture capture;
    s.h.run(msg::Paste{c.tick});
    Spans expected;
    for (auto [start, length] : Spans{{0, 50}, {100, 50}}) {
      expected.emplace_back(start >= c.at ? start + 50 : start, length);
    }
    expected.emplace_back(c.at, 50);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(s.h.spans(s.main), expected) << c.tick;
    const auto line = capture.first("ripple-pasted clip");
    ASSERT_TRUE(line) << c.tick;
    EXPECT_EQ(line->field("start_tick"), std::to_string(c.at));
    EXPECT_EQ(line->field("track"), s.main.display());
    expect_one_undo_step(s.h, before);
  }
}

TEST(Paste, TwoMainTrackClipsAreFittedNotRippled) {
  Board s;
  s.copy({s.video, s.m2});
  s.h.run(msg::Paste{0});
  EXPECT_EQ(s.h.spans(s.main), (Spans{{0, 50}, {50, 50}, {100, 50}, {150, 50}}));
}

TEST(Paste, MissingMediaFailsTheWholePaste) {
  Board s;
  s.copy({s.x10, s.m2});
  s.h.run(msg::RemoveMedia{text_of(s.media), true});
  ASSERT_EQ(s.h.project().media_source(s.media), nullptr);
  const models::Project before = s.h.project();
  const std::size_t published = s.h.published();
  core::log::Capture capture;
  s.h.run(msg::Paste{500});
  EXPECT_EQ(s.h.project(), before);
  EXPECT_EQ(s.h.published(), published + 1);
  const auto failed = capture.find([](const core::log::Event& e) { return e.message.starts_with("paste failed: "); });
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(failed[0].field("tick"), "500");
}

TEST(Duplicate, ASingleClipTakesTheFirstGapAfterItself) {
  const struct {
    std::int64_t next_start;  // a clip after the source (0..50) on a text lane
    std::int64_t copy;
  } cases[] = {{60, 100}, {100, 50}, {99, 139}};
  for (const auto& c : cases) {
    ProjectBuilder b;
    const auto texts = b.track(TrackKind::Text, "T1");
    const auto source = b.text(texts, 0, 50);
    b.text(texts, c.next_start, 40);
    HandlerHarness h;
    h.load(b);
    const models::Project before = h.project();
    core::log::Capture capture;
    h.run(msg::DuplicateClips{{text_of(source)}});
    const auto line = capture.first("duplicated clip");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->field("start_tick"), std::to_string(c.copy));
    EXPECT_EQ(line->field("clip_id"), source.display());
    EXPECT_EQ(h.spans(texts).size(), 3U);
    EXPECT_EQ(h.published(), 1U);
    expect_one_undo_step(h, before);
  }
}

TEST(Duplicate, OnTheMainTrackWithTheMagnetTheCopyRipplesIn) {
  for (bool magnet : {true, false}) {
    Board s;
    s.h.state().magnet = magnet;
    const models::Project before = s.h.project();
    core::log::Capture capture;
    s.h.run(msg::DuplicateClips{{text_of(s.video)}});
    if (magnet) {
      EXPECT_EQ(s.h.spans(s.main), (Spans{{0, 50}, {50, 50}, {150, 50}}));
      EXPECT_EQ(capture.first("ripple-duplicated clip")->field("start_tick"), "50");
    } else {
      EXPECT_EQ(s.h.spans(s.main), (Spans{{0, 50}, {50, 50}, {100, 50}}));
      EXPECT_TRUE(capture.first("duplicated clip"));
    }
    const auto copy = s.h.clip(ClipId(std::stoull(std::string(
        capture.first(magnet ? "ripple-duplicated clip" : "duplicated clip")->field("copy_id").value().substr(7)))));
    EXPECT_FALSE(copy.link);  // the single path copies content only
    expect_one_undo_step(s.h, before);
  }
  // Off the main track the gap rule holds even with the magnet.
  Board s;
  s.h.run(msg::DuplicateClips{{text_of(s.x10)}});
  EXPECT_EQ(s.h.spans(s.t1), (Spans{{10, 10}, {20, 10}, {40, 10}}));
}

TEST(Duplicate, SelectionsWithoutAValidClipOrWithOneClipTwice) {
  Board s;
  core::log::Capture capture;
  s.h.run(msg::DuplicateClips{{}});
  s.h.run(msg::DuplicateClips{{"x", "99999999"}});
  EXPECT_EQ(testing::count_lines(capture, Level::Info, "duplicate ignored: no valid clips in selection"), 2U);
  s.h.run(msg::DuplicateClips{{"x"}});
  s.h.run(msg::DuplicateClips{{"99999999"}});
  EXPECT_TRUE(capture.first("duplicate ignored: unparsable clip id"));
  EXPECT_TRUE(capture.first("duplicate ignored: clip not on the timeline"));
  EXPECT_EQ(s.h.published(), 0U);
  // One clip named twice is one clip: the single path.
  s.h.run(msg::DuplicateClips{{text_of(s.x10), "+" + text_of(s.x10)}});
  EXPECT_TRUE(capture.first("duplicated clip"));
  EXPECT_EQ(s.h.spans(s.t1), (Spans{{10, 10}, {20, 10}, {40, 10}}));
}

TEST(Duplicate, ABlockKeepsTracksAndOffsetsAfterItsOwnEnd) {
  ProjectBuilder b;
  const auto t1 = b.track(TrackKind::Text, "T1");
  const auto t2 = b.track(TrackKind::Text, "T2");
  const auto a = b.text(t1, 0, 40);
  const auto c = b.text(t2, 20, 80);
  HandlerHarness h;
  h.load(b);
  const models::Project before = h.project();
  core::log::Capture capture;
  h.run(msg::DuplicateClips{{text_of(a), text_of(c)}});
  EXPECT_EQ(h.spans(t1), (Spans{{0, 40}, {100, 40}}));
  EXPECT_EQ(h.spans(t2), (Spans{{20, 80}, {120, 80}}));
  EXPECT_EQ(capture.first("duplicated clip block")->field("count"), "2");
  expect_one_undo_step(h, before);
  // Something in the way on either track pushes the whole copy.
  h.run(msg::AddGenerated{text_of(t2), models::Generator(models::Generator::Text{}), std::nullopt, {}, 210, 10, 0});
  h.run(msg::DuplicateClips{{text_of(a), text_of(c)}});
  EXPECT_EQ(h.spans(t1).back(), (std::pair<std::int64_t, std::int64_t>{200, 40}));
  EXPECT_EQ(h.spans(t2).back(), (std::pair<std::int64_t, std::int64_t>{220, 80}));
}

TEST(Duplicate, ABlockWithOneValidClipNeverRipples) {
  Board s;
  core::log::Capture capture;
  s.h.run(msg::DuplicateClips{{text_of(s.video), "nope"}});
  EXPECT_EQ(capture.first("duplicated clip block")->field("count"), "1");
  EXPECT_EQ(s.h.spans(s.main), (Spans{{0, 50}, {50, 50}, {100, 50}}));
}

TEST(Duplicate, ALinkedPairAsABlockLinksTheCopiesTogether) {
  Board s;
  s.h.run(msg::DuplicateClips{{text_of(s.video), text_of(s.sound)}});
  const auto original = s.h.clip(s.video).link;
  const auto links = s.links_of_copies();
  ASSERT_EQ(links.size(), 2U);
  ASSERT_TRUE(links[0]);
  EXPECT_EQ(links[0], links[1]);
  EXPECT_NE(links[0], original);
  EXPECT_EQ(s.h.clip(s.sound).link, original);
}

std::vector<GroupMove> moves(std::initializer_list<std::tuple<ClipId, TrackId, std::int64_t>> list) {
  std::vector<GroupMove> out;
  for (const auto& [clip, track, start] : list) out.push_back({text_of(clip), text_of(track), start});
  return out;
}

TEST(GroupMove, AdjacentClipsShiftIntoTheirOwnSpaceInAnyOrder) {
  for (bool reversed : {false, true}) {
    ProjectBuilder b;
    const auto t1 = b.track(TrackKind::Text, "T1");
    const auto a = b.text(t1, 0, 50);
    const auto c = b.text(t1, 50, 50);
    HandlerHarness h;
    h.load(b);
    const models::Project before = h.project();
    core::log::Capture capture;
    h.run(msg::MoveGroup{reversed ? moves({{c, t1, 100}, {a, t1, 50}}) : moves({{a, t1, 50}, {c, t1, 100}})});
    EXPECT_EQ(h.start_of(a), 50);
    EXPECT_EQ(h.start_of(c), 100);
    EXPECT_EQ(capture.first("moved clip group")->field("count"), "2");
    EXPECT_EQ(h.published(), 1U);
    expect_one_undo_step(h, before);
  }
}

TEST(GroupMove, ClipsSwapTracksAndNegativeStartsLandAtZero) {
  Board s;
  s.h.run(msg::MoveGroup{moves({{s.x10, s.t2, 25}, {s.x25, s.t1, -9}})});
  EXPECT_EQ(s.h.track_of(s.x10), s.t2);
  EXPECT_EQ(s.h.track_of(s.x25), s.t1);
  EXPECT_EQ(s.h.start_of(s.x10), 25);
  EXPECT_EQ(s.h.start_of(s.x25), 0);
}

TEST(GroupMove, RefusalsBeforeAndDuringTheMove) {
  const struct {
    std::string name;
    std::string clip;   // "" : x10
    std::string track;  // "" : t1
    std::int64_t start;
    std::string message;
    bool publishes;
  } cases[] = {
      {"bad clip", "x", "", 0, "group move ignored: unparsable clip id", false},
      {"bad track", "", "t", 0, "group move ignored: unparsable track id", false},
      {"not placed", "99999999", "", 0, "group move ignored: clip not on the timeline", false},
      {"unknown target", "", "88888888", 0, "group move failed parking: ", true},
      {"landing on a clip", "", "", 35, "group move failed landing: ", true},
  };
  for (const auto& c : cases) {
    Board s;
    const models::Project before = s.h.project();
    core::log::Capture capture;
    std::vector<GroupMove> list{
        {c.clip.empty() ? text_of(s.x10) : c.clip, c.track.empty() ? text_of(s.t1) : c.track, c.start},
        {text_of(s.x25), text_of(s.t2), 200}};
    s.h.run(msg::MoveGroup{list});
    EXPECT_EQ(s.h.project(), before) << c.name;
    EXPECT_FALSE(s.h.engine().history().can_undo()) << c.name;
    EXPECT_EQ(s.h.published(), c.publishes ? 1U : 0U) << c.name;
    const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
    ASSERT_EQ(errors.size(), 1U) << c.name;
    EXPECT_TRUE(errors[0].message.starts_with(c.message)) << errors[0].message;
  }
  Board s;
  core::log::Capture capture;
  s.h.run(msg::MoveGroup{{}});
  EXPECT_EQ(capture.count(Level::Info) + capture.count(Level::Warn) + capture.count(Level::Error), 0U);
  EXPECT_EQ(s.h.published(), 0U);
}

TEST(GroupMove, EmptiedTracksGoUnlessMainOrPinnedAndRepeatsCountOnce) {
  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto v2 = b.track(TrackKind::Video, "V2");
  const auto pinned = b.track(TrackKind::Video, "P", true);
  const auto spare = b.track(TrackKind::Video, "V4");
  const auto media = b.media(1920, true, 1000);
  const auto m = b.media_clip(main, media, 0, 10);
  const auto v = b.media_clip(v2, media, 0, 10);
  const auto p = b.media_clip(pinned, media, 0, 10);
  HandlerHarness h;
  h.load(b);
  const models::Project before = h.project();
  core::log::Capture capture;
  h.run(msg::MoveGroup{moves({{m, spare, 0}, {v, spare, 10}, {p, spare, 20}, {v, spare, 10}})});
  EXPECT_EQ(h.spans(spare), (Spans{{0, 10}, {10, 10}, {20, 10}}));
  EXPECT_NE(h.timeline().track(main), nullptr);
  EXPECT_NE(h.timeline().track(pinned), nullptr);
  EXPECT_EQ(h.timeline().track(v2), nullptr);
  EXPECT_EQ(capture.first("moved clip group")->field("count"), "3");
  expect_one_undo_step(h, before);
}

}  // namespace
}  // namespace velmora::worker
