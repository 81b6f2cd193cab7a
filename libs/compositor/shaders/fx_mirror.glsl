// Mirror about the centre line; params[0].x rounded to 0..3 picks the half
// that stays: 0 left (reflected onto the right), 1 right, 2 top, 3 bottom.
void fs() {
  ivec2 last = textureSize(input_tex, 0) - ivec2(1);
  ivec2 p = ivec2(gl_FragCoord.xy);
  int mode = int(clamp(floor(u.params[0].x + 0.5), 0.0, 3.0));
  if (mode == 0 && 2 * p.x > last.x) p.x = last.x - p.x;
  if (mode == 1 && 2 * p.x < last.x) p.x = last.x - p.x;
  if (mode == 2 && 2 * p.y > last.y) p.y = last.y - p.y;
  if (mode == 3 && 2 * p.y < last.y) p.y = last.y - p.y;
  o_color = texelFetch(input_tex, p, 0);
}
