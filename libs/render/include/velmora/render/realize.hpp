#pragma once
// A scene layer made drawable: the content it shows this frame (a decoded
// frame, a key into the renderer's caches, a rasterised bitmap, a solid or a
// shape, glyphs, a canvas pass, or two realised transition sides) with its
// look converted into the compositor's records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmora/compositor/layers.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/video_frame.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/render/scene.hpp"
#include "velmora/render/text_layer.hpp"
#include "velmora/shapes/path.hpp"
#include "velmora/shapes/sdf_params.hpp"

namespace velmora::render::realize {

// The log target of frame timings.
inline constexpr const char* kLogTarget = "velmora_render::render::realize";

// A frame whose realisation and compositing take longer than this is logged at info level.
inline constexpr double kSlowFrameMs = 150.0;

// How a drawn item looks, converted from its scene layer.
struct Look {
  std::vector<ResolvedPass> effects;
  compositor::LayerPlacement placement;
  UvRect uv_rect;
  std::optional<compositor::LayerMask> mask;
  std::optional<compositor::LayerChromaKey> chroma_key;
  std::optional<ResolvedStyles> styles;
  std::optional<ColorGrade> grade;
  std::uint8_t blend_mode = 0;
  std::optional<LayerLut> lut;  // only for a table the renderer holds
};

struct Realized;

namespace item {
struct Transition {
  std::string kind;
  float progress = 0.0F;
  std::unique_ptr<Realized> outgoing;
  std::unique_ptr<Realized> incoming;
};
struct Adjustment {
  std::vector<ResolvedPass> effects;
  std::optional<ColorGrade> grade;
  std::optional<LayerLut> lut;
};
struct Frame {
  std::shared_ptr<const core::VideoFrame> frame;
};
struct Still {
  models::MediaId media;  // key into the still cache
};
struct Sticker {
  std::string id;  // key into the sticker cache
  std::size_t index = 0;
};
struct Lottie {
  std::string path;  // key into the Lottie cache
  std::size_t index = 0;
};
struct Bitmap {
  std::shared_ptr<const core::RgbaImage> image;
};
struct Solid {
  Rgba color;
};
struct Shape {
  shapes::SdfParams sdf;
  Vec2 half_extents;  // px
  Rgba fill;
  bool stroke_present = false;
  Rgba stroke_color;
  float stroke_width = 0.0F;  // px
};
struct Glyphs {
  std::shared_ptr<const std::vector<core::RgbaImage>> bitmaps;
  std::vector<compositor::GlyphInstance> instances;
  std::uint64_t atlas_key = 0;
  // The still background box, drawn under the glyphs at its own placement.
  struct Base {
    std::shared_ptr<const core::RgbaImage> image;
    compositor::LayerPlacement placement;
  };
  std::optional<Base> base;
};
}  // namespace item

struct Realized {
  using Content = std::variant<item::Transition, item::Adjustment, item::Frame, item::Still, item::Sticker,
                               item::Lottie, item::Bitmap, item::Solid, item::Shape, item::Glyphs>;

  Content content;
  Look look;                    // unused by transitions and adjustments
  std::size_t scene_layer = 0;  // the scene layer it came from
};

// ---- look conversion, shared by top-level layers and transition sides ----

// Size components below 0.001 (and NaN) become 0.001.
compositor::LayerMask convert_mask(const LayerMask& mask);
// Key colour bytes become 0..1.
compositor::LayerChromaKey convert_chroma(const LayerChroma& chroma);
compositor::ColorGrade convert_grade(const ColorGrade& grade);
compositor::Rgba8 convert_color(Rgba color);

// The look of `layer` drawn at `drawn` size: effects, placement about the
// layer's quad centre, uv rect, mask, chroma key, styles, grade and blend
// mode. The LUT reference is left to the caller.
Look look_of(const SceneLayer& layer, Vec2 drawn);

// The size a layer's quad is drawn at before its content is known: its size in
// Pixels mode, else the canvas.
Vec2 drawn_size(const SceneLayer& layer, float canvas_width, float canvas_height);

// Half-extents of a shape drawn at `drawn` that leave `margin` on every side;
// never negative, NaN gives 0.
Vec2 shape_half_extents(Vec2 drawn, float margin);

// A shape drawn at `drawn`; the placement keeps the full size, the margin
// leaving room for the stroke and edge smoothing.
item::Shape shape_item(const LayerSource::Shape& shape, Vec2 drawn);

// A path rasterised at its reference scale, drawn at the image size times the
// layer's content scale about the layer's quad centre. Nothing when the
// raster has a zero side.
// What a path layer paints: a fill only when its colour is visible.
shapes::path::PathPaint path_paint(const LayerSource::Path& path);

struct PathBitmap {
  std::shared_ptr<const core::RgbaImage> image;
  compositor::LayerPlacement placement;
};
std::optional<PathBitmap> rasterize_path(shapes::path::PathRaster& raster, const SceneLayer& layer,
                                         const LayerSource::Path& path);

}  // namespace velmora::render::realize
