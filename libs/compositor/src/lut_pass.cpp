#include "lut_pass.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

constexpr std::string_view kLut = R"(
layout(binding = 0) uniform sampler2D input_tex;
layout(binding = 2) uniform sampler3D lut_tex;
layout(binding = 4) uniform LutUniforms {
  vec4 params0;
  vec4 domain_lo;
  vec4 domain_scale;
} u;
void fs() {
  vec4 s = texture(input_tex, v_uv);
  if (s.a <= 0.0) {
    o_color = s;
    return;
  }
  vec3 straight = clamp(s.rgb / s.a, 0.0, 1.0);
  vec3 unit = clamp((straight - u.domain_lo.rgb) * u.domain_scale.rgb, 0.0, 1.0);
  float n = u.params0.y;
  vec3 coordinate = (unit * (n - 1.0) + 0.5) / n;
  vec3 graded = textureLod(lut_tex, coordinate, 0.0).rgb;
  o_color = vec4(mix(straight, graded, u.params0.x) * s.a, s.a);
}
)";

}  // namespace

namespace detail {
std::string_view lut_fragment() { return kLut; }
}  // namespace detail

LutUniforms LutUniforms::make(float strength, std::uint32_t size, const std::array<float, 3>& domain_min,
                              const std::array<float, 3>& domain_max) {
  LutUniforms u;
  const float intensity = std::isnan(strength) ? 0.0F : std::clamp(strength, 0.0F, 1.0F);
  u.params0 = {intensity, static_cast<float>(size), 0.0F, 0.0F};
  for (std::size_t i = 0; i < 3; ++i) {
    u.domain_lo[i] = domain_min[i];
    const float span = domain_max[i] - domain_min[i];
    const float scale = 1.0F / span;
    u.domain_scale[i] = span > 0.0F && std::isfinite(scale) ? scale : 0.0F;
  }
  return u;
}

gpu::GpuResult<gpu::TextureView> run_lut_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                              const PassRegistry& registry, const gpu::TextureView& source,
                                              const gpu::TextureView& destination, const gpu::TextureView& lut_view,
                                              float strength, std::uint32_t size,
                                              const std::array<float, 3>& domain_min,
                                              const std::array<float, 3>& domain_max) {
  const auto uniforms = LutUniforms::make(strength, size, domain_min, domain_max);
  auto buffer = detail::uniform_buffer(device, "velmora.lut.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.lut.bg",
      .layout = registry.lut_bgl,
      .entries =
          {{0, source}, {1, registry.sampler}, {2, lut_view}, {3, registry.sampler}, {4, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.lut.pass", destination, detail::overwritten(), registry.lut, *group);
  return destination;
}

}  // namespace velmora::compositor
