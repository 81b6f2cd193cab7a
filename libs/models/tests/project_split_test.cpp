#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using core::Rational;
using core::RationalTime;
using core::TimeRange;

AnimationRef anim(std::string id) { return AnimationRef{std::move(id), 1.0F, 1.0F, 1.0F}; }

class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("cuts", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    video = track(TrackKind::Video);
    text = track(TrackKind::Text);
    stickers = track(TrackKind::Sticker);
    film = media(k24, 240, false);
    still = media(k24, 1, true);
  }

  TrackId track(TrackKind kind) {
    auto t = Track::create(kind, "");
    EXPECT_TRUE(t);
    return p.timeline.add_track(std::move(*t));
  }

  MediaId media(Rational rate, std::int64_t frames, bool image) {
    auto id = MediaId::next();
    EXPECT_TRUE(id);
    return p.add_media(MediaSource{*id, "/m/file", 1920, 1080, rate, {frames, rate}, true, image});
  }

  // A clip of `film` playing `source` from `start` on the video track.
  ClipId put(std::int64_t start, TimeRange source, MediaId of = MediaId()) {
    auto id = p.add_clip(video, of == MediaId() ? film : of, source, at(start));
    EXPECT_TRUE(id) << error_of(id);
    return id.value_or(ClipId());
  }

  ClipId put_generated(TrackId on, Generator g, TimeRange placed) {
    auto c = Clip::new_generated(std::move(g), placed);
    EXPECT_TRUE(c);
    auto id = p.timeline.add_clip(on, std::move(*c));
    EXPECT_TRUE(id) << error_of(id);
    return id.value_or(ClipId());
  }

  Clip& clip(ClipId id) { return *p.timeline.clip_mut(id); }
  TimeRange source_of(ClipId id) const {
    const Clip* c = p.clip(id);
    const ClipSource::Media* m = c == nullptr ? nullptr : c->content.media();
    return m == nullptr ? TimeRange{} : m->source;
  }

  Project p;
  TrackId video, text, stickers;
  MediaId film, still;
};

// ---- render continuity ----

TEST(SplitContinuity, RefusesCutsThatChangeRendering) {
  struct Case {
    std::string name;
    std::function<void(Clip&)> setup;
    std::int64_t duration, left;
    Rational rate;
    std::string message;  // "" when the cut is allowed
  };
  const std::string fade_in = "invalid parameter: cannot split inside a clip's fade-in";
  const std::string fade_out = "invalid parameter: cannot split inside a clip's fade-out";
  const std::string entrance = "invalid parameter: split would retime the clip's entrance animation";
  const std::string exit = "invalid parameter: split would retime the clip's exit animation";
  const auto combo = [](std::int64_t p) {
    return fmt::format("invalid parameter: cannot split a combo-animated clip away from its {}-tick phase boundary", p);
  };
  const auto with_in = [](Clip& c) { c.animation_in = anim("fade_in"); };
  const auto with_out = [](Clip& c) { c.animation_out = anim("fade_out"); };
  const auto with_combo = [](Clip& c) { c.animation_combo = anim("wobble"); };
  const Rational ntsc{30000, 1001};
  const std::vector<Case> cases = {
      {"plain", [](Clip&) {}, 100, 1, k24, ""},
      {"inside the fade-in", [](Clip& c) { c.fade_in = 10; }, 100, 9, k24, fade_in},
      {"at the fade-in's end", [](Clip& c) { c.fade_in = 10; }, 100, 10, k24, ""},
      {"inside the fade-out", [](Clip& c) { c.fade_out = 10; }, 100, 91, k24, fade_out},
      {"at the fade-out's start", [](Clip& c) { c.fade_out = 10; }, 100, 90, k24, ""},
      {"fade-in before fade-out", [](Clip& c) { c.fade_in = c.fade_out = 60; }, 100, 50, k24, fade_in},
      {"combo on the phase", with_combo, 120, 30, {30, 1}, ""},
      {"combo on the second phase", with_combo, 120, 60, {30, 1}, ""},
      {"combo on the third phase", with_combo, 120, 90, {30, 1}, ""},
      {"combo off the phase", with_combo, 120, 45, {30, 1}, combo(30)},
      {"combo skips the entrance check",
       [&](Clip& c) {
         with_combo(c);
         with_in(c);
       },
       100, 25, k25, ""},
      {"entrance too short", with_in, 100, 20, k24, entrance},
      {"entrance long enough", with_in, 100, 24, k24, ""},
      {"exit too short", with_out, 100, 80, k24, exit},
      {"exit long enough", with_out, 100, 76, k24, ""},
      {"entrance on a short clip", with_in, 20, 10, k24, entrance},
      {"ntsc entrance window is 15", with_in, 100, 29, ntsc, entrance},
      {"ntsc entrance at 30", with_in, 100, 30, ntsc, ""},
      {"ntsc combo phase is 30", with_combo, 100, 29, ntsc, combo(30)},
      {"ntsc combo at 30", with_combo, 100, 30, ntsc, ""},
      {"no rate: combo phase is unbounded", with_combo, 100, 5, {0, 1}, combo(kMax)},
      {"no rate: window is half the length", with_in, 100, 50, {0, 1}, entrance},
      {"animated sticker", [](Clip& c) { c.content = ClipSource::Generated{Generator::Sticker{"star_spin"}}; }, 100, 50,
       k24, "invalid parameter: cannot split an animated sticker without an animation-time offset"},
      {"still sticker", [](Clip& c) { c.content = ClipSource::Generated{Generator::Sticker{"heart"}}; }, 100, 50, k24,
       ""},
      {"unknown sticker", [](Clip& c) { c.content = ClipSource::Generated{Generator::Sticker{"nope"}}; }, 100, 50, k24,
       ""},
      {"lottie",
       [](Clip& c) {
         c.content = ClipSource::Generated{Generator::Lottie{"a.json", 64, 64}};
       },
       100, 50, k24, "invalid parameter: cannot split a Lottie clip without an animation-time offset"},
      {"fade before sticker",
       [](Clip& c) {
         c.content = ClipSource::Generated{Generator::Sticker{"star_spin"}};
         c.fade_in = 80;
       },
       100, 50, k24, fade_in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip(ClipId(1), ClipSource::Generated{Generator::Text{}}, span(0, c.duration));
    c.setup(clip);
    EXPECT_EQ(
        error_of(Project::validate_split_render_continuity(clip, c.left, c.duration - c.left, c.rate.num, c.rate.den)),
        c.message);
  }
}

// ---- split ----

TEST_F(SplitTest, SplitMediaClipForward) {
  const ClipId id = put(10, span(5, 90));
  const auto right = p.split_clip(id, at(40));
  ASSERT_TRUE(right) << error_of(right);
  EXPECT_NE(*right, id);
  EXPECT_EQ(p.timeline.track_of(*right), video);
  EXPECT_EQ(p.clip(id)->timeline, span(10, 30));
  EXPECT_EQ(source_of(id), span(5, 30));
  EXPECT_EQ(p.clip(*right)->timeline, span(40, 60));
  EXPECT_EQ(source_of(*right), span(35, 60));
  EXPECT_TRUE(p.timeline.track(video)->clips_abut(id, *right));
}

TEST_F(SplitTest, SplitNeedsATickStrictlyInside) {
  const ClipId a = put(10, span(0, 20));
  const Project before = p;
  EXPECT_EQ(error_of(p.split_clip(a, at(10))), kInvalidRange);
  EXPECT_EQ(error_of(p.split_clip(a, at(30))), kInvalidRange);
  EXPECT_EQ(error_of(p.split_clip(a, at(31))), kInvalidRange);
  EXPECT_EQ(p, before);
  const auto first = p.split_clip(a, at(11));
  ASSERT_TRUE(first) << error_of(first);
  EXPECT_EQ(p.clip(a)->timeline, span(10, 1));
  const auto last = p.split_clip(*first, at(29));
  ASSERT_TRUE(last) << error_of(last);
  EXPECT_EQ(p.clip(*first)->timeline, span(11, 18));
  EXPECT_EQ(p.clip(*last)->timeline, span(29, 1));
  EXPECT_EQ(source_of(*last), span(19, 1));
}

TEST_F(SplitTest, SplitRefusalsChangeNothing) {
  const ClipId plain = put(0, span(0, 40));
  const ClipId one_frame = put(50, span(0, 1));
  clip(one_frame).timeline.duration.value = 10;  // stretched, as a retimed clip would be
  const ClipId slow = put(100, span(0, 50));
  clip(slow).timeline.duration.value = 100;
  clip(slow).speed = {1, 2};
  const ClipId stalled = put(300, span(0, 40));
  clip(stalled).speed = {1, 0};  // as a hand-edited file could hold
  auto orphan = Clip::new_media(MediaId(kMax - 3), span(0, 20), span(400, 20));
  ASSERT_TRUE(orphan);
  const ClipId no_media = orphan->id;
  ASSERT_TRUE(p.timeline.add_clip(video, std::move(*orphan)));
  const ClipId spinning = put_generated(stickers, Generator::Sticker{"star_spin"}, span(0, 40));
  const ClipId lottie = put_generated(stickers, Generator::Lottie{"a.json", 8, 8}, span(50, 40));
  const ClipId ramped = put_generated(text, Generator::Text{"t", {}}, span(0, 10000));
  clip(ramped).speed_curve = Param<float>::keyframed(
      {{0, 1.0F, Easing{}, std::nullopt}, {500, 2.0F, Easing{}, std::nullopt}, {1000, 1.0F, Easing{}, std::nullopt}});
  const ClipId faded = put(500, span(0, 40));
  clip(faded).fade_in = 10;
  const ClipId gone(kMax - 9);
  // A track holding a clip at another rate, as a file could: the right part
  // could not join it, so the cut must be refused before the clip changes.
  const TrackId mixed = track(TrackKind::Text);
  const ClipId cut_here = put_generated(mixed, Generator::Text{"a", {}}, span(0, 40));
  const ClipId odd_rate = put_generated(mixed, Generator::Text{"b", {}}, span(100, 40));
  clip(odd_rate).timeline.start.rate = k25;

  struct Case {
    std::string name;
    ClipId clip;
    RationalTime cut;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown clip", gone, at(5, k25), fmt::format("unknown clip: {}", gone)},
      {"cut rate", plain, at(5, k25), fmt::format("rate mismatch: expected {}, got {}", k24.debug(), k25.debug())},
      {"at the start", plain, at(0), kInvalidRange},
      {"fade-in", faded, at(509), "invalid parameter: cannot split inside a clip's fade-in"},
      {"one-frame source", one_frame, at(55), kInvalidRange},
      {"same source frame on both sides", slow, at(103), kInvalidRange},
      {"zero speed", stalled, at(310), "invalid parameter: speed must be positive"},
      {"missing media", no_media, at(410), fmt::format("unknown media: {}", MediaId(kMax - 3))},
      {"animated sticker", spinning, at(20),
       "invalid parameter: cannot split an animated sticker without an animation-time offset"},
      {"lottie", lottie, at(60), "invalid parameter: cannot split a Lottie clip without an animation-time offset"},
      {"ramp keyframe on the cut", ramped, at(5001),
       "invalid parameter: speed-ramp keyframe is too close to the split boundary"},
      {"foreign rate on the track", cut_here, at(20),
       fmt::format("rate mismatch: expected {}, got {}", k24.debug(), k25.debug())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Project before = p;
    EXPECT_EQ(error_of(p.split_clip(c.clip, c.cut)), c.message);
    EXPECT_EQ(p, before);
  }
  // One tick later the slowed clip shows a new frame and can be cut.
  ASSERT_TRUE(p.split_clip(slow, at(104)));
  EXPECT_EQ(source_of(slow), span(0, 2));
}

TEST_F(SplitTest, SplitDividesFadesAnimationsAndLink) {
  const ClipId a = put(0, span(0, 100));
  const std::optional<LinkId> link = LinkId(77);  // any group id will do
  Clip& c = clip(a);
  c.link = *link;
  c.fade_in = 10;
  c.fade_out = 20;
  c.animation_in = anim("fade_in");
  c.animation_out = anim("fade_out");
  const Clip whole = c;

  const auto right = p.split_clip(a, at(50));
  ASSERT_TRUE(right) << error_of(right);
  const Clip& l = *p.clip(a);
  const Clip& r = *p.clip(*right);
  EXPECT_EQ(l.link, *link);
  EXPECT_FALSE(r.link);
  EXPECT_EQ(l.fade_in, 10);
  EXPECT_EQ(l.fade_out, 0);
  EXPECT_EQ(r.fade_in, 0);
  EXPECT_EQ(r.fade_out, 20);
  EXPECT_EQ(l.animation_in, whole.animation_in);
  EXPECT_FALSE(l.animation_out);
  EXPECT_FALSE(r.animation_in);
  EXPECT_EQ(r.animation_out, whole.animation_out);

  // A combo animation stays on both parts.
  const ClipId b = put(200, span(0, 96));
  clip(b).animation_combo = anim("wobble");
  const auto b_right = p.split_clip(b, at(248));
  ASSERT_TRUE(b_right) << error_of(b_right);
  EXPECT_EQ(p.clip(b)->animation_combo, anim("wobble"));
  EXPECT_EQ(p.clip(*b_right)->animation_combo, anim("wobble"));
}

TEST_F(SplitTest, SplitMovesTheRightPartsKeyframes) {
  const ClipId a = put_generated(text, Generator::Text{"hello", {}}, span(100, 100));
  Clip& c = clip(a);
  c.transform.position.set_keyframe(5, Vec2{1.0F, 2.0F}, Easing{});
  c.transform.position.set_keyframe(50, Vec2{3.0F, 4.0F}, Easing{});
  c.adjust.brightness.set_keyframe(50, 0.5F, Easing{});
  c.speed_curve = Param<float>::keyframed({{0, 1.0F, Easing{}, std::nullopt}, {1000, 3.0F, Easing{}, std::nullopt}});
  const Clip whole = c;

  const auto right = p.split_clip(a, at(120));
  ASSERT_TRUE(right) << error_of(right);
  const Clip& l = *p.clip(a);
  const Clip& r = *p.clip(*right);
  EXPECT_EQ(l.transform.position, whole.transform.position);
  EXPECT_EQ(ticks_of(r.transform.position), (std::vector<std::int64_t>{-15, 30}));
  // Look keyframes travel with the clip-relative ticks too.
  EXPECT_EQ(l.adjust.brightness, whole.adjust.brightness);
  EXPECT_EQ(ticks_of(r.adjust.brightness), (std::vector<std::int64_t>{30}));
  // Each part samples as the whole did at the same timeline tick.
  for (std::int64_t t = 100; t < 200; ++t) {
    const Clip& part = t < 120 ? l : r;
    const double rel = static_cast<double>(t - part.timeline.start.value);
    EXPECT_EQ(part.transform.position.sample_at(rel), whole.transform.position.sample_at(static_cast<double>(t - 100)));
  }
  const auto curves = split_speed_curve(whole.speed_curve, 0.2);
  ASSERT_TRUE(curves);
  EXPECT_EQ(l.speed_curve, curves->first);
  EXPECT_EQ(r.speed_curve, curves->second);
}

TEST_F(SplitTest, SplitKeepsPlaybackFrameForFrame) {
  struct Case {
    std::string name;
    Rational speed;
    bool reversed;
    std::int64_t source, length, cut;
  };
  const Case cases[] = {
      {"forward", {1, 1}, false, 100, 100, 37},     {"fast", {2, 1}, false, 100, 50, 13},
      {"slow", {1, 2}, false, 50, 100, 40},         {"reversed", {1, 1}, true, 100, 100, 40},
      {"reversed fast", {2, 1}, true, 100, 50, 21}, {"reversed slow", {1, 2}, true, 50, 100, 60},
  };
  std::int64_t start = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipId id = put(start, span(30, c.source));
    Clip& setup = clip(id);
    setup.timeline.duration.value = c.length;
    setup.speed = c.speed;
    setup.reversed = c.reversed;
    const Clip whole = setup;
    const auto right = p.split_clip(id, at(start + c.cut));
    ASSERT_TRUE(right) << error_of(right);
    const Clip& l = *p.clip(id);
    const Clip& r = *p.clip(*right);
    EXPECT_EQ(source_of(id).duration.value + source_of(*right).duration.value, c.source);
    for (std::int64_t t = start; t < start + c.length; ++t) {
      const auto expected = whole.source_time_at(at(t));
      const auto got = (t < start + c.cut ? l : r).source_time_at(at(t));
      ASSERT_TRUE(expected && got);
      EXPECT_EQ(*got, *expected) << "tick " << t;
    }
    start += c.length + 10;
  }
}

TEST_F(SplitTest, SplitReversedClipTakesTheSourceEndFirst) {
  const ClipId a = put(0, span(0, 100));
  clip(a).reversed = true;
  const auto right = p.split_clip(a, at(40));
  ASSERT_TRUE(right) << error_of(right);
  EXPECT_EQ(source_of(a), span(60, 40));
  EXPECT_EQ(source_of(*right), span(0, 60));
}

TEST_F(SplitTest, SplitFreezeFrameKeepsItsFrameInBothParts) {
  const ClipId a = put(0, span(17, 1));
  clip(a).freeze_frame = true;
  clip(a).timeline.duration.value = 48;
  const auto right = p.split_clip(a, at(20));
  ASSERT_TRUE(right) << error_of(right);
  EXPECT_EQ(source_of(a), span(17, 1));
  EXPECT_EQ(source_of(*right), span(17, 1));
  EXPECT_EQ(p.clip(*right)->timeline, span(20, 28));
  EXPECT_TRUE(p.clip(*right)->freeze_frame);
}

TEST_F(SplitTest, SplitStillStickerAndLeaveTransitionsAlone) {
  const ClipId a = put_generated(stickers, Generator::Sticker{"heart"}, span(0, 40));
  const ClipId b = put_generated(stickers, Generator::Sticker{"heart"}, span(40, 40));
  p.timeline.track_mut(stickers)->upsert_transition(Transition::make(a, b, "crossfade", 4));
  const auto right = p.split_clip(a, at(10));
  ASSERT_TRUE(right) << error_of(right);
  const Track& t = *p.timeline.track(stickers);
  EXPECT_EQ(t.clips.size(), 3U);
  ASSERT_EQ(t.transitions.size(), 1U);
  EXPECT_EQ(t.transitions[0].left, a);
  EXPECT_FALSE(t.clips_abut(a, b));
}

// ---- trim ----

TEST_F(SplitTest, TrimRefusalsChangeNothing) {
  const ClipId a = put(0, span(220, 20));  // ends on the media's last frame
  put(30, span(0, 10));
  const ClipId first_frames = put(150, span(0, 10));
  const ClipId stalled = put(100, span(0, 20));
  clip(stalled).speed = {0, 1};  // as a hand-edited file could hold
  auto orphan = Clip::new_media(MediaId(kMax - 5), span(0, 20), span(200, 20));
  ASSERT_TRUE(orphan);
  const ClipId no_media = orphan->id;
  ASSERT_TRUE(p.timeline.add_clip(video, std::move(*orphan)));
  const ClipId gone(kMax - 7);

  struct Case {
    std::string name;
    ClipId clip;
    TimeRange range;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"zero length before the lookup", gone, span(0, 0), kInvalidRange},
      {"negative length", a, span(0, -5), kInvalidRange},
      {"unknown clip", gone, span(0, 5, k25), fmt::format("unknown clip: {}", gone)},
      {"range rate", a, span(0, 5, k25), fmt::format("rate mismatch: expected {}, got {}", k24.debug(), k25.debug())},
      {"duration rate", a, TimeRange{{0, k24}, {5, k25}},
       fmt::format("rate mismatch: expected {}, got {}", k24.debug(), k25.debug())},
      {"before the timeline's start", a, span(-10, 30), kInvalidRange},
      {"into the neighbour", a, span(0, 31), fmt::format("clip overlaps an existing clip on {}", video)},
      {"past the media's end", a, span(0, 21), kOutOfBounds},
      {"before the media's start", first_frames, span(149, 11), kOutOfBounds},
      {"zero speed", stalled, span(100, 10), "invalid parameter: speed must be positive"},
      {"missing media", no_media, span(200, 10), fmt::format("unknown media: {}", MediaId(kMax - 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Project before = p;
    EXPECT_EQ(error_of(p.trim_clip(c.clip, c.range)), c.message);
    EXPECT_EQ(p, before);
  }
  // Starting on the neighbour's end (half-open ranges) is fine; a tick
  // earlier is not.
  const ClipId d = put(45, span(50, 20));
  ASSERT_TRUE(p.trim_clip(d, span(40, 25)));
  EXPECT_EQ(source_of(d), span(45, 25));
  EXPECT_EQ(error_of(p.trim_clip(d, span(39, 26))), fmt::format("clip overlaps an existing clip on {}", video));
}

TEST_F(SplitTest, TrimMovesTheSourceWithTheEdges) {
  struct Case {
    std::string name;
    Rational speed;
    bool reversed;
    TimeRange source, placed, trimmed, expected;
  };
  const std::vector<Case> cases = {
      {"end earlier", {1, 1}, false, span(20, 100), span(0, 100), span(0, 60), span(20, 60)},
      {"start later", {1, 1}, false, span(20, 100), span(0, 100), span(10, 90), span(30, 90)},
      {"start earlier", {1, 1}, false, span(20, 100), span(10, 100), span(0, 110), span(10, 110)},
      {"fast start later", {2, 1}, false, span(20, 100), span(0, 50), span(10, 40), span(40, 80)},
      {"slow", {1, 2}, false, span(20, 50), span(0, 100), span(10, 51), span(25, 25)},
      {"reversed start later", {1, 1}, true, span(0, 100), span(0, 100), span(10, 90), span(0, 90)},
      {"reversed end earlier", {1, 1}, true, span(0, 100), span(0, 100), span(0, 90), span(10, 90)},
  };
  std::int64_t at_tick = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipId id = put(at_tick + c.placed.start.value, c.source);
    Clip& setup = clip(id);
    setup.timeline.duration.value = c.placed.duration.value;
    setup.speed = c.speed;
    setup.reversed = c.reversed;
    const TimeRange range{{at_tick + c.trimmed.start.value, k24}, c.trimmed.duration};
    ASSERT_TRUE(p.trim_clip(id, range)) << error_of(p.trim_clip(id, range));
    EXPECT_EQ(p.clip(id)->timeline, range);
    EXPECT_EQ(source_of(id), c.expected);
    at_tick += 1000;
  }
}

TEST_F(SplitTest, TrimConvertsBetweenRates) {
  const MediaId pal = media(k25, 500, false);
  const ClipId id = put(0, span(0, 50, k25), pal);
  ASSERT_EQ(p.clip(id)->timeline, span(0, 48));
  ASSERT_TRUE(p.trim_clip(id, span(24, 24)));
  EXPECT_EQ(source_of(id), span(25, 25, k25));
  // 30 fps media on the 24 fps timeline: a start 30 ticks later is 37.5
  // source frames in; the end stays on the media's last frame.
  const MediaId ntsc = media(Rational{30, 1}, 300, false);
  const ClipId whole = put(1000, span(0, 300, Rational{30, 1}), ntsc);
  ASSERT_EQ(p.clip(whole)->timeline, span(1000, 240));
  ASSERT_TRUE(p.trim_clip(whole, span(1030, 210))) << error_of(p.trim_clip(whole, span(1030, 210)));
  EXPECT_EQ(source_of(whole), span(38, 262, Rational{30, 1}));
}

TEST_F(SplitTest, TrimImagesAndFreezeFrames) {
  // An image clamps its source at 0 instead of refusing.
  const ClipId img = put(10, span(5, 20), still);
  ASSERT_TRUE(p.trim_clip(img, span(0, 300)));
  EXPECT_EQ(source_of(img), span(0, 300));
  // A freeze frame keeps its one frame whatever the range.
  const ClipId frozen = put(400, span(17, 1));
  clip(frozen).freeze_frame = true;
  clip(frozen).speed = {0, 0};  // never read for a frozen frame
  ASSERT_TRUE(p.trim_clip(frozen, span(350, 100)));
  EXPECT_EQ(source_of(frozen), span(17, 1));
  EXPECT_EQ(p.clip(frozen)->timeline, span(350, 100));
}

TEST_F(SplitTest, TrimLeavesEverythingElseAlone) {
  const ClipId a = put_generated(text, Generator::Text{"hi", {}}, span(10, 100));
  Clip& c = clip(a);
  c.fade_in = 5;
  c.fade_out = 5;
  c.animation_in = anim("fade_in");
  c.transform.opacity.set_keyframe(40, 0.5F, Easing{});
  c.speed_curve = Param<float>::keyframed({{0, 1.0F, Easing{}, std::nullopt}, {1000, 2.0F, Easing{}, std::nullopt}});
  Clip expected = c;
  ASSERT_TRUE(p.trim_clip(a, span(0, 50)));
  expected.timeline = span(0, 50);
  EXPECT_EQ(*p.clip(a), expected);
}

}  // namespace
}  // namespace velmora::models
