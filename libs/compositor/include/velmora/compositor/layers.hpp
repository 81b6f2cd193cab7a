#pragma once
// What a frame hands the compositor: composite layers with their content,
// placement and looks, the frame's ordered layer list, and the GPU resources
// one layer becomes before it is drawn.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "velmora/compositor/error.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/lut.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/pixel.hpp"
#include "velmora/core/time.hpp"
#include "velmora/core/video_frame.hpp"
#include "velmora/shapes/sdf_params.hpp"

namespace velmora::compositor {

// Straight RGBA, one byte per channel.
using Rgba8 = std::array<std::uint8_t, 4>;

// Video frames and signed-distance shapes are the core's and the shapes
// library's records, used as they are.
using core::ColorMatrix;
using core::FramePlane;
using core::GpuSurfaceHandle;
using core::VideoFrame;
using core::VisibleRect;
using shapes::SdfParams;

// ---------------------------------------------------------------------------
// Layer records

// Where a layer's quad sits: centre (canvas px, origin top left, +y down),
// size (px), rotation (radians, clockwise on screen), opacity (0..1).
struct LayerPlacement {
  float center_x = 0.0F;
  float center_y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
  float rotation = 0.0F;
  float opacity = 1.0F;
  friend bool operator==(const LayerPlacement&, const LayerPlacement&) = default;
};

// One glyph of a glyph layer.
struct GlyphInstance {
  float center_x = 0.0F;
  float center_y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
  std::uint32_t glyph_index = 0;  // into the layer's glyph bitmap list
  float rotation = 0.0F;          // radians, clockwise
  float opacity = 1.0F;
  friend bool operator==(const GlyphInstance&, const GlyphInstance&) = default;
};

// A 3D LUT attached to a layer or an adjustment.
struct LutRef {
  std::string key;  // identifies the table; the renderer uses the file's path
  std::shared_ptr<const CubeLut> lut;
  float strength = 0.0F;
  friend bool operator==(const LutRef&, const LutRef&) = default;
};

// The eleven grade values, in this order.
struct ColorGrade {
  float brightness = 0.0F;
  float contrast = 0.0F;
  float saturation = 0.0F;
  float exposure = 0.0F;
  float temperature = 0.0F;
  float tint = 0.0F;
  float hue = 0.0F;
  float highlights = 0.0F;
  float shadows = 0.0F;
  float sharpness = 0.0F;
  float vignette = 0.0F;

  [[nodiscard]] bool any_nonzero() const;
  friend bool operator==(const ColorGrade&, const ColorGrade&) = default;
};

struct LayerColorGrade {
  std::uint32_t enabled = 0;  // 1: the grade runs
  ColorGrade values;
  friend bool operator==(const LayerColorGrade&, const LayerColorGrade&) = default;
};

// Mask kinds: 0 linear, 1 mirror, 2 circle, 3 rectangle, 4 heart, 5 star.
struct LayerMask {
  std::uint32_t kind = 0;
  float feather = 0.0F;
  bool invert = false;
  float center_x = 0.0F;  // fractions of the layer size
  float center_y = 0.0F;
  float size_x = 1.0F;
  float size_y = 1.0F;
  float rotation = 0.0F;  // radians
  float roundness = 0.0F;
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

struct LayerChromaKey {
  float r = 0.0F;  // key colour, 0..1
  float g = 1.0F;
  float b = 0.0F;
  float strength = 0.0F;
  float shadow = 0.0F;
  friend bool operator==(const LayerChromaKey&, const LayerChromaKey&) = default;
};

// Layer styles in canvas pixels; colours are straight RGBA.
struct StyleShadow {
  float offset_x = 0.0F;  // positive moves right
  float offset_y = 0.0F;  // positive moves down
  Rgba8 color{0, 0, 0, 255};
  float blur = 0.0F;
  friend bool operator==(const StyleShadow&, const StyleShadow&) = default;
};
struct StyleGlow {
  Rgba8 color{255, 255, 255, 255};
  float radius = 0.0F;
  float intensity = 1.0F;  // gain on the layer's alpha
  friend bool operator==(const StyleGlow&, const StyleGlow&) = default;
};
struct StyleOutline {
  Rgba8 color{0, 0, 0, 255};
  float width = 0.0F;
  friend bool operator==(const StyleOutline&, const StyleOutline&) = default;
};
struct StyleBackground {
  Rgba8 color{0, 0, 0, 255};
  float padding = 0.0F;
  float radius = 0.0F;
  friend bool operator==(const StyleBackground&, const StyleBackground&) = default;
};

// One effect of a layer as the compositor runs it: catalogue id and its
// parameters flattened in catalogue order. `seed` keys the noise of grain and
// glitch; the renderer derives it from the clip and the frame so that a frame
// renders the same every time.
struct PassInstance {
  std::string effect_id;
  std::vector<float> params;
  std::uint32_t seed = 0;
  friend bool operator==(const PassInstance&, const PassInstance&) = default;
};

// Where the image an effect chain works on sits on the canvas, for the effects
// that work about its centre and axes (mirror, zoom blur, chromatic
// aberration): a layer's centre in canvas pixels and its rotation (radians,
// clockwise on screen); the canvas centre, unrotated, for adjustments.
struct EffectFrame {
  float center_x = 0.0F;
  float center_y = 0.0F;
  float rotation = 0.0F;

  static EffectFrame canvas(std::uint32_t width, std::uint32_t height) {
    return {static_cast<float>(width) / 2.0F, static_cast<float>(height) / 2.0F, 0.0F};
  }
  static EffectFrame of(const LayerPlacement& placement) {
    return {placement.center_x, placement.center_y, placement.rotation};
  }
  friend bool operator==(const EffectFrame&, const EffectFrame&) = default;
};

// ---------------------------------------------------------------------------
// Content

namespace content {
struct Yuv {
  std::shared_ptr<const VideoFrame> frame;
};
// The compositor keeps an image's upload from one frame to the next while the
// same image object comes back: an image is not changed once handed over (a
// new picture is a new image).
struct Rgba {
  std::shared_ptr<const core::RgbaImage> image;  // straight alpha
};
struct SolidColor {
  compositor::Rgba8 color{};
};
struct SdfStroke {
  compositor::Rgba8 color{};
  float width = 0.0F;  // px
};
struct SdfShape {
  SdfParams params;
  float half_width = 0.0F;  // shape half-extents, px
  float half_height = 0.0F;
  compositor::Rgba8 fill{};
  std::optional<SdfStroke> stroke;
};
struct Glyphs {
  std::shared_ptr<const std::vector<core::RgbaImage>> bitmaps;  // straight alpha
  std::vector<GlyphInstance> instances;
  std::uint64_t atlas_key = 0;  // identifies the bitmap list
};
}  // namespace content

// The tag is the variant index: 0 Yuv, 1 Rgba, 2 SolidColor, 3 SdfShape, 4 Glyphs.
using LayerContent = std::variant<content::Yuv, content::Rgba, content::SolidColor, content::SdfShape, content::Glyphs>;

struct CompositeLayer {
  std::vector<LayerPlacement> motion_blur_samples;  // empty: no motion blur
  std::optional<LayerMask> mask;
  std::optional<LayerChromaKey> chroma_key;
  LayerColorGrade grade;
  std::optional<StyleShadow> shadow;
  std::optional<StyleGlow> glow;
  std::optional<StyleOutline> outline;
  std::optional<StyleBackground> background;
  LayerContent content;
  std::vector<PassInstance> effects;
  LayerPlacement placement;
  std::array<float, 4> uv_rect{0.0F, 0.0F, 1.0F, 1.0F};  // u0, v0, u1, v1
  std::optional<LutRef> lut;  // strength > 0 when present
  std::uint8_t blend_mode = 0;  // 0: normal source-over

  // Stores the grade; enabled only when present with a non-zero value.
  CompositeLayer& with_color_grade(const std::optional<ColorGrade>& values);
  // Keeps the LUT only when present, holding a table, with strength > 0.
  CompositeLayer& with_lut(std::optional<LutRef> lut_ref);
  CompositeLayer& with_blur_passes(std::vector<LayerPlacement> samples);
};

// ---------------------------------------------------------------------------
// The frame's layer list. Payloads refer to layers the caller owns for the
// duration of the compositor call.

namespace compositor_layer {
struct Layer {
  std::reference_wrapper<const CompositeLayer> layer;
};
struct Adjustment {
  std::optional<ColorGrade> grade;
  std::vector<PassInstance> effects;
  std::optional<LutRef> lut;
};
struct Transition {
  std::reference_wrapper<const CompositeLayer> outgoing;
  std::reference_wrapper<const CompositeLayer> incoming;
  std::string kind;
  float progress = 0.0F;
};
}  // namespace compositor_layer

using CompositorLayer =
    std::variant<compositor_layer::Layer, compositor_layer::Adjustment, compositor_layer::Transition>;

// ---------------------------------------------------------------------------
// GPU form of one layer

// The seven layer pipelines, by index.
enum class PipelineKind : std::uint8_t { Yuv = 0, YuvFx = 1, Rgba = 2, RgbaFx = 3, Solid = 4, Sdf = 5, Glyphs = 6 };
inline constexpr std::size_t kPipelineCount = 7;

struct InstanceDraw {
  gpu::Buffer buffer;
  std::uint32_t count = 0;
};

// What build_layer made for one draw. Holding it keeps every texture and
// buffer of the layer alive.
// An opaque bitmap drawn at its own size, unrotated, unscaled, at whole
// pixels and at full opacity: drawing it writes exactly its texels, so a
// texture copy onto the canvas gives the same pixels without running a shader
// over every one of them.
struct PixelCopy {
  gpu::Texture texture;
  std::int64_t left = 0;  // canvas pixel of the texture's top-left texel
  std::int64_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The copy that stands for the ungraded draw of `layer`, when it is an opaque
// bitmap of `texture_width` x `texture_height` texels placed as PixelCopy
// describes, without mask or chroma key.
std::optional<PixelCopy> pixel_copy_of(const CompositeLayer& layer, bool opaque, const gpu::Texture& texture,
                                       std::uint32_t texture_width, std::uint32_t texture_height);

// An opaque bitmap whose unrotated quad covers the whole canvas at full
// opacity, unmasked and ungraded: every canvas pixel gets an opaque texel, so
// once the layer is drawn into a texture of the canvas size, copying that
// texture gives the same pixels for as long as image and placement stay.
struct PlacedBitmap {
  std::weak_ptr<const core::RgbaImage> image;
  LayerPlacement placement;
  std::array<float, 4> uv_rect{};
};

// The PlacedBitmap of the ungraded draw of `layer` on a `width` x `height`
// canvas, when `opaque` says its texels are and it covers the canvas.
std::optional<PlacedBitmap> placed_bitmap_of(const CompositeLayer& layer, bool opaque, std::uint32_t width,
                                             std::uint32_t height);

struct LayerGpu {
  PipelineKind pipeline = PipelineKind::Solid;
  bool graded = false;  // the pipeline variant that grades
  gpu::RenderPipeline render_pipeline;  // the variant the layer is drawn with
  gpu::BindGroup bind_group;
  std::vector<gpu::Buffer> uniforms;
  std::vector<gpu::Texture> textures;
  std::optional<InstanceDraw> instances;  // glyph layers only
  std::optional<PixelCopy> copy;          // unmasked opaque bitmaps drawn texel for pixel
  std::optional<PlacedBitmap> placed;     // opaque bitmaps covering the canvas otherwise
};

// ---------------------------------------------------------------------------
// Uniform packing (each member a vec4 of f32)

using Vec4 = std::array<float, 4>;

struct PlacementAffine {
  Vec4 linear{};         // m00, m10, m01, m11
  Vec4 trans_opacity{};  // clip translation x, y; opacity; 0
};

// Maps the quad corners (+-0.5) to clip space for a canvas of width x height,
// rotated by the placement's rotation plus extra_rotation (clockwise).
PlacementAffine placement_affine(std::uint32_t width, std::uint32_t height, const LayerPlacement& placement,
                                 float extra_rotation);

// grade_adj0..2. `require_nonzero`: textured layers pack only a grade with a
// non-zero value; solid, shape and glyph layers pack whenever it is enabled.
std::array<Vec4, 3> pack_grade(const LayerColorGrade& grade, bool require_nonzero = true);

// The Effects record of the fx pipelines: mask, chroma, chroma_params, half, mask_geo.
std::array<Vec4, 5> pack_effects(const CompositeLayer& layer);

// Serialises vec4 members into the bytes of a std140 uniform block.
std::vector<std::uint8_t> uniform_bytes(std::span<const Vec4> members);

// The premultiplied pixels an RGBA bitmap is uploaded with, and their size:
// the image as is when it fits in max_dimension on both sides, else shrunk
// with a Lanczos-3 filter so that it does.
struct RgbaUpload {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool opaque = false;  // every alpha is 255
};
std::expected<RgbaUpload, CompositorError> rgba_upload_pixels(std::uint32_t max_dimension, const core::RgbaImage& image,
                                                              std::size_t byte_count);

}  // namespace velmora::compositor
