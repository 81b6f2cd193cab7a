#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "projection/helpers.hpp"
#include "projection/look.hpp"
#include "record_diff.hpp"

namespace velmora::projection {
namespace {

using models::Easing;
using models::Keyframe;
using models::Param;
using testing::add_clip;
using testing::add_track;
using testing::empty_project;
using testing::media_clip;
using testing::ticks;

models::Clip plain_media_clip() { return media_clip(7, 3, ticks(0, 30)); }

TEST(SpeedLabel, Table) {
  struct Case {
    core::Rational speed;
    bool reversed;
    std::optional<Param<float>> curve;
    const char* label;
  };
  const Param<float> ramp = Param<float>::keyframed({{0, 0.6F, {}, {}}, {1000, 1.0F, {}, {}}});  // averages 0.8
  const Case cases[] = {
      {{1, 1}, false, std::nullopt, ""},
      {{1, 1}, true, std::nullopt, "R"},
      {{3, 2}, false, std::nullopt, "1.5x"},
      {{2, 1}, true, std::nullopt, "2x R"},
      {{1, 4}, false, std::nullopt, "0.25x"},
      {{10, 1}, false, std::nullopt, "10x"},
      {{1, 1}, false, ramp, "~0.8x"},
      {{2, 2}, false, std::nullopt, ""},  // equal parts: no label even unreduced
      {{0, 1}, false, std::nullopt, ""},  // an unusable speed counts as 1
      {{1, 0}, true, std::nullopt, "R"},
  };
  for (const Case& c : cases) {
    models::Clip clip = plain_media_clip();
    clip.speed = c.speed;
    clip.reversed = c.reversed;
    if (c.curve) clip.speed_curve = *c.curve;
    EXPECT_EQ(speed_label(clip), c.label) << c.speed.num << "/" << c.speed.den;
  }
}

TEST(ClipDurationLabel, Table) {
  struct Case {
    std::int64_t value;
    core::Rational rate;
    const char* label;
  };
  const Case cases[] = {
      {0, {30, 1}, "0.0s"},     {120, {30, 1}, "4.0s"},          {15, {30, 1}, "0.5s"},
      {1799, {30, 1}, "60.0s"},  // 59.97 s still below a minute
      {2700, {30, 1}, "1:30"},  {3600 * 30, {30, 1}, "1:00:00"}, {3723, {1, 1}, "1:02:03"},
      {65, {1, 1}, "1:05"},     {100, {0, 1}, "0.0s"},           {-30, {30, 1}, "0.0s"},
  };
  for (const Case& c : cases) EXPECT_EQ(clip_duration_label({c.value, c.rate}), c.label) << c.value;
}

TEST(TrimRooms, Table) {
  struct Case {
    const char* what;
    core::Rational timeline_rate;
    core::Rational media_rate;
    std::int64_t media_frames;
    std::int64_t source_start;
    std::int64_t source_duration;
    TrimRooms rooms;
  };
  const Case cases[] = {
      {"same rate from frame 0", {30, 1}, {30, 1}, 300, 0, 90, {0, 210}},
      {"same rate from frame 10", {30, 1}, {30, 1}, 300, 10, 90, {10, 200}},
      {"same rate, source past the end", {30, 1}, {30, 1}, 50, 0, 90, {0, 0}},
      // head: 2 - 1 = 1 media frame -> 1; tail: 207 media frames -> 173 lowered to 172 (208 > 207 back)
      {"30/1 media on 25/1 timeline", {25, 1}, {30, 1}, 300, 2, 90, {1, 172}},
      {"one media frame of room is held back", {25, 1}, {30, 1}, 92, 1, 90, {0, 0}},
      {"rate 0/1", {30, 1}, {0, 1}, 300, 10, 90, {0, 0}},
      {"unreduced 60/2 is another rate", {30, 1}, {60, 2}, 300, 10, 90, {9, 199}},
  };
  for (const Case& c : cases) {
    models::Project project = empty_project(1, c.timeline_rate);
    project.add_media(testing::media_source(3, "/m/a.mp4", 1920, 1080, true, c.media_frames, c.media_rate));
    const models::Clip clip = media_clip(7, 3, ticks(0, 30, c.timeline_rate),
                                         {{c.source_start, c.media_rate}, {c.source_duration, c.media_rate}});
    const TrimRooms rooms = trim_rooms(project, clip);
    EXPECT_EQ(rooms.head, c.rooms.head) << c.what;
    EXPECT_EQ(rooms.tail, c.rooms.tail) << c.what;
  }

  models::Project project = empty_project();
  EXPECT_EQ(trim_rooms(project, plain_media_clip()), (TrimRooms{0, 0})) << "media missing from the project";
  models::MediaSource still = testing::media_source(3, "/m/p.png", 800, 600, false);
  still.is_image = true;
  project.add_media(still);
  EXPECT_EQ(trim_rooms(project, plain_media_clip()), (TrimRooms{kUnlimitedTrimRoom, kUnlimitedTrimRoom}));
  const models::Clip solid = testing::generated_clip(8, models::Generator::SolidColor{}, ticks(0, 10));
  EXPECT_EQ(trim_rooms(project, solid), (TrimRooms{kUnlimitedTrimRoom, kUnlimitedTrimRoom}));
}

TEST(KeyframesToUi, AbsoluteTicksClampedAndComponentsByValueType) {
  const Param<models::Vec2> position = Param<models::Vec2>::keyframed(
      {{10, {0.25F, -0.5F}, Easing::bezier(0.1F, 0.2F, 0.3F, 0.4F), models::SpatialTangents{{1, 2}, {3, 4}}}});
  const List<ParamKeyframe> rows = keyframes_to_ui(position, 100);
  ASSERT_EQ(rows.size(), 1U);
  testing::expect_same_record(ParamKeyframe{.ease_x1 = 0.1F,
                                            .ease_x2 = 0.3F,
                                            .ease_y1 = 0.2F,
                                            .ease_y2 = 0.4F,
                                            .easing = 4,
                                            .has_tangents = true,
                                            .tangent_in_x = 3,
                                            .tangent_in_y = 4,
                                            .tangent_out_x = 1,
                                            .tangent_out_y = 2,
                                            .tick = 110,
                                            .value_x = 0.25F,
                                            .value_y = -0.5F},
                              rows[0]);

  const Param<float> far = Param<float>::keyframed(
      {{std::numeric_limits<std::int64_t>::max() - 5, 1.0F, {}, {}}, {-3'000'000'000LL, 2.0F, {}, {}}});
  const List<ParamKeyframe> clamped = keyframes_to_ui(far, 100);
  EXPECT_EQ(clamped[0].tick, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(clamped[1].tick, std::numeric_limits<std::int32_t>::min());

  const List<ParamKeyframe> colours =
      keyframes_to_ui(Param<models::Rgba>::keyframed({{3, {9, 9, 9, 9}, Easing::hold(), {}}}), 0);
  EXPECT_EQ(colours[0].value_x, 0.0F);
  EXPECT_EQ(colours[0].easing, 8);
  EXPECT_TRUE(keyframes_to_ui(Param<float>::constant(3.0F), 0).empty());
}

TEST(MediaName, StemOrFallback) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {{"/clips/beach day.mp4", "beach day"},
                        {"song.tar.gz", "song.tar"},
                        {"/clips/", "Media 3"},
                        {"/clips/\xff\xfe.mp4", "Media 3"}};
  for (const Case& c : cases) {
    EXPECT_EQ(media_name(testing::media_source(3, c.path, 1, 1, false)), c.name) << c.path;
  }
}

TEST(TrackKinds, ConvertByIndexBothWays) {
  const std::pair<models::TrackKind, projection::TrackKind> pairs[] = {
      {models::TrackKind::Video, projection::TrackKind::Video},
      {models::TrackKind::Audio, projection::TrackKind::Audio},
      {models::TrackKind::Text, projection::TrackKind::Text},
      {models::TrackKind::Sticker, projection::TrackKind::Sticker},
      {models::TrackKind::Effect, projection::TrackKind::Effect},
      {models::TrackKind::Filter, projection::TrackKind::Filter},
      {models::TrackKind::Adjustment, projection::TrackKind::Adjustment}};
  for (const auto& [model, ui] : pairs) {
    EXPECT_EQ(to_ui_kind(model), ui);
    EXPECT_EQ(to_model_kind(ui), model);
  }
}

TEST(FileStem, AgreesWithTheStandardLibrary) {
  for (const char* path :
       {"/a/b.mp4", "b.tar.gz", "/a/.profile", "/a/b/", "/a/..", ".", "", "noext", "/x.y/z", "/a/b.", "//c..d"}) {
    EXPECT_EQ(file_stem(path), std::filesystem::path(path).stem().string()) << path;
  }
}

TEST(ProjectEffects, CatalogueRowsAndUnknownEffects) {
  models::EffectInstance overlay = models::EffectInstance::make("color_overlay");
  overlay.color_params.emplace("color", Param<models::Rgba>::constant({1, 2, 3, 4}));
  overlay.params.emplace("amount", Param<float>::keyframed({{0, 0.2F, {}, {}}, {10, 1.0F, {}, {}}}));
  const std::vector<models::EffectInstance> effects{overlay, models::EffectInstance::make("no_such_effect")};
  const List<EffectView> views = project_effects(effects);
  ASSERT_EQ(views.size(), 2U);
  EXPECT_EQ(views[0].label, Text("Color Overlay"));
  ASSERT_EQ(views[0].params.size(), 3U);
  testing::expect_same_record(EffectParamView{.kind = "color",
                                              .label = "Color",
                                              .param = "color",
                                              .color = {1, 2, 3, 4},
                                              .max = 0,
                                              .min = 0,
                                              .value = 0,
                                              .x = 0,
                                              .y = 0},
                              views[0].params[0]);
  testing::expect_same_record(EffectParamView{.kind = "vec2",
                                              .label = "Offset",
                                              .param = "offset",
                                              .color = {},
                                              .max = 1,
                                              .min = -1,
                                              .value = 0,
                                              .x = 0,
                                              .y = 0},
                              views[0].params[1]);
  testing::expect_same_record(EffectParamView{.kind = "scalar",
                                              .label = "Amount",
                                              .param = "amount",
                                              .color = {},
                                              .max = 1,
                                              .min = 0,
                                              .value = 0.2F,
                                              .x = 0,
                                              .y = 0},
                              views[0].params[2]);
  EXPECT_EQ(views[1].label, Text("no_such_effect"));
  EXPECT_TRUE(views[1].params.empty());
}

TEST(SpeedCurve, SamplesAndRows) {
  models::Clip clip = plain_media_clip();
  EXPECT_TRUE(speed_curve_samples(clip).empty());
  EXPECT_TRUE(speed_curve_to_ui(clip).empty());
  clip.speed_curve = Param<float>::constant(2.0F);
  const List<float> constant = speed_curve_samples(clip);
  ASSERT_EQ(constant.size(), 49U);
  EXPECT_EQ(constant[48], 2.0F);
  EXPECT_TRUE(speed_curve_to_ui(clip).empty());

  clip.speed_curve = Param<float>::keyframed({{0, 1.0F, Easing::ease_in(), {}}, {1000, 3.0F, {}, {}}});
  const List<float> ramp = speed_curve_samples(clip);
  EXPECT_EQ(ramp[0], 1.0F);
  EXPECT_EQ(ramp[48], 3.0F);
  const List<ParamKeyframe> rows = speed_curve_to_ui(clip);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1].tick, 1000);  // per mille, not offset by the clip start
  EXPECT_EQ(rows[0].easing, 1);
}

TEST(ClipTextStyle, AbsentBlocksShowTheirDefaults) {
  models::Generator::Text text{.content = "Hi", .style = {}};
  text.style.shadow = models::TextShadow{Param<models::Rgba>::constant({10, 20, 30, 51}), Param<float>::constant(0.5F),
                                         Param<float>::constant(7.0F)};
  text.style.align_h = models::TextAlignH::Right;
  const models::Clip clip = testing::generated_clip(4, models::Generator(std::move(text)), ticks(0, 10));
  const TextClipStyle style = clip_text_style(clip);
  EXPECT_FALSE(style.stroke);
  EXPECT_EQ(style.stroke_width, 6.0F);
  EXPECT_EQ(style.stroke_color, (Color{0, 0, 0, 255}));
  EXPECT_TRUE(style.shadow);
  EXPECT_EQ(style.shadow_color, (Color{10, 20, 30, 255}));
  EXPECT_FLOAT_EQ(style.shadow_opacity, 0.2F);
  EXPECT_EQ(style.align_h, 2);
  EXPECT_FALSE(style.background);
  EXPECT_EQ(style.background_opacity, 1.0F);
}

TEST(MarkerToUi, PaletteAndClampedTick) {
  const models::Marker marker{.id = models::MarkerId(9),
                              .tick = {5'000'000'000LL, {30, 1}},
                              .name = "Drop",
                              .color = models::MarkerColor::Orange};
  testing::expect_same_record(
      TimelineMarker{
          .color_name = "orange", .id = "9", .name = "Drop", .color = {245, 154, 60, 255}, .tick = 2'147'483'647},
      marker_to_ui(marker));
}

TEST(Looks, DefaultsWhenAbsentAndRowsOnlyForPresentBlocks) {
  models::Clip clip = plain_media_clip();
  const look::ChromaLook chroma = look::clip_chroma(clip, 0);
  EXPECT_FALSE(chroma.enabled);
  EXPECT_EQ(chroma.key_color, (Color{0, 255, 0, 255}));
  EXPECT_EQ(chroma.strength, 0.5F);

  clip.styles.outline = models::LayerOutline{Param<models::Rgba>::constant({1, 1, 1, 1}),
                                             Param<float>::keyframed({{0, 2.0F, {}, {}}, {5, 3.0F, {}, {}}})};
  const look::LayerStylesLook styles = look::clip_layer_styles(clip, 100);
  EXPECT_TRUE(styles.outline_on);
  EXPECT_FALSE(styles.shadow_on || styles.glow_on || styles.background_on);
  EXPECT_EQ(styles.outline_width, 2.0F);
  EXPECT_EQ(styles.outline_width_keyframes[1].tick, 105);
  EXPECT_EQ(styles.shadow_color, (Color{0, 0, 0, 128}));
  EXPECT_EQ(styles.shadow_blur, 8.0F);
  EXPECT_EQ(styles.glow_radius, 12.0F);
  EXPECT_EQ(styles.background_padding, 12.0F);
  EXPECT_TRUE(styles.shadow_blur_keyframes.empty());

  const look::MaskLook no_mask = look::clip_mask(clip, 0);
  EXPECT_EQ(no_mask.kind, "");
  EXPECT_EQ(no_mask.size_w, 1.0F);

  const look::AnimationLook unknown =
      look::clip_animation(models::AnimationRef{.id = "wobble", .speed = 2, .intensity = 0.5F, .stagger = 3});
  EXPECT_EQ(unknown.label, "wobble");
  EXPECT_EQ(unknown.speed, 2.0F);
  EXPECT_EQ(unknown.stagger, 3.0F);
  EXPECT_FALSE(unknown.supports_speed || unknown.supports_intensity || unknown.supports_stagger);
  const look::AnimationLook fade = look::clip_animation(models::AnimationRef{.id = "fade_in"});
  EXPECT_EQ(fade.label, "Fade in");
  EXPECT_TRUE(fade.supports_speed);
  EXPECT_EQ(look::clip_animation(std::nullopt).speed, 1.0F);
}

TEST(Looks, PresentMaskAndChromaKey) {
  models::Clip clip = plain_media_clip();
  models::Mask mask(models::MaskKind::Star);
  mask.feather = Param<float>::keyframed({{0, 0.1F, {}, {}}, {8, 0.3F, Easing::ease_out(), {}}});
  mask.size = Param<models::Vec2>::constant({0.4F, 0.6F});
  mask.invert = true;
  clip.mask = mask;
  const look::MaskLook shown = look::clip_mask(clip, 50);
  EXPECT_EQ(shown.kind, "star");
  EXPECT_EQ(shown.label, "Star");
  EXPECT_EQ(shown.feather, 0.1F);
  EXPECT_EQ(shown.size_w, 0.4F);
  EXPECT_EQ(shown.size_h, 0.6F);
  EXPECT_TRUE(shown.invert);
  ASSERT_EQ(shown.feather_keyframes.size(), 2U);
  EXPECT_EQ(shown.feather_keyframes[1].tick, 58);
  EXPECT_EQ(shown.feather_keyframes[1].easing, 2);
  EXPECT_TRUE(shown.size_keyframes.empty());

  models::ChromaKey key({10, 200, 30});
  key.strength = Param<float>::keyframed({{0, 0.25F, {}, {}}, {4, 0.5F, {}, {}}});
  clip.chroma_key = key;
  const look::ChromaLook chroma = look::clip_chroma(clip, 50);
  EXPECT_TRUE(chroma.enabled);
  EXPECT_EQ(chroma.key_color, (Color{10, 200, 30, 255}));
  EXPECT_EQ(chroma.strength, 0.25F);
  EXPECT_EQ(chroma.strength_keyframes[0].tick, 50);
  EXPECT_TRUE(chroma.shadow_keyframes.empty());
}

TEST(Looks, LutNameAndLabel) {
  struct Case {
    const char* stem;
    const char* label;
  };
  const Case cases[] = {{"velmora-teal_orange--film", "Teal Orange Film"},
                        {"Kodak 2383", "Kodak 2383"},
                        {"__", ""},
                        {"velmora-", ""},
                        {"ébène noir", "Ébène Noir"},
                        {"straße", "Straße"}};
  for (const Case& c : cases) EXPECT_EQ(look::lut_label(c.stem), c.label) << c.stem;

  models::Clip clip = plain_media_clip();
  clip.lut = models::Lut{"/luts/velmora-warm_film.cube", Param<float>::constant(0.5F)};
  const look::LutLook lut = look::clip_lut(clip);
  EXPECT_EQ(lut.name, "velmora-warm_film");
  EXPECT_EQ(lut.label, "Warm Film");
  EXPECT_EQ(lut.path, "/luts/velmora-warm_film.cube");
  clip.lut->path = "/luts/";
  EXPECT_EQ(look::clip_lut(clip).name, "/luts/");
}

}  // namespace
}  // namespace velmora::projection
