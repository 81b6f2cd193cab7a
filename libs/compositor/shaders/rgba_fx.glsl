// Bitmap layer with mask and/or chroma key: premultiplied output.
layout(binding = 0) uniform sampler2D tex;

layout(binding = 2) uniform Placement {
  vec4 linear_part;
  vec4 trans_opacity;
  vec4 uv_rect;
  vec4 grade_adj0;
  vec4 grade_adj1;
  vec4 grade_adj2;
} p;

layout(binding = 3) uniform Effects {
  vec4 mask;           // kind, feather, invert, enabled
  vec4 chroma;         // key r, g, b, enabled
  vec4 chroma_params;  // strength, shadow
  vec4 half_size;      // quad half-extents px, mask rotation, mask roundness
  vec4 mask_geo;       // mask centre, mask size (fractions of the layer)
} fx;

#ifdef VELMORA_VERTEX
out vec2 v_uv;
out vec2 v_quad;
out vec2 v_local;
void vs() {
  vec2 c = velmora_corner(gl_VertexID);
  gl_Position = velmora_clip(c, p.linear_part, p.trans_opacity.xy);
  v_uv = mix(p.uv_rect.xy, p.uv_rect.zw, c + 0.5);
  v_quad = c + 0.5;
  v_local = c * 2.0 * fx.half_size.xy;
}
#endif

#ifdef VELMORA_FRAGMENT
in vec2 v_uv;
in vec2 v_quad;
in vec2 v_local;
layout(location = 0) out vec4 o_color;

void fs() {
  vec4 s = texture(tex, v_uv);
  if (fx.chroma.w > 0.5) {
    vec3 straight = s.a > 1e-4 ? s.rgb / s.a : vec3(0.0);
    s = s * velmora_chroma_keep(straight, fx.chroma.rgb, fx.chroma_params.x, fx.chroma_params.y);
  }
  if (s.a > 0.0) {
    vec3 graded = velmora_grade(s.rgb / s.a, p.grade_adj0, p.grade_adj1, p.grade_adj2);
    graded = velmora_sharpen_texture(graded, tex, v_uv, p.grade_adj2.z);
    graded = velmora_vignette(graded, v_quad, p.grade_adj2.w);
    s = vec4(graded * s.a, s.a);
  }
#ifndef VELMORA_NO_MASK
  if (fx.mask.w > 0.5) {
    s = s * velmora_mask_alpha(v_local, fx.half_size.xy, fx.mask.x, fx.mask.y, fx.mask.z, fx.mask_geo,
                               fx.half_size.z, fx.half_size.w);
  }
#endif
  o_color = s * p.trans_opacity.z;
}
#endif
