#pragma once
// Layer styles drawn from a layer's silhouette: drop shadow and glow under the
// layer, an outline ring around it, and the geometry of the background plate.
//
// The layer's content is already in one of the pool's targets, slot s
// (premultiplied). The passes build the silhouette in target (s + 1) mod 3 and
// blur through target (s + 2) mod 3, so the content is never overwritten, and
// finish on the destination (the canvas). Order for one layer: background
// plate, shadow, glow, the layer itself, outline.

#include <array>
#include <cstdint>
#include <optional>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/layers.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {

// Red in the lowest byte.
[[nodiscard]] constexpr std::uint32_t pack_rgba(const Rgba8& c) {
  return std::uint32_t{c[0]} | (std::uint32_t{c[1]} << 8) | (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[3]} << 24);
}

// Binding 2 of "velmora.style_silhouette", std140, 32 bytes:
//   vec4 rgba;  // colour bytes / 255, straight
//   float gain; float pad0; float pad1; float pad2;
struct SilhouetteUniforms {
  std::array<float, 4> rgba{};
  float gain = 0.0F;
  std::array<float, 3> pad{};
};
static_assert(sizeof(SilhouetteUniforms) == 32);

// Binding 2 of "velmora.offset_blit", std140, 16 bytes:
//   vec2 offset_uv; vec2 pad;
struct OffsetUniforms {
  std::array<float, 2> offset_uv{};
  std::array<float, 2> pad{};
};
static_assert(sizeof(OffsetUniforms) == 16);

// Binding 3 of "velmora.style_harden", std140, 16 bytes:
//   vec4 rgba;  // colour bytes / 255, straight
struct HardenUniforms {
  std::array<float, 4> rgba{};
};
static_assert(sizeof(HardenUniforms) == 16);

// The passes of a style blur of length L: L clamped to 0..48 (NaN counts as
// 0); none below 0.5; otherwise n = ceil(L / 16) (1..3) iterations of radius
// L / n, each a horizontal and a vertical box-blur pass.
struct StyleBlurPlan {
  std::uint32_t iterations = 0;
  float radius = 0.0F;
  friend bool operator==(const StyleBlurPlan&, const StyleBlurPlan&) = default;
};
[[nodiscard]] StyleBlurPlan style_blur_plan(float length);

// A premultiplied tinted copy of the source's alpha in `target` (all of it
// overwritten): a = min(colour alpha * source alpha * max(gain, 0), 1), colour
// rgb * a. Uniforms "velmora.style.silhouette.uniforms", bind group
// "velmora.style.silhouette.bg", pass "velmora.style.silhouette.pass".
gpu::GpuResult<void> run_silhouette(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                    const PassRegistry& registry, const gpu::TextureView& source,
                                    const gpu::TextureView& target, std::uint32_t rgba, float gain);

// Blurs `silhouette` in place through `scratch` following style_blur_plan.
gpu::GpuResult<void> run_style_blur(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                    const PassRegistry& registry, const gpu::TextureView& silhouette,
                                    const gpu::TextureView& scratch, float length, std::uint32_t width,
                                    std::uint32_t height);

// Draws onto `destination` the present ones of the shadow (the silhouette in
// the shadow colour, blurred by its blur, shifted by its offset with the
// uncovered band left transparent, composited over) and the glow (the
// silhouette in the glow colour with gain = intensity, blurred by its radius,
// added: colour one + one, alpha over), in that order. `content` is the view
// of pool target `slot`; width and height are the pool's.
gpu::GpuResult<void> composite_layer_styles(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                            const PassRegistry& registry, const OffscreenPool& pool,
                                            const gpu::TextureView& content, std::size_t slot,
                                            const gpu::TextureView& destination,
                                            const std::optional<StyleShadow>& shadow,
                                            const std::optional<StyleGlow>& glow, std::uint32_t width,
                                            std::uint32_t height);

// Draws onto `destination` a ring in the outline colour around the content's
// coverage (never over it): the silhouette blurred by the width and hardened
// by smoothstep(0.02, 0.35, alpha). Nothing at all when the colour's alpha is 0
// or the width is not above 0.
gpu::GpuResult<void> composite_layer_outline(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                             const PassRegistry& registry, const OffscreenPool& pool,
                                             const gpu::TextureView& content, std::size_t slot,
                                             const gpu::TextureView& destination, const StyleOutline& outline,
                                             std::uint32_t width, std::uint32_t height);

// The rounded box the compositor draws under a layer of size `layer_size` for
// its background style: a rounded rectangle filled with the style's colour,
// half-extents (size + 2 * padding) / 2, corner radius min(radius, half-extent
// x, half-extent y), on a quad of size + 2 * padding + 4 pixels per axis (room
// for the edge's anti-aliasing) at the layer's centre, rotation and opacity.
// Nothing when the colour's alpha is 0.
struct BackgroundBox {
  std::array<float, 2> half_extents{};
  float corner_radius = 0.0F;
  std::array<float, 2> quad_size{};
  Rgba8 fill{};
  friend bool operator==(const BackgroundBox&, const BackgroundBox&) = default;
};
[[nodiscard]] std::optional<BackgroundBox> background_box(const StyleBackground& style,
                                                          const std::array<float, 2>& layer_size);

}  // namespace velmora::compositor
