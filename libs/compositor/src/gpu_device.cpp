// Instance, adapter and device: EGL displays, OpenGL ES 3.1 contexts, limits,
// and the thread ownership of each device's context.

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "gpu_detail.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor::gpu {

namespace detail {

GpuError validation(std::string text) { return GpuError{GpuError::Kind::Validation, std::move(text)}; }

}  // namespace detail

namespace {

using detail::AdapterState;
using detail::DeviceState;

std::string egl_error_name(EGLint code) {
  switch (code) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return fmt::format("EGL error 0x{:04X}", static_cast<unsigned>(code));
  }
}

std::string last_egl_error() { return egl_error_name(eglGetError()); }

bool has_extension(const char* list, std::string_view name) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    const auto token = rest.substr(0, space);
    if (token == name) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

std::string gl_string(GLenum name) {
  const auto* text = glGetString(name);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::set<std::string, std::less<>> gl_extensions() {
  std::set<std::string, std::less<>> out;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* text = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
    if (text != nullptr) out.emplace(reinterpret_cast<const char*>(text));
  }
  return out;
}

// "OpenGL ES 3.2 Mesa 22.3.6" -> 32.
int gl_es_version(const std::string& version) {
  constexpr std::string_view prefix = "OpenGL ES ";
  if (version.rfind(prefix, 0) != 0) return 0;
  const auto rest = version.substr(prefix.size());
  int major = 0;
  int minor = 0;
  if (std::sscanf(rest.c_str(), "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

std::uint32_t get_u32(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value < 0 ? 0U : static_cast<std::uint32_t>(value);
}

Limits query_limits() {
  Limits l;
  l.max_texture_dimension_2d = get_u32(GL_MAX_TEXTURE_SIZE);
  l.max_texture_dimension_3d = get_u32(GL_MAX_3D_TEXTURE_SIZE);
  l.max_texture_array_layers = get_u32(GL_MAX_ARRAY_TEXTURE_LAYERS);
  l.max_bind_groups = 4;
  l.max_bindings_per_bind_group =
      std::min(get_u32(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), get_u32(GL_MAX_UNIFORM_BUFFER_BINDINGS));
  const auto textures = std::min(get_u32(GL_MAX_TEXTURE_IMAGE_UNITS), get_u32(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS));
  l.max_sampled_textures_per_shader_stage = textures;
  l.max_samplers_per_shader_stage = textures;
  l.max_uniform_buffers_per_shader_stage =
      std::min(get_u32(GL_MAX_VERTEX_UNIFORM_BLOCKS), get_u32(GL_MAX_FRAGMENT_UNIFORM_BLOCKS));
  GLint64 block = 0;
  glGetInteger64v(GL_MAX_UNIFORM_BLOCK_SIZE, &block);
  l.max_uniform_buffer_binding_size = block < 0 ? 0 : static_cast<std::uint64_t>(block);
  l.min_uniform_buffer_offset_alignment = std::max(1U, get_u32(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT));
  l.max_vertex_buffers = get_u32(GL_MAX_VERTEX_ATTRIB_BINDINGS);
  l.max_vertex_attributes = get_u32(GL_MAX_VERTEX_ATTRIBS);
  l.max_vertex_buffer_array_stride = get_u32(GL_MAX_VERTEX_ATTRIB_STRIDE);
  l.max_buffer_size = std::uint64_t{1} << 30;
  l.max_color_attachments = get_u32(GL_MAX_COLOR_ATTACHMENTS);
  return l;
}

DeviceType classify(const std::string& renderer, bool software_device) {
  if (software_device) return DeviceType::Cpu;
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "lavapipe"}) {
    if (renderer.find(soft) != std::string::npos) return DeviceType::Cpu;
  }
  for (const char* virt : {"virgl", "Virtual", "SVGA3D"}) {
    if (renderer.find(virt) != std::string::npos) return DeviceType::VirtualGpu;
  }
  return DeviceType::Other;
}

// A context made current on the calling thread, with the display's config.
struct ContextParts {
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

std::expected<ContextParts, std::string> create_context(EGLDisplay display, EGLConfig config, bool needs_pbuffer) {
  if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_FALSE) {
    return std::unexpected(fmt::format("eglBindAPI(OpenGL ES) failed ({})", last_egl_error()));
  }
  const EGLint versioned[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, versioned);
  if (context == EGL_NO_CONTEXT) {
    // EGL 1.4 without EGL_KHR_create_context only knows the major version.
    const auto first = last_egl_error();
    const EGLint client[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, client);
    if (context == EGL_NO_CONTEXT) {
      return std::unexpected(fmt::format("no OpenGL ES 3.1 context ({})", first));
    }
  }
  EGLSurface surface = EGL_NO_SURFACE;
  if (needs_pbuffer) {
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
      const auto error = last_egl_error();
      eglDestroyContext(display, context);
      return std::unexpected(fmt::format("eglCreatePbufferSurface failed ({})", error));
    }
  }
  if (eglMakeCurrent(display, surface, surface, context) == EGL_FALSE) {
    const auto error = last_egl_error();
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return std::unexpected(fmt::format("eglMakeCurrent failed ({})", error));
  }
  return ContextParts{context, surface};
}

void destroy_context(EGLDisplay display, const ContextParts& parts) {
  if (eglGetCurrentContext() == parts.context) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (parts.surface != EGL_NO_SURFACE) eglDestroySurface(display, parts.surface);
  eglDestroyContext(display, parts.context);
}

struct Candidate {
  std::string platform;  // "surfaceless", "device 0", "default"
  EGLDisplay display = EGL_NO_DISPLAY;
  bool software = false;  // known software device
};

// EGL displays stay initialised for the process: they are process-wide
// singletons, and terminating one would break every other context on it.
std::expected<std::shared_ptr<AdapterState>, std::string> probe(const Candidate& candidate) {
  EGLDisplay display = candidate.display;
  EGLint major = 0;
  EGLint minor = 0;
  if (eglInitialize(display, &major, &minor) == EGL_FALSE) {
    return std::unexpected(fmt::format("eglInitialize failed ({})", last_egl_error()));
  }
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  const bool no_config = has_extension(extensions, "EGL_KHR_no_config_context") ||
                         has_extension(extensions, "EGL_MESA_configless_context");
  const bool surfaceless = has_extension(extensions, "EGL_KHR_surfaceless_context");
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!no_config || !surfaceless) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLint count = 0;
    if (eglChooseConfig(display, wanted, &config, 1, &count) == EGL_FALSE || count < 1) {
      return std::unexpected("no EGL config renders OpenGL ES 3");
    }
  }
  auto parts = create_context(display, config, !surfaceless);
  if (!parts) return std::unexpected(parts.error());

  auto state = std::make_shared<AdapterState>();
  const auto version = gl_string(GL_VERSION);
  const int es = gl_es_version(version);
  if (es < 31) {
    destroy_context(display, *parts);
    return std::unexpected(fmt::format("\"{}\" is older than OpenGL ES 3.1", version));
  }
  state->info.name = gl_string(GL_RENDERER);
  state->info.vendor = gl_string(GL_VENDOR);
  const char* egl_vendor = eglQueryString(display, EGL_VENDOR);
  state->info.driver = egl_vendor == nullptr ? std::string() : std::string(egl_vendor);
  state->info.driver_info = version;
  state->info.platform = candidate.platform;
  state->info.backend = Backend::Gl;
  state->info.device_type = classify(state->info.name, candidate.software);
  state->limits = query_limits();
  state->features = Features::None;  // no NV12 textures in OpenGL ES
  state->display = display;
  state->config = config;
  state->needs_pbuffer = !surfaceless;
  destroy_context(display, *parts);
  return state;
}

// Candidate displays in order of preference, one platform at a time: a later
// platform (the default display may open a window-system connection) is only
// touched when the earlier ones gave nothing usable.
std::vector<Candidate> candidates(int stage) {
  std::vector<Candidate> out;
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (client == nullptr) eglGetError();  // EGL 1.4 without client extensions
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  const bool platform_base = has_extension(client, "EGL_EXT_platform_base") && get_platform_display != nullptr;

  if (stage == 0 && platform_base && has_extension(client, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY) out.push_back({"surfaceless", display, false});
  }
  if (stage == 1 && platform_base && has_extension(client, "EGL_EXT_platform_device") &&
      has_extension(client, "EGL_EXT_device_enumeration")) {
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLint count = 0;
    if (query_devices != nullptr && query_devices(0, nullptr, &count) == EGL_TRUE && count > 0) {
      std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
      query_devices(count, devices.data(), &count);
      std::vector<Candidate> software;
      for (EGLint i = 0; i < count; ++i) {
        const auto device = devices[static_cast<std::size_t>(i)];
        const char* device_extensions = query_string == nullptr ? nullptr : query_string(device, EGL_EXTENSIONS);
        const bool soft = has_extension(device_extensions, "EGL_MESA_device_software");
        EGLDisplay display = get_platform_display(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
        if (display == EGL_NO_DISPLAY) continue;
        Candidate c{fmt::format("device {}", i), display, soft};
        (soft ? software : out).push_back(std::move(c));
      }
      out.insert(out.end(), software.begin(), software.end());
    }
  }
  if (stage == 2) {
    EGLDisplay fallback = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (fallback != EGL_NO_DISPLAY) out.push_back({"default", fallback, false});
  }
  return out;
}

constexpr int candidate_stages = 3;

void load_procs(DeviceState& device) {
  const auto version = gl_es_version(gl_string(GL_VERSION));
  const auto extensions = gl_extensions();
  auto has = [&](std::string_view name) { return extensions.find(name) != extensions.end(); };
  auto load = [](const char* name) { return eglGetProcAddress(name); };
  auto& gl = device.gl;
  if (version >= 32) {
    gl.object_label = reinterpret_cast<PFNGLOBJECTLABELPROC>(load("glObjectLabel"));
    gl.get_object_label = reinterpret_cast<PFNGLGETOBJECTLABELPROC>(load("glGetObjectLabel"));
    gl.push_debug_group = reinterpret_cast<PFNGLPUSHDEBUGGROUPPROC>(load("glPushDebugGroup"));
    gl.pop_debug_group = reinterpret_cast<PFNGLPOPDEBUGGROUPPROC>(load("glPopDebugGroup"));
    gl.copy_image_sub_data = reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(load("glCopyImageSubData"));
  } else {
    if (has("GL_KHR_debug")) {
      gl.object_label = reinterpret_cast<PFNGLOBJECTLABELPROC>(load("glObjectLabelKHR"));
      gl.get_object_label = reinterpret_cast<PFNGLGETOBJECTLABELPROC>(load("glGetObjectLabelKHR"));
      gl.push_debug_group = reinterpret_cast<PFNGLPUSHDEBUGGROUPPROC>(load("glPushDebugGroupKHR"));
      gl.pop_debug_group = reinterpret_cast<PFNGLPOPDEBUGGROUPPROC>(load("glPopDebugGroupKHR"));
    }
    if (has("GL_OES_copy_image")) {
      gl.copy_image_sub_data = reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(load("glCopyImageSubDataOES"));
    } else if (has("GL_EXT_copy_image")) {
      gl.copy_image_sub_data = reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(load("glCopyImageSubDataEXT"));
    }
  }
  if (gl.object_label != nullptr) glGetIntegerv(GL_MAX_LABEL_LENGTH, &gl.max_label_length);
  gl.anisotropic_filtering = has("GL_EXT_texture_filter_anisotropic");
  glGetError();
}

std::string_view feature_name(Features f) {
  return f == Features::TextureFormatNv12 ? "TextureFormatNv12" : "unknown feature";
}

}  // namespace

// ---------------------------------------------------------------------------
// Names and limits

std::string_view debug_name(Backend backend) {
  switch (backend) {
    case Backend::Gl: return "Gl";
  }
  return "Gl";
}

std::string_view debug_name(DeviceType type) {
  switch (type) {
    case DeviceType::Other: return "Other";
    case DeviceType::IntegratedGpu: return "IntegratedGpu";
    case DeviceType::DiscreteGpu: return "DiscreteGpu";
    case DeviceType::VirtualGpu: return "VirtualGpu";
    case DeviceType::Cpu: return "Cpu";
  }
  return "Other";
}

std::string Limits::first_violation(const Limits& supported) const {
  auto above = [](std::string_view name, std::uint64_t wanted, std::uint64_t have) -> std::string {
    return wanted > have ? fmt::format("{} {} > {}", name, wanted, have) : std::string();
  };
  const std::string checks[] = {
      above("max_texture_dimension_2d", max_texture_dimension_2d, supported.max_texture_dimension_2d),
      above("max_texture_dimension_3d", max_texture_dimension_3d, supported.max_texture_dimension_3d),
      above("max_texture_array_layers", max_texture_array_layers, supported.max_texture_array_layers),
      above("max_bind_groups", max_bind_groups, supported.max_bind_groups),
      above("max_bindings_per_bind_group", max_bindings_per_bind_group, supported.max_bindings_per_bind_group),
      above("max_sampled_textures_per_shader_stage", max_sampled_textures_per_shader_stage,
            supported.max_sampled_textures_per_shader_stage),
      above("max_samplers_per_shader_stage", max_samplers_per_shader_stage, supported.max_samplers_per_shader_stage),
      above("max_uniform_buffers_per_shader_stage", max_uniform_buffers_per_shader_stage,
            supported.max_uniform_buffers_per_shader_stage),
      above("max_uniform_buffer_binding_size", max_uniform_buffer_binding_size,
            supported.max_uniform_buffer_binding_size),
      above("max_vertex_buffers", max_vertex_buffers, supported.max_vertex_buffers),
      above("max_vertex_attributes", max_vertex_attributes, supported.max_vertex_attributes),
      above("max_vertex_buffer_array_stride", max_vertex_buffer_array_stride, supported.max_vertex_buffer_array_stride),
      above("max_buffer_size", max_buffer_size, supported.max_buffer_size),
      above("max_color_attachments", max_color_attachments, supported.max_color_attachments),
  };
  for (const auto& c : checks) {
    if (!c.empty()) return c;
  }
  const auto align = min_uniform_buffer_offset_alignment;
  if (align == 0 || (align & (align - 1)) != 0 || align < supported.min_uniform_buffer_offset_alignment) {
    return fmt::format("min_uniform_buffer_offset_alignment {} < {}", align,
                       supported.min_uniform_buffer_offset_alignment);
  }
  return {};
}

// ---------------------------------------------------------------------------
// Instance and adapter

Instance::Instance(const InstanceDescriptor& desc) : state_(std::make_shared<detail::InstanceState>()) {
  state_->backends = desc.backends;
}

Backends Instance::backends() const { return state_->backends; }

GpuResult<Adapter> Instance::request_adapter(const RequestAdapterOptions& options) const {
  auto no_adapter = [](std::string text) {
    return std::unexpected(GpuError{GpuError::Kind::NoAdapter, std::move(text)});
  };
  if (!contains(state_->backends, Backends::Gl)) {
    return no_adapter("none of the requested back ends is available (only OpenGL ES through EGL is)");
  }
  std::vector<std::string> causes;
  for (int stage = 0; stage < candidate_stages; ++stage) {
    for (const auto& candidate : candidates(stage)) {
      auto probed = probe(candidate);
      if (!probed) {
        causes.push_back(fmt::format("{}: {}", candidate.platform, probed.error()));
        continue;
      }
      if (options.force_fallback_adapter && (*probed)->info.device_type != DeviceType::Cpu) {
        causes.push_back(
            fmt::format("{}: \"{}\" is not a software fallback", candidate.platform, (*probed)->info.name));
        continue;
      }
      // EGL reports nothing about power use: hardware displays come first either way.
      return detail::Access::make<Adapter>(std::move(*probed));
    }
  }
  if (causes.empty()) return no_adapter("EGL offers no display");
  return no_adapter(fmt::format("no EGL display offers OpenGL ES 3.1 ({})", fmt::join(causes, "; ")));
}

const AdapterInfo& Adapter::info() const { return state_->info; }
Features Adapter::features() const { return state_->features; }
const Limits& Adapter::limits() const { return state_->limits; }

GpuResult<Device> Adapter::request_device(const DeviceDescriptor& desc) const {
  auto refuse = [](std::string text) {
    return std::unexpected(GpuError{GpuError::Kind::RequestDevice, std::move(text)});
  };
  if (!contains(state_->features, desc.required_features)) {
    const auto missing = static_cast<Features>(static_cast<std::uint32_t>(desc.required_features) &
                                               ~static_cast<std::uint32_t>(state_->features));
    return refuse(fmt::format("the adapter does not offer feature {}", feature_name(missing)));
  }
  if (auto violation = desc.required_limits.first_violation(state_->limits); !violation.empty()) {
    return refuse(fmt::format("required limit beyond the adapter's: {}", violation));
  }
  auto parts = create_context(state_->display, state_->config, state_->needs_pbuffer);
  if (!parts) return refuse(parts.error());

  auto device = std::make_shared<DeviceState>();
  device->label = desc.label;
  device->info = state_->info;
  device->limits = desc.required_limits;
  device->features = desc.required_features;
  device->display = state_->display;
  device->context = parts->context;
  device->surface = parts->surface;
  device->owner = std::this_thread::get_id();
  load_procs(*device);
  // Rows of uploads and readbacks are packed as given, never padded to 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGenFramebuffers(1, &device->scratch_fbo);
  if (auto error = device->take_gl_error("creating the device")) return refuse(error->text);
  return detail::Access::make<Device>(std::move(device));
}

// ---------------------------------------------------------------------------
// Device state

namespace detail {

DeviceState::~DeviceState() {
  if (context == nullptr) return;
  const bool here = !owner || *owner == std::this_thread::get_id();
  if (here && eglGetCurrentContext() == context) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // Every GL object dies with the context. If another thread still has it
  // current, EGL defers the destruction until that thread lets it go.
  if (surface != nullptr) eglDestroySurface(display, surface);
  eglDestroyContext(display, context);
}

bool DeviceState::make_current() {
  if (eglGetCurrentContext() == context) return true;
  return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

GpuResult<void> DeviceState::enter() {
  const auto me = std::this_thread::get_id();
  std::vector<GlObject> dead;
  {
    std::lock_guard lock(mutex);
    if (owner && *owner != me) {
      return std::unexpected(
          GpuError{GpuError::Kind::WrongThread, fmt::format("GPU device \"{}\" is used by another thread", label)});
    }
    if (!owner) {
      if (!make_current()) {
        return std::unexpected(
            GpuError{GpuError::Kind::WrongThread,
                     fmt::format("GPU device \"{}\" cannot be made current here ({})", label, last_egl_error())});
      }
      owner = me;
    }
    dead.swap(graveyard);
  }
  if (!make_current()) {
    return std::unexpected(GpuError{GpuError::Kind::Internal,
                                    fmt::format("eglMakeCurrent failed for \"{}\" ({})", label, last_egl_error())});
  }
  for (const auto& object : dead) destroy_now(object);
  return {};
}

void DeviceState::release(GlObject object) {
  if (object.name == 0 && object.sync == nullptr) return;
  {
    std::lock_guard lock(mutex);
    if (!owner || *owner != std::this_thread::get_id()) {
      graveyard.push_back(object);
      return;
    }
  }
  if (!make_current()) {
    std::lock_guard lock(mutex);
    graveyard.push_back(object);
    return;
  }
  destroy_now(object);
}

void DeviceState::destroy_now(const GlObject& object) {
  const GLuint name = object.name;
  switch (object.kind) {
    case GlObjectKind::Texture: glDeleteTextures(1, &name); break;
    case GlObjectKind::Buffer: glDeleteBuffers(1, &name); break;
    case GlObjectKind::Sampler: glDeleteSamplers(1, &name); break;
    case GlObjectKind::Program: glDeleteProgram(name); break;
    case GlObjectKind::Shader: glDeleteShader(name); break;
    case GlObjectKind::VertexArray: glDeleteVertexArrays(1, &name); break;
    case GlObjectKind::Framebuffer: glDeleteFramebuffers(1, &name); break;
    case GlObjectKind::Sync: glDeleteSync(object.sync); break;
  }
}

void DeviceState::set_label(GLenum identifier, GLuint name, const std::string& text) const {
  if (gl.object_label == nullptr || text.empty() || gl.max_label_length <= 1) return;
  const auto length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(gl.max_label_length - 1));
  gl.object_label(identifier, name, static_cast<GLsizei>(length), text.data());
}

std::optional<GpuError> DeviceState::take_gl_error(std::string_view what) const {
  const GLenum first = glGetError();
  if (first == GL_NO_ERROR) return std::nullopt;
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  if (first == GL_OUT_OF_MEMORY) {
    return GpuError{GpuError::Kind::OutOfMemory, fmt::format("{}: out of GPU memory", what)};
  }
  return GpuError{GpuError::Kind::Internal, fmt::format("{}: OpenGL error 0x{:04X}", what, first)};
}

std::optional<std::string> driver_label(const Device& device, GLenum identifier, GLuint name) {
  const auto& state = Access::state(device);
  if (!state->enter() || state->gl.get_object_label == nullptr) return std::nullopt;
  std::string text(static_cast<std::size_t>(std::max(state->gl.max_label_length, 1)), '\0');
  GLsizei length = 0;
  state->gl.get_object_label(identifier, name, static_cast<GLsizei>(text.size()), &length, text.data());
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Device accessors

const std::string& Device::label() const { return state_->label; }
const Limits& Device::limits() const { return state_->limits; }
Features Device::features() const { return state_->features; }
const AdapterInfo& Device::adapter_info() const { return state_->info; }
Queue Device::queue() const { return detail::Access::make_queue(state_); }

GpuResult<void> Device::release_current_thread() const {
  if (auto entered = state_->enter(); !entered) return entered;
  glFlush();
  std::lock_guard lock(state_->mutex);
  eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  state_->owner.reset();
  return {};
}

}  // namespace velmora::compositor::gpu
