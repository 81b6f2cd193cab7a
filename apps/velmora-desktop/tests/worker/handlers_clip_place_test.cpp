#include <gtest/gtest.h>

#include "handlers_fixture.hpp"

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

// An audio lane, the main track and a text lane; a video, a sound and a
// 30 fps video in the pool.
struct Place {
  HandlerHarness h;
  ProjectBuilder b;
  TrackId audio, main, texts;
  models::MediaId video, sound, thirty;

  explicit Place(bool main_has_clips = false) {
    audio = b.track(TrackKind::Audio, "A1");
    main = b.track(TrackKind::Video, "Main");
    texts = b.track(TrackKind::Text, "T1");
    video = b.media(1920, true, 48);
    sound = b.media(0, true, 96);
    thirty = b.media(1280, false, 300, {30, 1});
    if (main_has_clips) {
      b.media_clip(main, video, 0, 48);
      b.media_clip(main, video, 100, 48);
    }
    h.load(b);
  }
  void drop(models::MediaId media, const std::string& track, std::int64_t start, std::int64_t row = 0,
            bool insert = false) {
    h.run(msg::AddClip{text_of(media), track, start, row, insert});
  }
  // The one clip on the track, or an exception.
  ClipId only_clip(TrackId track) {
    const auto& clips = h.track(track).clips;
    if (clips.size() != 1) throw std::runtime_error("expected one clip");
    return clips.begin()->first;
  }
  std::vector<TrackId> tracks_of_kind(TrackKind kind) {
    std::vector<TrackId> out;
    for (const models::Track& t : h.timeline().tracks_ordered()) {
      if (t.kind == kind) out.push_back(t.id);
    }
    return out;
  }
};

TEST(LibraryDrop, UnreadableOrUnknownMediaOnlyLogs) {
  const struct {
    std::string media;
    std::string message;
  } cases[] = {{"", "drop ignored: unparsable media id"},
               {"m1", "drop ignored: unparsable media id"},
               {"77777777", "drop ignored: media not in pool"}};
  for (const auto& c : cases) {
    Place p;
    const models::Project before = p.h.project();
    core::log::Capture capture;
    p.h.run(msg::AddClip{c.media, text_of(p.main), 0, 0, false});
    EXPECT_EQ(p.h.project(), before);
    EXPECT_EQ(p.h.published(), 0U);
    EXPECT_EQ(capture.count(Level::Error), 1U);
    EXPECT_TRUE(capture.contains(Level::Error, kClipPlaceTarget, c.message)) << c.media;
  }
}

TEST(LibraryDrop, SoundOnAVideoLaneGoesToANewAudioTrackAtTheRow) {
  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto sound = b.media(0, true, 96);
  HandlerHarness h;
  h.load(b);
  const models::Project before = h.project();
  core::log::Capture capture;
  h.run(msg::AddClip{text_of(sound), text_of(main), 10, 1, false});
  ASSERT_EQ(h.timeline().order.size(), 2U);
  const TrackId added = h.timeline().order.front();  // the audio zone is the bottom
  EXPECT_EQ(h.track(added).kind, TrackKind::Audio);
  EXPECT_EQ(h.track(added).name, "A1");
  EXPECT_EQ(h.spans(added), (Spans{{10, 96}}));
  EXPECT_TRUE(h.track(main).clips.empty());
  EXPECT_EQ(h.published(), 1U);
  const auto line = capture.first("added clip from library drop");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field("track_id"), added.display());
  EXPECT_EQ(line->field("media_id"), sound.display());
  expect_one_undo_step(h, before);
}

TEST(LibraryDrop, VideoOnAnAudioLaneTakesTheEmptyMainTrackElseANewTrack) {
  for (bool main_has_clips : {false, true}) {
    Place p(main_has_clips);
    const models::Project before = p.h.project();
    p.drop(p.video, text_of(p.audio), 300, 0);
    EXPECT_TRUE(p.h.track(p.audio).clips.empty());
    const auto videos = p.tracks_of_kind(TrackKind::Video);
    if (main_has_clips) {
      ASSERT_EQ(videos.size(), 2U);
      EXPECT_EQ(p.h.track(videos[1]).name, "V2");
      EXPECT_EQ(p.h.spans(videos[1]), (Spans{{300, 48}}));
    } else {
      ASSERT_EQ(videos.size(), 1U);
      EXPECT_EQ(p.h.spans(p.main), (Spans{{300, 48}}));
    }
    expect_one_undo_step(p.h, before);
  }
}

TEST(LibraryDrop, APlacementLandsInTheFirstGapThatFits) {
  const struct {
    std::int64_t start;
    std::int64_t lands;
  } cases[] = {{20, 48}, {-40, 48}, {52, 52}, {53, 148}, {200, 200}};
  for (const auto& c : cases) {
    Place p(true);  // clips at 0..48 and 100..148
    core::log::Capture capture;
    p.drop(p.video, text_of(p.main), c.start);
    EXPECT_EQ(p.h.spans(p.main).size(), 3U) << c.start;
    const auto line = capture.first("added clip from library drop");
    ASSERT_TRUE(line) << c.start;
    EXPECT_EQ(line->field("start_tick"), std::to_string(c.lands)) << c.start;
    EXPECT_EQ(line->field("desired"), std::to_string(std::max<std::int64_t>(c.start, 0))) << c.start;
    const auto spans = p.h.spans(p.main);
    EXPECT_NE(std::find(spans.begin(), spans.end(), std::pair<std::int64_t, std::int64_t>{c.lands, 48}), spans.end())
        << c.start;
  }
}

TEST(LibraryDrop, MediaLengthsConvertToTheTimelineRate) {
  Place p;
  p.drop(p.thirty, text_of(p.main), 0);  // 10 s at 30 fps on a 24 fps timeline
  EXPECT_EQ(p.h.spans(p.main), (Spans{{0, 240}}));
  const auto& source = p.h.media_of(p.only_clip(p.main)).source;
  EXPECT_EQ(source.start, (core::RationalTime{0, {30, 1}}));
  EXPECT_EQ(source.duration, (core::RationalTime{300, {30, 1}}));
}

TEST(LibraryDrop, AnInsertPushesOnlyItsOwnLane) {
  Place p(true);
  const auto voice = p.b.media_clip(p.audio, p.sound, 100, 20);
  (void)voice;
  p.h.load(p.b);
  const models::Project before = p.h.project();
  core::log::Capture capture;
  p.drop(p.video, text_of(p.main), 100, 0, true);
  EXPECT_EQ(p.h.spans(p.main), (Spans{{0, 48}, {100, 48}, {148, 48}}));
  EXPECT_EQ(p.h.spans(p.audio), (Spans{{100, 20}}));
  const auto line = capture.first("ripple-inserted clip from library drop");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field("lane"), p.main.display());
  EXPECT_EQ(line->field("at"), "100");
  expect_one_undo_step(p.h, before);
}

TEST(LibraryDrop, InsertsWithoutAVideoLaneArePlacements) {
  const struct {
    bool sound;
    std::string track;  // "main", "audio" or a raw text
  } cases[] = {{false, ""}, {false, "audio"}, {true, "main"}, {false, "nope"}};
  for (const auto& c : cases) {
    Place p(true);
    const std::string track = c.track == "main" ? text_of(p.main) : c.track == "audio" ? text_of(p.audio) : c.track;
    core::log::Capture capture;
    p.drop(c.sound ? p.sound : p.video, track, 100, 0, true);
    EXPECT_TRUE(capture.first("added clip from library drop")) << c.track;
    EXPECT_FALSE(capture.first("ripple-inserted clip from library drop")) << c.track;
    // Nothing already placed moved.
    EXPECT_EQ(p.h.spans(p.main)[1], (std::pair<std::int64_t, std::int64_t>{100, 48})) << c.track;
  }
}

TEST(LibraryDrop, ARefusedInsertRollsBackAndRepublishes) {
  Place p(true);
  const models::Project before = p.h.project();
  core::log::Capture capture;
  p.drop(p.video, text_of(p.main), 20, 0, true);  // inside the first clip: the shifted lane would overlap
  EXPECT_EQ(p.h.project(), before);
  EXPECT_EQ(p.h.published(), 1U);
  EXPECT_FALSE(p.h.engine().history().can_undo());
  EXPECT_EQ(
      capture.find([](const core::log::Event& e) { return e.message.starts_with("ripple insert failed: "); }).size(),
      1U);
}

models::Generator shape_generator() { return models::Generator(models::Generator::Shape{}); }
models::Generator text_generator() {
  models::Generator::Text text;
  text.content = "Title";
  return models::Generator(std::move(text));
}

TEST(GeneratedDrop, ItemsGoOnALaneOfTheirKindNeverTheMainTrack) {
  Place p;
  const models::Project before = p.h.project();
  core::log::Capture capture;
  p.h.run(msg::AddGenerated{text_of(p.main), shape_generator(), std::nullopt, {}, 30, 0, 1});
  const auto stickers = p.tracks_of_kind(TrackKind::Sticker);
  ASSERT_EQ(stickers.size(), 1U);
  EXPECT_EQ(p.h.track(stickers[0]).name, "ST1");
  EXPECT_EQ(p.h.spans(stickers[0]), (Spans{{30, 1}}));
  EXPECT_TRUE(p.h.track(p.main).clips.empty());
  const auto line = capture.first("added generated clip from drop");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field("track_id"), stickers[0].display());
  EXPECT_EQ(line->field("start_tick"), "30");
  EXPECT_EQ(p.h.published(), 1U);
  expect_one_undo_step(p.h, before);
}

TEST(GeneratedDrop, ATextOnItsLaneFindsTheFirstGapAndClampsItsStart) {
  Place p;
  p.b.text(p.texts, 0, 50);
  p.b.text(p.texts, 60, 40);
  p.h.load(p.b);
  p.h.run(msg::AddGenerated{text_of(p.texts), text_generator(), std::nullopt, {}, 10, 20, 0});
  p.h.run(msg::AddGenerated{text_of(p.texts), text_generator(), std::nullopt, {}, -8, 5, 0});
  EXPECT_EQ(p.h.spans(p.texts), (Spans{{0, 50}, {50, 5}, {60, 40}, {100, 20}}));
  EXPECT_EQ(p.tracks_of_kind(TrackKind::Text).size(), 1U);
}

TEST(GeneratedDrop, PresetAnimationsSkipUnknownSlotsAndIds) {
  Place p;
  core::log::Capture capture;
  p.h.run(msg::AddGenerated{text_of(p.texts),
                            text_generator(),
                            std::nullopt,
                            {{"in", "fade_in"}, {"sideways", "fade_in"}, {"out", "no_such_animation"}},
                            0,
                            48,
                            0});
  const models::Clip& clip = p.h.clip(p.only_clip(p.texts));
  ASSERT_TRUE(clip.animation_in);
  EXPECT_EQ(*clip.animation_in, (models::AnimationRef{"fade_in", 1.0F, 1.0F, 1.0F}));
  EXPECT_FALSE(clip.animation_out);
  EXPECT_FALSE(clip.animation_combo);
  EXPECT_EQ(capture.count(Level::Warn), 2U);
  EXPECT_EQ(capture.first("preset animation skipped: unknown slot")->field("slot"), "sideways");
  EXPECT_EQ(capture.first("preset animation skipped: unknown catalog id")->field("animation_id"), "no_such_animation");
  // The clip, its animation and nothing else make one step.
  ASSERT_TRUE(p.h.engine().undo());
  EXPECT_TRUE(p.h.track(p.texts).clips.empty());
  EXPECT_FALSE(p.h.engine().history().can_undo());
}

TEST(GeneratedDrop, ARefusedEffectTakesTheWholeDropBack) {
  Place p;
  const models::Project before = p.h.project();
  core::log::Capture capture;
  p.h.run(msg::AddGenerated{
      "", models::Generator(models::Generator::Effect{}), std::string("no_such_effect"), {}, 0, 24, 0});
  EXPECT_EQ(p.h.project(), before);
  EXPECT_EQ(p.h.published(), 1U);
  EXPECT_FALSE(p.h.engine().history().can_undo());
  const auto failed = capture.find(
      [](const core::log::Event& e) { return e.message.starts_with("effect drop failed adding effect: "); });
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(failed[0].field("effect_id"), "no_such_effect");

  p.h.run(msg::AddGenerated{
      "", models::Generator(models::Generator::Effect{}), std::string("gaussian_blur"), {}, 0, 24, 0});
  const auto effects = p.tracks_of_kind(TrackKind::Effect);
  ASSERT_EQ(effects.size(), 1U);
  const models::Clip& clip = p.h.clip(p.only_clip(effects[0]));
  ASSERT_EQ(clip.effects.size(), 1U);
  EXPECT_EQ(clip.effects[0].effect_id, "gaussian_blur");
}

TEST(RenameProject, TheSameNameDoesNothingAnotherIsOneStepWithoutALine) {
  Place p;
  const models::Project before = p.h.project();
  core::log::Capture capture;
  p.h.run(msg::RenameProject{before.name});
  EXPECT_EQ(p.h.published(), 0U);
  EXPECT_FALSE(p.h.engine().history().can_undo());
  p.h.run(msg::RenameProject{"Holiday cut"});
  EXPECT_EQ(p.h.project().name, "Holiday cut");
  EXPECT_EQ(p.h.published(), 1U);
  EXPECT_EQ(capture.count(Level::Info) + capture.count(Level::Error), 0U);
  expect_one_undo_step(p.h, before);
}

}  // namespace
}  // namespace velmora::worker
