// Glyph layer: one instance per glyph, sampled from the premultiplied atlas;
// premultiplied output.
layout(binding = 0) uniform sampler2D atlas;

layout(binding = 2) uniform Globals {
  vec4 grade_adj0;
  vec4 grade_adj1;
  vec4 grade_adj2;
  vec4 canvas;  // width px, height px, layer opacity
} g;

#ifdef VELMORA_VERTEX
layout(location = 0) in vec4 center_size;
layout(location = 1) in vec4 rot_opacity;
layout(location = 2) in vec4 uv_rect;
out vec2 v_uv;
out float v_opacity;
void vs() {
  vec2 c = velmora_corner(gl_VertexID);
  vec2 local = vec2(c.x * center_size.z, c.y * center_size.w);
  float cr = cos(rot_opacity.x);
  float sr = sin(rot_opacity.x);
  vec2 rotated = vec2(cr * local.x - sr * local.y, sr * local.x + cr * local.y);
  vec2 pos = center_size.xy + rotated;
  gl_Position = vec4(2.0 * pos.x / g.canvas.x - 1.0, 1.0 - 2.0 * pos.y / g.canvas.y, 0.0, 1.0);
  v_uv = mix(uv_rect.xy, uv_rect.zw, c + 0.5);
  v_opacity = rot_opacity.y * g.canvas.z;
}
#endif

#ifdef VELMORA_FRAGMENT
in vec2 v_uv;
in float v_opacity;
layout(location = 0) out vec4 o_color;
void fs() {
  vec4 s = texture(atlas, v_uv);
  float a = s.a * v_opacity;
  if (a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  vec3 c = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
  c = velmora_grade(c, g.grade_adj0, g.grade_adj1, g.grade_adj2);
  c = velmora_sharpen_texture(c, atlas, v_uv, g.grade_adj2.z);
  o_color = vec4(c * a, a);
}
#endif
