#pragma once
// The compositor's offscreen passes: the pass registry's pipelines run between
// the three targets of the offscreen pool. Compositor::create installs one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "effect_pass.hpp"
#include "velmora/compositor/compositor.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {

class OffscreenPasses final : public FramePasses {
 public:
  // Builds every pass pipeline once on `device`; the pool is made by the
  // first ensure_pool.
  static gpu::GpuResult<std::unique_ptr<OffscreenPasses>> create(const gpu::Device& device);

  [[nodiscard]] const PassRegistry& registry() const { return registry_; }
  [[nodiscard]] const std::optional<OffscreenPool>& pool() const { return pool_; }

  [[nodiscard]] bool effect_is_noop(const PassInstance& effect) const override;
  gpu::GpuResult<void> ensure_pool(const gpu::Device& device, std::uint32_t width, std::uint32_t height) override;
  [[nodiscard]] const PoolTarget& pool_target(std::size_t index) const override;

  gpu::GpuResult<gpu::TextureView> run_effect_chain(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                    const gpu::TextureView& input,
                                                    std::span<const PassInstance> effects, std::uint32_t width,
                                                    std::uint32_t height, const EffectFrame& frame) override;
  gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                  const gpu::TextureView& source, const gpu::TextureView& destination,
                                                  const ColorGrade& grade) override;
  gpu::GpuResult<gpu::TextureView> run_lut_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                const gpu::TextureView& source, const gpu::TextureView& destination,
                                                const LutTexture& lut, float strength) override;
  gpu::GpuResult<void> blit_replace(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                    const gpu::TextureView& source, const gpu::TextureView& destination) override;
  gpu::GpuResult<void> blit_premultiplied_to_canvas(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                    const gpu::TextureView& source,
                                                    const gpu::TextureView& canvas) override;
  gpu::GpuResult<void> run_blend_composite(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                           const gpu::TextureView& canvas_snapshot, const gpu::TextureView& layer,
                                           const gpu::TextureView& canvas, std::uint8_t mode) override;
  gpu::GpuResult<void> composite_layer_styles(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                              const gpu::TextureView& content, std::size_t slot,
                                              const gpu::TextureView& canvas, const std::optional<StyleShadow>& shadow,
                                              const std::optional<StyleGlow>& glow, std::uint32_t width,
                                              std::uint32_t height) override;
  gpu::GpuResult<void> composite_layer_outline(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                               const gpu::TextureView& content, std::size_t slot,
                                               const gpu::TextureView& canvas, const StyleOutline& outline,
                                               std::uint32_t width, std::uint32_t height) override;
  gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                           const gpu::TextureView& outgoing, const gpu::TextureView& incoming,
                                           const gpu::TextureView& destination, std::string_view kind, float progress,
                                           std::uint32_t width, std::uint32_t height) override;
  // Each sample is the layer's content, uv rect, mask, chroma key and grade at
  // one sample placement, without effects, LUT, styles or blend mode. Every
  // sample is built before anything is recorded, so a failing one leaves the
  // encoder as it was.
  std::expected<void, CompositorError> accumulate_motion_blur_samples(const Compositor& compositor,
                                                                      const gpu::GpuContext& ctx,
                                                                      gpu::CommandEncoder& encoder, std::uint32_t width,
                                                                      std::uint32_t height,
                                                                      const CompositeLayer& layer) override;

 private:
  explicit OffscreenPasses(PassRegistry registry) : registry_(std::move(registry)) {}

  PassRegistry registry_;
  std::optional<OffscreenPool> pool_;
};

}  // namespace velmora::compositor
