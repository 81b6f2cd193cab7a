#pragma once
// Text layers made drawable: a still text becomes one bitmap; a text playing
// a per-character animation becomes one image per cluster with one glyph
// instance each, moved, scaled, turned and faded on its own, plus the still
// background box as a backdrop beneath them.
//
// The caller adds the layer's look (effects, LUT, mask, chroma, grade,
// styles, blend mode) to what these return.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "velmora/compositor/layers.hpp"
#include "velmora/core/image.hpp"
#include "velmora/render/error.hpp"
#include "velmora/render/scene.hpp"
#include "velmora/text/shaped_text.hpp"
#include "velmora/text/style.hpp"
#include "velmora/text/text_renderer.hpp"

namespace velmora::render::text_anim {

// One cluster's motion: offset in text px (before the layer's content scale),
// scale about the point of its baseline under its centre, rotation in radians
// added to the layer's, and an opacity factor.
struct ClusterDelta {
  Vec2 offset;
  float scale = 1.0F;
  float rotation = 0.0F;
  float opacity = 1.0F;
  friend bool operator==(const ClusterDelta&, const ClusterDelta&) = default;
};

// The delta of cluster `index` at position x = index / cluster count in the text.
ClusterDelta sample_cluster(const TextAnimation& animation, std::size_t index, float x);

// One delta per cluster, in order.
std::vector<ClusterDelta> cluster_deltas(std::span<const text::ClusterBox> clusters, const TextAnimation& animation);

// Glyph instances of the clusters laid out in canvas axes from the block's
// top-left corner `top_left` at `content_scale`, each turned about its own
// centre. Clusters without ink get no instance but keep their index; clusters
// and deltas pair up to the shorter list.
std::vector<compositor::GlyphInstance> place_clusters(std::span<const text::ClusterBox> clusters,
                                                      std::span<const ClusterDelta> deltas, Vec2 top_left,
                                                      Vec2 content_scale, float layer_rotation, float layer_opacity);

// Identifies the glyph images of a text painted with a style: texts whose
// clusters look the same share one atlas. Background, vertical alignment and
// minimum padding do not change the glyphs and are left out.
std::uint64_t atlas_key(std::string_view text, const text::TextStyle& style);

namespace detail {
// SipHash with keys (k0, k1) and the given compression and finalisation
// rounds; the atlas key uses SipHash-1-3 with both keys 0.
std::uint64_t siphash(std::span<const std::uint8_t> bytes, std::uint64_t k0, std::uint64_t k1, int c_rounds,
                      int d_rounds);
}  // namespace detail

}  // namespace velmora::render::text_anim

namespace velmora::render::realize {

// A whole text painted into one image.
struct TextBitmap {
  core::RgbaImage image;
  compositor::LayerPlacement placement;
  UvRect uv_rect;
  friend bool operator==(const TextBitmap&, const TextBitmap&) = default;
};

// The still background box under animated glyphs.
struct TextBackdrop {
  core::RgbaImage image;
  compositor::LayerPlacement placement;  // turns about its own centre like a glyph
  friend bool operator==(const TextBackdrop&, const TextBackdrop&) = default;
};

// An animated text: the cluster images (a glyph index is a position in
// `bitmaps`), their instances, and the block's own placement (rotation 0 and
// opacity 1: both live in the instances).
struct TextGlyphs {
  std::vector<core::RgbaImage> bitmaps;
  std::vector<compositor::GlyphInstance> instances;
  std::optional<TextBackdrop> backdrop;
  std::uint64_t atlas_key = 0;
  compositor::LayerPlacement placement;
  friend bool operator==(const TextGlyphs&, const TextGlyphs&) = default;
};

using TextContent = std::variant<TextBitmap, TextGlyphs>;

// The factors on a text's natural size: the layer's size in ContentScale mode, else (1, 1).
Vec2 content_scale(const SceneLayer& layer);

// Where a text block drawn at `drawn` size is centred: the layer's quad
// centre, then shifted without rotation by the text's alignment so that a
// left-aligned text starts at the left edge of an `alignment_box`-sized box
// centred on the layer's position.
Vec2 text_block_center(const SceneLayer& layer, Vec2 drawn, std::uint8_t align, std::uint8_t align_v,
                       Vec2 alignment_box);

// A top-level text layer: a bitmap without animation, glyphs with one, or
// nothing when the text has no pixels.
std::optional<TextContent> realize_text_layer(text::TextRenderer& renderer, const SceneLayer& layer,
                                              std::string_view text, const text::TextStyle& style,
                                              const std::optional<TextAnimation>& animation, Vec2 alignment_box);

// A text on the side of a transition: always the whole text as one bitmap;
// a text without pixels fails the frame ("unsupported: empty text layer").
std::expected<TextBitmap, RenderError> realize_text_bitmap(text::TextRenderer& renderer, const SceneLayer& layer,
                                                           std::string_view text, const text::TextStyle& style,
                                                           Vec2 alignment_box);

}  // namespace velmora::render::realize
