// The headless context, its errors, object labels, validation and threads.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gpu_detail.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/compositor/gpu_context.hpp"

namespace velmora::compositor::gpu {
namespace {

using detail::Access;

class GpuContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = GpuContext::new_headless_blocking();
    if (!created) GTEST_SKIP() << created.error().message();
    ctx_ = std::move(*created);
  }
  std::optional<GpuContext> ctx_;
  [[nodiscard]] const Device& device() const { return ctx_->device; }
};

TEST(CompositorErrorTest, DisplayTextsAreExact) {
  const std::pair<CompositorError, std::string> cases[] = {
      {CompositorError::no_adapter("none found"), "no GPU adapter available: none found"},
      {CompositorError::request_device("limit"), "failed to request GPU device: limit"},
      {CompositorError::invalid_dimensions(0, 720), "invalid canvas dimensions: 0x720"},
      {CompositorError::unsupported_format("P010"), "unsupported frame format: P010"},
      {CompositorError::malformed_frame("plane size overflow"), "malformed frame: plane size overflow"},
      {CompositorError::buffer_map(), "GPU buffer map failed"},
  };
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(error.message(), text);
    EXPECT_EQ(fmt::format("{}", error), text);
  }
  EXPECT_EQ(CompositorError::invalid_dimensions(0, 720).kind(), CompositorError::Kind::InvalidDimensions);
}

TEST(GpuContextCreation, NoBackEndGivesNoAdapterWithItsCause) {
  auto created = GpuContext::new_headless_with(Backends::None);
  ASSERT_FALSE(created);
  EXPECT_TRUE(created.error().is<compositor_error::NoAdapter>());
  const auto text = created.error().message();
  EXPECT_EQ(text.rfind("no GPU adapter available: ", 0), 0U) << text;
  EXPECT_GT(text.size(), std::string("no GPU adapter available: ").size()) << "the cause is missing";
}

TEST_F(GpuContextTest, HeadlessContextReportsAdapterAndAdapterLimits) {
  const auto& info = ctx_->adapter.info();
  EXPECT_EQ(info.backend, Backend::Gl);
  EXPECT_FALSE(info.name.empty());
  EXPECT_NE(info.driver_info.find("OpenGL ES"), std::string::npos) << info.driver_info;
  EXPECT_EQ(device().label(), "velmora-compositor");
  EXPECT_EQ(device().limits(), ctx_->adapter.limits());
  EXPECT_GE(device().limits().max_texture_dimension_2d, 2048U);
  EXPECT_GE(device().limits().max_texture_dimension_3d, 256U);
  // OpenGL ES has no NV12 textures; the device exists without that feature.
  EXPECT_FALSE(contains(device().features(), Features::TextureFormatNv12));
  EXPECT_TRUE(static_cast<bool>(ctx_->queue));
}

TEST_F(GpuContextTest, DeviceRequestsBeyondTheAdapterAreRefused) {
  auto limits = ctx_->adapter.limits();
  limits.max_texture_dimension_2d += 1;
  auto refused = ctx_->adapter.request_device({"velmora-test", Features::None, limits});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, GpuError::Kind::RequestDevice);
  EXPECT_NE(refused.error().message().find("max_texture_dimension_2d"), std::string::npos) << refused.error().message();

  auto no_feature = ctx_->adapter.request_device({"velmora-test", Features::TextureFormatNv12, {}});
  ASSERT_FALSE(no_feature);
  EXPECT_NE(no_feature.error().message().find("TextureFormatNv12"), std::string::npos);
}

TEST_F(GpuContextTest, DefaultLimitsAreEnforcedByTheDevice) {
  auto small = ctx_->adapter.request_device({"velmora-test", Features::None, Limits{}});
  ASSERT_TRUE(small) << small.error().message();
  EXPECT_EQ(small->limits().max_texture_dimension_2d, 2048U);
  auto too_wide = small->create_texture({"velmora.test.wide",
                                         {2049, 1, 1},
                                         1,
                                         1,
                                         TextureDimension::D2,
                                         TextureFormat::Rgba8Unorm,
                                         TextureUsage::TextureBinding});
  ASSERT_FALSE(too_wide);
  EXPECT_EQ(too_wide.error().kind, GpuError::Kind::Validation);
}

TEST_F(GpuContextTest, ObjectsKeepTheirLabelsInCppAndInTheDriver) {
  auto texture = device().create_texture({"velmora.rgba.tex",
                                          {4, 4, 1},
                                          1,
                                          1,
                                          TextureDimension::D2,
                                          TextureFormat::Rgba8Unorm,
                                          TextureUsage::TextureBinding | TextureUsage::CopyDst});
  ASSERT_TRUE(texture);
  auto buffer = device().create_buffer({"velmora.readback", 256, BufferUsage::MapRead | BufferUsage::CopyDst});
  ASSERT_TRUE(buffer);
  auto sampler = device().create_sampler({.label = "velmora.sampler"});
  ASSERT_TRUE(sampler);
  auto layout = device().create_bind_group_layout({"velmora.rgba.bgl",
                                                   {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment),
                                                    BindGroupLayoutEntry::sampler(1, ShaderStages::Fragment)}});
  ASSERT_TRUE(layout);
  auto group = device().create_bind_group({"velmora.rgba.bg", *layout, {{0, texture->create_view()}, {1, *sampler}}});
  ASSERT_TRUE(group) << group.error().message();
  auto encoder = device().create_command_encoder({"velmora.encoder"});

  EXPECT_EQ(texture->label(), "velmora.rgba.tex");
  EXPECT_EQ(buffer->label(), "velmora.readback");
  EXPECT_EQ(sampler->label(), "velmora.sampler");
  EXPECT_EQ(layout->label(), "velmora.rgba.bgl");
  EXPECT_EQ(group->label(), "velmora.rgba.bg");
  EXPECT_EQ(encoder.label(), "velmora.encoder");
  EXPECT_EQ(encoder.finish()->label(), "velmora.encoder");

  const auto in_driver = detail::driver_label(device(), GL_TEXTURE, Access::state(*texture)->name);
  if (!in_driver) GTEST_SKIP() << "the driver keeps no object labels";
  EXPECT_EQ(*in_driver, "velmora.rgba.tex");
  EXPECT_EQ(detail::driver_label(device(), GL_BUFFER, Access::state(*buffer)->name), "velmora.readback");
  EXPECT_EQ(detail::driver_label(device(), GL_SAMPLER, Access::state(*sampler)->name), "velmora.sampler");
}

TEST_F(GpuContextTest, DescriptorsAgainstTheRulesAreRefused) {
  const auto tex_usage = TextureUsage::TextureBinding | TextureUsage::CopyDst;
  auto texture = device().create_texture(
      {"velmora.test.tex", {4, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, tex_usage});
  ASSERT_TRUE(texture);
  auto layout = device().create_bind_group_layout({"velmora.test.bgl",
                                                   {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment),
                                                    BindGroupLayoutEntry::uniform(1, ShaderStages::Fragment)}});
  ASSERT_TRUE(layout);
  auto vertex_only =
      device().create_buffer_init({"velmora.test.vertex", std::vector<std::uint8_t>(16), BufferUsage::Vertex});
  ASSERT_TRUE(vertex_only);
  const std::vector<std::uint8_t> pixels(4 * 4 * 4);

  struct Case {
    const char* what;
    std::expected<void, GpuError> result;
  };
  auto as_void = [](const auto& r) -> std::expected<void, GpuError> {
    if (r) return {};
    return std::unexpected(r.error());
  };
  const Case cases[] = {
      {"empty texture",
       as_void(device().create_texture(
           {"velmora.test.empty", {0, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, tex_usage}))},
      {"3D render target", as_void(device().create_texture({"velmora.test.3d",
                                                            {4, 4, 4},
                                                            1,
                                                            1,
                                                            TextureDimension::D3,
                                                            TextureFormat::Rgba8Unorm,
                                                            TextureUsage::RenderAttachment}))},
      {"map read with vertex usage",
       as_void(device().create_buffer({"velmora.test.map", 64, BufferUsage::MapRead | BufferUsage::Vertex}))},
      {"duplicate binding",
       as_void(device().create_bind_group_layout({"velmora.test.dup",
                                                  {BindGroupLayoutEntry::uniform(0, ShaderStages::Vertex),
                                                   BindGroupLayoutEntry::uniform(0, ShaderStages::Fragment)}}))},
      {"texture names a non-sampler",
       as_void(device().create_bind_group_layout(
           {"velmora.test.pair",
            {BindGroupLayoutEntry::texture(0, ShaderStages::Fragment, TextureViewDimension::D2, 1),
             BindGroupLayoutEntry::uniform(1, ShaderStages::Fragment)}}))},
      {"missing binding",
       as_void(device().create_bind_group({"velmora.test.bg", *layout, {{0, texture->create_view()}}}))},
      {"uniform without Uniform usage",
       as_void(device().create_bind_group(
           {"velmora.test.bg", *layout, {{0, texture->create_view()}, {1, BufferBinding{*vertex_only}}}}))},
      {"too few texel bytes",
       ctx_->queue.write_texture({*texture}, std::span(pixels).first(63), {0, 16, 4}, {4, 4, 1})},
      {"row stride shorter than a row", ctx_->queue.write_texture({*texture}, pixels, {0, 8, 4}, {4, 4, 1})},
      {"region outside the texture",
       ctx_->queue.write_texture({*texture, 0, {2, 0, 0}}, pixels, {0, 16, 4}, {4, 4, 1})},
      {"write_buffer without CopyDst", ctx_->queue.write_buffer(*vertex_only, 0, std::span(pixels).first(16))},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.what;
    EXPECT_EQ(c.result.error().kind, GpuError::Kind::Validation) << c.what << ": " << c.result.error().message();
  }
  // The valid form of the last writes succeeds.
  EXPECT_TRUE(ctx_->queue.write_texture({*texture}, pixels, {0, 16, 4}, {4, 4, 1}));
}

TEST_F(GpuContextTest, MappingFollowsTheRequestRules) {
  auto readable = device().create_buffer({"velmora.test.readable", 64, BufferUsage::MapRead | BufferUsage::CopyDst});
  auto unmappable = device().create_buffer({"velmora.test.plain", 64, BufferUsage::CopyDst});
  ASSERT_TRUE(readable && unmappable);

  std::vector<std::pair<std::string, bool>> outcomes;
  auto record = [&](std::string what) {
    return [&outcomes, what](MapResult r) { outcomes.emplace_back(what, r.has_value()); };
  };
  unmappable->map_async(MapMode::Read, 0, std::nullopt, record("no MapRead"));
  readable->map_async(MapMode::Read, 4, std::nullopt, record("misaligned"));
  readable->map_async(MapMode::Read, 0, 128, record("too long"));
  readable->map_async(MapMode::Read, 0, std::nullopt, record("cancelled"));
  EXPECT_EQ(readable->map_state(), MapState::Pending);
  readable->unmap();
  EXPECT_TRUE(outcomes.empty()) << "callbacks run inside poll only";
  ASSERT_TRUE(device().poll(Maintain::Wait));
  const std::vector<std::pair<std::string, bool>> expected = {
      {"no MapRead", false}, {"misaligned", false}, {"too long", false}, {"cancelled", false}};
  EXPECT_EQ(outcomes, expected);

  outcomes.clear();
  readable->map_async(MapMode::Read, 8, 16, record("valid"));
  ASSERT_TRUE(device().poll(Maintain::Wait));
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_TRUE(outcomes[0].second);
  EXPECT_EQ(readable->map_state(), MapState::Mapped);
  EXPECT_EQ(readable->mapped_range().size(), 16U);
  readable->unmap();
  EXPECT_EQ(readable->map_state(), MapState::Unmapped);
  EXPECT_TRUE(readable->mapped_range().empty());
}

TEST_F(GpuContextTest, DroppedBufferFailsItsPendingMapping) {
  std::optional<MapResult> outcome;
  {
    auto buffer = device().create_buffer({"velmora.test.dropped", 64, BufferUsage::MapRead | BufferUsage::CopyDst});
    ASSERT_TRUE(buffer);
    buffer->map_async(MapMode::Read, 0, std::nullopt, [&](MapResult r) { outcome = std::move(r); });
  }
  ASSERT_TRUE(device().poll(Maintain::Wait));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(*outcome);
}

TEST_F(GpuContextTest, OtherThreadsGetWrongThreadAndTheirDropsWaitForTheOwner) {
  auto texture = device().create_texture({"velmora.test.shared",
                                          {2, 2, 1},
                                          1,
                                          1,
                                          TextureDimension::D2,
                                          TextureFormat::Rgba8Unorm,
                                          TextureUsage::TextureBinding});
  ASSERT_TRUE(texture);
  std::optional<Texture> held(std::move(*texture));
  const auto& state = Access::state(device());
  std::optional<GpuError> from_other;
  std::thread other([&] {
    auto made = device().create_buffer({"velmora.test.other", 16, BufferUsage::Uniform});
    if (!made) from_other = made.error();
    held.reset();  // the last handle, dropped away from the owner
  });
  other.join();
  ASSERT_TRUE(from_other.has_value());
  EXPECT_EQ(from_other->kind, GpuError::Kind::WrongThread);
  {
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->graveyard.size(), 1U) << "the GL texture waits for its owner thread";
  }
  ASSERT_TRUE(device().poll(Maintain::Poll));
  std::lock_guard lock(state->mutex);
  EXPECT_TRUE(state->graveyard.empty());
}

TEST_F(GpuContextTest, ReleasedDeviceMovesToAnotherThread) {
  auto target = device().create_texture({"velmora.test.moved",
                                         {3, 2, 1},
                                         1,
                                         1,
                                         TextureDimension::D2,
                                         TextureFormat::Rgba8Unorm,
                                         TextureUsage::RenderAttachment | TextureUsage::CopySrc});
  ASSERT_TRUE(target);
  ASSERT_TRUE(device().release_current_thread());
  std::vector<std::uint8_t> pixels;
  std::string failure;
  std::thread worker([&] {
    auto encoder = device().create_command_encoder({"velmora.encoder"});
    {
      auto pass = encoder.begin_render_pass(
          {"velmora.clear", {{target->create_view(), Operations::clear({1.0, 0.0, 0.0, 1.0})}}});
    }
    auto commands = encoder.finish();
    if (!commands || !ctx_->queue.submit(*commands)) {
      failure = "submit failed";
      return;
    }
    auto read = read_texture(device(), *target);
    if (!read) {
      failure = read.error().message();
      return;
    }
    pixels = *read;
    (void)device().release_current_thread();
  });
  worker.join();
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_EQ(pixels.size(), 3U * 2U * 4U);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i], 255);
    EXPECT_EQ(pixels[i + 1], 0);
    EXPECT_EQ(pixels[i + 3], 255);
  }
  // Back on this thread, which adopts the released device on first use.
  EXPECT_TRUE(read_texture(device(), *target));
}

TEST(StripRowPadding, CopiesRowsAndRefusesShortSpans) {
  const std::vector<std::uint8_t> padded = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9};
  std::vector<std::uint8_t> out(9);
  ASSERT_TRUE(strip_row_padding(padded, 4, 3, 3, out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<std::uint8_t> short_out(8);
  EXPECT_FALSE(strip_row_padding(padded, 4, 3, 3, short_out));
  EXPECT_FALSE(strip_row_padding(std::span(padded).first(10), 4, 3, 3, out));
  EXPECT_FALSE(strip_row_padding(padded, 2, 3, 3, out));
  EXPECT_EQ(padded_bytes_per_row(4), 256U);
  EXPECT_EQ(padded_bytes_per_row(7680), 7680U);
  EXPECT_EQ(padded_bytes_per_row(1366 * 4), 5632U);
}

}  // namespace
}  // namespace velmora::compositor::gpu
