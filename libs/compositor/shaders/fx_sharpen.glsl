// Unsharp mask: the straight colour pushed away from its 3x3 binomial blur by
// params[0].x (0..3). The blur is of premultiplied texels, so dividing by its
// alpha weights each neighbour by its coverage; coverage itself is kept.
void fs() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 s = velmora_texel(p);
  if (s.a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  vec4 blur = vec4(0.0);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      float w = float((2 - abs(dx)) * (2 - abs(dy)));
      blur += w * velmora_texel(p + ivec2(dx, dy));
    }
  }
  blur /= 16.0;
  vec3 straight = s.rgb / s.a;
  vec3 soft = blur.rgb / blur.a;  // blur.a >= s.a / 4 > 0
  float amount = max(u.params[0].x, 0.0);
  o_color = vec4(clamp(straight + amount * (straight - soft), 0.0, 1.0) * s.a, s.a);
}
