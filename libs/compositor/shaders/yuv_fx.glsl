// Video layer with mask and/or chroma key: straight-alpha output.
layout(binding = 5) uniform Effects {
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
  vec3 c = velmora_yuv_sample(v_uv);
  float alpha = p.trans_opacity.z;
  // The key targets the source footage, before any grading.
  if (fx.chroma.w > 0.5) alpha *= velmora_chroma_keep(c, fx.chroma.rgb, fx.chroma_params.x, fx.chroma_params.y);
  c = velmora_grade(c, p.grade_adj0, p.grade_adj1, p.grade_adj2);
  c = velmora_yuv_sharpen(c, v_uv);
  c = velmora_vignette(c, v_quad, p.grade_adj2.w);
#ifndef VELMORA_NO_MASK
  if (fx.mask.w > 0.5) {
    alpha *= velmora_mask_alpha(v_local, fx.half_size.xy, fx.mask.x, fx.mask.y, fx.mask.z, fx.mask_geo,
                                fx.half_size.z, fx.half_size.w);
  }
#endif
  o_color = vec4(c, alpha);
}
#endif
