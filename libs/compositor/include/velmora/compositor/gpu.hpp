#pragma once
// Velmora's thin WebGPU-shaped GPU layer, running on OpenGL ES 3.1 through EGL
// without any display (headless).
//
// Objects are reference-counted handles: copying one shares the GPU object,
// moving one transfers the reference, and the GPU object is released with its
// last handle. A default-constructed handle is empty and must not be used.
//
// Conventions that differ from plain OpenGL:
// - One y direction everywhere. Row 0 of every upload, copy and readback is the
//   TOP row; texture coordinate (0, 0) samples the top-left texel; clip-space
//   y = +1 is the top of a render target; gl_FragCoord has its origin at the
//   top-left texel of the target. The layer negates gl_Position.y after the
//   vertex entry point returns, so shaders are written for this convention.
// - Shaders are GLSL ES 3.10. One shader module holds the text of both stages;
//   it is compiled once per stage with VELMORA_VERTEX or VELMORA_FRAGMENT
//   defined, after a prelude that sets "#version 310 es", high default
//   precision for float, int, sampler2D and sampler3D, and std140 as the
//   default uniform block layout. A leading "#version 310 es" line in the
//   source is accepted. The entry point named in the pipeline (normally "vs"
//   and "fs") is a `void name()` function that the layer calls from the stage's
//   main(); an entry point called "main" also works.
// - Bindings. A shader names bind group 0's entries by their binding index:
//   `layout(binding = 2) uniform Placement {...};`,
//   `layout(binding = 0) uniform sampler2D tex;`. Entries of group g > 0 use
//   binding + PipelineLayout::binding_base(g). GL samplers combine a texture
//   with sampling state: a texture entry samples with the sampler entry named
//   by its `sampler_binding`, or by default the first sampler entry of its
//   layout.
// - Threads. A device's OpenGL context belongs to the thread that requested the
//   device. Every call that reaches OpenGL must come from that thread and
//   returns a WrongThread error otherwise (Buffer::unmap, which cannot fail,
//   does nothing there); Device::release_current_thread hands
//   the device to the next thread that uses it. Handles may be dropped on any
//   thread: OpenGL objects released elsewhere are deleted by the owner thread on
//   its next call.
// - Commands are recorded and validated by the encoder and run in OpenGL when
//   the command buffer is submitted. Queue writes take effect at once, so they
//   are seen by every command buffer submitted after them.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

namespace velmora::compositor::gpu {

namespace detail {
struct Access;
struct InstanceState;
struct AdapterState;
struct DeviceState;
struct TextureState;
struct SamplerState;
struct BufferState;
struct BindGroupLayoutState;
struct BindGroupState;
struct PipelineLayoutState;
struct ShaderModuleState;
struct RenderPipelineState;
struct EncoderState;
struct CommandBufferState;
}  // namespace detail

// ---------------------------------------------------------------------------
// Errors

struct GpuError {
  enum class Kind : std::uint8_t {
    NoAdapter,          // no EGL display offers OpenGL ES 3.1
    RequestDevice,      // the device could not be created with what was asked
    Validation,         // a descriptor or command broke the layer's rules
    ShaderCompilation,  // GLSL did not compile; the message holds the info log
    PipelineLink,       // the stages did not link or do not match the layout
    OutOfMemory,        // OpenGL ran out of memory
    WrongThread,        // OpenGL reached from a thread that does not own the device
    Internal,           // EGL or OpenGL failed unexpectedly
  };
  Kind kind = Kind::Internal;
  std::string text;

  [[nodiscard]] const std::string& message() const { return text; }
  friend bool operator==(const GpuError&, const GpuError&) = default;
};

template <typename T>
using GpuResult = std::expected<T, GpuError>;

// ---------------------------------------------------------------------------
// Bit sets

#define VELMORA_GPU_FLAGS(Type)                                                              \
  constexpr Type operator|(Type a, Type b) {                                                 \
    return static_cast<Type>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b)); \
  }                                                                                          \
  constexpr Type operator&(Type a, Type b) {                                                 \
    return static_cast<Type>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b)); \
  }                                                                                          \
  constexpr bool contains(Type set, Type flags) { return (set & flags) == flags; }           \
  constexpr bool any(Type set) { return static_cast<std::uint32_t>(set) != 0; }

enum class Backends : std::uint32_t { None = 0, Gl = 1, All = 1 };
VELMORA_GPU_FLAGS(Backends)

enum class TextureUsage : std::uint32_t {
  None = 0,
  CopySrc = 1,
  CopyDst = 2,
  TextureBinding = 4,
  RenderAttachment = 16,
};
VELMORA_GPU_FLAGS(TextureUsage)

enum class BufferUsage : std::uint32_t {
  None = 0,
  MapRead = 1,
  CopySrc = 4,
  CopyDst = 8,
  Vertex = 32,
  Uniform = 64,
};
VELMORA_GPU_FLAGS(BufferUsage)

enum class ShaderStages : std::uint32_t { None = 0, Vertex = 1, Fragment = 2, VertexFragment = 3 };
VELMORA_GPU_FLAGS(ShaderStages)

enum class ColorWrites : std::uint32_t { None = 0, Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15 };
VELMORA_GPU_FLAGS(ColorWrites)

// Optional device features. OpenGL ES offers none of them today; the set exists
// so that callers ask for features the way they ask for limits.
enum class Features : std::uint32_t { None = 0, TextureFormatNv12 = 1 };
VELMORA_GPU_FLAGS(Features)

#undef VELMORA_GPU_FLAGS

// ---------------------------------------------------------------------------
// Instance, adapter, device

enum class Backend : std::uint8_t { Gl };
enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };
enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };

std::string_view debug_name(Backend backend);
std::string_view debug_name(DeviceType type);

struct AdapterInfo {
  std::string name;         // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
  std::string vendor;       // GL_VENDOR
  std::string driver;       // EGL vendor, e.g. "Mesa Project"
  std::string driver_info;  // GL_VERSION, e.g. "OpenGL ES 3.2 Mesa 22.3.6"
  std::string platform;     // the EGL platform that served it: "surfaceless", "device", "default"
  Backend backend = Backend::Gl;
  DeviceType device_type = DeviceType::Other;
};

// Numeric limits. "max" members bound what may be used; "min ... alignment"
// members are the smallest alignment honoured (larger is stricter). The
// defaults are what every OpenGL ES 3.1 implementation offers; an adapter
// reports its own values and a device enforces the values it was created with.
struct Limits {
  std::uint32_t max_texture_dimension_2d = 2048;
  std::uint32_t max_texture_dimension_3d = 256;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bindings_per_bind_group = 48;
  std::uint32_t max_sampled_textures_per_shader_stage = 16;
  std::uint32_t max_samplers_per_shader_stage = 16;
  std::uint32_t max_uniform_buffers_per_shader_stage = 12;
  std::uint64_t max_uniform_buffer_binding_size = 16384;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t max_vertex_buffers = 8;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint64_t max_buffer_size = std::uint64_t{1} << 28;  // OpenGL reports none; 1 GiB is offered
  std::uint32_t max_color_attachments = 4;

  // Which member of `this` goes beyond `supported`, e.g.
  // "max_texture_dimension_2d 32768 > 16384"; empty when all are within.
  [[nodiscard]] std::string first_violation(const Limits& supported) const;
  friend bool operator==(const Limits&, const Limits&) = default;
};

struct InstanceDescriptor {
  Backends backends = Backends::All;
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::None;
  // Only Mesa's software rasteriser is accepted.
  bool force_fallback_adapter = false;
};

class Device;
class Queue;

struct DeviceDescriptor {
  std::string label;
  Features required_features = Features::None;
  Limits required_limits{};
};

class Adapter {
 public:
  Adapter() = default;
  explicit operator bool() const { return state_ != nullptr; }

  [[nodiscard]] const AdapterInfo& info() const;
  [[nodiscard]] Features features() const;
  [[nodiscard]] const Limits& limits() const;

  // Creates an OpenGL ES context owned by the calling thread. Fails with
  // RequestDevice when a feature or limit is beyond the adapter's.
  [[nodiscard]] GpuResult<Device> request_device(const DeviceDescriptor& desc) const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::AdapterState> state_;
};

class Instance {
 public:
  Instance() = default;
  explicit Instance(const InstanceDescriptor& desc);
  explicit operator bool() const { return state_ != nullptr; }

  [[nodiscard]] Backends backends() const;

  // Tries EGL's surfaceless platform, then each EGL device (hardware before
  // software), then the default display, and takes the first that creates an
  // OpenGL ES 3.1 context. Fails with NoAdapter; the text gives each cause.
  [[nodiscard]] GpuResult<Adapter> request_adapter(const RequestAdapterOptions& options = {}) const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::InstanceState> state_;
};

// ---------------------------------------------------------------------------
// Textures and samplers

enum class TextureFormat : std::uint8_t { R8Unorm, Rg8Unorm, Rgba8Unorm };
enum class TextureDimension : std::uint8_t { D2, D3 };

std::string_view debug_name(TextureFormat format);
// Bytes per texel: 1, 2 or 4.
std::uint32_t bytes_per_texel(TextureFormat format);

struct Extent3d {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
  friend bool operator==(const Extent3d&, const Extent3d&) = default;
};

struct Origin3d {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
  friend bool operator==(const Origin3d&, const Origin3d&) = default;
};

struct TextureDescriptor {
  std::string label;
  Extent3d size{};
  std::uint32_t mip_level_count = 1;  // only 1 is supported
  std::uint32_t sample_count = 1;     // only 1 is supported
  TextureDimension dimension = TextureDimension::D2;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureUsage usage = TextureUsage::None;
};

struct TextureViewDescriptor {
  std::string label;
};

class TextureView;

class Texture {
 public:
  Texture() = default;
  explicit operator bool() const { return state_ != nullptr; }

  [[nodiscard]] const std::string& label() const;
  [[nodiscard]] Extent3d size() const;
  [[nodiscard]] std::uint32_t width() const { return size().width; }
  [[nodiscard]] std::uint32_t height() const { return size().height; }
  [[nodiscard]] std::uint32_t depth_or_array_layers() const { return size().depth_or_array_layers; }
  [[nodiscard]] TextureFormat format() const;
  [[nodiscard]] TextureDimension dimension() const;
  [[nodiscard]] TextureUsage usage() const;

  // The whole texture (the only view OpenGL ES needs here).
  [[nodiscard]] TextureView create_view(const TextureViewDescriptor& desc = {}) const;

  friend bool operator==(const Texture& a, const Texture& b) { return a.state_ == b.state_; }

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::TextureState> state_;
};

class TextureView {
 public:
  TextureView() = default;
  explicit operator bool() const { return texture_ != nullptr; }

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] Texture texture() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::TextureState> texture_;
  std::string label_;
};

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0F;
  float lod_max_clamp = 32.0F;
  std::uint16_t anisotropy_clamp = 1;
};

class Sampler {
 public:
  Sampler() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;
  [[nodiscard]] const SamplerDescriptor& descriptor() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::SamplerState> state_;
};

// ---------------------------------------------------------------------------
// Buffers

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  BufferUsage usage = BufferUsage::None;
};

struct BufferInitDescriptor {
  std::string label;
  std::span<const std::uint8_t> contents;
  BufferUsage usage = BufferUsage::None;
};

enum class MapMode : std::uint8_t { Read };
enum class MapState : std::uint8_t { Unmapped, Pending, Mapped };

// The outcome handed to a map callback: empty on success, else the reason.
using MapResult = std::expected<void, GpuError>;

class Buffer {
 public:
  Buffer() = default;
  explicit operator bool() const { return state_ != nullptr; }

  [[nodiscard]] const std::string& label() const;
  [[nodiscard]] std::uint64_t size() const;
  [[nodiscard]] BufferUsage usage() const;
  [[nodiscard]] MapState map_state() const;

  // Asks for a read mapping of [offset, offset + size) (size absent: to the
  // end). The callback runs exactly once, inside a later Device::poll on the
  // owner thread, once the GPU work writing the buffer is done. Requires
  // BufferUsage::MapRead, offset a multiple of 8 and size a multiple of 4.
  void map_async(MapMode mode, std::uint64_t offset, std::optional<std::uint64_t> size,
                 std::function<void(MapResult)> callback) const;

  // The mapped bytes; empty unless map_state() is Mapped.
  [[nodiscard]] std::span<const std::uint8_t> mapped_range() const;

  // Ends a mapping (or drops a pending request, whose callback then reports
  // failure at the next poll). Safe to call when not mapped.
  void unmap() const;

  friend bool operator==(const Buffer& a, const Buffer& b) { return a.state_ == b.state_; }

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::BufferState> state_;
};

// ---------------------------------------------------------------------------
// Bind groups

enum class TextureViewDimension : std::uint8_t { D2, D3 };

struct BufferBindingLayout {  // a uniform buffer
  bool has_dynamic_offset = false;  // not supported; must stay false
  std::uint64_t min_binding_size = 0;
};

struct TextureBindingLayout {  // a filterable float texture, single-sampled
  TextureViewDimension view_dimension = TextureViewDimension::D2;
  // The sampler entry this texture is sampled with; absent means the first
  // sampler entry of the layout.
  std::optional<std::uint32_t> sampler_binding;
};

struct SamplerBindingLayout {  // a filtering sampler
};

using BindingType = std::variant<BufferBindingLayout, TextureBindingLayout, SamplerBindingLayout>;

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  ShaderStages visibility = ShaderStages::None;
  BindingType type;

  static BindGroupLayoutEntry uniform(std::uint32_t binding, ShaderStages visibility) {
    return {binding, visibility, BufferBindingLayout{}};
  }
  static BindGroupLayoutEntry texture(std::uint32_t binding, ShaderStages visibility,
                                      TextureViewDimension dimension = TextureViewDimension::D2,
                                      std::optional<std::uint32_t> sampler_binding = std::nullopt) {
    return {binding, visibility, TextureBindingLayout{dimension, sampler_binding}};
  }
  static BindGroupLayoutEntry sampler(std::uint32_t binding, ShaderStages visibility) {
    return {binding, visibility, SamplerBindingLayout{}};
  }
};

struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

class BindGroupLayout {
 public:
  BindGroupLayout() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;
  // Entries sorted by binding.
  [[nodiscard]] const std::vector<BindGroupLayoutEntry>& entries() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::BindGroupLayoutState> state_;
};

struct BufferBinding {
  Buffer buffer;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // absent: to the end of the buffer
};

using BindingResource = std::variant<BufferBinding, TextureView, Sampler>;

struct BindGroupEntry {
  std::uint32_t binding = 0;
  BindingResource resource;
};

struct BindGroupDescriptor {
  std::string label;
  BindGroupLayout layout;
  std::vector<BindGroupEntry> entries;
};

class BindGroup {
 public:
  BindGroup() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::BindGroupState> state_;
};

// ---------------------------------------------------------------------------
// Shaders and pipelines

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;
};

class PipelineLayout {
 public:
  PipelineLayout() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;
  // The offset added to the bindings of group `group` in GLSL (0 for group 0).
  [[nodiscard]] std::uint32_t binding_base(std::uint32_t group) const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::PipelineLayoutState> state_;
};

struct ShaderModuleDescriptor {
  std::string label;
  std::string source;  // GLSL ES 3.10 text of both stages
};

class ShaderModule {
 public:
  ShaderModule() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;
  [[nodiscard]] const std::string& source() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::ShaderModuleState> state_;
};

enum class VertexFormat : std::uint8_t {
  Float32,
  Float32x2,
  Float32x3,
  Float32x4,
  Uint32,
  Uint32x2,
  Uint32x3,
  Uint32x4,
  Sint32,
  Sint32x2,
  Sint32x3,
  Sint32x4,
  Unorm8x4,
  Uint8x4,
};
std::uint32_t vertex_format_size(VertexFormat format);

enum class VertexStepMode : std::uint8_t { Vertex, Instance };

struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x4;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};

struct VertexBufferLayout {
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

enum class BlendFactor : std::uint8_t {
  Zero,
  One,
  Src,
  OneMinusSrc,
  SrcAlpha,
  OneMinusSrcAlpha,
  Dst,
  OneMinusDst,
  DstAlpha,
  OneMinusDstAlpha,
  SrcAlphaSaturated,
};
enum class BlendOperation : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };

struct BlendComponent {
  BlendFactor src_factor = BlendFactor::One;
  BlendFactor dst_factor = BlendFactor::Zero;
  BlendOperation operation = BlendOperation::Add;
  friend bool operator==(const BlendComponent&, const BlendComponent&) = default;
};

struct BlendState {
  BlendComponent color;
  BlendComponent alpha;

  // Source replaces destination (same as no blend state).
  static constexpr BlendState replace() { return {}; }
  // Straight-alpha over: colour src-alpha / one-minus-src-alpha; alpha one / one-minus-src-alpha.
  static constexpr BlendState straight_alpha() {
    return {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
  }
  // Premultiplied over: one / one-minus-src-alpha on both components.
  static constexpr BlendState premultiplied() {
    return {{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
  }
  // Additive colour with over alpha: colour one + one; alpha one / one-minus-src-alpha.
  static constexpr BlendState additive() {
    return {{BlendFactor::One, BlendFactor::One, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
  }
  // Accumulation: one + one on colour and alpha.
  static constexpr BlendState accumulate() {
    return {{BlendFactor::One, BlendFactor::One, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::One, BlendOperation::Add}};
  }
  friend bool operator==(const BlendState&, const BlendState&) = default;
};

struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;  // absent: replace
  ColorWrites write_mask = ColorWrites::All;
};

enum class PrimitiveTopology : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip };
enum class FrontFace : std::uint8_t { Ccw, Cw };
enum class CullMode : std::uint8_t { None, Front, Back };

struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  FrontFace front_face = FrontFace::Ccw;
  CullMode cull_mode = CullMode::None;
};

struct MultisampleState {
  std::uint32_t count = 1;        // only 1 is supported
  std::uint64_t mask = ~std::uint64_t{0};
  bool alpha_to_coverage_enabled = false;
};

struct VertexState {
  ShaderModule module;
  std::string entry_point = "vs";
  std::vector<VertexBufferLayout> buffers;
};

struct FragmentState {
  ShaderModule module;
  std::string entry_point = "fs";
  std::vector<ColorTargetState> targets;  // exactly one
};

struct RenderPipelineDescriptor {
  std::string label;
  PipelineLayout layout;
  VertexState vertex;
  PrimitiveState primitive{};
  MultisampleState multisample{};
  FragmentState fragment;
};

class RenderPipeline {
 public:
  RenderPipeline() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::RenderPipelineState> state_;
};

// ---------------------------------------------------------------------------
// Commands

struct Color {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 0.0;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class LoadOp : std::uint8_t { Clear, Load };
enum class StoreOp : std::uint8_t { Store, Discard };

struct Operations {
  LoadOp load = LoadOp::Load;
  Color clear_value{};
  StoreOp store = StoreOp::Store;

  static Operations clear(Color color) { return {LoadOp::Clear, color, StoreOp::Store}; }
  static Operations load_store() { return {}; }
};

struct RenderPassColorAttachment {
  TextureView view;
  Operations ops{};
};

struct RenderPassDescriptor {
  std::string label;
  std::vector<RenderPassColorAttachment> color_attachments;  // exactly one
};

struct TexelCopyTextureInfo {
  Texture texture;
  std::uint32_t mip_level = 0;
  Origin3d origin{};
};

struct TexelCopyBufferLayout {
  std::uint64_t offset = 0;
  std::optional<std::uint32_t> bytes_per_row;   // absent: rows are tightly packed
  std::optional<std::uint32_t> rows_per_image;  // absent: the copy height
};

struct TexelCopyBufferInfo {
  Buffer buffer;
  TexelCopyBufferLayout layout{};
};

// Buffer copies of textures need bytes_per_row to be a multiple of this.
inline constexpr std::uint32_t COPY_BYTES_PER_ROW_ALIGNMENT = 256;

// A row of `row_bytes` bytes rounded up to COPY_BYTES_PER_ROW_ALIGNMENT.
constexpr std::uint32_t padded_bytes_per_row(std::uint32_t row_bytes) {
  return (row_bytes + COPY_BYTES_PER_ROW_ALIGNMENT - 1) / COPY_BYTES_PER_ROW_ALIGNMENT * COPY_BYTES_PER_ROW_ALIGNMENT;
}

// Copies `rows` rows of `row_bytes` bytes from `padded` (one row every
// `padded_row` bytes) to `out` (one row every `row_bytes` bytes). Fails when a
// span is too short or padded_row < row_bytes.
std::expected<void, GpuError> strip_row_padding(std::span<const std::uint8_t> padded, std::uint32_t padded_row,
                                                std::uint32_t row_bytes, std::uint32_t rows,
                                                std::span<std::uint8_t> out);

class CommandEncoder;

// Records draws into one render pass; ends on end() or destruction.
class RenderPass {
 public:
  RenderPass() = default;
  RenderPass(RenderPass&& other) noexcept;
  RenderPass& operator=(RenderPass&& other) noexcept;
  RenderPass(const RenderPass&) = delete;
  RenderPass& operator=(const RenderPass&) = delete;
  ~RenderPass();

  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group);
  void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0,
                         std::optional<std::uint64_t> size = std::nullopt);
  void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1, std::uint32_t first_vertex = 0,
            std::uint32_t first_instance = 0);
  void end();

 private:
  friend class CommandEncoder;
  struct Tracking;
  std::shared_ptr<detail::EncoderState> encoder_;
  std::unique_ptr<Tracking> tracking_;
};

class CommandBuffer {
 public:
  CommandBuffer() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::CommandBufferState> state_;
};

struct CommandEncoderDescriptor {
  std::string label;
};

// Records commands. An invalid command is not recorded; the first such error
// is returned by finish().
class CommandEncoder {
 public:
  CommandEncoder() = default;
  explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::string& label() const;

  [[nodiscard]] RenderPass begin_render_pass(const RenderPassDescriptor& desc);
  void copy_texture_to_texture(const TexelCopyTextureInfo& source, const TexelCopyTextureInfo& destination,
                               Extent3d size);
  // bytes_per_row must be given and be a multiple of COPY_BYTES_PER_ROW_ALIGNMENT.
  void copy_texture_to_buffer(const TexelCopyTextureInfo& source, const TexelCopyBufferInfo& destination,
                              Extent3d size);
  void copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset, const Buffer& destination,
                             std::uint64_t destination_offset, std::uint64_t size);

  [[nodiscard]] GpuResult<CommandBuffer> finish();

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::EncoderState> state_;
};

class Queue {
 public:
  Queue() = default;
  explicit operator bool() const { return device_ != nullptr; }

  // Writes `data` at `offset`; offset and size must be multiples of 4.
  GpuResult<void> write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::uint8_t> data) const;
  // Writes texels; the first row of `data` lands on the top row of the region.
  GpuResult<void> write_texture(const TexelCopyTextureInfo& destination, std::span<const std::uint8_t> data,
                                const TexelCopyBufferLayout& layout, Extent3d size) const;
  // Runs the command buffers in order. Each can be submitted once.
  GpuResult<void> submit(std::span<const CommandBuffer> buffers) const;
  // Waits for the submitted work that draws into a 2D Rgba8Unorm texture
  // (CopySrc) and copies its texels into `out`, top row first, rows of
  // 4 * width bytes without padding: no staging buffer, no second copy.
  GpuResult<void> read_texture_into(const Texture& texture, std::span<std::uint8_t> out) const;
  GpuResult<void> submit(const CommandBuffer& buffer) const {
    return submit(std::span<const CommandBuffer>(&buffer, 1));
  }

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::DeviceState> device_;
};

enum class Maintain : std::uint8_t { Poll, Wait };

class Device {
 public:
  Device() = default;
  explicit operator bool() const { return state_ != nullptr; }

  [[nodiscard]] const std::string& label() const;
  [[nodiscard]] const Limits& limits() const;
  [[nodiscard]] Features features() const;
  [[nodiscard]] const AdapterInfo& adapter_info() const;
  [[nodiscard]] Queue queue() const;

  [[nodiscard]] GpuResult<Texture> create_texture(const TextureDescriptor& desc) const;
  [[nodiscard]] GpuResult<Sampler> create_sampler(const SamplerDescriptor& desc) const;
  [[nodiscard]] GpuResult<Buffer> create_buffer(const BufferDescriptor& desc) const;
  // A buffer already holding `contents` (its size is the contents' size).
  [[nodiscard]] GpuResult<Buffer> create_buffer_init(const BufferInitDescriptor& desc) const;
  [[nodiscard]] GpuResult<BindGroupLayout> create_bind_group_layout(const BindGroupLayoutDescriptor& desc) const;
  [[nodiscard]] GpuResult<BindGroup> create_bind_group(const BindGroupDescriptor& desc) const;
  [[nodiscard]] GpuResult<PipelineLayout> create_pipeline_layout(const PipelineLayoutDescriptor& desc) const;
  // Keeps the text; it is compiled per stage and entry point by the pipelines.
  [[nodiscard]] ShaderModule create_shader_module(const ShaderModuleDescriptor& desc) const;
  // Compiles and links the stages and checks the shader's bindings and vertex
  // inputs against the layouts. Errors carry the GL info log.
  [[nodiscard]] GpuResult<RenderPipeline> create_render_pipeline(const RenderPipelineDescriptor& desc) const;
  [[nodiscard]] CommandEncoder create_command_encoder(const CommandEncoderDescriptor& desc = {}) const;

  // Resolves buffer mappings whose GPU work is done, waiting for all submitted
  // work first with Maintain::Wait; runs their callbacks on this thread.
  GpuResult<void> poll(Maintain maintain) const;

  // Flushes and detaches the OpenGL context from the calling (owner) thread;
  // the next thread that uses the device becomes its owner.
  GpuResult<void> release_current_thread() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::DeviceState> state_;
};

// Copies a whole 2D texture (CopySrc) into memory, top row first, rows tightly
// packed: width * bytes_per_texel bytes each. Submits and waits.
GpuResult<std::vector<std::uint8_t>> read_texture(const Device& device, const Texture& texture);

}  // namespace velmora::compositor::gpu

template <>
struct fmt::formatter<velmora::compositor::gpu::GpuError> : fmt::formatter<std::string_view> {
  auto format(const velmora::compositor::gpu::GpuError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
