#pragma once
// The colour grade: the GLSL library every graded shader shares, and the
// canvas-wide grade pass of adjustment layers.

#include <array>
#include <cstdint>
#include <string_view>

#include "velmora/compositor/effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// The eleven grade channels in their fixed order. 0 is neutral everywhere;
// the first nine are signed (about -1..1), sharpness and vignette 0..1.
struct GradeValues {
  float brightness = 0.0F;
  float contrast = 0.0F;
  float saturation = 0.0F;
  float exposure = 0.0F;
  float temperature = 0.0F;
  float tint = 0.0F;
  float hue = 0.0F;  // 1 turns red towards yellow by 30 degrees
  float highlights = 0.0F;
  float shadows = 0.0F;
  float sharpness = 0.0F;
  float vignette = 0.0F;

  friend bool operator==(const GradeValues&, const GradeValues&) = default;
};

// Binding 2 of the effect layout for "velmora.canvas_grade", std140, 48 bytes:
//   vec4 grade0;  // brightness, contrast, saturation, enabled (always 1 here)
//   vec4 grade1;  // exposure, temperature, tint, hue
//   vec4 grade2;  // highlights, shadows, sharpness, vignette
struct GradeUniforms {
  std::array<float, 4> grade0{};
  std::array<float, 4> grade1{};
  std::array<float, 4> grade2{};

  static GradeUniforms make(const GradeValues& grade);
};
static_assert(sizeof(GradeUniforms) == 48);

// GLSL ES functions shared by every graded shader (layer shaders put it before
// their own text):
//   vec3 apply_grade(vec3 c, vec4 adj0, vec4 adj1, vec4 adj2)
//     straight colour c; returns it unchanged when adj0.w < 0.5, else
//     exposure, temperature and tint, brightness, contrast, saturation, hue
//     (YIQ rotation), highlights, shadows, clamped to 0..1.
//   vec3 apply_sharpness(vec3 c, sampler2D tex, vec2 uv, float amount)
//     c + 1.5 * amount * (c - mean of the four un-premultiplied neighbours at
//     one texel), clamped; nothing when amount <= 0.
//   vec3 apply_vignette(vec3 c, vec2 q, float amount)
//     darkens towards the corners of the unit square q; nothing when amount <= 0.
[[nodiscard]] std::string_view color_grade_glsl();

// Grades everything in `source` into `destination` (cleared to transparent
// first): the grade, then sharpness against `source`, then a vignette over the
// whole target. Colour is graded straight (un-premultiplied, re-premultiplied
// after) so translucent pixels grade like opaque ones and fully transparent
// pixels stay (0, 0, 0, 0); alpha passes through. Uniforms
// "velmora.canvas_grade.uniforms", bind group "velmora.canvas_grade.bg", pass
// "velmora.canvas_grade.pass". Returns `destination`.
gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                const PassRegistry& registry, const gpu::TextureView& source,
                                                const gpu::TextureView& destination, const GradeValues& grade);

}  // namespace velmora::compositor
