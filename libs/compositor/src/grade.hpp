#pragma once
// The canvas-wide colour grade pass of adjustment layers. Its shader is the
// layer shaders' grade library (shaders::grade_library) and a pass of its own.

#include <array>
#include <cstdint>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/layers.hpp"

namespace velmora::compositor {

// Binding 2 of the effect layout for "velmora.canvas_grade", std140, 48 bytes:
//   vec4 grade0;  // brightness, contrast, saturation, enabled (always 1 here)
//   vec4 grade1;  // exposure, temperature, tint, hue
//   vec4 grade2;  // highlights, shadows, sharpness, vignette
struct GradeUniforms {
  std::array<float, 4> grade0{};
  std::array<float, 4> grade1{};
  std::array<float, 4> grade2{};

  // The layer shaders' grade_adj0..2 with the enabled flag set.
  static GradeUniforms make(const ColorGrade& grade);
};
static_assert(sizeof(GradeUniforms) == 48);

// Grades everything in `source` into `destination` (all of it overwritten): the grade, then sharpness against `source`,
// then a vignette over the whole target. Colour is graded straight (un-premultiplied, re-premultiplied after) so
// translucent pixels grade like opaque ones and fully transparent pixels stay (0, 0, 0, 0); alpha passes through.
// Uniforms "velmora.canvas_grade.uniforms", bind group "velmora.canvas_grade.bg", pass "velmora.canvas_grade.pass".
// Returns `destination`.
gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                const PassRegistry& registry, const gpu::TextureView& source,
                                                const gpu::TextureView& destination, const ColorGrade& grade);

}  // namespace velmora::compositor
