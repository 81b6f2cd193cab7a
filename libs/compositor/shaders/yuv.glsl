// Video layer without mask or chroma key: straight-alpha output.
#ifdef VELMORA_VERTEX
out vec2 v_uv;
out vec2 v_quad;
void vs() {
  vec2 c = velmora_corner(gl_VertexID);
  gl_Position = velmora_clip(c, p.linear_part, p.trans_opacity.xy);
  v_uv = mix(p.uv_rect.xy, p.uv_rect.zw, c + 0.5);
  v_quad = c + 0.5;
}
#endif

#ifdef VELMORA_FRAGMENT
in vec2 v_uv;
in vec2 v_quad;
layout(location = 0) out vec4 o_color;
void fs() {
  vec3 c = velmora_yuv_sample(v_uv);
  c = velmora_grade(c, p.grade_adj0, p.grade_adj1, p.grade_adj2);
  c = velmora_yuv_sharpen(c, v_uv);
  c = velmora_vignette(c, v_quad, p.grade_adj2.w);
  o_color = vec4(c, p.trans_opacity.z);
}
#endif
