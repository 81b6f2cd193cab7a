#pragma once
// The two-layer transition pass: outgoing and incoming images, already drawn
// into offscreen targets, mixed into a third.

#include <array>
#include <cstdint>
#include <string_view>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// Binding 3 of the transition layout, std140, 32 bytes:
//   vec4 texel_size;  // (1 / max(width, 1), 1 / max(height, 1), 0, 0)
//   vec4 params;      // (progress, 0, 0, 0)
struct TransitionUniforms {
  std::array<float, 4> texel_size{};
  std::array<float, 4> params{};

  // A NaN progress is stored as 0 (the outgoing image), so the shader never
  // mixes with NaN.
  static TransitionUniforms make(float progress, std::uint32_t width, std::uint32_t height);
};
static_assert(sizeof(TransitionUniforms) == 32);

// "wipe_left" draws with "velmora.wipe"; "crossfade" and every other kind
// (including the catalogue's dip_to_black, dip_to_white, wipe_right, wipe_up,
// wipe_down and slide) draw with "velmora.crossfade".
[[nodiscard]] const gpu::RenderPipeline& transition_pipeline(const PassRegistry& registry, std::string_view kind);

// With t = clamp(progress, 0, 1), a the outgoing and b the incoming sample
// (premultiplied): crossfade writes mix(a, b, t); wipe writes b where
// uv.x <= t and a elsewhere, revealing the incoming image from the left.
// Uniforms "velmora.transition.uniforms", bind group "velmora.transition.bg",
// pass "velmora.transition.pass" clearing `destination` to transparent.
gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                         const PassRegistry& registry, const gpu::TextureView& outgoing,
                                         const gpu::TextureView& incoming, const gpu::TextureView& destination,
                                         std::string_view kind, float progress, std::uint32_t width,
                                         std::uint32_t height);

}  // namespace velmora::compositor
