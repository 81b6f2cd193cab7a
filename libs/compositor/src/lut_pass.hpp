#pragma once
// 3D LUT application: every pixel looked up in a cube table held as a
// size x size x size Rgba8Unorm 3D texture (red along x, green along y, blue
// along z; CubeLut::rgba8_texels gives its texels).

#include <array>
#include <cstdint>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// Binding 4 of the LUT layout, std140, 48 bytes:
//   vec4 params0;       // (strength clamped to 0..1, size, 0, 0)
//   vec4 domain_lo;     // (domain min r, g, b, 0)
//   vec4 domain_scale;  // (1 / (max - min) per channel, 0)
struct LutUniforms {
  std::array<float, 4> params0{};
  std::array<float, 4> domain_lo{};
  std::array<float, 4> domain_scale{};

  // A channel whose domain is empty or not finite gets scale 0 (every input
  // reads the table's first entry on that axis) instead of an infinity that
  // would turn the lookup into NaN. A NaN strength counts as 0.
  static LutUniforms make(float strength, std::uint32_t size, const std::array<float, 3>& domain_min,
                          const std::array<float, 3>& domain_max);
};
static_assert(sizeof(LutUniforms) == 48);

// For each premultiplied source pixel s with s.a > 0: straight = clamp(s.rgb /
// s.a, 0, 1); unit = clamp((straight - min) * scale, 0, 1); graded = the table
// sampled trilinearly at (unit * (size - 1) + 0.5) / size; output
// (mix(straight, graded, strength) * s.a, s.a). Pixels with s.a <= 0 are
// copied. Uniforms "velmora.lut.uniforms", bind group "velmora.lut.bg", pass
// "velmora.lut.pass" overwriting all of `destination`. Returns `destination`.
gpu::GpuResult<gpu::TextureView> run_lut_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                              const PassRegistry& registry, const gpu::TextureView& source,
                                              const gpu::TextureView& destination, const gpu::TextureView& lut_view,
                                              float strength, std::uint32_t size,
                                              const std::array<float, 3>& domain_min,
                                              const std::array<float, 3>& domain_max);

}  // namespace velmora::compositor
