// The layer shaders drawn on small canvases and compared with the formulas:
// YUV conversion, bitmap placement, grade, shapes, masks, chroma key, glyphs.

#include <gtest/gtest.h>

#include <numbers>

#include "compositor_fixture.hpp"
#include "shaders.hpp"
#include "shaders_reference.hpp"

namespace velmora::compositor::testing {
namespace {

constexpr Px kBlack{0, 0, 0, 255};

TEST(LayerShaderSources, ModulesAreTheGradeLibraryANewlineThenTheirOwnText) {
  const std::string grade(shaders::grade_library());
  const std::string mask(shaders::mask_library());
  const std::array<std::pair<PipelineKind, std::string>, 7> cases = {{
      {PipelineKind::Yuv, grade + "\n" + std::string(shaders::yuv_source())},
      {PipelineKind::YuvFx, grade + "\n" + mask + std::string(shaders::yuv_fx_source())},
      {PipelineKind::Rgba, grade + "\n" + std::string(shaders::rgba_source())},
      {PipelineKind::RgbaFx, grade + "\n" + mask + std::string(shaders::rgba_fx_source())},
      {PipelineKind::Solid, grade + "\n" + std::string(shaders::solid_source())},
      {PipelineKind::Sdf, grade + "\n" + std::string(shaders::shape_source())},
      {PipelineKind::Glyphs, grade + "\n" + std::string(shaders::glyph_source())},
  }};
  for (const auto& [kind, text] : cases) EXPECT_EQ(shaders::layer_module_source(kind), text);
  EXPECT_NE(grade.find("velmora_grade"), std::string::npos);
  EXPECT_NE(mask.find("velmora_mask_alpha"), std::string::npos);
}

VideoFrame uniform_frame(core::PixelFormat format, std::uint32_t w, std::uint32_t h, std::uint8_t y, std::uint8_t cb,
                         std::uint8_t cr) {
  VideoFrame f;
  f.coded_width = w;
  f.coded_height = h;
  f.visible = {0, 0, w, h};
  f.format = format;
  const std::uint32_t cw = (w + 1) / 2;
  const std::uint32_t ch = (h + 1) / 2;
  std::vector<FramePlane> planes;
  planes.push_back({std::vector<std::uint8_t>(std::size_t{w} * h, y), w, h});
  if (format == core::PixelFormat::Nv12) {
    std::vector<std::uint8_t> uv;
    for (std::size_t i = 0; i < std::size_t{cw} * ch; ++i) uv.insert(uv.end(), {cb, cr});
    planes.push_back({std::move(uv), cw * 2, ch});
  } else {
    planes.push_back({std::vector<std::uint8_t>(std::size_t{cw} * ch, cb), cw, ch});
    planes.push_back({std::vector<std::uint8_t>(std::size_t{cw} * ch, cr), cw, ch});
  }
  f.storage = std::move(planes);
  return f;
}

CompositeLayer video(VideoFrame frame, LayerPlacement placement) {
  CompositeLayer layer;
  layer.content = content::Yuv{std::make_shared<const VideoFrame>(std::move(frame))};
  layer.placement = placement;
  return layer;
}

TEST_F(CompositorTest, YuvConvertsByMatrixAndRange) {
  struct Case {
    std::uint8_t y, cb, cr;
    bool full;
    ColorMatrix matrix;
    float kr, kb;
  };
  const std::vector<Case> cases = {
      {16, 128, 128, false, ColorMatrix::Bt709, 0.2126F, 0.0722F},   // black
      {235, 128, 128, false, ColorMatrix::Bt709, 0.2126F, 0.0722F},  // white
      {0, 128, 128, true, ColorMatrix::Bt709, 0.2126F, 0.0722F},     // black
      {255, 128, 128, true, ColorMatrix::Bt601, 0.299F, 0.114F},     // white
      {81, 90, 240, false, ColorMatrix::Bt601, 0.299F, 0.114F},
      {145, 54, 34, false, ColorMatrix::Bt709, 0.2126F, 0.0722F},
      {120, 200, 70, true, ColorMatrix::Bt709, 0.2126F, 0.0722F},
      {100, 150, 180, false, ColorMatrix::Bt2020, 0.2627F, 0.0593F},
      {60, 100, 140, true, ColorMatrix::Bt2020, 0.2627F, 0.0593F},
  };
  for (const auto format : {core::PixelFormat::Nv12, core::PixelFormat::Yuv420p}) {
    for (const auto& c : cases) {
      auto frame = uniform_frame(format, 4, 4, c.y, c.cb, c.cr);
      frame.full_range = c.full;
      frame.matrix = c.matrix;
      const auto image = render_one(video(frame, {4, 4, 8, 8, 0, 1}), 8, 8);
      const auto rgb = ref::yuv_to_rgb(c.y / 255.0F, c.cb / 255.0F, c.cr / 255.0F, c.kr, c.kb, c.full);
      const Px want{to_byte(rgb[0]), to_byte(rgb[1]), to_byte(rgb[2]), 255};
      EXPECT_LE(max_diff(pixel_at(image, 3, 5), want), 1)
          << core::debug_name(format) << " " << int{c.y} << "," << int{c.cb} << "," << int{c.cr} << ": "
          << show(pixel_at(image, 3, 5)) << " vs " << show(want);
    }
  }
}

// A coded 8x4 frame: white left half, black right half (limited range).
VideoFrame split_frame(core::PixelFormat format) {
  auto f = uniform_frame(format, 8, 4, 16, 128, 128);
  auto& luma = std::get<std::vector<FramePlane>>(f.storage)[0].bytes;
  for (std::size_t y = 0; y < 4; ++y) {
    for (std::size_t x = 0; x < 4; ++x) luma[y * 8 + x] = 235;
  }
  return f;
}

TEST_F(CompositorTest, YuvSamplesItsVisibleRectangleOrientationAndOpacity) {
  auto right = split_frame(core::PixelFormat::Nv12);
  right.visible = {4, 0, 4, 4};
  EXPECT_EQ(pixel_at(render_one(video(right, {8, 8, 16, 16, 0, 1}), 16, 16, {90, 90, 90, 255}), 8, 8), kBlack);
  auto left = split_frame(core::PixelFormat::Yuv420p);
  left.visible = {0, 0, 4, 4};
  EXPECT_EQ(pixel_at(render_one(video(left, {8, 8, 16, 16, 0, 1}), 16, 16), 12, 8), (Px{255, 255, 255, 255}));

  // Orientation 1 turns the picture a quarter clockwise: its left half ends on top.
  auto turned = split_frame(core::PixelFormat::Nv12);
  turned.orientation = 1;
  const auto image = render_one(video(turned, {16, 16, 16, 16, 0, 1}), 32, 32);
  EXPECT_EQ(pixel_at(image, 16, 11), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(image, 16, 20), kBlack);

  // Straight alpha: white at opacity 0.4 over (100, 0, 200).
  const auto faded =
      render_one(video(uniform_frame(core::PixelFormat::Nv12, 4, 4, 235, 128, 128), {4, 4, 8, 8, 0, 0.4F}), 8, 8,
                 {100, 0, 200, 255});
  const Px want{to_byte(0.4 + 100 / 255.0 * 0.6), to_byte(0.4), to_byte(0.4 + 200 / 255.0 * 0.6), 255};
  EXPECT_LE(max_diff(pixel_at(faded, 4, 4), want), 1);
}

// 8x8 image: top-left red, top-right green, bottom-left blue, bottom-right white.
std::shared_ptr<const core::RgbaImage> quadrants() {
  auto image = core::RgbaImage::transparent(8, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      Rgba8 c = x < 4 ? (y < 4 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255})
                      : (y < 4 ? Rgba8{0, 255, 0, 255} : Rgba8{255, 255, 255, 255});
      std::copy(c.begin(), c.end(), image.pixels.begin() + (y * 8 + x) * 4);
    }
  }
  return std::make_shared<const core::RgbaImage>(std::move(image));
}

constexpr Px kRed{255, 0, 0, 255};
constexpr Px kGreen{0, 255, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};
constexpr Px kWhite{255, 255, 255, 255};

TEST_F(CompositorTest, BitmapsArePlacedScaledTurnedFlippedAndCropped) {
  struct Case {
    const char* what;
    LayerPlacement placement;
    std::array<float, 4> uv;
    std::array<Px, 4> quarters;  // at quad fractions (1/4, 1/4), (3/4, 1/4), (1/4, 3/4), (3/4, 3/4)
  };
  const float pi = std::numbers::pi_v<float>;
  const std::vector<Case> cases = {
      {"plain", {32, 32, 32, 32, 0, 1}, {0, 0, 1, 1}, {kRed, kGreen, kBlue, kWhite}},
      {"flip h", {32, 32, 32, 32, 0, 1}, {1, 0, 0, 1}, {kGreen, kRed, kWhite, kBlue}},
      {"flip v", {32, 32, 32, 32, 0, 1}, {0, 1, 1, 0}, {kBlue, kWhite, kRed, kGreen}},
      {"crop", {32, 32, 32, 32, 0, 1}, {0.5F, 0, 1, 0.5F}, {kGreen, kGreen, kGreen, kGreen}},
      {"quarter turn", {32, 32, 32, 32, pi / 2, 1}, {0, 0, 1, 1}, {kBlue, kRed, kWhite, kGreen}},
      {"half turn", {32, 32, 32, 32, pi, 1}, {0, 0, 1, 1}, {kWhite, kBlue, kGreen, kRed}},
      {"scaled", {20, 40, 16, 48, 0, 1}, {0, 0, 1, 1}, {kRed, kGreen, kBlue, kWhite}},
  };
  for (const auto& c : cases) {
    auto layer = image_layer(quadrants(), c.placement);
    layer.uv_rect = c.uv;
    const auto image = render_one(layer, 64, 64);
    const auto& p = c.placement;
    const std::array<std::pair<float, float>, 4> at = {
        {{0.25F, 0.25F}, {0.75F, 0.25F}, {0.25F, 0.75F}, {0.75F, 0.75F}}};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto x = static_cast<std::uint32_t>(p.center_x - p.width / 2 + at[i].first * p.width);
      const auto y = static_cast<std::uint32_t>(p.center_y - p.height / 2 + at[i].second * p.height);
      EXPECT_EQ(pixel_at(image, x, y), c.quarters[i]) << c.what << " quarter " << i;
    }
    EXPECT_EQ(pixel_at(image, 2, 2), kBlack) << c.what;
  }
}

TEST_F(CompositorTest, BitmapOpacityAndTransparentTexelsComposePremultiplied) {
  // Half-transparent orange at opacity 0.5 over an opaque canvas.
  const auto image =
      render_one(image_layer(solid_image(2, 2, {255, 128, 0, 128}), {4, 4, 8, 8, 0, 0.5F}), 8, 8, {0, 0, 200, 255});
  const double a = 128.0 / 255.0 * 0.5;
  const double r = (255.0 * 128 + 127) / 255 / 255.0;  // the uploaded premultiplied channels
  const double g = std::floor((128.0 * 128 + 127) / 255) / 255.0;
  const Px want{to_byte(r * 0.5 + 0), to_byte(g * 0.5), to_byte(200 / 255.0 * (1 - a)), 255};
  EXPECT_LE(max_diff(pixel_at(image, 4, 4), want), 1) << show(pixel_at(image, 4, 4)) << " vs " << show(want);

  // A fully transparent texel adds exactly nothing, even over transparency and with a grade.
  auto clear = image_layer(solid_image(2, 2, {200, 100, 50, 0}), {4, 4, 8, 8, 0, 1});
  ColorGrade g1;
  g1.brightness = 0.5F;
  clear.with_color_grade(g1);
  EXPECT_EQ(pixel_at(render_one(clear, 8, 8, {0, 0, 0, 0}), 4, 4), (Px{0, 0, 0, 0}));
}

using Adj = std::array<float, 4>;

TEST_F(CompositorTest, GradeFollowsItsFormulaAndIsIdentityWhenDisabled) {
  const ref::C3 base = {0.6F, 0.4F, 0.2F};
  const Rgba8 color{153, 102, 51, 255};
  std::vector<ColorGrade> grades;
  auto add = [&](auto set) {
    ColorGrade g;
    set(g);
    grades.push_back(g);
  };
  add([](ColorGrade& g) { g.brightness = 0.2F; });
  add([](ColorGrade& g) { g.contrast = 0.5F; });
  add([](ColorGrade& g) { g.saturation = -0.7F; });
  add([](ColorGrade& g) { g.exposure = 0.3F; });
  add([](ColorGrade& g) {
    g.temperature = 0.4F;
    g.tint = -0.3F;
  });
  add([](ColorGrade& g) { g.hue = 1.0F; });
  add([](ColorGrade& g) {
    g.highlights = 0.8F;
    g.exposure = 0.2F;
  });
  add([](ColorGrade& g) { g.shadows = -0.6F; });
  add([](ColorGrade& g) {
    g.shadows = 0.6F;
    g.contrast = -0.2F;
    g.hue = -0.5F;
  });
  for (const auto& g : grades) {
    auto layer = solid_layer(color, {4, 4, 8, 8, 0, 1});
    layer.with_color_grade(g);
    const auto got = pixel_at(render_one(layer, 8, 8), 4, 4);
    const auto c = ref::grade(base, {g.brightness, g.contrast, g.saturation, 1},
                              {g.exposure, g.temperature, g.tint, g.hue}, {g.highlights, g.shadows, 0, 0});
    const Px want{to_byte(c[0]), to_byte(c[1]), to_byte(c[2]), 255};
    EXPECT_LE(max_diff(got, want), 1) << show(got) << " vs " << show(want);
  }
  // Values without the enabled flag change nothing.
  auto disabled = solid_layer(color, {4, 4, 8, 8, 0, 1});
  disabled.grade.values.brightness = 1.0F;
  disabled.grade.values.hue = 0.5F;
  EXPECT_EQ(pixel_at(render_one(disabled, 8, 8), 4, 4), (Px{153, 102, 51, 255}));
  auto video_disabled = video(uniform_frame(core::PixelFormat::Nv12, 2, 2, 235, 128, 128), {4, 4, 8, 8, 0, 1});
  video_disabled.grade.values.exposure = -1.0F;
  EXPECT_EQ(pixel_at(render_one(video_disabled, 8, 8), 4, 4), kWhite);
}

TEST_F(CompositorTest, VignetteDarkensTowardsTheQuadCorners) {
  auto layer = image_layer(solid_image(4, 4, {255, 255, 255, 255}), {16, 16, 32, 32, 0, 1});
  ColorGrade g;
  g.vignette = 0.8F;
  layer.with_color_grade(g);
  const auto image = render_one(layer, 32, 32);
  for (const auto& [x, y] : {std::pair{16U, 16U}, {0U, 0U}, {30U, 4U}, {8U, 27U}, {20U, 12U}}) {
    const float qx = (static_cast<float>(x) + 0.5F) / 32.0F;
    const float qy = (static_cast<float>(y) + 0.5F) / 32.0F;
    const float d = std::hypot(qx - 0.5F, qy - 0.5F) / (0.5F * std::sqrt(2.0F));
    const int want = to_byte(1.0F - 0.8F * ref::smoothstep(0.4F, 0.9F, d));
    EXPECT_NEAR(pixel_at(image, x, y)[0], want, 1) << x << "," << y;
  }
}

struct ShapeCase {
  const char* what;
  SdfParams params;
  float half_w, half_h;
  Rgba8 fill;
  std::optional<content::SdfStroke> stroke;
  float rotation = 0;
};

float shape_distance(const ShapeCase& c, ref::V2 p) {
  const ref::V2 half{c.half_w, c.half_h};
  const float radius = std::clamp(c.params.corner_radius(), 0.0F, std::min(c.half_w, c.half_h));
  switch (static_cast<std::uint32_t>(c.params.kind())) {
    case 0: return ref::round_box(p, half, radius);
    case 1: return ref::ellipse(p, half);
    case 2: {
      const auto& s = std::get<SdfParams::Star>(c.params.value);
      return ref::star(p, static_cast<float>(s.points), s.inner_ratio, half, radius);
    }
    case 3: return ref::capsule(p, half);
    case 4: return ref::arrow(p, half);
    default: return ref::heart(p, half);
  }
}

TEST_F(CompositorTest, ShapesCoverWhatTheirDistanceFunctionsSay) {
  const std::vector<ShapeCase> cases = {
      {"rounded rectangle", SdfParams::rounded_rectangle(6), 17, 11, {250, 200, 20, 255}, std::nullopt},
      {"ellipse", SdfParams::ellipse(), 16.3F, 9.6F, {20, 200, 250, 230}, std::nullopt},
      {"star", SdfParams::star(5, 0.45F, 1.5F), 15, 14, {255, 60, 60, 255}, std::nullopt},
      {"polygon", SdfParams::star(6, 0.8660254F, 0), 14.2F, 14.2F, {60, 255, 60, 255}, std::nullopt},
      {"stretched stroked star",
       SdfParams::star(8, 0.3F, 0),
       18.6F,
       11.2F,
       {60, 60, 255, 255},
       content::SdfStroke{{255, 255, 0, 255}, 4}},
      {"thin stroked star",
       SdfParams::star(7, 0.12F, 0.8F),
       9.3F,
       16.1F,
       {250, 250, 250, 180},
       content::SdfStroke{{10, 200, 10, 230}, 1.5F}},
      {"line", SdfParams::line(), 17.5F, 3.2F, {255, 255, 255, 255}, std::nullopt},
      {"arrow", SdfParams::arrow(), 16.4F, 10.3F, {180, 90, 250, 255}, std::nullopt},
      {"heart", SdfParams::heart(), 15.2F, 13.7F, {255, 20, 120, 255}, std::nullopt},
      {"stroked ellipse",
       SdfParams::ellipse(),
       13.1F,
       10.4F,
       {0, 0, 255, 255},
       content::SdfStroke{{255, 255, 0, 200}, 3}},
      {"stroke only",
       SdfParams::rounded_rectangle(3),
       12.4F,
       8.3F,
       {9, 9, 9, 0},
       content::SdfStroke{{255, 255, 255, 255}, 2}},
  };
  const Px bg{30, 40, 50, 255};
  for (const auto& c : cases) {
    CompositeLayer layer;
    layer.content = content::SdfShape{c.params, c.half_w, c.half_h, c.fill, c.stroke};
    layer.placement = {24, 24, 40, 34, 0, 0.9F};
    const auto image = render_one(layer, 48, 48, {30, 40, 50, 255});
    int worst = 0;
    for (std::uint32_t y = 0; y < 48; ++y) {
      for (std::uint32_t x = 0; x < 48; ++x) {
        const ref::V2 local{static_cast<float>(x) + 0.5F - 24.0F, static_cast<float>(y) + 0.5F - 24.0F};
        Px want = bg;
        if (std::abs(local.x) < 20 && std::abs(local.y) < 17) {
          const float d = shape_distance(c, local);
          auto cov = [](float v) { return std::clamp(0.5F - v / 2.0F, 0.0F, 1.0F); };
          const float fill_cov = cov(d) * c.fill[3] / 255.0F;
          const float sw = c.stroke ? c.stroke->width : 0.0F;
          const float stroke_cov = sw > 0 ? cov(std::abs(d) - sw / 2) * c.stroke->color[3] / 255.0F : 0.0F;
          const float a = stroke_cov + fill_cov * (1 - stroke_cov);
          if (a > 0) {
            const double alpha = a * 0.9;
            for (std::size_t ch = 0; ch < 3; ++ch) {
              const float sc = c.stroke ? c.stroke->color[ch] / 255.0F : 0.0F;
              const float rgb = (sc * stroke_cov + c.fill[ch] / 255.0F * fill_cov * (1 - stroke_cov)) / a;
              want[ch] = to_byte(rgb * alpha + bg[ch] / 255.0 * (1 - alpha));
            }
          }
        }
        const int diff = max_diff(pixel_at(image, x, y), want);
        worst = std::max(worst, diff);
        EXPECT_LE(diff, 2) << c.what << " at " << x << "," << y << ": " << show(pixel_at(image, x, y)) << " vs "
                           << show(want);
        if (diff > 2) break;
      }
    }
    // Inside the shape is the fill (or, stroke only, the canvas).
    const auto centre = pixel_at(image, 24, 24);
    if (c.fill[3] == 0) {
      EXPECT_EQ(centre, bg) << c.what;
    } else if (c.what != std::string("line")) {
      EXPECT_GT(max_diff(centre, bg), 100) << c.what;
    }
  }
}

TEST_F(CompositorTest, InvisibleShapesDrawNothingAndStarPointsAreClamped) {
  CompositeLayer nothing;
  nothing.content =
      content::SdfShape{SdfParams::ellipse(), 10, 10, {255, 0, 0, 0}, content::SdfStroke{{255, 255, 255, 255}, 0}};
  nothing.placement = {16, 16, 32, 32, 0, 1};
  const auto empty = render_one(nothing, 32, 32, {1, 2, 3, 255});
  for (std::size_t i = 0; i < empty.pixels.size(); i += 4) {
    ASSERT_EQ(pixel_at(empty, static_cast<std::uint32_t>(i / 4 % 32), static_cast<std::uint32_t>(i / 128)),
              (Px{1, 2, 3, 255}));
  }
  auto star_with = [&](std::uint32_t points) {
    CompositeLayer s;
    s.content = content::SdfShape{SdfParams::star(points, 0.5F, 0), 14, 14, {255, 255, 255, 255}, std::nullopt};
    s.placement = {16, 16, 32, 32, 0, 1};
    return render_one(s, 32, 32);
  };
  EXPECT_EQ(star_with(0), star_with(3));
  EXPECT_EQ(star_with(2), star_with(3));
  EXPECT_EQ(star_with(25), star_with(20));
  EXPECT_NE(star_with(4), star_with(3));
}

TEST_F(CompositorTest, MasksShapeTheLayerAlphaAsTheirFormulasSay) {
  const std::vector<ref::Mask> masks = {
      {0, 0, false, {0, 0}, {1, 1}, 0, 0},
      {1, 0, false, {0, 0}, {1, 1}, 0, 0},
      {0, 0.1F, false, {0.2F, 0}, {1, 1}, 0.5F, 0},
      {2, 0, false, {0, 0}, {0.8F, 0.6F}, 0, 0},
      {2, 0.05F, true, {-0.1F, 0.1F}, {0.5F, 0.7F}, 0.3F, 0},
      {3, 0, false, {0, 0}, {0.7F, 0.5F}, 0, 0.6F},
      {3, 0.02F, false, {0.1F, 0}, {0.6F, 0.6F}, 0.785F, 1.0F},
      {4, 0, false, {0, 0}, {0.9F, 0.9F}, 0, 0},
      {5, 0, false, {0, 0}, {0.9F, 0.9F}, 0, 0},
      {9, 0, true, {0, 0.05F}, {0.8F, 0.8F}, -0.2F, 0},
  };
  for (const auto& m : masks) {
    auto layer = image_layer(solid_image(4, 4, {255, 255, 255, 255}), {24, 24, 40, 32, 0, 1});
    layer.mask = LayerMask{static_cast<std::uint32_t>(m.kind),
                           m.feather,
                           m.invert,
                           m.center.x,
                           m.center.y,
                           m.size.x,
                           m.size.y,
                           m.rotation,
                           m.roundness};
    const auto image = render_one(layer, 48, 48);
    int failures = 0;
    for (std::uint32_t y = 8; y < 40 && failures < 3; ++y) {
      for (std::uint32_t x = 4; x < 44 && failures < 3; ++x) {
        const ref::V2 local{static_cast<float>(x) + 0.5F - 24.0F, static_cast<float>(y) + 0.5F - 24.0F};
        const int want = to_byte(ref::mask_alpha(local, {20, 16}, m));
        const auto got = pixel_at(image, x, y);
        if (std::abs(got[0] - want) > 2) {
          ++failures;
          ADD_FAILURE() << "mask kind " << m.kind << " at " << x << "," << y << ": " << got[0] << " vs " << want;
        }
      }
    }
  }
}

TEST_F(CompositorTest, LinearMaskRampsOverTwoPixelsAroundTheCentreLine) {
  auto layer = image_layer(solid_image(4, 4, {255, 255, 255, 255}), {16, 8, 32, 16, 0, 1});
  layer.mask = LayerMask{};
  const auto image = render_one(layer, 32, 16);
  EXPECT_EQ(pixel_at(image, 10, 8)[0], 0);
  EXPECT_NEAR(pixel_at(image, 15, 8)[0], to_byte(0.5 - 0.5 / 2), 1);  // x = -0.5
  EXPECT_NEAR(pixel_at(image, 16, 8)[0], to_byte(0.5 + 0.5 / 2), 1);  // x = +0.5
  EXPECT_EQ(pixel_at(image, 20, 8)[0], 255);
}

TEST_F(CompositorTest, ChromaKeyRemovesTheKeyColourFromImagesAndVideo) {
  // Left half green, right half red.
  auto split = core::RgbaImage::transparent(8, 4);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const Rgba8 c = x < 4 ? Rgba8{0, 255, 0, 255} : Rgba8{255, 0, 0, 255};
      std::copy(c.begin(), c.end(), split.pixels.begin() + (y * 8 + x) * 4);
    }
  }
  auto layer = image_layer(std::make_shared<const core::RgbaImage>(split), {16, 8, 32, 16, 0, 1});
  layer.chroma_key = LayerChromaKey{0, 1, 0, 0.5F, 0};
  const auto image = render_one(layer, 32, 16, {0, 0, 255, 255});
  EXPECT_EQ(pixel_at(image, 4, 8), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(image, 28, 8), kRed);

  // A near-key colour is partly kept, as the smoothstep says; shadow keys dark pixels less.
  const ref::C3 near{0.2F, 0.8F, 0.1F};
  auto tinted = image_layer(solid_image(2, 2, {51, 204, 26, 255}), {4, 4, 8, 8, 0, 1});
  tinted.chroma_key = LayerChromaKey{0, 1, 0, 0.7F, 0.5F};
  const float keep = ref::chroma_keep({51 / 255.0F, 204 / 255.0F, 26 / 255.0F}, {0, 1, 0}, 0.7F, 0.5F);
  (void)near;
  const auto got = pixel_at(render_one(tinted, 8, 8), 4, 4);
  EXPECT_NEAR(got[1], to_byte(204 / 255.0 * keep), 2);

  // Video: the key is tested on the ungraded colour.
  auto green = video(uniform_frame(core::PixelFormat::Nv12, 4, 4, 173, 42, 26), {4, 4, 8, 8, 0, 1});
  const auto rgb = ref::yuv_to_rgb(173 / 255.0F, 42 / 255.0F, 26 / 255.0F, 0.2126F, 0.0722F, false);
  green.chroma_key = LayerChromaKey{rgb[0], rgb[1], rgb[2], 0.3F, 0};
  ColorGrade g;
  g.brightness = 0.8F;
  green.with_color_grade(g);
  EXPECT_EQ(pixel_at(render_one(green, 8, 8, {7, 8, 9, 255}), 4, 4), (Px{7, 8, 9, 255}));
}

TEST_F(CompositorTest, GlyphInstancesLandWhereTheySay) {
  const auto bitmaps = std::make_shared<const std::vector<core::RgbaImage>>(std::vector<core::RgbaImage>{
      *solid_image(4, 4, {255, 0, 0, 255}), core::RgbaImage{}, *solid_image(6, 6, {0, 0, 255, 255})});
  CompositeLayer layer;
  layer.content = content::Glyphs{bitmaps,
                                  {GlyphInstance{10, 10, 8, 8, 0, 0, 1}, GlyphInstance{30, 20, 12, 12, 2, 0.4F, 1},
                                   GlyphInstance{50, 40, 10, 6, 0, std::numbers::pi_v<float> / 2, 3.0F},
                                   GlyphInstance{40, 10, 8, 8, 1, 0, 1},  // empty bitmap: skipped
                                   GlyphInstance{10, 50, 8, 8, 7, 0, 1},  // no such glyph: skipped
                                   GlyphInstance{30, 50, 8, 8, 0, 0, 0}},  // invisible
                                  11};
  layer.placement = {32, 32, 64, 64, 0, 0.5F};
  const auto image = render_one(layer, 64, 64);
  const int half_red = to_byte(0.5);
  EXPECT_LE(max_diff(pixel_at(image, 10, 10), (Px{half_red, 0, 0, 255})), 1);
  EXPECT_LE(max_diff(pixel_at(image, 30, 20), (Px{0, 0, half_red, 255})), 1);
  // Opacity is clamped to 1 per instance, then the layer's 0.5 applies.
  // The 10x6 glyph is turned upright: it reaches 4 px above its centre, not 4 px beside it.
  EXPECT_LE(max_diff(pixel_at(image, 50, 36), (Px{half_red, 0, 0, 255})), 1);
  EXPECT_EQ(pixel_at(image, 54, 40), kBlack);
  for (const auto& [x, y] : {std::pair{40U, 10U}, {10U, 50U}, {30U, 50U}, {20U, 10U}}) {
    EXPECT_EQ(pixel_at(image, x, y), kBlack) << x << "," << y;
  }
}

}  // namespace
}  // namespace velmora::compositor::testing
