// Builds every pass pipeline of the registry once.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effect_pass.hpp"
#include "effect_pass_internal.hpp"

namespace velmora::compositor {

namespace {

using gpu::BindGroupLayoutEntry;
using gpu::ShaderStages;

gpu::GpuResult<gpu::BindGroupLayout> layout(const gpu::Device& device, std::string label,
                                            std::vector<BindGroupLayoutEntry> entries) {
  return device.create_bind_group_layout({.label = std::move(label), .entries = std::move(entries)});
}

// texture, sampler, uniform
std::vector<BindGroupLayoutEntry> effect_entries() {
  return {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment),
          BindGroupLayoutEntry::sampler(1, ShaderStages::Fragment),
          BindGroupLayoutEntry::uniform(2, ShaderStages::Fragment)};
}

// texture, texture, sampler, uniform
std::vector<BindGroupLayoutEntry> two_texture_entries() {
  return {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment),
          BindGroupLayoutEntry::texture(1, ShaderStages::Fragment),
          BindGroupLayoutEntry::sampler(2, ShaderStages::Fragment),
          BindGroupLayoutEntry::uniform(3, ShaderStages::Fragment)};
}

gpu::GpuResult<gpu::RenderPipeline> pipeline(const gpu::Device& device, const std::string& label,
                                             const gpu::BindGroupLayout& group, std::string_view fragment,
                                             std::optional<gpu::BlendState> blend) {
  auto pipeline_layout = device.create_pipeline_layout({.label = label, .bind_group_layouts = {group}});
  if (!pipeline_layout) return std::unexpected(std::move(pipeline_layout.error()));
  auto module = device.create_shader_module({.label = label, .source = detail::fullscreen_shader(fragment)});
  gpu::RenderPipelineDescriptor desc;
  desc.label = label;
  desc.layout = std::move(*pipeline_layout);
  desc.vertex = {module, "vs", {}};
  desc.primitive = {gpu::PrimitiveTopology::TriangleList, gpu::FrontFace::Ccw, gpu::CullMode::None};
  desc.fragment = {module, "fs", {{gpu::TextureFormat::Rgba8Unorm, blend, gpu::ColorWrites::All}}};
  return device.create_render_pipeline(desc);
}

// Moves a created object into `slot`, or remembers the first error.
template <typename T>
bool put(gpu::GpuResult<T>&& result, T& slot, std::optional<gpu::GpuError>& error) {
  if (error) return false;
  if (!result) {
    error = std::move(result.error());
    return false;
  }
  slot = std::move(*result);
  return true;
}

}  // namespace

gpu::GpuResult<PassRegistry> PassRegistry::create(const gpu::Device& device) {
  PassRegistry r;
  std::optional<gpu::GpuError> error;

  put(device.create_sampler({.label = "velmora.effect.sampler",
                             .address_mode_u = gpu::AddressMode::ClampToEdge,
                             .address_mode_v = gpu::AddressMode::ClampToEdge,
                             .address_mode_w = gpu::AddressMode::ClampToEdge,
                             .mag_filter = gpu::FilterMode::Linear,
                             .min_filter = gpu::FilterMode::Linear,
                             .mipmap_filter = gpu::FilterMode::Nearest,
                             .lod_min_clamp = 0.0F,
                             .lod_max_clamp = 32.0F,
                             .anisotropy_clamp = 1}),
      r.sampler, error);

  put(layout(device, "velmora.effect.bgl", effect_entries()), r.effect_bgl, error);
  put(layout(device, "velmora.transition.bgl", two_texture_entries()), r.transition_bgl, error);
  put(layout(device, "velmora.blit.bgl",
             {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment),
              BindGroupLayoutEntry::sampler(1, ShaderStages::Fragment)}),
      r.blit_bgl, error);
  put(layout(device, "velmora.lut.bgl",
             {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment, gpu::TextureViewDimension::D2, 1),
              BindGroupLayoutEntry::sampler(1, ShaderStages::Fragment),
              BindGroupLayoutEntry::texture(2, ShaderStages::Fragment, gpu::TextureViewDimension::D3, 3),
              BindGroupLayoutEntry::sampler(3, ShaderStages::Fragment),
              BindGroupLayoutEntry::uniform(4, ShaderStages::Fragment)}),
      r.lut_bgl, error);
  put(layout(device, "velmora.blend.bgl", two_texture_entries()), r.blend_bgl, error);
  put(layout(device, "velmora.offset_blit.bgl", effect_entries()), r.offset_blit_bgl, error);
  put(layout(device, "velmora.accumulate_blit.bgl", effect_entries()), r.accumulate_blit_bgl, error);
  put(layout(device, "velmora.harden.bgl", two_texture_entries()), r.harden_bgl, error);
  if (error) return std::unexpected(std::move(*error));

  const auto premultiplied = gpu::BlendState::premultiplied();
  // Effects, transitions, grades, LUTs and silhouettes fill a whole pool
  // target (see detail::overwritten); blits and styles compose over one.
  const std::optional<gpu::BlendState> replace;
  struct PipelineEntry {
    const char* label;
    const gpu::BindGroupLayout* group;
    std::string fragment;
    std::optional<gpu::BlendState> blend;
    gpu::RenderPipeline* slot;
  };
  const PipelineEntry entries[] = {
      {"velmora.passthrough", &r.effect_bgl, std::string(detail::passthrough_fragment()), replace, &r.passthrough},
      {"velmora.blur_h", &r.effect_bgl, std::string(detail::blur_fragment(true)), replace, &r.blur_h},
      {"velmora.blur_v", &r.effect_bgl, std::string(detail::blur_fragment(false)), replace, &r.blur_v},
      {"velmora.vignette", &r.effect_bgl, std::string(detail::vignette_fragment()), replace, &r.vignette},
      {"velmora.pixelate", &r.effect_bgl, std::string(detail::pixelate_fragment()), replace, &r.pixelate},
      {"velmora.color_overlay", &r.effect_bgl, std::string(detail::color_overlay_fragment()), replace,
       &r.color_overlay},
      {"velmora.duotone", &r.effect_bgl, std::string(detail::duotone_fragment()), replace, &r.duotone},
      {"velmora.sharpen", &r.effect_bgl, std::string(detail::sharpen_fragment()), replace, &r.sharpen},
      {"velmora.glitch", &r.effect_bgl, std::string(detail::glitch_fragment()), replace, &r.glitch},
      {"velmora.chromatic_aberration", &r.effect_bgl, std::string(detail::chromatic_aberration_fragment()), replace,
       &r.chromatic_aberration},
      {"velmora.grain", &r.effect_bgl, std::string(detail::grain_fragment()), replace, &r.grain},
      {"velmora.glow_bright", &r.effect_bgl, std::string(detail::glow_bright_fragment()), replace, &r.glow_bright},
      {"velmora.glow_add", &r.transition_bgl, std::string(detail::glow_add_fragment()), replace, &r.glow_add},
      {"velmora.zoom_blur", &r.effect_bgl, std::string(detail::zoom_blur_fragment()), replace, &r.zoom_blur},
      {"velmora.mirror", &r.effect_bgl, std::string(detail::mirror_fragment()), replace, &r.mirror},
      {"velmora.crossfade", &r.transition_bgl, std::string(detail::crossfade_fragment()), replace, &r.crossfade},
      {"velmora.wipe", &r.transition_bgl, std::string(detail::wipe_fragment()), replace, &r.wipe},
      {"velmora.dip", &r.transition_bgl, std::string(detail::dip_fragment()), replace, &r.dip},
      {"velmora.slide", &r.transition_bgl, std::string(detail::slide_fragment()), replace, &r.slide},
      {"velmora.canvas_grade", &r.effect_bgl, detail::canvas_grade_fragment(), replace, &r.canvas_grade},
      {"velmora.lut", &r.lut_bgl, std::string(detail::lut_fragment()), replace, &r.lut},
      {"velmora.blit", &r.blit_bgl, std::string(detail::blit_fragment()), premultiplied, &r.blit},
      {"velmora.blit_replace", &r.blit_bgl, std::string(detail::blit_fragment()), std::nullopt, &r.blit_replace},
      {"velmora.blend_composite", &r.blend_bgl, std::string(detail::blend_fragment()), std::nullopt,
       &r.blend_composite},
      {"velmora.style_silhouette", &r.effect_bgl, std::string(detail::silhouette_fragment()), replace,
       &r.style_silhouette},
      {"velmora.offset_blit", &r.offset_blit_bgl, std::string(detail::offset_blit_fragment()), premultiplied,
       &r.offset_blit},
      {"velmora.additive_blit", &r.blit_bgl, std::string(detail::blit_fragment()), gpu::BlendState::additive(),
       &r.additive_blit},
      {"velmora.accumulate_blit", &r.accumulate_blit_bgl, std::string(detail::accumulate_fragment()),
       gpu::BlendState::accumulate(), &r.accumulate_blit},
      {"velmora.style_harden", &r.harden_bgl, std::string(detail::harden_fragment()), premultiplied, &r.style_harden},
  };
  for (const auto& entry : entries) {
    if (!put(pipeline(device, entry.label, *entry.group, entry.fragment, entry.blend), *entry.slot, error)) {
      return std::unexpected(std::move(*error));
    }
  }
  return r;
}

}  // namespace velmora::compositor
