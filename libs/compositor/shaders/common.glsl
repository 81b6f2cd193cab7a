// Quad corners of every layer draw: two triangles from the vertex index.
const vec2 VELMORA_CORNERS[6] = vec2[6](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5),
                                        vec2(-0.5, 0.5), vec2(0.5, -0.5), vec2(0.5, 0.5));

vec2 velmora_corner(int vertex_index) { return VELMORA_CORNERS[vertex_index % 6]; }

// Corner -> clip space: linear = (m00, m10, m01, m11), t = translation.
vec4 velmora_clip(vec2 c, vec4 linear_part, vec2 t) {
  return vec4(linear_part.x * c.x + linear_part.z * c.y + t.x, linear_part.y * c.x + linear_part.w * c.y + t.y, 0.0,
              1.0);
}

const vec3 VELMORA_LUMA = vec3(0.2126, 0.7152, 0.0722);
