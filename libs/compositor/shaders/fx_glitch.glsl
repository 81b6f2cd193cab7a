// Glitch: the rows fall into bands (height H/48 plus a random 0..H/16 - 1
// rows per frame); each band is displaced with probability 0.6 x amount, by a
// whole number of texels within +-floor(0.08 x amount x W), and splits red
// and blue by max(1, floor(0.01 x amount x W)) texels either side. All
// choices come from the frame's key (params[0].y is the user's seed).
void fs() {
  ivec2 size = textureSize(input_tex, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  float amount = clamp(u.params[0].x, 0.0, 1.0);
  uint key = velmora_noise_key(u.params[0].y);
  int band_height = max(1, size.y / 48) + int(velmora_hash(key) % uint(max(1, size.y / 16)));
  uint band = velmora_hash(key ^ velmora_hash(uint(p.y / band_height) + 1u));
  if ((band >> 8) >= uint(amount * 0.6 * 16777216.0)) {
    o_color = texelFetch(input_tex, p, 0);
    return;
  }
  int reach = int(amount * float(size.x) * 0.08);
  int shift = int(velmora_hash(band) % uint(2 * reach + 1)) - reach;
  int split = max(1, int(amount * float(size.x) * 0.01));
  int x = p.x - shift;
  vec4 r = velmora_texel(ivec2(x + split, p.y));
  vec4 g = velmora_texel(ivec2(x, p.y));
  vec4 b = velmora_texel(ivec2(x - split, p.y));
  o_color = vec4(r.r, g.g, b.b, max(r.a, max(g.a, b.a)));
}
