// Motion-blur accumulation and the layer draw into an offscreen target, with a
// small rectangle-drawing pipeline standing in for a built layer.

#include <gtest/gtest.h>

#include "effect_pass_fixture.hpp"
#include "motion_blur.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;
using testing::RecordedPass;

// A rectangle in canvas pixels (x0, y0, x1, y1) filled with a premultiplied
// colour; the instanced variant takes each rectangle from the instance buffer.
constexpr const char* kRectShader = R"(
layout(binding = 0) uniform Quad {
  vec4 rect;
  vec4 color;
  vec4 canvas;
} q;
#ifdef VELMORA_VERTEX
#ifdef INSTANCED
layout(location = 0) in vec4 instance_rect;
#endif
void vs() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                  vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
#ifdef INSTANCED
  vec4 r = instance_rect;
#else
  vec4 r = q.rect;
#endif
  vec2 p = mix(r.xy, r.zw, corners[gl_VertexID]);
  gl_Position = vec4(2.0 * p.x / q.canvas.x - 1.0, 1.0 - 2.0 * p.y / q.canvas.y, 0.0, 1.0);
}
#endif
#ifdef VELMORA_FRAGMENT
layout(location = 0) out vec4 o_color;
void fs() { o_color = q.color; }
#endif
)";

class MotionBlurTest : public testing::PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    if (IsSkipped()) return;
    layout_ = must(device().create_bind_group_layout(
        {"velmora.test.rect.bgl", {gpu::BindGroupLayoutEntry::uniform(0, gpu::ShaderStages::VertexFragment)}}));
    plain_ = make_pipeline(false);
    instanced_ = make_pipeline(true);
  }

  gpu::RenderPipeline make_pipeline(bool instanced) {
    auto pipeline_layout = must(device().create_pipeline_layout({"velmora.test.rect", {layout_}}));
    auto module = device().create_shader_module(
        {"velmora.test.rect", std::string(instanced ? "#define INSTANCED 1\n" : "") + kRectShader});
    gpu::RenderPipelineDescriptor desc;
    desc.label = "velmora.test.rect";
    desc.layout = pipeline_layout;
    std::vector<gpu::VertexBufferLayout> buffers;
    if (instanced) {
      buffers.push_back({16, gpu::VertexStepMode::Instance, {{gpu::VertexFormat::Float32x4, 0, 0}}});
    }
    desc.vertex = {module, "vs", buffers};
    desc.fragment = {
        module, "fs", {{gpu::TextureFormat::Rgba8Unorm, gpu::BlendState::premultiplied(), gpu::ColorWrites::All}}};
    return must(device().create_render_pipeline(desc));
  }

  // What one draw of a test layer needs.
  struct RectDraw {
    gpu::RenderPipeline pipeline;
    gpu::BindGroup bind_group;
    gpu::Buffer instance_buffer;  // empty: not instanced
    std::uint32_t instance_count = 1;
  };
  static void draw(gpu::RenderPass& pass, const RectDraw& layer) {
    draw_layer_to_offscreen(pass, layer.pipeline, layer.bind_group,
                            layer.instance_buffer ? &layer.instance_buffer : nullptr, layer.instance_count);
  }

  // A layer drawing `rect` in the premultiplied colour `color` (bytes).
  RectDraw rect_layer(std::array<float, 4> rect, Px color) {
    std::array<float, 12> quad = {rect[0],
                                  rect[1],
                                  rect[2],
                                  rect[3],
                                  color[0] / 255.0F,
                                  color[1] / 255.0F,
                                  color[2] / 255.0F,
                                  color[3] / 255.0F,
                                  float{kWidth},
                                  float{kHeight},
                                  0.0F,
                                  0.0F};
    auto buffer = must(device().create_buffer_init({"velmora.test.rect.uniforms",
                                                    {reinterpret_cast<const std::uint8_t*>(quad.data()), sizeof(quad)},
                                                    gpu::BufferUsage::Uniform}));
    auto group = must(device().create_bind_group({"velmora.test.rect.bg", layout_, {{0, gpu::BufferBinding{buffer}}}}));
    return {plain_, group, {}, 1};
  }

  Image accumulate(const std::vector<RectDraw>& samples, std::vector<RecordedPass>* passes = nullptr) {
    put(pool().a(), Image::filled(kWidth, kHeight, {7, 7, 7, 7}));
    auto e = encoder();
    must(accumulate_motion_blur_samples(device(), e, registry(), pool(), samples.size(),
                                        [&](std::size_t i, gpu::RenderPass& pass) { draw(pass, samples[i]); }));
    if (passes != nullptr) *passes = testing::recorded_passes(e);
    submit(e);
    return read(pool().a());
  }

  // The layer drawn once, straight into C.
  Image plain(const RectDraw& layer) {
    auto e = encoder();
    {
      auto pass = e.begin_render_pass({"velmora.test.plain", {{pool().c(), gpu::Operations::clear({0, 0, 0, 0})}}});
      draw(pass, layer);
    }
    submit(e);
    return read(pool().c());
  }

  gpu::BindGroupLayout layout_;
  gpu::RenderPipeline plain_;
  gpu::RenderPipeline instanced_;
};

constexpr Px kColor = {204, 102, 50, 255};

TEST_F(MotionBlurTest, SingleSampleReproducesThePlainLayer) {
  const auto layer = rect_layer({2, 1, 9, 6}, kColor);
  const auto blurred = accumulate({layer});
  EXPECT_EQ(blurred.bytes, plain(layer).bytes);
  EXPECT_EQ(blurred.at(4, 3), kColor);
  EXPECT_EQ(blurred.at(12, 3), (Px{0, 0, 0, 0}));
}

TEST_F(MotionBlurTest, TwoPlacementsGiveTwoHalfOpacityCopies) {
  std::vector<RecordedPass> passes;
  const auto out = accumulate({rect_layer({0, 0, 6, 8}, kColor), rect_layer({4, 0, 10, 8}, kColor)}, &passes);
  const Px half = {102, 51, 25, 128};
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    const bool first = x < 6;
    const bool second = x >= 4 && x < 10;
    const Px expected = first && second ? kColor : (first || second) ? half : Px{0, 0, 0, 0};
    EXPECT_TRUE(px_near(out.at(x, 4), expected, 1)) << x << ": " << testing::show(out.at(x, 4));
  }
  const std::vector<RecordedPass> expected = {
      {"velmora.motion_blur.clear", "velmora.offscreen.a"}, {"velmora.motion_blur.sample", "velmora.offscreen.b"},
      {"velmora.accumulate.pass", "velmora.offscreen.a"},   {"velmora.motion_blur.sample", "velmora.offscreen.b"},
      {"velmora.accumulate.pass", "velmora.offscreen.a"},
  };
  EXPECT_EQ(passes, expected);
}

TEST_F(MotionBlurTest, IdenticalSamplesAverageBackToTheLayer) {
  const auto layer = rect_layer({3, 2, 12, 7}, kColor);
  const auto out = accumulate({layer, layer, layer, layer});
  const auto reference = plain(layer);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      // Each quarter is rounded to 8 bits before it is added.
      EXPECT_TRUE(px_near(out.at(x, y), reference.at(x, y), 2)) << x << "," << y;
    }
  }
}

TEST_F(MotionBlurTest, NoSamplesOnlyClearsTheAverage) {
  std::vector<RecordedPass> passes;
  const auto out = accumulate({}, &passes);
  EXPECT_EQ(passes, (std::vector<RecordedPass>{{"velmora.motion_blur.clear", "velmora.offscreen.a"}}));
  EXPECT_EQ(out.bytes, Image::filled(kWidth, kHeight, {0, 0, 0, 0}).bytes);
}

TEST_F(MotionBlurTest, WeightedAdditiveAddsAScaledCopy) {
  put(pool().a(), Image::filled(kWidth, kHeight, {10, 20, 30, 40}));
  put(pool().b(), Image::filled(kWidth, kHeight, {100, 60, 200, 200}));
  auto e = encoder();
  must(blit_weighted_additive(device(), e, registry(), pool().b(), pool().a(), 0.5F));
  submit(e);
  EXPECT_TRUE(px_near(read(pool().a()).at(5, 5), {60, 50, 130, 140}, 1));
}

TEST_F(MotionBlurTest, InstancedLayersDrawEveryInstance) {
  const std::array<float, 8> rects = {0, 0, 2, 2, 10, 4, 14, 8};
  auto instances =
      must(device().create_buffer_init({"velmora.test.instances",
                                        {reinterpret_cast<const std::uint8_t*>(rects.data()), sizeof(rects)},
                                        gpu::BufferUsage::Vertex}));
  auto layer = rect_layer({0, 0, 0, 0}, kColor);
  layer.pipeline = instanced_;
  layer.instance_buffer = instances;
  layer.instance_count = 2;
  const auto out = plain(layer);
  EXPECT_EQ(out.at(1, 1), kColor);
  EXPECT_EQ(out.at(12, 6), kColor);
  EXPECT_EQ(out.at(6, 3), (Px{0, 0, 0, 0}));
}

}  // namespace
}  // namespace velmora::compositor
