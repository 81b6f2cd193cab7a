// Signed-distance shape layer, stroke over fill: straight-alpha output.
layout(binding = 0) uniform Sdf {
  vec4 fill;          // straight alpha; alpha 0: stroke only
  vec4 stroke_color;  // straight alpha
  vec4 linear_part;
  vec4 trans_opacity;  // w: stroke width px
  vec4 geo;            // shape half-extents px, kind, corner radius px
  vec4 star;           // points, inner fraction, quad half-extents px
  vec4 grade_adj0;
  vec4 grade_adj1;
  vec4 grade_adj2;
} s;

#ifdef VELMORA_VERTEX
out vec2 v_local;
void vs() {
  vec2 c = velmora_corner(gl_VertexID);
  gl_Position = velmora_clip(c, s.linear_part, s.trans_opacity.xy);
  v_local = c * 2.0 * s.star.zw;
}
#endif

#ifdef VELMORA_FRAGMENT
in vec2 v_local;
layout(location = 0) out vec4 o_color;

float shape_cov(float d) { return clamp(0.5 - d / 2.0, 0.0, 1.0); }

void fs() {
  vec2 half_size = s.geo.xy;
  float radius = clamp(s.geo.w, 0.0, min(half_size.x, half_size.y));
  // One module per shape kind (VELMORA_SDF_KIND, 0 when not defined): the
  // other kinds' distance functions would otherwise run on every pixel too.
  float d;
#ifndef VELMORA_SDF_KIND
#define VELMORA_SDF_KIND 0
#endif
#if VELMORA_SDF_KIND == 1
  d = velmora_sd_ellipse(v_local, half_size);
#elif VELMORA_SDF_KIND == 2
  d = velmora_sd_star(v_local, s.star.x, s.star.y, half_size, radius);
#elif VELMORA_SDF_KIND == 3
  d = velmora_sd_capsule(v_local, half_size);
#elif VELMORA_SDF_KIND == 4
  d = velmora_sd_arrow(v_local, half_size);
#elif VELMORA_SDF_KIND == 5
  d = velmora_sd_heart(v_local, half_size);
#else
  d = velmora_sd_round_box(v_local, half_size, radius);
#endif
  float fill_cov = shape_cov(d) * s.fill.a;
  float sw = s.trans_opacity.w;
  float stroke_cov = sw > 0.0 ? shape_cov(abs(d) - sw / 2.0) * s.stroke_color.a : 0.0;
  float a = stroke_cov + fill_cov * (1.0 - stroke_cov);
  if (a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  vec3 rgb = (s.stroke_color.rgb * stroke_cov + s.fill.rgb * fill_cov * (1.0 - stroke_cov)) / a;
  o_color = vec4(velmora_grade(rgb, s.grade_adj0, s.grade_adj1, s.grade_adj2), a * s.trans_opacity.z);
}
#endif
