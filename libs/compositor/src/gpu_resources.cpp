// Textures, samplers, buffers, bind groups and their layouts, queue writes and
// buffer mapping.

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gpu_detail.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor::gpu {

using detail::Access;
using detail::validation;

namespace {

std::unexpected<GpuError> invalid(std::string text) { return std::unexpected(validation(std::move(text))); }

bool mul_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return __builtin_mul_overflow(a, b, &out); }
bool add_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return __builtin_add_overflow(a, b, &out); }

GLenum gl_address(AddressMode mode) {
  switch (mode) {
    case AddressMode::ClampToEdge: return GL_CLAMP_TO_EDGE;
    case AddressMode::Repeat: return GL_REPEAT;
    case AddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
  }
  return GL_CLAMP_TO_EDGE;
}

// Every texture has a single mip level, so the mipmap filter cannot change a
// sample; plain filters give the same result without level selection.
GLenum gl_min_filter(FilterMode min) { return min == FilterMode::Linear ? GL_LINEAR : GL_NEAREST; }

std::string_view binding_kind(const BindingType& type) {
  if (std::holds_alternative<BufferBindingLayout>(type)) return "uniform buffer";
  if (std::holds_alternative<TextureBindingLayout>(type)) return "texture";
  return "sampler";
}

constexpr auto known_texture_usage =
    TextureUsage::CopySrc | TextureUsage::CopyDst | TextureUsage::TextureBinding | TextureUsage::RenderAttachment;
constexpr auto known_buffer_usage =
    BufferUsage::MapRead | BufferUsage::CopySrc | BufferUsage::CopyDst | BufferUsage::Vertex | BufferUsage::Uniform;

GpuResult<Buffer> make_buffer(const std::shared_ptr<detail::DeviceState>& device, const std::string& label,
                              std::uint64_t size, BufferUsage usage, const std::uint8_t* contents) {
  if (!any(usage)) return invalid(fmt::format("buffer \"{}\" has no usage", label));
  if (!contains(known_buffer_usage, usage)) return invalid(fmt::format("buffer \"{}\" has an unknown usage", label));
  if (contains(usage, BufferUsage::MapRead) && !contains(BufferUsage::MapRead | BufferUsage::CopyDst, usage)) {
    return invalid(fmt::format("buffer \"{}\": MapRead combines only with CopyDst", label));
  }
  if (size > device->limits.max_buffer_size) {
    return invalid(fmt::format("buffer \"{}\" of {} bytes exceeds max_buffer_size {}", label, size,
                               device->limits.max_buffer_size));
  }
  if (auto entered = device->enter(); !entered) return std::unexpected(entered.error());
  auto state = std::make_shared<detail::BufferState>();
  state->device = device;
  state->label = label;
  state->size = size;
  state->usage = usage;
  glGenBuffers(1, &state->name);
  glBindBuffer(GL_COPY_WRITE_BUFFER, state->name);
  const GLenum hint = contains(usage, BufferUsage::MapRead)   ? GL_STREAM_READ
                      : contains(usage, BufferUsage::CopyDst) ? GL_DYNAMIC_DRAW
                                                              : GL_STATIC_DRAW;
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), contents, hint);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  device->set_label(GL_BUFFER, state->name, label);
  if (auto error = device->take_gl_error(fmt::format("creating buffer \"{}\"", label))) {
    return std::unexpected(*error);
  }
  return Access::make<Buffer>(std::move(state));
}

}  // namespace

namespace detail {

GlFormat gl_format(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::Rg8Unorm: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgba8Unorm: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
  }
  return {};
}

TextureState::~TextureState() {
  if (!device) return;
  device->release({GlObjectKind::Framebuffer, fbo, nullptr});
  device->release({GlObjectKind::Texture, name, nullptr});
}

SamplerState::~SamplerState() {
  if (device) device->release({GlObjectKind::Sampler, name, nullptr});
}

BufferState::~BufferState() {
  // Deleting a mapped buffer also unmaps it.
  if (device) device->release({GlObjectKind::Buffer, name, nullptr});
}

ShaderModuleState::~ShaderModuleState() {
  if (!device) return;
  for (const auto& [key, shader] : compiled) device->release({GlObjectKind::Shader, shader, nullptr});
}

RenderPipelineState::~RenderPipelineState() {
  if (!device) return;
  device->release({GlObjectKind::VertexArray, vao, nullptr});
  device->release({GlObjectKind::Program, program, nullptr});
}

const BindGroupLayoutEntry* BindGroupLayoutState::find(std::uint32_t binding) const {
  for (const auto& e : entries) {
    if (e.binding == binding) return &e;
  }
  return nullptr;
}

std::uint32_t BindGroupLayoutState::binding_span() const { return entries.empty() ? 0 : entries.back().binding + 1; }

bool layouts_compatible(const BindGroupLayoutState& a, const BindGroupLayoutState& b) {
  if (&a == &b) return true;
  if (a.entries.size() != b.entries.size()) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const auto& x = a.entries[i];
    const auto& y = b.entries[i];
    if (x.binding != y.binding || x.visibility != y.visibility || x.type.index() != y.type.index()) return false;
    if (const auto* tx = std::get_if<TextureBindingLayout>(&x.type)) {
      const auto& ty = std::get<TextureBindingLayout>(y.type);
      if (tx->view_dimension != ty.view_dimension || a.texture_samplers[i] != b.texture_samplers[i]) return false;
    }
    if (const auto* bx = std::get_if<BufferBindingLayout>(&x.type)) {
      if (bx->min_binding_size != std::get<BufferBindingLayout>(y.type).min_binding_size) return false;
    }
  }
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Names

std::string_view debug_name(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return "R8Unorm";
    case TextureFormat::Rg8Unorm: return "Rg8Unorm";
    case TextureFormat::Rgba8Unorm: return "Rgba8Unorm";
  }
  return "Rgba8Unorm";
}

std::uint32_t bytes_per_texel(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return 1;
    case TextureFormat::Rg8Unorm: return 2;
    case TextureFormat::Rgba8Unorm: return 4;
  }
  return 4;
}

std::uint32_t vertex_format_size(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32:
    case VertexFormat::Uint32:
    case VertexFormat::Sint32:
    case VertexFormat::Unorm8x4:
    case VertexFormat::Uint8x4: return 4;
    case VertexFormat::Float32x2:
    case VertexFormat::Uint32x2:
    case VertexFormat::Sint32x2: return 8;
    case VertexFormat::Float32x3:
    case VertexFormat::Uint32x3:
    case VertexFormat::Sint32x3: return 12;
    case VertexFormat::Float32x4:
    case VertexFormat::Uint32x4:
    case VertexFormat::Sint32x4: return 16;
  }
  return 16;
}

// ---------------------------------------------------------------------------
// Textures

GpuResult<Texture> Device::create_texture(const TextureDescriptor& desc) const {
  const auto& limits = state_->limits;
  const auto& s = desc.size;
  if (s.width == 0 || s.height == 0 || s.depth_or_array_layers == 0) {
    return invalid(fmt::format("texture \"{}\" has an empty size {}x{}x{}", desc.label, s.width, s.height,
                               s.depth_or_array_layers));
  }
  if (desc.mip_level_count != 1)
    return invalid(fmt::format("texture \"{}\": only one mip level is supported", desc.label));
  if (desc.sample_count != 1) return invalid(fmt::format("texture \"{}\": only one sample is supported", desc.label));
  if (!any(desc.usage)) return invalid(fmt::format("texture \"{}\" has no usage", desc.label));
  if (!contains(known_texture_usage, desc.usage)) {
    return invalid(fmt::format("texture \"{}\" has an unknown usage", desc.label));
  }
  if (desc.dimension == TextureDimension::D2) {
    if (s.depth_or_array_layers != 1) {
      return invalid(fmt::format("texture \"{}\": 2D array textures are not supported", desc.label));
    }
    if (s.width > limits.max_texture_dimension_2d || s.height > limits.max_texture_dimension_2d) {
      return invalid(fmt::format("texture \"{}\" of {}x{} exceeds max_texture_dimension_2d {}", desc.label, s.width,
                                 s.height, limits.max_texture_dimension_2d));
    }
  } else {
    const auto m = limits.max_texture_dimension_3d;
    if (s.width > m || s.height > m || s.depth_or_array_layers > m) {
      return invalid(fmt::format("texture \"{}\" of {}x{}x{} exceeds max_texture_dimension_3d {}", desc.label, s.width,
                                 s.height, s.depth_or_array_layers, m));
    }
    if (contains(desc.usage, TextureUsage::RenderAttachment)) {
      return invalid(fmt::format("texture \"{}\": 3D textures cannot be render attachments", desc.label));
    }
  }
  if (auto entered = state_->enter(); !entered) return std::unexpected(entered.error());

  auto state = std::make_shared<detail::TextureState>();
  state->device = state_;
  state->label = desc.label;
  state->size = s;
  state->format = desc.format;
  state->dimension = desc.dimension;
  state->usage = desc.usage;
  state->target = desc.dimension == TextureDimension::D2 ? GL_TEXTURE_2D : GL_TEXTURE_3D;
  const auto f = detail::gl_format(desc.format);
  glGenTextures(1, &state->name);
  glBindTexture(state->target, state->name);
  if (desc.dimension == TextureDimension::D2) {
    glTexStorage2D(GL_TEXTURE_2D, 1, f.internal_format, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
  } else {
    glTexStorage3D(GL_TEXTURE_3D, 1, f.internal_format, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height),
                   static_cast<GLsizei>(s.depth_or_array_layers));
  }
  // The texture's own state applies only when no sampler object is bound.
  glTexParameteri(state->target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(state->target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(state->target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(state->target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(state->target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glBindTexture(state->target, 0);
  state_->set_label(GL_TEXTURE, state->name, desc.label);
  if (auto error = state_->take_gl_error(fmt::format("creating texture \"{}\"", desc.label))) {
    return std::unexpected(*error);
  }
  return Access::make<Texture>(std::move(state));
}

const std::string& Texture::label() const { return state_->label; }
Extent3d Texture::size() const { return state_->size; }
TextureFormat Texture::format() const { return state_->format; }
TextureDimension Texture::dimension() const { return state_->dimension; }
TextureUsage Texture::usage() const { return state_->usage; }

TextureView Texture::create_view(const TextureViewDescriptor& desc) const {
  return Access::make_view(state_, desc.label);
}

Texture TextureView::texture() const { return Access::make<Texture>(texture_); }

// ---------------------------------------------------------------------------
// Samplers

GpuResult<Sampler> Device::create_sampler(const SamplerDescriptor& desc) const {
  if (!(desc.lod_min_clamp >= 0.0F) || !(desc.lod_max_clamp >= desc.lod_min_clamp)) {
    return invalid(fmt::format("sampler \"{}\": level-of-detail clamp must satisfy 0 <= min <= max", desc.label));
  }
  if (desc.anisotropy_clamp < 1) return invalid(fmt::format("sampler \"{}\": anisotropy clamp below 1", desc.label));
  if (desc.anisotropy_clamp > 1 && (desc.mag_filter != FilterMode::Linear || desc.min_filter != FilterMode::Linear ||
                                    desc.mipmap_filter != FilterMode::Linear)) {
    return invalid(fmt::format("sampler \"{}\": anisotropic filtering needs linear filters", desc.label));
  }
  if (auto entered = state_->enter(); !entered) return std::unexpected(entered.error());
  auto state = std::make_shared<detail::SamplerState>();
  state->device = state_;
  state->desc = desc;
  glGenSamplers(1, &state->name);
  const GLuint s = state->name;
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(gl_address(desc.address_mode_u)));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(gl_address(desc.address_mode_v)));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(gl_address(desc.address_mode_w)));
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, desc.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(gl_min_filter(desc.min_filter)));
  glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, desc.lod_min_clamp);
  glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, desc.lod_max_clamp);
  if (desc.anisotropy_clamp > 1 && state_->gl.anisotropic_filtering) {
    constexpr GLenum max_anisotropy = 0x84FE;  // GL_TEXTURE_MAX_ANISOTROPY_EXT
    glSamplerParameterf(s, max_anisotropy, static_cast<float>(desc.anisotropy_clamp));
  }
  state_->set_label(GL_SAMPLER, s, desc.label);
  if (auto error = state_->take_gl_error(fmt::format("creating sampler \"{}\"", desc.label))) {
    return std::unexpected(*error);
  }
  return Access::make<Sampler>(std::move(state));
}

const std::string& Sampler::label() const { return state_->desc.label; }
const SamplerDescriptor& Sampler::descriptor() const { return state_->desc; }

// ---------------------------------------------------------------------------
// Buffers

GpuResult<Buffer> Device::create_buffer(const BufferDescriptor& desc) const {
  return make_buffer(state_, desc.label, desc.size, desc.usage, nullptr);
}

GpuResult<Buffer> Device::create_buffer_init(const BufferInitDescriptor& desc) const {
  return make_buffer(state_, desc.label, desc.contents.size(), desc.usage, desc.contents.data());
}

const std::string& Buffer::label() const { return state_->label; }
std::uint64_t Buffer::size() const { return state_->size; }
BufferUsage Buffer::usage() const { return state_->usage; }
MapState Buffer::map_state() const { return state_->map_state; }

void Buffer::map_async(MapMode /*mode*/, std::uint64_t offset, std::optional<std::uint64_t> size,
                       std::function<void(MapResult)> callback) const {
  auto& s = *state_;
  detail::PendingMap pending;
  pending.buffer = state_;
  pending.callback = std::move(callback);
  const std::uint64_t length = size.value_or(offset <= s.size ? s.size - offset : 0);
  std::uint64_t end = 0;
  if (!contains(s.usage, BufferUsage::MapRead)) {
    pending.error = validation(fmt::format("buffer \"{}\" was not created for MapRead", s.label));
  } else if (s.map_state != MapState::Unmapped) {
    pending.error = validation(fmt::format("buffer \"{}\" is already mapped or being mapped", s.label));
  } else if (offset % 8 != 0 || length % 4 != 0) {
    pending.error = validation(fmt::format("buffer \"{}\": map offset must be a multiple of 8 and size of 4", s.label));
  } else if (add_overflows(offset, length, end) || end > s.size) {
    pending.error =
        validation(fmt::format("buffer \"{}\": map range {}+{} exceeds its {} bytes", s.label, offset, length, s.size));
  } else {
    s.map_state = MapState::Pending;
    s.map_offset = offset;
    s.map_size = length;
    pending.generation = ++s.map_generation;
  }
  std::lock_guard lock(s.device->maps_mutex);
  s.device->pending_maps.push_back(std::move(pending));
}

std::span<const std::uint8_t> Buffer::mapped_range() const {
  if (state_->map_state != MapState::Mapped || state_->mapped == nullptr) return {};
  return {state_->mapped, static_cast<std::size_t>(state_->map_size)};
}

void Buffer::unmap() const {
  auto& s = *state_;
  if (s.map_state == MapState::Mapped) {
    // Unmapping needs the owner thread; elsewhere the mapping ends with the buffer.
    if (!s.device->enter()) return;
    if (s.mapped != nullptr) {
      glBindBuffer(GL_COPY_READ_BUFFER, s.name);
      glUnmapBuffer(GL_COPY_READ_BUFFER);
      glBindBuffer(GL_COPY_READ_BUFFER, 0);
    }
  }
  s.mapped = nullptr;
  s.map_state = MapState::Unmapped;
  ++s.map_generation;
}

GpuResult<void> Device::poll(Maintain maintain) const {
  auto& d = *state_;
  if (auto entered = d.enter(); !entered) return entered;
  if (d.last_fence != nullptr) {
    for (;;) {
      const GLuint64 timeout = maintain == Maintain::Wait ? 1'000'000'000ULL : 0ULL;
      const GLenum r = glClientWaitSync(d.last_fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
      if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED) break;
      if (r == GL_WAIT_FAILED) {
        return std::unexpected(GpuError{GpuError::Kind::Internal, "waiting for submitted GPU work failed"});
      }
      if (maintain == Maintain::Poll) return {};  // still running; maps stay pending
    }
    glDeleteSync(d.last_fence);
    d.last_fence = nullptr;
  }
  std::vector<detail::PendingMap> pending;
  {
    std::lock_guard lock(d.maps_mutex);
    pending.swap(d.pending_maps);
  }
  for (auto& p : pending) {
    auto buffer = p.buffer.lock();
    MapResult result;
    if (p.error) {
      result = std::unexpected(*p.error);
    } else if (!buffer) {
      result = std::unexpected(validation("the buffer was dropped before its mapping completed"));
    } else if (buffer->map_generation != p.generation || buffer->map_state != MapState::Pending) {
      result = std::unexpected(validation(fmt::format("mapping of buffer \"{}\" was cancelled", buffer->label)));
    } else if (buffer->map_size == 0) {
      buffer->map_state = MapState::Mapped;
      buffer->mapped = nullptr;
    } else {
      glBindBuffer(GL_COPY_READ_BUFFER, buffer->name);
      void* ptr = glMapBufferRange(GL_COPY_READ_BUFFER, static_cast<GLintptr>(buffer->map_offset),
                                   static_cast<GLsizeiptr>(buffer->map_size), GL_MAP_READ_BIT);
      glBindBuffer(GL_COPY_READ_BUFFER, 0);
      if (ptr == nullptr) {
        auto error = d.take_gl_error(fmt::format("mapping buffer \"{}\"", buffer->label));
        buffer->map_state = MapState::Unmapped;
        result = std::unexpected(error.value_or(
            GpuError{GpuError::Kind::Internal, fmt::format("mapping buffer \"{}\" failed", buffer->label)}));
      } else {
        buffer->mapped = static_cast<const std::uint8_t*>(ptr);
        buffer->map_state = MapState::Mapped;
      }
    }
    if (p.callback) p.callback(std::move(result));
  }
  return {};
}

// ---------------------------------------------------------------------------
// Queue writes

GpuResult<void> Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                                    std::span<const std::uint8_t> data) const {
  const auto& b = Access::state(buffer);
  if (!b) return invalid("write_buffer: empty buffer handle");
  if (b->device != device_) return invalid(fmt::format("write_buffer: buffer \"{}\" is from another device", b->label));
  if (!contains(b->usage, BufferUsage::CopyDst)) {
    return invalid(fmt::format("write_buffer: buffer \"{}\" was not created with CopyDst", b->label));
  }
  if (b->map_state != MapState::Unmapped) {
    return invalid(fmt::format("write_buffer: buffer \"{}\" is mapped", b->label));
  }
  std::uint64_t end = 0;
  if (offset % 4 != 0 || data.size() % 4 != 0) {
    return invalid(fmt::format("write_buffer: offset {} and size {} must be multiples of 4", offset, data.size()));
  }
  if (add_overflows(offset, data.size(), end) || end > b->size) {
    return invalid(fmt::format("write_buffer: {} bytes at {} exceed buffer \"{}\" of {} bytes", data.size(), offset,
                               b->label, b->size));
  }
  if (data.empty()) return {};
  if (auto entered = device_->enter(); !entered) return entered;
  glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
  glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.size()),
                  data.data());
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  if (auto error = device_->take_gl_error(fmt::format("writing buffer \"{}\"", b->label))) {
    return std::unexpected(*error);
  }
  return {};
}

GpuResult<void> Queue::write_texture(const TexelCopyTextureInfo& destination, std::span<const std::uint8_t> data,
                                     const TexelCopyBufferLayout& layout, Extent3d size) const {
  const auto& t = Access::state(destination.texture);
  if (!t) return invalid("write_texture: empty texture handle");
  if (t->device != device_)
    return invalid(fmt::format("write_texture: texture \"{}\" is from another device", t->label));
  if (!contains(t->usage, TextureUsage::CopyDst)) {
    return invalid(fmt::format("write_texture: texture \"{}\" was not created with CopyDst", t->label));
  }
  if (destination.mip_level != 0) return invalid("write_texture: only mip level 0 exists");
  const auto& o = destination.origin;
  const std::uint64_t x_end = std::uint64_t{o.x} + size.width;
  const std::uint64_t y_end = std::uint64_t{o.y} + size.height;
  const std::uint64_t z_end = std::uint64_t{o.z} + size.depth_or_array_layers;
  if (x_end > t->size.width || y_end > t->size.height || z_end > t->size.depth_or_array_layers) {
    return invalid(fmt::format("write_texture: region {}x{}x{} at ({}, {}, {}) exceeds texture \"{}\" of {}x{}x{}",
                               size.width, size.height, size.depth_or_array_layers, o.x, o.y, o.z, t->label,
                               t->size.width, t->size.height, t->size.depth_or_array_layers));
  }
  const std::uint32_t bpp = bytes_per_texel(t->format);
  const std::uint64_t row_bytes = std::uint64_t{size.width} * bpp;
  // A single row needs no stride: a short one given for it is ignored.
  const std::uint64_t bytes_per_row = std::max<std::uint64_t>(layout.bytes_per_row.value_or(0), row_bytes);
  const std::uint64_t rows_per_image = layout.rows_per_image.value_or(size.height);
  if ((size.height > 1 || size.depth_or_array_layers > 1) && layout.bytes_per_row &&
      *layout.bytes_per_row < row_bytes) {
    return invalid(
        fmt::format("write_texture: bytes_per_row {} < {} bytes of a row", *layout.bytes_per_row, row_bytes));
  }
  if (size.depth_or_array_layers > 1 && rows_per_image < size.height) {
    return invalid(fmt::format("write_texture: rows_per_image {} < {} rows", rows_per_image, size.height));
  }
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
  // offset + ((depth - 1) * rows_per_image + height - 1) * bytes_per_row + row_bytes
  std::uint64_t rows_before_last = 0;
  std::uint64_t needed = 0;
  if (mul_overflows(size.depth_or_array_layers - 1ULL, rows_per_image, rows_before_last) ||
      add_overflows(rows_before_last, size.height - 1ULL, rows_before_last) ||
      mul_overflows(rows_before_last, bytes_per_row, needed) || add_overflows(needed, row_bytes, needed) ||
      add_overflows(needed, layout.offset, needed) || needed > data.size()) {
    return invalid(fmt::format("write_texture: {} bytes of data are too few for a {}x{}x{} region of texture \"{}\"",
                               data.size(), size.width, size.height, size.depth_or_array_layers, t->label));
  }
  if (auto entered = device_->enter(); !entered) return entered;

  const std::uint8_t* src = data.data() + layout.offset;
  std::vector<std::uint8_t> packed;
  std::uint64_t row_length = bytes_per_row / bpp;
  std::uint64_t image_height = rows_per_image;
  if (bytes_per_row % bpp != 0 || row_length > INT_MAX || image_height > INT_MAX) {
    // OpenGL counts row length in texels: repack rows that are not a whole number of texels.
    packed.resize(static_cast<std::size_t>(row_bytes * size.height * size.depth_or_array_layers));
    for (std::uint64_t z = 0; z < size.depth_or_array_layers; ++z) {
      for (std::uint64_t y = 0; y < size.height; ++y) {
        std::memcpy(packed.data() + (z * size.height + y) * row_bytes, src + (z * rows_per_image + y) * bytes_per_row,
                    static_cast<std::size_t>(row_bytes));
      }
    }
    src = packed.data();
    row_length = size.width;
    image_height = size.height;
  }
  const auto f = detail::gl_format(t->format);
  // Mesa's software rasteriser can let an upload overtake submitted work
  // that still draws into or samples the texture (a pooled target refilled
  // for the next frame), so such work is waited for first. Once a frame has
  // been read back the fence has signalled and this costs one query.
  if (device_->last_fence != nullptr) {
    if (glClientWaitSync(device_->last_fence, 0, 0) != GL_ALREADY_SIGNALED) glFinish();
    glDeleteSync(device_->last_fence);
    device_->last_fence = nullptr;
  }
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(row_length));
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(image_height));
  glBindTexture(t->target, t->name);
  if (t->dimension == TextureDimension::D2) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(o.x), static_cast<GLint>(o.y),
                    static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), f.format, f.type, src);
  } else {
    glTexSubImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(o.x), static_cast<GLint>(o.y), static_cast<GLint>(o.z),
                    static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                    static_cast<GLsizei>(size.depth_or_array_layers), f.format, f.type, src);
  }
  glBindTexture(t->target, 0);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  if (auto error = device_->take_gl_error(fmt::format("writing texture \"{}\"", t->label))) {
    return std::unexpected(*error);
  }
  return {};
}

// ---------------------------------------------------------------------------
// Bind group layouts, bind groups, pipeline layouts, shader modules

GpuResult<BindGroupLayout> Device::create_bind_group_layout(const BindGroupLayoutDescriptor& desc) const {
  const auto& limits = state_->limits;
  auto state = std::make_shared<detail::BindGroupLayoutState>();
  state->device = state_;
  state->label = desc.label;
  state->entries = desc.entries;
  std::sort(state->entries.begin(), state->entries.end(),
            [](const auto& a, const auto& b) { return a.binding < b.binding; });
  std::uint32_t textures_v = 0, textures_f = 0, samplers_v = 0, samplers_f = 0, uniforms_v = 0, uniforms_f = 0;
  std::optional<std::uint32_t> first_sampler;
  for (std::size_t i = 0; i < state->entries.size(); ++i) {
    const auto& e = state->entries[i];
    if (i > 0 && state->entries[i - 1].binding == e.binding) {
      return invalid(fmt::format("bind group layout \"{}\" repeats binding {}", desc.label, e.binding));
    }
    if (e.binding >= limits.max_bindings_per_bind_group) {
      return invalid(fmt::format("bind group layout \"{}\": binding {} is not below max_bindings_per_bind_group {}",
                                 desc.label, e.binding, limits.max_bindings_per_bind_group));
    }
    if (!any(e.visibility) || !contains(ShaderStages::VertexFragment, e.visibility)) {
      return invalid(fmt::format("bind group layout \"{}\": binding {} needs vertex and/or fragment visibility",
                                 desc.label, e.binding));
    }
    const bool v = contains(e.visibility, ShaderStages::Vertex);
    const bool f = contains(e.visibility, ShaderStages::Fragment);
    if (const auto* b = std::get_if<BufferBindingLayout>(&e.type)) {
      if (b->has_dynamic_offset) {
        return invalid(fmt::format("bind group layout \"{}\": dynamic offsets are not supported", desc.label));
      }
      uniforms_v += v ? 1 : 0;
      uniforms_f += f ? 1 : 0;
    } else if (std::holds_alternative<TextureBindingLayout>(e.type)) {
      textures_v += v ? 1 : 0;
      textures_f += f ? 1 : 0;
    } else {
      samplers_v += v ? 1 : 0;
      samplers_f += f ? 1 : 0;
      if (!first_sampler) first_sampler = e.binding;
    }
  }
  if (std::max(uniforms_v, uniforms_f) > limits.max_uniform_buffers_per_shader_stage ||
      std::max(textures_v, textures_f) > limits.max_sampled_textures_per_shader_stage ||
      std::max(samplers_v, samplers_f) > limits.max_samplers_per_shader_stage) {
    return invalid(fmt::format("bind group layout \"{}\" exceeds the per-stage binding limits", desc.label));
  }
  state->texture_samplers.resize(state->entries.size());
  for (std::size_t i = 0; i < state->entries.size(); ++i) {
    const auto* t = std::get_if<TextureBindingLayout>(&state->entries[i].type);
    if (t == nullptr) continue;
    const auto pair = t->sampler_binding ? t->sampler_binding : first_sampler;
    if (t->sampler_binding) {
      const auto* s = state->find(*t->sampler_binding);
      if (s == nullptr || !std::holds_alternative<SamplerBindingLayout>(s->type)) {
        return invalid(fmt::format("bind group layout \"{}\": texture {} names sampler binding {}, which is no sampler",
                                   desc.label, state->entries[i].binding, *t->sampler_binding));
      }
    }
    state->texture_samplers[i] = pair;
  }
  return Access::make<BindGroupLayout>(std::move(state));
}

const std::string& BindGroupLayout::label() const { return state_->label; }
const std::vector<BindGroupLayoutEntry>& BindGroupLayout::entries() const { return state_->entries; }

GpuResult<BindGroup> Device::create_bind_group(const BindGroupDescriptor& desc) const {
  const auto& layout = Access::state(desc.layout);
  if (!layout) return invalid(fmt::format("bind group \"{}\" has no layout", desc.label));
  if (layout->device != state_)
    return invalid(fmt::format("bind group \"{}\": layout from another device", desc.label));
  auto state = std::make_shared<detail::BindGroupState>();
  state->device = state_;
  state->label = desc.label;
  state->layout = layout;

  std::vector<const BindGroupEntry*> by_entry(layout->entries.size(), nullptr);
  for (const auto& entry : desc.entries) {
    std::size_t index = layout->entries.size();
    for (std::size_t i = 0; i < layout->entries.size(); ++i) {
      if (layout->entries[i].binding == entry.binding) index = i;
    }
    if (index == layout->entries.size()) {
      return invalid(fmt::format("bind group \"{}\": binding {} is not in layout \"{}\"", desc.label, entry.binding,
                                 layout->label));
    }
    if (by_entry[index] != nullptr) {
      return invalid(fmt::format("bind group \"{}\" sets binding {} twice", desc.label, entry.binding));
    }
    by_entry[index] = &entry;
  }
  const auto& limits = state_->limits;
  for (std::size_t i = 0; i < layout->entries.size(); ++i) {
    const auto& le = layout->entries[i];
    const auto* entry = by_entry[i];
    if (entry == nullptr) {
      return invalid(
          fmt::format("bind group \"{}\" misses binding {} ({})", desc.label, le.binding, binding_kind(le.type)));
    }
    detail::ResolvedBinding r;
    r.binding = le.binding;
    if (const auto* bl = std::get_if<BufferBindingLayout>(&le.type)) {
      const auto* bb = std::get_if<BufferBinding>(&entry->resource);
      if (bb == nullptr || !Access::state(bb->buffer)) {
        return invalid(fmt::format("bind group \"{}\": binding {} needs a uniform buffer", desc.label, le.binding));
      }
      const auto& buf = Access::state(bb->buffer);
      if (!contains(buf->usage, BufferUsage::Uniform)) {
        return invalid(fmt::format("bind group \"{}\": buffer \"{}\" at binding {} lacks Uniform usage", desc.label,
                                   buf->label, le.binding));
      }
      const auto size = bb->size.value_or(bb->offset <= buf->size ? buf->size - bb->offset : 0);
      std::uint64_t end = 0;
      if (bb->offset % limits.min_uniform_buffer_offset_alignment != 0 || add_overflows(bb->offset, size, end) ||
          end > buf->size || size == 0 || size > limits.max_uniform_buffer_binding_size ||
          size < bl->min_binding_size) {
        return invalid(fmt::format("bind group \"{}\": binding {} range {}+{} of buffer \"{}\" ({} bytes) is invalid",
                                   desc.label, le.binding, bb->offset, size, buf->label, buf->size));
      }
      r.kind = detail::ResolvedBinding::Kind::Uniform;
      r.buffer = buf;
      r.offset = bb->offset;
      r.size = size;
    } else if (const auto* tl = std::get_if<TextureBindingLayout>(&le.type)) {
      const auto* view = std::get_if<TextureView>(&entry->resource);
      if (view == nullptr || !Access::texture(*view)) {
        return invalid(fmt::format("bind group \"{}\": binding {} needs a texture view", desc.label, le.binding));
      }
      const auto& tex = Access::texture(*view);
      if (!contains(tex->usage, TextureUsage::TextureBinding)) {
        return invalid(fmt::format("bind group \"{}\": texture \"{}\" at binding {} lacks TextureBinding usage",
                                   desc.label, tex->label, le.binding));
      }
      const bool is_3d = tex->dimension == TextureDimension::D3;
      if (is_3d != (tl->view_dimension == TextureViewDimension::D3)) {
        return invalid(fmt::format("bind group \"{}\": texture \"{}\" at binding {} has the wrong dimension",
                                   desc.label, tex->label, le.binding));
      }
      r.kind = detail::ResolvedBinding::Kind::Texture;
      r.texture = tex;
    } else {
      const auto* sampler = std::get_if<Sampler>(&entry->resource);
      if (sampler == nullptr || !Access::state(*sampler)) {
        return invalid(fmt::format("bind group \"{}\": binding {} needs a sampler", desc.label, le.binding));
      }
      r.kind = detail::ResolvedBinding::Kind::Sampler;
      r.sampler = Access::state(*sampler);
    }
    if ((r.buffer && r.buffer->device != state_) || (r.texture && r.texture->device != state_) ||
        (r.sampler && r.sampler->device != state_)) {
      return invalid(fmt::format("bind group \"{}\": binding {} is from another device", desc.label, le.binding));
    }
    state->bindings.push_back(std::move(r));
  }
  // Pair each texture with its sampler: OpenGL binds them to one unit.
  for (std::size_t i = 0; i < state->bindings.size(); ++i) {
    auto& r = state->bindings[i];
    if (r.kind != detail::ResolvedBinding::Kind::Texture || !layout->texture_samplers[i]) continue;
    for (const auto& other : state->bindings) {
      if (other.binding == *layout->texture_samplers[i]) r.sampler = other.sampler;
    }
  }
  return Access::make<BindGroup>(std::move(state));
}

const std::string& BindGroup::label() const { return state_->label; }

GpuResult<PipelineLayout> Device::create_pipeline_layout(const PipelineLayoutDescriptor& desc) const {
  if (desc.bind_group_layouts.size() > state_->limits.max_bind_groups) {
    return invalid(fmt::format("pipeline layout \"{}\" has {} bind groups, more than max_bind_groups {}", desc.label,
                               desc.bind_group_layouts.size(), state_->limits.max_bind_groups));
  }
  auto state = std::make_shared<detail::PipelineLayoutState>();
  state->device = state_;
  state->label = desc.label;
  std::uint32_t base = 0;
  for (const auto& layout : desc.bind_group_layouts) {
    const auto& l = Access::state(layout);
    if (!l || l->device != state_) {
      return invalid(fmt::format("pipeline layout \"{}\" holds an empty or foreign bind group layout", desc.label));
    }
    state->groups.push_back(l);
    state->bases.push_back(base);
    base += l->binding_span();
  }
  if (base > state_->limits.max_bindings_per_bind_group) {
    return invalid(fmt::format("pipeline layout \"{}\" needs {} binding units, more than {}", desc.label, base,
                               state_->limits.max_bindings_per_bind_group));
  }
  return Access::make<PipelineLayout>(std::move(state));
}

const std::string& PipelineLayout::label() const { return state_->label; }
std::uint32_t PipelineLayout::binding_base(std::uint32_t group) const {
  return group < state_->bases.size() ? state_->bases[group] : 0;
}

ShaderModule Device::create_shader_module(const ShaderModuleDescriptor& desc) const {
  auto state = std::make_shared<detail::ShaderModuleState>();
  state->device = state_;
  state->label = desc.label;
  state->source = desc.source;
  return Access::make<ShaderModule>(std::move(state));
}

const std::string& ShaderModule::label() const { return state_->label; }
const std::string& ShaderModule::source() const { return state_->source; }

}  // namespace velmora::compositor::gpu
