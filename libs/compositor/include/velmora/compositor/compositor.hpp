#pragma once
// The layer compositor: seven layer pipelines over one GPU context, layer
// uploads, the glyph atlas and LUT caches, and frame compositing with
// readback into a FrameSink.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "velmora/compositor/error.hpp"
#include "velmora/compositor/frame_sink.hpp"
#include "velmora/compositor/glyph_atlas.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/gpu_context.hpp"
#include "velmora/compositor/layers.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {

// Most LUT textures kept between frames.
inline constexpr std::size_t kLutCacheCapacity = 32;

// The canvas of one frame.
struct Canvas {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Rgba8 background{0, 0, 0, 255};
};

// The canvas texture for one canvas size; frames are read back from it
// straight into the sink.
struct TargetCache {
  gpu::Texture texture;  // "velmora.canvas"
  gpu::TextureView view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A cube LUT as a 3D texture.
struct LutTexture {
  gpu::Texture texture;  // "velmora.lut3d", size^3 RGBA8
  gpu::TextureView view;
  std::uint32_t size = 0;
  std::array<float, 3> domain_min{};
  std::array<float, 3> domain_max{};
};

class Compositor;

// The passes beyond drawing layer quads, which the frame runs between the
// offscreen targets and the canvas: effect chains, grade, LUT, blits, blend
// composite, layer styles, motion blur and transitions. Frame compositing
// decides which of them a layer needs and in which order; an implementation
// records each pass into the frame's encoder. Views returned are the target
// holding the pass's output.
class FramePasses {
 public:
  FramePasses() = default;
  FramePasses(const FramePasses&) = delete;
  FramePasses& operator=(const FramePasses&) = delete;
  virtual ~FramePasses() = default;

  // Whether the effect is skipped everywhere (no pass, no copy).
  [[nodiscard]] virtual bool effect_is_noop(const PassInstance& effect) const = 0;

  // Makes the three offscreen targets the canvas size, building new ones
  // only when the size changed.
  virtual gpu::GpuResult<void> ensure_pool(const gpu::Device& device, std::uint32_t width, std::uint32_t height) = 0;
  // Target A, B or C by index 0, 1, 2.
  [[nodiscard]] virtual const PoolTarget& pool_target(std::size_t index) const = 0;

  virtual gpu::GpuResult<gpu::TextureView> run_effect_chain(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                            const gpu::TextureView& input,
                                                            std::span<const PassInstance> effects, std::uint32_t width,
                                                            std::uint32_t height, const EffectFrame& frame) = 0;
  virtual gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                          const gpu::TextureView& source,
                                                          const gpu::TextureView& destination,
                                                          const ColorGrade& grade) = 0;
  virtual gpu::GpuResult<gpu::TextureView> run_lut_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                        const gpu::TextureView& source,
                                                        const gpu::TextureView& destination, const LutTexture& lut,
                                                        float strength) = 0;
  virtual gpu::GpuResult<void> blit_replace(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                            const gpu::TextureView& source, const gpu::TextureView& destination) = 0;
  virtual gpu::GpuResult<void> blit_premultiplied_to_canvas(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                            const gpu::TextureView& source,
                                                            const gpu::TextureView& canvas) = 0;
  virtual gpu::GpuResult<void> run_blend_composite(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                   const gpu::TextureView& canvas_snapshot,
                                                   const gpu::TextureView& layer, const gpu::TextureView& canvas,
                                                   std::uint8_t mode) = 0;
  // Shadow then glow, under the layer, onto the canvas. `slot` is the pool
  // index of `content`.
  virtual gpu::GpuResult<void> composite_layer_styles(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                      const gpu::TextureView& content, std::size_t slot,
                                                      const gpu::TextureView& canvas,
                                                      const std::optional<StyleShadow>& shadow,
                                                      const std::optional<StyleGlow>& glow, std::uint32_t width,
                                                      std::uint32_t height) = 0;
  virtual gpu::GpuResult<void> composite_layer_outline(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                       const gpu::TextureView& content, std::size_t slot,
                                                       const gpu::TextureView& canvas, const StyleOutline& outline,
                                                       std::uint32_t width, std::uint32_t height) = 0;
  virtual gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                   const gpu::TextureView& outgoing, const gpu::TextureView& incoming,
                                                   const gpu::TextureView& destination, std::string_view kind,
                                                   float progress, std::uint32_t width, std::uint32_t height) = 0;
  // Leaves the average of the layer drawn at each of its motion-blur samples
  // in target A. Layers are built with the compositor's build_layer.
  virtual std::expected<void, CompositorError> accumulate_motion_blur_samples(const Compositor& compositor,
                                                                              const gpu::GpuContext& ctx,
                                                                              gpu::CommandEncoder& encoder,
                                                                              std::uint32_t width, std::uint32_t height,
                                                                              const CompositeLayer& layer) = 0;
};

class Compositor {
 public:
  // Builds the seven layer pipelines, their layouts and the shared sampler,
  // and the offscreen passes (OffscreenPasses). Fails only when the GPU layer
  // refuses an object.
  static std::expected<Compositor, CompositorError> create(const gpu::GpuContext& ctx);

  // Replaces the offscreen passes; a null pointer keeps the current ones.
  void install_passes(std::unique_ptr<FramePasses> passes) {
    if (passes) passes_ = std::move(passes);
  }
  [[nodiscard]] FramePasses& passes() const { return *passes_; }

  // Uploads one layer's content and packs its uniforms, ready to draw on a
  // canvas of width x height. Only the glyph atlas cache changes.
  [[nodiscard]] std::expected<LayerGpu, CompositorError> build_layer(const gpu::GpuContext& ctx, std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     const CompositeLayer& layer) const;

  // Records the draw of a built layer into an open render pass.
  void draw_layer(gpu::RenderPass& pass, const LayerGpu& layer) const;

  // Composites the layers bottom to top over the background, waits for the
  // GPU and hands the pixels to the sink (called once, on success only).
  std::expected<void, CompositorError> render_compositor_layers_into(const gpu::GpuContext& ctx, const Canvas& canvas,
                                                                     std::span<const CompositorLayer> layers,
                                                                     FrameSink& sink);

  // The pipeline of a layer kind; `graded` picks the variant that runs the
  // colour grade (labelled like the plain one plus ".graded").
  [[nodiscard]] const gpu::RenderPipeline& pipeline(PipelineKind kind, bool graded = false) const {
    return (graded ? graded_pipelines_ : pipelines_)[static_cast<std::size_t>(kind)];
  }
  [[nodiscard]] const gpu::BindGroupLayout& bind_group_layout(PipelineKind kind) const {
    return layouts_[static_cast<std::size_t>(kind)];
  }
  // The pipeline of shape layers of one shape kind (SdfKind), made on first
  // use; labelled "velmora.sdf.<kind>" (plus ".graded").
  [[nodiscard]] gpu::GpuResult<gpu::RenderPipeline> shape_pipeline(const gpu::Device& device, std::uint32_t shape_kind,
                                                                   bool graded) const;
  // The pipeline of YuvFx or RgbaFx layers with one mask kind (or none), made
  // on first use; labelled "velmora.yuv_fx.<kind>" / "velmora.rgba_fx.<kind>"
  // ("none" without a mask, plus ".graded").
  [[nodiscard]] gpu::GpuResult<gpu::RenderPipeline> fx_pipeline(const gpu::Device& device, PipelineKind kind,
                                                                std::optional<std::uint32_t> mask_kind,
                                                                bool graded) const;
  [[nodiscard]] const gpu::Sampler& sampler() const { return sampler_; }
  [[nodiscard]] const std::optional<TargetCache>& target_cache() const { return target_; }
  [[nodiscard]] std::size_t lut_cache_len() const { return luts_.size(); }
  [[nodiscard]] const LutTexture* cached_lut(const std::string& key) const;
  [[nodiscard]] std::size_t glyph_atlas_cache_len() const { return atlases_.size(); }
  // Bitmap uploads kept for the next frame: those the latest frame drew.
  [[nodiscard]] std::size_t rgba_upload_cache_len() const { return uploads_.size(); }
  // Opaque bitmaps covering the canvas, kept drawn at their placement.
  [[nodiscard]] std::size_t placed_bitmap_cache_len() const { return placed_.size(); }
  [[nodiscard]] const CachedAtlas* cached_atlas(std::uint64_t key) const;

 private:
  Compositor() = default;

  // The texture of a bitmap layer's image: uploaded (premultiplied, shrunk
  // to the device limit) or, when the same image was drawn in the previous or
  // this frame, the upload made then.
  struct RgbaTexture {
    gpu::Texture texture;
    gpu::TextureView view;
    std::uint32_t width = 0;  // of the upload, smaller than the image's beyond the device limit
    std::uint32_t height = 0;
    bool opaque = false;
  };
  [[nodiscard]] std::expected<RgbaTexture, CompositorError> rgba_texture(
      const gpu::GpuContext& ctx, const std::shared_ptr<const core::RgbaImage>& image, std::size_t byte_count) const;

  [[nodiscard]] std::expected<const CachedAtlas*, CompositorError> atlas_for(
      const gpu::GpuContext& ctx, std::uint64_t key, const std::vector<core::RgbaImage>& bitmaps) const;

  std::optional<TargetCache> target_;
  std::array<gpu::RenderPipeline, kPipelineCount> pipelines_;
  std::array<gpu::RenderPipeline, kPipelineCount> graded_pipelines_;
  // By shape kind, plain then graded; filled on first use.
  mutable std::array<std::array<gpu::RenderPipeline, 6>, 2> shape_pipelines_;
  // [YuvFx, RgbaFx][graded][mask kind 0-5, 6 without a mask]
  mutable std::array<std::array<std::array<gpu::RenderPipeline, 7>, 2>, 2> fx_pipelines_;
  std::array<gpu::BindGroupLayout, kPipelineCount> layouts_;
  gpu::Sampler sampler_;
  // Offscreen pool and pass pipelines; never null.
  std::unique_ptr<FramePasses> passes_;
  std::unordered_map<std::string, LutTexture> luts_;
  // Filled while the rest of the compositor is only read; one thread only.
  mutable std::unordered_map<std::uint64_t, CachedAtlas> atlases_;
  struct CachedUpload {
    std::weak_ptr<const core::RgbaImage> image;  // expired: another image may have its address
    gpu::Texture texture;
    gpu::TextureView view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool opaque = false;
    std::uint64_t frame = 0;  // the latest frame that drew it
  };
  mutable std::unordered_map<const core::RgbaImage*, CachedUpload> uploads_;
  // By image, while the frames keep drawing it at one placement on one canvas
  // size; the texture has the canvas size.
  struct CachedPlacement {
    PlacedBitmap placed;
    gpu::Texture texture;
    std::uint64_t frame = 0;  // the latest frame that drew it
  };
  std::unordered_map<const core::RgbaImage*, CachedPlacement> placed_;
  std::uint64_t frame_ = 0;
};

// The layout of every layer pipeline: group 0 only, entries "vs" and "fs",
// one Rgba8Unorm target with `blend`, triangle list, no culling.
gpu::GpuResult<gpu::RenderPipeline> build_instanced_pipeline(const gpu::Device& device, const std::string& label,
                                                             const gpu::BindGroupLayout& layout,
                                                             const gpu::ShaderModule& module,
                                                             const gpu::BlendState& blend,
                                                             std::vector<gpu::VertexBufferLayout> buffers);

// One uploaded plane of a video frame.
struct PlaneTexture {
  gpu::Texture texture;
  gpu::TextureView view;
};

// Uploads one CPU plane of width x height texels of `format`, read with the
// plane's stride as bytes per row; the texture is labelled `label`.
std::expected<PlaneTexture, CompositorError> upload_plane(const gpu::Device& device, const gpu::Queue& queue,
                                                          const std::string& label, gpu::TextureFormat format,
                                                          std::uint32_t width, std::uint32_t height,
                                                          const FramePlane& plane);

// The planes of an 8-bit NV12 ("y", "uv") or I420 ("y", "u", "v") frame.
std::expected<std::vector<PlaneTexture>, CompositorError> upload_cpu_planes(const gpu::Device& device,
                                                                            const gpu::Queue& queue,
                                                                            const VideoFrame& frame);

}  // namespace velmora::compositor
