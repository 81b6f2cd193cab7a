#include "handoff.hpp"

#include <array>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <type_traits>

namespace velmora::render {

namespace effects {

namespace {
constexpr std::array<KnownEffect, 12> kKnown{{
    {"gaussian_blur", 1},
    {"vignette", 1},
    {"sharpen", 1},
    {"pixelate", 1},
    {"glitch", 2},
    {"chromatic_aberration", 1},
    {"grain", 2},
    {"glow", 2},
    {"zoom_blur", 1},
    {"mirror", 1},
    {"color_overlay", 7},
    {"duotone", 9},
}};

bool is_known(std::string_view id) {
  for (const KnownEffect& known : kKnown) {
    if (id == known.id) return true;
  }
  return false;
}
}  // namespace

std::span<const KnownEffect> known_effects() { return kKnown; }

std::vector<compositor::PassInstance> EffectChain::instances() const {
  std::vector<compositor::PassInstance> out;
  out.reserve(entries.size());
  for (const ResolvedPass& entry : entries) {
    out.push_back(compositor::PassInstance{entry.effect_id, entry.params, entry.seed});
  }
  return out;
}

EffectChain pack_effects(std::span<const ResolvedPass> passes) {
  EffectChain chain;
  for (const ResolvedPass& pass : passes) {
    if (is_known(pass.effect_id)) chain.entries.push_back(pass);
  }
  return chain;
}

}  // namespace effects

namespace realize {

namespace {

std::array<float, 4> uv_array(const UvRect& uv) { return {uv.left, uv.top, uv.right, uv.bottom}; }

void apply_styles(compositor::CompositeLayer& layer, const std::optional<ResolvedStyles>& styles) {
  if (!styles) return;
  if (styles->shadow) {
    const StyleShadow& s = *styles->shadow;
    layer.shadow = compositor::StyleShadow{s.offset.x, s.offset.y, convert_color(s.rgba), s.blur};
  }
  if (styles->glow) {
    const StyleGlow& g = *styles->glow;
    layer.glow = compositor::StyleGlow{convert_color(g.rgba), g.radius, g.intensity};
  }
  if (styles->outline) {
    const StyleOutline& o = *styles->outline;
    layer.outline = compositor::StyleOutline{convert_color(o.rgba), o.width};
  }
  if (styles->background) {
    const StyleBackground& b = *styles->background;
    layer.background = compositor::StyleBackground{convert_color(b.rgba), b.padding, b.radius};
  }
}

std::optional<compositor::ColorGrade> grade_of(const std::optional<ColorGrade>& grade) {
  if (!grade) return std::nullopt;
  return convert_grade(*grade);
}

const std::vector<ResolvedPass>& effects_of(const Realized& item) {
  if (const auto* adjustment = std::get_if<item::Adjustment>(&item.content)) return adjustment->effects;
  return item.look.effects;
}

// The passes of an item or a side; an item without effects runs none.
std::vector<compositor::PassInstance> passes_of(const Realized& item) {
  const std::vector<ResolvedPass>& list = effects_of(item);
  if (list.empty()) return {};
  return effects::pack_effects(list).instances();
}

compositor::LayerContent content_of(const Realized& item, const media_cache::MediaCaches& caches) {
  return std::visit(
      [&](const auto& c) -> compositor::LayerContent {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, item::Frame>) {
          return compositor::content::Yuv{c.frame};
        } else if constexpr (std::is_same_v<T, item::Still>) {
          return compositor::content::Rgba{caches.stills.at(c.media)};
        } else if constexpr (std::is_same_v<T, item::Sticker>) {
          return compositor::content::Rgba{caches.stickers.at(c.id).frames.at(c.index)};
        } else if constexpr (std::is_same_v<T, item::Lottie>) {
          return compositor::content::Rgba{caches.lotties.at(c.path)->frames.at(c.index).image};
        } else if constexpr (std::is_same_v<T, item::Bitmap>) {
          return compositor::content::Rgba{c.image};
        } else if constexpr (std::is_same_v<T, item::Solid>) {
          return compositor::content::SolidColor{convert_color(c.color)};
        } else if constexpr (std::is_same_v<T, item::Shape>) {
          compositor::content::SdfShape shape;
          shape.params = c.sdf;
          shape.half_width = c.half_extents.x;
          shape.half_height = c.half_extents.y;
          shape.fill = convert_color(c.fill);
          if (c.stroke_present)
            shape.stroke = compositor::content::SdfStroke{convert_color(c.stroke_color), c.stroke_width};
          return shape;
        } else if constexpr (std::is_same_v<T, item::Glyphs>) {
          return compositor::content::Glyphs{c.bitmaps, c.instances, c.atlas_key};
        } else {
          // Transitions and adjustments are handed off on their own.
          static_assert(std::is_same_v<T, item::Transition> || std::is_same_v<T, item::Adjustment>);
          std::abort();
        }
      },
      item.content);
}

}  // namespace

compositor::CompositeLayer composite_from_realized(const Realized& item, const media_cache::MediaCaches& caches,
                                                   std::vector<compositor::PassInstance> passes) {
  compositor::CompositeLayer layer;
  layer.content = content_of(item, caches);
  const Look& look = item.look;
  layer.placement = look.placement;
  layer.uv_rect = uv_array(look.uv_rect);
  layer.mask = look.mask;
  layer.chroma_key = look.chroma_key;
  apply_styles(layer, look.styles);
  layer.blend_mode = look.blend_mode;
  layer.effects = std::move(passes);
  layer.with_color_grade(grade_of(look.grade));
  layer.with_lut(media_cache::layer_lut(look.lut, caches.luts));
  return layer;
}

FrameInput build_frame_input(std::span<const Realized> items,
                             std::span<const std::vector<compositor::LayerPlacement>> samples,
                             const media_cache::MediaCaches& caches, const BlurSampler& sampler) {
  FrameInput input;
  input.layers.reserve(items.size() + 1);
  input.jobs.reserve(items.size());
  auto append = [&input](compositor::CompositeLayer layer) {
    input.layers.push_back(std::move(layer));
    input.jobs.emplace_back(job::Layer{input.layers.size() - 1});
    return input.layers.size() - 1;
  };

  for (const Realized& item : items) {
    if (const auto* transition = std::get_if<item::Transition>(&item.content)) {
      const Realized& out = *transition->outgoing;
      const Realized& in = *transition->incoming;
      input.layers.push_back(composite_from_realized(out, caches, passes_of(out)));
      const std::size_t out_index = input.layers.size() - 1;
      input.layers.push_back(composite_from_realized(in, caches, passes_of(in)));
      const std::size_t in_index = input.layers.size() - 1;
      input.jobs.emplace_back(job::Transition{transition->kind, out_index, in_index, transition->progress});
      continue;
    }
    if (const auto* adjustment = std::get_if<item::Adjustment>(&item.content)) {
      input.jobs.emplace_back(job::Adjustment{adjustment->grade, passes_of(item), adjustment->lut});
      continue;
    }
    std::vector<compositor::PassInstance> passes = passes_of(item);
    const auto* glyphs = std::get_if<item::Glyphs>(&item.content);
    if (glyphs != nullptr && glyphs->base) {
      // The background box first, so the glyphs draw over it.
      compositor::CompositeLayer base;
      base.content = compositor::content::Rgba{glyphs->base->image};
      base.placement = glyphs->base->placement;
      base.blend_mode = item.look.blend_mode;
      base.effects = passes;
      base.with_color_grade(grade_of(item.look.grade));
      base.with_lut(media_cache::layer_lut(item.look.lut, caches.luts));
      append(std::move(base));
      append(composite_from_realized(item, caches, std::move(passes)));
      continue;
    }
    compositor::CompositeLayer layer = composite_from_realized(item, caches, std::move(passes));
    std::vector<compositor::LayerPlacement> blur =
        item.scene_layer < samples.size() ? samples[item.scene_layer] : std::vector<compositor::LayerPlacement>{};
    if (blur.empty() && glyphs == nullptr && sampler) blur = sampler(item.scene_layer, layer.placement);
    if (!blur.empty()) layer.with_blur_passes(std::move(blur));
    append(std::move(layer));
  }
  return input;
}

std::vector<compositor::CompositorLayer> FrameInput::compositor_layers(
    const std::unordered_map<std::string, media_cache::CubeLutState>& luts) const {
  std::vector<compositor::CompositorLayer> out;
  out.reserve(jobs.size());
  for (const LayerJob& entry : jobs) {
    if (const auto* layer = std::get_if<job::Layer>(&entry)) {
      out.emplace_back(compositor::compositor_layer::Layer{std::cref(layers.at(layer->index))});
    } else if (const auto* adjustment = std::get_if<job::Adjustment>(&entry)) {
      out.emplace_back(compositor::compositor_layer::Adjustment{grade_of(adjustment->grade), adjustment->passes,
                                                                media_cache::layer_lut(adjustment->lut, luts)});
    } else {
      const auto& transition = std::get<job::Transition>(entry);
      out.emplace_back(compositor::compositor_layer::Transition{std::cref(layers.at(transition.outgoing)),
                                                                std::cref(layers.at(transition.incoming)),
                                                                transition.kind, transition.progress});
    }
  }
  return out;
}

}  // namespace realize
}  // namespace velmora::render
