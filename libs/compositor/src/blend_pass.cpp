#include "blend_pass.hpp"

#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

constexpr std::string_view kBlend = R"(
layout(binding = 0) uniform sampler2D dst_tex;
layout(binding = 1) uniform sampler2D src_tex;
layout(binding = 3) uniform BlendUniforms {
  uint mode;
  uint pad0;
  uint pad1;
  uint pad2;
} u;

vec3 screen(vec3 cb, vec3 cs) { return cb + cs - cb * cs; }

vec3 hard_light(vec3 cb, vec3 cs) {
  vec3 low = cb * (2.0 * cs);
  vec3 high = screen(cb, 2.0 * cs - 1.0);
  return mix(high, low, lessThanEqual(cs, vec3(0.5)));
}

float color_burn(float cb, float cs) {
  if (cb >= 1.0) return 1.0;
  if (cs <= 0.0) return 0.0;
  return 1.0 - min(1.0, (1.0 - cb) / cs);
}

float color_dodge(float cb, float cs) {
  if (cb <= 0.0) return 0.0;
  if (cs >= 1.0) return 1.0;
  return min(1.0, cb / (1.0 - cs));
}

float soft_light(float cb, float cs) {
  if (cs <= 0.5) return cb - (1.0 - 2.0 * cs) * cb * (1.0 - cb);
  float d = cb <= 0.25 ? ((16.0 * cb - 12.0) * cb + 4.0) * cb : sqrt(cb);
  return cb + (2.0 * cs - 1.0) * (d - cb);
}

vec3 blend(uint mode, vec3 cb, vec3 cs) {
  switch (mode) {
    case 1u: return min(cb, cs);
    case 2u: return cb * cs;
    case 3u: return vec3(color_burn(cb.r, cs.r), color_burn(cb.g, cs.g), color_burn(cb.b, cs.b));
    case 4u: return max(cb, cs);
    case 5u: return screen(cb, cs);
    case 6u: return vec3(color_dodge(cb.r, cs.r), color_dodge(cb.g, cs.g), color_dodge(cb.b, cs.b));
    case 7u: return min(vec3(1.0), cb + cs);
    case 8u: return hard_light(cs, cb);
    case 9u: return vec3(soft_light(cb.r, cs.r), soft_light(cb.g, cs.g), soft_light(cb.b, cs.b));
    case 10u: return hard_light(cb, cs);
    case 11u: return abs(cb - cs);
    case 12u: return cb + cs - 2.0 * cb * cs;
    default: return cs;
  }
}

void fs() {
  vec4 dst = texture(dst_tex, v_uv);
  vec4 src = texture(src_tex, v_uv);
  float alpha_b = dst.a;
  float alpha_s = src.a;
  vec3 cb = alpha_b > 0.0 ? dst.rgb / alpha_b : vec3(0.0);
  vec3 cs = alpha_s > 0.0 ? src.rgb / alpha_s : vec3(0.0);
  vec3 mixed = (1.0 - alpha_b) * cs + alpha_b * blend(u.mode, cb, cs);
  vec3 color = mixed * alpha_s + cb * alpha_b * (1.0 - alpha_s);
  o_color = vec4(color, alpha_s + alpha_b * (1.0 - alpha_s));
}
)";

}  // namespace

namespace detail {
std::string_view blend_fragment() { return kBlend; }
}  // namespace detail

namespace {

gpu::GpuResult<void> blit(const gpu::Device& device, gpu::CommandEncoder& encoder, const PassRegistry& registry,
                          const gpu::RenderPipeline& pipeline, const char* group_label, const char* pass_label,
                          const gpu::TextureView& source, const gpu::TextureView& target, const gpu::Operations& ops) {
  auto group = device.create_bind_group({
      .label = group_label,
      .layout = registry.blit_bgl,
      .entries = {{0, source}, {1, registry.sampler}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, pass_label, target, ops, pipeline, *group);
  return {};
}

}  // namespace

gpu::GpuResult<void> blit_replace(const gpu::Device& device, gpu::CommandEncoder& encoder, const PassRegistry& registry,
                                  const gpu::TextureView& source, const gpu::TextureView& destination) {
  return blit(device, encoder, registry, registry.blit_replace, "velmora.blit_replace.bg", "velmora.blit_replace.pass",
              source, destination, detail::clear_transparent());
}

gpu::GpuResult<void> blit_premultiplied_to_canvas(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                  const PassRegistry& registry, const gpu::TextureView& source,
                                                  const gpu::TextureView& canvas) {
  return blit(device, encoder, registry, registry.blit, "velmora.blit.bg", "velmora.blit.pass", source, canvas,
              gpu::Operations::load_store());
}

gpu::GpuResult<void> run_blend_composite(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                         const PassRegistry& registry, const gpu::TextureView& canvas_snapshot,
                                         const gpu::TextureView& layer, const gpu::TextureView& canvas,
                                         std::uint8_t mode) {
  const BlendUniforms uniforms{mode, {0, 0, 0}};
  auto buffer = detail::uniform_buffer(device, "velmora.blend.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.blend.bg",
      .layout = registry.blend_bgl,
      .entries = {{0, canvas_snapshot}, {1, layer}, {2, registry.sampler}, {3, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.blend.pass", canvas, gpu::Operations::load_store(),
                          registry.blend_composite, *group);
  return {};
}

}  // namespace velmora::compositor
