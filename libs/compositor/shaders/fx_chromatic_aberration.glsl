// Lateral chromatic aberration: red is sampled nearer the layer's centre and
// blue further out, each offset by (uv - centre) x 0.03 x amount
// (params[0].x), so the fringes grow towards the edges. Coverage is the widest
// of the three.
void fs() {
  vec2 offset = (v_uv - velmora_frame_center()) * (0.03 * clamp(u.params[0].x, 0.0, 1.0));
  vec4 r = texture(input_tex, v_uv - offset);
  vec4 g = texture(input_tex, v_uv);
  vec4 b = texture(input_tex, v_uv + offset);
  o_color = vec4(r.r, g.g, b.b, max(r.a, max(g.a, b.a)));
}
