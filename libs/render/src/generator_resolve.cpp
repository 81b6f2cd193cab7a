#include "generator_resolve.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "velmora/models/sticker.hpp"
#include "velmora/models/text.hpp"

namespace velmora::render::resolve {

namespace {

constexpr float kReferenceHeight = 1080.0F;
// Room for anti-aliasing around a signed-distance shape.
constexpr float kShapeEdgeMargin = 2.0F;

float reference_factor(const GeneratorContext& ctx) { return ctx.canvas_height / kReferenceHeight; }

// To the nearest quarter pixel, halves away from zero.
float quarter_px(float v) { return std::round(v * 4.0F) / 4.0F; }

text::Rgba to_text_rgba(models::Rgba c) { return {c.r, c.g, c.b, c.a}; }

// NaN counts as 0.
float non_negative(float v) { return v > 0.0F ? v : 0.0F; }

SceneLayer base_layer(const GeneratorContext& ctx) {
  SceneLayer layer;
  layer.effects = ctx.effects;
  layer.grade = ctx.grade;
  layer.lut = ctx.lut;
  layer.position = ctx.position;
  layer.anchor = ctx.anchor;
  layer.uv_rect = ctx.uv_rect;
  layer.rotation = ctx.rotation;
  layer.opacity = ctx.opacity;
  layer.blend_mode = 0;
  return layer;
}

// A pass layer ignores the clip's transform and covers the whole canvas.
SceneLayer adjustment_layer(const GeneratorContext& ctx) {
  SceneLayer layer;
  layer.source = LayerSource::Adjustment{};
  layer.position = Vec2{ctx.canvas_width / 2.0F, ctx.canvas_height / 2.0F};
  layer.anchor = Vec2{0.5F, 0.5F};
  layer.uv_rect = UvRect{};
  layer.size_mode = SizeMode::Pixels;
  layer.size = Vec2{ctx.canvas_width, ctx.canvas_height};
  layer.rotation = 0.0F;
  layer.opacity = 1.0F;
  return layer;
}

std::optional<SceneLayer> text_layer(const models::Generator::Text& gen, const GeneratorContext& ctx) {
  std::string content = models::apply_case(gen.style.text_case, gen.content);
  if (models::is_blank(content)) return std::nullopt;
  SceneLayer layer = base_layer(ctx);
  layer.source = LayerSource::Text{std::move(content), std::nullopt,
                                   resolve_text_style(gen.style, ctx.canvas_width, reference_factor(ctx), ctx.tick)};
  layer.size_mode = SizeMode::ContentScale;
  layer.size = Vec2{ctx.scale_x, ctx.scale_y};
  return layer;
}

SceneLayer sized_layer(const GeneratorContext& ctx, LayerSource source, Vec2 size) {
  SceneLayer layer = base_layer(ctx);
  layer.source = std::move(source);
  layer.size_mode = SizeMode::Pixels;
  layer.size = size;
  return layer;
}

// An intrinsic size in reference px at the clip's scale, in canvas px.
Vec2 intrinsic_size(std::uint32_t width, std::uint32_t height, const GeneratorContext& ctx) {
  const float ref = reference_factor(ctx);
  return Vec2{static_cast<float>(width) * ctx.scale_x * ref, static_cast<float>(height) * ctx.scale_y * ref};
}

shapes::SdfParams sdf_for(const models::Shape& shape, float radius, double t) {
  using models::Shape;
  return std::visit(
      [&](const auto& s) -> shapes::SdfParams {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Shape::Rectangle>) {
          return shapes::SdfParams::rounded_rectangle(radius);
        } else if constexpr (std::is_same_v<S, Shape::Ellipse>) {
          return shapes::SdfParams::ellipse();
        } else if constexpr (std::is_same_v<S, Shape::Polygon>) {
          return shapes::SdfParams::polygon(s.sides, radius);
        } else if constexpr (std::is_same_v<S, Shape::Star>) {
          return shapes::SdfParams::star(s.points, s.inner_ratio.sample_at(t), radius);
        } else if constexpr (std::is_same_v<S, Shape::Line>) {
          return shapes::SdfParams::line();
        } else if constexpr (std::is_same_v<S, Shape::Arrow>) {
          return shapes::SdfParams::arrow();
        } else {
          // Heart; a path never gets here.
          return shapes::SdfParams::heart();
        }
      },
      shape.value);
}

}  // namespace

text::TextStyle resolve_text_style(const models::TextStyle& style, float canvas_width, float ref, std::int64_t tick) {
  const auto t = static_cast<double>(tick);
  text::TextStyle out;
  out.size = quarter_px(style.size.sample_at(t) * ref);
  out.line_height = quarter_px(style.line_spacing.sample_at(t) * out.size);
  out.letter_spacing = quarter_px(style.letter_spacing.sample_at(t) * ref);
  out = out.with_family(style.font.empty() ? text::FontFamily(text::FontFamily::SansSerif{})
                                           : text::FontFamily::named(style.font));
  out.color = to_text_rgba(style.fill.sample_at(t));
  out.bold = style.bold;
  out.italic = style.italic;
  out.underline = style.underline;
  out.align = static_cast<std::uint8_t>(style.align_h);
  out.align_v = static_cast<std::uint8_t>(style.align_v);
  out.wrap_width = style.wrap ? std::optional<float>(std::max(canvas_width, 1.0F)) : std::nullopt;
  out.stroke.reset();
  if (style.stroke) {
    out.stroke =
        text::TextStroke{to_text_rgba(style.stroke->rgba.sample_at(t)), style.stroke->width.sample_at(t) * ref};
  }
  out.background.reset();
  if (style.background) {
    out.background =
        text::TextBackground{to_text_rgba(style.background->rgba.sample_at(t)), style.background->radius.sample_at(t)};
  }
  out.shadow.reset();
  if (style.shadow) {
    out.shadow = text::TextShadow{to_text_rgba(style.shadow->rgba.sample_at(t)), style.shadow->blur.sample_at(t),
                                  style.shadow->distance.sample_at(t) * ref};
  }
  out.min_padding = 0;
  return out;
}

std::optional<SceneLayer> resolve_shape(const models::Generator::Shape& shape, const GeneratorContext& ctx) {
  const auto t = static_cast<double>(ctx.tick);
  const float ref = reference_factor(ctx);
  const float sx = ctx.scale_x;
  const float sy = ctx.scale_y;
  const float unit = std::sqrt(std::fabs(sx * sy)) * ref;
  const models::Rgba fill = shape.rgba.sample_at(t);
  const auto* path = shape.shape.get_if<models::Shape::Path>();

  std::uint32_t stroke_present = 0;
  models::Rgba stroke_color{};
  float stroke_width = 0.0F;
  if (shape.stroke) {
    stroke_present = 1;
    stroke_color = shape.stroke->rgba.sample_at(t);
    const float w = shape.stroke->width.sample_at(t);
    // A path's stroke stays in reference px: it is scaled when rasterised.
    stroke_width = non_negative(path != nullptr ? w : w * unit);
  }

  if (path != nullptr) {
    if (path->path.points.size() < 2) return std::nullopt;
    SceneLayer layer = base_layer(ctx);
    layer.source =
        LayerSource::Path{path->path.points, path->path.closed, stroke_present, stroke_color, stroke_width, fill, ref};
    layer.size_mode = SizeMode::ContentScale;
    layer.size = Vec2{sx, sy};
    return layer;
  }

  const float w = sx * shape.width.sample_at(t) * ref;
  const float h = sy * shape.height.sample_at(t) * ref;
  if (!(w > 0.0F) || !(h > 0.0F)) return std::nullopt;
  const float radius = non_negative(unit * shape.corner_radius.sample_at(t));

  if (shape.shape.get_if<models::Shape::Rectangle>() != nullptr && stroke_present == 0 && radius == 0.0F) {
    return sized_layer(ctx, LayerSource::Solid{fill}, Vec2{w, h});
  }
  const float margin = stroke_present != 0 ? kShapeEdgeMargin + stroke_width / 2.0F : kShapeEdgeMargin;
  return sized_layer(
      ctx,
      LayerSource::Shape{stroke_present, stroke_color, stroke_width, sdf_for(shape.shape, radius, t), fill, margin},
      Vec2{w + 2.0F * margin, h + 2.0F * margin});
}

std::optional<SceneLayer> resolve_generator(const models::Generator& generator, const GeneratorContext& ctx) {
  using G = models::Generator;
  return std::visit(
      [&](const auto& g) -> std::optional<SceneLayer> {
        using V = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<V, G::Text>) {
          return text_layer(g, ctx);
        } else if constexpr (std::is_same_v<V, G::SolidColor>) {
          return sized_layer(ctx, LayerSource::Solid{g.rgba},
                             Vec2{ctx.canvas_width * ctx.scale_x, ctx.canvas_height * ctx.scale_y});
        } else if constexpr (std::is_same_v<V, G::Shape>) {
          return resolve_shape(g, ctx);
        } else if constexpr (std::is_same_v<V, G::Sticker>) {
          const models::StickerSpec* entry = models::sticker_spec(g.asset);
          if (entry == nullptr) return std::nullopt;
          return sized_layer(ctx, LayerSource::Sticker{std::string(entry->id), ctx.time_seconds},
                             intrinsic_size(entry->width, entry->height, ctx));
        } else if constexpr (std::is_same_v<V, G::Lottie>) {
          return sized_layer(ctx, LayerSource::Lottie{g.path, ctx.time_seconds},
                             intrinsic_size(g.width, g.height, ctx));
        } else if constexpr (std::is_same_v<V, G::Effect>) {
          if (!ctx.lut && ctx.effects.empty()) return std::nullopt;
          SceneLayer layer = adjustment_layer(ctx);
          layer.effects = ctx.effects;
          layer.lut = ctx.lut;
          return layer;
        } else {
          // Filter and Adjustment apply the grade and the LUT; effects are not theirs.
          if (!ctx.lut && !ctx.grade) return std::nullopt;
          SceneLayer layer = adjustment_layer(ctx);
          layer.grade = ctx.grade;
          layer.lut = ctx.lut;
          return layer;
        }
      },
      generator.value);
}

}  // namespace velmora::render::resolve
