// Solid colour layer: straight-alpha output.
layout(binding = 0) uniform Solid {
  vec4 color;  // straight alpha
  vec4 linear_part;
  vec4 trans_opacity;
  vec4 grade_adj0;
  vec4 grade_adj1;
  vec4 grade_adj2;
} s;

#ifdef VELMORA_VERTEX
void vs() {
  vec2 c = velmora_corner(gl_VertexID);
  gl_Position = velmora_clip(c, s.linear_part, s.trans_opacity.xy);
}
#endif

#ifdef VELMORA_FRAGMENT
layout(location = 0) out vec4 o_color;
void fs() {
  o_color = vec4(velmora_grade(s.color.rgb, s.grade_adj0, s.grade_adj1, s.grade_adj2), s.color.a * s.trans_opacity.z);
}
#endif
