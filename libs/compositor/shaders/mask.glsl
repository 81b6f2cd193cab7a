// Layer masks and the chroma key of the effect-capable layer shaders.

// Alpha of a mask at quad-local pixel `local`. half_size = quad half-extents;
// geo = mask centre and size as fractions of the layer size.
float velmora_mask_alpha(vec2 local, vec2 half_size, float kind_value, float feather, float invert, vec4 geo,
                         float rotation, float roundness) {
  vec2 p = local - geo.xy * (2.0 * half_size);
  float cr = cos(-rotation);
  float sr = sin(-rotation);
  p = vec2(cr * p.x - sr * p.y, sr * p.x + cr * p.y);
  p = p / geo.zw;
  float aa = 1.0 + feather * min(half_size.x, half_size.y);
  // A module made for one mask kind fixes `kind`, and the compiler drops the
  // other branches: a software rasteriser runs both sides of a branch, so the
  // chain would otherwise cost every kind's distance on each pixel.
#ifdef VELMORA_MASK_KIND
  const int kind = VELMORA_MASK_KIND;
#else
  int kind = int(floor(kind_value + 0.5));
#endif
  float d;
  if (kind == 0) {
    d = -p.x;
  } else if (kind == 1) {
    d = p.x;
  } else if (kind == 2) {
    d = velmora_sd_ellipse(p, half_size);
  } else if (kind == 3) {
    d = velmora_sd_round_box(p, half_size, roundness * 0.5 * min(half_size.x, half_size.y));
  } else if (kind == 4) {
    d = velmora_sd_heart(p, half_size);
  } else {
    d = velmora_sd_star(p, 5.0, 0.5, half_size, 0.0);
  }
  float alpha = clamp(0.5 - d / (2.0 * aa), 0.0, 1.0);
  if (invert > 0.5) alpha = 1.0 - alpha;
  return alpha;
}

// Alpha multiplier of the chroma key: 0 keyed out, 1 kept.
float velmora_chroma_keep(vec3 rgb, vec3 key, float strength, float shadow) {
  float dist = length(rgb - key);
  float tol = max(0.35 * strength, 1e-4);
  float keyed = 1.0 - smoothstep(tol, tol + 0.08, dist);
  float l = dot(rgb, VELMORA_LUMA);
  keyed = keyed * (1.0 - shadow * (1.0 - l));
  return 1.0 - keyed;
}
