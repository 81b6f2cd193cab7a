// Deleting, ripple-deleting, packing, splitting, reversing, unlinking and
// extracting audio through the worker loop.

#include <gtest/gtest.h>

#include "clip_fixture.hpp"

namespace velmora::worker {
namespace {
using core::log::Capture;
using core::log::Level;
using testing::ClipHarness;
using testing::ClipProject;
using testing::text_of;

constexpr const char* kClipboard = "velmora_desktop::preview_worker::clipboard";

// Main: a [0,30) b [40,70) c [70,100); overlay: d [0,30) linked to b.
struct DeleteScene {
  ClipProject p;
  models::ClipId a, b, c, d;
  DeleteScene() {
    a = p.place(p.main, 0, 30);
    b = p.place(p.main, 40, 30);
    c = p.place(p.main, 70, 30);
    d = p.place(p.overlay, 40, 30);
    p.link({b, d});
  }
};

TEST(RemoveClips, MagnetRipplesOnlyTheMainTrackAndLeavesLinkedClipsAlone) {
  struct Case {
    bool magnet;
    std::int64_t c_start;  // where c ends up after b is deleted
  };
  for (const Case k : {Case{true, 40}, Case{false, 70}}) {
    DeleteScene s;
    ClipHarness h(s.p);
    h.state().magnet = k.magnet;
    Capture capture;
    h.run(msg::RemoveClips{{text_of(s.b)}});
    EXPECT_EQ(h.engine().project().clip(s.b), nullptr);
    EXPECT_EQ(h.start_of(s.c), k.c_start) << "magnet " << k.magnet;
    EXPECT_EQ(h.start_of(s.d), 40);  // linked but not listed: neither removed nor moved
    EXPECT_TRUE(capture.contains(Level::Info, kClipboard, "removed clips"));
    EXPECT_EQ(h.published(), 1U);
  }
}

TEST(RemoveClips, AnIdListedTwiceIsRemovedOnceAndOneUndoRestoresEverything) {
  DeleteScene s;
  ClipHarness h(s.p);
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::RemoveClips{{text_of(s.a), "+" + text_of(s.a), text_of(s.d)}});
  EXPECT_EQ(h.engine().project().clip(s.a), nullptr);
  EXPECT_EQ(h.engine().project().clip(s.d), nullptr);
  EXPECT_EQ(testing::logged_field(capture, "removed clips", "count"), "2");
  EXPECT_FALSE(capture.first("remove clip failed: unknown clip"));
  // The overlay lost its only clip and is gone; the main track stays.
  EXPECT_EQ(h.engine().project().timeline.track(s.p.overlay), nullptr);
  EXPECT_NE(h.engine().project().timeline.track(s.p.main), nullptr);
  h.run(msg::Undo{});
  EXPECT_EQ(h.engine().project(), before);
}

TEST(RemoveClips, RequestsStoppedBeforeAnyChangeDoNotPublish) {
  struct Case {
    std::vector<std::string> texts;
    const char* line;  // nullptr: nothing logged
    const char* field;
  };
  DeleteScene s;
  const std::vector<Case> cases{
      {{}, nullptr, nullptr},
      {{text_of(s.a), text_of(s.b), text_of(s.c), "x7"}, "delete ignored: unparsable clip id", "clip"},
      {{text_of(s.a), "18446744073709551616"}, "delete ignored: unparsable clip id", "clip"},
      {{text_of(s.a), "999999"}, "delete ignored: clip not on the timeline", "clip_id"},
  };
  for (const Case& k : cases) {
    ClipHarness h(s.p);
    const models::Project before = h.engine().project();
    Capture capture;
    h.run(msg::RemoveClips{k.texts});
    EXPECT_EQ(h.engine().project(), before);
    EXPECT_EQ(h.published(), 0U);
    if (k.line == nullptr) {
      EXPECT_EQ(capture.count(Level::Error), 0U);
    } else {
      const auto line = capture.first(k.line);
      ASSERT_TRUE(line) << k.line;
      EXPECT_EQ(line->level, Level::Error);
      EXPECT_EQ(line->target, kClipboard);
      EXPECT_TRUE(line->field(k.field));
    }
  }
}

TEST(RippleDelete, ClipsListedEarliestFirstBothCloseTheirGaps) {
  ClipProject p;
  const auto a = p.place(p.voice, 0, 10);
  const auto b = p.place(p.voice, 10, 10);
  const auto c = p.place(p.voice, 20, 10);
  const auto d = p.place(p.voice, 30, 10);
  const auto other = p.place(p.music, 30, 10);
  ClipHarness h(p);
  Capture capture;
  h.run(msg::RippleDeleteClips{{text_of(a), text_of(c)}});
  EXPECT_EQ(h.start_of(b), 0);
  EXPECT_EQ(h.start_of(d), 10);
  EXPECT_EQ(h.start_of(other), 30);  // other tracks never move
  EXPECT_EQ(testing::logged_field(capture, "ripple-deleted clips", "count"), "2");
  EXPECT_EQ(h.undo_steps(), 1U);
}

TEST(PackMainTrack, ClosesEveryGapIncludingTheFirstAndUndoesInOneStep) {
  ClipProject p;
  const auto a = p.place(p.main, 10, 20);
  const auto b = p.place(p.main, 45, 5);
  const auto c = p.place(p.main, 80, 10);
  ClipHarness h(p);
  h.state().magnet = false;
  const models::Project before = h.engine().project();
  h.run(msg::SetMainMagnet{true});
  EXPECT_EQ(h.start_of(a), 0);
  EXPECT_EQ(h.start_of(b), 20);
  EXPECT_EQ(h.start_of(c), 25);
  EXPECT_EQ(h.published(), 1U);
  h.run(msg::Undo{});
  EXPECT_EQ(h.engine().project(), before);
}

// (start, length) of each main-track clip before, and each start after.
TEST(PackMainTrack, EveryClipMovesByTheGapsClosedInFrontOfIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::int64_t, std::int64_t>> clips;
    std::vector<std::int64_t> packed;
  };
  const std::vector<Case> cases = {
      {"no gap", {{0, 10}, {10, 10}}, {0, 10}},
      {"one gap in the middle", {{0, 10}, {30, 10}, {40, 5}}, {0, 10, 20}},
      {"a gap before each clip", {{5, 10}, {20, 10}, {35, 10}, {50, 1}}, {0, 10, 20, 30}},
      // An empty clip inside another is no gap and stays; the next one closes up.
      {"an empty clip inside another", {{0, 30}, {10, 0}, {50, 10}}, {0, 10, 30}},
      // An empty clip at a gap's end goes with the clip that starts there.
      {"an empty clip at a gap's end", {{0, 10}, {20, 0}, {20, 10}}, {0, 10, 10}},
  };
  for (const Case& k : cases) {
    ClipProject p;
    std::vector<models::ClipId> ids;
    for (const auto& [start, length] : k.clips) {
      // An empty clip is placed out of the way first, then given its range.
      if (length > 0) {
        ids.push_back(p.place(p.main, start, length));
        continue;
      }
      ids.push_back(p.place(p.main, 1000 + static_cast<std::int64_t>(ids.size()), 1));
      p.project.timeline.clip_mut(ids.back())->timeline = core::TimeRange{testing::at(start), testing::at(0)};
    }
    const models::ClipId elsewhere = p.place(p.overlay, 15, 10);
    ClipHarness h(p);
    h.state().magnet = false;
    const models::Project before = h.engine().project();
    Capture capture;
    h.run(msg::SetMainMagnet{true});
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(h.start_of(ids[i]), k.packed[i]) << k.what << " " << i;
    EXPECT_EQ(h.start_of(elsewhere), 15) << k.what;
    EXPECT_EQ(h.published(), 1U) << k.what;
    EXPECT_EQ(capture.count(Level::Error), 0U) << k.what;
    const bool moved = h.engine().project() != before;
    EXPECT_EQ(h.undo_steps(), moved ? 1U : 0U) << k.what;
    if (!moved) continue;
    // Undo and redo put back the same clips under the same ids.
    const models::Project packed = h.engine().project();
    h.run(msg::Undo{});
    EXPECT_EQ(h.engine().project(), before) << k.what;
    h.run(msg::Redo{});
    EXPECT_EQ(h.engine().project(), packed) << k.what;
  }
}

TEST(PackMainTrack, ARefusedShiftChangesNothingAndStillPublishes) {
  ClipProject p;
  const auto a = p.place(p.main, 10, 20);
  const auto odd = p.place(p.main, 45, 5);
  p.project.timeline.clip_mut(odd)->timeline.start.rate = {25, 1};
  ClipHarness h(p);
  h.state().magnet = false;
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::SetMainMagnet{true});
  EXPECT_EQ(h.engine().project(), before);
  EXPECT_EQ(h.start_of(a), 10);
  const auto line = capture.first(
      "magnet pack failed: rate mismatch: expected Rational { num: 30, den: 1 }, got "
      "Rational { num: 25, den: 1 }");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->level, Level::Error);
  EXPECT_EQ(line->target, kClipboard);
  EXPECT_EQ(line->field("track"), p.main.display());
  EXPECT_EQ(h.published(), 1U);
  EXPECT_EQ(h.undo_steps(), 0U);
  EXPECT_FALSE(h.engine().has_unsaved_changes());
}

TEST(PackMainTrack, WithoutAMainTrackNothingIsPublished) {
  ClipProject p;
  p.project.timeline.remove_track(p.main);
  p.project.timeline.remove_track(p.overlay);
  p.project.timeline.designate_main();
  ASSERT_FALSE(p.project.timeline.main_track());
  ClipHarness h(p);
  h.state().magnet = false;
  h.run(msg::SetMainMagnet{true});
  EXPECT_EQ(h.published(), 0U);
}

// ---- split ----

struct SplitScene {
  ClipProject p;
  models::ClipId video, audio;
  SplitScene() {
    video = p.place(p.main, 0, 60);
    audio = p.place(p.music, 0, 20);
    p.link({video, audio});
  }
};

TEST(SplitClip, LinkedMembersSpanningTheTickAreCutAndTheirTailsLinked) {
  SplitScene s;
  ClipHarness h(s.p);
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::SplitClip{text_of(s.video), 10});
  const auto line = capture.first("split clip");
  ASSERT_TRUE(line);
  const auto& timeline = h.engine().project().timeline;
  const models::Track& main = *timeline.track(s.p.main);
  const models::Track& music = *timeline.track(s.p.music);
  ASSERT_EQ(main.clips.size(), 2U);
  ASSERT_EQ(music.clips.size(), 2U);
  const models::Clip* video_tail = main.clips_ordered()[1];
  const models::Clip* audio_tail = music.clips_ordered()[1];
  EXPECT_EQ(video_tail->timeline.start.value, 10);
  ASSERT_TRUE(video_tail->link);
  EXPECT_EQ(video_tail->link, audio_tail->link);
  EXPECT_NE(video_tail->link, h.clip(s.video).link);
  // Members in track display order: the audio lanes sit below the video.
  EXPECT_EQ(std::string(*line->field("tails")),
            fmt::format("[{}, {}]", audio_tail->id.display(), video_tail->id.display()));
  h.run(msg::Undo{});
  EXPECT_EQ(h.engine().project(), before);
}

TEST(SplitClip, TicksNoMemberSpansChangeNothing) {
  struct Case {
    bool linkage;
    std::string clip;  // empty: the video clip
    std::int64_t tick;
    const char* line;
    std::size_t cut;  // clips cut
  };
  const std::vector<Case> cases{
      {true, "", 0, "split ignored: tick outside the clip", 0},
      {true, "", 60, "split ignored: tick outside the clip", 0},
      {true, "424242", 10, "split ignored: tick outside the clip", 0},
      {false, "", 75, "split clip failed: invalid time range (negative or zero duration where positive required)", 0},
      {true, "", 30, "split clip", 1},   // the audio ends before the tick: only the video
      {false, "", 10, "split clip", 1},  // linkage off: the partner stays whole
  };
  for (const Case& k : cases) {
    SplitScene s;
    ClipHarness h(s.p);
    h.state().linkage = k.linkage;
    Capture capture;
    h.run(msg::SplitClip{k.clip.empty() ? text_of(s.video) : k.clip, k.tick});
    EXPECT_TRUE(capture.first(k.line)) << k.line << " at " << k.tick;
    const auto& t = h.engine().project().timeline;
    EXPECT_EQ(t.track(s.p.main)->clips.size() + t.track(s.p.music)->clips.size(), 2 + k.cut) << k.tick;
    EXPECT_EQ(h.published(), k.cut);
  }
}

// A split rolled back after its first member was cut leaves the project as
// saved: not dirty, no autosave armed, and the frame already rendered for
// that state is served again rather than drawn anew.
TEST(SplitClip, ARollbackAfterTheFirstCutLeavesTheProjectSavedAndItsFrameCached) {
  SplitScene s;
  ClipHarness h(s.p);
  // The member cut second starts with a fade over the tick: its cut is refused.
  const std::vector<models::ClipId> members = link_group_ids(h.engine(), s.video);
  ASSERT_EQ(members.size(), 2U);
  s.p.project.timeline.clip_mut(members[1])->fade_in = 15;
  h.engine().reset_project(s.p.project);
  h.run(msg::RenderFrame{5});
  const std::size_t renders = h.renderer->frames.size();
  const models::Project before = h.engine().project();
  const std::uint64_t revision = h.engine().revision();
  ASSERT_FALSE(h.engine().has_unsaved_changes());
  Capture capture;
  h.run(msg::SplitClip{text_of(s.video), 10});
  ASSERT_TRUE(capture.first("split clip failed: invalid parameter: cannot split inside a clip's fade-in"));
  EXPECT_EQ(h.engine().project(), before);
  EXPECT_EQ(h.engine().revision(), revision);
  EXPECT_FALSE(h.engine().has_unsaved_changes());
  EXPECT_FALSE(h.state().autosave_deadline);
  EXPECT_EQ(h.undo_steps(), 0U);
  EXPECT_EQ(h.renderer->frames.size(), renders);
  EXPECT_EQ(h.ui->frames.size(), 2U);  // the frame is shown again, from the cache
}

// ---- reverse, unlink, extract ----

TEST(ReverseClip, TogglesTheNamedClipsFlagOntoTheWholeGroup) {
  SplitScene s;
  s.p.project.timeline.clip_mut(s.audio)->reversed = true;
  const auto title = s.p.place_text(0, 30);
  ClipHarness h(s.p);
  Capture capture;
  h.run(msg::ReverseClip{text_of(s.video)});
  EXPECT_TRUE(h.clip(s.video).reversed);
  EXPECT_TRUE(h.clip(s.audio).reversed);  // the video's toggled flag, not its own toggle
  EXPECT_EQ(capture.first("retimed clip")->target, "velmora_desktop::preview_worker::clip_retime");
  h.run(msg::ReverseClip{text_of(s.video)});
  EXPECT_FALSE(h.clip(s.video).reversed);
  EXPECT_EQ(h.undo_steps(), 2U);

  const models::Project before = h.engine().project();
  h.run(msg::ReverseClip{text_of(title)});
  EXPECT_TRUE(capture.contains(Level::Error, kClipboard, "reverse ignored: generated clip"));
  h.run(msg::ReverseClip{"31337"});
  EXPECT_TRUE(capture.contains(Level::Error, kClipboard, "reverse ignored: clip not on the timeline"));
  EXPECT_EQ(h.engine().project(), before);
}

TEST(UnlinkClips, DissolvesEveryTouchedGroupIncludingUnlistedMembers) {
  ClipProject p;
  const auto a = p.place(p.main, 0, 10);
  const auto b = p.place(p.overlay, 0, 10);
  const auto c = p.place(p.music, 0, 10);
  const auto d = p.place(p.main, 20, 10);
  const auto e = p.place(p.overlay, 20, 10);
  const auto lone = p.place(p.main, 40, 10);
  p.link({a, b, c});
  p.link({d, e});
  struct Case {
    std::vector<std::string> texts;
    const char* groups;
    const char* members;
  };
  const std::vector<Case> cases{{{text_of(a)}, "1", "3"}, {{text_of(b), "junk", text_of(e), text_of(a)}, "2", "5"}};
  for (const Case& k : cases) {
    ClipHarness h(p);
    Capture capture;
    h.run(msg::UnlinkClips{k.texts});
    const auto line = capture.first("unlinked clip groups");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->field("groups"), k.groups);
    EXPECT_EQ(line->field("members"), k.members);
    EXPECT_NE(h.clip(a).link, h.clip(b).link);
    EXPECT_NE(h.clip(b).link, h.clip(c).link);
    EXPECT_EQ(h.undo_steps(), 1U);
    // Afterwards a split with linkage on cuts only the named clip.
    h.run(msg::SplitClip{text_of(a), 5});
    EXPECT_EQ(h.engine().project().timeline.track(p.main)->clips.size(), 4U);
    EXPECT_EQ(h.engine().project().timeline.track(p.overlay)->clips.size(), 2U);
  }
  ClipHarness h(p);
  Capture capture;
  h.run(msg::UnlinkClips{{text_of(lone), "-1"}});
  EXPECT_TRUE(capture.contains(Level::Info, kClipboard, "unlink ignored: selection has no linked clips"));
  EXPECT_EQ(h.published(), 0U);
}

TEST(ExtractAudio, OccupiedAudioLanesGiveANewTrackAndUndoIsOneStep) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 30);
  p.place(p.voice, 10, 5);
  p.place(p.music, 20, 5);
  ClipHarness h(p);
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::ExtractAudio{text_of(v)});
  const auto line = capture.first("extracted audio onto audio lane");
  ASSERT_TRUE(line);
  const auto audio = models::ClipId(std::stoull(std::string(line->field("audio_clip")->substr(7))));
  const auto track = h.engine().project().timeline.track_of(audio);
  ASSERT_TRUE(track);
  EXPECT_EQ(h.engine().project().timeline.track(*track)->name, "A3");
  EXPECT_EQ(h.published(), 1U);
  h.run(msg::Undo{});
  EXPECT_EQ(h.engine().project(), before);
}

TEST(ExtractAudio, RefusalsAreInfoLinesWithoutPublishing) {
  ClipProject p;
  const auto sound = p.place(p.music, 0, 30);
  ClipHarness h(p);
  Capture capture;
  h.run(msg::ExtractAudio{text_of(sound)});
  const auto line = capture.find([](const core::log::Event& e) { return e.message.starts_with("extract audio"); });
  ASSERT_EQ(line.size(), 1U);
  EXPECT_EQ(line[0].level, Level::Info);
  EXPECT_TRUE(line[0].message.starts_with(
      "extract audio ignored: ignored: invalid parameter: extract audio requires a clip on a video"))
      << line[0].message;
  EXPECT_EQ(h.published(), 0U);
  h.run(msg::ExtractAudio{" 1"});
  EXPECT_TRUE(capture.contains(Level::Error, kClipboard, "extract audio ignored: unparsable clip id"));
}

}  // namespace
}  // namespace velmora::worker
