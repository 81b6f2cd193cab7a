// Glow, last pass: the blurred bright parts (binding 1) times the intensity
// (params[0].y) added onto the image (binding 0); coverage grows as the union
// of both, and colour stays within it.
layout(binding = 0) uniform sampler2D base_tex;
layout(binding = 1) uniform sampler2D glow_tex;
layout(binding = 3) uniform EffectUniforms {
  vec4 texel_size;
  vec4 params[4];
  uvec4 seed;
  vec4 frame;
} u;

void fs() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 base = texelFetch(base_tex, p, 0);
  vec4 glow = texelFetch(glow_tex, p, 0) * max(u.params[0].y, 0.0);
  float a = base.a + min(glow.a, 1.0) * (1.0 - base.a);
  o_color = vec4(min(base.rgb + glow.rgb, vec3(a)), a);
}
