#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "action/edit/attributes.hpp"
#include "edit_checks.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using core::TimeRange;
using models::AnimationKind;
using models::AnimationRef;
using models::Clip;
using models::ClipId;
using models::CropRect;
using models::Generator;
using models::Keyframe;
using models::MediaId;
using models::Param;
using models::TrackId;
using models::TrackKind;
using models::Vec2;
using testing::clip_of;
using testing::expect_refused;
using testing::kRate;
using testing::make_engine_with;
using testing::refusal;
using testing::refused;
using testing::ticks;

Param<float> constant(float v) { return Param<float>::constant(v); }

// Tracks of every kind an attribute edit cares about, with clips in the
// states the cases start from.
struct Fixture {
  models::Project project;
  TrackId video, audio, text, sticker;
  MediaId movie, photo, sound;
  ClipId vid;     // media, [100, 200), keyframed position and volume, unnormalised beats, a combo animation
  ClipId next;    // media, [200, 300) right after vid, in and out animations, keyframed crop
  ClipId still;   // a still image
  ClipId frozen;  // a freeze frame
  ClipId aud;     // media on the audio track
  ClipId title;   // text generator
  ClipId solid;   // solid colour generator on the sticker track

  explicit Fixture(bool with_transition = false) {
    project = *models::Project::create("attrs", kRate);
    video = project.timeline.add_track(*models::Track::create(TrackKind::Video, "V"));
    audio = project.timeline.add_track(*models::Track::create(TrackKind::Audio, "A"));
    text = project.timeline.add_track(*models::Track::create(TrackKind::Text, "T"));
    sticker = project.timeline.add_track(*models::Track::create(TrackKind::Sticker, "S"));
    movie = media("movie.mp4", kRate, 1000, false);
    photo = media("photo.png", {1000, 1}, 0, true);
    sound = media("sound.wav", kRate, 1000, false);

    vid = *project.add_clip(video, movie, {ticks(0), ticks(100)}, ticks(100));
    next = *project.add_clip(video, movie, {ticks(0), ticks(100)}, ticks(200));
    still = *project.add_clip(video, photo, {ticks(0, {1000, 1}), ticks(1000, {1000, 1})}, ticks(400));
    frozen = *project.add_clip(video, movie, {ticks(0), ticks(10)}, ticks(600));
    aud = *project.add_clip(audio, sound, {ticks(0), ticks(100)}, ticks(0));
    title = *project.add_generated(text, Generator::Text{"Hello", {}}, {ticks(0), ticks(50)});
    solid = *project.add_generated(sticker, Generator::SolidColor{{255, 0, 0, 255}}, {ticks(0), ticks(50)});

    Clip& v = *project.timeline.clip_mut(vid);
    v.transform.position = Param<Vec2>::keyframed({{0, {0.0F, 0.0F}, {}, {}}, {50, {1.0F, 1.0F}, {}, {}}});
    v.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {50, 0.5F, {}, {}}});
    v.beats = {50, 10, 10, 500, -1};
    v.animation_combo = AnimationRef{"pulse"};
    Clip& n = *project.timeline.clip_mut(next);
    n.animation_in = AnimationRef{"fade_in"};
    n.animation_out = AnimationRef{"fade_out"};
    n.crop = Param<CropRect>::keyframed({{0, {0, 0, 1, 1}, {}, {}}, {10, {0.1F, 0.1F, 0.5F, 0.5F}, {}, {}}});
    project.timeline.clip_mut(frozen)->freeze_frame = true;
    if (with_transition) (void)*project.add_transition(vid, "crossfade");
  }

  MediaId media(std::string path, core::Rational rate, std::int64_t duration, bool image) {
    const MediaId id = *MediaId::next();
    project.add_media({id, std::move(path), 1920, 1080, rate, ticks(duration, rate), !image, image});
    return id;
  }
};

template <class T>
std::optional<T> key_value(const Param<T>& param, std::int64_t tick) {
  const auto* key = param.keyframe_at(tick);
  return key != nullptr ? std::optional<T>(key->value) : std::nullopt;
}

std::optional<TimeRange> source_of(const Clip& clip) {
  const auto* media = clip.content.media();
  return media != nullptr ? std::optional<TimeRange>(media->source) : std::nullopt;
}

std::optional<std::string> text_of(const Clip& clip) {
  const Generator* generator = clip.content.generator();
  const auto* text = generator != nullptr ? std::get_if<Generator::Text>(&generator->value) : nullptr;
  return text != nullptr ? std::optional<std::string>(text->content) : std::nullopt;
}

std::string track_refusal(TrackId track, std::string_view kind) {
  return fmt::format("track {} ({}) cannot hold this clip", track, kind);
}

// ---- successful edits: outcome, the one clip changed, exact undo and redo ----

TEST(AttributeEdits, EachEditChangesItsClipAndUndoesExactly) {
  const Fixture f;
  struct Case {
    std::string name;
    commands::Command command;
    ClipId clip;
    std::function<void(const Clip&)> expect;
  };
  models::ChromaKey key({0, 255, 0});
  key.strength = constant(1.0F);
  models::LayerStyles glow;
  glow.glow = models::LayerGlow{Param<models::Rgba>::constant({255, 255, 0, 255}), constant(4.0F), constant(4.0F)};
  models::ColorAdjustments warmer;
  warmer.brightness = constant(0.5F);
  warmer.vignette = constant(1.0F);
  const models::ClipTransform moved{{0.25F, 0.5F}, {0.5F, 0.5F}, {2.0F, 2.0F}, 45.0F, 0.5F};
  const CropRect half{0.5F, 0.0F, 0.5F, 0.01F};

  const std::vector<Case> cases = {
      {"generator", EditCommand::SetGenerator{f.title, Generator::Text{"Bye", {}}}, f.title,
       [](const Clip& c) { EXPECT_EQ(text_of(c), "Bye"); }},
      {"media", EditCommand::SetClipMedia{f.vid, f.movie, {ticks(900), ticks(100)}}, f.vid,
       [&](const Clip& c) {
         EXPECT_EQ(source_of(c), (TimeRange{ticks(900), ticks(100)}));
         EXPECT_EQ(c.timeline, (TimeRange{ticks(100), ticks(100)}));
       }},
      {"media on a still takes any range from 0",
       EditCommand::SetClipMedia{f.still, f.photo, {ticks(50000, {1000, 1}), ticks(7, {1000, 1})}}, f.still,
       [](const Clip& c) {
         EXPECT_EQ(source_of(c), (TimeRange{ticks(50000, {1000, 1}), ticks(7, {1000, 1})}));
       }},
      {"replaceable", EditCommand::SetReplaceable{f.vid, models::Replaceable{2, models::SlotMedia::Any, "Intro"}},
       f.vid, [](const Clip& c) { EXPECT_EQ(c.replaceable->label, "Intro"); }},
      {"replaceable audio slot",
       EditCommand::SetReplaceable{f.aud, models::Replaceable{0, models::SlotMedia::AudioOnly, {}}}, f.aud,
       [](const Clip& c) { EXPECT_TRUE(c.replaceable); }},
      {"replaceable cleared on a generated clip", EditCommand::SetReplaceable{f.title, std::nullopt}, f.title,
       [](const Clip& c) { EXPECT_FALSE(c.replaceable); }},
      {"text editable", EditCommand::SetTextEditable{f.title, true}, f.title,
       [](const Clip& c) { EXPECT_TRUE(c.text_editable); }},
      {"transform without at", EditCommand::SetClipTransform{f.vid, moved, std::nullopt}, f.vid,
       [&](const Clip& c) {
         EXPECT_TRUE(c.transform.position.is_constant());
         EXPECT_EQ(c.transform.sample(0), moved);
       }},
      {"transform at keys the keyframed position only", EditCommand::SetClipTransform{f.vid, moved, ticks(110)}, f.vid,
       [&](const Clip& c) {
         ASSERT_EQ(c.transform.position.keyframes().size(), 3U);
         EXPECT_EQ(key_value(c.transform.position, 10), moved.position);
         EXPECT_EQ(*c.transform.opacity.constant_value(), 0.5F);
       }},
      {"transform at before the clip", EditCommand::SetClipTransform{f.vid, moved, ticks(0)}, f.vid,
       [&](const Clip& c) {
         ASSERT_EQ(c.transform.position.keyframes().size(), 2U);
         EXPECT_EQ(key_value(c.transform.position, 0), moved.position);
       }},
      {"transform at after the clip", EditCommand::SetClipTransform{f.vid, moved, ticks(5000)}, f.vid,
       [&](const Clip& c) { EXPECT_EQ(key_value(c.transform.position, 99), moved.position); }},
      {"speed 2", EditCommand::SetClipSpeed{f.vid, {2, 1}, true}, f.vid,
       [](const Clip& c) {
         EXPECT_EQ(c.timeline, (TimeRange{ticks(100), ticks(50)}));
         EXPECT_TRUE(c.reversed);
       }},
      {"speed 3", EditCommand::SetClipSpeed{f.vid, {3, 1}, false}, f.vid,
       [](const Clip& c) { EXPECT_EQ(c.timeline.duration, ticks(33)); }},
      {"speed ramp constant 2", EditCommand::SetSpeedCurve{f.vid, constant(2.0F)}, f.vid,
       [](const Clip& c) {
         EXPECT_EQ(c.timeline.duration, ticks(50));
         EXPECT_EQ(c.speed_curve, constant(2.0F));
       }},
      {"speed ramp keyframes at 0 and 1000, value 0.05",
       EditCommand::SetSpeedCurve{f.vid, Param<float>::keyframed({{0, 0.05F, {}, {}}, {1000, 4.0F, {}, {}}})}, f.vid,
       [](const Clip& c) { EXPECT_LT(c.timeline.duration.value, 100); }},
      {"pitch", EditCommand::SetClipPitch{f.vid, false}, f.vid, [](const Clip& c) { EXPECT_FALSE(c.preserve_pitch); }},
      {"crop with at on a constant crop", EditCommand::SetClipCrop{f.vid, half, true, false, ticks(150)}, f.vid,
       [&](const Clip& c) {
         EXPECT_EQ(c.crop, Param<CropRect>::constant(half));
         EXPECT_TRUE(c.flip_h);
       }},
      {"crop with at on a keyframed crop", EditCommand::SetClipCrop{f.next, half, false, true, ticks(205)}, f.next,
       [&](const Clip& c) {
         ASSERT_EQ(c.crop.keyframes().size(), 3U);
         EXPECT_EQ(key_value(c.crop, 5), half);
         EXPECT_TRUE(c.flip_v);
       }},
      {"audio with fades as long as the clip", EditCommand::SetClipAudio{f.vid, 2.0F, ticks(100), ticks(100)}, f.vid,
       [](const Clip& c) {
         EXPECT_EQ(c.volume, constant(2.0F));
         EXPECT_EQ(c.fade_in, 100);
         EXPECT_EQ(c.fade_out, 100);
       }},
      {"audio without volume keeps the keyframes", EditCommand::SetClipAudio{f.vid, std::nullopt, ticks(3), ticks(4)},
       f.vid, [](const Clip& c) { EXPECT_EQ(c.volume.keyframes().size(), 2U); }},
      {"denoise", EditCommand::SetDenoise{f.aud, true}, f.aud, [](const Clip& c) { EXPECT_TRUE(c.denoise); }},
      {"same value still records a step", EditCommand::SetDenoise{f.aud, false}, f.aud,
       [](const Clip& c) { EXPECT_FALSE(c.denoise); }},
      {"mask", EditCommand::SetClipMask{f.vid, models::Mask(models::MaskKind::Circle)}, f.vid,
       [](const Clip& c) { EXPECT_EQ(c.mask->kind, models::MaskKind::Circle); }},
      {"blend mode on a generated clip", EditCommand::SetClipBlendMode{f.title, models::BlendMode::Multiply}, f.title,
       [](const Clip& c) { EXPECT_EQ(c.blend_mode, models::BlendMode::Multiply); }},
      {"motion blur", EditCommand::SetMotionBlur{f.vid, {true, 720.0F, 32}}, f.vid,
       [](const Clip& c) { EXPECT_EQ(c.motion_blur, (models::MotionBlur{true, 720.0F, 32})); }},
      {"layer styles replace the whole record", EditCommand::SetClipLayerStyles{f.solid, glow}, f.solid,
       [&](const Clip& c) { EXPECT_EQ(c.styles, glow); }},
      {"chroma", EditCommand::SetClipChroma{f.vid, key}, f.vid, [&](const Clip& c) { EXPECT_EQ(c.chroma_key, key); }},
      {"stabilize", EditCommand::SetClipStabilize{f.vid, models::StabilizeLevel::Smooth}, f.vid,
       [](const Clip& c) { EXPECT_EQ(c.stabilize, models::StabilizeLevel::Smooth); }},
      {"filter on a generated clip", EditCommand::SetClipFilter{f.solid, models::Filter{"vivid"}}, f.solid,
       [](const Clip& c) { EXPECT_EQ(c.filter->id, "vivid"); }},
      {"lut", EditCommand::SetClipLut{f.vid, models::Lut{"/looks/a.cube"}}, f.vid,
       [](const Clip& c) { EXPECT_EQ(c.lut->path, "/looks/a.cube"); }},
      {"adjustments", EditCommand::SetClipAdjustments{f.vid, warmer}, f.vid,
       [&](const Clip& c) { EXPECT_EQ(c.adjust, warmer); }},
      {"entrance clears the combo",
       EditCommand::SetClipAnimation{f.vid, AnimationKind::In, AnimationRef{"zoom_in", 4.0F}}, f.vid,
       [](const Clip& c) {
         EXPECT_EQ(c.animation_in->speed, 4.0F);
         EXPECT_FALSE(c.animation_combo);
       }},
      {"combo clears entrance and exit; unsupported stagger becomes 1",
       EditCommand::SetClipAnimation{f.next, AnimationKind::Combo, AnimationRef{"rock", 0.25F, 1.0F, 2.0F}}, f.next,
       [](const Clip& c) {
         EXPECT_EQ(c.animation_combo->stagger, 1.0F);
         EXPECT_FALSE(c.animation_in || c.animation_out);
       }},
      {"clearing one slot leaves the others", EditCommand::SetClipAnimation{f.next, AnimationKind::In, std::nullopt},
       f.next, [](const Clip& c) { EXPECT_TRUE(!c.animation_in && c.animation_out); }},
      {"text preset on a text clip",
       EditCommand::SetClipAnimation{f.title, AnimationKind::In, AnimationRef{"char_typewriter"}}, f.title,
       [](const Clip& c) { EXPECT_TRUE(c.animation_in); }},
      {"audio role", EditCommand::SetAudioRole{f.aud, models::AudioRole::Music}, f.aud,
       [](const Clip& c) { EXPECT_EQ(c.audio_role, models::AudioRole::Music); }},
      {"audio role cleared", EditCommand::SetAudioRole{f.aud, std::nullopt}, f.aud,
       [](const Clip& c) { EXPECT_FALSE(c.audio_role); }},
      {"clear beats", EditCommand::ClearBeats{f.vid}, f.vid, [](const Clip& c) { EXPECT_TRUE(c.beats.empty()); }},
      {"clear beats without beats", EditCommand::ClearBeats{f.aud}, f.aud,
       [](const Clip& c) { EXPECT_TRUE(c.beats.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fresh = f;
    models::Clip& v = *fresh.project.timeline.clip_mut(f.vid);
    v.beats = {10, 50};  // stored in normal form, so the undo gives it back as it was
    const models::Project before = fresh.project;
    auto [renderer, engine] = make_engine_with(fresh.project);

    auto outcome = engine.apply(c.command);
    ASSERT_TRUE(outcome) << outcome.error().message();
    ASSERT_NE(outcome->edited(), nullptr);
    EXPECT_EQ(*outcome->edited(), EditOutcome(EditOutcome::Updated{c.clip}));
    EXPECT_EQ(engine.history().undo_steps().size(), 1U);
    const Clip after = clip_of(engine, c.clip);
    c.expect(after);
    models::Project expected = before;  // nothing but the one clip changed
    *expected.timeline.clip_mut(c.clip) = after;
    EXPECT_EQ(engine.project(), expected);

    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), before);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(clip_of(engine, c.clip), after);
    EXPECT_EQ(engine.project(), expected);
  }
}

// ---- refusals: exact texts, nothing changed, nothing recorded ----

TEST(AttributeEdits, RefusalsHaveTheirTextsAndChangeNothing) {
  const Fixture f;
  models::ChromaKey strong({0, 255, 0});
  strong.strength = constant(1.5F);
  models::LayerStyles bad_glow;
  bad_glow.glow = models::LayerGlow{Param<models::Rgba>::constant({0, 0, 0, 255}), constant(1.0F), constant(4.5F)};
  models::ColorAdjustments bad_adjust;
  bad_adjust.sharpness = constant(-0.5F);
  models::Mask bad_mask(models::MaskKind::Rectangle);
  bad_mask.rotation = constant(4000.0F);
  const auto ramp = [](std::int64_t tick, float value) {
    return Param<float>::keyframed({{0, 1.0F, {}, {}}, {tick, value, {}, {}}});
  };
  const std::string rate_mismatch =
      "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }";
  const std::string media_text = "invalid parameter: {} requires a media-backed clip";

  const std::vector<std::pair<commands::Command, std::string>> cases = {
      // value checks before the target
      {EditCommand::SetClipChroma{f.solid, strong}, "invalid parameter: chroma strength = 1.5 out of range [0, 1]"},
      {EditCommand::SetClipChroma{f.solid, std::nullopt}, fmt::format(fmt::runtime(media_text), "chroma key")},
      {EditCommand::SetClipMask{f.title, std::nullopt}, fmt::format(fmt::runtime(media_text), "a mask")},
      {EditCommand::SetClipMask{f.vid, bad_mask},
       "invalid parameter: mask rotation = 4000 must be finite and within ±3600"},
      {EditCommand::SetClipStabilize{f.solid, models::StabilizeLevel::Smooth},
       fmt::format(fmt::runtime(media_text), "stabilization")},
      {EditCommand::SetClipStabilize{f.still, std::nullopt},
       "invalid parameter: stabilization requires video (stills have no motion)"},
      {EditCommand::SetClipFilter{f.aud, models::Filter{"nope"}}, "invalid parameter: unknown filter 'nope'"},
      {EditCommand::SetClipFilter{f.aud, models::Filter{"warm"}}, track_refusal(f.audio, "Audio")},
      {EditCommand::SetClipLut{f.vid, models::Lut{" \t"}}, "invalid parameter: empty LUT path"},
      {EditCommand::SetClipAdjustments{f.vid, bad_adjust}, "invalid parameter: sharpness = -0.5 out of range [0, 1]"},
      // the target before the values
      {EditCommand::SetMotionBlur{f.aud, {true, 900.0F, 8}}, track_refusal(f.audio, "Audio")},
      {EditCommand::SetMotionBlur{f.vid, {true, 900.0F, 8}},
       "invalid parameter: motion blur shutter_deg = 900 out of range [0, 720]"},
      {EditCommand::SetMotionBlur{f.vid, {false, 180.0F, 1}},
       "invalid parameter: motion blur samples = 1 out of range [2, 32]"},
      {EditCommand::SetClipLayerStyles{f.vid, bad_glow},
       "invalid parameter: layer glow intensity = 4.5 out of range [0, 4]"},
      {EditCommand::SetClipBlendMode{f.aud, models::BlendMode::Screen}, track_refusal(f.audio, "Audio")},
      {EditCommand::SetAudioRole{f.vid, models::AudioRole::Sfx}, track_refusal(f.video, "Video")},
      // animations
      {EditCommand::SetClipAnimation{f.vid, AnimationKind::In, AnimationRef{"nope"}},
       "invalid parameter: unknown animation 'nope'"},
      {EditCommand::SetClipAnimation{f.vid, AnimationKind::Out, AnimationRef{"fade_in"}},
       "invalid parameter: animation 'fade_in' does not fit that slot"},
      {EditCommand::SetClipAnimation{f.vid, AnimationKind::In, AnimationRef{"char_typewriter"}},
       "invalid parameter: animation 'char_typewriter' is a text preset"},
      {EditCommand::SetClipAnimation{f.vid, AnimationKind::In, AnimationRef{"fade_in", 0.24F}},
       "invalid parameter: animation speed 0.24 outside [0.25, 4]"},
      {EditCommand::SetClipAnimation{f.aud, AnimationKind::In, AnimationRef{"nope"}}, track_refusal(f.audio, "Audio")},
      // transform and crop
      {EditCommand::SetClipTransform{f.vid, {{0, 0}, {0.5F, 0.5F}, {1, 1}, 0, 1.5F}, std::nullopt},
       "invalid transform: opacity must be in 0..=1"},
      {EditCommand::SetClipTransform{f.vid, {{0, 0}, {0.5F, 0.5F}, {0, 1}, 0, 1}, std::nullopt},
       "invalid transform: scale must be positive"},
      {EditCommand::SetClipTransform{f.vid, {}, ticks(110, {30, 1})}, rate_mismatch},
      {EditCommand::SetClipCrop{f.vid, {0, 0, 0.009F, 1}, false, false, std::nullopt},
       "invalid parameter: crop: kept region must be at least 0.01 per axis"},
      {EditCommand::SetClipCrop{f.vid, {0.5F, 0, 0.6F, 1}, false, false, std::nullopt},
       "invalid parameter: crop: kept region must lie inside the frame"},
      {EditCommand::SetClipCrop{f.vid, {0, 0, 1, 1}, false, false, ticks(0, {30, 1})}, rate_mismatch},
      // audio settings
      {EditCommand::SetClipAudio{f.vid, 10.5F, ticks(0), ticks(0)},
       "invalid parameter: volume must be between 0 and 10"},
      {EditCommand::SetClipAudio{f.vid, std::nullopt, ticks(0), ticks(0, {30, 1})}, rate_mismatch},
      {EditCommand::SetClipAudio{f.title, std::nullopt, ticks(0), ticks(0)},
       "invalid parameter: audio parameters require a media-backed clip"},
      {EditCommand::SetClipAudio{f.vid, std::nullopt, ticks(-1), ticks(0)}, "invalid parameter: fade_in must be ≥ 0"},
      {EditCommand::SetClipAudio{f.vid, std::nullopt, ticks(0), ticks(101)},
       "invalid parameter: fade_out (101 ticks) is longer than the clip (100 ticks)"},
      {EditCommand::SetClipPitch{f.title, true}, fmt::format(fmt::runtime(media_text), "pitch lock")},
      {EditCommand::SetDenoise{f.solid, true}, fmt::format(fmt::runtime(media_text), "noise reduction")},
      {EditCommand::ClearBeats{f.title}, "invalid parameter: beats require a media-backed clip"},
      // retiming
      {EditCommand::SetClipSpeed{f.vid, {0, 1}, false}, "invalid parameter: speed must be positive"},
      {EditCommand::SetClipSpeed{f.vid, {1, -2}, false}, "invalid parameter: speed must be positive"},
      {EditCommand::SetClipSpeed{f.frozen, {2, 1}, false}, "invalid parameter: freeze-frame clips cannot be retimed"},
      {EditCommand::SetClipSpeed{f.title, {2, 1}, false}, fmt::format(fmt::runtime(media_text), "speed")},
      {EditCommand::SetClipSpeed{f.vid, {1, 2}, false}, fmt::format("clip overlaps an existing clip on {}", f.video)},
      {EditCommand::SetSpeedCurve{f.vid, ramp(1001, 1.0F)},
       "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
      {EditCommand::SetSpeedCurve{f.vid, constant(0.04F)},
       "invalid parameter: speed ramp value 0.04 must be within 0.05..=100"},
      {EditCommand::SetSpeedCurve{f.frozen, std::nullopt},
       "invalid parameter: freeze-frame clips cannot use speed curves"},
      {EditCommand::SetSpeedCurve{f.solid, std::nullopt}, "invalid parameter: speed ramps require a media-backed clip"},
      {EditCommand::SetSpeedCurve{f.vid, constant(0.5F)}, fmt::format("clip overlaps an existing clip on {}", f.video)},
      // content
      {EditCommand::SetGenerator{f.vid, Generator::Text{"x", {}}}, track_refusal(f.video, "Video")},
      {EditCommand::SetGenerator{f.solid, Generator::Text{"x", {}}}, track_refusal(f.sticker, "Sticker")},
      {EditCommand::SetClipMedia{f.frozen, f.movie, {ticks(0), ticks(10)}},
       "invalid parameter: cannot replace the media of a freeze-frame clip"},
      {EditCommand::SetClipMedia{f.vid, MediaId(999999), {ticks(0), ticks(10)}}, "unknown media: MediaId#999999"},
      {EditCommand::SetClipMedia{f.vid, f.movie, {ticks(0, {30, 1}), ticks(10, {30, 1})}}, rate_mismatch},
      {EditCommand::SetClipMedia{f.vid, f.movie, {ticks(0), ticks(0)}},
       "invalid time range (negative or zero duration where positive required)"},
      {EditCommand::SetClipMedia{f.vid, f.movie, {ticks(950), ticks(51)}}, "source range is outside the media bounds"},
      {EditCommand::SetClipMedia{f.title, f.movie, {ticks(0), ticks(10)}}, track_refusal(f.text, "Text")},
      // template marks
      {EditCommand::SetReplaceable{f.vid, models::Replaceable{0, models::SlotMedia::AudioOnly, {}}},
       "invalid parameter: a AudioOnly slot cannot sit on a Video track"},
      {EditCommand::SetReplaceable{f.aud, models::Replaceable{0, models::SlotMedia::VideoOnly, {}}},
       "invalid parameter: a VideoOnly slot cannot sit on a Audio track"},
      {EditCommand::SetReplaceable{f.title, models::Replaceable{}},
       "invalid parameter: replaceable slots apply only to media clips"},
      {EditCommand::SetTextEditable{f.solid, true},
       "invalid parameter: text editability applies only to text generator clips"},
  };
  auto [renderer, engine] = make_engine_with(f.project);
  const models::Project before = engine.project();
  for (const auto& [command, text] : cases) expect_refused(engine, command, text);
  EXPECT_EQ(engine.project(), before);
  EXPECT_EQ(engine.revision(), 0U);
  EXPECT_FALSE(engine.history().can_undo());
}

// An unknown clip is reported before any value is looked at.
TEST(AttributeEdits, UnknownClipComesBeforeEveryValueCheck) {
  const ClipId gone(999999);
  models::ChromaKey strong({0, 0, 0});
  strong.strength = constant(9.0F);
  const std::vector<EditCommand> cases = {
      EditCommand::SetGenerator{gone, Generator::Sticker{"no such sticker"}},
      EditCommand::SetClipMedia{gone, MediaId(999999), {ticks(0), ticks(-1)}},
      EditCommand::SetReplaceable{gone, models::Replaceable{}},
      EditCommand::SetReplaceable{gone, std::nullopt},
      EditCommand::SetTextEditable{gone, true},
      EditCommand::SetClipTransform{gone, {{0, 0}, {0, 0}, {-1, -1}, 0, 5}, ticks(0, {1, 0})},
      EditCommand::SetClipSpeed{gone, {0, 0}, false},
      EditCommand::SetSpeedCurve{gone, constant(-1.0F)},
      EditCommand::SetClipPitch{gone, true},
      EditCommand::SetClipCrop{gone, {2, 2, 0, 0}, true, true, std::nullopt},
      EditCommand::SetClipAudio{gone, 99.0F, ticks(-5, {7, 1}), ticks(0)},
      EditCommand::SetDenoise{gone, true},
      EditCommand::SetClipMask{gone, models::Mask(models::MaskKind::Star)},
      EditCommand::SetClipBlendMode{gone, models::BlendMode::Add},
      EditCommand::SetMotionBlur{gone, {true, -1.0F, 0}},
      EditCommand::SetClipLayerStyles{gone, {}},
      EditCommand::SetClipChroma{gone, strong},
      EditCommand::SetClipStabilize{gone, std::nullopt},
      EditCommand::SetClipFilter{gone, models::Filter{"nope"}},
      EditCommand::SetClipLut{gone, models::Lut{""}},
      EditCommand::SetClipAdjustments{gone, {}},
      EditCommand::SetClipAnimation{gone, AnimationKind::Out, AnimationRef{"nope"}},
      EditCommand::SetAudioRole{gone, models::AudioRole::Voiceover},
      EditCommand::ClearBeats{gone},
  };
  const Fixture f;
  auto [renderer, engine] = make_engine_with(f.project);
  for (const auto& command : cases) {
    EXPECT_EQ(refused(engine, command), "unknown clip: ClipId#999999") << command.name();
  }
  EXPECT_EQ(engine.project(), f.project);
  EXPECT_FALSE(engine.history().can_undo());
}

// ---- retiming ----

TEST(AttributeEdits, SpeedLengthsFollowTheSourceAndTheRamp) {
  Fixture f;
  // A one-tick source slowed 200 times.
  const ClipId tiny = *f.project.add_clip(f.video, f.movie, {ticks(0), ticks(1)}, ticks(1000));
  auto [renderer, engine] = make_engine_with(f.project);
  ASSERT_EQ(refusal(engine, EditCommand::SetClipSpeed{tiny, {1, 200}, false}), "<applied>");
  EXPECT_EQ(clip_of(engine, tiny).timeline.duration, ticks(200));

  ASSERT_EQ(refusal(engine, EditCommand::SetClipSpeed{f.vid, {2, 1}, false}), "<applied>");
  ASSERT_EQ(refusal(engine, EditCommand::SetSpeedCurve{f.vid, constant(2.0F)}), "<applied>");
  EXPECT_EQ(clip_of(engine, f.vid).timeline.duration, ticks(25));
  // Clearing the ramp brings back source length x den / num.
  ASSERT_EQ(refusal(engine, EditCommand::SetSpeedCurve{f.vid, std::nullopt}), "<applied>");
  EXPECT_EQ(clip_of(engine, f.vid).timeline.duration, ticks(50));
  EXPECT_EQ(clip_of(engine, f.vid).speed_curve, constant(1.0F));
}

// A slower or faster clip no longer meets its neighbour: the transition on
// that cut goes, and undo brings clip and transition back together.
TEST(AttributeEdits, RetimingPrunesTheTransitionItBreaksAndUndoRestoresIt) {
  const Fixture f(true);
  const std::vector<commands::Command> retimes = {EditCommand::SetClipSpeed{f.vid, {2, 1}, false},
                                                  EditCommand::SetSpeedCurve{f.vid, constant(4.0F)}};
  for (const commands::Command& retime : retimes) {
    auto [renderer, engine] = make_engine_with(f.project);
    ASSERT_EQ(refusal(engine, retime), "<applied>");
    EXPECT_TRUE(engine.project().timeline.track(f.video)->transitions.empty());
    const models::Project after = engine.project();
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project(), f.project);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(engine.project(), after);
  }
}

TEST(AttributeEdits, RetimingThatKeepsTheCutKeepsTheTransition) {
  const Fixture f(true);
  auto [renderer, engine] = make_engine_with(f.project);
  ASSERT_EQ(refusal(engine, EditCommand::SetClipSpeed{f.vid, {1, 1}, true}), "<applied>");
  EXPECT_EQ(engine.project().timeline.track(f.video)->transitions, f.project.timeline.track(f.video)->transitions);
}

// ---- beats ----

TEST(AttributeEdits, UndoOfClearBeatsRestoresThemInNormalForm) {
  const Fixture f;  // vid holds {50, 10, 10, 500, -1} over the source [0, 100)
  auto [renderer, engine] = make_engine_with(f.project);
  ASSERT_EQ(refusal(engine, EditCommand::ClearBeats{f.vid}), "<applied>");
  EXPECT_TRUE(clip_of(engine, f.vid).beats.empty());
  const auto* step = dynamic_cast<const edit::SetClipBeatsAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(clip_of(engine, f.vid).beats, (std::vector<std::int64_t>{10, 50}));
  ASSERT_TRUE(engine.redo());
  EXPECT_TRUE(clip_of(engine, f.vid).beats.empty());
}

// ---- undo steps keep only what they replaced ----

TEST(AttributeEdits, UndoStepHoldsOnlyTheReplacedFields) {
  const Fixture f;
  auto [renderer, engine] = make_engine_with(f.project);
  ASSERT_EQ(refusal(engine, EditCommand::SetClipSpeed{f.vid, {2, 1}, true}), "<applied>");
  using SpeedStep = edit::ReplaceClipFieldsAction<&Clip::speed, &Clip::reversed, &Clip::timeline>;
  const auto* step = dynamic_cast<const SpeedStep*>(engine.history().undo_steps().back().get());
  ASSERT_NE(step, nullptr);
  const Clip& was = *f.project.clip(f.vid);
  EXPECT_EQ(step->values(), std::make_tuple(was.speed, was.reversed, was.timeline));
}

// A step whose clip has gone since fails cleanly.
TEST(AttributeEdits, StepOnAGoneClipFailsWithUnknownClip) {
  Fixture f;
  std::optional<std::filesystem::path> path;
  History history(1);
  EditContext context{f.project, path, history};
  ActionPtr step = std::make_unique<edit::ReplaceClipFieldsAction<&Clip::denoise>>(ClipId(999999), true);
  auto applied = apply_action(std::move(step), context);
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().message(), "unknown clip: ClipId#999999");
  auto beats = apply_action(std::make_unique<edit::SetClipBeatsAction>(std::vector<std::int64_t>{1}, f.title), context);
  ASSERT_FALSE(beats);
  EXPECT_EQ(beats.error().message(), "invalid parameter: beats require a media-backed clip");
}

}  // namespace
}  // namespace velmora::engine
