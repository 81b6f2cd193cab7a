const vec3 VELMORA_GLOW_LUMA = vec3(0.2126, 0.7152, 0.0722);

// Glow, first pass: what rises above the threshold (params[0].x), on a ramp
// from the threshold (nothing) to full luma (everything).
void fs() {
  vec4 s = texelFetch(input_tex, ivec2(gl_FragCoord.xy), 0);
  float threshold = clamp(u.params[0].x, 0.0, 1.0);
  if (s.a <= 0.0 || threshold >= 1.0) {
    o_color = vec4(0.0);
    return;
  }
  float luma = dot(s.rgb / s.a, VELMORA_GLOW_LUMA);
  o_color = s * clamp((luma - threshold) / (1.0 - threshold), 0.0, 1.0);
}
