#include "velmora/render/motion_blur_sampling.hpp"

#include <algorithm>
#include <cmath>

#include "look_animation.hpp"

namespace velmora::render::motion_blur {

namespace {

constexpr float kDegToRad = 0.017453292F;
// Keeps a layer scaled to nothing from dividing by zero.
constexpr float kMinScale = 0.000001F;

float clamp_unit(float v) { return v > 0.0F ? (v < 1.0F ? v : 1.0F) : 0.0F; }

bool transform_is_constant(const models::AnimatedTransform& t) {
  return t.position.is_constant() && t.anchor_point.is_constant() && t.scale.is_constant() &&
         t.rotation.is_constant() && t.opacity.is_constant();
}

// The transform at a fractional clip-relative tick, look animations played.
models::ClipTransform animated_at(const models::Clip& clip, double tick, core::Rational rate) {
  return animation::apply_look_animations(clip, clip.transform.sample_at(tick), core::round_to_i64(tick), rate, tick);
}

// The centre of a quad whose anchor point lies at `position`.
Vec2 quad_center(Vec2 position, Vec2 anchor, Vec2 size, float rotation) {
  const float bx = (0.5F - anchor.x) * size.x;
  const float by = (0.5F - anchor.y) * size.y;
  if (bx == 0.0F && by == 0.0F) return position;
  const float c = std::cos(rotation);
  const float s = std::sin(rotation);
  return Vec2{position.x + bx * c - by * s, position.y + bx * s + by * c};
}

compositor::LayerPlacement placement_of(const SceneBlurPass& pass, Vec2 anchor) {
  const Vec2 centre = quad_center(pass.position, anchor, pass.size, pass.rotation);
  return compositor::LayerPlacement{centre.x, centre.y, pass.size.x, pass.size.y, pass.rotation, pass.opacity};
}

}  // namespace

std::vector<SceneBlurPass> sample_blur_passes(const models::Clip& clip, core::RationalTime time, Vec2 layer_size,
                                              float canvas_width, float canvas_height) {
  const models::MotionBlur& blur = clip.motion_blur;
  if (!(blur.shutter_deg > 0.0F) || !blur.enabled || transform_is_constant(clip.transform)) return {};
  const std::uint32_t n = std::clamp(blur.samples, kMinPasses, kMaxPasses);
  const core::Rational rate = time.rate;
  const auto ticks = static_cast<double>(time.value);

  // The layer's size at scale 1, so each sub-frame can apply its own scale.
  const models::ClipTransform base = animated_at(clip, clip.animation_tick_f(ticks), rate);
  const Vec2 unscaled{layer_size.x / std::fmax(std::fabs(base.scale.x), kMinScale),
                      layer_size.y / std::fmax(std::fabs(base.scale.y), kMinScale)};

  // Sub-frames span the open shutter centred on the frame: 360 degrees is one
  // frame period. The offset is f32; it is added to the tick in f64 so long
  // timelines keep their fractions.
  const float shutter = blur.shutter_deg / 360.0F;
  const auto last = static_cast<float>(n - 1);
  std::vector<SceneBlurPass> passes;
  passes.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float offset = (static_cast<float>(i) / last - 0.5F) * shutter;
    const double tick = clip.animation_tick_f(ticks + static_cast<double>(offset));
    const models::ClipTransform xf = animated_at(clip, tick, rate);
    SceneBlurPass pass;
    pass.position = Vec2{(xf.position.x + 0.5F) * canvas_width, (xf.position.y + 0.5F) * canvas_height};
    pass.size = Vec2{xf.scale.x * unscaled.x, xf.scale.y * unscaled.y};
    pass.rotation = xf.rotation * kDegToRad;
    pass.opacity = clamp_unit(xf.opacity);
    passes.push_back(pass);
  }
  return passes;
}

void attach_motion_blur_passes(const models::Project& project, Scene& scene) {
  const auto w = static_cast<float>(scene.width);
  const auto h = static_cast<float>(scene.height);
  for (SceneLayer& layer : scene.layers) {
    if (layer.source.is<LayerSource::Adjustment>() || layer.source.is<LayerSource::Transition>()) continue;
    // Text and paths only know their drawn size once realised.
    if (layer.size_mode == SizeMode::ContentScale || !layer.clip) continue;
    const models::Clip* clip = project.timeline.clip(*layer.clip);
    if (clip == nullptr) continue;
    layer.blur_passes = sample_blur_passes(*clip, scene.time, layer.size, w, h);
  }
}

std::vector<compositor::LayerPlacement> layer_placements_from_blur_passes(std::span<const SceneBlurPass> passes,
                                                                          Vec2 anchor) {
  std::vector<compositor::LayerPlacement> out;
  out.reserve(passes.size());
  for (const SceneBlurPass& pass : passes) out.push_back(placement_of(pass, anchor));
  return out;
}

std::vector<compositor::LayerPlacement> blur_passes_for_placement(const models::Project& project, const Scene& scene,
                                                                  models::ClipId clip,
                                                                  const compositor::LayerPlacement& placement,
                                                                  Vec2 anchor) {
  const models::Clip* c = project.timeline.clip(clip);
  if (c == nullptr) return {};
  const std::vector<SceneBlurPass> passes =
      sample_blur_passes(*c, scene.time, Vec2{placement.width, placement.height}, static_cast<float>(scene.width),
                         static_cast<float>(scene.height));
  return layer_placements_from_blur_passes(passes, anchor);
}

}  // namespace velmora::render::motion_blur
