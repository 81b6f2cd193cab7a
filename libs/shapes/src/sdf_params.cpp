#include "velmora/shapes/sdf_params.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::shapes {
namespace {

float radius_or_zero(float r) { return r > 0.0F ? r : 0.0F; }  // NaN fails the test

float unit_ratio(float r) { return std::isnan(r) ? 0.5F : std::clamp(r, 0.0F, 1.0F); }

Vec4 unit_color(core::Rgba c) {
  return {static_cast<float>(c.r) / 255.0F, static_cast<float>(c.g) / 255.0F, static_cast<float>(c.b) / 255.0F,
          static_cast<float>(c.a) / 255.0F};
}

}  // namespace

SdfParams SdfParams::rounded_rectangle(float corner_radius) {
  return {RoundedRectangle{radius_or_zero(corner_radius)}};
}

SdfParams SdfParams::star(std::uint32_t points, float inner_ratio, float corner_radius) {
  return {Star{points, unit_ratio(inner_ratio), radius_or_zero(corner_radius)}};
}

SdfParams SdfParams::polygon(std::uint32_t sides, float corner_radius) {
  const std::uint32_t n = sides < 4 ? 3 : sides;
  const float inner = std::cos(std::numbers::pi_v<float> / static_cast<float>(n));
  return star(n, inner, corner_radius);
}

float SdfParams::corner_radius() const {
  if (const auto* r = std::get_if<RoundedRectangle>(&value)) {
    return r->corner_radius;
  }
  if (const auto* s = std::get_if<Star>(&value)) {
    return s->corner_radius;
  }
  return 0.0F;
}

SdfUniform pack_sdf_uniform(const SdfUniformInput& in) {
  SdfUniform u;
  u.fill = unit_color(in.fill);
  float stroke_width = 0.0F;
  if (in.stroke && in.stroke->width > 0.0F) {
    u.stroke_color = unit_color(in.stroke->color);
    stroke_width = in.stroke->width;
  }
  u.linear = in.linear;
  u.trans_opacity = {in.translation[0], in.translation[1], in.opacity, stroke_width};
  u.geo = {in.half_extents[0], in.half_extents[1], static_cast<float>(in.shape.kind()),
           radius_or_zero(in.shape.corner_radius())};
  float points = 0.0F;
  float inner = 0.0F;
  // A record filled by hand gets the same guards as the named constructors.
  if (const auto* s = std::get_if<SdfParams::Star>(&in.shape.value)) {
    points = static_cast<float>(s->points);
    inner = unit_ratio(s->inner_ratio);
  }
  u.star = {points, inner, in.quad_size[0] / 2.0F, in.quad_size[1] / 2.0F};
  u.grade_adj0 = in.grade[0];
  u.grade_adj1 = in.grade[1];
  u.grade_adj2 = in.grade[2];
  return u;
}

}  // namespace velmora::shapes
