// Signed distances in quad-local pixels (origin at the centre, +y down);
// negative inside.

float velmora_sd_round_box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float velmora_sd_ellipse(vec2 p, vec2 r) {
  vec2 rr = max(r, vec2(0.001));
  float k1 = length(p / rr);
  if (k1 < 1e-6) return -min(rr.x, rr.y);
  float k2 = length(p / (rr * rr));
  return k1 * (k1 - 1.0) / k2;
}

// Exact distance to a closed polygon of n vertices, negative inside.
const int VELMORA_MAX_POLY = 40;

float velmora_sd_polygon(vec2 p, vec2 v[VELMORA_MAX_POLY], int n) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1.0;
  int j = n - 1;
  for (int i = 0; i < n; ++i) {
    vec2 e = v[j] - v[i];
    vec2 w = p - v[i];
    vec2 b = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    d = min(d, dot(b, b));
    bool c1 = p.y >= v[i].y;
    bool c2 = p.y < v[j].y;
    bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    j = i;
  }
  return s * sqrt(d);
}

// Star pointing up: n points, inner radius fraction f, rounding rho.
float velmora_sd_star(vec2 p, float points, float inner, vec2 half_size, float rho) {
  float n = floor(clamp(points, 3.0, 20.0));
  float f = clamp(inner, 0.05, 1.0);
  float hx = max(half_size.x - rho, 0.5);
  float hy = max(half_size.y - rho, 0.5);
  int count = int(2.0 * n);
  vec2 v[VELMORA_MAX_POLY];
  for (int k = 0; k < count; ++k) {
    float fk = float(k);
    float angle = -1.5707963267948966 + fk * 3.14159265358979 / n;
    float radius = (k % 2 == 0) ? 1.0 : f;
    v[k] = vec2(cos(angle) * radius * hx, sin(angle) * radius * hy);
  }
  return velmora_sd_polygon(p, v, count) - rho;
}

float velmora_sd_heart(vec2 p, vec2 half_size) {
  float lobe = 0.35355338;
  float sx = half_size.x / (0.25 + lobe);
  float sy = half_size.y / ((0.75 + lobe) * 0.5);
  float hx = abs(p.x / sx);
  float hy = (half_size.y - p.y) / sy;
  float u;
  if (hx + hy > 1.0) {
    u = length(vec2(hx - 0.25, hy - 0.75)) - lobe;
  } else {
    vec2 da = vec2(hx, hy - 1.0);
    float a = dot(da, da);
    float m = max(0.5 * (hx + hy), 0.0);
    vec2 db = vec2(hx - m, hy - m);
    float b = dot(db, db);
    u = sqrt(min(a, b));
    if (hx < hy) u = -u;
  }
  return u * min(sx, sy);
}

float velmora_sd_capsule(vec2 p, vec2 half_size) {
  float r = min(half_size.x, half_size.y);
  float straight = max(half_size.x - r, 0.0);
  float qx = max(abs(p.x) - straight, 0.0);
  return sqrt(qx * qx + p.y * p.y) - r;
}

// A right-pointing arrow of seven vertices.
float velmora_sd_arrow(vec2 p, vec2 half_size) {
  float hx = half_size.x;
  float hy = half_size.y;
  float head = min(hx, hy);
  float shaft = 0.4 * hy;
  vec2 v[VELMORA_MAX_POLY];
  for (int k = 0; k < VELMORA_MAX_POLY; ++k) v[k] = vec2(0.0);
  v[0] = vec2(hx, 0.0);
  v[1] = vec2(hx - head, -hy);
  v[2] = vec2(hx - head, -shaft);
  v[3] = vec2(-hx, -shaft);
  v[4] = vec2(-hx, shaft);
  v[5] = vec2(hx - head, shaft);
  v[6] = vec2(hx - head, hy);
  return velmora_sd_polygon(p, v, 7);
}
