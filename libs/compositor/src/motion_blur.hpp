#pragma once
// Motion blur by accumulation: a layer drawn once per sub-frame placement into
// a scratch target and averaged into target A.

#include <array>
#include <cstddef>
#include <functional>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {

// Binding 2 of "velmora.accumulate_blit.bgl", std140, 16 bytes:
//   vec4 weight;  // (weight, 0, 0, 0)
struct Weight {
  std::array<float, 4> weight{};
};
static_assert(sizeof(Weight) == 16);

// Adds weight x source to the accumulation target (one + one blending on all
// four channels). Uniforms "velmora.accumulate.weight", bind group
// "velmora.accumulate.bg", pass "velmora.accumulate.pass" loading the target.
gpu::GpuResult<void> blit_weighted_additive(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                            const PassRegistry& registry, const gpu::TextureView& source,
                                            const gpu::TextureView& accumulation, float weight);

// Leaves in pool target A the average of `sample_count` samples of one layer,
// each the layer built at one sub-frame placement (the compositor builds them
// all first; a failed build stops the frame before anything is recorded here):
// pass "velmora.motion_blur.clear" clears A; then per sample, pass
// "velmora.motion_blur.sample" clears B, `draw_sample(i, pass)` records sample
// i's draw into it (draw_layer_to_offscreen), and B is added to A with weight
// 1 / N. Each sample is premultiplied, so colour and coverage average
// consistently; the sum lives in the 8-bit target, so every addition rounds.
// With no samples A is only cleared.
gpu::GpuResult<void> accumulate_motion_blur_samples(
    const gpu::Device& device, gpu::CommandEncoder& encoder, const PassRegistry& registry, const OffscreenPool& pool,
    std::size_t sample_count, const std::function<void(std::size_t, gpu::RenderPass&)>& draw_sample);

}  // namespace velmora::compositor
