#include <gtest/gtest.h>

#include <limits>

#include "handlers_fixture.hpp"
#include "worker/handle.hpp"

namespace velmora::worker {
namespace {
using commands::EditCommand;
using models::TrackKind;
using testing::HandlerHarness;
using testing::ProjectBuilder;

TEST(EditFrame, IdsParseAsUnsignedDecimalWithAnOptionalPlus) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> id;
  };
  const std::vector<Case> cases = {
      {"42", 42},
      {"+42", 42},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"-1", std::nullopt},
      {" 42", std::nullopt},
      {"42 ", std::nullopt},
      {"4a", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = parse_typed_id<models::ClipId>(c.text);
    ASSERT_EQ(got.has_value(), c.id.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->value(), *c.id) << c.text;
    }
  }
}

TEST(EditFrame, AnUnparsableIdLogsTheOperationAndTheRawTextUnderTheKind) {
  core::log::Capture capture;
  EXPECT_FALSE(read_id<models::ClipId>("x1", "move", kTimelineOpsTarget));
  EXPECT_FALSE(read_id<models::TrackId>("", "set-track-flag", kTimelineOpsTarget));
  EXPECT_FALSE(read_id<models::MediaId>("-3", "drop", kClipPlaceTarget));
  EXPECT_FALSE(read_id<models::MarkerId>("+", "set-marker", kMarkersTracksTarget));
  EXPECT_EQ(read_id<models::ClipId>("+9", "move", kTimelineOpsTarget), models::ClipId(9));
  const auto events = capture.events();
  ASSERT_EQ(events.size(), 4U);
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"move ignored: unparsable clip id", "clip", "x1"},
      {"set-track-flag ignored: unparsable track id", "track", ""},
      {"drop ignored: unparsable media id", "media", "-3"},
      {"set-marker ignored: unparsable marker id", "marker", "+"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [message, field, raw] = expected[i];
    EXPECT_EQ(events[i].level, core::log::Level::Error);
    EXPECT_EQ(events[i].message, message);
    EXPECT_EQ(events[i].field(field), raw) << message;
  }
  EXPECT_EQ(events[0].target, kTimelineOpsTarget);
  EXPECT_EQ(events[2].target, kClipPlaceTarget);
}

TEST(EditFrame, NewTracksAreNamedByKindAndCount) {
  ProjectBuilder b;
  b.track(TrackKind::Video, "Main");
  b.track(TrackKind::Sticker, "s");
  b.track(TrackKind::Sticker, "s");
  const struct {
    TrackKind kind;
    std::string name;
  } cases[] = {
      {TrackKind::Video, "V2"},        {TrackKind::Audio, "A1"},   {TrackKind::Text, "T1"},
      {TrackKind::Sticker, "ST3"},     {TrackKind::Effect, "FX1"}, {TrackKind::Filter, "F1"},
      {TrackKind::Adjustment, "ADJ1"},
  };
  for (const auto& c : cases) EXPECT_EQ(new_track_name(b.project.timeline, c.kind), c.name);
}

TEST(EditFrame, RowsCountFromTheTopAndClampToTheDisplayOrder) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::size_t count;
    std::int64_t row;
    std::uint64_t position;
  } cases[] = {{3, 0, 3}, {3, 1, 2}, {3, 3, 0},    {3, 5, 0},   {3, -2, 3},
               {0, 0, 0}, {0, 4, 0}, {3, kMin, 3}, {3, kMax, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(track_position_for_row(c.count, c.row), c.position) << c.count << " " << c.row;
  }
}

TEST(EditFrame, LaneKindsFollowTheContent) {
  const struct {
    models::Generator generator;
    TrackKind lane;
  } generators[] = {
      {models::Generator::Text{}, TrackKind::Text},      {models::Generator::SolidColor{}, TrackKind::Sticker},
      {models::Generator::Shape{}, TrackKind::Sticker},  {models::Generator::Sticker{}, TrackKind::Sticker},
      {models::Generator::Lottie{}, TrackKind::Sticker}, {models::Generator::Effect{}, TrackKind::Effect},
      {models::Generator::Filter{}, TrackKind::Filter},  {models::Generator::Adjustment{}, TrackKind::Adjustment},
  };
  for (const auto& c : generators) EXPECT_EQ(lane_kind_for_generator(c.generator), c.lane);

  const struct {
    std::uint32_t width;
    bool audio;
    TrackKind lane;
  } media[] = {{0, true, TrackKind::Audio},
               {0, false, TrackKind::Video},
               {1920, true, TrackKind::Video},
               {64, false, TrackKind::Video}};
  for (const auto& c : media) {
    models::MediaSource source;
    source.width = c.width;
    source.has_audio = c.audio;
    EXPECT_EQ(lane_kind_for_media(source), c.lane) << c.width << c.audio;
  }
}

TEST(EditFrame, MediaLengthsConvertToTimelineTicksRoundingHalvesUp) {
  const struct {
    std::int64_t frames;
    core::Rational media;
    core::Rational timeline;
    std::int64_t ticks;
  } cases[] = {
      {300, {30, 1}, {24, 1}, 240},      // 10 s
      {1, {30, 1}, {24, 1}, 1},          // 0.8 rounds to 1
      {5, {48, 1}, {24, 1}, 3},          // 2.5 rounds away from zero
      {3, {48, 1}, {24, 1}, 2},          // 1.5
      {7, {72, 1}, {24, 1}, 2},          // 2.33
      {100, {24, 1}, {24, 1}, 100},      // same rate
      {1000, {30000, 1001}, {30, 1}, 1001},
      {0, {24, 1}, {24, 1}, 1},          // raised to one tick
      {100, {0, 1}, {24, 1}, 1},         // unusable media rate
      {100, {24, 1}, {24, 0}, 1},        // unusable timeline rate
      {100, {-24, 1}, {24, 1}, 1},
  };
  for (const auto& c : cases) {
    models::MediaSource source;
    source.frame_rate = c.media;
    source.duration = core::RationalTime{c.frames, c.media};
    EXPECT_EQ(media_length_ticks(source, c.timeline), c.ticks) << c.frames << " @" << c.media.num << "/" << c.media.den;
  }
}

TEST(EditFrame, FirstFitFindsTheFirstGapLongEnough) {
  ProjectBuilder b;
  const auto t = b.track(TrackKind::Text, "T1");
  b.text(t, 0, 50);
  b.text(t, 60, 40);   // 60..100
  b.text(t, 130, 20);  // 130..150
  const models::Track& track = *b.project.timeline.track(t);
  const struct {
    std::int64_t from, length, start;
  } cases[] = {{0, 50, 150},  {0, 10, 50},    {0, 11, 100},   {55, 5, 55}, {40, 20, 100},
               {200, 5, 200}, {100, 30, 100}, {100, 31, 150}, {0, 0, 50}};
  for (const auto& c : cases) EXPECT_EQ(first_fit_start(track, c.from, c.length), c.start) << c.from << "+" << c.length;
}

TEST(EditFrame, CreateTrackPlacesTheTrackAtTheRowAndNamesIt) {
  const struct {
    std::int64_t row;
    std::size_t index;  // in the display order of four audio tracks
  } cases[] = {{0, 3}, {5, 0}, {-2, 3}, {1, 2}};
  for (const auto& c : cases) {
    HandlerHarness h;
    ProjectBuilder b;
    for (int i = 0; i < 3; ++i) b.track(TrackKind::Audio, "a");
    h.load(b);
    auto created = create_track(h.engine(), TrackKind::Audio, c.row);
    ASSERT_TRUE(created) << created.error();
    const auto& order = h.timeline().order;
    ASSERT_EQ(order.size(), 4U);
    EXPECT_EQ(order[c.index], *created) << c.row;
    EXPECT_EQ(h.track(*created).name, "A4");
    EXPECT_FALSE(h.track(*created).pinned);
  }
}

TEST(EditFrame, AddClipContentSizesGeneratedClipsAndKeepsMediaRanges) {
  HandlerHarness h;
  ProjectBuilder b;
  const auto video = b.track(TrackKind::Video, "Main");
  const auto text = b.track(TrackKind::Text, "T1");
  const auto media = b.media(1920, true, 240);
  h.load(b);
  auto one = add_clip_content(h.engine(), text, models::ClipSource::Generated{models::Generator::Text{}}, 0, 10);
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(h.start_of(*one), 10);
  EXPECT_EQ(h.length_of(*one), 1);
  auto longer = add_clip_content(h.engine(), text, models::ClipSource::Generated{models::Generator::Text{}}, 30, 20);
  ASSERT_TRUE(longer);
  EXPECT_EQ(h.length_of(*longer), 30);
  const models::ClipSource source =
      models::ClipSource::Media{media, core::TimeRange{{24, testing::kRate}, {48, testing::kRate}}};
  auto clip = add_clip_content(h.engine(), video, source, 999, 100);
  ASSERT_TRUE(clip) << clip.error();
  EXPECT_EQ(h.start_of(*clip), 100);
  EXPECT_EQ(h.length_of(*clip), 48);
  EXPECT_EQ(h.clip(*clip).content, source);
  // An overlap is the engine's refusal, as text.
  auto refused = add_clip_content(h.engine(), video, source, 0, 120);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().empty());
}

TEST(EditFrame, RemoveTrackIfEmptyKeepsMainPinnedAndOccupiedTracks) {
  HandlerHarness h;
  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto pinned = b.track(TrackKind::Audio, "A1", true);
  const auto occupied = b.track(TrackKind::Text, "T1");
  const auto empty = b.track(TrackKind::Sticker, "ST1");
  b.text(occupied, 0, 10);
  h.load(b);
  ASSERT_EQ(h.timeline().main_track(), main);
  core::log::Capture capture;
  for (auto track : {main, pinned, occupied, models::TrackId(987654321)}) {
    const models::Project before = h.project();
    remove_track_if_empty(h.engine(), track);
    EXPECT_EQ(h.project(), before) << track.value();
  }
  remove_track_if_empty(h.engine(), empty);
  EXPECT_EQ(h.timeline().track(empty), nullptr);
  EXPECT_EQ(capture.size(), 0U);
}

TEST(EditFrame, LinkGroupsComeInDisplayOrderThenByStart) {
  HandlerHarness h;
  ProjectBuilder b;
  const auto audio = b.track(TrackKind::Audio, "A1");  // audio lanes sit below the main track
  const auto main = b.track(TrackKind::Video, "Main");
  const auto media = b.media(1920, true, 1000);
  const auto v1 = b.media_clip(main, media, 100, 50);
  const auto v0 = b.media_clip(main, media, 0, 50);
  const auto a0 = b.media_clip(audio, media, 0, 50);
  const auto lone = b.media_clip(main, media, 300, 50);
  const auto other = b.media_clip(audio, media, 300, 50);
  b.link({v1, a0, v0});
  b.link({other});
  h.load(b);
  EXPECT_EQ(link_group_ids(h.engine(), v1), (std::vector{a0, v0, v1}));
  EXPECT_EQ(link_group_ids(h.engine(), a0), (std::vector{a0, v0, v1}));
  EXPECT_EQ(link_group_ids(h.engine(), lone), (std::vector{lone}));
  EXPECT_EQ(link_group_ids(h.engine(), other), (std::vector{other}));
  EXPECT_EQ(link_group_ids(h.engine(), models::ClipId(123456789)), (std::vector{models::ClipId(123456789)}));
}

TEST(EditFrame, AGroupWhoseSecondCommandFailsLeavesNoTrace) {
  HandlerHarness h;
  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto media = b.media(1920, true, 1000);
  const auto clip = b.media_clip(main, media, 0, 50);
  h.load(b);
  const models::Project before = h.project();
  {
    UndoGroup group(h.engine());
    ASSERT_TRUE(apply_edit(h.engine(), EditCommand::MoveClip{clip, main, timeline_time(h.engine(), 100)}));
    auto failed =
        apply_edit(h.engine(), EditCommand::MoveClip{clip, models::TrackId(55555555), timeline_time(h.engine(), 0)});
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    group.rollback();
  }
  EXPECT_EQ(h.project(), before);
  EXPECT_FALSE(h.engine().history().can_undo());
  {
    // Leaving the scope without a decision rolls back as well.
    UndoGroup group(h.engine());
    ASSERT_TRUE(apply_edit(h.engine(), EditCommand::MoveClip{clip, main, timeline_time(h.engine(), 100)}));
  }
  EXPECT_EQ(h.project(), before);
  {
    UndoGroup group(h.engine());
    ASSERT_TRUE(apply_edit(h.engine(), EditCommand::MoveClip{clip, main, timeline_time(h.engine(), 100)}));
    ASSERT_TRUE(apply_edit(h.engine(), EditCommand::MoveClip{clip, main, timeline_time(h.engine(), 200)}));
    group.commit();
  }
  EXPECT_EQ(h.start_of(clip), 200);
  ASSERT_TRUE(h.engine().undo());
  EXPECT_EQ(h.project(), before);
}

TEST(EditFrame, AnEditThroughTheHandleIsOneUndoStepLoggedAndPublishedOnce) {
  HandlerHarness h;
  ProjectBuilder b;
  const auto main = b.track(TrackKind::Video, "Main");
  const auto media = b.media(1920, true, 1000);
  const auto clip = b.media_clip(main, media, 0, 50);
  h.load(b);
  const models::Project before = h.project();
  WorkerHandle handle(*h.sender);
  core::log::Capture capture;
  ASSERT_TRUE(handle.send(msg::MoveClip{testing::text_of(clip), testing::text_of(main), 300, 0, false}));
  h.settle();
  EXPECT_EQ(h.start_of(clip), 300);
  ASSERT_EQ(h.published(), 1U);
  EXPECT_EQ(h.ui->projections.back().project, h.project());
  EXPECT_TRUE(h.ui->projections.back().can_undo);
  const auto lines = capture.find([](const core::log::Event& e) { return e.level >= core::log::Level::Info; });
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].message, "moved clip");
  EXPECT_EQ(lines[0].target, kTimelineOpsTarget);
  EXPECT_EQ(h.renderer->frame_count(), 1U);  // the loop renders once the queue is empty
  ASSERT_TRUE(handle.send(msg::Undo{}));
  h.settle();
  EXPECT_EQ(h.project(), before);
  EXPECT_EQ(h.published(), 2U);
}

TEST(EditFrame, UniqueInOrderKeepsTheFirstOfEach) {
  EXPECT_EQ(unique_in_order(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(unique_in_order(std::vector<int>{}), (std::vector<int>{}));
}

}  // namespace
}  // namespace velmora::worker
