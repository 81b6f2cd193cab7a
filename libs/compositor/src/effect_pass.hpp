#pragma once
// Full-screen passes between the offscreen targets: the registry that builds
// every pass pipeline once, a layer's effect chain, and the decisions about
// which catalogue effects run at all.
//
// Every pass draws six vertices of one full-target quad (no vertex buffers):
// clip positions (-1, -1), (1, -1), (-1, 1), (-1, 1), (1, -1), (1, 1) with
// texture coordinates (0, 1), (1, 1), (0, 0), (0, 0), (1, 1), (1, 0), so uv
// (0, 0) is the target's top-left corner and v grows downwards. Offscreen
// targets hold premultiplied RGBA.
//
// Passes are only recorded into the caller's command encoder; they run when
// the caller submits it. Uniform buffers and bind groups are made per pass and
// live as long as the recorded commands need them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/layers.hpp"
#include "velmora/compositor/offscreen.hpp"

namespace velmora::compositor {

// Whether an effect id has no pass: true for ids outside the catalogue, which
// leave the image unchanged; false for the twelve catalogue effects.
[[nodiscard]] bool effect_coverage(std::string_view effect_id);

// Whether the effect would leave the image unchanged, so that it costs no pass:
// a blur of radius <= 0, a vignette, sharpen, glitch, chromatic aberration,
// grain or zoom blur of amount <= 0, a pixelate cell <= 1, a glow of intensity
// <= 0 or threshold >= 1, a colour overlay or duotone without its amount (or
// with it <= 0), a mirror without its mode, a missing parameter, and every id
// without a pass. NaN values count as no-ops too.
[[nodiscard]] bool effect_is_noop(std::string_view effect_id, std::span<const float> params);

// Binding 2 of the effect layout, std140, 112 bytes:
//   vec4 texel_size;  // (1 / max(width, 1), 1 / max(height, 1), 0, 0)
//   vec4 params[4];   // up to sixteen parameters in order, missing ones 0
//   uvec4 seed;       // (noise seed, 0, 0, 0)
//   vec4 frame;       // (centre x px, centre y px, cos rotation, sin rotation)
struct EffectUniforms {
  std::array<float, 4> texel_size{};
  std::array<float, 16> params{};
  std::array<std::uint32_t, 4> seed{};
  std::array<float, 4> frame{};

  // Parameters beyond the sixteenth are dropped. Without a frame, the
  // canvas's own.
  static EffectUniforms make(std::uint32_t width, std::uint32_t height, std::span<const float> params,
                             std::uint32_t seed = 0, std::optional<EffectFrame> frame = std::nullopt);
};
static_assert(sizeof(EffectUniforms) == 112);

// Every pass pipeline, built once per compositor on its device. Pipelines
// share the bind-group layouts below; each has its own shader module and
// pipeline layout labelled like the pipeline.
struct PassRegistry {
  gpu::Sampler sampler;  // "velmora.effect.sampler": clamp to edge, linear, nearest mips

  // Bind-group layouts (fragment stage only).
  gpu::BindGroupLayout effect_bgl;           // 0 texture, 1 sampler, 2 uniform
  gpu::BindGroupLayout transition_bgl;       // 0 texture, 1 texture, 2 sampler, 3 uniform
  gpu::BindGroupLayout blit_bgl;             // 0 texture, 1 sampler
  gpu::BindGroupLayout lut_bgl;              // 0 texture, 1 sampler, 2 3D texture, 3 sampler, 4 uniform
  gpu::BindGroupLayout blend_bgl;            // as transition
  gpu::BindGroupLayout offset_blit_bgl;      // as effect
  gpu::BindGroupLayout accumulate_blit_bgl;  // as effect
  gpu::BindGroupLayout harden_bgl;           // as transition

  // Pipelines, each drawing into one Rgba8Unorm target.
  gpu::RenderPipeline passthrough;       // effect layout, replace
  gpu::RenderPipeline blur_h;            // effect, replace
  gpu::RenderPipeline blur_v;            // effect, replace
  gpu::RenderPipeline vignette;          // effect, replace
  gpu::RenderPipeline pixelate;          // effect, replace
  gpu::RenderPipeline color_overlay;     // effect, replace
  gpu::RenderPipeline duotone;           // effect, replace
  gpu::RenderPipeline sharpen;           // effect, replace
  gpu::RenderPipeline glitch;            // effect, replace
  gpu::RenderPipeline chromatic_aberration;  // effect, replace
  gpu::RenderPipeline grain;             // effect, replace
  gpu::RenderPipeline glow_bright;       // effect, replace
  gpu::RenderPipeline glow_add;          // transition layout, replace: image plus glow
  gpu::RenderPipeline zoom_blur;         // effect, replace
  gpu::RenderPipeline mirror;            // effect, replace
  gpu::RenderPipeline crossfade;         // transition, replace
  gpu::RenderPipeline wipe;              // transition, replace
  gpu::RenderPipeline dip;               // transition, replace
  gpu::RenderPipeline slide;             // transition, replace
  gpu::RenderPipeline canvas_grade;      // effect, replace
  gpu::RenderPipeline lut;               // lut, replace
  gpu::RenderPipeline blit;              // blit, premultiplied
  gpu::RenderPipeline blit_replace;      // blit, replace
  gpu::RenderPipeline blend_composite;   // blend, replace (the shader composites)
  gpu::RenderPipeline style_silhouette;  // effect, replace
  gpu::RenderPipeline offset_blit;       // offset_blit, premultiplied
  gpu::RenderPipeline additive_blit;     // blit, colour one + one, alpha over
  gpu::RenderPipeline accumulate_blit;   // accumulate_blit, one + one everywhere
  gpu::RenderPipeline style_harden;      // harden, premultiplied

  static gpu::GpuResult<PassRegistry> create(const gpu::Device& device);

  // "gaussian_blur" -> blur_h (the chain adds blur_v), "glow" -> glow_bright
  // (the chain adds the blur and glow_add), every other catalogue effect -> its
  // own; any other id -> passthrough.
  [[nodiscard]] const gpu::RenderPipeline& effect_pipeline(std::string_view effect_id) const;
};

// Into an open render pass: the pipeline, bind group 0, the instance buffer as
// vertex buffer 0 when given; six vertices, `instance_count` instances (one
// without an instance buffer).
void draw_layer_to_offscreen(gpu::RenderPass& pass, const gpu::RenderPipeline& pipeline,
                             const gpu::BindGroup& bind_group, const gpu::Buffer* instance_buffer,
                             std::uint32_t instance_count);

// One effect pass: uniforms "velmora.effect.uniforms" (EffectUniforms), bind
// group "velmora.effect.bg", render pass "velmora.effect.pass" overwriting all
// of `destination` (detail::overwritten), six vertices with `pipeline`.
gpu::GpuResult<void> draw_effect_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                      const PassRegistry& registry, const gpu::RenderPipeline& pipeline,
                                      const gpu::TextureView& source, const gpu::TextureView& destination,
                                      std::uint32_t width, std::uint32_t height, std::span<const float> params,
                                      std::uint32_t seed = 0, std::optional<EffectFrame> frame = std::nullopt);

// The blur of a glow on a canvas `height` texels high: a box of radius
// max(1, height / 72) texels, drawn with `taps` (at most 8) taps a side
// `spacing` texels apart, so the glow keeps its size at every resolution
// while costing at most 17 taps per axis.
struct GlowBlur {
  float taps = 1.0F;
  float spacing = 1.0F;
};
[[nodiscard]] GlowBlur glow_blur(std::uint32_t height);

// Runs the effects that are not no-ops, in order, between the pool's targets
// starting from `input` (normally target A) and returns the view holding the
// result: `input` itself when every effect is a no-op. Successive effects
// alternate A -> B -> A ...; a blur runs horizontally into B (A when the image
// is in B) and vertically into C, after which effects alternate C -> A -> C.
// A glow keeps the image where it is: its bright parts go to the next target
// X, blur through the last one Y back into X, and image plus glow land in Y,
// from where the chain alternates on. No pass samples the target it draws into.
// `frame` places the image for the effects that work about its centre.
gpu::GpuResult<gpu::TextureView> run_effect_chain(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                  const PassRegistry& registry, const OffscreenPool& pool,
                                                  const gpu::TextureView& input, std::span<const PassInstance> effects,
                                                  std::uint32_t width, std::uint32_t height, const EffectFrame& frame);

}  // namespace velmora::compositor
