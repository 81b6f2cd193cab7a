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

// Exact distance to a closed polygon, one edge (a, b) at a time: `d` keeps the
// smallest squared distance, `s` flips on each crossing of the winding test.
// Streaming the edges keeps the vertices out of a per-pixel array, which a
// software rasteriser would index lane by lane.
void velmora_poly_edge(vec2 p, vec2 a, vec2 b, inout float d, inout float s) {
  vec2 e = b - a;
  vec2 w = p - a;
  vec2 q = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
  d = min(d, dot(q, q));
  bool c1 = p.y >= a.y;
  bool c2 = p.y < b.y;
  bool c3 = e.x * w.y > e.y * w.x;
  if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
}

// Star pointing up: n points, inner radius fraction f, rounding rho. The star
// is symmetric about the vertical axis, so the point folds into the right
// half and meets only the n edges there: the distance is the same, and a ray
// towards +x from a right-half point crosses no left-half edge. The vertices
// walk the circle by a fixed rotation rather than a sine and cosine each.
float velmora_sd_star(vec2 p, float points, float inner, vec2 half_size, float rho) {
  float n = floor(clamp(points, 3.0, 20.0));
  float f = clamp(inner, 0.05, 1.0);
  vec2 h = vec2(max(half_size.x - rho, 0.5), max(half_size.y - rho, 0.5));
  vec2 q = vec2(abs(p.x), p.y);
  int edges = int(n);
  float step_angle = 3.14159265358979 / n;
  vec2 rot = vec2(cos(step_angle), sin(step_angle));
  // Vertex k sits at angle -pi/2 + k * step; odd vertices are the inner ones.
  vec2 dir = vec2(0.0, -1.0);
  vec2 prev = dir * h;
  float d = dot(q - prev, q - prev);
  float s = 1.0;
  for (int k = 1; k <= edges; ++k) {
    dir = vec2(dir.x * rot.x - dir.y * rot.y, dir.x * rot.y + dir.y * rot.x);
    vec2 v = dir * ((k % 2 == 0) ? 1.0 : f) * h;
    velmora_poly_edge(q, v, prev, d, s);
    prev = v;
  }
  return s * sqrt(d) - rho;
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
  vec2 v0 = vec2(hx, 0.0);
  vec2 v1 = vec2(hx - head, -hy);
  vec2 v2 = vec2(hx - head, -shaft);
  vec2 v3 = vec2(-hx, -shaft);
  vec2 v4 = vec2(-hx, shaft);
  vec2 v5 = vec2(hx - head, shaft);
  vec2 v6 = vec2(hx - head, hy);
  float d = dot(p - v0, p - v0);
  float s = 1.0;
  velmora_poly_edge(p, v0, v6, d, s);
  velmora_poly_edge(p, v1, v0, d, s);
  velmora_poly_edge(p, v2, v1, d, s);
  velmora_poly_edge(p, v3, v2, d, s);
  velmora_poly_edge(p, v4, v3, d, s);
  velmora_poly_edge(p, v5, v4, d, s);
  velmora_poly_edge(p, v6, v5, d, s);
  return s * sqrt(d);
}
