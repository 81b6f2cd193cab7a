// Layer records, uniform packing and build_layer: uploads, pipeline choice
// and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "compositor_fixture.hpp"

namespace velmora::compositor::testing {
namespace {

TEST(CompositeLayerBuilders, GradeIsEnabledOnlyWithANonZeroValue) {
  CompositeLayer layer;
  layer.with_color_grade(ColorGrade{});
  EXPECT_EQ(layer.grade.enabled, 0U);
  ColorGrade g;
  g.hue = -0.25F;
  layer.with_color_grade(g);
  EXPECT_EQ(layer.grade.enabled, 1U);
  EXPECT_EQ(layer.grade.values, g);
  layer.with_color_grade(std::nullopt);
  EXPECT_EQ(layer.grade, LayerColorGrade{});
}

TEST(CompositeLayerBuilders, LutIsKeptOnlyWithATableAndPositiveStrength) {
  auto cube = std::make_shared<const CubeLut>();
  CompositeLayer layer;
  layer.with_lut(LutRef{"a.cube", cube, 0.5F});
  ASSERT_TRUE(layer.lut);
  EXPECT_EQ(layer.lut->key, "a.cube");
  for (const auto& refused :
       {LutRef{"a.cube", cube, 0.0F}, LutRef{"a.cube", cube, -1.0F}, LutRef{"a.cube", nullptr, 1.0F}}) {
    layer.with_lut(LutRef{"b.cube", cube, 1.0F});
    layer.with_lut(refused);
    EXPECT_FALSE(layer.lut);
  }
  layer.with_lut(std::nullopt);
  EXPECT_FALSE(layer.lut);
  layer.with_blur_passes({LayerPlacement{}, LayerPlacement{}});
  EXPECT_EQ(layer.motion_blur_samples.size(), 2U);
}

// Where the affine puts a corner, in canvas pixels.
std::array<float, 2> corner_on_canvas(const PlacementAffine& a, float cx, float cy, float w, float h) {
  const float x = a.linear[0] * cx + a.linear[2] * cy + a.trans_opacity[0];
  const float y = a.linear[1] * cx + a.linear[3] * cy + a.trans_opacity[1];
  return {(x + 1.0F) * w / 2.0F, (1.0F - y) * h / 2.0F};
}

TEST(PlacementAffine, CornersLandAtTheCentrePlusTheClockwiseRotatedOffset) {
  struct Case {
    LayerPlacement placement;
    float extra;
  };
  const float pi = std::numbers::pi_v<float>;
  const std::array<Case, 4> cases = {{
      {{100, 50, 40, 20, 0, 0.75F}, 0},
      {{100, 50, 40, 20, pi / 6, 1}, 0},
      {{30, 70, 10, 60, -1.1F, 1}, pi / 2},
      {{0, 0, 8, 8, 0, 1}, pi},
  }};
  for (const auto& c : cases) {
    const auto a = placement_affine(200, 100, c.placement, c.extra);
    EXPECT_EQ(a.trans_opacity[2], c.placement.opacity);
    EXPECT_EQ(a.trans_opacity[3], 0.0F);
    const float t = c.placement.rotation + c.extra;
    for (const auto& [qx, qy] : {std::pair{-0.5F, -0.5F}, {0.5F, -0.5F}, {-0.5F, 0.5F}, {0.5F, 0.5F}}) {
      const float ox = qx * c.placement.width;
      const float oy = qy * c.placement.height;
      const float want_x = c.placement.center_x + std::cos(t) * ox - std::sin(t) * oy;
      const float want_y = c.placement.center_y + std::sin(t) * ox + std::cos(t) * oy;
      const auto got = corner_on_canvas(a, qx, qy, 200, 100);
      EXPECT_NEAR(got[0], want_x, 1e-3) << qx << "," << qy;
      EXPECT_NEAR(got[1], want_y, 1e-3) << qx << "," << qy;
    }
  }
}

TEST(UniformPacking, GradeVectorsFollowTheEnabledFlag) {
  LayerColorGrade grade;
  grade.values = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 0.9F, 0.25F, 0.35F};
  EXPECT_EQ(pack_grade(grade), (std::array<Vec4, 3>{}));
  grade.enabled = 1;
  const std::array<Vec4, 3> packed = {Vec4{0.1F, 0.2F, 0.3F, 1.0F}, Vec4{0.4F, 0.5F, 0.6F, 0.7F},
                                      Vec4{0.8F, 0.9F, 0.25F, 0.35F}};
  EXPECT_EQ(pack_grade(grade), packed);
  LayerColorGrade zero;
  zero.enabled = 1;
  EXPECT_EQ(pack_grade(zero), (std::array<Vec4, 3>{}));
  EXPECT_EQ(pack_grade(zero, false)[0], (Vec4{0, 0, 0, 1}));
}

TEST(UniformPacking, EffectsRecordOfMaskAndChroma) {
  CompositeLayer layer;
  layer.placement = {0, 0, 80, 40, 0, 1};
  const std::array<Vec4, 5> none = {Vec4{}, Vec4{}, Vec4{}, Vec4{40, 20, 0, 0}, Vec4{0, 0, 1, 1}};
  EXPECT_EQ(pack_effects(layer), none);
  layer.mask = LayerMask{3, 0.2F, true, 0.1F, -0.2F, 0.5F, 0.0F, 0.3F, 0.4F};
  layer.chroma_key = LayerChromaKey{0.1F, 0.9F, 0.2F, 0.6F, 0.3F};
  const std::array<Vec4, 5> both = {Vec4{3, 0.2F, 1, 1}, Vec4{0.1F, 0.9F, 0.2F, 1}, Vec4{0.6F, 0.3F, 0, 0},
                                    Vec4{40, 20, 0.3F, 0.4F}, Vec4{0.1F, -0.2F, 0.5F, 0.001F}};
  EXPECT_EQ(pack_effects(layer), both);
  EXPECT_EQ(uniform_bytes(both).size(), 80U);
}

TEST(RgbaUploadPixels, PremultipliesWithRoundingAndKeepsFittingSizes) {
  core::RgbaImage image{{200, 100, 3, 128, 255, 255, 255, 0, 10, 20, 30, 255, 255, 1, 254, 1}, 2, 2};
  const auto upload = rgba_upload_pixels(16, image, 16);
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->width, 2U);
  EXPECT_EQ(upload->height, 2U);
  std::vector<std::uint8_t> want;
  for (std::size_t i = 0; i < 16; i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      want.push_back(static_cast<std::uint8_t>((image.pixels[i + c] * a + 127) / 255));
    want.push_back(static_cast<std::uint8_t>(a));
  }
  EXPECT_EQ(upload->pixels, want);
  EXPECT_EQ(upload->pixels[4], 0);  // transparent texels upload as (0, 0, 0, 0)
}

TEST(RgbaUploadPixels, OversizedBitmapsShrinkToTheLimitKeepingTheAspect) {
  const auto image = *solid_image(40, 10, {255, 0, 0, 255});
  const auto upload = rgba_upload_pixels(16, image, image.pixels.size());
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->width, 16U);
  EXPECT_EQ(upload->height, 4U);
  ASSERT_EQ(upload->pixels.size(), 16U * 4U * 4U);
  EXPECT_EQ(upload->pixels[0], 255);
  EXPECT_EQ(upload->pixels[3], 255);
  const auto zero = rgba_upload_pixels(0, image, image.pixels.size());
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().message(), "malformed frame: GPU reports a zero 2D texture limit");
}

VideoFrame yuv_frame(core::PixelFormat format, std::uint32_t w, std::uint32_t h, std::uint8_t y = 16,
                     std::uint8_t cb = 128, std::uint8_t cr = 128) {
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

CompositeLayer video_layer(VideoFrame frame, LayerPlacement placement) {
  CompositeLayer layer;
  layer.content = content::Yuv{std::make_shared<const VideoFrame>(std::move(frame))};
  layer.placement = placement;
  return layer;
}

TEST_F(CompositorTest, LayersWithAMaskOrAChromaKeyAndOnlyThoseUseTheFxPipelines) {
  const LayerPlacement at{4, 4, 8, 8, 0, 1};
  struct Case {
    bool mask;
    bool chroma;
    PipelineKind image;
    PipelineKind video;
  };
  const std::array<Case, 4> cases = {{{false, false, PipelineKind::Rgba, PipelineKind::Yuv},
                                      {true, false, PipelineKind::RgbaFx, PipelineKind::YuvFx},
                                      {false, true, PipelineKind::RgbaFx, PipelineKind::YuvFx},
                                      {true, true, PipelineKind::RgbaFx, PipelineKind::YuvFx}}};
  for (const auto& c : cases) {
    auto image = image_layer(solid_image(2, 2, {1, 2, 3, 255}), at);
    auto video = video_layer(yuv_frame(core::PixelFormat::Nv12, 4, 4), at);
    for (auto* layer : {&image, &video}) {
      if (c.mask) layer->mask = LayerMask{};
      if (c.chroma) layer->chroma_key = LayerChromaKey{};
    }
    auto built_image = compositor().build_layer(ctx(), 8, 8, image);
    auto built_video = compositor().build_layer(ctx(), 8, 8, video);
    ASSERT_TRUE(built_image && built_video);
    EXPECT_EQ(built_image->pipeline, c.image);
    EXPECT_EQ(built_video->pipeline, c.video);
    EXPECT_EQ(built_image->uniforms.size(), c.mask || c.chroma ? 2U : 1U);
    EXPECT_EQ(built_video->uniforms.size(), c.mask || c.chroma ? 2U : 1U);
    EXPECT_EQ(built_video->bind_group.label(), "velmora.yuv.bg");
    EXPECT_EQ(built_image->bind_group.label(), c.mask || c.chroma ? "velmora.rgba_fx.bg" : "velmora.rgba.bg");
  }
  EXPECT_EQ(compositor().build_layer(ctx(), 8, 8, solid_layer({0, 0, 0, 255}, at))->pipeline, PipelineKind::Solid);
}

TEST_F(CompositorTest, OddVideoSizesGetRoundedUpChromaPlanes) {
  const std::array<std::pair<core::PixelFormat, std::vector<std::string>>, 2> cases = {
      {{core::PixelFormat::Nv12, {"y", "uv"}}, {core::PixelFormat::Yuv420p, {"y", "u", "v"}}}};
  for (const auto& [format, labels] : cases) {
    auto built =
        compositor().build_layer(ctx(), 64, 64, video_layer(yuv_frame(format, 1919, 1081), {32, 32, 64, 64, 0, 1}));
    ASSERT_TRUE(built) << built.error().message();
    ASSERT_EQ(built->textures.size(), labels.size());
    EXPECT_EQ(built->textures[0].width(), 1919U);
    EXPECT_EQ(built->textures[0].height(), 1081U);
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(built->textures[i].label(), labels[i]);
    for (std::size_t i = 1; i < labels.size(); ++i) {
      EXPECT_EQ(built->textures[i].width(), 960U);
      EXPECT_EQ(built->textures[i].height(), 541U);
    }
  }
}

TEST_F(CompositorTest, BitmapsBeyondTheDeviceLimitUploadShrunk) {
  const auto limit = ctx().device.limits().max_texture_dimension_2d;
  auto built = compositor().build_layer(
      ctx(), 64, 64, image_layer(solid_image(limit + limit / 2, 3, {9, 9, 9, 255}), {32, 32, 64, 2, 0, 1}));
  ASSERT_TRUE(built) << built.error().message();
  ASSERT_EQ(built->textures.size(), 1U);
  EXPECT_EQ(built->textures[0].label(), "velmora.rgba.tex");
  EXPECT_EQ(built->textures[0].width(), limit);
  EXPECT_EQ(built->textures[0].height(), 2U);
}

TEST_F(CompositorTest, MalformedContentIsRefusedWithItsExactText) {
  const LayerPlacement at{4, 4, 8, 8, 0, 1};
  auto short_nv12 = yuv_frame(core::PixelFormat::Nv12, 4, 4);
  std::get<std::vector<FramePlane>>(short_nv12.storage)[1].bytes.resize(7);
  auto narrow_stride = yuv_frame(core::PixelFormat::Yuv420p, 4, 4);
  std::get<std::vector<FramePlane>>(narrow_stride.storage)[0].stride = 3;
  auto missing_plane = yuv_frame(core::PixelFormat::Yuv420p, 4, 4);
  std::get<std::vector<FramePlane>>(missing_plane.storage).pop_back();
  auto rgba_frame = yuv_frame(core::PixelFormat::Nv12, 4, 4);
  rgba_frame.format = core::PixelFormat::Rgba8;
  auto p010 = yuv_frame(core::PixelFormat::Nv12, 4, 4);
  p010.format = core::PixelFormat::P010;
  auto surface = yuv_frame(core::PixelFormat::Nv12, 4, 4);
  surface.storage = GpuSurfaceHandle{42};
  auto no_size = yuv_frame(core::PixelFormat::Nv12, 4, 4);
  no_size.coded_height = 0;

  std::uint64_t next_key = 100;
  auto glyphs_layer = [&](std::vector<core::RgbaImage> bitmaps, std::vector<GlyphInstance> instances) {
    CompositeLayer layer;
    layer.content = content::Glyphs{std::make_shared<const std::vector<core::RgbaImage>>(std::move(bitmaps)),
                                    std::move(instances), next_key++};
    layer.placement = at;
    return layer;
  };
  const auto glyph = *solid_image(2, 2, {255, 255, 255, 255});

  struct Case {
    CompositeLayer layer;
    std::string text;
  };
  const std::vector<Case> cases = {
      {image_layer(std::make_shared<const core::RgbaImage>(core::RgbaImage{{}, 3, 0}), at),
       "malformed frame: rgba bitmap is 3x0"},
      {image_layer(std::make_shared<const core::RgbaImage>(core::RgbaImage{std::vector<std::uint8_t>(15), 2, 2}), at),
       "malformed frame: rgba bitmap: 15 bytes < 2×2×4"},
      {video_layer(no_size, at), "malformed frame: coded size is 4x0"},
      {video_layer(surface, at),
       "unsupported frame format: zero-copy GPU surface import is not implemented on this platform yet"},
      {video_layer(rgba_frame, at),
       "unsupported frame format: Rgba8 is not handled by the compositor yet (8-bit NV12 / I420 only)"},
      {video_layer(p010, at),
       "unsupported frame format: P010 is not handled by the compositor yet (8-bit NV12 / I420 only)"},
      {video_layer(missing_plane, at), "malformed frame: Yuv420p needs 3 planes, got 2"},
      {video_layer(short_nv12, at), "malformed frame: uv plane: 7 bytes < stride 4 × 2 rows"},
      {video_layer(narrow_stride, at), "malformed frame: y plane: stride 3 < 4 bytes per row"},
      {glyphs_layer({}, {GlyphInstance{1, 1, 2, 2, 0, 0, 1}}),
       "malformed frame: glyphs layer has no drawable instances"},
      {glyphs_layer({glyph}, {}), "malformed frame: glyphs layer has no drawable instances"},
      {glyphs_layer({glyph}, {GlyphInstance{1, 1, 2, 2, 0, 0, 0}, GlyphInstance{1, 1, 2, 2, 0, 0, -1},
                              GlyphInstance{1, 1, 0, 2, 0, 0, 1}, GlyphInstance{1, 1, 2, 2, 5, 0, 1}}),
       "malformed frame: glyphs layer produced no visible instances"},
      {glyphs_layer({core::RgbaImage{std::vector<std::uint8_t>(8), 2, 2}}, {GlyphInstance{1, 1, 2, 2, 0, 0, 1}}),
       "malformed frame: glyph bitmap: 8 bytes < 2×2×4"},
  };
  for (const auto& c : cases) {
    auto built = compositor().build_layer(ctx(), 8, 8, c.layer);
    ASSERT_FALSE(built) << c.text;
    EXPECT_EQ(built.error().message(), c.text);
  }
}

}  // namespace
}  // namespace velmora::compositor::testing
