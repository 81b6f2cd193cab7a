// build_layer: uploads one layer's content, packs its uniforms and binds
// them for its pipeline.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "velmora/compositor/compositor.hpp"

namespace velmora::compositor {
namespace {

using gpu::BindGroupEntry;
using gpu::BufferBinding;

std::unexpected<CompositorError> malformed(std::string text) {
  return std::unexpected(CompositorError::malformed_frame(std::move(text)));
}

std::unexpected<CompositorError> gpu_failure(const gpu::GpuError& e) {
  return std::unexpected(CompositorError::gpu(e));
}

Vec4 unit_color(const Rgba8& c) {
  return {static_cast<float>(c[0]) / 255.0F, static_cast<float>(c[1]) / 255.0F, static_cast<float>(c[2]) / 255.0F,
          static_cast<float>(c[3]) / 255.0F};
}

Vec4 to_vec4(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }

gpu::GpuResult<gpu::Buffer> uniform_buffer(const gpu::Device& device, const char* label,
                                           std::span<const Vec4> members) {
  const auto bytes = uniform_bytes(members);
  return device.create_buffer_init({label, bytes, gpu::BufferUsage::Uniform});
}

std::uint32_t half_up(std::uint32_t v) { return v / 2 + v % 2; }

std::optional<std::uint32_t> mask_kind(const CompositeLayer& layer) {
  if (!layer.mask) return std::nullopt;
  return layer.mask->kind;
}

}  // namespace

std::expected<PlaneTexture, CompositorError> upload_plane(const gpu::Device& device, const gpu::Queue& queue,
                                                          const std::string& label, gpu::TextureFormat format,
                                                          std::uint32_t width, std::uint32_t height,
                                                          const FramePlane& plane) {
  std::size_t needed = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(plane.stride), static_cast<std::size_t>(height), &needed)) {
    return malformed("plane size overflow");
  }
  if (plane.bytes.size() < needed) {
    return malformed(
        fmt::format("{} plane: {} bytes < stride {} × {} rows", label, plane.bytes.size(), plane.stride, height));
  }
  // A stride shorter than a row would read the next row's samples as this one's.
  const std::uint64_t row_bytes = std::uint64_t{width} * gpu::bytes_per_texel(format);
  if (plane.stride < row_bytes) {
    return malformed(fmt::format("{} plane: stride {} < {} bytes per row", label, plane.stride, row_bytes));
  }
  auto texture = device.create_texture({label,
                                        {width, height, 1},
                                        1,
                                        1,
                                        gpu::TextureDimension::D2,
                                        format,
                                        gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding});
  if (!texture) return gpu_failure(texture.error());
  if (auto written = queue.write_texture({*texture}, plane.bytes, {0, plane.stride, height}, {width, height, 1});
      !written) {
    return gpu_failure(written.error());
  }
  PlaneTexture out;
  out.view = texture->create_view();
  out.texture = std::move(*texture);
  return out;
}

std::expected<std::vector<PlaneTexture>, CompositorError> upload_cpu_planes(const gpu::Device& device,
                                                                            const gpu::Queue& queue,
                                                                            const VideoFrame& frame) {
  const auto* planes = std::get_if<std::vector<FramePlane>>(&frame.storage);
  const auto name = core::debug_name(frame.format);
  std::size_t expected_planes = 0;
  if (frame.format == core::PixelFormat::Nv12) {
    expected_planes = 2;
  } else if (frame.format == core::PixelFormat::Yuv420p) {
    expected_planes = 3;
  } else {
    return std::unexpected(CompositorError::unsupported_format(
        fmt::format("{} is not handled by the compositor yet (8-bit NV12 / I420 only)", name)));
  }
  const std::size_t got = planes == nullptr ? 0 : planes->size();
  if (got != expected_planes) return malformed(fmt::format("{} needs {} planes, got {}", name, expected_planes, got));
  const std::uint32_t w = frame.coded_width;
  const std::uint32_t h = frame.coded_height;
  const std::uint32_t cw = half_up(w);
  const std::uint32_t ch = half_up(h);
  std::vector<PlaneTexture> out;
  auto add = [&](const char* label, gpu::TextureFormat format, std::uint32_t pw, std::uint32_t ph,
                 const FramePlane& plane) -> std::expected<void, CompositorError> {
    auto uploaded = upload_plane(device, queue, label, format, pw, ph, plane);
    if (!uploaded) return std::unexpected(uploaded.error());
    out.push_back(std::move(*uploaded));
    return {};
  };
  const auto& p = *planes;
  if (auto r = add("y", gpu::TextureFormat::R8Unorm, w, h, p[0]); !r) return std::unexpected(r.error());
  if (expected_planes == 2) {
    if (auto r = add("uv", gpu::TextureFormat::Rg8Unorm, cw, ch, p[1]); !r) return std::unexpected(r.error());
  } else {
    if (auto r = add("u", gpu::TextureFormat::R8Unorm, cw, ch, p[1]); !r) return std::unexpected(r.error());
    if (auto r = add("v", gpu::TextureFormat::R8Unorm, cw, ch, p[2]); !r) return std::unexpected(r.error());
  }
  return out;
}

std::expected<Compositor::RgbaTexture, CompositorError> Compositor::rgba_texture(
    const gpu::GpuContext& ctx, const std::shared_ptr<const core::RgbaImage>& image, std::size_t byte_count) const {
  if (const auto it = uploads_.find(image.get()); it != uploads_.end()) {
    if (it->second.image.lock() == image) {
      it->second.frame = frame_;
      const CachedUpload& c = it->second;
      return RgbaTexture{c.texture, c.view, c.width, c.height, c.opaque};
    }
    uploads_.erase(it);
  }
  const auto& device = ctx.device;
  auto upload = rgba_upload_pixels(device.limits().max_texture_dimension_2d, *image, byte_count);
  if (!upload) return std::unexpected(upload.error());
  auto texture = device.create_texture(
      {"velmora.rgba.tex",
       {upload->width, upload->height, 1},
       1,
       1,
       gpu::TextureDimension::D2,
       gpu::TextureFormat::Rgba8Unorm,
       gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopySrc});
  if (!texture) return gpu_failure(texture.error());
  if (auto written = ctx.queue.write_texture({*texture}, upload->pixels, {0, 4 * upload->width, upload->height},
                                             {upload->width, upload->height, 1});
      !written) {
    return gpu_failure(written.error());
  }
  auto view = texture->create_view();
  uploads_.insert_or_assign(image.get(),
                            CachedUpload{image, *texture, view, upload->width, upload->height, upload->opaque, frame_});
  return RgbaTexture{std::move(*texture), std::move(view), upload->width, upload->height, upload->opaque};
}

std::expected<LayerGpu, CompositorError> Compositor::build_layer(const gpu::GpuContext& ctx, std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 const CompositeLayer& layer) const {
  const auto& device = ctx.device;
  const auto& queue = ctx.queue;
  const bool fx = layer.mask.has_value() || layer.chroma_key.has_value();
  LayerGpu out;

  auto finish_group = [&](PipelineKind kind, const char* label,
                          std::vector<BindGroupEntry> entries) -> std::expected<LayerGpu, CompositorError> {
    auto group = device.create_bind_group({label, bind_group_layout(kind), std::move(entries)});
    if (!group) return gpu_failure(group.error());
    out.pipeline = kind;
    if (!out.render_pipeline) out.render_pipeline = pipeline(kind, out.graded);
    out.bind_group = std::move(*group);
    return std::move(out);
  };
  auto make_uniform = [&](const char* label, std::span<const Vec4> members) -> gpu::GpuResult<gpu::Buffer> {
    auto buffer = uniform_buffer(device, label, members);
    if (buffer) out.uniforms.push_back(*buffer);
    return buffer;
  };

  if (const auto* rgba = std::get_if<content::Rgba>(&layer.content)) {
    static const core::RgbaImage kEmpty;
    const core::RgbaImage& image = rgba->image ? *rgba->image : kEmpty;
    if (image.width == 0 || image.height == 0) {
      return malformed(fmt::format("rgba bitmap is {}x{}", image.width, image.height));
    }
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(image.width), static_cast<std::size_t>(image.height), &bytes) ||
        __builtin_mul_overflow(bytes, std::size_t{4}, &bytes)) {
      return malformed("rgba bitmap size overflow");
    }
    if (image.pixels.size() < bytes) {
      return malformed(fmt::format("rgba bitmap: {} bytes < {}×{}×4", image.pixels.size(), image.width, image.height));
    }
    auto texture = rgba_texture(ctx, rgba->image, bytes);
    if (!texture) return std::unexpected(texture.error());
    const auto view = texture->view;
    out.textures.push_back(texture->texture);
    const auto affine = placement_affine(width, height, layer.placement, 0.0F);
    const auto grade = pack_grade(layer.grade);
    out.graded = grade[0][3] > 0.5F;
    const std::array<Vec4, 6> placement = {
        affine.linear, affine.trans_opacity, to_vec4(layer.uv_rect), grade[0], grade[1], grade[2]};
    if (!fx) {
      if (!out.graded) {
        out.copy = pixel_copy_of(layer, texture->opaque, texture->texture, texture->width, texture->height);
        if (!out.copy) out.placed = placed_bitmap_of(layer, texture->opaque, width, height);
      }
      auto uniforms = make_uniform("velmora.rgba.uniforms", placement);
      if (!uniforms) return gpu_failure(uniforms.error());
      return finish_group(PipelineKind::Rgba, "velmora.rgba.bg",
                          {{0, view}, {1, sampler_}, {2, BufferBinding{*uniforms}}});
    }
    auto variant = fx_pipeline(device, PipelineKind::RgbaFx, mask_kind(layer), out.graded);
    if (!variant) return gpu_failure(variant.error());
    out.render_pipeline = std::move(*variant);
    auto uniforms = make_uniform("velmora.rgba_fx.placement", placement);
    if (!uniforms) return gpu_failure(uniforms.error());
    const auto effects_record = pack_effects(layer);
    auto effects = make_uniform("velmora.rgba_fx.effects", effects_record);
    if (!effects) return gpu_failure(effects.error());
    return finish_group(PipelineKind::RgbaFx, "velmora.rgba_fx.bg",
                        {{0, view}, {1, sampler_}, {2, BufferBinding{*uniforms}}, {3, BufferBinding{*effects}}});
  }

  if (const auto* yuv = std::get_if<content::Yuv>(&layer.content)) {
    static const VideoFrame kEmpty;
    const VideoFrame& frame = yuv->frame ? *yuv->frame : kEmpty;
    if (frame.coded_width == 0 || frame.coded_height == 0) {
      return malformed(fmt::format("coded size is {}x{}", frame.coded_width, frame.coded_height));
    }
    if (std::holds_alternative<GpuSurfaceHandle>(frame.storage)) {
      return std::unexpected(
          CompositorError::unsupported_format("zero-copy GPU surface import is not implemented on this platform yet"));
    }
    auto planes = upload_cpu_planes(device, queue, frame);
    if (!planes) return std::unexpected(planes.error());
    for (const auto& plane : *planes) out.textures.push_back(plane.texture);
    const float extra = static_cast<float>(frame.orientation % 4) * (std::numbers::pi_v<float> / 2.0F);
    const auto affine = placement_affine(width, height, layer.placement, extra);
    const float cw = static_cast<float>(frame.coded_width);
    const float chh = static_cast<float>(frame.coded_height);
    const float vx = static_cast<float>(frame.visible.x);
    const float vy = static_cast<float>(frame.visible.y);
    const float vw = static_cast<float>(frame.visible.width);
    const float vh = static_cast<float>(frame.visible.height);
    const auto& uv = layer.uv_rect;
    const Vec4 uv_rect = {(vx + uv[0] * vw) / cw, (vy + uv[1] * vh) / chh, (vx + uv[2] * vw) / cw,
                          (vy + uv[3] * vh) / chh};
    Vec4 coeffs{0.2126F, 0.0722F, 0.0F, 0.0F};
    if (frame.matrix == ColorMatrix::Bt601) coeffs = {0.299F, 0.114F, 0.0F, 0.0F};
    if (frame.matrix == ColorMatrix::Bt2020) coeffs = {0.2627F, 0.0593F, 0.0F, 0.0F};
    coeffs[2] = frame.full_range ? 1.0F : 0.0F;
    const bool nv12 = frame.format == core::PixelFormat::Nv12;
    coeffs[3] = nv12 ? 1.0F : 0.0F;
    const auto grade = pack_grade(layer.grade);
    out.graded = grade[0][3] > 0.5F;
    const std::array<Vec4, 7> placement = {affine.linear, affine.trans_opacity, uv_rect, coeffs, grade[0], grade[1],
                                           grade[2]};
    const auto& p = *planes;
    std::vector<BindGroupEntry> entries = {
        {0, p[0].view}, {1, p[1].view}, {2, nv12 ? p[1].view : p[2].view}, {3, sampler_}};
    if (!fx) {
      auto uniforms = make_uniform("velmora.yuv.uniforms", placement);
      if (!uniforms) return gpu_failure(uniforms.error());
      entries.push_back({4, BufferBinding{*uniforms}});
      return finish_group(PipelineKind::Yuv, "velmora.yuv.bg", std::move(entries));
    }
    auto variant = fx_pipeline(device, PipelineKind::YuvFx, mask_kind(layer), out.graded);
    if (!variant) return gpu_failure(variant.error());
    out.render_pipeline = std::move(*variant);
    auto uniforms = make_uniform("velmora.yuv_fx.placement", placement);
    if (!uniforms) return gpu_failure(uniforms.error());
    const auto effects_record = pack_effects(layer);
    auto effects = make_uniform("velmora.yuv_fx.effects", effects_record);
    if (!effects) return gpu_failure(effects.error());
    entries.push_back({4, BufferBinding{*uniforms}});
    entries.push_back({5, BufferBinding{*effects}});
    return finish_group(PipelineKind::YuvFx, "velmora.yuv.bg", std::move(entries));
  }

  if (const auto* solid = std::get_if<content::SolidColor>(&layer.content)) {
    const auto affine = placement_affine(width, height, layer.placement, 0.0F);
    const auto grade = pack_grade(layer.grade, false);
    out.graded = grade[0][3] > 0.5F;
    const std::array<Vec4, 6> record = {
        unit_color(solid->color), affine.linear, affine.trans_opacity, grade[0], grade[1], grade[2]};
    auto uniforms = make_uniform("velmora.solid.uniforms", record);
    if (!uniforms) return gpu_failure(uniforms.error());
    return finish_group(PipelineKind::Solid, "velmora.solid.bg", {{0, BufferBinding{*uniforms}}});
  }

  if (const auto* shape = std::get_if<content::SdfShape>(&layer.content)) {
    auto affine = placement_affine(width, height, layer.placement, 0.0F);
    Vec4 stroke{0.0F, 0.0F, 0.0F, 0.0F};
    if (shape->stroke && shape->stroke->width > 0.0F) {
      stroke = unit_color(shape->stroke->color);
      affine.trans_opacity[3] = shape->stroke->width;
    }
    const Vec4 geo = {shape->half_width, shape->half_height, static_cast<float>(shape->params.kind()),
                      shape->params.corner_radius()};
    Vec4 star = {0.0F, 0.0F, layer.placement.width / 2.0F, layer.placement.height / 2.0F};
    if (const auto* s = std::get_if<SdfParams::Star>(&shape->params.value)) {
      star[0] = static_cast<float>(s->points);
      star[1] = s->inner_ratio;
    }
    const auto grade = pack_grade(layer.grade, false);
    out.graded = grade[0][3] > 0.5F;
    const std::array<Vec4, 9> record = {
        unit_color(shape->fill), stroke, affine.linear, affine.trans_opacity, geo, star, grade[0], grade[1], grade[2]};
    auto uniforms = make_uniform("velmora.sdf.uniforms", record);
    if (!uniforms) return gpu_failure(uniforms.error());
    auto variant = shape_pipeline(device, static_cast<std::uint32_t>(shape->params.kind()), out.graded);
    if (!variant) return gpu_failure(variant.error());
    out.render_pipeline = std::move(*variant);
    return finish_group(PipelineKind::Sdf, "velmora.sdf.bg", {{0, BufferBinding{*uniforms}}});
  }

  const auto& glyphs = std::get<content::Glyphs>(layer.content);
  if (!glyphs.bitmaps || glyphs.bitmaps->empty() || glyphs.instances.empty()) {
    return malformed("glyphs layer has no drawable instances");
  }
  auto atlas = atlas_for(ctx, glyphs.atlas_key, *glyphs.bitmaps);
  if (!atlas) return std::unexpected(atlas.error());
  // Hold the atlas in the layer: the cache may drop it before the frame is submitted.
  const CachedAtlas& cached = **atlas;
  out.textures.push_back(cached.texture);
  const auto atlas_view = cached.view;
  std::vector<GlyphInstanceGpu> instances;
  instances.reserve(glyphs.instances.size());
  for (const auto& g : glyphs.instances) {
    if (g.glyph_index >= cached.rects.size()) continue;
    const auto& r = cached.rects[g.glyph_index];
    if (!(r[2] > r[0] && r[3] > r[1]) || !(g.width > 0.0F) || !(g.height > 0.0F) || !(g.opacity > 0.0F)) continue;
    instances.push_back(
        {g.center_x, g.center_y, g.width, g.height, g.rotation, std::min(g.opacity, 1.0F), 0.0F, 0.0F, r});
  }
  if (instances.empty()) return malformed("glyphs layer produced no visible instances");
  std::vector<std::uint8_t> instance_bytes(instances.size() * sizeof(GlyphInstanceGpu));
  std::memcpy(instance_bytes.data(), instances.data(), instance_bytes.size());
  auto instance_buffer =
      device.create_buffer_init({"velmora.glyphs.instances", instance_bytes, gpu::BufferUsage::Vertex});
  if (!instance_buffer) return gpu_failure(instance_buffer.error());
  const auto grade = pack_grade(layer.grade, false);
  out.graded = grade[0][3] > 0.5F;
  const float layer_opacity = std::fmin(std::fmax(layer.placement.opacity, 0.0F), 1.0F);
  const std::array<Vec4, 4> globals = {
      grade[0], grade[1], grade[2], Vec4{static_cast<float>(width), static_cast<float>(height), layer_opacity, 0.0F}};
  auto uniforms = make_uniform("velmora.glyphs.uniforms", globals);
  if (!uniforms) return gpu_failure(uniforms.error());
  out.instances = InstanceDraw{std::move(*instance_buffer), static_cast<std::uint32_t>(instances.size())};
  return finish_group(PipelineKind::Glyphs, "velmora.glyphs.bg",
                      {{0, atlas_view}, {1, sampler_}, {2, BufferBinding{*uniforms}}});
}

}  // namespace velmora::compositor
