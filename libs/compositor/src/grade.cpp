#include "velmora/compositor/grade.hpp"

#include <string>
#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

constexpr std::string_view kGradeLibrary = R"(
vec3 apply_grade(vec3 c, vec4 adj0, vec4 adj1, vec4 adj2) {
  if (adj0.w < 0.5) return c;
  c = c * exp2(2.0 * adj1.x);
  c.r += 0.25 * adj1.y;
  c.b -= 0.25 * adj1.y;
  c.g += 0.25 * adj1.z;
  c = c + 0.25 * adj0.x;
  c = (c - 0.5) * (1.0 + adj0.y) + 0.5;
  float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = l + (c - l) * (1.0 + adj0.z);
  if (abs(adj1.w) > 1e-6) {
    float y = dot(c, vec3(0.299, 0.587, 0.114));
    float i = dot(c, vec3(0.596, -0.274, -0.322));
    float q = dot(c, vec3(0.211, -0.523, 0.312));
    float angle = -adj1.w * 3.14159265358979 / 6.0;
    float cs = cos(angle);
    float sn = sin(angle);
    float i2 = i * cs - q * sn;
    float q2 = i * sn + q * cs;
    c = vec3(y + 0.956 * i2 + 0.621 * q2, y - 0.272 * i2 - 0.647 * q2, y - 1.106 * i2 + 1.703 * q2);
  }
  float lum = dot(c, vec3(0.2126, 0.7152, 0.0722));
  if (abs(adj2.x) > 1e-6) {
    float w = smoothstep(0.5, 1.0, lum);
    vec3 lift = adj2.x >= 0.0 ? vec3(1.0) - c : c;
    c = c + 0.35 * adj2.x * w * lift;
  }
  if (abs(adj2.y) > 1e-6) {
    float w = 1.0 - smoothstep(0.0, 0.5, lum);
    vec3 lift = adj2.y >= 0.0 ? vec3(1.0) - c : c;
    c = c + 0.35 * adj2.y * w * lift;
  }
  return clamp(c, 0.0, 1.0);
}

vec3 unpremultiplied_sample(sampler2D tex, vec2 uv) {
  vec4 s = texture(tex, uv);
  return s.a > 1e-4 ? s.rgb / s.a : s.rgb;
}

vec3 apply_sharpness(vec3 c, sampler2D tex, vec2 uv, float amount) {
  if (!(amount > 0.0)) return c;
  vec2 texel = 1.0 / vec2(textureSize(tex, 0));
  vec3 avg = (unpremultiplied_sample(tex, uv + vec2(texel.x, 0.0)) + unpremultiplied_sample(tex, uv - vec2(texel.x, 0.0)) +
              unpremultiplied_sample(tex, uv + vec2(0.0, texel.y)) + unpremultiplied_sample(tex, uv - vec2(0.0, texel.y))) /
             4.0;
  return clamp(c + 1.5 * amount * (c - avg), 0.0, 1.0);
}

vec3 apply_vignette(vec3 c, vec2 q, float amount) {
  if (!(amount > 0.0)) return c;
  float d = length(q - vec2(0.5)) / (0.5 * 1.41421356);
  return c * (1.0 - amount * smoothstep(0.4, 0.9, d));
}
)";

constexpr std::string_view kCanvasGrade = R"(
layout(binding = 0) uniform sampler2D input_tex;
layout(binding = 2) uniform GradeUniforms {
  vec4 grade0;
  vec4 grade1;
  vec4 grade2;
} u;
void fs() {
  vec4 c = texture(input_tex, v_uv);
  if (c.a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  vec3 rgb = apply_grade(c.rgb / c.a, u.grade0, u.grade1, u.grade2);
  rgb = apply_sharpness(rgb, input_tex, v_uv, u.grade2.z);
  rgb = apply_vignette(rgb, v_uv, u.grade2.w);
  o_color = vec4(rgb * c.a, c.a);
}
)";

}  // namespace

std::string_view color_grade_glsl() { return kGradeLibrary; }

namespace detail {
std::string canvas_grade_fragment() {
  std::string text(kGradeLibrary);
  text += "\n";
  text += kCanvasGrade;
  return text;
}
}  // namespace detail

GradeUniforms GradeUniforms::make(const GradeValues& g) {
  return {{g.brightness, g.contrast, g.saturation, 1.0F},
          {g.exposure, g.temperature, g.tint, g.hue},
          {g.highlights, g.shadows, g.sharpness, g.vignette}};
}

gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                const PassRegistry& registry, const gpu::TextureView& source,
                                                const gpu::TextureView& destination, const GradeValues& grade) {
  const auto uniforms = GradeUniforms::make(grade);
  auto buffer = detail::uniform_buffer(device, "velmora.canvas_grade.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.canvas_grade.bg",
      .layout = registry.effect_bgl,
      .entries = {{0, source}, {1, registry.sampler}, {2, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.canvas_grade.pass", destination, detail::clear_transparent(),
                          registry.canvas_grade, *group);
  return destination;
}

}  // namespace velmora::compositor
