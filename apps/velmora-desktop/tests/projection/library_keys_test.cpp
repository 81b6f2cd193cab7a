#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "projection/library_keys.hpp"

namespace velmora::projection {
namespace {

using models::ClipParam;
using models::ParamValue;

TEST(FileExtensions, Table) {
  struct Case {
    const char* path;
    bool media;
    bool audio;
  };
  const Case cases[] = {
      {"/v/clip.MP4", true, false},  {"/a/song.FLAC", true, true},
      {"/a/.mp3", false, false},     {"/a/name.", false, false},
      {"/i/anim.gif", false, false}, {"/i/photo.JpEg", true, false},
      {"noext", false, false},       {"/d.mp4/file", false, false},
      {"/a/x.\xff", false, false},   {"/a/archive.tar.ogg", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(media_extension_supported(c.path), c.media) << c.path;
    EXPECT_EQ(audio_extension(c.path), c.audio) << c.path;
  }
}

TEST(OsDropTimelineTarget, EdgesRowsAndRefusals) {
  DropTargetInputs ui{.drop_x = 100,
                      .drop_y = 500,
                      .drop_width = 800,
                      .drop_height = 300,
                      .lane_height = 60,
                      .zoom = 2,
                      .viewport_x = 0,
                      .viewport_y = 0,
                      .origin_x = 150,
                      .origin_y = 520};
  struct Case {
    float x;
    float y;
    std::optional<DropTarget> target;
  };
  const Case cases[] = {
      {100, 500, DropTarget{.track_index = -2, .tick = 0}},  // left and top edges are inside; left of origin -> 0
      {899.9F, 600, DropTarget{.track_index = 0, .tick = 375}},
      {900, 600, std::nullopt},  // right edge outside
      {300, 800, std::nullopt},  // bottom edge outside
      {251, 530, DropTarget{.track_index = -1, .tick = 51}},  // first lane row; 50.5 rounds away from zero
      {250, 590, DropTarget{.track_index = 0, .tick = 50}},   // second row
  };
  for (const Case& c : cases) EXPECT_EQ(os_drop_timeline_target(ui, c.x, c.y), c.target) << c.x << "," << c.y;

  ui.viewport_x = -100;  // scrolled right by 100 px: 50 ticks further
  EXPECT_EQ(os_drop_timeline_target(ui, 250, 590)->tick, 100);
  for (const auto change :
       {+[](DropTargetInputs& u) { u.launch_screen_open = true; },
        +[](DropTargetInputs& u) { u.preview_maximized = true; }, +[](DropTargetInputs& u) { u.zoom = 0; },
        +[](DropTargetInputs& u) { u.lane_height = 0; }, +[](DropTargetInputs& u) { u.drop_width = 0; }}) {
    DropTargetInputs refused = ui;
    change(refused);
    EXPECT_FALSE(os_drop_timeline_target(refused, 250, 590).has_value());
  }
}

TEST(GeneratorFromKey, Table) {
  using G = models::Generator;
  EXPECT_EQ(generator_from_key("text")->get_if<G::Text>()->content, "Title");
  EXPECT_EQ(generator_from_key("text")->get_if<G::Text>()->style, models::TextStyle{});
  EXPECT_EQ(generator_from_key("solid")->get_if<G::SolidColor>()->rgba, (models::Rgba{30, 30, 30, 255}));
  const std::optional<G> rect = generator_from_key("rect");
  ASSERT_TRUE(rect && rect->get_if<G::Shape>());
  EXPECT_EQ(rect->get_if<G::Shape>()->shape.kind(), models::ShapeKind::Rectangle);
  EXPECT_EQ(rect->get_if<G::Shape>()->width.sample(0), 200.0F);
  EXPECT_EQ(rect->get_if<G::Shape>()->height.sample(0), 200.0F);
  EXPECT_EQ(generator_from_key("ellipse")->get_if<G::Shape>()->shape.kind(), models::ShapeKind::Ellipse);
  EXPECT_EQ(generator_from_key("sticker:heart")->get_if<G::Sticker>()->asset, "heart");
  EXPECT_EQ(generator_from_key("effect:")->kind(), models::GeneratorKind::Effect);
  EXPECT_EQ(generator_from_key("effect:glow")->kind(), models::GeneratorKind::Effect);
  for (const char* key : {"sticker:", "sticker:unknown", "Text", "SOLID", "effect", "lottie:x", ""}) {
    EXPECT_FALSE(generator_from_key(key).has_value()) << key;
  }
}

TEST(ClipParamValue, KeysAndColourPacking) {
  EXPECT_EQ(clip_param_value("scale", 2, 2), std::pair(ClipParam::scale(), ParamValue::scalar(2)));
  EXPECT_EQ(clip_param_value("scale", 2, 3), std::pair(ClipParam::scale(), ParamValue::vec2({2, 3})));
  EXPECT_EQ(clip_param_value("crop", 0.1F, 0.2F), std::pair(ClipParam::crop(), ParamValue::rect({0.1F, 0.2F, 1, 1})));
  EXPECT_EQ(clip_param_value("anchor", 0.1F, 0.2F),
            std::pair(ClipParam::anchor_point(), ParamValue::vec2({0.1F, 0.2F})));
  EXPECT_EQ(clip_param_value("text_fill", 300.4F, 1000.6F),
            std::pair(ClipParam::text(models::TextParam::Fill), ParamValue::color({1, 44, 3, 233})));
  EXPECT_EQ(clip_param_value("style_glow_color", -5, 70000),
            std::pair(ClipParam::style(models::StyleParam::GlowColor), ParamValue::color({0, 0, 255, 255})));
  EXPECT_EQ(clip_param_value("look_mask_size", 0.5F, 0.25F),
            std::pair(ClipParam::look(models::LookParam::MaskSize), ParamValue::vec2({0.5F, 0.25F})));
  EXPECT_EQ(clip_param_value("look_adjust_vignette", 0.3F, 9),
            std::pair(ClipParam::look(models::LookParam::AdjustVignette), ParamValue::scalar(0.3F)));
  for (const char* key : {"speed", "width", "effect", "Position", "look_mask_size_x", ""}) {
    EXPECT_FALSE(clip_param_value(key, 1, 1).has_value()) << key;
  }
  EXPECT_EQ(color_from_ui(std::nanf(""), 65535), (models::Rgba{0, 0, 255, 255}));
}

TEST(StylePreview, AddsMissingBlocksWithDefaults) {
  models::LayerStyles styles;
  EXPECT_TRUE(apply_style_preview_constant(styles, "style_shadow_offset_x", 0, 10, 0));
  ASSERT_TRUE(styles.shadow.has_value());
  EXPECT_EQ(styles.shadow->offset.sample(0), (models::Vec2{10, 4}));
  EXPECT_EQ(styles.shadow->rgba.sample(0), (models::Rgba{0, 0, 0, 128}));
  EXPECT_EQ(styles.shadow->blur.sample(0), 8.0F);
  EXPECT_TRUE(apply_style_preview_constant(styles, "style_shadow_offset_y", 0, -2, 0));
  EXPECT_EQ(styles.shadow->offset.sample(0), (models::Vec2{10, -2}));

  EXPECT_TRUE(apply_style_preview_constant(styles, "style_glow_radius", 0, 20, 0));
  ASSERT_TRUE(styles.glow.has_value());
  EXPECT_EQ(styles.glow->radius.sample(0), 20.0F);
  EXPECT_EQ(styles.glow->intensity.sample(0), 1.0F);
  EXPECT_EQ(styles.glow->rgba.sample(0), (models::Rgba{255, 255, 255, 255}));

  // A keyframed field becomes a constant; other blocks stay absent.
  styles.glow->radius = models::Param<float>::keyframed({{0, 1.0F, {}, {}}, {10, 2.0F, {}, {}}});
  EXPECT_TRUE(apply_style_preview_constant(styles, "style_glow_radius", 5, 7, 0));
  EXPECT_TRUE(styles.glow->radius.is_constant());
  EXPECT_FALSE(styles.outline.has_value() || styles.background.has_value());

  const models::LayerStyles before = styles;
  EXPECT_FALSE(apply_style_preview_constant(styles, "opacity", 0, 0.5F, 0));
  EXPECT_FALSE(apply_style_preview_constant(styles, "look_mask_feather", 0, 0.5F, 0));
  EXPECT_EQ(styles, before);
}

TEST(StickerThumbnail, FirstFrameOfABuiltInSticker) {
  const models::StickerSpec* heart = models::sticker_spec("heart");
  ASSERT_NE(heart, nullptr);
  const std::optional<Image> image = sticker_thumbnail(*heart);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels->width, heart->width);
  EXPECT_EQ(image->pixels->height, heart->height);

  const std::uint8_t junk[] = {1, 2, 3};
  models::StickerSpec broken = *heart;
  broken.bytes = junk;
  EXPECT_FALSE(sticker_thumbnail(broken).has_value());
}

}  // namespace
}  // namespace velmora::projection
