// GLSL of the shared full-screen vertex stage, the effect passes and the plain
// blit.

#include <string>
#include <string_view>

#include "effect_pass_internal.hpp"

namespace velmora::compositor::detail {

namespace {

constexpr std::string_view kVertexStage = R"(
#ifdef VELMORA_VERTEX
out vec2 v_uv;
void vs() {
  const vec2 positions[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                    vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
  const vec2 uvs[6] = vec2[6](vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(0.0, 0.0),
                              vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(1.0, 0.0));
  gl_Position = vec4(positions[gl_VertexID], 0.0, 1.0);
  v_uv = uvs[gl_VertexID];
}
#endif
)";

// Bindings of the effect layout as the effect shaders name them.
#define VELMORA_EFFECT_BINDINGS                        \
  "layout(binding = 0) uniform sampler2D input_tex;\n" \
  "layout(binding = 2) uniform EffectUniforms {\n"     \
  "  vec4 texel_size;\n"                               \
  "  vec4 params[4];\n"                                \
  "} u;\n"

constexpr std::string_view kPassthrough = VELMORA_EFFECT_BINDINGS R"(
void fs() { o_color = texture(input_tex, v_uv); }
)";

// A box blur along one axis (VELMORA_BLUR_STEP, one texel): 2n + 1 equal taps,
// n at most 16, one texel apart or params[0].y texels when that is positive
// (the glow spreads its taps to reach further).
constexpr std::string_view kBlur = R"(
void fs() {
  float r = max(u.params[0].x, 0.0);
  if (!(r > 0.0)) {
    o_color = texture(input_tex, v_uv);
    return;
  }
  int n = int(min(floor(r), 16.0));
  vec2 step = u.params[0].y > 0.0 ? u.params[0].y * VELMORA_BLUR_STEP : VELMORA_BLUR_STEP;
  vec4 sum = vec4(0.0);
  for (int i = -n; i <= n; ++i) sum += texture(input_tex, v_uv + float(i) * step);
  o_color = sum / float(2 * n + 1);
}
)";

constexpr std::string_view kEffectBindings = VELMORA_EFFECT_BINDINGS;

constexpr std::string_view kVignette = VELMORA_EFFECT_BINDINGS R"(
void fs() {
  float a = clamp(u.params[0].x, 0.0, 1.0);
  float d = length(v_uv - vec2(0.5)) * 1.41421356;
  float factor = 1.0 - a * smoothstep(0.35, 1.0, d);
  vec4 s = texture(input_tex, v_uv);
  o_color = vec4(s.rgb * factor, s.a);
}
)";

// Every pixel of a cell shows the sample at the cell's centre.
constexpr std::string_view kPixelate = VELMORA_EFFECT_BINDINGS R"(
void fs() {
  float cell = max(u.params[0].x, 1.0);
  vec2 size = vec2(1.0 / u.texel_size.x, 1.0 / u.texel_size.y);
  vec2 p = floor(v_uv * size / cell) * cell + cell / 2.0;
  o_color = texture(input_tex, p / size);
}
)";

// params[0]: overlay colour; params[1]: offset (x, y in uv) and amount (z).
constexpr std::string_view kColorOverlay = VELMORA_EFFECT_BINDINGS R"(
void fs() {
  vec4 overlay = u.params[0];
  vec4 s = texture(input_tex, v_uv - u.params[1].xy);
  if (s.a <= 1e-5) {
    o_color = vec4(0.0);
    return;
  }
  vec3 straight = s.rgb / s.a;
  float t = clamp(u.params[1].z * overlay.a, 0.0, 1.0);
  o_color = vec4(mix(straight, overlay.rgb, t) * s.a, s.a);
}
)";

// params[0]: shadow colour; params[1]: highlight colour; params[2].x: intensity.
constexpr std::string_view kDuotone = VELMORA_EFFECT_BINDINGS R"(
void fs() {
  vec4 s = texture(input_tex, v_uv);
  if (s.a <= 1e-5) {
    o_color = vec4(0.0);
    return;
  }
  vec3 straight = s.rgb / s.a;
  float l = dot(straight, vec3(0.299, 0.587, 0.114));
  vec3 duo = mix(u.params[0].rgb, u.params[1].rgb, clamp(l, 0.0, 1.0));
  float intensity = clamp(u.params[2].x, 0.0, 1.0);
  o_color = vec4(mix(straight, duo, intensity) * s.a, s.a);
}
)";

#undef VELMORA_EFFECT_BINDINGS

// Blits go between canvas-sized targets, so the texel under the fragment is
// the one to copy: fetching it skips the filter a sampler would run.
constexpr std::string_view kBlit = R"(
layout(binding = 0) uniform sampler2D tex;
void fs() { o_color = texelFetch(tex, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace

std::string fullscreen_shader(std::string_view fragment) {
  std::string source(kVertexStage);
  source += "#ifdef VELMORA_FRAGMENT\nin vec2 v_uv;\nlayout(location = 0) out vec4 o_color;\n";
  source += fragment;
  source += "\n#endif\n";
  return source;
}

std::string_view passthrough_fragment() { return kPassthrough; }
std::string_view blur_fragment(bool horizontal) {
  static const std::string h =
      std::string(kEffectBindings) + "#define VELMORA_BLUR_STEP vec2(u.texel_size.x, 0.0)\n" + std::string(kBlur);
  static const std::string v =
      std::string(kEffectBindings) + "#define VELMORA_BLUR_STEP vec2(0.0, u.texel_size.y)\n" + std::string(kBlur);
  return horizontal ? h : v;
}
std::string_view vignette_fragment() { return kVignette; }
std::string_view pixelate_fragment() { return kPixelate; }
std::string_view color_overlay_fragment() { return kColorOverlay; }
std::string_view duotone_fragment() { return kDuotone; }
std::string_view blit_fragment() { return kBlit; }
std::string_view sharpen_fragment() { return shaders::fx_sharpen_source(); }
std::string_view glitch_fragment() { return shaders::fx_glitch_source(); }
std::string_view chromatic_aberration_fragment() { return shaders::fx_chromatic_aberration_source(); }
std::string_view grain_fragment() { return shaders::fx_grain_source(); }
std::string_view glow_bright_fragment() { return shaders::fx_glow_bright_source(); }
std::string_view glow_add_fragment() { return shaders::fx_glow_add_source(); }
std::string_view zoom_blur_fragment() { return shaders::fx_zoom_blur_source(); }
std::string_view mirror_fragment() { return shaders::fx_mirror_source(); }

}  // namespace velmora::compositor::detail
