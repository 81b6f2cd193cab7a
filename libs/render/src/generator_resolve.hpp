#pragma once
// Generated clip content (text, solid colours, shapes, stickers, Lottie files,
// effect, filter and adjustment layers) sampled at one tick and turned into a
// scene layer. Model lengths are reference px of a 1080-high canvas and
// become canvas px through ref = canvas height / 1080.

#include <cstdint>
#include <optional>
#include <vector>

#include "velmora/models/generator.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::resolve {

// What clip resolution has already worked out for the clip: its placement,
// its look, the canvas and the time.
struct GeneratorContext {
  Vec2 position;            // canvas px
  Vec2 anchor{0.5F, 0.5F};  // fractions of the quad
  UvRect uv_rect;
  std::optional<ColorGrade> grade;
  float rotation = 0.0F;  // radians
  float opacity = 1.0F;
  float canvas_width = 1920.0F;
  float canvas_height = 1080.0F;
  float scale_x = 1.0F;  // the transform's scale
  float scale_y = 1.0F;
  double time_seconds = 0.0;  // clip-relative
  std::optional<LayerLut> lut;
  std::int64_t tick = 0;  // clip-relative; parameters are sampled here
  std::vector<ResolvedPass> effects;
};

// The layer a generator draws, or nothing when it draws nothing (blank text,
// unknown sticker, empty shape, a pass layer without anything to apply). The
// caller sets `clip`, styles, blend mode and text animation.
std::optional<SceneLayer> resolve_generator(const models::Generator& generator, const GeneratorContext& ctx);

// The layer of a shape generator: a plain rectangle becomes a Solid, a free
// path a Path rasterised later, anything else a signed-distance Shape.
std::optional<SceneLayer> resolve_shape(const models::Generator::Shape& shape, const GeneratorContext& ctx);

// The text renderer's style filled from a model text style sampled at `tick`,
// sizes in canvas px (quarter-pixel font size and spacings).
text::TextStyle resolve_text_style(const models::TextStyle& style, float canvas_width, float ref, std::int64_t tick);

}  // namespace velmora::render::resolve
