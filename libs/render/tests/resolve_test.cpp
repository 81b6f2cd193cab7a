#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/models/project.hpp"
#include "velmora/render/resolve.hpp"

namespace velmora::render::resolve {
namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::Generator;
using models::MediaId;
using models::Param;
using models::TrackId;
using models::TrackKind;

constexpr Rational kFps{30, 1};
constexpr float kDeg = 0.017453292F;

TimeRange range(std::int64_t start, std::int64_t duration, Rational rate = kFps) {
  return TimeRange{RationalTime{start, rate}, RationalTime{duration, rate}};
}

// A project built by hand; ids are local to each test's project.
class ProjectFixture : public ::testing::Test {
 protected:
  models::Project project;
  std::uint64_t next_id = 1;

  void SetUp() override { project.timeline = models::Timeline::make(kFps); }

  TrackId track(TrackKind kind, bool enabled = true) {
    models::Track t = models::Track::make(TrackId{next_id++}, kind, "track");
    t.enabled = enabled;
    return project.timeline.add_track(std::move(t));
  }

  MediaId media(std::uint32_t w, std::uint32_t h, bool image = false, bool audio = false) {
    models::MediaSource m;
    m.id = MediaId{next_id++};
    m.path = "/media/" + std::to_string(m.id.value());
    m.width = w;
    m.height = h;
    m.frame_rate = kFps;
    m.duration = RationalTime{100000, kFps};
    m.is_image = image;
    m.has_audio = audio;
    return project.add_media(m);
  }

  Clip& add(TrackId t, ClipSource content, TimeRange at) {
    const ClipId id{next_id++};
    const auto added = project.timeline.add_clip(t, Clip(id, std::move(content), at));
    EXPECT_TRUE(added.has_value()) << (added ? "" : added.error().message());
    return *project.timeline.clip_mut(id);
  }

  // The source starts at `source_start`, so a frame's source time tells the
  // tick the clip was resolved at.
  Clip& media_clip(TrackId t, MediaId m, std::int64_t start, std::int64_t duration, std::int64_t source_start = 0) {
    return add(t, ClipSource::Media{m, range(source_start, duration)}, range(start, duration));
  }

  Clip& generated(TrackId t, Generator g, std::int64_t start, std::int64_t duration) {
    return add(t, ClipSource::Generated{std::move(g)}, range(start, duration));
  }

  Scene scene_at(std::int64_t tick, const ResolveOverrides& overrides = {}) {
    auto s = resolve_with(project, RationalTime{tick, kFps}, overrides);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error().message());
    return s ? *s : Scene{};
  }
};

Generator solid(std::uint8_t r) { return Generator::SolidColor{models::Rgba{r, 0, 0, 255}}; }

Generator text(std::string content) {
  Generator::Text t;
  t.content = std::move(content);
  return t;
}

std::optional<std::int64_t> source_tick(const SceneLayer& layer) {
  const auto* f = layer.source.get_if<LayerSource::VideoFrame>();
  return f != nullptr ? std::optional(f->source_time.value) : std::nullopt;
}

// ---- canvas size ----

TEST_F(ProjectFixture, FixedAspectsHave1080AsTheShortSide) {
  using models::CanvasAspect;
  const std::vector<std::tuple<CanvasAspect, std::uint32_t, std::uint32_t>> cases = {
      {CanvasAspect::Ratio16x9, 1920, 1080}, {CanvasAspect::Ratio9x16, 1080, 1920},
      {CanvasAspect::Ratio1x1, 1080, 1080},  {CanvasAspect::Ratio4x5, 1080, 1350},
      {CanvasAspect::Ratio21x9, 2520, 1080},
  };
  // A video in the project does not matter with a fixed aspect.
  media_clip(track(TrackKind::Video), media(640, 480), 0, 10);
  for (const auto& [aspect, w, h] : cases) {
    project.timeline.canvas.aspect = aspect;
    EXPECT_EQ(canvas_size(project), std::make_pair(w, h)) << static_cast<int>(aspect);
  }
}

TEST_F(ProjectFixture, AutoCanvasTakesTheLargestVideoOnPictureTracks) {
  EXPECT_EQ(canvas_size(project), std::make_pair(1920U, 1080U)) << "no media";

  const TrackId main = track(TrackKind::Video);
  media_clip(main, media(3840, 2160), 0, 10);
  media_clip(main, media(4000, 3000, /*image=*/true), 10, 10);  // images never count
  media_clip(main, media(0, 0, false, /*audio=*/true), 20, 10);  // audio-only never counts
  media_clip(track(TrackKind::Audio), media(7680, 4320), 0, 10);  // audio tracks are not looked at
  EXPECT_EQ(canvas_size(project), std::make_pair(3840U, 2160U));

  // A disabled picture track still counts; odd sizes are made even.
  media_clip(track(TrackKind::Video, /*enabled=*/false), media(4097, 2305), 0, 10);
  EXPECT_EQ(canvas_size(project), std::make_pair(4096U, 2304U));
}

TEST_F(ProjectFixture, AutoCanvasOfTinyOrSizelessVideoIsAtLeastTwoByTwo) {
  const TrackId main = track(TrackKind::Video);
  media_clip(main, media(1, 1), 0, 10);
  EXPECT_EQ(canvas_size(project), std::make_pair(2U, 2U));

  // The first counting media is taken even with area 0; an equal area later does not replace it.
  ProjectFixture::SetUp();
  project.media.clear();
  const TrackId t = track(TrackKind::Video);
  media_clip(t, media(0, 7), 0, 10);
  media_clip(t, media(0, 9), 10, 10);
  EXPECT_EQ(canvas_size(project), std::make_pair(2U, 6U));
}

TEST_F(ProjectFixture, AutoCanvasTieBetweenShapesIsDecidedByTimelinePosition) {
  const TrackId main = track(TrackKind::Video);
  // Same area, different shapes: the earlier clip decides, whatever the insertion order.
  media_clip(main, media(1080, 1920), 100, 10);
  media_clip(main, media(1920, 1080), 0, 10);
  EXPECT_EQ(canvas_size(project), std::make_pair(1920U, 1080U));
}

// ---- tracks and clips ----

TEST_F(ProjectFixture, LayersFollowDisplayOrderAndSkipHiddenTracks) {
  project.timeline.canvas.background = {10, 20, 30};
  const TrackId titles = track(TrackKind::Text);  // the Text zone is on top wherever it was added
  const TrackId main = track(TrackKind::Video);
  const TrackId stickers = track(TrackKind::Sticker);
  const TrackId hidden = track(TrackKind::Sticker, /*enabled=*/false);
  const TrackId music = track(TrackKind::Audio);

  const ClipId still = media_clip(main, media(1920, 1080, /*image=*/true), 0, 100).id;
  const ClipId sticker = generated(stickers, solid(1), 10, 20).id;
  generated(hidden, solid(2), 0, 100);
  media_clip(music, media(1920, 1080, false, /*audio=*/true), 0, 100);
  const ClipId title = generated(titles, text("Title"), 0, 100).id;

  struct Case {
    std::int64_t tick;
    std::vector<ClipId> clips;
  };
  const std::vector<Case> cases = {
      {0, {still, title}},            // the sticker has not started
      {10, {still, sticker, title}},  // its first tick
      {29, {still, sticker, title}},  // its last tick
      {30, {still, title}},           // past its end
      {100, {}},                      // past every clip
  };
  for (const Case& c : cases) {
    const Scene s = scene_at(c.tick);
    std::vector<ClipId> got;
    for (const SceneLayer& l : s.layers) got.push_back(l.clip.value_or(ClipId{}));
    EXPECT_EQ(got, c.clips) << "tick " << c.tick;
    EXPECT_EQ(s.background, (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(s.time, (RationalTime{c.tick, kFps}));
    EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(1920U, 1080U));
  }
}

TEST_F(ProjectFixture, RequestedTimeIsConvertedToTheTimelineRate) {
  project.timeline.frame_rate = Rational{24, 1};
  struct Case {
    RationalTime requested;
    std::int64_t tick;
  };
  const std::vector<Case> cases = {
      {{45, {30, 1}}, 36},     {{46, {30, 1}}, 37},  // 36.8
      {{37, {24, 1}}, 37},  // same rate: unchanged
      {{5, {60000, 1001}}, 2}, {{45, {0, 1}}, 0},    // unusable rates resolve tick 0
      {{45, {30, -1}}, 0},
  };
  for (const Case& c : cases) {
    const auto s = resolve_with(project, c.requested, {});
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->time, (RationalTime{c.tick, {24, 1}})) << c.requested.debug();
  }
}

TEST_F(ProjectFixture, MediaClipsArePlacedInCanvasPixels) {
  project.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
  Clip& c = media_clip(track(TrackKind::Video), media(1280, 720), 0, 100, 40);
  c.transform.set_constant(models::ClipTransform{{0.25F, -0.5F}, {0.0F, 1.0F}, {2.0F, 0.5F}, 90.0F, 1.5F});
  c.blend_mode = models::BlendMode::Screen;
  const Scene s = scene_at(7);
  ASSERT_EQ(s.layers.size(), 1U);
  const SceneLayer& l = s.layers[0];
  EXPECT_EQ(l.source, LayerSource(LayerSource::VideoFrame{RationalTime{47, kFps}, c.content.media()->media}));
  EXPECT_EQ(l.position, (Vec2{1440.0F, 0.0F}));  // fractions of the canvas from its centre
  EXPECT_EQ(l.anchor, (Vec2{0.0F, 1.0F}));
  EXPECT_EQ(l.size_mode, SizeMode::Pixels);
  EXPECT_EQ(l.size, (Vec2{3840.0F, 540.0F}));  // fitted (x1.5), then scaled
  EXPECT_EQ(l.rotation, 90.0F * kDeg);
  EXPECT_EQ(l.opacity, 1.0F);  // clamped
  EXPECT_EQ(l.blend_mode, 5);
  EXPECT_EQ(l.uv_rect, UvRect{});
  EXPECT_FALSE(l.grade || l.lut || l.mask || l.chroma || l.styles);
  EXPECT_TRUE(l.effects.empty() && l.blur_passes.empty());
}

// An easing preset stores keyframes past a property's range; what is drawn
// stays inside it, never brighter than opaque nor mirrored.
TEST_F(ProjectFixture, OvershootingKeyframesAreDrawnInRange) {
  Clip& c = media_clip(track(TrackKind::Video), media(1280, 720), 0, 100);
  const auto keys = [](auto first, auto peak, auto last) {
    using T = decltype(first);
    return Param<T>::keyframed({{0, first, models::Easing::linear(), std::nullopt},
                                {50, peak, models::Easing::linear(), std::nullopt},
                                {99, last, models::Easing::linear(), std::nullopt}});
  };
  c.transform.opacity = keys(0.0F, 1.25F, 1.0F);
  c.transform.scale = keys(models::Scale2{1, 1}, models::Scale2{-0.125F, 0.5F}, models::Scale2{1, 1});
  const SceneLayer l = scene_at(50).layers.at(0);
  EXPECT_EQ(l.opacity, 1.0F);
  EXPECT_GT(l.size.x, 0.0F);
  EXPECT_LT(l.size.x, 0.01F);
  EXPECT_GT(l.size.y, 100.0F);
}

TEST_F(ProjectFixture, MediaFitsInsideTheCanvasKeepingItsAspect) {
  struct Case {
    models::CanvasAspect aspect;
    std::uint32_t w, h;
    Vec2 size;
  };
  using models::CanvasAspect;
  const std::vector<Case> cases = {
      {CanvasAspect::Ratio9x16, 1280, 720, {1080.0F, 607.5F}},
      {CanvasAspect::Ratio16x9, 1080, 1920, {607.5F, 1080.0F}},
      {CanvasAspect::Ratio16x9, 640, 360, {1920.0F, 1080.0F}},
      {CanvasAspect::Ratio16x9, 0, 360, {0.0F, 360.0F}},  // no size to fit: taken as is
  };
  for (const Case& c : cases) {
    SetUp();
    project.timeline.canvas.aspect = c.aspect;
    media_clip(track(TrackKind::Video), media(c.w, c.h, /*image=*/true), 0, 10);
    const Scene s = scene_at(0);
    ASSERT_EQ(s.layers.size(), 1U);
    EXPECT_TRUE(s.layers[0].source.is<LayerSource::Still>());
    EXPECT_EQ(s.layers[0].size, c.size) << c.w << "x" << c.h;
  }
}

TEST_F(ProjectFixture, MediaThatCannotBeShownDrawsNothing) {
  const TrackId a = track(TrackKind::Video);
  const TrackId b = track(TrackKind::Video);
  const TrackId c = track(TrackKind::Video);
  media_clip(a, MediaId{999}, 0, 10);                            // not in the pool
  media_clip(b, media(0, 0, false, /*audio=*/true), 0, 10);      // audio only
  const ClipId video = media_clip(c, media(0, 0), 0, 10).id;     // sizeless but not audio: still drawn
  const Scene s = scene_at(3);
  ASSERT_EQ(s.layers.size(), 1U);
  EXPECT_EQ(s.layers[0].clip, video);
}

TEST_F(ProjectFixture, CropAndFlipsGiveTheUvRect) {
  struct Case {
    models::CropRect crop;
    bool flip_h, flip_v;
    UvRect uv;
  };
  const std::vector<Case> cases = {
      {{0.0F, 0.0F, 1.0F, 1.0F}, true, false, {1.0F, 0.0F, 0.0F, 1.0F}},
      {{0.0F, 0.0F, 1.0F, 1.0F}, false, true, {0.0F, 1.0F, 1.0F, 0.0F}},
      {{0.25F, 0.5F, 0.5F, 0.25F}, false, false, {0.25F, 0.5F, 0.75F, 0.75F}},
      {{0.25F, 0.5F, 0.5F, 0.25F}, true, true, {0.75F, 0.75F, 0.25F, 0.5F}},
  };
  const TrackId t = track(TrackKind::Video);
  Clip& c = media_clip(t, media(100, 100, true), 0, 10);
  for (const Case& k : cases) {
    c.crop = Param<models::CropRect>::constant(k.crop);
    c.flip_h = k.flip_h;
    c.flip_v = k.flip_v;
    EXPECT_EQ(scene_at(0).layers.at(0).uv_rect, k.uv) << k.flip_h << k.flip_v;
  }
}

// ---- look ----

TEST_F(ProjectFixture, StyleLengthsScaleWithTheClipAndTheCanvas) {
  struct Case {
    models::CanvasAspect aspect;
    models::Scale2 scale;
    float unit;
  };
  using models::CanvasAspect;
  const std::vector<Case> cases = {
      {CanvasAspect::Ratio16x9, {4.0F, 1.0F}, 2.0F},
      {CanvasAspect::Ratio16x9, {1.0F, 1.0F}, 1.0F},
      {CanvasAspect::Ratio9x16, {1.0F, 1.0F}, 1920.0F / 1080.0F},
  };
  for (const Case& k : cases) {
    SetUp();
    project.timeline.canvas.aspect = k.aspect;
    Clip& c = media_clip(track(TrackKind::Video), media(100, 100, true), 0, 10);
    c.transform.scale = Param<models::Scale2>::constant(k.scale);
    c.styles.shadow = models::LayerShadow{Param<models::Rgba>::constant({1, 2, 3, 4}),
                                          Param<Vec2>::constant({10.0F, -10.0F}), Param<float>::constant(3.0F)};
    c.styles.glow = models::LayerGlow{Param<models::Rgba>::constant({5, 5, 5, 5}), Param<float>::constant(4.0F),
                                      Param<float>::constant(2.5F)};
    c.styles.outline = models::LayerOutline{Param<models::Rgba>::constant({6, 6, 6, 6}), Param<float>::constant(2.0F)};
    c.styles.background = models::LayerBackground{Param<models::Rgba>::constant({7, 7, 7, 7}),
                                                  Param<float>::constant(8.0F), Param<float>::constant(6.0F)};
    const std::optional<ResolvedStyles> st = scene_at(0).layers.at(0).styles;
    ASSERT_TRUE(st.has_value());
    const float u =
        std::sqrt(std::fabs(k.scale.x * k.scale.y)) * static_cast<float>(canvas_size(project).second) / 1080.0F;
    EXPECT_FLOAT_EQ(u, k.unit);
    EXPECT_EQ(st->shadow, (StyleShadow{{10.0F * u, -10.0F * u}, {1, 2, 3, 4}, 3.0F * u}));
    EXPECT_EQ(st->glow, (StyleGlow{{5, 5, 5, 5}, 4.0F * u, 2.5F}));  // intensity is not a length
    EXPECT_EQ(st->outline, (StyleOutline{{6, 6, 6, 6}, 2.0F * u}));
    EXPECT_EQ(st->background, (StyleBackground{{7, 7, 7, 7}, 8.0F * u, 6.0F * u}));
  }
}

TEST_F(ProjectFixture, LookIsSampledAtTheClipTick) {
  Clip& c = media_clip(track(TrackKind::Video), media(100, 100), 100, 50);
  c.filter = models::Filter{"mono", Param<float>::constant(1.0F)};
  c.lut =
      models::Lut{"/looks/teal.cube",
                  Param<float>::keyframed({{0, 0.0F, models::Easing::linear()}, {10, 1.0F, models::Easing::linear()}})};
  models::Mask mask(models::MaskKind::Circle);
  mask.feather = Param<float>::constant(0.25F);
  mask.rotation = Param<float>::constant(180.0F);
  mask.roundness = Param<float>::constant(0.5F);
  mask.invert = true;
  c.mask = mask;
  models::ChromaKey key({0, 255, 0});
  key.strength = Param<float>::constant(0.4F);
  key.shadow = Param<float>::constant(0.1F);
  c.chroma_key = key;
  c.effects = {models::EffectInstance::make("no_such_effect"), models::EffectInstance::make("vignette")};

  const SceneLayer first = scene_at(100).layers.at(0);
  EXPECT_FALSE(first.lut.has_value()) << "intensity 0 at the clip's first tick";
  ASSERT_TRUE(first.grade.has_value());
  EXPECT_EQ(first.grade->contrast, 0.1F);
  EXPECT_EQ(first.grade->saturation, -1.0F);
  EXPECT_EQ(first.mask,
            (LayerMask{models::MaskKind::Circle, 0.25F, {0.0F, 0.0F}, {1.0F, 1.0F}, 180.0F * kDeg, 0.5F, true}));
  EXPECT_EQ(first.chroma, (LayerChroma{{0, 255, 0}, 0.4F, 0.1F}));
  ASSERT_EQ(first.effects.size(), 1U);  // unknown ids are left out
  EXPECT_EQ(first.effects[0].effect_id, "vignette");
  EXPECT_EQ(first.effects[0].params, std::vector<float>{0.6F});

  EXPECT_EQ(scene_at(105).layers.at(0).lut, (LayerLut{"/looks/teal.cube", 0.5F}));
}

TEST(ResolveEffects, PacksParametersInCatalogueOrder) {
  models::EffectInstance overlay = models::EffectInstance::make("color_overlay");
  ASSERT_TRUE(overlay.set_color_param_constant(0, models::Rgba{255, 51, 0, 102}).has_value());
  ASSERT_TRUE(overlay.set_param_keyframe(2, 0, 0.0F, models::Easing::linear()).has_value());
  ASSERT_TRUE(overlay.set_param_keyframe(2, 10, 1.0F, models::Easing::linear()).has_value());
  const std::vector<ResolvedPass> passes =
      resolve_effects({overlay, models::EffectInstance::make("color_overlay")}, 5, ClipId{1});
  ASSERT_EQ(passes.size(), 2U);
  EXPECT_EQ(passes[0].effect_id, "color_overlay");
  EXPECT_EQ(passes[0].params, (std::vector<float>{1.0F, 0.2F, 0.0F, 0.4F, 0.0F, 0.0F, 0.5F}));
  // Unset parameters take the catalogue defaults: red, no offset, 0.5.
  EXPECT_EQ(passes[1].params, (std::vector<float>{1.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.5F}));
}

TEST_F(ProjectFixture, NoiseSeedsAreFixedByClipFrameAndPlaceInTheChain) {
  // Two clips, each with two grains, on two tracks over the same frames.
  const auto grains = std::vector{models::EffectInstance::make("grain"), models::EffectInstance::make("grain")};
  media_clip(track(TrackKind::Video), media(100, 100), 0, 50).effects = grains;
  Clip& upper_clip = media_clip(track(TrackKind::Video), media(100, 100), 10, 40);
  upper_clip.effects = grains;
  const auto seeds = [&](std::int64_t tick) {
    std::vector<std::uint32_t> out;
    for (const SceneLayer& layer : scene_at(tick).layers) {
      for (const ResolvedPass& pass : layer.effects) out.push_back(pass.seed);
    }
    return out;
  };
  const auto at_20 = seeds(20);
  ASSERT_EQ(at_20.size(), 4U);
  EXPECT_EQ(seeds(20), at_20) << "a frame draws the same noise every time";
  for (std::size_t i = 0; i < at_20.size(); ++i) {
    for (std::size_t j = i + 1; j < at_20.size(); ++j) EXPECT_NE(at_20[i], at_20[j]) << i << " and " << j;
  }
  const auto at_21 = seeds(21);
  for (std::size_t i = 0; i < at_20.size(); ++i) EXPECT_NE(at_21[i], at_20[i]) << "the next frame, pass " << i;

  // The frame is the clip's own: a clip moved along the timeline keeps its noise.
  upper_clip.timeline.start.value = 15;
  const auto after_move = seeds(25);
  EXPECT_EQ(after_move[2], at_20[2]);
  EXPECT_EQ(after_move[3], at_20[3]);
}

TEST_F(ProjectFixture, LookAnimationsMoveTheLayerUnlessTheTransformIsOverridden) {
  Clip& c = media_clip(track(TrackKind::Video), media(100, 100, true), 0, 150);
  c.animation_in = models::AnimationRef{"fade_in"};
  c.animation_out = models::AnimationRef{"slide_down"};
  EXPECT_EQ(scene_at(0).layers.at(0).opacity, 0.0F);
  EXPECT_EQ(scene_at(15).layers.at(0).opacity, 1.0F);  // the 15-tick entrance is over
  EXPECT_GT(scene_at(149).layers.at(0).position.y, 540.0F);

  ResolveOverrides o;
  o.transform = ResolveOverrides::Transform{c.id, models::ClipTransform{{0.1F, 0.0F}, {0.5F, 0.5F}, {1, 1}, 0, 0.5F}};
  const SceneLayer l = scene_at(0, o).layers.at(0);
  EXPECT_EQ(l.opacity, 0.5F);
  EXPECT_EQ(l.position, (Vec2{(0.1F + 0.5F) * 1920.0F, 540.0F}));
}

// ---- generated clips ----

TEST_F(ProjectFixture, GeneratedClipsCarryClipStylesBlendAndTextAnimation) {
  const TrackId titles = track(TrackKind::Text);
  Clip& c = generated(titles, text("hello"), 0, 150);
  c.blend_mode = models::BlendMode::Multiply;
  c.animation_in = models::AnimationRef{"char_fade_in"};
  c.styles.outline = models::LayerOutline{Param<models::Rgba>::constant({1, 1, 1, 1}), Param<float>::constant(2.0F)};
  c.mask = models::Mask(models::MaskKind::Linear);
  c.chroma_key = models::ChromaKey({0, 0, 255});

  const SceneLayer l = scene_at(0).layers.at(0);
  EXPECT_EQ(l.clip, c.id);
  EXPECT_EQ(l.blend_mode, 2);
  EXPECT_EQ(l.styles, (ResolvedStyles{std::nullopt, std::nullopt, StyleOutline{{1, 1, 1, 1}, 2.0F}, std::nullopt}));
  EXPECT_FALSE(l.mask || l.chroma) << "generated layers take no mask or key";
  const auto* src = l.source.get_if<LayerSource::Text>();
  ASSERT_NE(src, nullptr);
  ASSERT_TRUE(src->animation.has_value());
  EXPECT_EQ(src->animation->id, "char_fade_in");
  EXPECT_EQ(src->animation->phase, AnimationPhase::In);
  EXPECT_EQ(l.opacity, 1.0F) << "a text preset does not fade the whole layer";
  const SceneLayer later = scene_at(20).layers.at(0);
  const auto* later_src = later.source.get_if<LayerSource::Text>();
  ASSERT_NE(later_src, nullptr);
  EXPECT_FALSE(later_src->animation.has_value());
}

TEST_F(ProjectFixture, AdjustmentLayersCoverTheCanvasWithoutTheClipLook) {
  Clip& c = generated(track(TrackKind::Adjustment), Generator::Adjustment{}, 0, 10);
  c.transform.set_constant(models::ClipTransform{{0.3F, 0.3F}, {0, 0}, {0.5F, 0.5F}, 45.0F, 0.5F});
  c.adjust.contrast = Param<float>::constant(0.5F);
  c.blend_mode = models::BlendMode::Add;
  c.styles.outline = models::LayerOutline{Param<models::Rgba>::constant({1, 1, 1, 1}), Param<float>::constant(2.0F)};
  const SceneLayer l = scene_at(0).layers.at(0);
  EXPECT_TRUE(l.source.is<LayerSource::Adjustment>());
  EXPECT_EQ(l.clip, c.id);
  EXPECT_EQ(l.position, (Vec2{960.0F, 540.0F}));
  EXPECT_EQ(l.size, (Vec2{1920.0F, 1080.0F}));
  EXPECT_EQ(l.rotation, 0.0F);
  EXPECT_EQ(l.opacity, 1.0F);
  EXPECT_EQ(l.blend_mode, 0);
  EXPECT_FALSE(l.styles.has_value());
  ASSERT_TRUE(l.grade.has_value());
  EXPECT_EQ(l.grade->contrast, 0.5F);
}

// ---- transitions ----

class TransitionFixture : public ProjectFixture {
 protected:
  TrackId main;
  ClipId left, right;

  // Two video clips cut at 100; each frame's source tick is its clip tick.
  void make(std::int64_t duration, std::int64_t right_start = 100) {
    main = track(TrackKind::Video);
    left = media_clip(main, media(1920, 1080), 0, 100).id;
    right = media_clip(main, media(1920, 1080), right_start, 100).id;
    project.timeline.track_mut(main)->transitions.push_back(
        models::Transition::make(left, right, "wipe_left", duration));
  }
};

TEST_F(TransitionFixture, RunsCentredOnTheCutHoldingTheEdgeFrames) {
  struct Case {
    std::int64_t duration, tick;
    bool active;
    std::int64_t left_tick, right_tick;  // when active; else the single clip's source tick
    float progress;
  };
  const std::vector<Case> cases = {
      {10, 94, false, 94, 0, 0.0F},   // starts at 95
      {10, 95, true, 95, 0, 0.0F},    // the incoming clip holds its first frame
      {10, 99, true, 99, 0, 0.4F},  {10, 100, true, 99, 0, 0.5F},   // the outgoing clip holds its last frame
      {10, 104, true, 99, 4, 0.9F}, {10, 105, false, 5, 0, 0.0F},
      {9, 95, false, 95, 0, 0.0F},    // 100 - 9 / 2 = 96
      {9, 96, true, 96, 0, 0.0F},   {9, 104, true, 99, 4, 8.0F / 9.0F},
      {9, 105, false, 5, 0, 0.0F},
  };
  for (const Case& c : cases) {
    SetUp();
    make(c.duration);
    const Scene s = scene_at(c.tick);
    ASSERT_EQ(s.layers.size(), 1U);
    const SceneLayer& l = s.layers[0];
    const auto* tr = l.source.get_if<LayerSource::Transition>();
    ASSERT_EQ(tr != nullptr, c.active) << c.duration << " @" << c.tick;
    if (!c.active) {
      EXPECT_EQ(source_tick(l), c.left_tick);
      continue;
    }
    EXPECT_EQ(tr->kind, "wipe_left");
    EXPECT_EQ(tr->progress, c.progress) << c.duration << " @" << c.tick;
    EXPECT_EQ(tr->outgoing->clip, left);
    EXPECT_EQ(tr->incoming->clip, right);
    EXPECT_EQ(source_tick(*tr->outgoing), c.left_tick);
    EXPECT_EQ(source_tick(*tr->incoming), c.right_tick);
    // The transition layer itself has the fixed full-canvas placement and no look.
    EXPECT_FALSE(l.clip.has_value());
    EXPECT_EQ(l.position, (Vec2{960.0F, 540.0F}));
    EXPECT_EQ(l.size, (Vec2{1920.0F, 1080.0F}));
    EXPECT_EQ(l.anchor, (Vec2{0.5F, 0.5F}));
    EXPECT_EQ(l.uv_rect, UvRect{});
    EXPECT_TRUE(l.effects.empty() && !l.grade && !l.styles && !l.lut);
  }
}

TEST_F(TransitionFixture, IsIgnoredAwayFromACut) {
  make(10, /*right_start=*/103);  // a gap between the clips
  const Scene s = scene_at(99);
  ASSERT_EQ(s.layers.size(), 1U);
  EXPECT_EQ(s.layers[0].clip, left);
}

TEST_F(TransitionFixture, ASideThatDrawsNothingLeavesThePlainClip) {
  make(10);
  project.timeline.clip_mut(right)->content = ClipSource::Media{MediaId{999}, range(0, 100)};
  const Scene s = scene_at(97);
  ASSERT_EQ(s.layers.size(), 1U);
  EXPECT_EQ(s.layers[0].clip, left);
}

TEST_F(TransitionFixture, NamingAClipNotOnItsTrackFailsTheScene) {
  make(10);
  project.timeline.track_mut(main)->transitions.push_back(models::Transition::make(right, ClipId{777}, "slide", 4));
  const auto s = resolve_with(project, RationalTime{10, kFps}, {});  // not even near the cut
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), models::ModelError(models::model_error::UnknownClip{ClipId{777}}));
}

TEST_F(ProjectFixture, ClipRateMismatchFailsTheScene) {
  media_clip(track(TrackKind::Video), media(100, 100, true), 0, 10);
  const TrackId other = track(TrackKind::Video);
  add(other, ClipSource::Media{media(100, 100, true), range(0, 10, {25, 1})}, range(0, 10, {25, 1}));
  const auto s = resolve_with(project, RationalTime{0, kFps}, {});
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind(), models::ModelError::Kind::RateMismatch);
}

// ---- overrides ----

TEST_F(ProjectFixture, OverridesReplaceOnlyTheNamedClip) {
  const TrackId a = track(TrackKind::Sticker);
  const TrackId b = track(TrackKind::Sticker);
  Clip& first = generated(a, solid(1), 0, 10);
  Clip& second = generated(b, solid(2), 0, 10);
  first.filter = models::Filter{"mono", Param<float>::constant(1.0F)};

  const Generator replacement = solid(200);
  models::ColorAdjustments warmer;
  warmer.temperature = Param<float>::constant(0.5F);
  models::LayerStyles outlined;
  outlined.outline = models::LayerOutline{Param<models::Rgba>::constant({9, 9, 9, 9}), Param<float>::constant(1.0F)};

  ResolveOverrides o;
  o.generator = {first.id, &replacement};
  o.look = {first.id, nullptr, &warmer};  // no filter: the clip's own filter is dropped too
  o.styles = {first.id, &outlined};
  const Scene s = scene_at(0, o);
  ASSERT_EQ(s.layers.size(), 2U);
  EXPECT_EQ(s.layers[0].source, LayerSource(LayerSource::Solid{{200, 0, 0, 255}}));
  EXPECT_EQ(s.layers[0].grade, (ColorGrade{.temperature = 0.5F}));
  EXPECT_EQ(s.layers[0].styles, (ResolvedStyles{std::nullopt, std::nullopt, StyleOutline{{9, 9, 9, 9}, 1.0F}, {}}));
  EXPECT_EQ(s.layers[1].source, LayerSource(LayerSource::Solid{{2, 0, 0, 255}}));
  EXPECT_FALSE(s.layers[1].grade || s.layers[1].styles);
  EXPECT_EQ(s.layers[1].clip, second.id);

  // A look override without adjustments does nothing; nor do empty references.
  ResolveOverrides partial;
  partial.look = {first.id, nullptr, nullptr};
  partial.generator = {first.id, nullptr};
  partial.styles = {first.id, nullptr};
  EXPECT_EQ(scene_at(0, partial), scene_at(0));
  EXPECT_EQ(scene_at(0, partial).layers[0].grade->saturation, -1.0F);
}

// ---- gesture partitions ----

TEST_F(ProjectFixture, GesturePartitionsSplitAroundTheDraggedClip) {
  project.timeline.canvas.background = {1, 2, 3};
  const TrackId main = track(TrackKind::Video);
  const TrackId mid = track(TrackKind::Sticker);
  const TrackId top = track(TrackKind::Text);
  const ClipId below = media_clip(main, media(100, 100, true), 0, 10).id;
  Clip& dragged = generated(mid, solid(5), 0, 10);
  dragged.transform.set_constant(models::ClipTransform{{0.4F, 0.4F}, {0, 0}, {0.5F, 0.5F}, 30.0F, 0.5F});
  const ClipId above = generated(top, text("top"), 0, 10).id;

  const auto parts = resolve_gesture_partitions(project, RationalTime{3, kFps}, dragged.id);
  ASSERT_TRUE(parts.has_value());
  ASSERT_TRUE(parts->has_value());
  const GesturePartitions& p = **parts;
  ASSERT_EQ(p.background.layers.size(), 1U);
  EXPECT_EQ(p.background.layers[0].clip, below);
  EXPECT_EQ(p.background.background, (Rgba{1, 2, 3, 255}));
  ASSERT_EQ(p.sprite.layers.size(), 1U);
  const SceneLayer& sprite = p.sprite.layers[0];
  EXPECT_EQ(sprite.clip, dragged.id);
  // The sprite is drawn at the neutral transform; the preview moves it live.
  EXPECT_EQ(sprite.position, (Vec2{960.0F, 540.0F}));
  EXPECT_EQ(sprite.size, (Vec2{1920.0F, 1080.0F}));
  EXPECT_EQ(sprite.rotation, 0.0F);
  EXPECT_EQ(sprite.opacity, 1.0F);
  EXPECT_EQ(p.sprite.background, Rgba{});
  ASSERT_EQ(p.foreground.layers.size(), 1U);
  EXPECT_EQ(p.foreground.layers[0].clip, above);
  EXPECT_EQ(p.foreground.background, Rgba{});
  for (const Scene* s : {&p.background, &p.sprite, &p.foreground}) {
    EXPECT_EQ(s->time, (RationalTime{3, kFps}));
    EXPECT_EQ(std::make_pair(s->width, s->height), std::make_pair(1920U, 1080U));
  }

  // Off screen at that time: nothing.
  EXPECT_FALSE(resolve_gesture_partitions(project, RationalTime{50, kFps}, dragged.id).value().has_value());
}

TEST_F(ProjectFixture, NoGesturePartitionsUnderAnAdjustmentOrInsideATransition) {
  const TrackId main = track(TrackKind::Video);
  const ClipId a = media_clip(main, media(100, 100, true), 0, 10).id;
  const ClipId b = media_clip(main, media(100, 100, true), 10, 10).id;
  project.timeline.track_mut(main)->transitions.push_back(models::Transition::make(a, b, "crossfade", 4));
  const ClipId sticker = generated(track(TrackKind::Sticker), solid(1), 0, 20).id;
  Clip& adjust = generated(track(TrackKind::Adjustment), Generator::Adjustment{}, 0, 20);
  adjust.adjust.contrast = Param<float>::constant(0.5F);

  EXPECT_FALSE(resolve_gesture_partitions(project, RationalTime{9, kFps}, a).value().has_value());
  EXPECT_FALSE(resolve_gesture_partitions(project, RationalTime{3, kFps}, sticker).value().has_value());
  EXPECT_FALSE(resolve_gesture_partitions(project, RationalTime{3, kFps}, adjust.id).value().has_value());
  // The sticker alone is fine once the adjustment is gone.
  project.timeline.remove_clip(adjust.id);
  EXPECT_TRUE(resolve_gesture_partitions(project, RationalTime{3, kFps}, sticker).value().has_value());
}

}  // namespace
}  // namespace velmora::render::resolve
