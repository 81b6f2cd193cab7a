// Bindings and conversion shared by the two YUV shaders.
layout(binding = 0) uniform sampler2D y_tex;
layout(binding = 1) uniform sampler2D u_tex;
layout(binding = 2) uniform sampler2D v_tex;

layout(binding = 4) uniform Placement {
  vec4 linear_part;
  vec4 trans_opacity;
  vec4 uv_rect;
  vec4 coeffs;  // Kr, Kb, full range, NV12
  vec4 grade_adj0;
  vec4 grade_adj1;
  vec4 grade_adj2;
} p;

// Y'CbCr samples in 0..1 to gamma-encoded RGB.
vec3 velmora_yuv_to_rgb(float y, float cb, float cr, vec4 k) {
  float luma;
  float b_diff;
  float r_diff;
  if (k.z > 0.5) {
    luma = y;
    b_diff = cb - 128.0 / 255.0;
    r_diff = cr - 128.0 / 255.0;
  } else {
    luma = (y - 16.0 / 255.0) * 255.0 / 219.0;
    b_diff = (cb - 128.0 / 255.0) * 255.0 / 224.0;
    r_diff = (cr - 128.0 / 255.0) * 255.0 / 224.0;
  }
  float kr = k.x;
  float kb = k.y;
  float kg = 1.0 - kr - kb;
  float r = luma + 2.0 * (1.0 - kr) * r_diff;
  float b = luma + 2.0 * (1.0 - kb) * b_diff;
  float g = luma - (2.0 * (1.0 - kr) * kr / kg) * r_diff - (2.0 * (1.0 - kb) * kb / kg) * b_diff;
  return clamp(vec3(r, g, b), 0.0, 1.0);
}

#ifdef VELMORA_FRAGMENT
vec3 velmora_yuv_sample(vec2 uv) {
  float y = texture(y_tex, uv).r;
  float cb;
  float cr;
  if (p.coeffs.w > 0.5) {
    vec2 c = texture(u_tex, uv).rg;
    cb = c.x;
    cr = c.y;
  } else {
    cb = texture(u_tex, uv).r;
    cr = texture(v_tex, uv).r;
  }
  return velmora_yuv_to_rgb(y, cb, cr, p.coeffs);
}

// Sharpen against the four luma-texel neighbours, converted the same way.
vec3 velmora_yuv_sharpen(vec3 c, vec2 uv) {
#ifndef VELMORA_GRADED
  return c;
#else
  float amount = p.grade_adj2.z;
  if (amount <= 0.0) return c;
  vec2 texel = 1.0 / vec2(textureSize(y_tex, 0));
  vec3 avg = (velmora_yuv_sample(uv + vec2(texel.x, 0.0)) + velmora_yuv_sample(uv - vec2(texel.x, 0.0)) +
              velmora_yuv_sample(uv + vec2(0.0, texel.y)) + velmora_yuv_sample(uv - vec2(0.0, texel.y))) *
             0.25;
  return velmora_sharpen(c, avg, amount);
#endif
}
#endif
