#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using core::Rational;
using core::RationalTime;
using core::TimeRange;

// The content of a clip the test built itself; throws on the other kind.
ClipSource::Media& media_of(Clip& c) { return std::get<ClipSource::Media>(c.content.value); }
const ClipSource::Media& media_of(const Clip& c) { return std::get<ClipSource::Media>(c.content.value); }

// Ids from the process counter, as a project hands them out, so that the
// fresh ids of derived clips cannot collide with them.
ClipId fresh_id() { return ClipId::next().value(); }

// A media clip at timeline ticks 100..110 (30/1) playing source ticks 50..70 (24/1).
Clip media_clip() { return Clip(fresh_id(), ClipSource::Media{MediaId(7), span(50, 20, k24)}, span(100, 10, k30)); }

Clip text_clip() {
  return Clip(fresh_id(), ClipSource::Generated{Generator(Generator::Text{"hello", TextStyle{}})}, span(100, 10, k30));
}

TEST(Clip, NewMediaClipHoldsTheDefaults) {
  auto made = Clip::new_media(MediaId(7), span(50, 20, k24), span(100, 10, k30));
  ASSERT_TRUE(made) << error_of(made);
  const Clip& c = *made;
  ASSERT_TRUE(c.is_media());
  EXPECT_EQ(media_of(c).media, MediaId(7));
  EXPECT_EQ(media_of(c).source, span(50, 20, k24));
  EXPECT_EQ(c.timeline, span(100, 10, k30));
  EXPECT_FALSE(c.freeze_frame);
  EXPECT_FALSE(c.link);
  EXPECT_EQ(c.transform.sample(0), ClipTransform{});
  EXPECT_EQ(c.transform.anchor_point, Param<Vec2>::constant({0.5F, 0.5F}));
  EXPECT_TRUE(c.transform.position.is_constant() && c.transform.scale.is_constant() &&
              c.transform.rotation.is_constant() && c.transform.opacity.is_constant());
  EXPECT_EQ(c.blend_mode, BlendMode::Normal);
  EXPECT_EQ(c.motion_blur, (MotionBlur{false, 180.0F, 8}));
  EXPECT_EQ(c.styles, LayerStyles{});
  EXPECT_EQ(c.speed, (Rational{1, 1}));
  EXPECT_FALSE(c.reversed);
  EXPECT_EQ(c.speed_curve, Param<float>::constant(1.0F));
  EXPECT_TRUE(c.preserve_pitch);
  EXPECT_EQ(c.volume, Param<float>::constant(1.0F));
  EXPECT_EQ(c.pan, Param<float>::constant(0.0F));
  EXPECT_EQ(c.fade_in, 0);
  EXPECT_EQ(c.fade_out, 0);
  EXPECT_FALSE(c.denoise);
  EXPECT_EQ(c.crop, Param<CropRect>::constant(CropRect{0.0F, 0.0F, 1.0F, 1.0F}));
  EXPECT_FALSE(c.flip_h || c.flip_v || c.text_editable);
  EXPECT_TRUE(c.effects.empty());
  EXPECT_TRUE(c.beats.empty());
  EXPECT_FALSE(c.mask || c.chroma_key || c.stabilize || c.filter || c.lut || c.animation_in || c.animation_out ||
               c.animation_combo || c.audio_role || c.replaceable);
  EXPECT_TRUE(c.adjust.is_neutral());

  // Each new clip draws its own id.
  auto other = Clip::new_generated(Generator(Generator::Effect{}), span(0, 5, k30));
  ASSERT_TRUE(other) << error_of(other);
  EXPECT_NE(other->id, c.id);
  EXPECT_EQ(other->content, ClipSource(ClipSource::Generated{Generator::Effect{}}));
  EXPECT_FALSE(other->is_media());
}

TEST(Clip, CopyIsDeep) {
  Clip original = text_clip();
  original.volume = keyed<float>({{0, 1.0F}, {5, 0.5F}});
  original.effects.push_back(EffectInstance::make("gaussian_blur"));
  original.mask = Mask(MaskKind::Circle);
  original.replaceable = Replaceable{3, SlotMedia::VideoOnly, "Intro"};
  const Clip before = original;

  Clip copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_EQ(copy.id, original.id);
  copy.volume.set_keyframe(5, 2.0F, Easing::ease_in());
  copy.effects.push_back(EffectInstance::make("vignette"));
  copy.effects.front().params["radius"] = Param<float>::constant(3.0F);
  copy.mask->feather.set_keyframe(1, 0.5F, Easing::linear());
  copy.replaceable->label = "Outro";
  text_of(copy).content = "changed";

  EXPECT_EQ(original, before);
  EXPECT_EQ(original.effects.size(), 1U);
  EXPECT_NE(copy, original);
}

TEST(ClipEnums, IdsAndNames) {
  struct RoleRow {
    AudioRole role;
    const char* id;
    const char* name;
  };
  const RoleRow roles[] = {{AudioRole::Music, "music", "Music"},
                           {AudioRole::Sfx, "sfx", "Sfx"},
                           {AudioRole::Voiceover, "voiceover", "Voiceover"},
                           {AudioRole::Extracted, "extracted", "Extracted"}};
  for (std::size_t i = 0; i < std::size(roles); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(roles[i].role), i);
    EXPECT_EQ(audio_role_id(roles[i].role), roles[i].id);
    EXPECT_EQ(debug_name(roles[i].role), roles[i].name);
    EXPECT_EQ(audio_role_from_id(roles[i].id), roles[i].role);
  }
  struct LevelRow {
    StabilizeLevel level;
    const char* id;
    const char* name;
  };
  const LevelRow levels[] = {{StabilizeLevel::Recommended, "recommended", "Recommended"},
                             {StabilizeLevel::Smooth, "smooth", "Smooth"},
                             {StabilizeLevel::MaxSmooth, "max_smooth", "MaxSmooth"}};
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(levels[i].level), i);
    EXPECT_EQ(stabilize_level_id(levels[i].level), levels[i].id);
    EXPECT_EQ(debug_name(levels[i].level), levels[i].name);
    EXPECT_EQ(stabilize_level_from_id(levels[i].id), levels[i].level);
  }
  for (const char* miss : {"Music", "music ", "", "MaxSmooth", "max-smooth"}) {
    EXPECT_FALSE(audio_role_from_id(miss)) << miss;
    EXPECT_FALSE(stabilize_level_from_id(miss)) << miss;
  }
}

TEST(Replaceable, SlotMedia) {
  const Replaceable plain{4};
  EXPECT_EQ(plain.accepts, SlotMedia::Any);
  EXPECT_FALSE(plain.label);
  EXPECT_EQ(plain.debug(), "Replaceable { order: 4, accepts: Any, label: None }");
  EXPECT_EQ((Replaceable{2, SlotMedia::ImageOnly, "Intro"}).debug(),
            "Replaceable { order: 2, accepts: ImageOnly, label: Some(\"Intro\") }");

  struct Row {
    SlotMedia accepts;
    bool video, audio, image;
  };
  const Row rows[] = {{SlotMedia::Any, true, false, true},
                      {SlotMedia::VideoOnly, true, false, false},
                      {SlotMedia::ImageOnly, false, false, true},
                      {SlotMedia::AudioOnly, false, true, false}};
  for (const Row& r : rows) {
    const Replaceable slot{0, r.accepts};
    EXPECT_EQ(slot.accepts_media(MediaKind::Video), r.video);
    EXPECT_EQ(slot.accepts_media(MediaKind::Audio), r.audio);
    EXPECT_EQ(slot.accepts_media(MediaKind::Image), r.image);
    EXPECT_EQ(slot.check_media(ClipId(9), MediaKind::Video).has_value(), r.video);
  }
  EXPECT_EQ(error_of(plain.check_media(ClipId(12), MediaKind::Audio)),
            "template slot ClipId#12 accepts Any but Audio media was supplied");
  EXPECT_EQ(error_of((Replaceable{0, SlotMedia::AudioOnly}).check_media(ClipId(3), MediaKind::Image)),
            "template slot ClipId#3 accepts AudioOnly but Image media was supplied");
}

TEST(ClipSource, TrackAcceptsContent) {
  const ClipSource media = ClipSource::Media{MediaId(1), span(0, 10, k24)};
  auto gen = [](Generator g) { return ClipSource(ClipSource::Generated{std::move(g)}); };
  const ClipSource text = gen(Generator::Text{});
  const ClipSource solid = gen(Generator::SolidColor{});
  const ClipSource shape = gen(Generator::Shape{});
  const ClipSource sticker = gen(Generator::Sticker{});
  const ClipSource lottie = gen(Generator::Lottie{});
  const ClipSource effect = gen(Generator::Effect{});
  const ClipSource filter = gen(Generator::Filter{});
  const ClipSource adjustment = gen(Generator::Adjustment{});
  const std::vector<const ClipSource*> all = {&media,  &text,   &solid,  &shape,     &sticker,
                                              &lottie, &effect, &filter, &adjustment};

  struct Row {
    TrackKind track;
    std::vector<const ClipSource*> accepted;
  };
  const Row rows[] = {{TrackKind::Video, {&media}},
                      {TrackKind::Audio, {&media}},
                      {TrackKind::Text, {&text}},
                      {TrackKind::Sticker, {&solid, &shape, &sticker, &lottie}},
                      {TrackKind::Effect, {&effect}},
                      {TrackKind::Filter, {&filter}},
                      {TrackKind::Adjustment, {&adjustment}}};
  for (const Row& r : rows) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      const bool expected = std::ranges::find(r.accepted, all[i]) != r.accepted.end();
      EXPECT_EQ(accepts_content(r.track, *all[i]), expected) << debug_name(r.track) << " content #" << i;
    }
  }
}

TEST(FrozenFrame, ChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(Clip&, RationalTime&, TimeRange&)> edit;
    std::string expected;
  };
  const Case cases[] = {
      {"last source tick", [](Clip&, RationalTime& at, TimeRange&) { at.value = 69; }, ""},
      {"first source tick", [](Clip&, RationalTime& at, TimeRange&) { at.value = 50; }, ""},
      {"generated clip, checked before everything",
       [](Clip& c, RationalTime& at, TimeRange&) {
         c = text_clip();
         at.rate = k30;
       },
       "invalid parameter: freeze frame requires a media-backed clip"},
      {"already frozen, before rates",
       [](Clip& c, RationalTime& at, TimeRange&) {
         c.freeze_frame = true;
         at.rate = k30;
       },
       "invalid parameter: clip is already a freeze frame"},
      {"rate of at",
       [](Clip&, RationalTime& at, TimeRange& r) {
         at.rate = k30;
         r.duration.value = 0;
       },
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
      {"rate of the range start",
       [](Clip&, RationalTime&, TimeRange& r) {
         r.start.rate = Rational{60, 2};
       },
       "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 60, den: 2 }"},
      {"rate of the range duration", [](Clip&, RationalTime&, TimeRange& r) { r.duration.rate = k24; },
       "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 24, den: 1 }"},
      {"source end of mixed rates",
       [](Clip& c, RationalTime&, TimeRange&) {
         media_of(c).source.duration.rate = Rational{25, 1};
       },
       "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 24, den: 1 }"},
      {"source end overflows",
       [](Clip& c, RationalTime& at, TimeRange&) {
         media_of(c).source.start.value = kMax - 5;
         at.value = kMax - 1;
       },
       "time arithmetic overflow"},
      {"at is the source end", [](Clip&, RationalTime& at, TimeRange&) { at.value = 70; },
       "invalid time range (negative or zero duration where positive required)"},
      {"at before the source", [](Clip&, RationalTime& at, TimeRange&) { at.value = 49; },
       "invalid time range (negative or zero duration where positive required)"},
      {"empty range", [](Clip&, RationalTime&, TimeRange& r) { r.duration.value = 0; },
       "invalid time range (negative or zero duration where positive required)"},
      {"negative range", [](Clip&, RationalTime&, TimeRange& r) { r.duration.value = -3; },
       "invalid time range (negative or zero duration where positive required)"},
      {"source rate not usable",
       [](Clip& c, RationalTime& at, TimeRange&) {
         media_of(c).source = span(50, 20, Rational{0, 1});
         at.rate = Rational{0, 1};
       },
       "invalid time range (negative or zero duration where positive required)"},
      {"timeline rate not usable, before the range end",
       [](Clip& c, RationalTime&, TimeRange& r) {
         c.timeline = span(100, 10, Rational{30, 0});
         r = span(kMax, 10, Rational{30, 0});
       },
       "invalid time range (negative or zero duration where positive required)"},
      {"range end overflows", [](Clip&, RationalTime&, TimeRange& r) { r.start.value = kMax; },
       "time arithmetic overflow"},
  };
  for (const Case& c : cases) {
    Clip clip = media_clip();
    RationalTime at{60, k24};
    TimeRange r = span(200, 1, k30);
    c.edit(clip, at, r);
    const Clip before = clip;
    const auto frozen = clip.frozen_frame(at, r);
    EXPECT_EQ(error_of(frozen), c.expected) << c.what;
    EXPECT_EQ(clip, before) << c.what;
    if (frozen) {
      EXPECT_EQ(media_of(*frozen).source, (TimeRange{at, RationalTime{1, k24}})) << c.what;
    }
  }
}

TEST(FrozenFrame, BuildsAHeldClip) {
  Clip c = media_clip();
  c.link = LinkId(5);
  c.transform.position = keyed<Vec2>({{0, {0.0F, 0.0F}}, {10, {1.0F, -1.0F}}});
  c.transform.opacity = keyed<float>({{0, 0.0F}, {10, 1.0F}});
  c.crop = keyed<CropRect>({{0, {0.0F, 0.0F, 1.0F, 1.0F}}, {10, {0.2F, 0.2F, 0.6F, 0.6F}}});
  EffectInstance overlay = EffectInstance::make("color_overlay");
  overlay.params["amount"] = keyed<float>({{0, 0.0F}, {10, 1.0F}});
  overlay.color_params["color"] = keyed<Rgba>({{0, {0, 0, 0, 255}}, {10, {255, 255, 255, 255}}});
  overlay.vec2_params["offset"] = keyed<Vec2>({{0, {0.0F, 0.0F}}, {10, {1.0F, 1.0F}}});
  c.effects.push_back(overlay);
  c.speed = Rational{2, 1};
  c.reversed = true;
  c.speed_curve = keyed<float>({{0, 0.5F}, {1000, 2.0F}});
  c.preserve_pitch = false;
  c.volume = keyed<float>({{0, 0.0F}, {10, 2.0F}});
  c.pan = Param<float>::constant(-0.5F);
  c.fade_in = 2;
  c.fade_out = 3;
  c.denoise = true;
  c.beats = {52, 60};
  c.audio_role = AudioRole::Music;
  c.animation_in = AnimationRef{"fade_in"};
  c.animation_out = AnimationRef{"fade_out"};
  c.animation_combo = AnimationRef{"wobble"};
  c.replaceable = Replaceable{1};
  c.text_editable = true;
  // Kept as they are, keyframes included.
  c.blend_mode = BlendMode::Screen;
  c.motion_blur.enabled = true;
  c.styles.outline = LayerOutline{Param<Rgba>::constant({1, 2, 3, 4}), keyed<float>({{0, 1.0F}, {9, 4.0F}})};
  c.flip_h = true;
  c.mask = Mask(MaskKind::Circle);
  c.mask->feather = keyed<float>({{0, 0.0F}, {9, 1.0F}});
  c.chroma_key = ChromaKey({0, 255, 0});
  c.stabilize = StabilizeLevel::Smooth;
  c.filter = Filter{"vivid"};
  c.lut = Lut{"/looks/a.cube"};
  c.adjust.brightness = keyed<float>({{0, -1.0F}, {9, 1.0F}});

  // The timeline starts at 100: a range starting at 105 holds clip tick 5.
  auto frozen = c.frozen_frame(RationalTime{55, k24}, span(105, 40, k30));
  ASSERT_TRUE(frozen) << error_of(frozen);
  const Clip& f = *frozen;
  EXPECT_NE(f.id, c.id);
  EXPECT_EQ(media_of(f).media, MediaId(7));
  EXPECT_EQ(media_of(f).source, span(55, 1, k24));
  EXPECT_EQ(f.timeline, span(105, 40, k30));
  EXPECT_TRUE(f.freeze_frame);
  EXPECT_FALSE(f.link);
  EXPECT_EQ(f.transform.position, Param<Vec2>::constant({0.5F, -0.5F}));
  EXPECT_EQ(f.transform.opacity, Param<float>::constant(0.5F));
  EXPECT_EQ(f.transform.anchor_point, Param<Vec2>::constant({0.5F, 0.5F}));
  EXPECT_EQ(f.crop, Param<CropRect>::constant(c.crop.sample(5)));
  ASSERT_EQ(f.effects.size(), 1U);
  EXPECT_EQ(f.effects[0].params.at("amount"), Param<float>::constant(0.5F));
  EXPECT_EQ(f.effects[0].color_params, overlay.color_params);
  EXPECT_EQ(f.effects[0].vec2_params, overlay.vec2_params);
  EXPECT_EQ(f.speed, (Rational{1, 1}));
  EXPECT_FALSE(f.reversed);
  EXPECT_EQ(f.speed_curve, Param<float>::constant(1.0F));
  EXPECT_TRUE(f.preserve_pitch);
  EXPECT_EQ(f.volume, Param<float>::constant(1.0F));
  EXPECT_EQ(f.pan, Param<float>::constant(0.0F));
  EXPECT_FALSE(f.denoise);
  EXPECT_TRUE(f.beats.empty());
  EXPECT_EQ(f.fade_in, 0);
  EXPECT_EQ(f.fade_out, 0);
  EXPECT_FALSE(f.audio_role || f.animation_in || f.animation_out || f.animation_combo || f.replaceable);
  EXPECT_FALSE(f.text_editable);
  EXPECT_EQ(f.blend_mode, c.blend_mode);
  EXPECT_EQ(f.motion_blur, c.motion_blur);
  EXPECT_EQ(f.styles, c.styles);
  EXPECT_EQ(f.flip_h, c.flip_h);
  EXPECT_EQ(f.flip_v, c.flip_v);
  EXPECT_EQ(f.mask, c.mask);
  EXPECT_EQ(f.chroma_key, c.chroma_key);
  EXPECT_EQ(f.stabilize, c.stabilize);
  EXPECT_EQ(f.filter, c.filter);
  EXPECT_EQ(f.lut, c.lut);
  EXPECT_EQ(f.adjust, c.adjust);

  // The sampling tick is clamped to the clip's frames.
  struct Row {
    std::int64_t range_start;
    float opacity;
  };
  for (const Row& r : {Row{0, 0.0F}, Row{kMin, 0.0F}, Row{300, 0.9F}, Row{kMax - 1, 0.9F}}) {
    auto held = c.frozen_frame(RationalTime{55, k24}, span(r.range_start, 1, k30));
    ASSERT_TRUE(held) << error_of(held);
    EXPECT_EQ(held->transform.opacity, Param<float>::constant(r.opacity)) << r.range_start;
  }
}

TEST(ExtractedAudioCompanion, CopiesRetimingAndAudioOnly) {
  Clip c = media_clip();
  c.reversed = true;
  c.speed = Rational{2, 1};
  c.speed_curve = keyed<float>({{0, 0.5F}, {1000, 2.0F}});
  c.preserve_pitch = false;
  c.volume = keyed<float>({{0, 0.5F}, {9, 1.5F}});
  c.pan = Param<float>::constant(0.25F);
  c.fade_in = 2;
  c.fade_out = 4;
  c.denoise = true;
  c.beats = {51, 66};
  c.link = LinkId(3);
  c.effects.push_back(EffectInstance::make("glitch"));
  c.crop = Param<CropRect>::constant({0.1F, 0.1F, 0.5F, 0.5F});
  c.transform.rotation = Param<float>::constant(45.0F);
  c.flip_v = true;
  c.blend_mode = BlendMode::Multiply;
  c.adjust.contrast = Param<float>::constant(0.5F);
  c.stabilize = StabilizeLevel::Recommended;
  c.replaceable = Replaceable{};

  auto made = c.extracted_audio_companion();
  ASSERT_TRUE(made) << error_of(made);
  Clip expected(made->id, ClipSource::Media{MediaId(7), span(50, 20, k24)}, span(100, 10, k30));
  expected.audio_role = AudioRole::Extracted;
  expected.speed = Rational{2, 1};
  expected.reversed = true;
  expected.speed_curve = c.speed_curve;
  expected.preserve_pitch = false;
  expected.volume = c.volume;
  expected.pan = c.pan;
  expected.fade_in = 2;
  expected.fade_out = 4;
  expected.denoise = true;
  expected.beats = c.beats;
  EXPECT_EQ(*made, expected);
  EXPECT_NE(made->id, c.id);

  EXPECT_EQ(error_of(text_clip().extracted_audio_companion()),
            "invalid parameter: audio extraction requires a media-backed clip");
  c.freeze_frame = true;
  EXPECT_EQ(error_of(c.extracted_audio_companion()), "invalid parameter: freeze-frame clips are silent");
}

TEST(BeatTimelineTicks, MapsSourceBeatsOntoTheClip) {
  struct Case {
    const char* what;
    std::function<void(Clip&)> edit;
    std::vector<std::int64_t> expected;
  };
  // Source 50..70 over timeline 100..110: two source ticks per timeline tick.
  const Case cases[] = {
      {"forward",
       [](Clip& c) {
         c.beats = {50, 55, 69, 70, 49};
       },
       {100, 103, 110}},
      // (1 - 19/20) x 10 is a hair above 0.5 in binary, so the last beat rounds up.
      {"reversed",
       [](Clip& c) {
         c.beats = {50, 55, 69, 70};
         c.reversed = true;
       },
       {101, 108, 110}},
      {"stored out of order",
       [](Clip& c) {
         c.beats = {68, 52, 60};
       },
       {101, 105, 109}},
      {"no beats", [](Clip&) {}, {}},
      {"empty source",
       [](Clip& c) {
         c.beats = {50};
         media_of(c).source.duration.value = 0;
       },
       {}},
      {"negative source",
       [](Clip& c) {
         c.beats = {50};
         media_of(c).source.duration.value = -4;
       },
       {}},
      {"generated",
       [](Clip& c) {
         c = text_clip();
         c.beats = {50};
       },
       {}},
      {"source past the i64 range keeps its beats",
       [](Clip& c) {
         media_of(c).source = span(kMax - 10, 20, k24);
         c.beats = {kMax - 10, kMax};
       },
       {100, 105}},
      {"beat below a source reaching under the i64 range is dropped",
       [](Clip& c) {
         media_of(c).source = span(kMax - 10, 20, k24);
         c.beats = {kMin};
       },
       {}},
      {"timeline end saturates",
       [](Clip& c) {
         c.timeline = span(kMax - 2, 10, k30);
         c.beats = {50, 69};
       },
       {kMax - 2, kMax}},
  };
  for (const Case& c : cases) {
    Clip clip = media_clip();
    c.edit(clip);
    EXPECT_EQ(clip.beat_timeline_ticks(), c.expected) << c.what;
  }
}

TEST(ShiftTimelineParams, MovesClipRelativeKeyframes) {
  Clip c = media_clip();
  c.adjust.brightness = keyed<float>({{40, 0.1F}, {60, 0.2F}});
  c.mask = Mask(MaskKind::Rectangle);
  c.mask->feather = keyed<float>({{50, 0.5F}});
  c.speed_curve = keyed<float>({{0, 1.0F}, {500, 2.0F}, {1000, 1.0F}});
  c.transform.rotation = keyed<float>({{35, 0.0F}});
  c.volume = keyed<float>({{31, 1.0F}});
  c.pan = keyed<float>({{32, 0.0F}});
  c.crop = keyed<CropRect>({{33, CropRect{}}});
  c.effects.push_back(EffectInstance::make("gaussian_blur"));
  c.effects.back().params["radius"] = keyed<float>({{34, 2.0F}});
  c.filter = Filter{"vivid", keyed<float>({{36, 0.5F}})};
  c.lut = Lut{"/a.cube", keyed<float>({{37, 0.5F}})};
  c.chroma_key = ChromaKey({0, 255, 0});
  c.chroma_key->shadow = keyed<float>({{38, 0.5F}});
  c.styles.glow = LayerGlow{Param<Rgba>::constant({}), keyed<float>({{39, 1.0F}}), Param<float>::constant(1.0F)};

  ASSERT_TRUE(c.shift_timeline_params(-30));
  EXPECT_EQ(ticks_of(c.adjust.brightness), (std::vector<std::int64_t>{10, 30}));
  EXPECT_EQ(ticks_of(c.mask->feather), std::vector<std::int64_t>{20});
  EXPECT_EQ(ticks_of(c.speed_curve), (std::vector<std::int64_t>{0, 500, 1000}));
  EXPECT_EQ(ticks_of(c.transform.rotation), std::vector<std::int64_t>{5});
  EXPECT_EQ(ticks_of(c.volume), std::vector<std::int64_t>{1});
  EXPECT_EQ(ticks_of(c.pan), std::vector<std::int64_t>{2});
  EXPECT_EQ(c.crop, keyed<CropRect>({{3, CropRect{}}}));
  EXPECT_EQ(ticks_of(c.effects[0].params.at("radius")), std::vector<std::int64_t>{4});
  EXPECT_EQ(ticks_of(c.filter->intensity), std::vector<std::int64_t>{6});
  EXPECT_EQ(ticks_of(c.lut->intensity), std::vector<std::int64_t>{7});
  EXPECT_EQ(ticks_of(c.chroma_key->shadow), std::vector<std::int64_t>{8});
  EXPECT_EQ(ticks_of(c.styles.glow->radius), std::vector<std::int64_t>{9});

  Clip t = text_clip();
  text_of(t).style.size = keyed<float>({{40, 90.0F}});
  ASSERT_TRUE(t.shift_timeline_params(-30));
  EXPECT_EQ(ticks_of(text_of(t).style.size), std::vector<std::int64_t>{10});
}

TEST(ShiftTimelineParams, OverflowMovesNothing) {
  // Each case puts the overflowing keyframe in a different place, after
  // keyframes that would have moved.
  const std::function<void(Clip&)> late_overflows[] = {
      [](Clip& c) {
        c.volume = keyed<float>({{kMin + 3, 1.0F}});
      },
      [](Clip& c) {
        c.lut = Lut{"/a.cube", keyed<float>({{kMin + 3, 0.5F}})};
      },
      [](Clip& c) {
        c.styles.background =
            LayerBackground{Param<Rgba>::constant({}), keyed<float>({{kMin, 1.0F}}), Param<float>::constant(0.0F)};
      },
      [](Clip& c) {
        c = text_clip();
        c.transform.opacity = keyed<float>({{40, 1.0F}});
        text_of(c).style.size = keyed<float>({{kMin + 1, 90.0F}});
      },
  };
  for (std::size_t i = 0; i < std::size(late_overflows); ++i) {
    Clip c = media_clip();
    c.transform.position = keyed<Vec2>({{40, {0.0F, 0.0F}}});
    c.adjust.brightness = keyed<float>({{40, 0.1F}});
    late_overflows[i](c);
    const Clip before = c;
    EXPECT_EQ(error_of(c.shift_timeline_params(-30)), "time arithmetic overflow") << i;
    EXPECT_EQ(c, before) << i;
  }
}

TEST(AnimationTick, ClampsToTheClip) {
  struct Case {
    std::int64_t start, duration, t, expected;
  };
  const Case cases[] = {
      {100, 10, 99, 0},    {100, 10, 100, 0},   {100, 10, 105, 5}, {100, 10, 109, 9},
      {100, 10, 500, 9},   {100, 0, 105, 0},    {100, -5, 105, 0}, {100, 10, kMin, 0},
      {kMin, 10, kMax, 9}, {kMax, 10, kMin, 0}, {0, kMin, 5, 0},   {-50, kMax, kMax, kMax - 1},
  };
  for (const Case& c : cases) {
    Clip clip = media_clip();
    clip.timeline = span(c.start, c.duration, k30);
    EXPECT_EQ(clip.animation_tick(c.t), c.expected) << c.start << " " << c.duration << " " << c.t;
  }

  struct FCase {
    std::int64_t start, duration;
    double t, expected;
  };
  const FCase fcases[] = {{100, 10, 99.5, 0.0},
                          {100, 10, 104.25, 4.25},
                          {100, 10, 109.5, 9.0},
                          {100, 0, 104.0, 0.0},
                          {100, 10, std::nan(""), 0.0},
                          {100, 10, -std::numeric_limits<double>::infinity(), 0.0},
                          {100, 10, std::numeric_limits<double>::infinity(), 9.0}};
  for (const FCase& c : fcases) {
    Clip clip = media_clip();
    clip.timeline = span(c.start, c.duration, k30);
    EXPECT_EQ(clip.animation_tick_f(c.t), c.expected) << c.t;
  }
}

TEST(AudioGainAt, FadesScaleTheVolume) {
  const Param<float> full = Param<float>::constant(0.8F);
  const Param<float> ramp = keyed<float>({{0, 0.0F}, {100, 2.0F}});
  struct Case {
    const char* what;
    std::int64_t t, duration;
    const Param<float>* volume;
    std::int64_t fade_in, fade_out;
    float expected;
  };
  const Case cases[] = {
      {"no fades", 50, 100, &full, 0, 0, 0.8F},
      {"start of a fade-in", 0, 100, &full, 10, 0, 0.0F},
      {"inside a fade-in", 5, 100, &full, 10, 0, 0.8F * 0.5F},
      {"end of a fade-in", 10, 100, &full, 10, 0, 0.8F},
      {"before the clip", -5, 100, &full, 10, 0, 0.0F},
      {"last tick of a fade-out", 99, 100, &full, 0, 4, 0.8F * 0.25F},
      {"start of a fade-out", 96, 100, &full, 0, 4, 0.8F},
      {"after the clip", 120, 100, &full, 0, 4, 0.0F},
      {"overlapping fades multiply", 2, 4, &full, 4, 4, 0.8F * 0.5F * 0.5F},
      {"keyframed volume", 25, 100, &ramp, 50, 0, 0.5F * 0.5F},
      {"far positions do not wrap", kMin, kMax, &full, 0, 4, 0.8F},
      {"far positions do not wrap, fading", kMin, 0, &full, 10, 4, 0.0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio_gain_at(c.t, c.duration, *c.volume, c.fade_in, c.fade_out), c.expected) << c.what;
  }
}

TEST(ValidateAudio, VolumeAndPanBounds) {
  const std::string volume_error = "invalid parameter: volume must be between 0 and 10";
  const std::string pan_error = "invalid parameter: pan must be between -1 and 1";
  struct Case {
    float v;
    bool volume_ok, pan_ok;
  };
  const Case cases[] = {{0.0F, true, true},   {-0.0F, true, true},   {10.0F, true, false},   {1.0F, true, true},
                        {-1.0F, false, true}, {10.5F, false, false}, {-1.01F, false, false}, {1.01F, true, false},
                        {kNaN, false, false}, {kInf, false, false},  {-kInf, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(validate_volume(c.v)), c.volume_ok ? "" : volume_error) << c.v;
    EXPECT_EQ(error_of(validate_pan(c.v)), c.pan_ok ? "" : pan_error) << c.v;
  }
}

TEST(ClipRetimingTest, SourceTimeAt) {
  using Expected = std::optional<std::int64_t>;
  struct Case {
    const char* what;
    std::function<void(Clip&)> edit;
    RationalTime time;
    Expected source;  // at 24/1
  };
  // Timeline 100..110 at 30/1, source 50..70 at 24/1.
  const Case cases[] = {
      {"first tick", [](Clip&) {}, {100, k30}, 50},
      {"resampled to the source rate", [](Clip&) {}, {105, k30}, 54},
      {"double speed",
       [](Clip& c) {
         c.speed = Rational{2, 1};
       },
       {105, k30},
       58},
      {"reversed", [](Clip& c) { c.reversed = true; }, {100, k30}, 69},
      {"reversed, clamped",
       [](Clip& c) {
         c.reversed = true;
         c.speed = Rational{4, 1};
       },
       {109, k30},
       50},
      {"frozen",
       [](Clip& c) {
         c.freeze_frame = true;
         c.speed = Rational{4, 1};
       },
       {107, k30},
       50},
      {"ramp spreads the whole source", [](Clip& c) { c.speed_curve = Param<float>::constant(3.0F); }, {105, k30}, 60},
      {"before the clip", [](Clip&) {}, {99, k30}, std::nullopt},
      {"at the clip end", [](Clip&) {}, {110, k30}, std::nullopt},
      {"generated", [](Clip& c) { c = text_clip(); }, {105, k30}, std::nullopt},
  };
  for (const Case& c : cases) {
    Clip clip = media_clip();
    c.edit(clip);
    const auto got = clip.source_time_at(c.time);
    ASSERT_TRUE(got) << c.what << ": " << error_of(got);
    if (c.source) {
      EXPECT_EQ(*got, (RationalTime{*c.source, k24})) << c.what;
    } else {
      EXPECT_FALSE(*got) << c.what;
    }
  }

  // The rate is checked even outside the clip, the time's rate first.
  EXPECT_EQ(error_of(media_clip().source_time_at(RationalTime{5000, Rational{60, 2}})),
            "rate mismatch: expected Rational { num: 60, den: 2 }, got Rational { num: 30, den: 1 }");
}

TEST(ClipRetimingTest, SpeedCurveAverage) {
  Clip c = media_clip();
  EXPECT_EQ(c.speed_curve_average(), 1.0);
  c.speed_curve = *speed_preset("jump_cut");
  EXPECT_DOUBLE_EQ(c.speed_curve_average(), 2.0);
  c.speed_curve = Param<float>::constant(0.5F);
  EXPECT_EQ(c.speed_curve_average(), 0.5);
}

}  // namespace
}  // namespace velmora::models
