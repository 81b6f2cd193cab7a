// Bitmap layer (premultiplied texture) without mask or chroma key:
// premultiplied output.
layout(binding = 0) uniform sampler2D tex;

layout(binding = 2) uniform Placement {
  vec4 linear_part;
  vec4 trans_opacity;
  vec4 uv_rect;
  vec4 grade_adj0;
  vec4 grade_adj1;
  vec4 grade_adj2;
} p;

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
#ifndef VELMORA_GRADED
  // Premultiplied texels times the opacity: nothing to un-premultiply.
  o_color = texture(tex, v_uv) * max(p.trans_opacity.z, 0.0);
#else
  vec4 s = texture(tex, v_uv);
  float a = s.a * p.trans_opacity.z;
  if (a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  vec3 c = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  c = velmora_grade(c, p.grade_adj0, p.grade_adj1, p.grade_adj2);
  c = velmora_sharpen_texture(c, tex, v_uv, p.grade_adj2.z);
  c = velmora_vignette(c, v_quad, p.grade_adj2.w);
  o_color = vec4(c * a, a);
#endif
}
#endif
