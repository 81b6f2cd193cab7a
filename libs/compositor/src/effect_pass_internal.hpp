#pragma once
// Pieces shared by the pass sources: shader texts, uniform upload and the
// one-quad render pass every pass records.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor::shaders {
// Embedded effect fragments (shaders/fx_*.glsl), bindings included.
std::string_view fx_sharpen_source();
std::string_view fx_glitch_source();
std::string_view fx_chromatic_aberration_source();
std::string_view fx_grain_source();
std::string_view fx_glow_bright_source();
std::string_view fx_glow_add_source();
std::string_view fx_zoom_blur_source();
std::string_view fx_mirror_source();
}  // namespace velmora::compositor::shaders

namespace velmora::compositor::detail {

// The shared vertex stage followed by `fragment` (the text of the fragment
// stage: its bindings and `void fs()`), guarded per stage. The fragment stage
// reads `v_uv` and writes `o_color`.
std::string fullscreen_shader(std::string_view fragment);

// Fragment texts, one per registry pipeline.
std::string_view passthrough_fragment();
std::string_view blur_fragment(bool horizontal);
std::string_view vignette_fragment();
std::string_view pixelate_fragment();
std::string_view color_overlay_fragment();
std::string_view duotone_fragment();
std::string_view sharpen_fragment();
std::string_view glitch_fragment();
std::string_view chromatic_aberration_fragment();
std::string_view grain_fragment();
std::string_view glow_bright_fragment();
std::string_view glow_add_fragment();
std::string_view zoom_blur_fragment();
std::string_view mirror_fragment();
std::string_view blit_fragment();
std::string_view crossfade_fragment();
std::string_view wipe_fragment();
std::string_view dip_fragment();
std::string_view slide_fragment();
std::string canvas_grade_fragment();  // the colour-grade library, then the pass
std::string_view lut_fragment();
std::string_view blend_fragment();
std::string_view accumulate_fragment();
std::string_view silhouette_fragment();
std::string_view offset_blit_fragment();
std::string_view harden_fragment();

template <typename T>
std::span<const std::uint8_t> bytes_of(const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)};
}

// A uniform buffer already holding `contents`.
gpu::GpuResult<gpu::Buffer> uniform_buffer(const gpu::Device& device, std::string label,
                                           std::span<const std::uint8_t> contents);

// Begins pass `label` on `target` with `ops`, draws the six vertices of the
// full-target quad with `pipeline` and bind group 0, and ends the pass.
void fullscreen_pass(gpu::CommandEncoder& encoder, std::string label, const gpu::TextureView& target,
                     const gpu::Operations& ops, const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group);

inline gpu::Operations clear_transparent() { return gpu::Operations::clear({0.0, 0.0, 0.0, 0.0}); }
// The target of a full-screen pass whose pipeline replaces every pixel: what
// was there is never seen, so it is neither cleared nor blended with. The
// bytes equal a premultiplied draw over a transparent target (source plus
// nothing) without the clear and the read of the target on every pixel.
inline gpu::Operations overwritten() { return gpu::Operations::load_store(); }

}  // namespace velmora::compositor::detail
