#pragma once
// The parameters of a shape the compositor draws as a signed distance field,
// and the uniform record its shape shader reads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "velmora/core/values.hpp"

namespace velmora::shapes {

// The shape shader's kind ids (geo.z); a polygon is drawn as a star.
enum class SdfKind : std::uint32_t {
  RoundedRectangle = 0,
  Ellipse = 1,
  Star = 2,
  Line = 3,  // a capsule across the box
  Arrow = 4,
  Heart = 5,
};

// The alternatives of SdfParams, at namespace scope so that their member
// defaults are usable inside SdfParams itself.
struct SdfRoundedRectangle {
  float corner_radius = 0.0F;  // px
  friend bool operator==(const SdfRoundedRectangle&, const SdfRoundedRectangle&) = default;
};
struct SdfEllipse {
  friend bool operator==(const SdfEllipse&, const SdfEllipse&) = default;
};
struct SdfStar {
  std::uint32_t points = 5;
  float inner_ratio = 0.5F;    // inner vertices' radius over the tips' radius, 0..1
  float corner_radius = 0.0F;  // px, rounds every vertex
  friend bool operator==(const SdfStar&, const SdfStar&) = default;
};
struct SdfLine {
  friend bool operator==(const SdfLine&, const SdfLine&) = default;
};
struct SdfArrow {
  friend bool operator==(const SdfArrow&, const SdfArrow&) = default;
};
struct SdfHeart {
  friend bool operator==(const SdfHeart&, const SdfHeart&) = default;
};

struct SdfParams {
  using RoundedRectangle = SdfRoundedRectangle;
  using Ellipse = SdfEllipse;
  using Star = SdfStar;
  using Line = SdfLine;
  using Arrow = SdfArrow;
  using Heart = SdfHeart;
  // Alternatives in kind-id order: the index is the SdfKind.
  using Variant = std::variant<RoundedRectangle, Ellipse, Star, Line, Arrow, Heart>;

  Variant value;  // a rounded rectangle with square corners by default

  // Radii are px; a negative or NaN radius is 0 (the shader could not clamp a NaN).
  static SdfParams rounded_rectangle(float corner_radius);
  static SdfParams ellipse() { return {Ellipse{}}; }
  // The inner ratio is clamped to 0..1; NaN takes the usual 0.5.
  static SdfParams star(std::uint32_t points, float inner_ratio, float corner_radius);
  static SdfParams line() { return {Line{}}; }
  static SdfParams arrow() { return {Arrow{}}; }
  static SdfParams heart() { return {Heart{}}; }

  // A regular polygon: a star with n = sides points (below 4 gives 3) whose
  // inner ratio cos(pi / n) puts the inner vertices on the polygon's edges.
  static SdfParams polygon(std::uint32_t sides, float corner_radius);

  [[nodiscard]] SdfKind kind() const { return static_cast<SdfKind>(value.index()); }
  // The rounded rectangle's radius or the star's rounding; 0 for other kinds.
  [[nodiscard]] float corner_radius() const;

  friend bool operator==(const SdfParams&, const SdfParams&) = default;
};

using Vec4 = std::array<float, 4>;

// The shape shader's uniform block "Sdf", binding 0 of the sdf pipeline.
// std140: nine vec4 members of 16 bytes each, no padding, 144 bytes in all,
// copied to the GPU byte for byte in host order.
//
//   offset  member        x                y                z               w
//      0    fill          r / 255          g / 255          b / 255         a / 255
//     16    stroke_color  r / 255          g / 255          b / 255         a / 255
//     32    linear        m00              m10              m01             m11
//     48    trans_opacity clip x           clip y           opacity         stroke width px
//     64    geo           shape half w px  shape half h px  kind (0..5)     corner radius px
//     80    star          point count      inner fraction   quad half w px  quad half h px
//     96    grade_adj0    brightness       contrast         saturation      enabled (0/1)
//    112    grade_adj1    exposure         temperature      tint            hue
//    128    grade_adj2    highlights       shadows          sharpness       vignette
//
// Colours are straight alpha; a fill alpha of 0 draws the stroke only. The
// stroke colour and width are 0 unless a stroke of width > 0 is present. The
// point count and inner fraction are 0 for kinds other than the star.
struct SdfUniform {
  Vec4 fill{};
  Vec4 stroke_color{};
  Vec4 linear{};
  Vec4 trans_opacity{};
  Vec4 geo{};
  Vec4 star{};
  Vec4 grade_adj0{};
  Vec4 grade_adj1{};
  Vec4 grade_adj2{};

  friend bool operator==(const SdfUniform&, const SdfUniform&) = default;
};

static_assert(sizeof(SdfUniform) == 144, "the Sdf block is nine vec4");
static_assert(std::is_standard_layout_v<SdfUniform> && std::is_trivially_copyable_v<SdfUniform>);
static_assert(offsetof(SdfUniform, trans_opacity) == 48 && offsetof(SdfUniform, geo) == 64 &&
              offsetof(SdfUniform, star) == 80 && offsetof(SdfUniform, grade_adj2) == 128);

struct SdfStroke {
  core::Rgba color;
  float width = 0.0F;  // px, centred on the outline
};

// Everything one signed-distance layer contributes to its uniform block. The
// placement vectors and the grade come from the compositor's own packing.
struct SdfUniformInput {
  SdfParams shape;
  std::array<float, 2> half_extents{};  // the shape's half size, px
  std::array<float, 2> quad_size{};     // the drawn quad's full size, px
  core::Rgba fill;
  std::optional<SdfStroke> stroke;
  Vec4 linear{};
  std::array<float, 2> translation{};  // clip space
  float opacity = 1.0F;
  std::array<Vec4, 3> grade{};  // grade_adj0..2, all zero when the grade is off
};

[[nodiscard]] SdfUniform pack_sdf_uniform(const SdfUniformInput& in);

}  // namespace velmora::shapes
