// Zoom blur: the mean of 24 samples on the line from the texel towards the
// layer's centre, spanning 0.25 x amount (params[0].x) of the way there.
const int VELMORA_ZOOM_SAMPLES = 24;

void fs() {
  vec2 toward = (velmora_frame_center() - v_uv) * (0.25 * clamp(u.params[0].x, 0.0, 1.0));
  vec4 sum = vec4(0.0);
  for (int i = 0; i < VELMORA_ZOOM_SAMPLES; ++i) {
    sum += texture(input_tex, v_uv + toward * (float(i) / float(VELMORA_ZOOM_SAMPLES - 1)));
  }
  o_color = sum / float(VELMORA_ZOOM_SAMPLES);
}
