// Compositor construction: layouts, shader modules, the seven layer
// pipelines and the shared sampler.

#include "velmora/compositor/compositor.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "effect_pass.hpp"
#include "offscreen_passes.hpp"
#include "shaders.hpp"

namespace velmora::compositor {
namespace {

using gpu::BindGroupLayoutEntry;
using gpu::ShaderStages;

struct PipelineSpec {
  const char* pipeline;
  const char* layout;
  const char* module;
  gpu::BlendState blend;
};

// Indexed by PipelineKind.
const std::array<PipelineSpec, kPipelineCount> kSpecs = {{
    {"velmora.yuv", "velmora.yuv.bgl", "velmora.yuv.wgsl", gpu::BlendState::straight_alpha()},
    {"velmora.yuv_fx", "velmora.yuv_fx.bgl", "velmora.yuv_fx.wgsl", gpu::BlendState::straight_alpha()},
    {"velmora.rgba", "velmora.rgba.bgl", "velmora.rgba.wgsl", gpu::BlendState::premultiplied()},
    {"velmora.rgba_fx", "velmora.rgba_fx.bgl", "velmora.rgba_fx.wgsl", gpu::BlendState::premultiplied()},
    {"velmora.solid", "velmora.solid.bgl", "velmora.solid.wgsl", gpu::BlendState::straight_alpha()},
    {"velmora.sdf", "velmora.sdf.bgl", "velmora.shape.wgsl", gpu::BlendState::straight_alpha()},
    {"velmora.glyphs", "velmora.glyphs.bgl", "velmora.glyph.wgsl", gpu::BlendState::premultiplied()},
}};

std::vector<BindGroupLayoutEntry> layout_entries(PipelineKind kind) {
  const auto frag = ShaderStages::Fragment;
  const auto both = ShaderStages::VertexFragment;
  switch (kind) {
    case PipelineKind::Yuv:
    case PipelineKind::YuvFx: {
      std::vector<BindGroupLayoutEntry> e = {
          BindGroupLayoutEntry::texture(0, frag), BindGroupLayoutEntry::texture(1, frag),
          BindGroupLayoutEntry::texture(2, frag), BindGroupLayoutEntry::sampler(3, frag),
          BindGroupLayoutEntry::uniform(4, both)};
      if (kind == PipelineKind::YuvFx) e.push_back(BindGroupLayoutEntry::uniform(5, both));
      return e;
    }
    case PipelineKind::Rgba:
    case PipelineKind::RgbaFx:
    case PipelineKind::Glyphs: {
      std::vector<BindGroupLayoutEntry> e = {BindGroupLayoutEntry::texture(0, frag),
                                             BindGroupLayoutEntry::sampler(1, frag),
                                             BindGroupLayoutEntry::uniform(2, both)};
      if (kind == PipelineKind::RgbaFx) e.push_back(BindGroupLayoutEntry::uniform(3, both));
      return e;
    }
    case PipelineKind::Solid:
    case PipelineKind::Sdf: return {BindGroupLayoutEntry::uniform(0, both)};
  }
  return {};
}

// GlyphInstanceGpu: three vec4 per instance.
gpu::VertexBufferLayout glyph_instance_layout() {
  return {48,
          gpu::VertexStepMode::Instance,
          {{gpu::VertexFormat::Float32x4, 0, 0},
           {gpu::VertexFormat::Float32x4, 16, 1},
           {gpu::VertexFormat::Float32x4, 32, 2}}};
}

}  // namespace

gpu::GpuResult<gpu::RenderPipeline> build_instanced_pipeline(const gpu::Device& device, const std::string& label,
                                                             const gpu::BindGroupLayout& layout,
                                                             const gpu::ShaderModule& module,
                                                             const gpu::BlendState& blend,
                                                             std::vector<gpu::VertexBufferLayout> buffers) {
  auto pipeline_layout = device.create_pipeline_layout({label, {layout}});
  if (!pipeline_layout) return std::unexpected(pipeline_layout.error());
  gpu::RenderPipelineDescriptor desc;
  desc.label = label;
  desc.layout = std::move(*pipeline_layout);
  desc.vertex = {module, "vs", std::move(buffers)};
  desc.primitive = {gpu::PrimitiveTopology::TriangleList, gpu::FrontFace::Ccw, gpu::CullMode::None};
  desc.multisample = {};
  desc.fragment = {module, "fs", {{gpu::TextureFormat::Rgba8Unorm, blend, gpu::ColorWrites::All}}};
  return device.create_render_pipeline(desc);
}

std::expected<Compositor, CompositorError> Compositor::create(const gpu::GpuContext& ctx) {
  const auto& device = ctx.device;
  Compositor c;
  for (std::size_t i = 0; i < kPipelineCount; ++i) {
    auto layout = device.create_bind_group_layout({kSpecs[i].layout, layout_entries(static_cast<PipelineKind>(i))});
    if (!layout) return std::unexpected(CompositorError::gpu(layout.error()));
    c.layouts_[i] = std::move(*layout);
  }
  for (const bool graded : {false, true}) {
    for (std::size_t i = 0; i < kPipelineCount; ++i) {
      const auto kind = static_cast<PipelineKind>(i);
      const std::string suffix = graded ? ".graded" : "";
      const auto module =
          device.create_shader_module({kSpecs[i].module + suffix, shaders::layer_module_source(kind, graded)});
      std::vector<gpu::VertexBufferLayout> buffers;
      if (kind == PipelineKind::Glyphs) buffers.push_back(glyph_instance_layout());
      auto pipeline = build_instanced_pipeline(device, kSpecs[i].pipeline + suffix, c.layouts_[i], module,
                                               kSpecs[i].blend, buffers);
      if (!pipeline) return std::unexpected(CompositorError::gpu(pipeline.error()));
      (graded ? c.graded_pipelines_ : c.pipelines_)[i] = std::move(*pipeline);
    }
  }
  gpu::SamplerDescriptor sampler;
  sampler.label = "velmora.sampler";
  sampler.mag_filter = gpu::FilterMode::Linear;
  sampler.min_filter = gpu::FilterMode::Linear;
  sampler.mipmap_filter = gpu::FilterMode::Nearest;
  sampler.lod_min_clamp = 0.0F;
  sampler.lod_max_clamp = 32.0F;
  sampler.anisotropy_clamp = 1;
  auto made = device.create_sampler(sampler);
  if (!made) return std::unexpected(CompositorError::gpu(made.error()));
  c.sampler_ = std::move(*made);
  auto passes = OffscreenPasses::create(device);
  if (!passes) return std::unexpected(CompositorError::gpu(passes.error()));
  c.passes_ = std::move(*passes);
  return c;
}

gpu::GpuResult<gpu::RenderPipeline> Compositor::shape_pipeline(const gpu::Device& device, std::uint32_t shape_kind,
                                                               bool graded) const {
  auto& slot = shape_pipelines_[graded ? 1 : 0][std::min<std::size_t>(shape_kind, 5)];
  if (slot) return slot;
  const std::string label = fmt::format("velmora.sdf.{}{}", shape_kind, graded ? ".graded" : "");
  const auto module = device.create_shader_module({label, shaders::shape_module_source(shape_kind, graded)});
  const auto sdf = static_cast<std::size_t>(PipelineKind::Sdf);
  auto made = build_instanced_pipeline(device, label, layouts_[sdf], module, kSpecs[sdf].blend, {});
  if (!made) return std::unexpected(std::move(made.error()));
  slot = std::move(*made);
  return slot;
}

gpu::GpuResult<gpu::RenderPipeline> Compositor::fx_pipeline(const gpu::Device& device, PipelineKind kind,
                                                            std::optional<std::uint32_t> mask_kind, bool graded) const {
  const std::size_t mask_slot = mask_kind ? std::min<std::uint32_t>(*mask_kind, 5) : 6;
  auto& slot = fx_pipelines_[kind == PipelineKind::RgbaFx ? 1 : 0][graded ? 1 : 0][mask_slot];
  if (slot) return slot;
  const auto index = static_cast<std::size_t>(kind);
  const std::string label =
      fmt::format("{}.{}{}", kSpecs[index].pipeline, mask_kind ? std::to_string(mask_slot) : std::string("none"),
                  graded ? ".graded" : "");
  const auto module = device.create_shader_module({label, shaders::fx_module_source(kind, mask_kind, graded)});
  auto made = build_instanced_pipeline(device, label, layouts_[index], module, kSpecs[index].blend, {});
  if (!made) return std::unexpected(std::move(made.error()));
  slot = std::move(*made);
  return slot;
}

const LutTexture* Compositor::cached_lut(const std::string& key) const {
  const auto it = luts_.find(key);
  return it == luts_.end() ? nullptr : &it->second;
}

const CachedAtlas* Compositor::cached_atlas(std::uint64_t key) const {
  const auto it = atlases_.find(key);
  return it == atlases_.end() ? nullptr : &it->second;
}

void Compositor::draw_layer(gpu::RenderPass& pass, const LayerGpu& layer) const {
  if (layer.instances) {
    draw_layer_to_offscreen(pass, layer.render_pipeline, layer.bind_group, &layer.instances->buffer,
                            layer.instances->count);
  } else {
    draw_layer_to_offscreen(pass, layer.render_pipeline, layer.bind_group, nullptr, 1);
  }
}

std::expected<const CachedAtlas*, CompositorError> Compositor::atlas_for(
    const gpu::GpuContext& ctx, std::uint64_t key, const std::vector<core::RgbaImage>& bitmaps) const {
  if (const auto it = atlases_.find(key); it != atlases_.end() && it->second.bitmap_count == bitmaps.size()) {
    return &it->second;
  }
  if (atlases_.size() >= kAtlasCacheCapacity) atlases_.clear();
  auto packed = pack_atlas(ctx.device, ctx.queue, bitmaps);
  if (!packed) return std::unexpected(packed.error());
  auto [it, inserted] = atlases_.insert_or_assign(key, std::move(*packed));
  (void)inserted;
  return &it->second;
}

}  // namespace velmora::compositor
