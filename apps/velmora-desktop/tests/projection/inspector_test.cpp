#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "projection/clip_projection.hpp"
#include "projection/inspector.hpp"
#include "projection/placement.hpp"

namespace velmora::projection {
namespace {

Clip named_clip(const char* id, std::int32_t start = 0) {
  Clip clip;
  clip.id = id;
  clip.span.start.value = start;
  clip.span.duration.value = 100;
  return clip;
}

Sequence two_tracks() {
  Sequence sequence;
  sequence.tracks = std::vector<Track>{
      Track{.clips = std::vector<Clip>{named_clip("1"), named_clip("2")}, .id = "10", .kind = TrackKind::Text},
      Track{.clips = std::vector<Clip>{named_clip("3")}, .id = "20", .kind = TrackKind::Audio, .duck_source = true},
  };
  return sequence;
}

TEST(ResolveSelection, Table) {
  const Sequence sequence = two_tracks();
  struct Case {
    const char* track;
    const char* clip;
    bool found;
    TrackKind kind;
  };
  const Case cases[] = {
      {"10", "2", true, TrackKind::Text},  {"20", "3", true, TrackKind::Audio}, {"10", "3", false, TrackKind::Video},
      {"10", "", false, TrackKind::Video}, {"", "1", false, TrackKind::Video},  {"99", "1", false, TrackKind::Video},
  };
  for (const Case& c : cases) {
    const SelectedClipInfo info = resolve_selection(sequence, c.track, c.clip);
    EXPECT_EQ(info.found, c.found) << c.track << "/" << c.clip;
    EXPECT_EQ(info.track_kind, c.kind) << c.track << "/" << c.clip;
    EXPECT_EQ(info.clip.id, Text(c.found ? c.clip : "")) << c.track << "/" << c.clip;
  }
}

TEST(SampleScalarParam, KeysComponentsAndKeyframeState) {
  // A clip projected without a mask shows the default mask size 1 x 1.
  models::Project project = testing::empty_project();
  const Clip projected =
      clip_to_ui(project, testing::generated_clip(1, models::Generator::SolidColor{}, testing::ticks(0, 50)),
                 models::TrackKind::Sticker, {});
  EXPECT_EQ(sample_scalar_param(projected, "look_mask_size_y", 3).value, 1.0F);
  EXPECT_EQ(sample_scalar_param(projected, "style_shadow_offset_x", 3).value, 4.0F);

  Clip clip = named_clip("1");
  clip.kf_brightness = {ParamKeyframe{.tick = 10, .value_x = 0.0F},
                        ParamKeyframe{.easing = 3, .tick = 20, .value_x = 1.0F},
                        ParamKeyframe{.tick = 30, .value_x = 0.0F}};
  clip.kf_mask_center = {ParamKeyframe{.tick = 0, .value_x = 0.1F, .value_y = 0.2F}};
  const ScalarParamSample at20 = sample_scalar_param(clip, "look_adjust_brightness", 20);
  EXPECT_EQ(
      at20,
      (ScalarParamSample{
          .value = 1.0F, .easing = 3, .next_tick = 30, .prev_tick = 10, .has_keyframes = true, .on_keyframe = true}));
  const ScalarParamSample at25 = sample_scalar_param(clip, "look_adjust_brightness", 25);
  EXPECT_FALSE(at25.on_keyframe);
  EXPECT_EQ(at25.easing, 0);
  EXPECT_EQ(at25.prev_tick, 20);
  EXPECT_EQ(at25.next_tick, 30);

  const ScalarParamSample centre_y = sample_scalar_param(clip, "look_mask_center_y", 0);
  EXPECT_EQ(centre_y.value, 0.2F);
  EXPECT_TRUE(centre_y.on_keyframe);

  const ScalarParamSample none = sample_scalar_param(clip, "look_adjust_brightness_x", 20);
  EXPECT_EQ(none, ScalarParamSample{});  // zeros, not -1
  EXPECT_EQ(sample_scalar_param(clip, "opacity", 20), ScalarParamSample{});
  const ScalarParamSample empty_rows = sample_scalar_param(clip, "text_size", 20);
  EXPECT_EQ(empty_rows.next_tick, -1);
  EXPECT_FALSE(empty_rows.has_keyframes);
}

TEST(CanDuckUnderVoice, OnlyAnotherDuckingAudioTrack) {
  Sequence sequence = two_tracks();
  EXPECT_TRUE(can_duck_under_voice(sequence, "10"));
  EXPECT_FALSE(can_duck_under_voice(sequence, "20"));  // its own track
  EXPECT_FALSE(can_duck_under_voice(Sequence{}, "10"));
}

TEST(CompensateAnchorPosition, KeepsThePictureStill) {
  Sequence sequence;
  sequence.width = 1920.0F;
  sequence.height = 1080.0F;
  Clip clip = named_clip("1");
  clip.media_id = "5";
  clip.media_width = 1920;
  clip.media_height = 1080;
  clip.transform_anchor_x = 0.5F;
  clip.transform_anchor_y = 0.5F;
  clip.transform_position_x = 0.1F;
  clip.transform_position_y = -0.2F;
  clip.transform_scale_x = 0.5F;
  clip.transform_scale_y = 0.5F;
  clip.transform_opacity = 1.0F;

  // Anchor left at the centre: the picture centre's offset.
  const CompensatedPosition same = compensate_anchor_position(clip, sequence, 0, 0.5F, 0.5F, 0.5F, 0.5F, 0.0F);
  EXPECT_NEAR(same.position_x, 0.1F, 1e-6);
  EXPECT_NEAR(same.position_y, -0.2F, 1e-6);

  // Anchor at the top-left corner of a 960 x 540 picture: a quarter canvas left and up.
  const CompensatedPosition corner = compensate_anchor_position(clip, sequence, 0, 0.0F, 0.0F, 0.5F, 0.5F, 0.0F);
  EXPECT_NEAR(corner.position_x, 0.1F - 0.25F, 1e-6);
  EXPECT_NEAR(corner.position_y, -0.2F - 0.25F, 1e-6);

  // Turned a quarter: the offsets swap roles (x from the picture's height, y from its width).
  clip.transform_position_x = 0.0F;
  clip.transform_position_y = 0.0F;
  const CompensatedPosition turned = compensate_anchor_position(clip, sequence, 0, 0.0F, 0.5F, 0.5F, 0.5F, 90.0F);
  EXPECT_NEAR(turned.position_x, 0.0F, 1e-5);
  EXPECT_NEAR(turned.position_y, -480.0F / 1080.0F, 1e-5);

  // The moved anchor lands where the compensated position says.
  Clip moved = clip;
  moved.transform_anchor_x = 0.0F;
  moved.transform_anchor_y = 0.5F;
  moved.transform_rotation = 90.0F;
  moved.transform_position_x = turned.position_x;
  moved.transform_position_y = turned.position_y;
  const ClipPlacement before = clip_placement(
      [&] {
        Clip c = clip;
        c.transform_rotation = 90.0F;
        return c;
      }(),
      1920, 1080);
  const ClipPlacement after = clip_placement(moved, 1920, 1080);
  EXPECT_NEAR(after.centre_x, before.centre_x, 1e-3);
  EXPECT_NEAR(after.centre_y, before.centre_y, 1e-3);
}

TEST(TextStyleFromUi, ClampsAlignmentCaseAndOpacities) {
  TextClipStyle style;
  style.font = "Inter";
  style.size = 72.0F;
  style.color = {1, 2, 3, 4};
  style.align_h = 7;
  style.align_v = 2;
  style.casing = 9;
  style.background = true;
  style.background_color = {10, 20, 30, 255};
  style.background_opacity = 1.4F;
  style.shadow = true;
  style.shadow_color = {5, 5, 5, 255};
  style.shadow_opacity = 0.5F;
  style.stroke = false;
  const models::TextStyle model = text_style_from_ui(style);
  EXPECT_EQ(model.font, "Inter");
  EXPECT_TRUE(model.size.is_constant() && model.fill.is_constant());
  EXPECT_EQ(model.size.sample(0), 72.0F);
  EXPECT_EQ(model.fill.sample(0), (models::Rgba{1, 2, 3, 4}));
  EXPECT_EQ(model.align_h, models::TextAlignH::Center);
  EXPECT_EQ(model.align_v, models::TextAlignV::Bottom);
  EXPECT_EQ(model.text_case, models::TextCase::Normal);
  ASSERT_TRUE(model.background.has_value());
  EXPECT_EQ(model.background->rgba.sample(0), (models::Rgba{10, 20, 30, 255}));
  ASSERT_TRUE(model.shadow.has_value());
  EXPECT_EQ(model.shadow->rgba.sample(0).a, 128);
  EXPECT_FALSE(model.stroke.has_value());
  EXPECT_FALSE(model.effect_preset.has_value());
}

}  // namespace
}  // namespace velmora::projection
