#include "effect_pass.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

constexpr std::array<std::string_view, 12> kEffectsWithPass = {
    "gaussian_blur", "vignette", "sharpen",   "pixelate", "glitch",        "chromatic_aberration",
    "grain",         "glow",     "zoom_blur", "mirror",   "color_overlay", "duotone"};

// `params[index] > limit`, false when the parameter is missing or NaN.
bool above(std::span<const float> params, std::size_t index, float limit) {
  return params.size() > index && params[index] > limit;
}

// `params[index] < limit`, false when the parameter is missing or NaN.
bool below(std::span<const float> params, std::size_t index, float limit) {
  return params.size() > index && params[index] < limit;
}

}  // namespace

bool effect_coverage(std::string_view effect_id) {
  return std::find(kEffectsWithPass.begin(), kEffectsWithPass.end(), effect_id) == kEffectsWithPass.end();
}

bool effect_is_noop(std::string_view effect_id, std::span<const float> params) {
  if (effect_id == "gaussian_blur" || effect_id == "vignette" || effect_id == "sharpen" || effect_id == "glitch" ||
      effect_id == "chromatic_aberration" || effect_id == "grain" || effect_id == "zoom_blur") {
    return !above(params, 0, 0.0F);
  }
  if (effect_id == "pixelate") return !above(params, 0, 1.0F);
  if (effect_id == "glow") return !below(params, 0, 1.0F) || !above(params, 1, 0.0F);
  if (effect_id == "mirror") return params.empty() || std::isnan(params[0]);
  if (effect_id == "color_overlay") return params.size() < 7 || !above(params, 6, 0.0F);
  if (effect_id == "duotone") return params.size() < 9 || !above(params, 8, 0.0F);
  return effect_coverage(effect_id);
}

GlowBlur glow_blur(std::uint32_t height) {
  const float radius = std::max(1.0F, static_cast<float>(height) / 72.0F);
  const float taps = std::min(std::ceil(radius), 8.0F);
  return {taps, radius / taps};
}

EffectUniforms EffectUniforms::make(std::uint32_t width, std::uint32_t height, std::span<const float> params,
                                    std::uint32_t seed, std::optional<EffectFrame> frame) {
  EffectUniforms u;
  u.seed[0] = seed;
  const EffectFrame f = frame.value_or(EffectFrame::canvas(width, height));
  u.frame = {f.center_x, f.center_y, std::cos(f.rotation), std::sin(f.rotation)};
  u.texel_size = {1.0F / static_cast<float>(std::max(width, 1U)), 1.0F / static_cast<float>(std::max(height, 1U)), 0.0F,
                  0.0F};
  const auto count = std::min(params.size(), u.params.size());
  std::copy_n(params.begin(), count, u.params.begin());
  return u;
}

const gpu::RenderPipeline& PassRegistry::effect_pipeline(std::string_view effect_id) const {
  if (effect_id == "gaussian_blur") return blur_h;
  if (effect_id == "vignette") return vignette;
  if (effect_id == "pixelate") return pixelate;
  if (effect_id == "color_overlay") return color_overlay;
  if (effect_id == "duotone") return duotone;
  if (effect_id == "sharpen") return sharpen;
  if (effect_id == "glitch") return glitch;
  if (effect_id == "chromatic_aberration") return chromatic_aberration;
  if (effect_id == "grain") return grain;
  if (effect_id == "glow") return glow_bright;
  if (effect_id == "zoom_blur") return zoom_blur;
  if (effect_id == "mirror") return mirror;
  return passthrough;
}

void draw_layer_to_offscreen(gpu::RenderPass& pass, const gpu::RenderPipeline& pipeline,
                             const gpu::BindGroup& bind_group, const gpu::Buffer* instance_buffer,
                             std::uint32_t instance_count) {
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, bind_group);
  if (instance_buffer != nullptr && *instance_buffer) {
    pass.set_vertex_buffer(0, *instance_buffer);
    pass.draw(6, instance_count, 0, 0);
  } else {
    pass.draw(6, 1, 0, 0);
  }
}

gpu::GpuResult<void> draw_effect_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                      const PassRegistry& registry, const gpu::RenderPipeline& pipeline,
                                      const gpu::TextureView& source, const gpu::TextureView& destination,
                                      std::uint32_t width, std::uint32_t height, std::span<const float> params,
                                      std::uint32_t seed, std::optional<EffectFrame> frame) {
  const auto uniforms = EffectUniforms::make(width, height, params, seed, frame);
  auto buffer = detail::uniform_buffer(device, "velmora.effect.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.effect.bg",
      .layout = registry.effect_bgl,
      .entries = {{0, source}, {1, registry.sampler}, {2, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.effect.pass", destination, detail::overwritten(), pipeline, *group);
  return {};
}

namespace {

// The last pass of a glow: `base` and its blurred bright parts `glow` into
// `destination`, through the two-texture layout.
gpu::GpuResult<void> draw_glow_add(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                   const PassRegistry& registry, const gpu::TextureView& base,
                                   const gpu::TextureView& glow, const gpu::TextureView& destination,
                                   std::uint32_t width, std::uint32_t height, std::span<const float> params) {
  const auto uniforms = EffectUniforms::make(width, height, params);
  auto buffer = detail::uniform_buffer(device, "velmora.effect.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.effect.bg",
      .layout = registry.transition_bgl,
      .entries = {{0, base}, {1, glow}, {2, registry.sampler}, {3, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.effect.pass", destination, detail::overwritten(), registry.glow_add,
                          *group);
  return {};
}

}  // namespace

gpu::GpuResult<gpu::TextureView> run_effect_chain(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                  const PassRegistry& registry, const OffscreenPool& pool,
                                                  const gpu::TextureView& input, std::span<const PassInstance> effects,
                                                  std::uint32_t width, std::uint32_t height, const EffectFrame& frame) {
  gpu::TextureView current = input;
  std::uint32_t t = 0;
  for (const auto& effect : effects) {
    if (effect_is_noop(effect.effect_id, effect.params)) continue;
    t ^= 1U;
    const auto at = pool.index_of(current);
    if (effect.effect_id == "gaussian_blur") {
      const std::array<float, 1> radius = {effect.params[0]};
      const auto& scratch = at == std::size_t{1} ? pool.a() : pool.b();
      if (auto r =
              draw_effect_pass(device, encoder, registry, registry.blur_h, current, scratch, width, height, radius);
          !r) {
        return std::unexpected(std::move(r.error()));
      }
      if (auto r =
              draw_effect_pass(device, encoder, registry, registry.blur_v, scratch, pool.c(), width, height, radius);
          !r) {
        return std::unexpected(std::move(r.error()));
      }
      current = pool.c();
      t = 2;
      continue;
    }
    if (effect.effect_id == "glow") {
      // Bright parts into x, blurred through y back into x, image plus glow into y.
      const std::size_t x = at == std::size_t{0} ? 1 : 0;
      std::size_t y = 0;
      while (y == x || at == y) ++y;
      const GlowBlur spread = glow_blur(height);
      const std::array<float, 2> blur = {spread.taps, spread.spacing};
      if (auto r = draw_effect_pass(device, encoder, registry, registry.glow_bright, current, pool.view(x), width,
                                    height, effect.params);
          !r) {
        return std::unexpected(std::move(r.error()));
      }
      if (auto r = draw_effect_pass(device, encoder, registry, registry.blur_h, pool.view(x), pool.view(y), width,
                                    height, blur);
          !r) {
        return std::unexpected(std::move(r.error()));
      }
      if (auto r = draw_effect_pass(device, encoder, registry, registry.blur_v, pool.view(y), pool.view(x), width,
                                    height, blur);
          !r) {
        return std::unexpected(std::move(r.error()));
      }
      if (auto r = draw_glow_add(device, encoder, registry, current, pool.view(x), pool.view(y), width, height,
                                 effect.params);
          !r) {
        return std::unexpected(std::move(r.error()));
      }
      current = pool.view(y);
      t = static_cast<std::uint32_t>(y);
      continue;
    }
    auto destination = static_cast<std::size_t>(t % 3);
    // Only an input that is not target A can meet its own destination here;
    // never draw into the texture being sampled.
    if (at == destination) destination = (destination + 1) % 3;
    if (auto r = draw_effect_pass(device, encoder, registry, registry.effect_pipeline(effect.effect_id), current,
                                  pool.view(destination), width, height, effect.params, effect.seed, frame);
        !r) {
      return std::unexpected(std::move(r.error()));
    }
    current = pool.view(destination);
  }
  return current;
}

namespace detail {

gpu::GpuResult<gpu::Buffer> uniform_buffer(const gpu::Device& device, std::string label,
                                           std::span<const std::uint8_t> contents) {
  return device.create_buffer_init(
      {.label = std::move(label), .contents = contents, .usage = gpu::BufferUsage::Uniform});
}

void fullscreen_pass(gpu::CommandEncoder& encoder, std::string label, const gpu::TextureView& target,
                     const gpu::Operations& ops, const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group) {
  auto pass = encoder.begin_render_pass({.label = std::move(label), .color_attachments = {{target, ops}}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  pass.draw(6, 1, 0, 0);
  pass.end();
}

}  // namespace detail
}  // namespace velmora::compositor
