#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "generator_resolve.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/sticker.hpp"

namespace velmora::render::resolve {
namespace {

using models::Generator;
using models::Param;

GeneratorContext hd_context() {
  GeneratorContext ctx;
  ctx.position = {960.0F, 540.0F};
  ctx.anchor = {0.25F, 0.75F};
  ctx.uv_rect = UvRect{1.0F, 0.0F, 0.0F, 1.0F};
  ctx.rotation = 0.5F;
  ctx.opacity = 0.8F;
  ctx.canvas_width = 1920.0F;
  ctx.canvas_height = 1080.0F;
  ctx.time_seconds = 1.25;
  ctx.effects = {ResolvedPass{"vignette", {0.5F}}};
  return ctx;
}

Generator::Text text_gen(std::string content) {
  Generator::Text t;
  t.content = std::move(content);
  return t;
}

Generator::Shape shape_gen(models::Shape shape, float w, float h) {
  Generator::Shape s{std::move(shape)};
  s.width = Param<float>::constant(w);
  s.height = Param<float>::constant(h);
  return s;
}

models::ShapeStroke stroke(float width) {
  return models::ShapeStroke{Param<models::Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(width)};
}

TEST(ResolveGenerator, TextKeepsTheClipPlacementAndLookAndScalesItsContent) {
  GeneratorContext ctx = hd_context();
  ctx.scale_x = 2.0F;
  ctx.scale_y = 0.5F;
  ctx.grade = ColorGrade{.contrast = 0.2F};
  ctx.lut = LayerLut{"/looks/a.cube", 0.5F};
  Generator::Text gen = text_gen("hello");
  gen.style.text_case = models::TextCase::Upper;
  const std::optional<SceneLayer> layer = resolve_generator(gen, ctx);
  ASSERT_TRUE(layer.has_value());
  const auto* src = layer->source.get_if<LayerSource::Text>();
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->text, "HELLO");
  EXPECT_FALSE(src->animation.has_value());
  EXPECT_EQ(layer->size_mode, SizeMode::ContentScale);
  EXPECT_EQ(layer->size, (Vec2{2.0F, 0.5F}));
  EXPECT_EQ(layer->position, ctx.position);
  EXPECT_EQ(layer->anchor, ctx.anchor);
  EXPECT_EQ(layer->uv_rect, ctx.uv_rect);
  EXPECT_EQ(layer->rotation, 0.5F);
  EXPECT_EQ(layer->opacity, 0.8F);
  EXPECT_EQ(layer->effects, ctx.effects);
  EXPECT_EQ(layer->grade, ctx.grade);
  EXPECT_EQ(layer->lut, ctx.lut);
  EXPECT_FALSE(layer->clip || layer->styles || layer->mask || layer->chroma);
  EXPECT_EQ(layer->blend_mode, 0);
}

TEST(ResolveGenerator, BlankTextDrawsNothing) {
  for (const char* content : {"", "   ", "\t\n", "\u00a0\u3000"}) {
    EXPECT_FALSE(resolve_generator(text_gen(content), hd_context()).has_value()) << content;
  }
}

TEST(ResolveTextStyle, SizesAreQuarterPixelsOfTheCanvas) {
  struct Case {
    float canvas_h, size, line_spacing, letter_spacing;
    float want_size, want_line_height, want_letter_spacing;
  };
  const std::vector<Case> cases = {
      {1080.0F, 48.1F, 1.2F, 0.0F, 48.0F, 57.5F, 0.0F},  // 192.4 -> 192; 230.4 -> 230
      {1920.0F, 60.0F, 1.0F, 3.0F, 106.75F, 106.75F, 5.25F},  // 426.67 -> 427; 21.33 -> 21
      {1080.0F, 10.125F, 1.0F, -0.125F, 10.25F, 10.25F, -0.25F},  // 40.5 -> 41, -0.5 -> -1: away from zero
  };
  for (const Case& c : cases) {
    models::TextStyle style;
    style.size = Param<float>::constant(c.size);
    style.line_spacing = Param<float>::constant(c.line_spacing);
    style.letter_spacing = Param<float>::constant(c.letter_spacing);
    const text::TextStyle out = resolve_text_style(style, 1080.0F, c.canvas_h / 1080.0F, 0);
    EXPECT_EQ(out.size, c.want_size) << c.size;
    EXPECT_EQ(out.line_height, c.want_line_height) << c.size;
    EXPECT_EQ(out.letter_spacing, c.want_letter_spacing) << c.size;
  }
}

TEST(ResolveTextStyle, CopiesFlagsAndScalesOnlyTheLengthsInReferencePixels) {
  models::TextStyle style;
  style.font = "DejaVu Serif";
  style.bold = true;
  style.underline = true;
  style.fill = Param<models::Rgba>::constant({1, 2, 3, 4});
  style.align_h = models::TextAlignH::Right;
  style.align_v = models::TextAlignV::Bottom;
  style.wrap = true;
  style.stroke = models::TextStroke{Param<models::Rgba>::constant({5, 6, 7, 8}), Param<float>::constant(4.0F)};
  style.background = models::TextBackground{Param<models::Rgba>::constant({9, 9, 9, 9}), Param<float>::constant(0.5F)};
  style.shadow = models::TextShadow{Param<models::Rgba>::constant({1, 1, 1, 1}), Param<float>::constant(0.3F),
                                    Param<float>::constant(10.0F)};
  const text::TextStyle out = resolve_text_style(style, 1080.0F, 2.0F, 0);
  EXPECT_EQ(out.family, text::FontFamily::named("DejaVu Serif"));
  EXPECT_EQ(out.color, (text::Rgba{1, 2, 3, 4}));
  EXPECT_TRUE(out.bold);
  EXPECT_FALSE(out.italic);
  EXPECT_TRUE(out.underline);
  EXPECT_EQ(out.align, text::kAlignRight);
  EXPECT_EQ(out.align_v, text::kAlignBottom);
  EXPECT_EQ(out.wrap_width, std::optional<float>(1080.0F));
  EXPECT_EQ(out.stroke, (text::TextStroke{{5, 6, 7, 8}, 8.0F}));
  EXPECT_EQ(out.background, (text::TextBackground{{9, 9, 9, 9}, 0.5F}));
  EXPECT_EQ(out.shadow, (text::TextShadow{{1, 1, 1, 1}, 0.3F, 20.0F}));
  EXPECT_EQ(out.min_padding, 0U);

  models::TextStyle plain;
  plain.wrap = false;
  const text::TextStyle p = resolve_text_style(plain, 0.0F, 1.0F, 0);
  EXPECT_EQ(p.family, text::FontFamily(text::FontFamily::SansSerif{}));
  EXPECT_FALSE(p.wrap_width.has_value());
  EXPECT_FALSE(p.stroke || p.background || p.shadow);
  plain.wrap = true;
  EXPECT_EQ(resolve_text_style(plain, 0.0F, 1.0F, 0).wrap_width, std::optional<float>(1.0F));
}

TEST(ResolveGenerator, SizedContentFollowsTheScaleAndTheCanvasHeight) {
  const models::StickerSpec* heart = models::sticker_spec("heart");
  ASSERT_NE(heart, nullptr);
  struct Case {
    std::string name;
    Generator gen;
    float canvas_h, sx, sy;
    Vec2 want;
  };
  const std::vector<Case> cases = {
      {"solid half", Generator::SolidColor{{1, 2, 3, 4}}, 1080.0F, 0.5F, 0.5F, {960.0F, 540.0F}},
      {"solid tall", Generator::SolidColor{{1, 2, 3, 4}}, 2160.0F, 1.0F, 2.0F, {1920.0F, 4320.0F}},
      {"lottie", Generator::Lottie{"a.json", 512, 256}, 2160.0F, 1.0F, 0.5F, {1024.0F, 256.0F}},
      {"sticker",
       Generator::Sticker{"heart"},
       540.0F,
       2.0F,
       1.0F,
       {static_cast<float>(heart->width), static_cast<float>(heart->height) * 0.5F}},
  };
  for (const Case& c : cases) {
    GeneratorContext ctx = hd_context();
    ctx.canvas_height = c.canvas_h;
    ctx.scale_x = c.sx;
    ctx.scale_y = c.sy;
    const std::optional<SceneLayer> layer = resolve_generator(c.gen, ctx);
    ASSERT_TRUE(layer.has_value()) << c.name;
    EXPECT_EQ(layer->size_mode, SizeMode::Pixels) << c.name;
    EXPECT_EQ(layer->size, c.want) << c.name;
    EXPECT_EQ(layer->position, ctx.position) << c.name;
  }
  const GeneratorContext ctx = hd_context();
  EXPECT_EQ(resolve_generator(Generator::Sticker{"heart"}, ctx)->source,
            LayerSource(LayerSource::Sticker{"heart", 1.25}));
  EXPECT_EQ(resolve_generator(Generator::Lottie{"a.json", 1, 1}, ctx)->source,
            LayerSource(LayerSource::Lottie{"a.json", 1.25}));
  EXPECT_EQ(resolve_generator(Generator::SolidColor{{1, 2, 3, 4}}, ctx)->source,
            LayerSource(LayerSource::Solid{{1, 2, 3, 4}}));
  for (const char* id : {"", "Heart", "unicorn"}) {
    EXPECT_FALSE(resolve_generator(Generator::Sticker{id}, ctx).has_value()) << id;
  }
}

TEST(ResolveGenerator, PassLayersCoverTheCanvasAndKeepOnlyWhatTheyApply) {
  const ColorGrade grade{.saturation = -1.0F};
  const LayerLut lut{"/l.cube", 0.4F};
  struct Case {
    std::string name;
    Generator gen;
    bool with_effects, with_grade, with_lut;
    bool drawn;
    bool want_effects, want_grade, want_lut;
  };
  const std::vector<Case> cases = {
      {"effect with effects", Generator::Effect{}, true, true, false, true, true, false, false},
      {"effect with lut only", Generator::Effect{}, false, true, true, true, false, false, true},
      {"effect empty", Generator::Effect{}, false, true, false, false, false, false, false},
      {"filter graded", Generator::Filter{}, true, true, false, true, false, true, false},
      {"filter lut only", Generator::Filter{}, true, false, true, true, false, false, true},
      {"filter empty", Generator::Filter{}, true, false, false, false, false, false, false},
      {"adjustment graded", Generator::Adjustment{}, false, true, true, true, false, true, true},
      {"adjustment empty", Generator::Adjustment{}, true, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    GeneratorContext ctx = hd_context();
    ctx.canvas_width = 1080.0F;
    ctx.canvas_height = 1920.0F;
    ctx.scale_x = 3.0F;
    if (!c.with_effects) ctx.effects.clear();
    if (c.with_grade) ctx.grade = grade;
    if (c.with_lut) ctx.lut = lut;
    const std::optional<SceneLayer> layer = resolve_generator(c.gen, ctx);
    ASSERT_EQ(layer.has_value(), c.drawn) << c.name;
    if (!layer) continue;
    EXPECT_TRUE(layer->source.is<LayerSource::Adjustment>()) << c.name;
    EXPECT_EQ(layer->position, (Vec2{540.0F, 960.0F})) << c.name;
    EXPECT_EQ(layer->anchor, (Vec2{0.5F, 0.5F})) << c.name;
    EXPECT_EQ(layer->uv_rect, UvRect{}) << c.name;
    EXPECT_EQ(layer->size, (Vec2{1080.0F, 1920.0F})) << c.name;
    EXPECT_EQ(layer->rotation, 0.0F) << c.name;
    EXPECT_EQ(layer->opacity, 1.0F) << c.name;
    EXPECT_EQ(!layer->effects.empty(), c.want_effects) << c.name;
    EXPECT_EQ(layer->grade.has_value(), c.want_grade) << c.name;
    EXPECT_EQ(layer->lut.has_value(), c.want_lut) << c.name;
  }
}

TEST(ResolveShape, PlainRectanglesAreSolidsAndEverythingElseASignedDistanceShape) {
  struct Case {
    std::string name;
    Generator::Shape gen;
    float canvas_h, sx, sy;
    bool solid;
    Vec2 size;
    float margin;
    shapes::SdfParams sdf;
  };
  Generator::Shape rounded = shape_gen(models::Shape::rectangle(), 200.0F, 100.0F);
  rounded.corner_radius = Param<float>::constant(10.0F);
  Generator::Shape stroked = shape_gen(models::Shape::rectangle(), 200.0F, 100.0F);
  stroked.stroke = stroke(10.0F);
  Generator::Shape negative_stroke = shape_gen(models::Shape::ellipse(), 100.0F, 100.0F);
  negative_stroke.stroke = stroke(-4.0F);
  Generator::Shape nan_radius = shape_gen(models::Shape::rectangle(), 100.0F, 100.0F);
  nan_radius.corner_radius = Param<float>::constant(std::numeric_limits<float>::quiet_NaN());
  const float cos_third = std::cos(std::numbers::pi_v<float> / 3.0F);

  const std::vector<Case> cases = {
      {"plain rectangle",
       shape_gen(models::Shape::rectangle(), 200.0F, 100.0F),
       1080.0F,
       1.0F,
       1.0F,
       true,
       {200.0F, 100.0F},
       0.0F,
       {}},
      {"NaN radius", nan_radius, 1080.0F, 1.0F, 1.0F, true, {100.0F, 100.0F}, 0.0F, {}},
      {"stroked rectangle",
       stroked,
       1080.0F,
       1.0F,
       1.0F,
       false,
       {214.0F, 114.0F},
       7.0F,
       shapes::SdfParams::rounded_rectangle(0.0F)},
      // unit = sqrt(|4 * 1|) * 2 = 4
      {"rounded at scale",
       rounded,
       2160.0F,
       4.0F,
       1.0F,
       false,
       {1604.0F, 204.0F},
       2.0F,
       shapes::SdfParams::rounded_rectangle(40.0F)},
      {"negative stroke",
       negative_stroke,
       1080.0F,
       1.0F,
       1.0F,
       false,
       {104.0F, 104.0F},
       2.0F,
       shapes::SdfParams::ellipse()},
      {"two-sided polygon",
       shape_gen(models::Shape::polygon(2), 50.0F, 50.0F),
       1080.0F,
       1.0F,
       1.0F,
       false,
       {54.0F, 54.0F},
       2.0F,
       shapes::SdfParams::star(3, cos_third, 0.0F)},
      {"star ratio above one",
       shape_gen(models::Shape::star(6, Param<float>::constant(1.5F)), 50.0F, 50.0F),
       1080.0F,
       1.0F,
       1.0F,
       false,
       {54.0F, 54.0F},
       2.0F,
       shapes::SdfParams::star(6, 1.0F, 0.0F)},
      {"heart",
       shape_gen(models::Shape::heart(), 80.0F, 60.0F),
       540.0F,
       1.0F,
       1.0F,
       false,
       {44.0F, 34.0F},
       2.0F,
       shapes::SdfParams::heart()},
      {"line",
       shape_gen(models::Shape::line(), 80.0F, 60.0F),
       1080.0F,
       1.0F,
       1.0F,
       false,
       {84.0F, 64.0F},
       2.0F,
       shapes::SdfParams::line()},
      {"arrow",
       shape_gen(models::Shape::arrow(), 80.0F, 60.0F),
       1080.0F,
       1.0F,
       1.0F,
       false,
       {84.0F, 64.0F},
       2.0F,
       shapes::SdfParams::arrow()},
  };
  for (const Case& c : cases) {
    GeneratorContext ctx = hd_context();
    ctx.canvas_height = c.canvas_h;
    ctx.scale_x = c.sx;
    ctx.scale_y = c.sy;
    const std::optional<SceneLayer> layer = resolve_shape(c.gen, ctx);
    ASSERT_TRUE(layer.has_value()) << c.name;
    EXPECT_EQ(layer->size_mode, SizeMode::Pixels) << c.name;
    EXPECT_EQ(layer->size, c.size) << c.name;
    EXPECT_EQ(layer->effects, ctx.effects) << c.name;
    if (c.solid) {
      EXPECT_EQ(layer->source, LayerSource(LayerSource::Solid{{255, 255, 255, 255}})) << c.name;
      continue;
    }
    const auto* s = layer->source.get_if<LayerSource::Shape>();
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->margin, c.margin) << c.name;
    EXPECT_EQ(s->sdf, c.sdf) << c.name;
    EXPECT_EQ(s->fill, (models::Rgba{255, 255, 255, 255})) << c.name;
    EXPECT_EQ(s->stroke_present, c.gen.stroke ? 1U : 0U) << c.name;
  }
}

TEST(ResolveShape, StrokeWidthGrowsWithTheScaleUnit) {
  Generator::Shape gen = shape_gen(models::Shape::ellipse(), 100.0F, 100.0F);
  gen.stroke = stroke(3.0F);
  GeneratorContext ctx = hd_context();
  ctx.scale_x = 4.0F;  // unit = sqrt(4) = 2
  const std::optional<SceneLayer> layer = resolve_shape(gen, ctx);
  ASSERT_TRUE(layer.has_value());
  const auto* s = layer->source.get_if<LayerSource::Shape>();
  EXPECT_EQ(s->stroke_width, 6.0F);
  EXPECT_EQ(s->stroke_color, (models::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(s->margin, 5.0F);
  EXPECT_EQ(layer->size, (Vec2{410.0F, 110.0F}));
}

TEST(ResolveShape, EmptyShapesDrawNothing) {
  struct Case {
    std::string name;
    Generator::Shape gen;
    float sx;
  };
  const std::vector<Case> cases = {
      {"zero width", shape_gen(models::Shape::rectangle(), 0.0F, 100.0F), 1.0F},
      {"negative scale", shape_gen(models::Shape::ellipse(), 100.0F, 100.0F), -1.0F},
      {"NaN height", shape_gen(models::Shape::ellipse(), 100.0F, std::numeric_limits<float>::quiet_NaN()), 1.0F},
      {"one-point path", Generator::Shape{models::Shape::path(models::ShapePath{{models::ShapePathPoint{}}, false})},
       1.0F},
      {"empty path", Generator::Shape{models::Shape::path(models::ShapePath{})}, 1.0F},
  };
  for (const Case& c : cases) {
    GeneratorContext ctx = hd_context();
    ctx.scale_x = c.sx;
    EXPECT_FALSE(resolve_shape(c.gen, ctx).has_value()) << c.name;
    EXPECT_FALSE(resolve_generator(c.gen, ctx).has_value()) << c.name;
  }
}

TEST(ResolveShape, PathsKeepReferencePixelsAndScaleAsContent) {
  const models::ShapePath outline{
      {models::ShapePathPoint{{0, 0}, {0, 0}, {10, 0}}, models::ShapePathPoint{{100, 50}, {90, 50}, {100, 50}}}, true};
  Generator::Shape gen{models::Shape::path(outline)};
  gen.rgba = Param<models::Rgba>::constant({1, 2, 3, 4});
  gen.stroke = stroke(6.0F);
  GeneratorContext ctx = hd_context();
  ctx.canvas_height = 2160.0F;
  ctx.scale_x = 4.0F;
  ctx.scale_y = 0.5F;
  const std::optional<SceneLayer> layer = resolve_shape(gen, ctx);
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->source,
            LayerSource(LayerSource::Path{outline.points, true, 1, {0, 0, 0, 255}, 6.0F, {1, 2, 3, 4}, 2.0F}));
  EXPECT_EQ(layer->size_mode, SizeMode::ContentScale);
  EXPECT_EQ(layer->size, (Vec2{4.0F, 0.5F}));

  gen.stroke = stroke(-1.0F);
  EXPECT_EQ(resolve_shape(gen, ctx)->source.get_if<LayerSource::Path>()->stroke_width, 0.0F);
  gen.stroke.reset();
  const std::optional<SceneLayer> unstroked = resolve_shape(gen, ctx);
  ASSERT_TRUE(unstroked.has_value());
  EXPECT_EQ(unstroked->source.get_if<LayerSource::Path>()->stroke_present, 0U);
  EXPECT_EQ(unstroked->source.get_if<LayerSource::Path>()->stroke_width, 0.0F);
}

TEST(ResolveShape, SamplesAnimatedParametersAtTheTick) {
  Generator::Shape gen = shape_gen(models::Shape::ellipse(), 100.0F, 100.0F);
  gen.width = Param<float>::keyframed(
      {models::Keyframe<float>{0, 100.0F, {}, {}}, models::Keyframe<float>{10, 300.0F, {}, {}}});
  gen.rgba = Param<models::Rgba>::keyframed({models::Keyframe<models::Rgba>{0, {0, 0, 0, 0}, {}, {}},
                                             models::Keyframe<models::Rgba>{10, {200, 100, 50, 250}, {}, {}}});
  GeneratorContext ctx = hd_context();
  ctx.tick = 5;
  const std::optional<SceneLayer> layer = resolve_shape(gen, ctx);
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->size, (Vec2{204.0F, 104.0F}));
  EXPECT_EQ(layer->source.get_if<LayerSource::Shape>()->fill, (models::Rgba{100, 50, 25, 125}));
}

}  // namespace
}  // namespace velmora::render::resolve
