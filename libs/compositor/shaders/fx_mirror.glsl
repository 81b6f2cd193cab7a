// Mirror about the layer's own centre lines; params[0].x rounded to 0..3
// picks the half that stays: 0 left (reflected onto the right), 1 right, 2 top,
// 3 bottom, in the layer's rotated frame.
void fs() {
  vec2 cs = u.frame.zw;
  vec2 d = gl_FragCoord.xy - u.frame.xy;
  vec2 l = vec2(cs.x * d.x + cs.y * d.y, cs.x * d.y - cs.y * d.x);
  int mode = int(clamp(floor(u.params[0].x + 0.5), 0.0, 3.0));
  if (mode == 0) l.x = -abs(l.x);
  if (mode == 1) l.x = abs(l.x);
  if (mode == 2) l.y = -abs(l.y);
  if (mode == 3) l.y = abs(l.y);
  vec2 p = u.frame.xy + vec2(cs.x * l.x - cs.y * l.y, cs.y * l.x + cs.x * l.y);
  o_color = texture(input_tex, p * u.texel_size.xy);
}
