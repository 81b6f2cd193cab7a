#include "motion_blur.hpp"

#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

constexpr std::string_view kAccumulate = R"(
layout(binding = 0) uniform sampler2D tex;
layout(binding = 2) uniform Weight {
  vec4 weight;
} u;
void fs() { o_color = texture(tex, v_uv) * u.weight.x; }
)";

}  // namespace

namespace detail {
std::string_view accumulate_fragment() { return kAccumulate; }
}  // namespace detail

gpu::GpuResult<void> blit_weighted_additive(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                            const PassRegistry& registry, const gpu::TextureView& source,
                                            const gpu::TextureView& accumulation, float weight) {
  const Weight uniforms{{weight, 0.0F, 0.0F, 0.0F}};
  auto buffer = detail::uniform_buffer(device, "velmora.accumulate.weight", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.accumulate.bg",
      .layout = registry.accumulate_blit_bgl,
      .entries = {{0, source}, {1, registry.sampler}, {2, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.accumulate.pass", accumulation, gpu::Operations::load_store(),
                          registry.accumulate_blit, *group);
  return {};
}

gpu::GpuResult<void> accumulate_motion_blur_samples(
    const gpu::Device& device, gpu::CommandEncoder& encoder, const PassRegistry& registry, const OffscreenPool& pool,
    std::size_t sample_count, const std::function<void(std::size_t, gpu::RenderPass&)>& draw_sample) {
  encoder
      .begin_render_pass(
          {.label = "velmora.motion_blur.clear", .color_attachments = {{pool.a(), detail::clear_transparent()}}})
      .end();
  const float weight = 1.0F / static_cast<float>(sample_count == 0 ? 1 : sample_count);
  for (std::size_t i = 0; i < sample_count; ++i) {
    {
      auto pass = encoder.begin_render_pass(
          {.label = "velmora.motion_blur.sample", .color_attachments = {{pool.b(), detail::clear_transparent()}}});
      draw_sample(i, pass);
      pass.end();
    }
    if (auto added = blit_weighted_additive(device, encoder, registry, pool.b(), pool.a(), weight); !added) {
      return added;
    }
  }
  return {};
}

}  // namespace velmora::compositor
