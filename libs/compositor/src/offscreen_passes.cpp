#include "offscreen_passes.hpp"

#include <utility>
#include <vector>

#include "blend_pass.hpp"
#include "grade.hpp"
#include "layer_style.hpp"
#include "lut_pass.hpp"
#include "motion_blur.hpp"
#include "transition_pass.hpp"

namespace velmora::compositor {

gpu::GpuResult<std::unique_ptr<OffscreenPasses>> OffscreenPasses::create(const gpu::Device& device) {
  auto registry = PassRegistry::create(device);
  if (!registry) return std::unexpected(std::move(registry.error()));
  return std::unique_ptr<OffscreenPasses>(new OffscreenPasses(std::move(*registry)));
}

bool OffscreenPasses::effect_is_noop(const PassInstance& effect) const {
  return compositor::effect_is_noop(effect.effect_id, effect.params);
}

gpu::GpuResult<void> OffscreenPasses::ensure_pool(const gpu::Device& device, std::uint32_t width,
                                                  std::uint32_t height) {
  auto ensured = ensure_offscreen_pool(pool_, device, width, height);
  if (!ensured) return std::unexpected(std::move(ensured.error()));
  return {};
}

const PoolTarget& OffscreenPasses::pool_target(std::size_t index) const { return pool_->target(index); }

gpu::GpuResult<gpu::TextureView> OffscreenPasses::run_effect_chain(
    const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::TextureView& input,
    std::span<const PassInstance> effects, std::uint32_t width, std::uint32_t height, const EffectFrame& frame) {
  return compositor::run_effect_chain(device, encoder, registry_, *pool_, input, effects, width, height, frame);
}

gpu::GpuResult<gpu::TextureView> OffscreenPasses::run_grade_pass(const gpu::Device& device,
                                                                 gpu::CommandEncoder& encoder,
                                                                 const gpu::TextureView& source,
                                                                 const gpu::TextureView& destination,
                                                                 const ColorGrade& grade) {
  return compositor::run_grade_pass(device, encoder, registry_, source, destination, grade);
}

gpu::GpuResult<gpu::TextureView> OffscreenPasses::run_lut_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                               const gpu::TextureView& source,
                                                               const gpu::TextureView& destination,
                                                               const LutTexture& lut, float strength) {
  return compositor::run_lut_pass(device, encoder, registry_, source, destination, lut.view, strength, lut.size,
                                  lut.domain_min, lut.domain_max);
}

gpu::GpuResult<void> OffscreenPasses::blit_replace(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                   const gpu::TextureView& source,
                                                   const gpu::TextureView& destination) {
  return compositor::blit_replace(device, encoder, registry_, source, destination);
}

gpu::GpuResult<void> OffscreenPasses::blit_premultiplied_to_canvas(const gpu::Device& device,
                                                                   gpu::CommandEncoder& encoder,
                                                                   const gpu::TextureView& source,
                                                                   const gpu::TextureView& canvas) {
  return compositor::blit_premultiplied_to_canvas(device, encoder, registry_, source, canvas);
}

gpu::GpuResult<void> OffscreenPasses::run_blend_composite(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                          const gpu::TextureView& canvas_snapshot,
                                                          const gpu::TextureView& layer, const gpu::TextureView& canvas,
                                                          std::uint8_t mode) {
  return compositor::run_blend_composite(device, encoder, registry_, canvas_snapshot, layer, canvas, mode);
}

gpu::GpuResult<void> OffscreenPasses::composite_layer_styles(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                             const gpu::TextureView& content, std::size_t slot,
                                                             const gpu::TextureView& canvas,
                                                             const std::optional<StyleShadow>& shadow,
                                                             const std::optional<StyleGlow>& glow, std::uint32_t width,
                                                             std::uint32_t height) {
  return compositor::composite_layer_styles(device, encoder, registry_, *pool_, content, slot, canvas, shadow, glow,
                                            width, height);
}

gpu::GpuResult<void> OffscreenPasses::composite_layer_outline(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                              const gpu::TextureView& content, std::size_t slot,
                                                              const gpu::TextureView& canvas,
                                                              const StyleOutline& outline, std::uint32_t width,
                                                              std::uint32_t height) {
  return compositor::composite_layer_outline(device, encoder, registry_, *pool_, content, slot, canvas, outline, width,
                                             height);
}

gpu::GpuResult<void> OffscreenPasses::run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                          const gpu::TextureView& outgoing,
                                                          const gpu::TextureView& incoming,
                                                          const gpu::TextureView& destination, std::string_view kind,
                                                          float progress, std::uint32_t width, std::uint32_t height) {
  return compositor::run_transition_pass(device, encoder, registry_, outgoing, incoming, destination, kind, progress,
                                         width, height);
}

std::expected<void, CompositorError> OffscreenPasses::accumulate_motion_blur_samples(
    const Compositor& compositor, const gpu::GpuContext& ctx, gpu::CommandEncoder& encoder, std::uint32_t width,
    std::uint32_t height, const CompositeLayer& layer) {
  std::vector<LayerGpu> built;
  built.reserve(layer.motion_blur_samples.size());
  for (const auto& placement : layer.motion_blur_samples) {
    CompositeLayer sample;
    sample.content = layer.content;
    sample.uv_rect = layer.uv_rect;
    sample.mask = layer.mask;
    sample.chroma_key = layer.chroma_key;
    sample.grade = layer.grade;
    sample.placement = placement;
    auto one = compositor.build_layer(ctx, width, height, sample);
    if (!one) return std::unexpected(std::move(one.error()));
    built.push_back(std::move(*one));
  }
  auto done = compositor::accumulate_motion_blur_samples(
      ctx.device, encoder, registry_, *pool_, built.size(),
      [&](std::size_t i, gpu::RenderPass& pass) { compositor.draw_layer(pass, built[i]); });
  if (!done) return std::unexpected(CompositorError::gpu(done.error()));
  return {};
}

}  // namespace velmora::compositor
