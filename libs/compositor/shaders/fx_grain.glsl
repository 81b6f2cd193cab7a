// Film grain: a monochrome triangular noise in (-1, 1) per texel, from the
// frame's key, scaled by 0.25 x amount (params[0].x) and added to the
// straight colour; params[0].y is the user's seed.
void fs() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 s = texelFetch(input_tex, p, 0);
  if (s.a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  uint h = velmora_texel_hash(velmora_noise_key(u.params[0].y), uvec2(p));
  float g = velmora_unit(h) + velmora_unit(velmora_hash(h)) - 1.0;
  float amount = clamp(u.params[0].x, 0.0, 1.0);
  vec3 straight = s.rgb / s.a;
  o_color = vec4(clamp(straight + vec3(0.25 * amount * g), 0.0, 1.0) * s.a, s.a);
}
