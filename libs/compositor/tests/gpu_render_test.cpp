// Drawing through the layer: orientation, formats, blending, instancing,
// uniform layouts, copies, and the errors of shaders and commands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "gpu_detail.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/gpu_context.hpp"

namespace velmora::compositor::gpu {
namespace {

template <typename T>
T must(GpuResult<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  return std::move(*result);
}

void must(GpuResult<void> result) {
  if (!result) throw std::runtime_error(result.error().message());
}

// Six vertices covering the target; uv (0, 0) is the top-left corner.
constexpr const char* kFullscreen = R"(
#ifdef VELMORA_VERTEX
out vec2 v_uv;
void vs() {
  vec2 pos[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                        vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
  vec2 uv[6] = vec2[6](vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(0.0, 0.0),
                       vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(1.0, 0.0));
  gl_Position = vec4(pos[gl_VertexID], 0.0, 1.0);
  v_uv = uv[gl_VertexID];
}
#endif
)";

std::string fullscreen_with(const std::string& fragment) {
  return std::string(kFullscreen) + "#ifdef VELMORA_FRAGMENT\nin vec2 v_uv;\nlayout(location = 0) out vec4 o_color;\n" +
         fragment + "\n#endif\n";
}

std::vector<std::uint8_t> floats_to_bytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

using Rgba = std::array<int, 4>;

Rgba pixel(const std::vector<std::uint8_t>& image, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const auto i = (std::size_t{y} * width + x) * 4;
  return {image[i], image[i + 1], image[i + 2], image[i + 3]};
}

bool near(const Rgba& a, const Rgba& b, int tolerance) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

std::string show(const Rgba& p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

class GpuRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = GpuContext::new_headless_blocking();
    if (!created) GTEST_SKIP() << created.error().message();
    ctx_ = std::move(*created);
    sampler_nearest_ = must(device().create_sampler({.label = "velmora.test.nearest"}));
    sampler_linear_ = must(device().create_sampler(
        {.label = "velmora.test.linear", .mag_filter = FilterMode::Linear, .min_filter = FilterMode::Linear}));
  }

  [[nodiscard]] const Device& device() const { return ctx_->device; }
  [[nodiscard]] const Queue& queue() const { return ctx_->queue; }

  Texture target(std::uint32_t w, std::uint32_t h, TextureFormat format = TextureFormat::Rgba8Unorm) {
    return must(device().create_texture({"velmora.test.target",
                                         {w, h, 1},
                                         1,
                                         1,
                                         TextureDimension::D2,
                                         format,
                                         TextureUsage::RenderAttachment | TextureUsage::CopySrc |
                                             TextureUsage::TextureBinding | TextureUsage::CopyDst}));
  }

  Texture upload(Extent3d size, TextureFormat format, TextureDimension dimension, const std::vector<std::uint8_t>& data,
                 std::optional<std::uint32_t> bytes_per_row = std::nullopt,
                 std::optional<std::uint32_t> rows_per_image = std::nullopt) {
    auto t =
        must(device().create_texture({"velmora.test.upload", size, 1, 1, dimension, format,
                                      TextureUsage::TextureBinding | TextureUsage::CopyDst | TextureUsage::CopySrc}));
    must(queue().write_texture({t}, data, {0, bytes_per_row, rows_per_image}, size));
    return t;
  }

  struct Pipe {
    RenderPipeline pipeline;
    BindGroupLayout layout;
  };

  Pipe pipeline(const std::string& source, std::vector<BindGroupLayoutEntry> entries,
                std::optional<BlendState> blend = std::nullopt, std::vector<VertexBufferLayout> buffers = {},
                TextureFormat format = TextureFormat::Rgba8Unorm, std::string fs_entry = "fs") {
    auto layout = must(device().create_bind_group_layout({"velmora.test.bgl", std::move(entries)}));
    auto pipeline_layout = must(device().create_pipeline_layout({"velmora.test", {layout}}));
    auto module = device().create_shader_module({"velmora.test.wgsl", source});
    RenderPipelineDescriptor desc;
    desc.label = "velmora.test";
    desc.layout = pipeline_layout;
    desc.vertex = {module, "vs", std::move(buffers)};
    desc.fragment = {module, std::move(fs_entry), {{format, blend, ColorWrites::All}}};
    return {must(device().create_render_pipeline(desc)), layout};
  }

  BindGroup group(const BindGroupLayout& layout, std::vector<BindGroupEntry> entries) {
    return must(device().create_bind_group({"velmora.test.bg", layout, std::move(entries)}));
  }

  Buffer uniform(const std::vector<std::uint8_t>& bytes) {
    return must(device().create_buffer_init({"velmora.test.uniforms", bytes, BufferUsage::Uniform}));
  }

  struct Draw {
    const RenderPipeline* pipeline = nullptr;
    const BindGroup* group = nullptr;
    std::optional<Color> clear;
    std::uint32_t vertices = 6;
    std::uint32_t instances = 1;
    std::uint32_t first_instance = 0;
    const Buffer* instance_buffer = nullptr;
  };

  GpuResult<void> render(const Texture& into, const Draw& d) {
    auto encoder = device().create_command_encoder({"velmora.encoder"});
    {
      auto pass = encoder.begin_render_pass(
          {"velmora.pass", {{into.create_view(), d.clear ? Operations::clear(*d.clear) : Operations::load_store()}}});
      if (d.pipeline != nullptr) {
        pass.set_pipeline(*d.pipeline);
        if (d.group != nullptr) pass.set_bind_group(0, *d.group);
        if (d.instance_buffer != nullptr) pass.set_vertex_buffer(0, *d.instance_buffer);
        pass.draw(d.vertices, d.instances, 0, d.first_instance);
      }
    }
    auto commands = encoder.finish();
    if (!commands) return std::unexpected(commands.error());
    return queue().submit(*commands);
  }

  std::vector<std::uint8_t> read(const Texture& t) { return must(read_texture(device(), t)); }

  std::optional<GpuContext> ctx_;
  Sampler sampler_nearest_;
  Sampler sampler_linear_;
};

const std::vector<BindGroupLayoutEntry> kTextureEntries = {
    BindGroupLayoutEntry::texture(0, ShaderStages::Fragment),
    BindGroupLayoutEntry::sampler(1, ShaderStages::Fragment),
};

constexpr const char* kSampleFragment = R"(
layout(binding = 0) uniform sampler2D tex;
void fs() { o_color = texture(tex, v_uv); }
)";

TEST_F(GpuRenderTest, ClearedTargetReadsBackWithRowPaddingStripped) {
  auto canvas = target(4, 3);
  auto readback =
      must(device().create_buffer({"velmora.readback", 256 * 3, BufferUsage::MapRead | BufferUsage::CopyDst}));
  auto encoder = device().create_command_encoder({"velmora.encoder"});
  {
    auto pass =
        encoder.begin_render_pass({"velmora.clear", {{canvas.create_view(), Operations::clear({0.2, 0.4, 0.6, 0.8})}}});
  }
  encoder.copy_texture_to_buffer({canvas}, {readback, {0, 256, 3}}, {4, 3, 1});
  must(queue().submit(must(encoder.finish())));

  std::optional<MapResult> mapped;
  readback.map_async(MapMode::Read, 0, std::nullopt, [&](MapResult r) { mapped = std::move(r); });
  must(device().poll(Maintain::Wait));
  ASSERT_TRUE(mapped && *mapped);
  ASSERT_EQ(readback.mapped_range().size(), 768U);
  std::vector<std::uint8_t> pixels(4 * 3 * 4);
  ASSERT_TRUE(strip_row_padding(readback.mapped_range(), 256, 16, 3, pixels));
  readback.unmap();
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(pixels, 4, x, y), (Rgba{51, 102, 153, 204})) << x << "," << y;
  }
}

TEST_F(GpuRenderTest, UploadedTopRowIsSampledAndReadBackFirst) {
  // Every row its own colour; every column its own red.
  std::vector<std::uint8_t> image;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      image.insert(image.end(), {static_cast<std::uint8_t>(10 + x * 60), static_cast<std::uint8_t>(20 + y * 70),
                                 static_cast<std::uint8_t>(250 - y * 50), 255});
    }
  }
  auto texture = upload({4, 4, 1}, TextureFormat::Rgba8Unorm, TextureDimension::D2, image);
  EXPECT_EQ(read(texture), image) << "copies keep row 0 on top";

  auto pipe = pipeline(fullscreen_with(kSampleFragment), kTextureEntries);
  auto bg = group(pipe.layout, {{0, texture.create_view()}, {1, sampler_nearest_}});
  auto canvas = target(4, 4);
  must(render(canvas, {&pipe.pipeline, &bg, Color{}}));
  EXPECT_EQ(read(canvas), image) << "drawing keeps row 0 on top";

  // Magnified 2x vertically: the top two target rows show texture row 0.
  auto tall = target(4, 8);
  must(render(tall, {&pipe.pipeline, &bg, Color{}}));
  const auto pixels = read(tall);
  EXPECT_EQ(pixel(pixels, 4, 1, 0), pixel(image, 4, 1, 0));
  EXPECT_EQ(pixel(pixels, 4, 1, 1), pixel(image, 4, 1, 0));
  EXPECT_EQ(pixel(pixels, 4, 1, 7), pixel(image, 4, 1, 3));
}

TEST_F(GpuRenderTest, ReadIntoMemoryGivesTheTexelsTopRowFirstAndRefusesWhatItCannotFill) {
  // Three texels a row (12 bytes, no row padding in memory) drawn over after
  // the upload: the read waits for the drawing.
  std::vector<std::uint8_t> image;
  for (int i = 0; i < 6; ++i) image.insert(image.end(), {static_cast<std::uint8_t>(i * 40), 7, 9, 255});
  auto canvas = target(3, 2);
  must(queue().write_texture({canvas}, image, {0, 12, 2}, {3, 2, 1}));
  std::vector<std::uint8_t> out(24, 1);
  ASSERT_TRUE(queue().read_texture_into(canvas, out));
  EXPECT_EQ(out, image);
  auto encoder = device().create_command_encoder({"velmora.encoder"});
  encoder.begin_render_pass({"velmora.clear", {{canvas.create_view(), Operations::clear({0.2, 0.4, 0.6, 0.8})}}}).end();
  must(queue().submit(must(encoder.finish())));
  ASSERT_TRUE(queue().read_texture_into(canvas, out));
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(pixel(out, 3, x, y), (Rgba{51, 102, 153, 204})) << x << "," << y;
  }

  auto no_copy = must(device().create_texture({"velmora.test.sampled",
                                               {3, 2, 1},
                                               1,
                                               1,
                                               TextureDimension::D2,
                                               TextureFormat::Rgba8Unorm,
                                               TextureUsage::TextureBinding}));
  std::vector<std::uint8_t> short_of_a_byte(23);
  const std::pair<const char*, std::expected<void, GpuError>> refused[] = {
      {"empty handle", queue().read_texture_into(Texture{}, out)},
      {"one channel", queue().read_texture_into(target(3, 2, TextureFormat::R8Unorm), out)},
      {"no CopySrc", queue().read_texture_into(no_copy, out)},
      {"too short", queue().read_texture_into(canvas, short_of_a_byte)},
  };
  for (const auto& [what, result] : refused) {
    ASSERT_FALSE(result) << what;
    EXPECT_EQ(result.error().kind, GpuError::Kind::Validation) << what;
  }
}

TEST_F(GpuRenderTest, UpperClipSpaceIsTheTopAndLoadKeepsEarlierPixels) {
  const std::string source = R"(
#ifdef VELMORA_VERTEX
void vs() {
  // A strip over clip-space y in [0, 1]: the upper half.
  vec2 pos[4] = vec2[4](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
  gl_Position = vec4(pos[gl_VertexID], 0.0, 1.0);
}
#endif
#ifdef VELMORA_FRAGMENT
layout(location = 0) out vec4 o_color;
void fs() { o_color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";
  auto layout = must(device().create_bind_group_layout({"velmora.test.bgl", {}}));
  auto module = device().create_shader_module({"velmora.test.wgsl", source});
  RenderPipelineDescriptor desc;
  desc.label = "velmora.test.strip";
  desc.layout = must(device().create_pipeline_layout({"velmora.test", {layout}}));
  desc.vertex = {module, "vs", {}};
  desc.primitive.topology = PrimitiveTopology::TriangleStrip;
  desc.fragment = {module, "fs", {{TextureFormat::Rgba8Unorm, std::nullopt, ColorWrites::All}}};
  auto strip = must(device().create_render_pipeline(desc));
  auto bg = group(layout, {});
  auto canvas = target(2, 4);
  must(render(canvas, {nullptr, nullptr, Color{1.0, 0.0, 0.0, 1.0}}));
  must(render(canvas, {&strip, &bg, std::nullopt, 4}));
  const auto pixels = read(canvas);
  for (std::uint32_t y = 0; y < 4; ++y) {
    const Rgba want = y < 2 ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
    EXPECT_EQ(pixel(pixels, 2, 0, y), want) << "row " << y;
  }
}

TEST_F(GpuRenderTest, FragCoordStartsAtTheTopLeftAndMainIsAnEntryPoint) {
  const std::string source = std::string(kFullscreen) + R"(
#ifdef VELMORA_FRAGMENT
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(floor(gl_FragCoord.xy) / 255.0, 0.0, 1.0); }
#endif
)";
  auto pipe = pipeline(source, {}, std::nullopt, {}, TextureFormat::Rgba8Unorm, "main");
  auto bg = group(pipe.layout, {});
  auto canvas = target(4, 3);
  must(render(canvas, {&pipe.pipeline, &bg, Color{}}));
  const auto pixels = read(canvas);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(pixel(pixels, 4, x, y), (Rgba{static_cast<int>(x), static_cast<int>(y), 0, 255}));
    }
  }
}

TEST_F(GpuRenderTest, OneAndTwoChannelTexturesSampleIntoRedAndGreen) {
  struct Case {
    const char* what;
    TextureFormat format;
    std::uint32_t bytes_per_row;
    std::vector<std::uint8_t> data;  // 3x2 texels, rows bytes_per_row apart
    std::vector<Rgba> want;          // row-major 3x2
  };
  const Case cases[] = {
      {"R8 with padded rows",
       TextureFormat::R8Unorm,
       4,
       {10, 20, 30, 0, 40, 50, 60, 0},
       {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}, {50, 0, 0, 255}, {60, 0, 0, 255}}},
      {"RG8 tight",
       TextureFormat::Rg8Unorm,
       6,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {{1, 2, 0, 255}, {3, 4, 0, 255}, {5, 6, 0, 255}, {7, 8, 0, 255}, {9, 10, 0, 255}, {11, 12, 0, 255}}},
      {"RG8 with an odd row stride",
       TextureFormat::Rg8Unorm,
       7,
       {1, 2, 3, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12},
       {{1, 2, 0, 255}, {3, 4, 0, 255}, {5, 6, 0, 255}, {7, 8, 0, 255}, {9, 10, 0, 255}, {11, 12, 0, 255}}},
  };
  auto pipe = pipeline(fullscreen_with(kSampleFragment), kTextureEntries);
  for (const auto& c : cases) {
    auto texture = upload({3, 2, 1}, c.format, TextureDimension::D2, c.data, c.bytes_per_row);
    auto bg = group(pipe.layout, {{0, texture.create_view()}, {1, sampler_nearest_}});
    auto canvas = target(3, 2);
    must(render(canvas, {&pipe.pipeline, &bg, Color{}}));
    const auto pixels = read(canvas);
    for (std::uint32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(pixel(pixels, 3, i % 3, i / 3), c.want[i]) << c.what << " texel " << i;
    }
  }
}

TEST_F(GpuRenderTest, SingleChannelTargetsReadBackTightly) {
  auto canvas = target(3, 2, TextureFormat::R8Unorm);
  auto encoder = device().create_command_encoder({"velmora.encoder"});
  {
    auto pass =
        encoder.begin_render_pass({"velmora.clear", {{canvas.create_view(), Operations::clear({0.4, 0, 0, 0})}}});
  }
  must(queue().submit(must(encoder.finish())));
  EXPECT_EQ(read(canvas), std::vector<std::uint8_t>(6, 102));
}

TEST_F(GpuRenderTest, LutTextureGivesItsTexelAtTexelCentres) {
  constexpr std::uint32_t n = 4;
  std::vector<std::uint8_t> cube;
  for (std::uint32_t z = 0; z < n; ++z) {
    for (std::uint32_t y = 0; y < n; ++y) {
      for (std::uint32_t x = 0; x < n; ++x) {
        cube.insert(cube.end(), {static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 80),
                                 static_cast<std::uint8_t>(z * 80), 255});
      }
    }
  }
  auto lut = upload({n, n, n}, TextureFormat::Rgba8Unorm, TextureDimension::D3, cube, 4 * n, n);
  const std::string source = fullscreen_with(R"(
layout(binding = 0) uniform sampler3D lut;
void fs() {
  vec2 cell = floor(gl_FragCoord.xy);
  float z = mod(cell.x + cell.y, 4.0);
  o_color = texture(lut, (vec3(cell, z) + 0.5) / 4.0);
}
)");
  auto pipe = pipeline(source, {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment, TextureViewDimension::D3),
                                BindGroupLayoutEntry::sampler(1, ShaderStages::Fragment)});
  auto bg = group(pipe.layout, {{0, lut.create_view()}, {1, sampler_linear_}});
  auto canvas = target(n, n);
  must(render(canvas, {&pipe.pipeline, &bg, Color{}}));
  const auto pixels = read(canvas);
  for (std::uint32_t y = 0; y < n; ++y) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const int z = static_cast<int>((x + y) % n);
      const Rgba want{static_cast<int>(x) * 80, static_cast<int>(y) * 80, z * 80, 255};
      EXPECT_TRUE(near(pixel(pixels, n, x, y), want, 1)) << show(pixel(pixels, n, x, y)) << " vs " << show(want);
    }
  }
}

TEST_F(GpuRenderTest, EachBlendStateCombinesKnownColours) {
  // Destination as stored in 8 bits, source as the shader writes it.
  const std::array<double, 4> dst_bytes = {51, 102, 153, 128};
  const std::array<double, 4> src = {0.6, 0.2, 0.4, 0.5};
  std::array<double, 4> dst{};
  for (std::size_t i = 0; i < 4; ++i) dst[i] = dst_bytes[i] / 255.0;
  const double sa = src[3];
  auto over_alpha = sa + dst[3] * (1 - sa);

  struct Case {
    const char* what;
    std::optional<BlendState> blend;
    std::array<double, 4> want;
  };
  const Case cases[] = {
      {"no blend state", std::nullopt, src},
      {"replace", BlendState::replace(), src},
      {"straight alpha",
       BlendState::straight_alpha(),
       {src[0] * sa + dst[0] * (1 - sa), src[1] * sa + dst[1] * (1 - sa), src[2] * sa + dst[2] * (1 - sa), over_alpha}},
      {"premultiplied",
       BlendState::premultiplied(),
       {src[0] + dst[0] * (1 - sa), src[1] + dst[1] * (1 - sa), src[2] + dst[2] * (1 - sa), over_alpha}},
      {"additive", BlendState::additive(), {src[0] + dst[0], src[1] + dst[1], src[2] + dst[2], over_alpha}},
      {"accumulate", BlendState::accumulate(), {src[0] + dst[0], src[1] + dst[1], src[2] + dst[2], sa + dst[3]}},
  };
  const std::string source = fullscreen_with(R"(
layout(binding = 0) uniform Colour { vec4 colour; } u;
void fs() { o_color = u.colour; }
)");
  auto colour = uniform(floats_to_bytes({0.6F, 0.2F, 0.4F, 0.5F}));
  for (const auto& c : cases) {
    auto pipe = pipeline(source, {BindGroupLayoutEntry::uniform(0, ShaderStages::Fragment)}, c.blend);
    auto bg = group(pipe.layout, {{0, BufferBinding{colour}}});
    auto canvas = target(4, 4);
    must(render(canvas, {nullptr, nullptr, Color{dst[0], dst[1], dst[2], dst[3]}}));
    must(render(canvas, {&pipe.pipeline, &bg, std::nullopt}));
    const auto pixels = read(canvas);
    Rgba want{};
    for (std::size_t i = 0; i < 4; ++i) {
      want[i] = static_cast<int>(std::lround(std::clamp(c.want[i], 0.0, 1.0) * 255.0));
    }
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 4; ++x) {
        const auto got = pixel(pixels, 4, x, y);
        EXPECT_TRUE(near(got, want, 1)) << c.what << " at " << x << "," << y << ": " << show(got) << " vs "
                                        << show(want);
      }
    }
  }
}

TEST_F(GpuRenderTest, InstanceBufferPlacesOneQuadPerInstance) {
  const std::string source = R"(
layout(binding = 0) uniform Globals { vec4 canvas; } g;
#ifdef VELMORA_VERTEX
layout(location = 0) in vec4 center_size;
layout(location = 1) in vec4 rot_opacity;
layout(location = 2) in vec4 colour;
out vec4 v_colour;
void vs() {
  vec2 corners[6] = vec2[6](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5),
                            vec2(-0.5, 0.5), vec2(0.5, -0.5), vec2(0.5, 0.5));
  vec2 p = center_size.xy + corners[gl_VertexID] * center_size.zw;
  gl_Position = vec4(2.0 * p.x / g.canvas.x - 1.0, 1.0 - 2.0 * p.y / g.canvas.y, 0.0, 1.0);
  v_colour = vec4(colour.rgb, colour.a * rot_opacity.y);
}
#endif
#ifdef VELMORA_FRAGMENT
in vec4 v_colour;
layout(location = 0) out vec4 o_color;
void fs() { o_color = v_colour; }
#endif
)";
  VertexBufferLayout instances{
      48,
      VertexStepMode::Instance,
      {{VertexFormat::Float32x4, 0, 0}, {VertexFormat::Float32x4, 16, 1}, {VertexFormat::Float32x4, 32, 2}}};
  auto pipe = pipeline(source, {BindGroupLayoutEntry::uniform(0, ShaderStages::Vertex)}, std::nullopt, {instances});
  auto globals = uniform(floats_to_bytes({8, 4, 1, 0}));
  auto bg = group(pipe.layout, {{0, BufferBinding{globals}}});
  // Left half red, right half green (centres in canvas pixels, +y down).
  auto buffer = must(device().create_buffer_init(
      {"velmora.glyphs.instances",
       floats_to_bytes({2, 2, 4, 4, 0, 1, 0, 0, 1, 0, 0, 1, 6, 2, 4, 4, 0, 1, 0, 0, 0, 1, 0, 1}),
       BufferUsage::Vertex}));
  auto canvas = target(8, 4);
  must(render(canvas, {&pipe.pipeline, &bg, Color{}, 6, 2, 0, &buffer}));
  auto pixels = read(canvas);
  for (std::uint32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(pixel(pixels, 8, 1, y), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(pixels, 8, 6, y), (Rgba{0, 255, 0, 255}));
  }
  // Starting at instance 1 draws only the second quad.
  must(render(canvas, {&pipe.pipeline, &bg, Color{}, 6, 1, 1, &buffer}));
  pixels = read(canvas);
  EXPECT_EQ(pixel(pixels, 8, 1, 1), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(pixels, 8, 6, 1), (Rgba{0, 255, 0, 255}));
  // More instances than the buffer holds are refused before any GPU work.
  auto refused = render(canvas, {&pipe.pipeline, &bg, Color{}, 6, 3, 0, &buffer});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("past the end"), std::string::npos) << refused.error().message();
}

TEST_F(GpuRenderTest, UniformRecordsArriveInStd140Layout) {
  const std::string source = fullscreen_with(R"(
layout(binding = 0) uniform Placement {
  vec4 linear; vec4 trans_opacity; vec4 uv_rect; vec4 grade_adj0; vec4 grade_adj1; vec4 grade_adj2;
} p;
layout(binding = 1) uniform BlendUniforms { uint mode; uint pad0; uint pad1; uint pad2; } b;
void fs() {
  int i = int(gl_FragCoord.x);
  vec4 members[6] = vec4[6](p.linear, p.trans_opacity, p.uv_rect, p.grade_adj0, p.grade_adj1, p.grade_adj2);
  o_color = i < 6 ? members[i] : vec4(float(b.mode), float(b.pad0), float(b.pad1), float(b.pad2)) / 255.0;
}
)");
  std::vector<float> record;
  for (int k = 0; k < 24; ++k) record.push_back(static_cast<float>((k + 1) * 7) / 255.0F);
  const std::uint32_t blend[4] = {42, 1, 2, 3};
  std::vector<std::uint8_t> blend_bytes(16);
  std::memcpy(blend_bytes.data(), blend, 16);
  auto pipe = pipeline(source, {BindGroupLayoutEntry::uniform(0, ShaderStages::Fragment),
                                BindGroupLayoutEntry::uniform(1, ShaderStages::Fragment)});
  auto placement = uniform(floats_to_bytes(record));
  auto modes = uniform(blend_bytes);
  auto bg = group(pipe.layout, {{0, BufferBinding{placement}}, {1, BufferBinding{modes}}});
  auto canvas = target(7, 1);
  must(render(canvas, {&pipe.pipeline, &bg, Color{}}));
  const auto pixels = read(canvas);
  for (std::uint32_t m = 0; m < 6; ++m) {
    const int k = static_cast<int>(m) * 4;
    EXPECT_EQ(pixel(pixels, 7, m, 0), (Rgba{(k + 1) * 7, (k + 2) * 7, (k + 3) * 7, (k + 4) * 7})) << "member " << m;
  }
  EXPECT_EQ(pixel(pixels, 7, 6, 0), (Rgba{42, 1, 2, 3}));

  // A record shorter than the shader's block is refused at encoding.
  auto short_record = uniform(floats_to_bytes(std::vector<float>(16, 0.0F)));
  auto short_group = group(pipe.layout, {{0, BufferBinding{short_record}}, {1, BufferBinding{modes}}});
  auto refused = render(canvas, {&pipe.pipeline, &short_group, Color{}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("needs 96 bytes"), std::string::npos) << refused.error().message();
}

TEST_F(GpuRenderTest, TextureCopyMovesARegion) {
  std::vector<std::uint8_t> image;
  for (std::uint8_t i = 0; i < 16; ++i) image.insert(image.end(), {i, static_cast<std::uint8_t>(100 + i), 7, 255});
  auto source = upload({4, 4, 1}, TextureFormat::Rgba8Unorm, TextureDimension::D2, image);
  auto destination =
      upload({4, 4, 1}, TextureFormat::Rgba8Unorm, TextureDimension::D2, std::vector<std::uint8_t>(64, 0));
  auto encoder = device().create_command_encoder({"velmora.encoder"});
  // Source texels (1..2, 1..2) to destination (0..1, 2..3).
  encoder.copy_texture_to_texture({source, 0, {1, 1, 0}}, {destination, 0, {0, 2, 0}}, {2, 2, 1});
  must(queue().submit(must(encoder.finish())));
  const auto pixels = read(destination);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      const bool copied = x < 2 && y >= 2;
      const Rgba want = copied ? pixel(image, 4, x + 1, y - 1) : Rgba{0, 0, 0, 0};
      EXPECT_EQ(pixel(pixels, 4, x, y), want) << x << "," << y;
    }
  }
}

// Reads every slice of a 3D texture, top row of each first.
std::vector<std::uint8_t> read_volume(const Device& device, const Texture& t) {
  const auto e = t.size();
  const std::uint32_t row = e.width * 4;
  auto buffer = must(device.create_buffer({"velmora.readback", std::uint64_t{256} * e.height * e.depth_or_array_layers,
                                           BufferUsage::MapRead | BufferUsage::CopyDst}));
  auto encoder = device.create_command_encoder({"velmora.encoder"});
  encoder.copy_texture_to_buffer({t}, {buffer, {0, 256, e.height}}, e);
  must(device.queue().submit(must(encoder.finish())));
  std::optional<MapResult> mapped;
  buffer.map_async(MapMode::Read, 0, std::nullopt, [&](MapResult r) { mapped = std::move(r); });
  must(device.poll(Maintain::Wait));
  if (!mapped || !*mapped) throw std::runtime_error("mapping failed");
  std::vector<std::uint8_t> out(std::size_t{row} * e.height * e.depth_or_array_layers);
  must(strip_row_padding(buffer.mapped_range(), 256, row, e.height * e.depth_or_array_layers, out));
  buffer.unmap();
  return out;
}

TEST_F(GpuRenderTest, DriverFallbacksGiveTheSameBytes) {
  auto& state = *detail::Access::state(device());
  const std::vector<std::uint8_t> rg = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<std::uint8_t> r = {9, 8, 7, 6, 5, 4};
  for (const bool force : {false, true}) {
    state.force_rgba_readback = force;
    EXPECT_EQ(read(upload({3, 2, 1}, TextureFormat::Rg8Unorm, TextureDimension::D2, rg)), rg) << "forced " << force;
    EXPECT_EQ(read(upload({3, 2, 1}, TextureFormat::R8Unorm, TextureDimension::D2, r)), r) << "forced " << force;
  }
  state.force_rgba_readback = false;

  // A 2x2x3 volume; slices 1 and 2 copied onto slices 0 and 1 of a cleared one.
  std::vector<std::uint8_t> volume;
  for (std::uint8_t i = 0; i < 12; ++i) volume.insert(volume.end(), {i, static_cast<std::uint8_t>(2 * i), 5, 255});
  std::vector<std::uint8_t> want(48, 0);
  std::copy(volume.begin() + 16, volume.end(), want.begin());
  const auto native = state.gl.copy_image_sub_data;
  for (const bool without_copy_image : {false, true}) {
    state.gl.copy_image_sub_data = without_copy_image ? nullptr : native;
    auto source = upload({2, 2, 3}, TextureFormat::Rgba8Unorm, TextureDimension::D3, volume, 8, 2);
    auto destination =
        upload({2, 2, 3}, TextureFormat::Rgba8Unorm, TextureDimension::D3, std::vector<std::uint8_t>(48, 0), 8, 2);
    auto encoder = device().create_command_encoder({"velmora.encoder"});
    encoder.copy_texture_to_texture({source, 0, {0, 0, 1}}, {destination, 0, {0, 0, 0}}, {2, 2, 2});
    must(queue().submit(must(encoder.finish())));
    EXPECT_EQ(read_volume(device(), destination), want) << "without glCopyImageSubData: " << without_copy_image;

    auto flat_source = upload({2, 2, 1}, TextureFormat::Rgba8Unorm, TextureDimension::D2,
                              std::vector<std::uint8_t>(volume.begin(), volume.begin() + 16));
    auto flat = upload({3, 3, 1}, TextureFormat::Rgba8Unorm, TextureDimension::D2, std::vector<std::uint8_t>(36, 0));
    auto flat_encoder = device().create_command_encoder({"velmora.encoder"});
    flat_encoder.copy_texture_to_texture({flat_source, 0, {0, 1, 0}}, {flat, 0, {1, 0, 0}}, {2, 1, 1});
    must(queue().submit(must(flat_encoder.finish())));
    const auto pixels = read(flat);
    EXPECT_EQ(pixel(pixels, 3, 1, 0), pixel(volume, 2, 0, 1));
    EXPECT_EQ(pixel(pixels, 3, 2, 0), pixel(volume, 2, 1, 1));
    EXPECT_EQ(pixel(pixels, 3, 1, 1), (Rgba{0, 0, 0, 0}));
  }
  state.gl.copy_image_sub_data = native;
}

TEST_F(GpuRenderTest, ShaderAndInterfaceErrorsAreReported) {
  auto layout = must(device().create_bind_group_layout({"velmora.test.bgl", kTextureEntries}));
  auto pipeline_layout = must(device().create_pipeline_layout({"velmora.test", {layout}}));
  struct Case {
    const char* what;
    std::string source;
    std::string vs_entry;
    GpuError::Kind kind;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"undeclared identifier",
       fullscreen_with("void fs() {\n  o_color = vec4(1.0);\n  o_color.r = undeclared_thing;\n}"),
       "vs",
       GpuError::Kind::ShaderCompilation,
       {"velmora.test.bad", "fragment", "undeclared_thing"}},
      {"wrong language version",
       "#version 300 es\n" + fullscreen_with("void fs() { o_color = vec4(1.0); }"),
       "vs",
       GpuError::Kind::Validation,
       {"#version 300 es"}},
      {"invalid entry point name",
       fullscreen_with("void fs() { o_color = vec4(1.0); }"),
       "1vs",
       GpuError::Kind::Validation,
       {"1vs"}},
      {"missing entry point",
       fullscreen_with("void fs() { o_color = vec4(1.0); }"),
       "vs_missing",
       GpuError::Kind::ShaderCompilation,
       {"vertex", "vs_missing"}},
      {"uniform block outside the layout",
       fullscreen_with("layout(binding = 5) uniform U { vec4 c; } u;\nvoid fs() { o_color = u.c; }"),
       "vs",
       GpuError::Kind::PipelineLink,
       {"binding 5"}},
      {"sampler2D at a sampler binding",
       fullscreen_with("layout(binding = 1) uniform sampler2D tex;\nvoid fs() { o_color = texture(tex, v_uv); }"),
       "vs",
       GpuError::Kind::PipelineLink,
       {"binding 1"}},
      {"fragment input nobody writes",
       fullscreen_with("in vec4 v_nothing;\nvoid fs() { o_color = v_nothing; }"),
       "vs",
       GpuError::Kind::PipelineLink,
       {"v_nothing"}},
  };
  for (const auto& c : cases) {
    auto module = device().create_shader_module({"velmora.test.bad", c.source});
    RenderPipelineDescriptor desc;
    desc.label = "velmora.test.bad";
    desc.layout = pipeline_layout;
    desc.vertex = {module, c.vs_entry, {}};
    desc.fragment = {module, "fs", {{TextureFormat::Rgba8Unorm, std::nullopt, ColorWrites::All}}};
    auto made = device().create_render_pipeline(desc);
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error().kind, c.kind) << c.what << ": " << made.error().message();
    for (const auto& m : c.mentions) {
      EXPECT_NE(made.error().message().find(m), std::string::npos) << c.what << ": " << made.error().message();
    }
  }
}

TEST_F(GpuRenderTest, CompileErrorsPointAtTheLineOfTheModuleSource) {
  const std::string source =
      "#version 310 es\n"
      "layout(location = 0) out vec4 o_color;\n"
      "void fs() { o_color = vec4(wrong_name); }\n"
      "void vs() { gl_Position = vec4(0.0); }\n";
  auto layout = must(device().create_bind_group_layout({"velmora.test.bgl", {}}));
  RenderPipelineDescriptor desc;
  desc.label = "velmora.test.lines";
  desc.layout = must(device().create_pipeline_layout({"velmora.test", {layout}}));
  auto module = device().create_shader_module({"velmora.test.lines", source});
  desc.vertex = {module, "vs", {}};
  desc.fragment = {module, "fs", {{TextureFormat::Rgba8Unorm, std::nullopt, ColorWrites::All}}};
  auto made = device().create_render_pipeline(desc);
  ASSERT_FALSE(made);
  // The GL info log carries the line number of the module's own text.
  EXPECT_NE(made.error().message().find(":3("), std::string::npos) << made.error().message();
  EXPECT_NE(made.error().message().find("wrong_name"), std::string::npos) << made.error().message();
}

TEST_F(GpuRenderTest, InvalidCommandsFailTheEncoder) {
  auto pipe = pipeline(fullscreen_with(kSampleFragment), kTextureEntries);
  auto canvas = target(4, 4);
  auto other = target(4, 4);
  auto readback = must(device().create_buffer({"velmora.readback", 1024, BufferUsage::MapRead | BufferUsage::CopyDst}));

  struct Case {
    const char* what;
    std::function<void(CommandEncoder&)> record;
    std::string mentions;
  };
  const Case cases[] = {
      {"sampling the render target",
       [&](CommandEncoder& e) {
         auto bg = group(pipe.layout, {{0, canvas.create_view()}, {1, sampler_nearest_}});
         auto pass = e.begin_render_pass({"velmora.pass", {{canvas.create_view(), Operations::clear({})}}});
         pass.set_pipeline(pipe.pipeline);
         pass.set_bind_group(0, bg);
         pass.draw(6);
       },
       "render target"},
      {"draw without pipeline",
       [&](CommandEncoder& e) {
         auto pass = e.begin_render_pass({"velmora.pass", {{canvas.create_view(), Operations::clear({})}}});
         pass.draw(6);
       },
       "without a pipeline"},
      {"draw without bind group",
       [&](CommandEncoder& e) {
         auto pass = e.begin_render_pass({"velmora.pass", {{canvas.create_view(), Operations::clear({})}}});
         pass.set_pipeline(pipe.pipeline);
         pass.draw(6);
       },
       "needs bind group 0"},
      {"unaligned readback rows",
       [&](CommandEncoder& e) {
         e.copy_texture_to_buffer({canvas}, {readback, {0, 100, 4}}, {4, 4, 1});
       },
       "multiple of 256"},
      {"readback buffer too small",
       [&](CommandEncoder& e) {
         e.copy_texture_to_buffer({canvas}, {readback, {0, 512, 4}}, {4, 4, 1});
       },
       "too small"},
      {"copy inside a pass",
       [&](CommandEncoder& e) {
         auto pass = e.begin_render_pass({"velmora.pass", {{canvas.create_view(), Operations::clear({})}}});
         e.copy_texture_to_texture({other}, {canvas}, {4, 4, 1});
       },
       "inside a render pass"},
  };
  for (const auto& c : cases) {
    auto encoder = device().create_command_encoder({"velmora.encoder"});
    c.record(encoder);
    auto finished = encoder.finish();
    ASSERT_FALSE(finished) << c.what;
    EXPECT_NE(finished.error().message().find(c.mentions), std::string::npos)
        << c.what << ": " << finished.error().message();
  }
  {
    auto encoder = device().create_command_encoder({"velmora.encoder"});
    auto pass = encoder.begin_render_pass({"velmora.pass", {{canvas.create_view(), Operations::clear({})}}});
    auto finished = encoder.finish();
    ASSERT_FALSE(finished);
    EXPECT_NE(finished.error().message().find("open render pass"), std::string::npos) << finished.error().message();
  }

  auto encoder = device().create_command_encoder({"velmora.encoder"});
  { auto pass = encoder.begin_render_pass({"velmora.pass", {{canvas.create_view(), Operations::clear({})}}}); }
  auto commands = must(encoder.finish());
  EXPECT_TRUE(queue().submit(commands));
  auto again = queue().submit(commands);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message().find("already submitted"), std::string::npos);
}

}  // namespace
}  // namespace velmora::compositor::gpu
