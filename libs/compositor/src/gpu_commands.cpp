// Command encoding with validation, and the OpenGL execution of submitted
// command buffers; readback helpers.

#include <algorithm>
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

bool add_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return __builtin_add_overflow(a, b, &out); }
bool mul_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return __builtin_mul_overflow(a, b, &out); }

GLenum gl_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::Src: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrc: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::Dst: return GL_DST_COLOR;
    case BlendFactor::OneMinusDst: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturated: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

GLenum gl_operation(BlendOperation op) {
  switch (op) {
    case BlendOperation::Add: return GL_FUNC_ADD;
    case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOperation::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min: return GL_MIN;
    case BlendOperation::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

// A region inside a texture: origin + size within its extent.
bool region_fits(const detail::TextureState& t, const Origin3d& o, const Extent3d& s) {
  return std::uint64_t{o.x} + s.width <= t.size.width && std::uint64_t{o.y} + s.height <= t.size.height &&
         std::uint64_t{o.z} + s.depth_or_array_layers <= t.size.depth_or_array_layers;
}

// The framebuffer that renders into (or reads from) a 2D texture.
std::optional<GpuError> ensure_fbo(detail::DeviceState& d, detail::TextureState& t) {
  if (t.fbo != 0) return std::nullopt;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    return GpuError{GpuError::Kind::Internal,
                    fmt::format("texture \"{}\" cannot be a framebuffer (status 0x{:04X})", t.label, status)};
  }
  d.set_label(GL_FRAMEBUFFER, t.fbo, t.label);
  return std::nullopt;
}

// Binds slice z of a texture as the read framebuffer.
std::optional<GpuError> bind_read_slice(detail::DeviceState& d, detail::TextureState& t, std::uint32_t z) {
  if (t.dimension == TextureDimension::D2) {
    if (auto error = ensure_fbo(d, t)) return error;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scratch_fbo);
    glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.name, 0, static_cast<GLint>(z));
    const GLenum status = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      return GpuError{GpuError::Kind::Internal,
                      fmt::format("slice {} of texture \"{}\" cannot be read (status 0x{:04X})", z, t.label, status)};
    }
  }
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return std::nullopt;
}

// Runs the commands of submitted buffers in OpenGL.
class Executor {
 public:
  explicit Executor(detail::DeviceState& device) : d_(device) {}

  std::optional<GpuError> run(const std::vector<detail::Command>& commands) {
    for (const auto& command : commands) {
      auto error = std::visit([this](const auto& c) { return exec(c); }, command);
      if (error) return error;
    }
    return std::nullopt;
  }

 private:
  struct VertexBinding {
    const detail::BufferState* buffer = nullptr;
    std::uint64_t offset = 0;
  };

  std::optional<GpuError> exec(const detail::cmd::BeginPass& c) {
    auto& t = *c.target;
    if (auto error = ensure_fbo(d_, t)) return error;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, static_cast<GLsizei>(t.size.width), static_cast<GLsizei>(t.size.height));
    if (d_.gl.push_debug_group != nullptr && !c.label.empty()) {
      d_.gl.push_debug_group(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(c.label.size()), c.label.data());
      debug_group_ = true;
    }
    if (c.ops.load == LoadOp::Clear) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      const GLfloat color[4] = {static_cast<GLfloat>(c.ops.clear_value.r), static_cast<GLfloat>(c.ops.clear_value.g),
                                static_cast<GLfloat>(c.ops.clear_value.b), static_cast<GLfloat>(c.ops.clear_value.a)};
      glClearBufferfv(GL_COLOR, 0, color);
    }
    pipeline_ = nullptr;
    groups_.assign(d_.limits.max_bind_groups, nullptr);
    vertex_.assign(d_.limits.max_vertex_buffers, {});
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::EndPass& c) {
    if (c.store == StoreOp::Discard) {
      const GLenum attachment = GL_COLOR_ATTACHMENT0;
      glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment);
    }
    if (debug_group_) {
      d_.gl.pop_debug_group();
      debug_group_ = false;
    }
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::SetPipeline& c) {
    const auto& p = *c.pipeline;
    pipeline_ = &p;
    glUseProgram(p.program);
    glBindVertexArray(p.vao);
    const auto& blend = p.target.blend;
    if (!blend || *blend == BlendState::replace()) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(gl_factor(blend->color.src_factor), gl_factor(blend->color.dst_factor),
                          gl_factor(blend->alpha.src_factor), gl_factor(blend->alpha.dst_factor));
      glBlendEquationSeparate(gl_operation(blend->color.operation), gl_operation(blend->alpha.operation));
    }
    const auto m = p.target.write_mask;
    glColorMask(
        contains(m, ColorWrites::Red) ? GL_TRUE : GL_FALSE, contains(m, ColorWrites::Green) ? GL_TRUE : GL_FALSE,
        contains(m, ColorWrites::Blue) ? GL_TRUE : GL_FALSE, contains(m, ColorWrites::Alpha) ? GL_TRUE : GL_FALSE);
    if (p.primitive.cull_mode == CullMode::None) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(p.primitive.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // Flipping y to reach OpenGL's window space reverses the winding.
    glFrontFace(p.primitive.front_face == FrontFace::Ccw ? GL_CW : GL_CCW);
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::SetBindGroup& c) {
    groups_[c.index] = c.group.get();
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::SetVertexBuffer& c) {
    vertex_[c.slot] = {c.buffer.get(), c.offset};
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::Draw& c) {
    const auto& p = *pipeline_;
    const auto& layout = *p.layout;
    for (std::size_t g = 0; g < layout.groups.size(); ++g) {
      const auto base = layout.bases[g];
      for (const auto& b : groups_[g]->bindings) {
        const GLuint unit = base + b.binding;
        switch (b.kind) {
          case detail::ResolvedBinding::Kind::Uniform:
            glBindBufferRange(GL_UNIFORM_BUFFER, unit, b.buffer->name, static_cast<GLintptr>(b.offset),
                              static_cast<GLsizeiptr>(b.size));
            break;
          case detail::ResolvedBinding::Kind::Texture:
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(b.texture->target, b.texture->name);
            glBindSampler(unit, b.sampler ? b.sampler->name : 0);
            break;
          case detail::ResolvedBinding::Kind::Sampler: break;  // bound with its textures
        }
      }
    }
    for (std::size_t i = 0; i < p.buffers.size(); ++i) {
      const auto& layout_i = p.buffers[i];
      std::uint64_t offset = vertex_[i].offset;
      // OpenGL ES has no base instance: start instance-rate buffers further on.
      if (layout_i.step_mode == VertexStepMode::Instance)
        offset += std::uint64_t{c.first_instance} * layout_i.array_stride;
      glBindVertexBuffer(static_cast<GLuint>(i), vertex_[i].buffer->name, static_cast<GLintptr>(offset),
                         static_cast<GLsizei>(layout_i.array_stride));
    }
    glDrawArraysInstanced(detail::topology_mode(p.primitive.topology), static_cast<GLint>(c.first_vertex),
                          static_cast<GLsizei>(c.vertex_count), static_cast<GLsizei>(c.instance_count));
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::CopyTextureToTexture& c) {
    auto& src = *c.source;
    auto& dst = *c.destination;
    const auto& so = c.source_origin;
    const auto& dO = c.destination_origin;
    const auto& s = c.size;
    if (d_.gl.copy_image_sub_data != nullptr) {
      d_.gl.copy_image_sub_data(src.name, src.target, 0, static_cast<GLint>(so.x), static_cast<GLint>(so.y),
                                static_cast<GLint>(so.z), dst.name, dst.target, 0, static_cast<GLint>(dO.x),
                                static_cast<GLint>(dO.y), static_cast<GLint>(dO.z), static_cast<GLsizei>(s.width),
                                static_cast<GLsizei>(s.height), static_cast<GLsizei>(s.depth_or_array_layers));
      return std::nullopt;
    }
    glBindTexture(dst.target, dst.name);
    for (std::uint32_t z = 0; z < s.depth_or_array_layers; ++z) {
      if (auto error = bind_read_slice(d_, src, so.z + z)) return error;
      if (dst.dimension == TextureDimension::D2) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(dO.x), static_cast<GLint>(dO.y),
                            static_cast<GLint>(so.x), static_cast<GLint>(so.y), static_cast<GLsizei>(s.width),
                            static_cast<GLsizei>(s.height));
      } else {
        glCopyTexSubImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(dO.x), static_cast<GLint>(dO.y),
                            static_cast<GLint>(dO.z + z), static_cast<GLint>(so.x), static_cast<GLint>(so.y),
                            static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
      }
    }
    glBindTexture(dst.target, 0);
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::CopyTextureToBuffer& c) {
    auto& src = *c.source;
    const auto f = detail::gl_format(src.format);
    const std::uint32_t bpp = bytes_per_texel(src.format);
    const auto w = static_cast<GLsizei>(c.size.width);
    const auto h = static_cast<GLsizei>(c.size.height);
    for (std::uint32_t z = 0; z < c.size.depth_or_array_layers; ++z) {
      if (auto error = bind_read_slice(d_, src, c.origin.z + z)) return error;
      const std::uint64_t slice_offset =
          c.offset + std::uint64_t{z} * c.rows_per_image * std::uint64_t{c.bytes_per_row};
      // RGBA bytes can always be read; other formats only when the driver says so.
      bool direct = f.format == GL_RGBA;
      if (!direct && !d_.force_rgba_readback) {
        GLint read_format = 0;
        GLint read_type = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &read_format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &read_type);
        direct = static_cast<GLenum>(read_format) == f.format && static_cast<GLenum>(read_type) == GL_UNSIGNED_BYTE;
      }
      if (direct) {
        // Straight into the buffer (a pixel pack buffer): no stall here.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, c.destination->name);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(c.bytes_per_row / bpp));
        glReadPixels(static_cast<GLint>(c.origin.x), static_cast<GLint>(c.origin.y), w, h, f.format, f.type,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(slice_offset)));
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        continue;
      }
      // The driver reads this format only as RGBA: read, keep the channels, upload.
      std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
      glReadPixels(static_cast<GLint>(c.origin.x), static_cast<GLint>(c.origin.y), w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba.data());
      const std::size_t row_bytes = static_cast<std::size_t>(w) * bpp;
      const std::size_t total = static_cast<std::size_t>(h - 1) * c.bytes_per_row + row_bytes;
      std::vector<std::uint8_t> packed(total, 0);
      for (GLsizei y = 0; y < h; ++y) {
        for (GLsizei x = 0; x < w; ++x) {
          for (std::uint32_t ch = 0; ch < bpp; ++ch) {
            packed[static_cast<std::size_t>(y) * c.bytes_per_row + static_cast<std::size_t>(x) * bpp + ch] =
                rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 +
                     ch];
          }
        }
      }
      // Keep the padding bytes of the destination: write row by row.
      glBindBuffer(GL_COPY_WRITE_BUFFER, c.destination->name);
      for (GLsizei y = 0; y < h; ++y) {
        glBufferSubData(
            GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(slice_offset + static_cast<std::uint64_t>(y) * c.bytes_per_row),
            static_cast<GLsizeiptr>(row_bytes), packed.data() + static_cast<std::size_t>(y) * c.bytes_per_row);
      }
      glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    return std::nullopt;
  }

  std::optional<GpuError> exec(const detail::cmd::CopyBufferToBuffer& c) {
    glBindBuffer(GL_COPY_READ_BUFFER, c.source->name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, c.destination->name);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(c.source_offset),
                        static_cast<GLintptr>(c.destination_offset), static_cast<GLsizeiptr>(c.size));
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return std::nullopt;
  }

  detail::DeviceState& d_;
  const detail::RenderPipelineState* pipeline_ = nullptr;
  std::vector<const detail::BindGroupState*> groups_;
  std::vector<VertexBinding> vertex_;
  bool debug_group_ = false;
};

// The buffers a command buffer reads or writes, to refuse mapped ones.
template <typename F>
void for_each_buffer(const std::vector<detail::Command>& commands, F&& f) {
  for (const auto& command : commands) {
    if (const auto* c = std::get_if<detail::cmd::SetVertexBuffer>(&command)) f(*c->buffer);
    if (const auto* c = std::get_if<detail::cmd::CopyTextureToBuffer>(&command)) f(*c->destination);
    if (const auto* c = std::get_if<detail::cmd::CopyBufferToBuffer>(&command)) {
      f(*c->source);
      f(*c->destination);
    }
    if (const auto* c = std::get_if<detail::cmd::SetBindGroup>(&command)) {
      for (const auto& b : c->group->bindings) {
        if (b.buffer) f(*b.buffer);
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Render passes

struct RenderPass::Tracking {
  struct VertexRange {
    std::shared_ptr<detail::BufferState> buffer;
    std::uint64_t size = 0;
  };
  bool valid = true;
  bool ended = false;
  std::string label;
  std::shared_ptr<detail::TextureState> target;
  StoreOp store = StoreOp::Store;
  std::shared_ptr<detail::RenderPipelineState> pipeline;
  std::vector<std::shared_ptr<detail::BindGroupState>> groups;
  std::vector<VertexRange> vertex;
};

RenderPass::RenderPass(RenderPass&& other) noexcept = default;

RenderPass& RenderPass::operator=(RenderPass&& other) noexcept {
  if (this != &other) {
    end();
    encoder_ = std::move(other.encoder_);
    tracking_ = std::move(other.tracking_);
  }
  return *this;
}

RenderPass::~RenderPass() { end(); }

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  if (!encoder_ || !tracking_->valid || tracking_->ended) return;
  auto& t = *tracking_;
  const auto& p = Access::state(pipeline);
  if (!p || p->device != encoder_->device) {
    encoder_->fail(validation(fmt::format("render pass \"{}\": empty or foreign pipeline", t.label)));
    return;
  }
  if (p->target.format != t.target->format) {
    encoder_->fail(validation(fmt::format("render pass \"{}\": pipeline \"{}\" draws {} but the target is {}", t.label,
                                          p->label, debug_name(p->target.format), debug_name(t.target->format))));
    return;
  }
  t.pipeline = p;
  encoder_->commands.emplace_back(detail::cmd::SetPipeline{p});
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group) {
  if (!encoder_ || !tracking_->valid || tracking_->ended) return;
  auto& t = *tracking_;
  const auto& g = Access::state(group);
  if (index >= t.groups.size() || !g || g->device != encoder_->device) {
    encoder_->fail(
        validation(fmt::format("render pass \"{}\": bind group index {} or its group is invalid", t.label, index)));
    return;
  }
  t.groups[index] = g;
  encoder_->commands.emplace_back(detail::cmd::SetBindGroup{index, g});
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset,
                                   std::optional<std::uint64_t> size) {
  if (!encoder_ || !tracking_->valid || tracking_->ended) return;
  auto& t = *tracking_;
  const auto& b = Access::state(buffer);
  if (slot >= t.vertex.size() || !b || b->device != encoder_->device) {
    encoder_->fail(
        validation(fmt::format("render pass \"{}\": vertex buffer slot {} or its buffer is invalid", t.label, slot)));
    return;
  }
  if (!contains(b->usage, BufferUsage::Vertex)) {
    encoder_->fail(validation(fmt::format("render pass \"{}\": buffer \"{}\" lacks Vertex usage", t.label, b->label)));
    return;
  }
  const auto length = size.value_or(offset <= b->size ? b->size - offset : 0);
  std::uint64_t end = 0;
  if (offset % 4 != 0 || add_overflows(offset, length, end) || end > b->size) {
    encoder_->fail(
        validation(fmt::format("render pass \"{}\": range {}+{} of vertex buffer \"{}\" ({} bytes) is invalid", t.label,
                               offset, length, b->label, b->size)));
    return;
  }
  t.vertex[slot] = {b, length};
  encoder_->commands.emplace_back(detail::cmd::SetVertexBuffer{slot, b, offset});
}

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
  if (!encoder_ || !tracking_->valid || tracking_->ended) return;
  auto& t = *tracking_;
  auto fail = [&](std::string text) {
    encoder_->fail(validation(fmt::format("render pass \"{}\": {}", t.label, text)));
  };
  if (!t.pipeline) return fail("draw without a pipeline");
  const auto& p = *t.pipeline;
  const auto& layout = *p.layout;
  for (std::size_t g = 0; g < layout.groups.size(); ++g) {
    const auto& bound = t.groups[g];
    if (!bound) return fail(fmt::format("pipeline \"{}\" needs bind group {}", p.label, g));
    if (!detail::layouts_compatible(*bound->layout, *layout.groups[g])) {
      return fail(fmt::format("bind group \"{}\" does not match layout \"{}\" of pipeline \"{}\"", bound->label,
                              layout.groups[g]->label, p.label));
    }
    for (const auto& b : bound->bindings) {
      if (b.texture && b.texture == t.target) {
        return fail(fmt::format("texture \"{}\" is sampled while it is the render target", b.texture->label));
      }
    }
  }
  for (const auto& u : p.uniforms) {
    for (std::size_t g = 0; g < layout.groups.size(); ++g) {
      const auto base = layout.bases[g];
      for (const auto& b : t.groups[g]->bindings) {
        if (b.kind == detail::ResolvedBinding::Kind::Uniform && base + b.binding == u.unit && b.size < u.size) {
          return fail(fmt::format("uniform block {} of pipeline \"{}\" needs {} bytes, buffer \"{}\" binds {}", u.name,
                                  p.label, u.size, b.buffer->label, b.size));
        }
      }
    }
  }
  if (vertex_count == 0 || instance_count == 0) return;
  for (std::size_t i = 0; i < p.buffers.size(); ++i) {
    const auto& vb = p.buffers[i];
    if (!t.vertex[i].buffer) return fail(fmt::format("pipeline \"{}\" needs vertex buffer {}", p.label, i));
    if (vb.attributes.empty()) continue;
    const bool per_instance = vb.step_mode == VertexStepMode::Instance;
    const std::uint64_t count =
        per_instance ? std::uint64_t{first_instance} + instance_count : std::uint64_t{first_vertex} + vertex_count;
    std::uint64_t reach = 0;
    for (const auto& a : vb.attributes) reach = std::max(reach, a.offset + vertex_format_size(a.format));
    std::uint64_t needed = 0;
    if (mul_overflows(count - 1, vb.array_stride, needed) || add_overflows(needed, reach, needed) ||
        needed > t.vertex[i].size) {
      return fail(fmt::format("draw reads past the end of vertex buffer {} (\"{}\")", i, t.vertex[i].buffer->label));
    }
  }
  encoder_->commands.emplace_back(detail::cmd::Draw{vertex_count, instance_count, first_vertex, first_instance});
}

void RenderPass::end() {
  if (!encoder_ || !tracking_ || tracking_->ended) return;
  tracking_->ended = true;
  if (tracking_->valid && !encoder_->finished) {
    encoder_->commands.emplace_back(detail::cmd::EndPass{tracking_->target, tracking_->store});
  }
  encoder_->pass_open = false;
}

// ---------------------------------------------------------------------------
// Encoder

CommandEncoder Device::create_command_encoder(const CommandEncoderDescriptor& desc) const {
  auto state = std::make_shared<detail::EncoderState>();
  state->device = state_;
  state->label = desc.label;
  return Access::make<CommandEncoder>(std::move(state));
}

const std::string& CommandEncoder::label() const { return state_->label; }

RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& desc) {
  RenderPass pass;
  pass.encoder_ = state_;
  pass.tracking_ = std::make_unique<RenderPass::Tracking>();
  auto& t = *pass.tracking_;
  t.label = desc.label;
  t.groups.resize(state_->device->limits.max_bind_groups);
  t.vertex.resize(state_->device->limits.max_vertex_buffers);
  auto refuse = [&](std::string text) {
    state_->fail(validation(fmt::format("render pass \"{}\": {}", desc.label, text)));
    t.valid = false;
  };
  if (state_->finished) {
    refuse(fmt::format("encoder \"{}\" is already finished", state_->label));
    t.ended = true;
    return pass;
  }
  if (state_->pass_open) {
    refuse("another render pass of the encoder is still open");
    t.ended = true;
    return pass;
  }
  state_->pass_open = true;
  if (desc.color_attachments.size() != 1) {
    refuse("exactly one colour attachment is supported");
    return pass;
  }
  const auto& attachment = desc.color_attachments.front();
  const auto& target = Access::texture(attachment.view);
  if (!target || target->device != state_->device) {
    refuse("the colour attachment is empty or from another device");
    return pass;
  }
  if (!contains(target->usage, TextureUsage::RenderAttachment)) {
    refuse(fmt::format("texture \"{}\" lacks RenderAttachment usage", target->label));
    return pass;
  }
  t.target = target;
  t.store = attachment.ops.store;
  state_->commands.emplace_back(detail::cmd::BeginPass{desc.label, target, attachment.ops});
  return pass;
}

void CommandEncoder::copy_texture_to_texture(const TexelCopyTextureInfo& source,
                                             const TexelCopyTextureInfo& destination, Extent3d size) {
  auto& e = *state_;
  auto fail = [&](std::string text) { e.fail(validation(fmt::format("copy_texture_to_texture: {}", text))); };
  if (e.finished || e.pass_open) return fail("the encoder is finished or inside a render pass");
  const auto& src = Access::state(source.texture);
  const auto& dst = Access::state(destination.texture);
  if (!src || !dst || src->device != e.device || dst->device != e.device) return fail("empty or foreign texture");
  if (src == dst) return fail(fmt::format("texture \"{}\" cannot be copied onto itself", src->label));
  if (!contains(src->usage, TextureUsage::CopySrc)) return fail(fmt::format("\"{}\" lacks CopySrc usage", src->label));
  if (!contains(dst->usage, TextureUsage::CopyDst)) return fail(fmt::format("\"{}\" lacks CopyDst usage", dst->label));
  if (src->format != dst->format) {
    return fail(fmt::format("formats differ ({} to {})", debug_name(src->format), debug_name(dst->format)));
  }
  if (source.mip_level != 0 || destination.mip_level != 0) return fail("only mip level 0 exists");
  if (!region_fits(*src, source.origin, size) || !region_fits(*dst, destination.origin, size)) {
    return fail(fmt::format("region {}x{}x{} exceeds \"{}\" or \"{}\"", size.width, size.height,
                            size.depth_or_array_layers, src->label, dst->label));
  }
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
  e.commands.emplace_back(detail::cmd::CopyTextureToTexture{src, source.origin, dst, destination.origin, size});
}

void CommandEncoder::copy_texture_to_buffer(const TexelCopyTextureInfo& source, const TexelCopyBufferInfo& destination,
                                            Extent3d size) {
  auto& e = *state_;
  auto fail = [&](std::string text) { e.fail(validation(fmt::format("copy_texture_to_buffer: {}", text))); };
  if (e.finished || e.pass_open) return fail("the encoder is finished or inside a render pass");
  const auto& src = Access::state(source.texture);
  const auto& dst = Access::state(destination.buffer);
  if (!src || !dst || src->device != e.device || dst->device != e.device) return fail("empty or foreign resource");
  if (!contains(src->usage, TextureUsage::CopySrc)) return fail(fmt::format("\"{}\" lacks CopySrc usage", src->label));
  if (!contains(dst->usage, BufferUsage::CopyDst)) return fail(fmt::format("\"{}\" lacks CopyDst usage", dst->label));
  if (source.mip_level != 0) return fail("only mip level 0 exists");
  if (!region_fits(*src, source.origin, size)) {
    return fail(fmt::format("region {}x{}x{} exceeds texture \"{}\"", size.width, size.height,
                            size.depth_or_array_layers, src->label));
  }
  const std::uint32_t bpp = bytes_per_texel(src->format);
  const std::uint64_t row_bytes = std::uint64_t{size.width} * bpp;
  const auto& layout = destination.layout;
  const bool several_rows = size.height > 1 || size.depth_or_array_layers > 1;
  if (!layout.bytes_per_row && several_rows) return fail("bytes_per_row is required for more than one row");
  const std::uint64_t bytes_per_row = layout.bytes_per_row.value_or(
      padded_bytes_per_row(static_cast<std::uint32_t>(std::min<std::uint64_t>(row_bytes, UINT32_MAX - 255))));
  if (bytes_per_row % COPY_BYTES_PER_ROW_ALIGNMENT != 0 || bytes_per_row < row_bytes) {
    return fail(fmt::format("bytes_per_row {} must be a multiple of {} and hold {} bytes", bytes_per_row,
                            COPY_BYTES_PER_ROW_ALIGNMENT, row_bytes));
  }
  const std::uint64_t rows_per_image = layout.rows_per_image.value_or(size.height);
  if (rows_per_image < size.height) return fail(fmt::format("rows_per_image {} < {}", rows_per_image, size.height));
  if (layout.offset % bpp != 0) return fail(fmt::format("offset {} is not a multiple of {}", layout.offset, bpp));
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
  std::uint64_t rows = 0;
  std::uint64_t needed = 0;
  if (mul_overflows(size.depth_or_array_layers - 1ULL, rows_per_image, rows) ||
      add_overflows(rows, size.height - 1ULL, rows) || mul_overflows(rows, bytes_per_row, needed) ||
      add_overflows(needed, row_bytes, needed) || add_overflows(needed, layout.offset, needed) || needed > dst->size) {
    return fail(fmt::format("buffer \"{}\" of {} bytes is too small for the copy", dst->label, dst->size));
  }
  e.commands.emplace_back(detail::cmd::CopyTextureToBuffer{src, source.origin, dst, layout.offset,
                                                           static_cast<std::uint32_t>(bytes_per_row),
                                                           static_cast<std::uint32_t>(rows_per_image), size});
}

void CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset, const Buffer& destination,
                                           std::uint64_t destination_offset, std::uint64_t size) {
  auto& e = *state_;
  auto fail = [&](std::string text) { e.fail(validation(fmt::format("copy_buffer_to_buffer: {}", text))); };
  if (e.finished || e.pass_open) return fail("the encoder is finished or inside a render pass");
  const auto& src = Access::state(source);
  const auto& dst = Access::state(destination);
  if (!src || !dst || src->device != e.device || dst->device != e.device) return fail("empty or foreign buffer");
  if (src == dst) return fail(fmt::format("buffer \"{}\" cannot be copied onto itself", src->label));
  if (!contains(src->usage, BufferUsage::CopySrc)) return fail(fmt::format("\"{}\" lacks CopySrc usage", src->label));
  if (!contains(dst->usage, BufferUsage::CopyDst)) return fail(fmt::format("\"{}\" lacks CopyDst usage", dst->label));
  std::uint64_t src_end = 0;
  std::uint64_t dst_end = 0;
  if (source_offset % 4 != 0 || destination_offset % 4 != 0 || size % 4 != 0 ||
      add_overflows(source_offset, size, src_end) || add_overflows(destination_offset, size, dst_end) ||
      src_end > src->size || dst_end > dst->size) {
    return fail(fmt::format("ranges {}+{} of \"{}\" and {}+{} of \"{}\" are invalid", source_offset, size, src->label,
                            destination_offset, size, dst->label));
  }
  if (size == 0) return;
  e.commands.emplace_back(detail::cmd::CopyBufferToBuffer{src, source_offset, dst, destination_offset, size});
}

GpuResult<CommandBuffer> CommandEncoder::finish() {
  auto& e = *state_;
  if (e.finished) {
    return std::unexpected(validation(fmt::format("encoder \"{}\" was already finished", e.label)));
  }
  if (e.pass_open) e.fail(validation(fmt::format("encoder \"{}\" finished inside an open render pass", e.label)));
  e.finished = true;
  if (e.error) return std::unexpected(*e.error);
  auto state = std::make_shared<detail::CommandBufferState>();
  state->device = e.device;
  state->label = e.label;
  state->commands = std::move(e.commands);
  e.commands.clear();
  return Access::make<CommandBuffer>(std::move(state));
}

const std::string& CommandBuffer::label() const { return state_->label; }

// ---------------------------------------------------------------------------
// Submission

GpuResult<void> Queue::submit(std::span<const CommandBuffer> buffers) const {
  for (const auto& buffer : buffers) {
    const auto& b = Access::state(buffer);
    if (!b || b->device != device_) return std::unexpected(validation("submit: empty or foreign command buffer"));
    if (b->submitted) {
      return std::unexpected(validation(fmt::format("submit: command buffer \"{}\" was already submitted", b->label)));
    }
    std::optional<GpuError> mapped;
    for_each_buffer(b->commands, [&](const detail::BufferState& used) {
      if (!mapped && used.map_state != MapState::Unmapped) {
        mapped = validation(
            fmt::format("submit: buffer \"{}\" is mapped while command buffer \"{}\" uses it", used.label, b->label));
      }
    });
    if (mapped) return std::unexpected(*mapped);
  }
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (Access::state(buffers[i]) == Access::state(buffers[j])) {
        return std::unexpected(validation("submit: the same command buffer appears twice"));
      }
    }
  }
  if (auto entered = device_->enter(); !entered) return entered;
  Executor executor(*device_);
  std::optional<GpuError> failure;
  for (const auto& buffer : buffers) {
    const auto& b = Access::state(buffer);
    b->submitted = true;
    if (!failure) failure = executor.run(b->commands);
    // Resources may go now: OpenGL keeps what queued work still needs.
    b->commands.clear();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  if (device_->last_fence != nullptr) glDeleteSync(device_->last_fence);
  device_->last_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (failure) return std::unexpected(*failure);
  if (auto error = device_->take_gl_error("executing submitted commands")) return std::unexpected(*error);
  return {};
}

// ---------------------------------------------------------------------------
// Readback

GpuResult<void> Queue::read_texture_into(const Texture& texture, std::span<std::uint8_t> out) const {
  const auto& t = Access::state(texture);
  if (!t) return std::unexpected(validation("read_texture_into: empty texture handle"));
  if (t->device != device_) {
    return std::unexpected(
        validation(fmt::format("read_texture_into: texture \"{}\" is from another device", t->label)));
  }
  if (t->dimension != TextureDimension::D2 || t->format != TextureFormat::Rgba8Unorm ||
      !contains(t->usage, TextureUsage::CopySrc)) {
    return std::unexpected(
        validation(fmt::format("read_texture_into: texture \"{}\" is not a 2D RGBA8 copy source", t->label)));
  }
  const std::size_t bytes = std::size_t{t->size.width} * t->size.height * 4;
  if (out.size() < bytes) {
    return std::unexpected(validation(fmt::format("read_texture_into: {} bytes are too few for texture \"{}\" of {}x{}",
                                                  out.size(), t->label, t->size.width, t->size.height)));
  }
  if (bytes == 0) return {};
  if (auto entered = device_->enter(); !entered) return entered;
  if (auto error = bind_read_slice(*device_, *t, 0)) return std::unexpected(*error);
  // Rows land unpadded under the pack alignment of 1 the device keeps.
  glReadPixels(0, 0, static_cast<GLsizei>(t->size.width), static_cast<GLsizei>(t->size.height), GL_RGBA,
               GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (auto error = device_->take_gl_error("reading a texture back")) return std::unexpected(*error);
  return {};
}

std::expected<void, GpuError> strip_row_padding(std::span<const std::uint8_t> padded, std::uint32_t padded_row,
                                                std::uint32_t row_bytes, std::uint32_t rows,
                                                std::span<std::uint8_t> out) {
  if (padded_row < row_bytes) {
    return std::unexpected(validation(fmt::format("padded row of {} bytes is shorter than {}", padded_row, row_bytes)));
  }
  if (rows == 0 || row_bytes == 0) return {};
  const std::uint64_t need_in = std::uint64_t{rows - 1} * padded_row + row_bytes;
  const std::uint64_t need_out = std::uint64_t{rows} * row_bytes;
  if (padded.size() < need_in || out.size() < need_out) {
    return std::unexpected(validation(fmt::format("row padding: {} bytes in (need {}), {} out (need {})", padded.size(),
                                                  need_in, out.size(), need_out)));
  }
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::memcpy(out.data() + std::size_t{y} * row_bytes, padded.data() + std::size_t{y} * padded_row, row_bytes);
  }
  return {};
}

GpuResult<std::vector<std::uint8_t>> read_texture(const Device& device, const Texture& texture) {
  if (!texture || texture.dimension() != TextureDimension::D2) {
    return std::unexpected(validation("read_texture needs a 2D texture"));
  }
  const auto w = texture.width();
  const auto h = texture.height();
  const auto row = w * bytes_per_texel(texture.format());
  const auto padded = padded_bytes_per_row(row);
  auto buffer = device.create_buffer(
      {"velmora.readback.texture", std::uint64_t{padded} * h, BufferUsage::MapRead | BufferUsage::CopyDst});
  if (!buffer) return std::unexpected(buffer.error());
  auto encoder = device.create_command_encoder({"velmora.readback.encoder"});
  encoder.copy_texture_to_buffer({texture}, {*buffer, {0, padded, h}}, {w, h, 1});
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(commands.error());
  if (auto submitted = device.queue().submit(*commands); !submitted) return std::unexpected(submitted.error());
  std::optional<MapResult> mapped;
  buffer->map_async(MapMode::Read, 0, std::nullopt, [&](MapResult r) { mapped = std::move(r); });
  if (auto polled = device.poll(Maintain::Wait); !polled) return std::unexpected(polled.error());
  if (!mapped) return std::unexpected(GpuError{GpuError::Kind::Internal, "read_texture: the mapping never completed"});
  if (!*mapped) return std::unexpected(mapped->error());
  std::vector<std::uint8_t> out(std::size_t{row} * h);
  auto stripped = strip_row_padding(buffer->mapped_range(), padded, row, h, out);
  buffer->unmap();
  if (!stripped) return std::unexpected(stripped.error());
  return out;
}

}  // namespace velmora::compositor::gpu
