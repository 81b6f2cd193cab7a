// The grade is compiled in only where VELMORA_GRADED is defined; elsewhere
// the functions return their colour unchanged, so ungraded layers do not pay
// for branches the GPU may run on every pixel whatever their condition.
#ifdef VELMORA_GRADED
// Colour grade of a straight-alpha colour. adj0 = brightness, contrast,
// saturation, enabled; adj1 = exposure, temperature, tint, hue;
// adj2 = highlights, shadows, sharpness, vignette.
vec3 velmora_grade(vec3 c_in, vec4 adj0, vec4 adj1, vec4 adj2) {
  if (adj0.w < 0.5) return c_in;
  vec3 c = c_in * exp2(2.0 * adj1.x);
  c.r += 0.25 * adj1.y;
  c.b -= 0.25 * adj1.y;
  c.g += 0.25 * adj1.z;
  c = c + 0.25 * adj0.x;
  c = (c - 0.5) * (1.0 + adj0.y) + 0.5;
  float sat_l = dot(c, VELMORA_LUMA);
  c = sat_l + (c - sat_l) * (1.0 + adj0.z);
  if (abs(adj1.w) > 1e-6) {
    float y = dot(c, vec3(0.299, 0.587, 0.114));
    float i = dot(c, vec3(0.596, -0.274, -0.322));
    float q = dot(c, vec3(0.211, -0.523, 0.312));
    // +1 turns red toward yellow by 30 degrees.
    float angle = -adj1.w * 3.14159265358979 / 6.0;
    float ca = cos(angle);
    float sa = sin(angle);
    float i2 = i * ca - q * sa;
    float q2 = i * sa + q * ca;
    c = vec3(y + 0.956 * i2 + 0.621 * q2, y - 0.272 * i2 - 0.647 * q2, y - 1.106 * i2 + 1.703 * q2);
  }
  float l = dot(c, VELMORA_LUMA);
  float h = adj2.x;
  if (abs(h) > 1e-6) {
    float w = smoothstep(0.5, 1.0, l);
    vec3 lift = h >= 0.0 ? vec3(1.0) - c : c;
    c = c + 0.35 * h * w * lift;
  }
  float s = adj2.y;
  if (abs(s) > 1e-6) {
    float w = 1.0 - smoothstep(0.0, 0.5, l);
    vec3 lift = s >= 0.0 ? vec3(1.0) - c : c;
    c = c + 0.35 * s * w * lift;
  }
  return clamp(c, 0.0, 1.0);
}

// Unsharp step against the mean of the four neighbours.
vec3 velmora_sharpen(vec3 c, vec3 neighbour_mean, float amount) {
  return clamp(c + 1.5 * amount * (c - neighbour_mean), 0.0, 1.0);
}

// Straight colour of a premultiplied sample (sharpen neighbours).
vec3 velmora_unpremultiply(vec4 s) { return s.a > 1e-4 ? s.rgb / s.a : s.rgb; }

#ifdef VELMORA_FRAGMENT
// Unsharp step of a premultiplied texture's straight colour c at uv against
// its four texel neighbours; nothing when amount <= 0.
vec3 velmora_sharpen_texture(vec3 c, sampler2D tex, vec2 uv, float amount) {
  if (amount <= 0.0) return c;
  vec2 texel = 1.0 / vec2(textureSize(tex, 0));
  vec3 avg = (velmora_unpremultiply(texture(tex, uv + vec2(texel.x, 0.0))) +
              velmora_unpremultiply(texture(tex, uv - vec2(texel.x, 0.0))) +
              velmora_unpremultiply(texture(tex, uv + vec2(0.0, texel.y))) +
              velmora_unpremultiply(texture(tex, uv - vec2(0.0, texel.y)))) *
             0.25;
  return velmora_sharpen(c, avg, amount);
}
#endif

// Darkens towards the quad's corners; q is 0..1 across the quad.
vec3 velmora_vignette(vec3 c, vec2 q, float amount) {
  if (amount <= 0.0) return c;
  float d = length(q - vec2(0.5)) / (0.5 * sqrt(2.0));
  return c * (1.0 - amount * smoothstep(0.4, 0.9, d));
}
#else
vec3 velmora_grade(vec3 c_in, vec4 adj0, vec4 adj1, vec4 adj2) { return c_in; }
#ifdef VELMORA_FRAGMENT
vec3 velmora_sharpen_texture(vec3 c, sampler2D tex, vec2 uv, float amount) { return c; }
#endif
vec3 velmora_vignette(vec3 c, vec2 q, float amount) { return c; }
#endif
