#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "projection/params.hpp"

namespace velmora::projection {
namespace {

using models::Easing;

ParamKeyframe row(std::int32_t tick, float x, std::int32_t easing = 0, float y = 0.0F) {
  return ParamKeyframe{.easing = easing, .tick = tick, .value_x = x, .value_y = y};
}

TEST(EasingCodes, ModelToUiAndBack) {
  struct Case {
    Easing easing;
    std::int32_t code;
  };
  const Easing snappy = *Easing::from_preset_id("snappy");
  const Easing overshoot = *Easing::from_preset_id("overshoot");
  const Easing anticipate = *Easing::from_preset_id("anticipate");
  const Case cases[] = {
      {Easing::linear(), 0},
      {Easing::ease_in(), 1},
      {Easing::ease_out(), 2},
      {Easing::ease_in_out(), 3},
      {Easing::bezier(0.1F, 0.2F, 0.3F, 0.4F), 4},
      {snappy, 5},
      {overshoot, 6},
      {anticipate, 7},
      {Easing::hold(), 8},
  };
  for (const Case& c : cases) {
    const UiEasing ui = easing_to_ui(c.easing);
    EXPECT_EQ(ui.code, c.code) << c.easing.debug();
    const ParamKeyframe back{.ease_x1 = ui.x1, .ease_x2 = ui.x2, .ease_y1 = ui.y1, .ease_y2 = ui.y2, .easing = ui.code};
    EXPECT_EQ(easing_from_ui(back), c.easing) << c.easing.debug();
  }
  EXPECT_EQ(easing_to_ui(Easing::bezier(0.1F, 0.2F, 0.3F, 0.4F)),
            (UiEasing{.code = 4, .x1 = 0.1F, .y1 = 0.2F, .x2 = 0.3F, .y2 = 0.4F}));
  // A preset code ignores the row's numbers; an unknown code reads as linear.
  EXPECT_EQ(easing_from_ui(ParamKeyframe{.ease_x1 = 0.9F, .ease_x2 = 0.9F, .easing = 6}), overshoot);
  EXPECT_EQ(easing_from_ui(row(0, 0.0F, 42)), Easing::linear());
}

TEST(ParamRebuild, Vec2RowsKeepTheirTangentsOnlyWhenFlagged) {
  const List<ParamKeyframe> rows{
      ParamKeyframe{.has_tangents = true,
                    .tangent_in_x = 1,
                    .tangent_in_y = 2,
                    .tangent_out_x = 3,
                    .tangent_out_y = 4,
                    .tick = 5,
                    .value_x = 0.5F,
                    .value_y = -0.5F},
      ParamKeyframe{.tangent_in_x = 9, .tick = 9, .value_x = 1.0F},
  };
  const auto keys = vec2_param(rows);
  ASSERT_EQ(keys.size(), 2U);
  ASSERT_TRUE(keys[0].tangents.has_value());
  EXPECT_EQ(keys[0].tangents->in_t, (models::Vec2{1, 2}));
  EXPECT_EQ(keys[0].tangents->out_t, (models::Vec2{3, 4}));
  EXPECT_EQ(keys[0].value, (models::Vec2{0.5F, -0.5F}));
  EXPECT_FALSE(keys[1].tangents.has_value());
  EXPECT_FALSE(scalar_param(rows)[0].tangents.has_value());
}

TEST(ParamSampling, PlayheadIsClampedIntoTheClip) {
  Clip clip;
  clip.span.start.value = 100;
  clip.span.duration.value = 11;  // frames 100..110
  clip.transform_opacity = 0.25F;
  clip.kf_opacity = {row(100, 0.0F), row(110, 1.0F)};
  struct Case {
    std::int64_t playhead;
    float opacity;
  };
  for (const Case c : {Case{0, 0.0F}, Case{105, 0.5F}, Case{110, 1.0F}, Case{500, 1.0F}}) {
    EXPECT_FLOAT_EQ(sampled_transform(clip, c.playhead).opacity, c.opacity) << c.playhead;
  }
  // Durations 0 and 1 both sample at the start.
  for (const std::int32_t duration : {0, 1}) {
    clip.span.duration.value = duration;
    EXPECT_EQ(sampling_tick(clip, 300), 100);
  }
  // Without rows the constant holds everywhere.
  clip.kf_opacity = {};
  EXPECT_EQ(sampled_transform(clip, 7).opacity, 0.25F);
}

TEST(ParamSampling, KeysOfTheScalarAndPairTables) {
  Clip clip;
  clip.span.duration.value = 100;
  clip.text_style.size = 48.0F;
  clip.mask_feather = 0.2F;
  clip.kf_style_glow_radius = {row(0, 10.0F), row(10, 20.0F)};
  clip.mask_size_w = 0.5F;
  clip.mask_size_h = 0.75F;
  clip.kf_position = {row(0, 0.0F, 0, 0.0F), row(10, 1.0F, 0, -1.0F)};

  EXPECT_EQ(sampled_scalar_param(clip, "text_size", 3), std::optional<float>(48.0F));
  EXPECT_EQ(sampled_scalar_param(clip, "look_mask_feather", 3), std::optional<float>(0.2F));
  EXPECT_EQ(sampled_scalar_param(clip, "style_glow_radius", 5), std::optional<float>(15.0F));
  for (const char* key : {"opacity", "volume", "position", "Text_size", ""}) {
    EXPECT_FALSE(sampled_scalar_param(clip, key, 0).has_value()) << key;
  }
  EXPECT_EQ(sampled_vec2_param(clip, "look_mask_size", 0), (std::pair<float, float>{0.5F, 0.75F}));
  EXPECT_EQ(sampled_vec2_param(clip, "position", 5), (std::pair<float, float>{0.5F, -0.5F}));
  EXPECT_FALSE(sampled_vec2_param(clip, "scale", 0).has_value());
}

TEST(ParamSampling, TransformSampleReportsUniformScaleAndRows) {
  Clip clip;
  clip.span.duration.value = 100;
  clip.transform_scale_x = 1.5F;
  clip.transform_scale_y = 1.5F;
  clip.kf_rotation = {row(10, 0.0F, 2), row(20, 90.0F)};
  TransformSample sample = transform_sample(clip, 10);
  EXPECT_TRUE(sample.uniform_scale);
  EXPECT_TRUE(sample.rotation_row.keyed);
  EXPECT_EQ(sample.rotation_row.easing, 2);
  EXPECT_EQ(sample.rotation_row.next_tick, 20);
  EXPECT_FALSE(sample.scale_row.has_keyframes);
  clip.transform_scale_y = 2.0F;
  EXPECT_FALSE(transform_sample(clip, 10).uniform_scale);

  apply_sampled_transform(clip, 15);
  EXPECT_FLOAT_EQ(clip.transform_rotation, 67.5F);  // ease out at half way: 0.75 of the segment
  EXPECT_FALSE(clip.uniform_scale);
  EXPECT_EQ(clip.kf_rotation.size(), 2U);  // rows stay
}

TEST(RowState, Table) {
  const List<ParamKeyframe> rows{row(10, 0, 1), row(20, 0, 3), row(30, 0, 2)};
  struct Case {
    std::int64_t playhead;
    ParamRowState state;
  };
  const Case cases[] = {
      {5, {.easing = 0, .next_tick = 10, .prev_tick = -1, .has_keyframes = true, .keyed = false}},
      {10, {.easing = 1, .next_tick = 20, .prev_tick = -1, .has_keyframes = true, .keyed = true}},
      {20, {.easing = 3, .next_tick = 30, .prev_tick = 10, .has_keyframes = true, .keyed = true}},
      {25, {.easing = 0, .next_tick = 30, .prev_tick = 20, .has_keyframes = true, .keyed = false}},
      {31, {.easing = 0, .next_tick = -1, .prev_tick = 30, .has_keyframes = true, .keyed = false}},
  };
  for (const Case& c : cases) EXPECT_EQ(row_state(rows, c.playhead), c.state) << c.playhead;
  EXPECT_EQ(row_state({}, 5), (ParamRowState{.easing = 0, .next_tick = -1, .prev_tick = -1}));
}

TEST(MergedKeyframeTicks, SortedDistinctAndWithoutAudio) {
  Clip clip;
  clip.kf_brightness = {row(12, 0)};
  clip.kf_mask_center = {row(12, 0), row(40, 0)};
  clip.kf_text_color = {row(5, 0)};
  clip.kf_volume = {row(1, 0)};
  clip.kf_pan = {row(2, 0)};
  EXPECT_EQ(merged_keyframe_ticks(clip), (List<std::int32_t>{5, 12, 40}));

  const AudioSample audio = audio_sample(clip, 1);
  EXPECT_TRUE(audio.volume_row.keyed);
  EXPECT_EQ(audio.pan_row.next_tick, 2);
}

}  // namespace
}  // namespace velmora::projection
