// Glitch: the rows fall into 16 to 48 bands of equal share of the height (the
// count drawn per frame); each band is displaced with probability
// 0.6 x amount, sideways by a fraction in +-0.08 x amount of the width
// (rounded to whole texels), with red and blue split by
// max(1, floor(0.01 x amount x width)) texels either side. All choices come
// from the frame's key (params[0].y is the user's seed) and scale with the
// canvas, so preview and export show the same glitch.
void fs() {
  ivec2 size = textureSize(input_tex, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  float amount = clamp(u.params[0].x, 0.0, 1.0);
  uint key = velmora_noise_key(u.params[0].y);
  uint bands = 16u + velmora_hash(key) % 33u;
  uint band = velmora_hash(key ^ velmora_hash(uint(p.y) * bands / uint(size.y) + 1u));
  if ((band >> 8) >= uint(amount * 0.6 * 16777216.0)) {
    o_color = texelFetch(input_tex, p, 0);
    return;
  }
  float reach = amount * float(size.x) * 0.08;
  int shift = int(floor((2.0 * velmora_unit(velmora_hash(band)) - 1.0) * reach + 0.5));
  int split = max(1, int(amount * float(size.x) * 0.01));
  int x = p.x - shift;
  vec4 r = velmora_texel(ivec2(x + split, p.y));
  vec4 g = velmora_texel(ivec2(x, p.y));
  vec4 b = velmora_texel(ivec2(x - split, p.y));
  o_color = vec4(r.r, g.g, b.b, max(r.a, max(g.a, b.a)));
}
