// Bindings of the effect layout. `seed.x` is the pass's noise seed (the clip
// and frame it draws); `frame` places the layer: its centre in canvas pixels
// (xy) and the cosine and sine of its rotation (zw).
layout(binding = 0) uniform sampler2D input_tex;
layout(binding = 2) uniform EffectUniforms {
  vec4 texel_size;
  vec4 params[4];
  uvec4 seed;
  vec4 frame;
} u;

// The input texel at `p`, clamped to the edge. Effect targets are canvas
// sized, so gl_FragCoord names the texel under the fragment (row 0 on top).
vec4 velmora_texel(ivec2 p) {
  ivec2 last = textureSize(input_tex, 0) - ivec2(1);
  return texelFetch(input_tex, clamp(p, ivec2(0), last), 0);
}

// The layer's centre in uv.
vec2 velmora_frame_center() { return u.frame.xy * u.texel_size.xy; }
