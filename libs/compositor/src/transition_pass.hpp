#pragma once
// The two-layer transition pass: outgoing and incoming images, already drawn
// into offscreen targets, mixed into a third.

#include <array>
#include <cstdint>
#include <string_view>

#include "effect_pass.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// How a transition id of the catalogue is drawn. A wipe is named after the
// side the incoming image enters from: "wipe_left" reveals it from the left
// edge while the cut moves right.
enum class TransitionKind : std::uint8_t {
  Crossfade,
  DipToBlack,
  DipToWhite,
  WipeLeft,
  WipeRight,
  WipeUp,
  WipeDown,
  Slide,
};

// Exact, case-sensitive match of the catalogue ids; any other id (a project
// file may hold one) is drawn as a crossfade.
[[nodiscard]] TransitionKind transition_kind(std::string_view id);

// Binding 3 of the transition layout, std140, 32 bytes:
//   vec4 texel_size;  // (1 / max(width, 1), 1 / max(height, 1), 0, 0)
//   vec4 params;      // (progress, p1, p2, p3)
// p1..p3 by kind: a dip's colour (red, green, blue, opaque); a wipe's edge
// coefficients (a, b, c), where the cut sits at a * u + b * v + c = progress
// and the incoming image shows on the side below it; 0 otherwise.
struct TransitionUniforms {
  std::array<float, 4> texel_size{};
  std::array<float, 4> params{};

  // A NaN progress is stored as 0 (the outgoing image), so the shader never
  // mixes with NaN.
  static TransitionUniforms make(TransitionKind kind, float progress, std::uint32_t width, std::uint32_t height);
};
static_assert(sizeof(TransitionUniforms) == 32);

// Crossfade -> "velmora.crossfade", the dips -> "velmora.dip", the four wipes
// -> "velmora.wipe", Slide -> "velmora.slide".
[[nodiscard]] const gpu::RenderPipeline& transition_pipeline(const PassRegistry& registry, TransitionKind kind);

// With t = clamp(progress, 0, 1), a the outgoing and b the incoming sample
// (premultiplied):
// - crossfade writes mix(a, b, t);
// - a dip writes mix(a, C, 2t) over the first half and mix(C, b, 2t - 1) over
//   the second, C opaque black or white, so the midpoint is C alone;
// - a wipe writes b on the entry side of a hard cut that has crossed the
//   fraction t of the frame (for "wipe_left": where uv.x <= t), a elsewhere;
// - slide writes b shifted right by (1 - t) of the width where it covers the
//   frame (uv.x >= 1 - t) and a elsewhere: the incoming image moves in from
//   the right over the outgoing one, which stays still.
// Uniforms "velmora.transition.uniforms", bind group "velmora.transition.bg",
// pass "velmora.transition.pass" overwriting all of `destination`.
gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                         const PassRegistry& registry, const gpu::TextureView& outgoing,
                                         const gpu::TextureView& incoming, const gpu::TextureView& destination,
                                         std::string_view kind, float progress, std::uint32_t width,
                                         std::uint32_t height);

}  // namespace velmora::compositor
