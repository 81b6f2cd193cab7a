// Render pipelines: GLSL ES assembly per stage and entry point, compilation,
// linking, and the check of the linked program against its layouts.

#include <algorithm>
#include <cctype>
#include <set>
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

std::unexpected<GpuError> link_error(std::string text) {
  return std::unexpected(GpuError{GpuError::Kind::PipelineLink, std::move(text)});
}

bool is_identifier(const std::string& s) {
  if (s.empty() || s.rfind("gl_", 0) == 0) return false;
  if (std::isalpha(static_cast<unsigned char>(s[0])) == 0 && s[0] != '_') return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r' || text.back() == '\0')) {
    text.pop_back();
  }
  return text;
}

std::string_view stage_name(ShaderStages stage) { return stage == ShaderStages::Vertex ? "vertex" : "fragment"; }

// The text handed to OpenGL for one stage: the prelude, the module's source
// (its own "#version" line blanked, line numbers kept) and main().
GpuResult<std::string> assemble(const std::string& label, const std::string& source, ShaderStages stage,
                                const std::string& entry) {
  if (!is_identifier(entry)) {
    return invalid(fmt::format("shader module \"{}\": \"{}\" is not a valid entry point name", label, entry));
  }
  std::string body = source;
  const auto first = body.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && body.compare(first, 8, "#version") == 0) {
    const auto eol = body.find('\n', first);
    const auto line = body.substr(first, eol == std::string::npos ? std::string::npos : eol - first);
    std::string version;
    std::string profile;
    char extra = '\0';
    char v[16] = {};
    char p[16] = {};
    const int n = std::sscanf(line.c_str(), "#version %15s %15s %c", v, p, &extra);
    version = v;
    profile = p;
    if (n != 2 || version != "310" || profile != "es") {
      return invalid(fmt::format("shader module \"{}\" must be GLSL ES 3.10 (\"#version 310 es\"), not \"{}\"", label,
                                 trimmed(line)));
    }
    body.replace(first, line.size(), std::string(line.size(), ' '));
  }
  const bool vertex = stage == ShaderStages::Vertex;
  std::string text = "#version 310 es\n";
  text += vertex ? "#define VELMORA_VERTEX 1\n" : "#define VELMORA_FRAGMENT 1\n";
  text +=
      "precision highp float;\n"
      "precision highp int;\n"
      "precision highp sampler2D;\n"
      "precision highp sampler3D;\n"
      "layout(std140) uniform;\n";
  std::string call = entry;
  if (entry == "main") {
    text += "#define main velmora_entry_main\n";
    call = "velmora_entry_main";
  }
  text += "#line 1\n";
  text += body;
  text += "\n";
  if (entry == "main") text += "#undef main\n";
  if (vertex) {
    // Clip-space +y is the top row: flip into OpenGL's bottom-up window space.
    text += fmt::format("void main() {{ {}(); gl_Position.y = -gl_Position.y; }}\n", call);
  } else {
    text += fmt::format("void main() {{ {}(); }}\n", call);
  }
  return text;
}

GpuResult<GLuint> compiled_shader(detail::DeviceState& device, detail::ShaderModuleState& module, ShaderStages stage,
                                  const std::string& entry) {
  const auto key = std::make_pair(stage, entry);
  if (auto it = module.compiled.find(key); it != module.compiled.end()) return it->second;
  auto text = assemble(module.label, module.source, stage, entry);
  if (!text) return std::unexpected(text.error());
  const GLuint shader = glCreateShader(stage == ShaderStages::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* ptr = text->c_str();
  const auto length = static_cast<GLint>(text->size());
  glShaderSource(shader, 1, &ptr, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint log_length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &log_length);
    std::string log(static_cast<std::size_t>(std::max(log_length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    glDeleteShader(shader);
    return std::unexpected(
        GpuError{GpuError::Kind::ShaderCompilation,
                 fmt::format("shader module \"{}\" failed to compile for the {} stage (entry point \"{}\"): {}",
                             module.label, stage_name(stage), entry, trimmed(log))});
  }
  device.set_label(GL_SHADER, shader, module.label);
  module.compiled.emplace(key, shader);
  return shader;
}

GLenum gl_topology(PrimitiveTopology t) {
  switch (t) {
    case PrimitiveTopology::PointList: return GL_POINTS;
    case PrimitiveTopology::LineList: return GL_LINES;
    case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
    case PrimitiveTopology::TriangleList: return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
  }
  return GL_TRIANGLES;
}

enum class Scalar : std::uint8_t { Float, Uint, Sint };

struct AttribFormat {
  GLint components = 4;
  GLenum type = GL_FLOAT;
  bool normalized = false;
  Scalar scalar = Scalar::Float;
};

AttribFormat attrib_format(VertexFormat f) {
  switch (f) {
    case VertexFormat::Float32: return {1, GL_FLOAT, false, Scalar::Float};
    case VertexFormat::Float32x2: return {2, GL_FLOAT, false, Scalar::Float};
    case VertexFormat::Float32x3: return {3, GL_FLOAT, false, Scalar::Float};
    case VertexFormat::Float32x4: return {4, GL_FLOAT, false, Scalar::Float};
    case VertexFormat::Uint32: return {1, GL_UNSIGNED_INT, false, Scalar::Uint};
    case VertexFormat::Uint32x2: return {2, GL_UNSIGNED_INT, false, Scalar::Uint};
    case VertexFormat::Uint32x3: return {3, GL_UNSIGNED_INT, false, Scalar::Uint};
    case VertexFormat::Uint32x4: return {4, GL_UNSIGNED_INT, false, Scalar::Uint};
    case VertexFormat::Sint32: return {1, GL_INT, false, Scalar::Sint};
    case VertexFormat::Sint32x2: return {2, GL_INT, false, Scalar::Sint};
    case VertexFormat::Sint32x3: return {3, GL_INT, false, Scalar::Sint};
    case VertexFormat::Sint32x4: return {4, GL_INT, false, Scalar::Sint};
    case VertexFormat::Unorm8x4: return {4, GL_UNSIGNED_BYTE, true, Scalar::Float};
    case VertexFormat::Uint8x4: return {4, GL_UNSIGNED_BYTE, false, Scalar::Uint};
  }
  return {};
}

Scalar input_scalar(GLenum type) {
  switch (type) {
    case GL_UNSIGNED_INT:
    case GL_UNSIGNED_INT_VEC2:
    case GL_UNSIGNED_INT_VEC3:
    case GL_UNSIGNED_INT_VEC4: return Scalar::Uint;
    case GL_INT:
    case GL_INT_VEC2:
    case GL_INT_VEC3:
    case GL_INT_VEC4: return Scalar::Sint;
    default: return Scalar::Float;
  }
}

std::string resource_name(GLuint program, GLenum interface, GLuint index) {
  GLint length = 0;
  const GLenum prop = GL_NAME_LENGTH;
  glGetProgramResourceiv(program, interface, index, 1, &prop, 1, nullptr, &length);
  std::string name(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramResourceName(program, interface, index, static_cast<GLsizei>(name.size()), nullptr, name.data());
  return trimmed(std::move(name));
}

ShaderStages referenced_by(GLint vertex, GLint fragment) {
  auto s = ShaderStages::None;
  if (vertex != 0) s = s | ShaderStages::Vertex;
  if (fragment != 0) s = s | ShaderStages::Fragment;
  return s;
}

// The layout entry behind a GL binding unit, with its group.
const BindGroupLayoutEntry* entry_at_unit(const detail::PipelineLayoutState& layout, GLuint unit) {
  for (std::size_t g = 0; g < layout.groups.size(); ++g) {
    const auto base = layout.bases[g];
    if (unit >= base && unit < base + layout.groups[g]->binding_span()) {
      return layout.groups[g]->find(unit - base);
    }
  }
  return nullptr;
}

// Checks the program's uniform blocks, samplers and vertex inputs against the
// layouts; fills the uniform sizes the draws must provide.
GpuResult<void> check_interface(const std::string& label, GLuint program, const detail::PipelineLayoutState& layout,
                                const std::vector<VertexBufferLayout>& buffers,
                                std::vector<detail::UniformRequirement>& uniforms) {
  GLint count = 0;
  glGetProgramInterfaceiv(program, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLenum props[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE, GL_REFERENCED_BY_VERTEX_SHADER,
                            GL_REFERENCED_BY_FRAGMENT_SHADER};
    GLint values[4] = {};
    glGetProgramResourceiv(program, GL_UNIFORM_BLOCK, static_cast<GLuint>(i), 4, props, 4, nullptr, values);
    const auto name = resource_name(program, GL_UNIFORM_BLOCK, static_cast<GLuint>(i));
    const auto unit = static_cast<GLuint>(values[0]);
    const auto* entry = entry_at_unit(layout, unit);
    if (entry == nullptr || !std::holds_alternative<BufferBindingLayout>(entry->type)) {
      return link_error(
          fmt::format("render pipeline \"{}\": uniform block {} at binding {} has no uniform entry in "
                      "layout \"{}\"",
                      label, name, unit, layout.label));
    }
    const auto used = referenced_by(values[2], values[3]);
    if (!contains(entry->visibility, used)) {
      return link_error(
          fmt::format("render pipeline \"{}\": uniform block {} at binding {} is used by a stage its "
                      "layout entry does not reach",
                      label, name, unit));
    }
    uniforms.push_back({unit, static_cast<std::uint64_t>(std::max(values[1], 0)), name});
  }

  glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLenum props[] = {GL_BLOCK_INDEX,
                            GL_TYPE,
                            GL_LOCATION,
                            GL_ARRAY_SIZE,
                            GL_REFERENCED_BY_VERTEX_SHADER,
                            GL_REFERENCED_BY_FRAGMENT_SHADER};
    GLint values[6] = {};
    glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(i), 6, props, 6, nullptr, values);
    if (values[0] != -1) continue;  // a member of a uniform block
    const auto name = resource_name(program, GL_UNIFORM, static_cast<GLuint>(i));
    const auto type = static_cast<GLenum>(values[1]);
    if (type != GL_SAMPLER_2D && type != GL_SAMPLER_3D) {
      return link_error(
          fmt::format("render pipeline \"{}\": uniform {} must be a sampler2D, a sampler3D or sit in a "
                      "uniform block",
                      label, name));
    }
    if (values[3] != 1) {
      return link_error(fmt::format("render pipeline \"{}\": sampler arrays ({}) are not supported", label, name));
    }
    GLint unit = 0;
    glGetUniformiv(program, values[2], &unit);
    const auto* entry = entry_at_unit(layout, static_cast<GLuint>(unit));
    const auto* texture = entry == nullptr ? nullptr : std::get_if<TextureBindingLayout>(&entry->type);
    const auto want = type == GL_SAMPLER_3D ? TextureViewDimension::D3 : TextureViewDimension::D2;
    if (texture == nullptr || texture->view_dimension != want) {
      return link_error(
          fmt::format("render pipeline \"{}\": sampler {} at binding {} has no {} texture entry in "
                      "layout \"{}\"",
                      label, name, unit, want == TextureViewDimension::D3 ? "3D" : "2D", layout.label));
    }
    if (!contains(entry->visibility, referenced_by(values[4], values[5]))) {
      return link_error(
          fmt::format("render pipeline \"{}\": sampler {} at binding {} is used by a stage its layout "
                      "entry does not reach",
                      label, name, unit));
    }
  }

  glGetProgramInterfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLenum props[] = {GL_LOCATION, GL_TYPE};
    GLint values[2] = {};
    glGetProgramResourceiv(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i), 2, props, 2, nullptr, values);
    if (values[0] < 0) continue;  // built-ins such as gl_VertexID
    const auto name = resource_name(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i));
    const VertexAttribute* found = nullptr;
    for (const auto& b : buffers) {
      for (const auto& a : b.attributes) {
        if (a.shader_location == static_cast<std::uint32_t>(values[0])) found = &a;
      }
    }
    if (found == nullptr) {
      return link_error(fmt::format("render pipeline \"{}\": vertex input {} at location {} has no vertex attribute",
                                    label, name, values[0]));
    }
    if (attrib_format(found->format).scalar != input_scalar(static_cast<GLenum>(values[1]))) {
      return link_error(
          fmt::format("render pipeline \"{}\": vertex input {} at location {} does not match its "
                      "attribute's format",
                      label, name, values[0]));
    }
  }
  return {};
}

GpuResult<void> check_vertex_buffers(const std::string& label, const std::vector<VertexBufferLayout>& buffers,
                                     const Limits& limits) {
  if (buffers.size() > limits.max_vertex_buffers) {
    return invalid(fmt::format("render pipeline \"{}\" has {} vertex buffers, more than {}", label, buffers.size(),
                               limits.max_vertex_buffers));
  }
  std::set<std::uint32_t> locations;
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const auto& b = buffers[i];
    if (b.array_stride > limits.max_vertex_buffer_array_stride || b.array_stride % 4 != 0) {
      return invalid(fmt::format("render pipeline \"{}\": vertex buffer {} stride {} must be a multiple of 4 up to {}",
                                 label, i, b.array_stride, limits.max_vertex_buffer_array_stride));
    }
    const auto room = b.array_stride == 0 ? std::uint64_t{limits.max_vertex_buffer_array_stride} : b.array_stride;
    for (const auto& a : b.attributes) {
      if (a.shader_location >= limits.max_vertex_attributes || !locations.insert(a.shader_location).second) {
        return invalid(fmt::format("render pipeline \"{}\": vertex location {} is out of range or used twice", label,
                                   a.shader_location));
      }
      if (a.offset % 4 != 0 || a.offset + vertex_format_size(a.format) > room) {
        return invalid(
            fmt::format("render pipeline \"{}\": attribute at location {} (offset {}) does not fit its "
                        "buffer's stride",
                        label, a.shader_location, a.offset));
      }
    }
  }
  return {};
}

}  // namespace

GpuResult<RenderPipeline> Device::create_render_pipeline(const RenderPipelineDescriptor& desc) const {
  const auto& layout = Access::state(desc.layout);
  const auto& vs_module = Access::state(desc.vertex.module);
  const auto& fs_module = Access::state(desc.fragment.module);
  if (!layout || layout->device != state_) {
    return invalid(fmt::format("render pipeline \"{}\" needs a pipeline layout of its device", desc.label));
  }
  if (!vs_module || !fs_module || vs_module->device != state_ || fs_module->device != state_) {
    return invalid(fmt::format("render pipeline \"{}\" needs vertex and fragment modules of its device", desc.label));
  }
  if (desc.fragment.targets.size() != 1) {
    return invalid(fmt::format("render pipeline \"{}\" must have exactly one colour target", desc.label));
  }
  if (desc.multisample.count != 1 || desc.multisample.alpha_to_coverage_enabled || (desc.multisample.mask & 1U) == 0) {
    return invalid(fmt::format("render pipeline \"{}\": only single-sampled rendering is supported", desc.label));
  }
  if (auto ok = check_vertex_buffers(desc.label, desc.vertex.buffers, state_->limits); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto entered = state_->enter(); !entered) return std::unexpected(entered.error());

  auto vs = compiled_shader(*state_, *vs_module, ShaderStages::Vertex, desc.vertex.entry_point);
  if (!vs) return std::unexpected(vs.error());
  auto fs = compiled_shader(*state_, *fs_module, ShaderStages::Fragment, desc.fragment.entry_point);
  if (!fs) return std::unexpected(fs.error());

  auto state = std::make_shared<detail::RenderPipelineState>();
  state->device = state_;
  state->label = desc.label;
  state->layout = layout;
  state->buffers = desc.vertex.buffers;
  state->primitive = desc.primitive;
  state->target = desc.fragment.targets.front();
  state->program = glCreateProgram();
  glAttachShader(state->program, *vs);
  glAttachShader(state->program, *fs);
  glLinkProgram(state->program);
  glDetachShader(state->program, *vs);
  glDetachShader(state->program, *fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(state->program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint log_length = 0;
    glGetProgramiv(state->program, GL_INFO_LOG_LENGTH, &log_length);
    std::string log(static_cast<std::size_t>(std::max(log_length, 1)), '\0');
    glGetProgramInfoLog(state->program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return link_error(fmt::format("render pipeline \"{}\" failed to link: {}", desc.label, trimmed(log)));
  }
  if (auto ok = check_interface(desc.label, state->program, *layout, state->buffers, state->uniforms); !ok) {
    return std::unexpected(ok.error());
  }

  glGenVertexArrays(1, &state->vao);
  glBindVertexArray(state->vao);
  for (std::size_t i = 0; i < state->buffers.size(); ++i) {
    const auto& b = state->buffers[i];
    const auto binding = static_cast<GLuint>(i);
    for (const auto& a : b.attributes) {
      const auto f = attrib_format(a.format);
      const auto offset = static_cast<GLuint>(a.offset);
      glEnableVertexAttribArray(a.shader_location);
      if (f.scalar == Scalar::Float) {
        glVertexAttribFormat(a.shader_location, f.components, f.type, f.normalized ? GL_TRUE : GL_FALSE, offset);
      } else {
        glVertexAttribIFormat(a.shader_location, f.components, f.type, offset);
      }
      glVertexAttribBinding(a.shader_location, binding);
    }
    glVertexBindingDivisor(binding, b.step_mode == VertexStepMode::Instance ? 1 : 0);
  }
  glBindVertexArray(0);
  state_->set_label(GL_PROGRAM, state->program, desc.label);
  state_->set_label(GL_VERTEX_ARRAY, state->vao, desc.label);
  if (auto error = state_->take_gl_error(fmt::format("creating render pipeline \"{}\"", desc.label))) {
    return std::unexpected(*error);
  }
  return Access::make<RenderPipeline>(std::move(state));
}

const std::string& RenderPipeline::label() const { return state_->label; }

namespace detail {
GLenum topology_mode(PrimitiveTopology topology) { return gl_topology(topology); }
}  // namespace detail

}  // namespace velmora::compositor::gpu
