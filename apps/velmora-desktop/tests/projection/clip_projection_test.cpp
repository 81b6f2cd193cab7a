#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "projection/clip_projection.hpp"
#include "projection/helpers.hpp"
#include "record_diff.hpp"

namespace velmora::projection {
namespace {

using models::Easing;
using models::Param;
using testing::add_clip;
using testing::add_track;
using testing::empty_project;
using testing::expect_same_record;
using testing::generated_clip;
using testing::media_clip;
using testing::ticks;

constexpr Color kOpaqueBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

// What every clip shows before its own content, timing and settings: the
// defaults of each look and a default text style.
Clip default_looks() {
  Clip c;
  for (auto* speed : {&c.anim_combo_speed, &c.anim_in_speed, &c.anim_out_speed}) *speed = 1.0F;
  for (auto* intensity : {&c.anim_combo_intensity, &c.anim_in_intensity, &c.anim_out_intensity}) *intensity = 1.0F;
  for (auto* stagger : {&c.anim_combo_stagger, &c.anim_in_stagger, &c.anim_out_stagger}) *stagger = 1.0F;
  c.blend_label = "Normal";
  c.blend_mode = "normal";
  c.chroma_color = {0, 255, 0, 255};
  c.chroma_strength = 0.5F;
  c.crop_height = 1.0F;
  c.crop_width = 1.0F;
  c.mask_size_h = 1.0F;
  c.mask_size_w = 1.0F;
  c.motion_blur_samples = 8;
  c.motion_blur_shutter = 180.0F;
  c.preserve_pitch = true;
  c.speed = 1.0F;
  c.speed_average = 1.0F;
  c.style_background_color = kOpaqueBlack;
  c.style_background_padding = 12.0F;
  c.style_glow_color = kWhite;
  c.style_glow_intensity = 1.0F;
  c.style_glow_radius = 12.0F;
  c.style_outline_color = kWhite;
  c.style_outline_width = 4.0F;
  c.style_shadow_blur = 8.0F;
  c.style_shadow_color = {0, 0, 0, 128};
  c.style_shadow_offset_x = 4.0F;
  c.style_shadow_offset_y = 4.0F;
  c.text_style = TextClipStyle{.align_h = 1,
                               .align_v = 1,
                               .background = false,
                               .background_color = kOpaqueBlack,
                               .background_opacity = 1.0F,
                               .background_radius = 0.0F,
                               .bold = false,
                               .casing = 0,
                               .color = kWhite,
                               .font = "",
                               .italic = false,
                               .letter_spacing = 0.0F,
                               .line_spacing = 1.2F,
                               .shadow = false,
                               .shadow_blur = 0.15F,
                               .shadow_color = kOpaqueBlack,
                               .shadow_distance = 5.0F,
                               .shadow_opacity = 230.0F / 255.0F,
                               .size = 90.0F,
                               .stroke = false,
                               .stroke_color = kOpaqueBlack,
                               .stroke_width = 6.0F,
                               .underline = false,
                               .wrap = true};
  c.transform_anchor_x = 0.5F;
  c.transform_anchor_y = 0.5F;
  c.transform_opacity = 1.0F;
  c.transform_scale_x = 1.0F;
  c.transform_scale_y = 1.0F;
  c.uniform_scale = true;
  c.volume = 1.0F;
  return c;
}

void place(Clip& c, std::int32_t start, std::int32_t duration) {
  c.span = {.duration = {.den = 1, .num = 30, .value = duration}, .start = {.den = 1, .num = 30, .value = start}};
  c.timeline_start = c.span.start;
}

// Media 3, "beach.mp4", 1920 x 1080 with audio, 300 frames at 30/1.
models::Project project_with_media() {
  models::Project project = empty_project();
  project.add_media(testing::media_source(3, "/footage/beach.mp4", 1920, 1080, true));
  return project;
}

Clip expected_media_clip() {
  Clip c = default_looks();
  c.capabilities = {.extract_audio = true,
                    .reverse = true,
                    .always_on_a = true,
                    .always_on_b = true,
                    .audio_track = false,
                    .visual_a = true,
                    .visual_b = true,
                    .visual_c = true,
                    .shape = false,
                    .media_unfrozen = true,
                    .text = false,
                    .visual_d = true};
  c.duration_label = "3.0s";
  c.has_audio = true;
  c.head_room = 0;
  c.tail_room = 210;
  c.id = "7";
  c.media_height = 1080;
  c.media_id = "3";
  c.media_width = 1920;
  c.name = "beach";
  place(c, 10, 90);
  return c;
}

TEST(ClipToUi, PlainMediaClip) {
  const models::Project project = project_with_media();
  const models::Clip clip = media_clip(7, 3, ticks(10, 90));
  expect_same_record(expected_media_clip(), clip_to_ui(project, clip, models::TrackKind::Video, {}));
}

TEST(ClipToUi, MediaClipWithSettingsAndKeyframes) {
  const models::Project project = project_with_media();
  models::Clip clip = media_clip(7, 3, ticks(10, 90), ticks(30, 90));
  clip.link = models::LinkId(12);
  clip.speed = {2, 1};
  clip.reversed = true;
  clip.fade_in = 15;
  clip.blend_mode = models::BlendMode::ColorBurn;
  clip.transform.rotation = Param<float>::keyframed({{0, 10.0F, {}, {}}, {20, 30.0F, Easing::hold(), {}}});
  clip.filter = models::Filter{"warm", Param<float>::constant(0.6F)};
  clip.beats = {35, 60, 200};
  clip.denoise = true;

  Clip want = expected_media_clip();
  want.link = "12";
  want.speed = 2.0F;
  want.reversed = true;
  want.speed_label = "2x R";
  want.fade_in = 0.5F;
  want.blend_mode = "color_burn";
  want.blend_label = "Color Burn";
  want.transform_rotation = 10.0F;
  want.kf_rotation = {ParamKeyframe{.tick = 10, .value_x = 10.0F},
                      ParamKeyframe{.easing = 8, .tick = 30, .value_x = 30.0F}};
  want.filter_id = "warm";
  want.filter_label = "Warm";
  want.filter_intensity = 0.6F;
  want.source_start = 1.0F;
  want.head_room = 30;
  want.tail_room = 180;
  want.denoise = true;
  // Beats 35 and 60 lie in the source range 30..120; reversed, they map back to front.
  std::vector<std::int32_t> beats;
  for (const std::int64_t tick : clip.beat_timeline_ticks()) beats.push_back(static_cast<std::int32_t>(tick));
  ASSERT_EQ(beats.size(), 2U);
  want.beat_ticks = beats;
  expect_same_record(want, clip_to_ui(project, clip, models::TrackKind::Video, {}));
}

TEST(ClipToUi, MediaRemovedFromTheProject) {
  const models::Project project = empty_project();
  Clip want = expected_media_clip();
  want.has_audio = false;
  want.media_width = 0;
  want.media_height = 0;
  want.head_room = 0;
  want.tail_room = 0;
  want.name = "Clip 7";
  want.capabilities.extract_audio = false;
  expect_same_record(want, clip_to_ui(project, media_clip(7, 3, ticks(10, 90)), models::TrackKind::Video, {}));
}

TEST(ClipToUi, MediaClipOnAnAudioTrack) {
  const models::Project project = project_with_media();
  Clip want = expected_media_clip();
  want.capabilities.extract_audio = false;
  want.capabilities.audio_track = true;
  want.capabilities.visual_a = want.capabilities.visual_b = want.capabilities.visual_c = false;
  want.capabilities.visual_d = false;
  expect_same_record(want, clip_to_ui(project, media_clip(7, 3, ticks(10, 90)), models::TrackKind::Audio, {}));
}

TEST(ClipToUi, TextClipWithKeyframedSizeAndStroke) {
  models::Generator::Text text{.content = "Hello", .style = {}};
  text.style.size = Param<float>::keyframed({{0, 60.0F, {}, {}}, {10, 90.0F, Easing::ease_in(), {}}});
  text.style.stroke =
      models::TextStroke{Param<models::Rgba>::constant({200, 10, 10, 77}), Param<float>::constant(3.0F)};
  text.style.bold = true;
  const models::Clip clip = generated_clip(5, models::Generator(std::move(text)), ticks(100, 60));
  ContentSizes sizes{{models::ClipId(5), {640, 120}}, {models::ClipId(6), {1, 1}}};

  Clip want = default_looks();
  want.capabilities = {.always_on_a = true,
                       .always_on_b = true,
                       .visual_a = true,
                       .visual_b = true,
                       .visual_c = true,
                       .text = true,
                       .visual_d = true};
  want.duration_label = "2.0s";
  want.generator = "text";
  want.head_room = kUnlimitedTrimRoom;
  want.tail_room = kUnlimitedTrimRoom;
  want.id = "5";
  want.media_width = 640;
  want.media_height = 120;
  want.name = "Text";
  want.text = "Hello";
  want.text_style.size = 60.0F;
  want.text_style.bold = true;
  want.text_style.stroke = true;
  want.text_style.stroke_color = {200, 10, 10, 255};
  want.text_style.stroke_width = 3.0F;
  want.kf_text_size = {ParamKeyframe{.tick = 100, .value_x = 60.0F},
                       ParamKeyframe{.easing = 1, .tick = 110, .value_x = 90.0F}};
  place(want, 100, 60);
  expect_same_record(want, clip_to_ui(empty_project(), clip, models::TrackKind::Text, sizes));
}

TEST(ClipToUi, GeneratorKindsNamesAndFills) {
  using G = models::Generator;
  auto shape = [](models::Shape s) {
    G::Shape g{.shape = std::move(s)};
    g.rgba = Param<models::Rgba>::constant({1, 2, 3, 4});
    return G(std::move(g));
  };
  struct Case {
    const char* what;
    G generator;
    const char* kind;
    const char* name;
    Color fill;
  };
  const Case cases[] = {
      {"solid", G(G::SolidColor{.rgba = {9, 8, 7, 6}}), "solid", "Solid", {9, 8, 7, 6}},
      {"ellipse", shape(models::Shape::ellipse()), "ellipse", "Shape", {1, 2, 3, 4}},
      {"star", shape(models::Shape::star(5)), "rect", "Shape", {1, 2, 3, 4}},
      {"heart", shape(models::Shape::heart()), "rect", "Shape", {1, 2, 3, 4}},
      {"known sticker", G(G::Sticker{.asset = "heart"}), "sticker", "Heart", {}},
      {"unknown sticker", G(G::Sticker{.asset = "nope"}), "", "Sticker", {}},
      {"lottie", G(G::Lottie{.path = "/anim/confetti.json", .width = 10, .height = 10}), "sticker", "confetti", {}},
      {"effect", G(G::Effect{}), "effect", "Effect", {}},
      {"adjustment", G(G::Adjustment{}), "adjustment", "Adjustment", {}},
  };
  for (const Case& c : cases) {
    const Clip ui =
        clip_to_ui(empty_project(), generated_clip(4, c.generator, ticks(0, 10)), models::TrackKind::Sticker, {});
    EXPECT_EQ(ui.generator, Text(c.kind)) << c.what;
    EXPECT_EQ(ui.name, Text(c.name)) << c.what;
    EXPECT_EQ(ui.fill_color, c.fill) << c.what;
    EXPECT_TRUE(ui.media_id.empty()) << c.what;
  }
  const Clip star = clip_to_ui(empty_project(), generated_clip(4, shape(models::Shape::star(5)), ticks(0, 10)),
                               models::TrackKind::Sticker, {});
  EXPECT_EQ(star.shape_width, 960.0F);
  EXPECT_EQ(star.shape_height, 540.0F);
  EXPECT_TRUE(star.capabilities.shape);
}

TEST(ClipToUi, VolumeEnvelopePath) {
  models::Clip clip = media_clip(7, 3, ticks(0, 90));
  EXPECT_EQ(volume_path(clip), "");
  EXPECT_TRUE(clip_to_ui(project_with_media(), clip, models::TrackKind::Video, {}).kf_volume.empty());

  clip.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {89, 1.0F, {}, {}}});
  std::string flat = "M 0.0 500.0";
  for (int i = 1; i <= 48; ++i) flat += fmt::format(" L {:.1f} 500.0", i / 48.0 * 1000.0);
  EXPECT_EQ(volume_path(clip), flat);
  EXPECT_NE(flat.find(" L 20.8 500.0"), std::string::npos);
  EXPECT_EQ(flat.substr(flat.size() - 14), "L 1000.0 500.0");

  // Gain 2 at the top, 0 at the bottom; a one-tick clip samples tick 0 throughout.
  clip.timeline.duration.value = 1;
  clip.volume = Param<float>::keyframed({{0, 2.0F, {}, {}}, {1, 0.0F, {}, {}}});
  std::string top = "M 0.0 0.0";
  for (int i = 1; i <= 48; ++i) top += fmt::format(" L {:.1f} 0.0", i / 48.0 * 1000.0);
  EXPECT_EQ(volume_path(clip), top);
  const Clip ui = clip_to_ui(project_with_media(), clip, models::TrackKind::Video, {});
  EXPECT_TRUE(ui.has_volume_keyframes);
  EXPECT_EQ(ui.kf_volume.size(), 2U);
}

TEST(ClipToUi, VolumePathNumbersAreWrittenAsOneDecimalFormattingDoes) {
  // Gains whose y values fall near and on ties of the second decimal.
  const float gains[] = {0.0F, 2.5F, 1.9995F, 1.0001F, 0.0005F, 0.3333333F, 1.23456F, 0.999F, 1.5F, 0.1F, 1.7777F};
  std::vector<models::Keyframe<float>> keys;
  for (std::int64_t tick = 0; tick < 97; ++tick) keys.push_back({tick, gains[tick % std::size(gains)], {}, {}});
  models::Clip clip = media_clip(7, 3, ticks(0, 97));
  clip.volume = Param<float>::keyframed(keys);
  const auto y = [](float gain) {
    return (1.0 - std::min(1.0, std::max(0.0, static_cast<double>(gain) * 0.5))) * 1000.0;
  };
  std::string want = fmt::format("M 0.0 {:.1f}", y(keys[0].value));
  for (int i = 1; i <= 48; ++i) {
    want += fmt::format(" L {:.1f} {:.1f}", i / 48.0 * 1000.0, y(keys[static_cast<std::size_t>(2 * i)].value));
  }
  EXPECT_EQ(volume_path(clip), want);
}

TEST(ClipToUi, SpeedFallbacksAndTextShadowLists) {
  for (const core::Rational speed : {core::Rational{0, 1}, core::Rational{1, 0}}) {
    models::Clip clip = media_clip(7, 3, ticks(0, 90));
    clip.speed = speed;
    EXPECT_EQ(clip_to_ui(project_with_media(), clip, models::TrackKind::Video, {}).speed, 1.0F);
  }
  models::Clip fast = media_clip(7, 3, ticks(0, 90));
  fast.speed = {2, 1};
  const Clip ui = clip_to_ui(project_with_media(), fast, models::TrackKind::Video, {});
  EXPECT_TRUE(ui.speed_curve.empty());
  EXPECT_FALSE(ui.has_speed_curve);

  models::Generator::Text text{.content = "x", .style = {}};
  const Clip plain =
      clip_to_ui(empty_project(), generated_clip(1, models::Generator(text), ticks(0, 5)), models::TrackKind::Text, {});
  EXPECT_TRUE(plain.kf_text_shadow_blur.empty() && plain.kf_text_shadow_distance.empty() &&
              plain.kf_text_shadow_color.empty());
  EXPECT_FALSE(plain.text_style.shadow);
  EXPECT_EQ(plain.kf_text_size.size(), 0U);
}

}  // namespace
}  // namespace velmora::projection
