#include "transition_pass.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

#define VELMORA_TRANSITION_BINDINGS                          \
  "layout(binding = 0) uniform sampler2D outgoing_tex;\n"    \
  "layout(binding = 1) uniform sampler2D incoming_tex;\n"    \
  "layout(binding = 3) uniform TransitionUniforms {\n"       \
  "  vec4 texel_size;\n"                                     \
  "  vec4 params;\n"                                         \
  "} u;\n"

// Both sides and the destination are canvas-sized: each fragment reads the
// texels under it.
constexpr std::string_view kCrossfade = VELMORA_TRANSITION_BINDINGS R"(
void fs() {
  float t = clamp(u.params.x, 0.0, 1.0);
  ivec2 xy = ivec2(gl_FragCoord.xy);
  o_color = mix(texelFetch(outgoing_tex, xy, 0), texelFetch(incoming_tex, xy, 0), t);
}
)";

constexpr std::string_view kWipe = VELMORA_TRANSITION_BINDINGS R"(
void fs() {
  float t = clamp(u.params.x, 0.0, 1.0);
  ivec2 xy = ivec2(gl_FragCoord.xy);
  o_color = v_uv.x <= t ? texelFetch(incoming_tex, xy, 0) : texelFetch(outgoing_tex, xy, 0);
}
)";

#undef VELMORA_TRANSITION_BINDINGS

}  // namespace

namespace detail {
std::string_view crossfade_fragment() { return kCrossfade; }
std::string_view wipe_fragment() { return kWipe; }
}  // namespace detail

TransitionUniforms TransitionUniforms::make(float progress, std::uint32_t width, std::uint32_t height) {
  TransitionUniforms u;
  u.texel_size = {1.0F / static_cast<float>(std::max(width, 1U)), 1.0F / static_cast<float>(std::max(height, 1U)),
                  0.0F, 0.0F};
  u.params = {std::isnan(progress) ? 0.0F : progress, 0.0F, 0.0F, 0.0F};
  return u;
}

const gpu::RenderPipeline& transition_pipeline(const PassRegistry& registry, std::string_view kind) {
  return kind == "wipe_left" ? registry.wipe : registry.crossfade;
}

gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                         const PassRegistry& registry, const gpu::TextureView& outgoing,
                                         const gpu::TextureView& incoming, const gpu::TextureView& destination,
                                         std::string_view kind, float progress, std::uint32_t width,
                                         std::uint32_t height) {
  const auto uniforms = TransitionUniforms::make(progress, width, height);
  auto buffer = detail::uniform_buffer(device, "velmora.transition.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.transition.bg",
      .layout = registry.transition_bgl,
      .entries = {{0, outgoing}, {1, incoming}, {2, registry.sampler}, {3, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.transition.pass", destination, detail::clear_transparent(),
                          transition_pipeline(registry, kind), *group);
  return {};
}

}  // namespace velmora::compositor
