#include "velmora/models/param.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "velmora/core/format.hpp"
#include "velmora/core/time.hpp"

namespace velmora::models {
namespace {

constexpr float kTangentLimit = 4.0F;
constexpr float kParamEpsilon = 1.1920929e-7F;  // 2^-23
constexpr int kChords = 16;
constexpr float kChordStep = 0.0625F;  // 1 / kChords

std::string f32(float v) { return core::format_f32(v); }

std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float u) {
  const float fa = a;
  const float fb = b;
  const float v = (fb - fa) * u + fa;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(core::round_to_i64(static_cast<double>(v)), 0, 255));
}

}  // namespace

std::expected<void, ModelError> SpatialTangents::validate() const {
  for (float c : {out_t.x, out_t.y, in_t.x, in_t.y}) {
    if (!std::isfinite(c) || std::fabs(c) > kTangentLimit) {
      return std::unexpected(ModelError::invalid_parameter(
          fmt::format("spatial tangent component {} must be finite and within \u00b14.0", f32(c))));
    }
  }
  return {};
}

std::string SpatialTangents::debug() const {
  return fmt::format("SpatialTangents {{ out_t: {}, in_t: {} }}", models::debug(out_t), models::debug(in_t));
}

Rgba Lerp<Rgba>::lerp(const Rgba& a, const Rgba& b, float u) {
  return {lerp_channel(a.r, b.r, u), lerp_channel(a.g, b.g, u), lerp_channel(a.b, b.b, u), lerp_channel(a.a, b.a, u)};
}

Vec2 cubic_point(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float s) {
  const float h = 1.0F - s;
  const float w0 = h * h * h;
  const float w1 = 3.0F * h * h * s;
  const float w2 = 3.0F * h * s * s;
  const float w3 = s * s * s;
  return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

Vec2 SegmentSample<Vec2>::segment_sample(const Keyframe<Vec2>& left, const Keyframe<Vec2>& right, float u) {
  const Vec2 o = left.tangents ? left.tangents->out_t : Vec2{};
  const Vec2 i = right.tangents ? right.tangents->in_t : Vec2{};
  if (o.x == 0.0F && o.y == 0.0F && i.x == 0.0F && i.y == 0.0F) {
    return Lerp<Vec2>::lerp(left.value, right.value, u);
  }

  const Vec2 p0 = left.value;
  const Vec2 p1{left.value.x + o.x, left.value.y + o.y};
  const Vec2 p2{right.value.x + i.x, right.value.y + i.y};
  const Vec2 p3 = right.value;

  // Cumulative chord lengths: the curve is walked at constant speed.
  std::array<float, kChords + 1> length{};
  Vec2 prev = p0;
  for (int k = 1; k <= kChords; ++k) {
    const Vec2 at = cubic_point(p0, p1, p2, p3, static_cast<float>(k) * kChordStep);
    const float dx = at.x - prev.x;
    const float dy = at.y - prev.y;
    length[k] = length[k - 1] + std::sqrt(dx * dx + dy * dy);
    prev = at;
  }

  // Curved segments do not overshoot; NaN counts as the start.
  const float uc = u > 0.0F ? (u < 1.0F ? u : 1.0F) : 0.0F;
  float s = uc;
  if (!(length[kChords] <= kParamEpsilon)) {
    const float target = uc * length[kChords];
    int k = 1;
    while (k < kChords && !(target <= length[k])) ++k;
    const float d = length[k] - length[k - 1];
    const float f = d > 0.0F ? (target - length[k - 1]) / d : 0.0F;
    s = static_cast<float>(k - 1) * kChordStep + kChordStep * f;
  }
  return cubic_point(p0, p1, p2, p3, s);
}

}  // namespace velmora::models
