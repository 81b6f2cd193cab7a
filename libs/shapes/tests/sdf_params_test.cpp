#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "velmora/shapes/sdf_params.hpp"

namespace velmora::shapes {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

SdfUniform pack(const SdfParams& shape) {
  SdfUniformInput in;
  in.shape = shape;
  return pack_sdf_uniform(in);
}

TEST(SdfParams, PacksKindRadiusAndStarPerKind) {
  struct Case {
    const char* name;
    SdfParams params;
    float kind;
    float radius;
    float points;
    float inner;
  };
  const Case cases[] = {
      {"rounded rectangle", SdfParams::rounded_rectangle(12.5F), 0, 12.5F, 0, 0},
      {"ellipse", SdfParams::ellipse(), 1, 0, 0, 0},
      {"star", SdfParams::star(7, 0.25F, 3.0F), 2, 3.0F, 7, 0.25F},
      {"line", SdfParams::line(), 3, 0, 0, 0},
      {"arrow", SdfParams::arrow(), 4, 0, 0, 0},
      {"heart", SdfParams::heart(), 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const SdfUniform u = pack(c.params);
    EXPECT_EQ(static_cast<float>(c.params.kind()), c.kind) << c.name;
    EXPECT_EQ(u.geo[2], c.kind) << c.name;
    EXPECT_EQ(u.geo[3], c.radius) << c.name;
    EXPECT_EQ(u.star[0], c.points) << c.name;
    EXPECT_EQ(u.star[1], c.inner) << c.name;
  }
}

TEST(SdfParams, PolygonIsAStarWithInnerVerticesOnTheEdges) {
  struct Case {
    std::uint32_t sides;
    std::uint32_t points;
  };
  const Case cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {12, 12}};
  for (const Case& c : cases) {
    const SdfParams p = SdfParams::polygon(c.sides, 4.0F);
    const auto* star = std::get_if<SdfParams::Star>(&p.value);
    ASSERT_NE(star, nullptr) << c.sides;
    EXPECT_EQ(star->points, c.points) << c.sides;
    EXPECT_EQ(star->inner_ratio, std::cos(std::numbers::pi_v<float> / static_cast<float>(c.points))) << c.sides;
    EXPECT_EQ(star->corner_radius, 4.0F);
  }
  // cos(36 degrees) for a pentagon.
  EXPECT_NEAR(std::get<SdfParams::Star>(SdfParams::polygon(5, 0).value).inner_ratio, 0.809017F, 1e-6F);
}

TEST(SdfParams, GuardsValuesTheShaderCannotClamp) {
  struct Case {
    float inner_in;
    float radius_in;
    float inner;
    float radius;
  };
  const Case cases[] = {
      {1.5F, 2.0F, 1.0F, 2.0F},   // a star's inner ratio above 1 is used as 1
      {-0.2F, -3.0F, 0.0F, 0.0F},
      {kNaN, kNaN, 0.5F, 0.0F},
  };
  for (const Case& c : cases) {
    const auto star = std::get<SdfParams::Star>(SdfParams::star(5, c.inner_in, c.radius_in).value);
    EXPECT_EQ(star.inner_ratio, c.inner) << c.inner_in;
    EXPECT_EQ(star.corner_radius, c.radius) << c.radius_in;
    // A record filled by hand is packed with the same guards.
    const SdfUniform u = pack(SdfParams{SdfParams::Star{5, c.inner_in, c.radius_in}});
    EXPECT_EQ(u.star[1], c.inner) << c.inner_in;
    EXPECT_EQ(u.geo[3], c.radius) << c.radius_in;
  }
  EXPECT_EQ(SdfParams::rounded_rectangle(kNaN).corner_radius(), 0.0F);
  EXPECT_EQ(SdfParams::rounded_rectangle(-1.0F).corner_radius(), 0.0F);
}

TEST(SdfUniform, PacksColoursStrokeAndPlacement) {
  SdfUniformInput in;
  in.shape = SdfParams::star(5, 0.5F, 2.0F);
  in.half_extents = {40.0F, 30.0F};
  in.quad_size = {90.0F, 70.0F};
  in.fill = {255, 51, 0, 102};
  in.linear = {0.1F, 0.2F, 0.3F, 0.4F};
  in.translation = {-0.5F, 0.25F};
  in.opacity = 0.75F;
  in.grade = {{{1, 2, 3, 1}, {4, 5, 6, 7}, {8, 9, 10, 11}}};

  struct Case {
    const char* name;
    std::optional<SdfStroke> stroke;
    Vec4 stroke_color;
    float width;
  };
  const Case cases[] = {
      {"no stroke", std::nullopt, {0, 0, 0, 0}, 0},
      {"stroke", SdfStroke{{0, 255, 51, 255}, 6.0F}, {0, 1, 0.2F, 1}, 6.0F},
      {"zero-width stroke", SdfStroke{{0, 255, 51, 255}, 0.0F}, {0, 0, 0, 0}, 0},
      {"negative stroke", SdfStroke{{0, 255, 51, 255}, -2.0F}, {0, 0, 0, 0}, 0},
      {"NaN stroke", SdfStroke{{0, 255, 51, 255}, kNaN}, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    in.stroke = c.stroke;
    const SdfUniform u = pack_sdf_uniform(in);
    EXPECT_EQ(u.fill, (Vec4{1.0F, 0.2F, 0.0F, 0.4F})) << c.name;
    EXPECT_EQ(u.stroke_color, c.stroke_color) << c.name;
    EXPECT_EQ(u.linear, in.linear) << c.name;
    EXPECT_EQ(u.trans_opacity, (Vec4{-0.5F, 0.25F, 0.75F, c.width})) << c.name;
    EXPECT_EQ(u.geo, (Vec4{40.0F, 30.0F, 2.0F, 2.0F})) << c.name;
    EXPECT_EQ(u.star, (Vec4{5.0F, 0.5F, 45.0F, 35.0F})) << c.name;
    EXPECT_EQ(u.grade_adj0, in.grade[0]) << c.name;
    EXPECT_EQ(u.grade_adj1, in.grade[1]) << c.name;
    EXPECT_EQ(u.grade_adj2, in.grade[2]) << c.name;
  }
}

TEST(SdfUniform, BytesFollowTheBlockLayout) {
  SdfUniformInput in;
  in.shape = SdfParams::arrow();
  in.half_extents = {7.0F, 8.0F};
  in.quad_size = {20.0F, 22.0F};
  in.stroke = SdfStroke{{255, 255, 255, 255}, 3.0F};
  const SdfUniform u = pack_sdf_uniform(in);
  unsigned char bytes[144];
  static_assert(sizeof bytes == sizeof u);
  std::memcpy(bytes, &u, sizeof u);
  auto at = [&](std::size_t offset) {
    float v = 0;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  };
  EXPECT_EQ(at(16 + 0), 1.0F);   // stroke_color.r
  EXPECT_EQ(at(48 + 12), 3.0F);  // trans_opacity.w: stroke width
  EXPECT_EQ(at(64 + 0), 7.0F);   // geo.x
  EXPECT_EQ(at(64 + 8), 4.0F);   // geo.z: kind
  EXPECT_EQ(at(80 + 12), 11.0F); // star.w: quad half height
}

}  // namespace
}  // namespace velmora::shapes
