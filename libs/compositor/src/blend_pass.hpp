#pragma once
// Moving images between the offscreen targets and the canvas: the plain
// blits and the blend-mode composite.

#include <array>
#include <cstdint>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// Binding 3 of the blend layout, std140, 16 bytes:
//   uint mode; uint pad0; uint pad1; uint pad2;
struct BlendUniforms {
  std::uint32_t mode = 0;
  std::array<std::uint32_t, 3> pad{};
};
static_assert(sizeof(BlendUniforms) == 16);

// `destination` becomes an exact copy of `source` (alpha included): pass
// "velmora.blit_replace.pass" clears it and draws "velmora.blit_replace"
// without blending; bind group "velmora.blit_replace.bg".
gpu::GpuResult<void> blit_replace(const gpu::Device& device, gpu::CommandEncoder& encoder, const PassRegistry& registry,
                                  const gpu::TextureView& source, const gpu::TextureView& destination);

// Composites the premultiplied `source` over the canvas (source-over): pass
// "velmora.blit.pass" loads the canvas; bind group "velmora.blit.bg".
gpu::GpuResult<void> blit_premultiplied_to_canvas(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                  const PassRegistry& registry, const gpu::TextureView& source,
                                                  const gpu::TextureView& canvas);

// Writes onto `canvas` the layer composited over the canvas snapshot with the
// blend mode `mode` (the shader ids of the blend-mode catalogue: 1 darken,
// 2 multiply, 3 colour burn, 4 lighten, 5 screen, 6 colour dodge, 7 add,
// 8 overlay, 9 soft light, 10 hard light, 11 difference, 12 exclusion; 0 and
// every id above 12 normal) (W3C Compositing and Blending, separable modes):
// Cs' = (1 - ab) * Cs + ab * B(Cb, Cs); colour = Cs' * as + Cb * ab * (1 - as);
// alpha = as + ab * (1 - as), with Cb, Cs the un-premultiplied snapshot and
// layer colours. The snapshot must not be the canvas itself (it is sampled
// while the canvas is drawn). Uniforms "velmora.blend.uniforms", bind group
// "velmora.blend.bg", pass "velmora.blend.pass" loading the canvas.
gpu::GpuResult<void> run_blend_composite(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                         const PassRegistry& registry, const gpu::TextureView& canvas_snapshot,
                                         const gpu::TextureView& layer, const gpu::TextureView& canvas,
                                         std::uint8_t mode);

}  // namespace velmora::compositor
