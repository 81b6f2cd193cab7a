#include "velmora/render/realize.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "handoff.hpp"
#include "velmora/core/log.hpp"
#include "velmora/render/motion_blur_sampling.hpp"
#include "velmora/render/renderer.hpp"

namespace velmora::render {

namespace realize {

namespace {
// NaN and anything below the floor become the floor.
float at_least(float v, float floor) { return v >= floor ? v : floor; }
}  // namespace

compositor::LayerMask convert_mask(const LayerMask& mask) {
  compositor::LayerMask out;
  out.kind = static_cast<std::uint32_t>(mask.kind);
  out.feather = mask.feather;
  out.invert = mask.invert;
  out.center_x = mask.center.x;
  out.center_y = mask.center.y;
  out.size_x = at_least(mask.size.x, 0.001F);
  out.size_y = at_least(mask.size.y, 0.001F);
  out.rotation = mask.rotation;
  out.roundness = mask.roundness;
  return out;
}

compositor::LayerChromaKey convert_chroma(const LayerChroma& chroma) {
  compositor::LayerChromaKey out;
  out.r = static_cast<float>(chroma.rgb[0]) / 255.0F;
  out.g = static_cast<float>(chroma.rgb[1]) / 255.0F;
  out.b = static_cast<float>(chroma.rgb[2]) / 255.0F;
  out.strength = chroma.strength;
  out.shadow = chroma.shadow;
  return out;
}

compositor::ColorGrade convert_grade(const ColorGrade& grade) {
  return compositor::ColorGrade{grade.brightness,  grade.contrast,  grade.saturation, grade.exposure,
                                grade.temperature, grade.tint,      grade.hue,        grade.highlights,
                                grade.shadows,     grade.sharpness, grade.vignette};
}

compositor::Rgba8 convert_color(Rgba color) { return compositor::Rgba8{color.r, color.g, color.b, color.a}; }

Vec2 drawn_size(const SceneLayer& layer, float canvas_width, float canvas_height) {
  return layer.size_mode == SizeMode::Pixels ? layer.size : Vec2{canvas_width, canvas_height};
}

Vec2 shape_half_extents(Vec2 drawn, float margin) {
  auto half = [margin](float side) {
    const float h = side / 2.0F - margin;
    return h > 0.0F ? h : 0.0F;  // NaN gives 0
  };
  return Vec2{half(drawn.x), half(drawn.y)};
}

item::Shape shape_item(const LayerSource::Shape& shape, Vec2 drawn) {
  return item::Shape{shape.sdf,          shape_half_extents(drawn, shape.margin),
                     shape.fill,         shape.stroke_present != 0,
                     shape.stroke_color, shape.stroke_width};
}

shapes::path::PathPaint path_paint(const LayerSource::Path& path) {
  return shapes::path::PathPaint{path.stroke_present, path.stroke_color, path.stroke_width, path.fill.a != 0,
                                 path.fill};
}

std::optional<PathBitmap> rasterize_path(shapes::path::PathRaster& raster, const SceneLayer& layer,
                                         const LayerSource::Path& path) {
  core::RgbaImage image = raster.rasterize(path.points, path.closed, path_paint(path), path.reference_scale);
  if (image.width == 0 || image.height == 0) return std::nullopt;
  const Vec2 scale = layer.size_mode == SizeMode::ContentScale ? layer.size : Vec2{1.0F, 1.0F};
  const Vec2 size{static_cast<float>(image.width) * scale.x, static_cast<float>(image.height) * scale.y};
  const Vec2 centre = layer.quad_center(size);
  return PathBitmap{std::make_shared<const core::RgbaImage>(std::move(image)),
                    compositor::LayerPlacement{centre.x, centre.y, size.x, size.y, layer.rotation, layer.opacity}};
}

Look look_of(const SceneLayer& layer, Vec2 drawn) {
  Look look;
  look.effects = layer.effects;
  const Vec2 centre = layer.quad_center(drawn);
  look.placement = compositor::LayerPlacement{centre.x, centre.y, drawn.x, drawn.y, layer.rotation, layer.opacity};
  look.uv_rect = layer.uv_rect;
  if (layer.mask) look.mask = convert_mask(*layer.mask);
  if (layer.chroma) look.chroma_key = convert_chroma(*layer.chroma);
  look.styles = layer.styles;
  look.grade = layer.grade;
  look.blend_mode = layer.blend_mode;
  return look;
}

}  // namespace realize

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string one_decimal(double v) { return fmt::format("{:.1f}", v); }

}  // namespace

std::expected<void, RenderError> Renderer::render_scene_once(const models::Project& project, const Scene& scene,
                                                             compositor::FrameSink& sink, bool exact) {
  using realize::Look;
  using realize::Realized;
  namespace item = realize::item;

  ++frames_rendered_;
  const Clock::time_point start = Clock::now();
  double decode_ms = 0.0;
  std::unordered_map<models::MediaId, std::uint32_t> lanes;
  std::vector<Realized> items;
  items.reserve(scene.layers.size());
  std::vector<std::vector<compositor::LayerPlacement>> samples;
  samples.reserve(scene.layers.size());

  const auto canvas_w = static_cast<float>(scene.width);
  const auto canvas_h = static_cast<float>(scene.height);

  for (std::size_t i = 0; i < scene.layers.size(); ++i) {
    const SceneLayer& layer = scene.layers[i];
    samples.push_back(motion_blur::layer_placements_from_blur_passes(layer.blur_passes, layer.anchor));

    const Vec2 drawn = realize::drawn_size(layer, canvas_w, canvas_h);
    Look look = realize::look_of(layer, drawn);
    // Before the source, so the LUT cache fills for skipped layers too.
    if (layer.lut) look.lut = resolve_scene_lut(*layer.lut);

    auto push = [&](Realized::Content content) { items.push_back(Realized{std::move(content), std::move(look), i}); };

    const LayerSource::Variant& source = layer.source.value;
    if (const auto* video = std::get_if<LayerSource::VideoFrame>(&source)) {
      std::uint32_t& lane = lanes[video->media];
      const Clock::time_point decode_start = Clock::now();
      auto frame = decode(project, video->media, lane, video->source_time, exact);
      if (!frame) return std::unexpected(std::move(frame.error()));
      decode_ms += ms_since(decode_start);
      ++lane;
      push(item::Frame{std::move(*frame)});
    } else if (const auto* still = std::get_if<LayerSource::Still>(&source)) {
      if (auto ok = ensure_still(project, still->media); !ok) return std::unexpected(std::move(ok.error()));
      push(item::Still{still->media});
    } else if (const auto* sticker = std::get_if<LayerSource::Sticker>(&source)) {
      const models::StickerSpec* entry = models::sticker_spec(sticker->id);
      if (entry == nullptr) continue;
      if (auto ok = ensure_sticker(*entry); !ok) return std::unexpected(std::move(ok.error()));
      const std::size_t index = caches_.stickers.at(sticker->id).frame_at(sticker->time_seconds);
      push(item::Sticker{sticker->id, index});
    } else if (const auto* lottie = std::get_if<LayerSource::Lottie>(&source)) {
      const std::optional<std::size_t> index = ensure_lottie_frame(lottie->path, lottie->time_seconds);
      if (!index) continue;
      push(item::Lottie{lottie->path, *index});
    } else if (const auto* text_source = std::get_if<LayerSource::Text>(&source)) {
      std::optional<realize::TextContent> content = realize::realize_text_layer(
          text_, layer, text_source->text, text_source->style, text_source->animation, Vec2{canvas_w, canvas_h});
      if (!content) continue;
      if (auto* bitmap = std::get_if<realize::TextBitmap>(&*content)) {
        look.placement = bitmap->placement;
        look.uv_rect = bitmap->uv_rect;
        push(item::Bitmap{
            caches_.drawn.share(std::make_shared<const core::RgbaImage>(std::move(bitmap->image)), frames_rendered_)});
      } else {
        auto& glyphs = std::get<realize::TextGlyphs>(*content);
        look.placement = glyphs.placement;
        look.uv_rect = UvRect{};
        item::Glyphs out;
        out.bitmaps = std::make_shared<const std::vector<core::RgbaImage>>(std::move(glyphs.bitmaps));
        out.instances = std::move(glyphs.instances);
        out.atlas_key = glyphs.atlas_key;
        if (glyphs.backdrop) {
          out.base = item::Glyphs::Base{
              caches_.drawn.share(std::make_shared<const core::RgbaImage>(std::move(glyphs.backdrop->image)),
                                  frames_rendered_),
              glyphs.backdrop->placement};
        }
        push(std::move(out));
      }
    } else if (const auto* solid = std::get_if<LayerSource::Solid>(&source)) {
      push(item::Solid{solid->color});
    } else if (std::holds_alternative<LayerSource::Adjustment>(source)) {
      push(item::Adjustment{layer.effects, layer.grade, look.lut});
    } else if (const auto* shape = std::get_if<LayerSource::Shape>(&source)) {
      push(realize::shape_item(*shape, drawn));
    } else if (const auto* path = std::get_if<LayerSource::Path>(&source)) {
      std::optional<realize::PathBitmap> bitmap = realize::rasterize_path(paths_, layer, *path);
      if (!bitmap) continue;
      look.placement = bitmap->placement;
      push(item::Bitmap{caches_.drawn.share(std::move(bitmap->image), frames_rendered_)});
    } else if (const auto* transition = std::get_if<LayerSource::Transition>(&source)) {
      auto outgoing = realize_subscene_layer(project, scene.width, scene.height, *transition->outgoing, exact);
      if (!outgoing) return std::unexpected(std::move(outgoing.error()));
      auto incoming = realize_subscene_layer(project, scene.width, scene.height, *transition->incoming, exact);
      if (!incoming) return std::unexpected(std::move(incoming.error()));
      push(item::Transition{transition->kind, transition->progress, std::move(*outgoing), std::move(*incoming)});
    }
  }

  // ---- hand-off ----
  realize::BlurSampler sampler;
  if (motion_blur_) {
    sampler = [&](std::size_t index, const compositor::LayerPlacement& placement) {
      const SceneLayer& layer = scene.layers[index];
      if (!layer.clip) return std::vector<compositor::LayerPlacement>{};
      return motion_blur::blur_passes_for_placement(project, scene, *layer.clip, placement, layer.anchor);
    };
  }
  const realize::FrameInput input = realize::build_frame_input(items, samples, caches_, sampler);
  const std::vector<compositor::CompositorLayer> layers = input.compositor_layers(caches_.luts);

  const double prep_ms = ms_since(start);
  const Clock::time_point composite_start = Clock::now();
  const compositor::Canvas canvas{scene.width, scene.height, realize::convert_color(scene.background)};
  auto done = compositor_->render_compositor_layers_into(gpu_, canvas, layers, sink);
  if (!done) return std::unexpected(RenderError::compositor(done.error()));
  const double composite_ms = ms_since(composite_start);

  const double raster_ms = std::max(prep_ms - decode_ms, 0.0);
  const double total_ms = prep_ms + composite_ms;
  decode_ms_ = decode_ms;
  raster_ms_ = raster_ms;
  composite_ms_ = composite_ms;

  if (total_ms > realize::kSlowFrameMs) {
    VELMORA_LOG_INFO(realize::kLogTarget, fmt::format("slow frame render: {:.0f} ms", total_ms),
                     {{"decode_ms", one_decimal(decode_ms)},
                      {"raster_ms", one_decimal(raster_ms)},
                      {"composite_ms", one_decimal(composite_ms)},
                      {"layers", layers.size()},
                      {"width", scene.width},
                      {"height", scene.height}});
  } else {
    VELMORA_LOG_TRACE(realize::kLogTarget, fmt::format("frame render: {:.1f} ms", total_ms),
                      {{"decode_ms", one_decimal(decode_ms)},
                       {"raster_ms", one_decimal(raster_ms)},
                       {"composite_ms", one_decimal(composite_ms)},
                       {"layers", layers.size()}});
  }
  return {};
}

}  // namespace velmora::render
