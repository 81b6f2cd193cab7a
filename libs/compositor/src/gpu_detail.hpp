#pragma once
// The state behind the handles of gpu.hpp. Only the layer's own sources and
// its tests include this header; everything here may change.

#include <GLES3/gl32.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor::gpu::detail {

// Entry points that depend on the OpenGL ES version or an extension.
struct GlProcs {
  PFNGLOBJECTLABELPROC object_label = nullptr;
  PFNGLGETOBJECTLABELPROC get_object_label = nullptr;
  PFNGLPUSHDEBUGGROUPPROC push_debug_group = nullptr;
  PFNGLPOPDEBUGGROUPPROC pop_debug_group = nullptr;
  PFNGLCOPYIMAGESUBDATAPROC copy_image_sub_data = nullptr;
  GLint max_label_length = 0;
  bool anisotropic_filtering = false;
};

enum class GlObjectKind : std::uint8_t { Texture, Buffer, Sampler, Program, Shader, VertexArray, Framebuffer, Sync };

struct GlObject {
  GlObjectKind kind = GlObjectKind::Texture;
  GLuint name = 0;
  GLsync sync = nullptr;
};

struct InstanceState {
  Backends backends = Backends::All;
};

struct AdapterState {
  AdapterInfo info;
  Limits limits;
  Features features = Features::None;
  void* display = nullptr;  // EGLDisplay, initialised for the process's lifetime
  void* config = nullptr;   // EGLConfig, or EGL_NO_CONFIG_KHR
  bool needs_pbuffer = false;  // no EGL_KHR_surfaceless_context: bind a 1x1 pbuffer
};

struct BufferState;

// A map request waiting for the next poll. It holds the buffer weakly: a
// buffer dropped before the poll fails its request instead of living on.
struct PendingMap {
  std::weak_ptr<BufferState> buffer;
  std::uint64_t generation = 0;
  std::function<void(MapResult)> callback;
  std::optional<GpuError> error;  // refused at request time
};

// OpenGL names of a texture format.
struct GlFormat {
  GLenum internal_format = GL_RGBA8;
  GLenum format = GL_RGBA;
  GLenum type = GL_UNSIGNED_BYTE;
};
GlFormat gl_format(TextureFormat format);
GLenum topology_mode(PrimitiveTopology topology);

struct DeviceState {
  std::string label;
  AdapterInfo info;
  Limits limits;
  Features features = Features::None;
  void* display = nullptr;  // EGLDisplay
  void* context = nullptr;  // EGLContext
  void* surface = nullptr;  // EGLSurface (pbuffer) or EGL_NO_SURFACE
  GlProcs gl;

  std::mutex mutex;  // guards owner and graveyard
  std::optional<std::thread::id> owner;
  std::vector<GlObject> graveyard;  // released away from the owner thread

  GLsync last_fence = nullptr;  // after the latest submission
  std::mutex maps_mutex;
  std::vector<PendingMap> pending_maps;
  GLuint scratch_fbo = 0;  // for reading 3D slices and for copy fallbacks
  // Reads every format back as RGBA, as drivers without a matching
  // implementation read format need (tests use it to reach that path).
  bool force_rgba_readback = false;

  DeviceState() = default;
  DeviceState(const DeviceState&) = delete;
  DeviceState& operator=(const DeviceState&) = delete;
  ~DeviceState();

  // Checks that the calling thread owns the device (adopting it when it has no
  // owner), makes the context current and deletes the released objects.
  GpuResult<void> enter();
  // Deletes now on the owner thread, else queues for the owner.
  void release(GlObject object);
  // Names a GL object for debuggers (GL_KHR_debug), when available.
  void set_label(GLenum identifier, GLuint name, const std::string& text) const;
  // The error of the latest GL call (and clears the rest), or nothing.
  std::optional<GpuError> take_gl_error(std::string_view what) const;

 private:
  bool make_current();
  void destroy_now(const GlObject& object);
};

struct TextureState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  Extent3d size{};
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureDimension dimension = TextureDimension::D2;
  TextureUsage usage = TextureUsage::None;
  GLuint name = 0;
  GLenum target = GL_TEXTURE_2D;
  GLuint fbo = 0;  // made on first use as a render target or copy source

  ~TextureState();
};

struct SamplerState {
  std::shared_ptr<DeviceState> device;
  SamplerDescriptor desc;
  GLuint name = 0;

  ~SamplerState();
};

struct BufferState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::uint64_t size = 0;
  BufferUsage usage = BufferUsage::None;
  GLuint name = 0;

  MapState map_state = MapState::Unmapped;
  std::uint64_t map_offset = 0;
  std::uint64_t map_size = 0;
  std::uint64_t map_generation = 0;  // bumped by every request and unmap
  const std::uint8_t* mapped = nullptr;

  ~BufferState();
};

struct BindGroupLayoutState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;  // sorted by binding
  // For each texture entry (by position in `entries`), the binding of its sampler.
  std::vector<std::optional<std::uint32_t>> texture_samplers;

  [[nodiscard]] const BindGroupLayoutEntry* find(std::uint32_t binding) const;
  [[nodiscard]] std::uint32_t binding_span() const;  // highest binding + 1
};

// Whether two layouts describe the same bindings (labels aside).
bool layouts_compatible(const BindGroupLayoutState& a, const BindGroupLayoutState& b);

struct ResolvedBinding {
  enum class Kind : std::uint8_t { Uniform, Texture, Sampler };
  std::uint32_t binding = 0;
  Kind kind = Kind::Uniform;
  std::shared_ptr<BufferState> buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::shared_ptr<TextureState> texture;
  std::shared_ptr<SamplerState> sampler;  // a texture's paired sampler, or the sampler entry itself
};

struct BindGroupState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::shared_ptr<BindGroupLayoutState> layout;
  std::vector<ResolvedBinding> bindings;
};

struct PipelineLayoutState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::vector<std::shared_ptr<BindGroupLayoutState>> groups;
  std::vector<std::uint32_t> bases;  // GL unit offset of each group's bindings
};

struct ShaderModuleState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::string source;
  // Compiled shader objects by (stage, entry point).
  std::map<std::pair<ShaderStages, std::string>, GLuint> compiled;

  ~ShaderModuleState();
};

// A uniform block the linked program reads, at a GL binding unit.
struct UniformRequirement {
  GLuint unit = 0;
  std::uint64_t size = 0;
  std::string name;
};

struct RenderPipelineState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::shared_ptr<PipelineLayoutState> layout;
  GLuint program = 0;
  GLuint vao = 0;
  std::vector<VertexBufferLayout> buffers;
  PrimitiveState primitive{};
  ColorTargetState target{};
  std::vector<UniformRequirement> uniforms;

  ~RenderPipelineState();
};

namespace cmd {
struct BeginPass {
  std::string label;
  std::shared_ptr<TextureState> target;
  Operations ops;
};
struct EndPass {
  std::shared_ptr<TextureState> target;
  StoreOp store = StoreOp::Store;
};
struct SetPipeline {
  std::shared_ptr<RenderPipelineState> pipeline;
};
struct SetBindGroup {
  std::uint32_t index = 0;
  std::shared_ptr<BindGroupState> group;
};
struct SetVertexBuffer {
  std::uint32_t slot = 0;
  std::shared_ptr<BufferState> buffer;
  std::uint64_t offset = 0;
};
struct Draw {
  std::uint32_t vertex_count = 0;
  std::uint32_t instance_count = 0;
  std::uint32_t first_vertex = 0;
  std::uint32_t first_instance = 0;
};
struct CopyTextureToTexture {
  std::shared_ptr<TextureState> source;
  Origin3d source_origin;
  std::shared_ptr<TextureState> destination;
  Origin3d destination_origin;
  Extent3d size;
};
struct CopyTextureToBuffer {
  std::shared_ptr<TextureState> source;
  Origin3d origin;
  std::shared_ptr<BufferState> destination;
  std::uint64_t offset = 0;
  std::uint32_t bytes_per_row = 0;
  std::uint32_t rows_per_image = 0;
  Extent3d size;
};
struct CopyBufferToBuffer {
  std::shared_ptr<BufferState> source;
  std::uint64_t source_offset = 0;
  std::shared_ptr<BufferState> destination;
  std::uint64_t destination_offset = 0;
  std::uint64_t size = 0;
};
}  // namespace cmd

using Command = std::variant<cmd::BeginPass, cmd::EndPass, cmd::SetPipeline, cmd::SetBindGroup, cmd::SetVertexBuffer,
                             cmd::Draw, cmd::CopyTextureToTexture, cmd::CopyTextureToBuffer, cmd::CopyBufferToBuffer>;

struct EncoderState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::vector<Command> commands;
  std::optional<GpuError> error;
  bool pass_open = false;
  bool finished = false;

  void fail(GpuError e) {
    if (!error) error = std::move(e);
  }
};

struct CommandBufferState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::vector<Command> commands;
  bool submitted = false;
};

// Reaches the private state of the public handles.
struct Access {
  template <typename Handle>
  static const auto& state(const Handle& handle) {
    return handle.state_;
  }
  template <typename Handle, typename State>
  static Handle make(std::shared_ptr<State> state) {
    Handle handle;
    handle.state_ = std::move(state);
    return handle;
  }
  static const std::shared_ptr<TextureState>& texture(const TextureView& view) { return view.texture_; }
  static TextureView make_view(std::shared_ptr<TextureState> texture, std::string label) {
    TextureView view;
    view.texture_ = std::move(texture);
    view.label_ = std::move(label);
    return view;
  }
  static const std::shared_ptr<DeviceState>& device(const Queue& queue) { return queue.device_; }
  static Queue make_queue(std::shared_ptr<DeviceState> device) {
    Queue queue;
    queue.device_ = std::move(device);
    return queue;
  }
};

// The label OpenGL holds for an object (GL_KHR_debug), or nothing when the
// driver keeps no labels. Runs on the device's owner thread.
std::optional<std::string> driver_label(const Device& device, GLenum identifier, GLuint name);

GpuError validation(std::string text);

}  // namespace velmora::compositor::gpu::detail
