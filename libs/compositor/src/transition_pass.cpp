#include "transition_pass.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

#define VELMORA_TRANSITION_BINDINGS                       \
  "layout(binding = 0) uniform sampler2D outgoing_tex;\n" \
  "layout(binding = 1) uniform sampler2D incoming_tex;\n" \
  "layout(binding = 3) uniform TransitionUniforms {\n"    \
  "  vec4 texel_size;\n"                                  \
  "  vec4 params;\n"                                      \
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

// Only one side is visible at a time, so only one is fetched.
constexpr std::string_view kDip = VELMORA_TRANSITION_BINDINGS R"(
void fs() {
  float t = clamp(u.params.x, 0.0, 1.0);
  ivec2 xy = ivec2(gl_FragCoord.xy);
  vec4 dip = vec4(u.params.yzw, 1.0);
  o_color = t < 0.5 ? mix(texelFetch(outgoing_tex, xy, 0), dip, 2.0 * t)
                    : mix(dip, texelFetch(incoming_tex, xy, 0), 2.0 * t - 1.0);
}
)";

// params.yzw turn uv into the distance from the entry side, so one shader
// serves all four directions with the same hard cut.
constexpr std::string_view kWipe = VELMORA_TRANSITION_BINDINGS R"(
void fs() {
  float t = clamp(u.params.x, 0.0, 1.0);
  ivec2 xy = ivec2(gl_FragCoord.xy);
  float s = dot(vec3(v_uv, 1.0), u.params.yzw);
  o_color = s <= t ? texelFetch(incoming_tex, xy, 0) : texelFetch(outgoing_tex, xy, 0);
}
)";

// The incoming image's left edge sits at uv.x = 1 - t; the cut is the one of
// "wipe_right", and the incoming texel is whole-pixel shifted so the image
// stays sharp while it moves.
constexpr std::string_view kSlide = VELMORA_TRANSITION_BINDINGS R"(
void fs() {
  float t = clamp(u.params.x, 0.0, 1.0);
  ivec2 xy = ivec2(gl_FragCoord.xy);
  float s = v_uv.x - (1.0 - t);
  if (s >= 0.0) {
    int x = int(floor(s * float(textureSize(incoming_tex, 0).x)));
    o_color = texelFetch(incoming_tex, ivec2(x, xy.y), 0);
  } else {
    o_color = texelFetch(outgoing_tex, xy, 0);
  }
}
)";

#undef VELMORA_TRANSITION_BINDINGS

}  // namespace

namespace detail {
std::string_view crossfade_fragment() { return kCrossfade; }
std::string_view wipe_fragment() { return kWipe; }
std::string_view dip_fragment() { return kDip; }
std::string_view slide_fragment() { return kSlide; }
}  // namespace detail

TransitionKind transition_kind(std::string_view id) {
  static constexpr std::pair<std::string_view, TransitionKind> kKinds[] = {
      {"crossfade", TransitionKind::Crossfade},     {"dip_to_black", TransitionKind::DipToBlack},
      {"dip_to_white", TransitionKind::DipToWhite}, {"wipe_left", TransitionKind::WipeLeft},
      {"wipe_right", TransitionKind::WipeRight},    {"wipe_up", TransitionKind::WipeUp},
      {"wipe_down", TransitionKind::WipeDown},      {"slide", TransitionKind::Slide},
  };
  for (const auto& [name, kind] : kKinds) {
    if (name == id) return kind;
  }
  return TransitionKind::Crossfade;
}

TransitionUniforms TransitionUniforms::make(TransitionKind kind, float progress, std::uint32_t width,
                                            std::uint32_t height) {
  TransitionUniforms u;
  u.texel_size = {1.0F / static_cast<float>(std::max(width, 1U)), 1.0F / static_cast<float>(std::max(height, 1U)), 0.0F,
                  0.0F};
  u.params = {std::isnan(progress) ? 0.0F : progress, 0.0F, 0.0F, 0.0F};
  const auto extra = [&u](float p1, float p2, float p3) {
    u.params[1] = p1;
    u.params[2] = p2;
    u.params[3] = p3;
  };
  // A wipe's (a, b, c) make a * u + b * v + c run from 0 on the side the
  // incoming image enters from to 1 on the opposite side (v grows down).
  switch (kind) {
    case TransitionKind::DipToWhite: extra(1.0F, 1.0F, 1.0F); break;
    case TransitionKind::WipeLeft: extra(1.0F, 0.0F, 0.0F); break;
    case TransitionKind::WipeRight: extra(-1.0F, 0.0F, 1.0F); break;
    case TransitionKind::WipeUp: extra(0.0F, 1.0F, 0.0F); break;
    case TransitionKind::WipeDown: extra(0.0F, -1.0F, 1.0F); break;
    case TransitionKind::Crossfade:
    case TransitionKind::DipToBlack:
    case TransitionKind::Slide: break;
  }
  return u;
}

const gpu::RenderPipeline& transition_pipeline(const PassRegistry& registry, TransitionKind kind) {
  switch (kind) {
    case TransitionKind::Crossfade: return registry.crossfade;
    case TransitionKind::DipToBlack:
    case TransitionKind::DipToWhite: return registry.dip;
    case TransitionKind::WipeLeft:
    case TransitionKind::WipeRight:
    case TransitionKind::WipeUp:
    case TransitionKind::WipeDown: return registry.wipe;
    case TransitionKind::Slide: return registry.slide;
  }
  return registry.crossfade;
}

gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                         const PassRegistry& registry, const gpu::TextureView& outgoing,
                                         const gpu::TextureView& incoming, const gpu::TextureView& destination,
                                         std::string_view kind, float progress, std::uint32_t width,
                                         std::uint32_t height) {
  const TransitionKind drawn = transition_kind(kind);
  const auto uniforms = TransitionUniforms::make(drawn, progress, width, height);
  auto buffer = detail::uniform_buffer(device, "velmora.transition.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.transition.bg",
      .layout = registry.transition_bgl,
      .entries = {{0, outgoing}, {1, incoming}, {2, registry.sampler}, {3, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.transition.pass", destination, detail::overwritten(),
                          transition_pipeline(registry, drawn), *group);
  return {};
}

}  // namespace velmora::compositor
