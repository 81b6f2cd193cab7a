#include "velmora/render/scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>

namespace velmora::render {

namespace {

Vec2 scaled(Vec2 v, float f) { return Vec2{v.x * f, v.y * f}; }

// value x factor, rounded half away from zero, within 1 ..= u32 max.
std::uint32_t scaled_dimension(std::uint32_t value, float factor) {
  const float r = std::round(static_cast<float>(value) * factor);
  if (!(r >= 1.0F)) return 1;
  if (r >= 4294967296.0F) return UINT32_MAX;
  return static_cast<std::uint32_t>(r);
}

void scale_sdf_radius(shapes::SdfParams& sdf, float f) {
  if (auto* r = std::get_if<shapes::SdfRoundedRectangle>(&sdf.value)) r->corner_radius *= f;
  if (auto* s = std::get_if<shapes::SdfStar>(&sdf.value)) s->corner_radius *= f;
}

void scale_styles(ResolvedStyles& st, float f) {
  if (st.shadow) {
    st.shadow->offset = scaled(st.shadow->offset, f);
    st.shadow->blur *= f;
  }
  if (st.glow) st.glow->radius *= f;
  if (st.outline) st.outline->width *= f;
  if (st.background) {
    st.background->padding *= f;
    st.background->radius *= f;
  }
}

void scale_layer(SceneLayer& layer, float f) {
  layer.position = scaled(layer.position, f);
  for (SceneBlurPass& pass : layer.blur_passes) {
    pass.position = scaled(pass.position, f);
    pass.size = scaled(pass.size, f);
  }
  // Style lengths are canvas px like the geometry, so they follow it; left
  // alone they would grow relative to the layer in a shrunk preview.
  if (layer.styles) scale_styles(*layer.styles, f);

  if (auto* path = layer.source.get_if<LayerSource::Path>()) {
    // Rasterising at the new scale keeps the path sharp; its size factors stay.
    path->reference_scale *= f;
    return;
  }
  layer.size = scaled(layer.size, f);
  if (auto* shape = layer.source.get_if<LayerSource::Shape>()) {
    shape->margin *= f;
    if (shape->stroke_present != 0) shape->stroke_width *= f;
    scale_sdf_radius(shape->sdf, f);
  } else if (auto* tr = layer.source.get_if<LayerSource::Transition>()) {
    scale_layer(*tr->outgoing, f);
    scale_layer(*tr->incoming, f);
  }
}

void offset_layer(SceneLayer& layer, Vec2 d) {
  layer.position = Vec2{layer.position.x + d.x, layer.position.y + d.y};
  for (SceneBlurPass& pass : layer.blur_passes) pass.position = Vec2{pass.position.x + d.x, pass.position.y + d.y};
  if (auto* tr = layer.source.get_if<LayerSource::Transition>()) {
    offset_layer(*tr->outgoing, d);
    offset_layer(*tr->incoming, d);
  }
}

}  // namespace

std::array<float, ColorGrade::kChannels> ColorGrade::channels() const {
  return {brightness, contrast, saturation, exposure, temperature, tint, hue, highlights, shadows, sharpness, vignette};
}

ColorGrade ColorGrade::from_channels(const std::array<float, kChannels>& c) {
  return ColorGrade{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]};
}

Vec2 SceneLayer::quad_center(Vec2 drawn) const {
  const float bx = (0.5F - anchor.x) * drawn.x;
  const float by = (0.5F - anchor.y) * drawn.y;
  if (bx == 0.0F && by == 0.0F) return position;
  const float c = std::cos(rotation);
  const float s = std::sin(rotation);
  return Vec2{position.x + bx * c - by * s, position.y + bx * s + by * c};
}

void Scene::scale(float factor) {
  if (!std::isfinite(factor) || !(factor > 0.0F)) return;
  width = scaled_dimension(width, factor);
  height = scaled_dimension(height, factor);
  for (SceneLayer& layer : layers) scale_layer(layer, factor);
}

void Scene::fit_into(std::uint32_t target_width, std::uint32_t target_height) {
  if (width == 0 || height == 0 || target_width == 0 || target_height == 0) return;
  const auto tw = static_cast<float>(target_width);
  const auto th = static_cast<float>(target_height);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  const float s = std::min(tw / w, th / h);
  const Vec2 offset{(tw - w * s) / 2.0F, (th - h * s) / 2.0F};
  scale(s);
  for (SceneLayer& layer : layers) offset_layer(layer, offset);
  width = target_width;
  height = target_height;
}

}  // namespace velmora::render
