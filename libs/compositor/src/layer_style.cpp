#include "layer_style.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

constexpr std::string_view kSilhouette = R"(
layout(binding = 0) uniform sampler2D source_tex;
layout(binding = 2) uniform SilhouetteUniforms {
  vec4 rgba;
  float gain;
  float pad0;
  float pad1;
  float pad2;
} u;
void fs() {
  float a = texture(source_tex, v_uv).a * max(u.gain, 0.0);
  float out_a = min(u.rgba.a * a, 1.0);
  o_color = vec4(u.rgba.rgb * out_a, out_a);
}
)";

// Outside the source the result is transparent, so the clamping sampler does
// not smear edge pixels into the band the offset uncovers.
constexpr std::string_view kOffsetBlit = R"(
layout(binding = 0) uniform sampler2D tex;
layout(binding = 2) uniform OffsetUniforms {
  vec2 offset_uv;
  vec2 pad;
} u;
void fs() {
  vec2 p = v_uv - u.offset_uv;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) {
    o_color = vec4(0.0);
    return;
  }
  o_color = texture(tex, p);
}
)";

// Only the part of the dilated silhouette outside the content's own coverage.
constexpr std::string_view kHarden = R"(
layout(binding = 0) uniform sampler2D blurred_tex;
layout(binding = 1) uniform sampler2D content_tex;
layout(binding = 3) uniform HardenUniforms {
  vec4 rgba;
} u;
void fs() {
  float dilated = smoothstep(0.02, 0.35, texture(blurred_tex, v_uv).a);
  float ring = dilated * (1.0 - texture(content_tex, v_uv).a);
  float a = u.rgba.a * ring;
  o_color = vec4(u.rgba.rgb * a, a);
}
)";

std::array<float, 4> unit_color(std::uint32_t rgba) {
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<float>((rgba >> (8 * i)) & 0xFFU) / 255.0F;
  return out;
}

std::array<float, 4> unit_color(const Rgba8& rgba) { return unit_color(pack_rgba(rgba)); }

}  // namespace

namespace detail {
std::string_view silhouette_fragment() { return kSilhouette; }
std::string_view offset_blit_fragment() { return kOffsetBlit; }
std::string_view harden_fragment() { return kHarden; }
}  // namespace detail

StyleBlurPlan style_blur_plan(float length) {
  const float l = std::isnan(length) ? 0.0F : std::min(std::max(length, 0.0F), 48.0F);
  if (l < 0.5F) return {};
  const auto n = static_cast<std::uint32_t>(std::clamp(std::ceil(l / 16.0F), 1.0F, 3.0F));
  return {n, l / static_cast<float>(n)};
}

gpu::GpuResult<void> run_silhouette(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                    const PassRegistry& registry, const gpu::TextureView& source,
                                    const gpu::TextureView& target, std::uint32_t rgba, float gain) {
  const SilhouetteUniforms uniforms{unit_color(rgba), gain, {0.0F, 0.0F, 0.0F}};
  auto buffer = detail::uniform_buffer(device, "velmora.style.silhouette.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.style.silhouette.bg",
      .layout = registry.effect_bgl,
      .entries = {{0, source}, {1, registry.sampler}, {2, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.style.silhouette.pass", target, detail::overwritten(),
                          registry.style_silhouette, *group);
  return {};
}

gpu::GpuResult<void> run_style_blur(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                    const PassRegistry& registry, const gpu::TextureView& silhouette,
                                    const gpu::TextureView& scratch, float length, std::uint32_t width,
                                    std::uint32_t height) {
  const auto plan = style_blur_plan(length);
  const std::array<float, 1> radius = {plan.radius};
  for (std::uint32_t i = 0; i < plan.iterations; ++i) {
    if (auto r =
            draw_effect_pass(device, encoder, registry, registry.blur_h, silhouette, scratch, width, height, radius);
        !r) {
      return r;
    }
    if (auto r =
            draw_effect_pass(device, encoder, registry, registry.blur_v, scratch, silhouette, width, height, radius);
        !r) {
      return r;
    }
  }
  return {};
}

gpu::GpuResult<void> composite_layer_styles(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                            const PassRegistry& registry, const OffscreenPool& pool,
                                            const gpu::TextureView& content, std::size_t slot,
                                            const gpu::TextureView& destination,
                                            const std::optional<StyleShadow>& shadow,
                                            const std::optional<StyleGlow>& glow, std::uint32_t width,
                                            std::uint32_t height) {
  const auto& silhouette = pool.view(slot + 1);
  const auto& scratch = pool.view(slot + 2);

  if (shadow) {
    if (auto r = run_silhouette(device, encoder, registry, content, silhouette, pack_rgba(shadow->color), 1.0F); !r) {
      return r;
    }
    if (auto r = run_style_blur(device, encoder, registry, silhouette, scratch, shadow->blur, width, height); !r) {
      return r;
    }
    const OffsetUniforms uniforms{{shadow->offset_x / static_cast<float>(std::max(width, 1U)),
                                   shadow->offset_y / static_cast<float>(std::max(height, 1U))},
                                  {0.0F, 0.0F}};
    auto buffer = detail::uniform_buffer(device, "velmora.style.offset.uniforms", detail::bytes_of(uniforms));
    if (!buffer) return std::unexpected(std::move(buffer.error()));
    auto group = device.create_bind_group({
        .label = "velmora.style.offset.bg",
        .layout = registry.offset_blit_bgl,
        .entries = {{0, silhouette}, {1, registry.sampler}, {2, gpu::BufferBinding{*buffer}}},
    });
    if (!group) return std::unexpected(std::move(group.error()));
    detail::fullscreen_pass(encoder, "velmora.style.offset.pass", destination, gpu::Operations::load_store(),
                            registry.offset_blit, *group);
  }

  if (glow) {
    if (auto r =
            run_silhouette(device, encoder, registry, content, silhouette, pack_rgba(glow->color), glow->intensity);
        !r) {
      return r;
    }
    if (auto r = run_style_blur(device, encoder, registry, silhouette, scratch, glow->radius, width, height); !r) {
      return r;
    }
    auto group = device.create_bind_group({
        .label = "velmora.style.additive.bg",
        .layout = registry.blit_bgl,
        .entries = {{0, silhouette}, {1, registry.sampler}},
    });
    if (!group) return std::unexpected(std::move(group.error()));
    detail::fullscreen_pass(encoder, "velmora.style.additive.pass", destination, gpu::Operations::load_store(),
                            registry.additive_blit, *group);
  }
  return {};
}

gpu::GpuResult<void> composite_layer_outline(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                             const PassRegistry& registry, const OffscreenPool& pool,
                                             const gpu::TextureView& content, std::size_t slot,
                                             const gpu::TextureView& destination, const StyleOutline& outline,
                                             std::uint32_t width, std::uint32_t height) {
  if (outline.color[3] == 0 || !(outline.width > 0.0F)) return {};
  const auto& silhouette = pool.view(slot + 1);
  const auto& scratch = pool.view(slot + 2);
  if (auto r = run_silhouette(device, encoder, registry, content, silhouette, pack_rgba(outline.color), 1.0F); !r) {
    return r;
  }
  if (auto r = run_style_blur(device, encoder, registry, silhouette, scratch, outline.width, width, height); !r) {
    return r;
  }
  const HardenUniforms uniforms{unit_color(outline.color)};
  auto buffer = detail::uniform_buffer(device, "velmora.style.harden.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.style.harden.bg",
      .layout = registry.harden_bgl,
      .entries = {{0, silhouette}, {1, content}, {2, registry.sampler}, {3, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.style.harden.pass", destination, gpu::Operations::load_store(),
                          registry.style_harden, *group);
  return {};
}

std::optional<BackgroundBox> background_box(const StyleBackground& style, const std::array<float, 2>& layer_size) {
  if (style.color[3] == 0) return std::nullopt;
  BackgroundBox box;
  const float grown_x = layer_size[0] + 2.0F * style.padding;
  const float grown_y = layer_size[1] + 2.0F * style.padding;
  box.half_extents = {grown_x / 2.0F, grown_y / 2.0F};
  box.corner_radius = std::max(std::min({style.radius, box.half_extents[0], box.half_extents[1]}), 0.0F);
  box.quad_size = {grown_x + 4.0F, grown_y + 4.0F};
  box.fill = style.color;
  return box;
}

}  // namespace velmora::compositor
