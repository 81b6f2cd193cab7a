// Frame compositing around the offscreen passes: which passes a frame asks
// for, in which order and between which targets, the LUT upload and its
// cache, and the drawing the compositor itself does for them (layer bases,
// background boxes, transition sides, canvas snapshots). The passes run as
// they do in every frame; their calls are written down on the way.

#include <gtest/gtest.h>

#include "compositor_fixture.hpp"
#include "offscreen_passes.hpp"

namespace velmora::compositor::testing {
namespace {

// The compositor's own passes, with every call written down on the way.
class RecordingPasses final : public FramePasses {
 public:
  explicit RecordingPasses(std::unique_ptr<OffscreenPasses> inner) : inner_(std::move(inner)) {}

  bool effect_is_noop(const PassInstance& effect) const override { return inner_->effect_is_noop(effect); }

  gpu::GpuResult<void> ensure_pool(const gpu::Device& device, std::uint32_t width, std::uint32_t height) override {
    const auto before = inner_->pool() ? inner_->pool_target(0).texture : gpu::Texture{};
    auto ensured = inner_->ensure_pool(device, width, height);
    if (ensured && !(inner_->pool_target(0).texture == before)) ++pool_builds;
    return ensured;
  }
  const PoolTarget& pool_target(std::size_t index) const override { return inner_->pool_target(index); }

  gpu::GpuResult<gpu::TextureView> run_effect_chain(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                    const gpu::TextureView& input,
                                                    std::span<const PassInstance> effects, std::uint32_t width,
                                                    std::uint32_t height, const EffectFrame& frame) override {
    auto out = inner_->run_effect_chain(device, encoder, input, effects, width, height, frame);
    std::string ids;
    for (const auto& e : effects) ids += " " + e.effect_id;
    if (out) calls.push_back(fmt::format("chain {}{} -> {}", name(input), ids, name(*out)));
    return out;
  }
  gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                  const gpu::TextureView& source, const gpu::TextureView& destination,
                                                  const ColorGrade& grade) override {
    calls.push_back(fmt::format("grade {} -> {} brightness {}", name(source), name(destination), grade.brightness));
    return inner_->run_grade_pass(device, encoder, source, destination, grade);
  }
  gpu::GpuResult<gpu::TextureView> run_lut_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                const gpu::TextureView& source, const gpu::TextureView& destination,
                                                const LutTexture& lut, float strength) override {
    calls.push_back(fmt::format("lut {} -> {} size {} strength {} {}", name(source), name(destination), lut.size,
                                strength, lut.texture.label()));
    return inner_->run_lut_pass(device, encoder, source, destination, lut, strength);
  }
  gpu::GpuResult<void> blit_replace(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                    const gpu::TextureView& source, const gpu::TextureView& destination) override {
    calls.push_back(fmt::format("replace {} -> {}", name(source), name(destination)));
    return inner_->blit_replace(device, encoder, source, destination);
  }
  gpu::GpuResult<void> blit_premultiplied_to_canvas(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                    const gpu::TextureView& source,
                                                    const gpu::TextureView& canvas) override {
    calls.push_back(fmt::format("blit {} -> {}", name(source), name(canvas)));
    return inner_->blit_premultiplied_to_canvas(device, encoder, source, canvas);
  }
  gpu::GpuResult<void> run_blend_composite(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                           const gpu::TextureView& canvas_snapshot, const gpu::TextureView& layer,
                                           const gpu::TextureView& canvas, std::uint8_t mode) override {
    calls.push_back(
        fmt::format("blend {} over snapshot {} -> {} mode {}", name(layer), name(canvas_snapshot), name(canvas), mode));
    return inner_->run_blend_composite(device, encoder, canvas_snapshot, layer, canvas, mode);
  }
  gpu::GpuResult<void> composite_layer_styles(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                              const gpu::TextureView& content, std::size_t slot,
                                              const gpu::TextureView& canvas, const std::optional<StyleShadow>& shadow,
                                              const std::optional<StyleGlow>& glow, std::uint32_t width,
                                              std::uint32_t height) override {
    calls.push_back(fmt::format("styles {} slot {} -> {}{}{}", name(content), slot, name(canvas),
                                shadow ? " shadow" : "", glow ? " glow" : ""));
    return inner_->composite_layer_styles(device, encoder, content, slot, canvas, shadow, glow, width, height);
  }
  gpu::GpuResult<void> composite_layer_outline(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                               const gpu::TextureView& content, std::size_t slot,
                                               const gpu::TextureView& canvas, const StyleOutline& outline,
                                               std::uint32_t width, std::uint32_t height) override {
    calls.push_back(fmt::format("outline {} slot {} -> {} width {}", name(content), slot, name(canvas), outline.width));
    return inner_->composite_layer_outline(device, encoder, content, slot, canvas, outline, width, height);
  }
  gpu::GpuResult<void> run_transition_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                           const gpu::TextureView& outgoing, const gpu::TextureView& incoming,
                                           const gpu::TextureView& destination, std::string_view kind, float progress,
                                           std::uint32_t width, std::uint32_t height) override {
    calls.push_back(
        fmt::format("transition {} {} -> {} {} {}", name(outgoing), name(incoming), name(destination), kind, progress));
    return inner_->run_transition_pass(device, encoder, outgoing, incoming, destination, kind, progress, width, height);
  }
  std::expected<void, CompositorError> accumulate_motion_blur_samples(const Compositor& compositor,
                                                                      const gpu::GpuContext& ctx,
                                                                      gpu::CommandEncoder& encoder, std::uint32_t width,
                                                                      std::uint32_t height,
                                                                      const CompositeLayer& layer) override {
    calls.push_back(fmt::format("motion blur {} samples", layer.motion_blur_samples.size()));
    return inner_->accumulate_motion_blur_samples(compositor, ctx, encoder, width, height, layer);
  }

  std::string name(const gpu::TextureView& view) const {
    const auto label = view.texture().label();
    if (label == "velmora.canvas") return "canvas";
    for (std::size_t i = 0; i < 3; ++i) {
      if (view.texture() == pool_target(i).texture) return std::string(1, static_cast<char>('A' + i));
    }
    return label;
  }

  std::vector<std::string> calls;
  int pool_builds = 0;

 private:
  std::unique_ptr<OffscreenPasses> inner_;
};

class FramePassesTest : public CompositorTest {
 protected:
  void SetUp() override {
    CompositorTest::SetUp();
    if (IsSkipped()) return;
    auto inner = OffscreenPasses::create(ctx().device);
    ASSERT_TRUE(inner) << inner.error().message();
    auto passes = std::make_unique<RecordingPasses>(std::move(*inner));
    passes_ = passes.get();
    compositor().install_passes(std::move(passes));
  }

  std::vector<std::string> calls_of(const std::vector<CompositorLayer>& frame,
                                    Canvas canvas = {16, 16, {0, 0, 0, 255}}) {
    passes_->calls.clear();
    last_ = must_render(canvas, frame);
    return passes_->calls;
  }

  std::shared_ptr<const CubeLut> cube(std::uint32_t n) {
    CubeLut lut;
    lut.size = n;
    lut.data.assign(std::size_t{3} * n * n * n, 0.5F);
    return std::make_shared<const CubeLut>(std::move(lut));
  }

  RecordingPasses* passes_ = nullptr;
  core::RgbaImage last_;
};

using Calls = std::vector<std::string>;

TEST_F(FramePassesTest, AdjustmentsCopyTheCanvasThroughTheirPassesAndBack) {
  ColorGrade grade;
  grade.brightness = 0.25F;
  const auto lut = cube(3);
  EXPECT_EQ(calls_of({compositor_layer::Adjustment{grade, {}, std::nullopt}}),
            (Calls{"replace canvas -> A", "grade A -> B brightness 0.25", "replace B -> canvas"}));
  EXPECT_EQ(calls_of({compositor_layer::Adjustment{std::nullopt, {{"noop", {}}}, LutRef{"k.cube", lut, 0.5F}}}),
            (Calls{"replace canvas -> A", "lut A -> B size 3 strength 0.5 velmora.lut3d", "replace B -> canvas"}));
  EXPECT_EQ(calls_of({compositor_layer::Adjustment{
                grade, {{"noop", {}}, {"vignette", {0.5F}}}, LutRef{"k.cube", lut, 1.0F}}}),
            (Calls{"replace canvas -> A", "chain A noop vignette -> B", "grade B -> A brightness 0.25",
                   "lut A -> B size 3 strength 1 velmora.lut3d", "replace B -> canvas"}));
  // Nothing to do: no pass at all.
  EXPECT_EQ(calls_of({compositor_layer::Adjustment{std::nullopt, {{"noop", {}}}, std::nullopt}}), Calls{});
}

TEST_F(FramePassesTest, LayersWithOnlyNoOpEffectsAreDrawnStraightOntoTheCanvas) {
  auto layer = solid_layer({255, 0, 0, 255}, {8, 8, 8, 8, 0, 1});
  layer.effects = {{"noop", {}}};
  EXPECT_EQ(calls_of({compositor_layer::Layer{layer}}), Calls{});
  EXPECT_EQ(pixel_at(last_, 8, 8), (Px{255, 0, 0, 255}));
}

TEST_F(FramePassesTest, ComplexLayersGoThroughThePoolInOrder) {
  auto layer = solid_layer({255, 0, 0, 255}, {8, 8, 8, 8, 0, 1});
  layer.effects = {{"pixelate", {4}}};
  layer.lut = LutRef{"a.cube", cube(2), 0.75F};
  layer.shadow = StyleShadow{};
  layer.glow = StyleGlow{};
  layer.outline = StyleOutline{{0, 0, 0, 255}, 2};
  layer.blend_mode = 3;
  EXPECT_EQ(calls_of({compositor_layer::Layer{layer}}),
            (Calls{"chain A pixelate -> B", "lut B -> C size 2 strength 0.75 velmora.lut3d",
                   "styles C slot 2 -> canvas shadow glow", "blend C over snapshot A -> canvas mode 3",
                   "outline C slot 2 -> canvas width 2"}));

  auto glow_only = solid_layer({0, 255, 0, 255}, {8, 8, 8, 8, 0, 1});
  glow_only.glow = StyleGlow{};
  EXPECT_EQ(calls_of({compositor_layer::Layer{glow_only}}),
            (Calls{"chain A -> A", "styles A slot 0 -> canvas glow", "blit A -> canvas"}));
  // The layer itself was drawn into A, cleared around it.
  const auto a = read(passes_->pool_target(0).texture);
  EXPECT_EQ(pixel_at(a, 16, 8, 8), (Px{0, 255, 0, 255}));
  EXPECT_EQ(pixel_at(a, 16, 1, 1), (Px{0, 0, 0, 0}));
}

TEST_F(FramePassesTest, BlendModesSeeACopyOfTheCanvasAsItWasBeforeTheLayer) {
  const auto below = solid_layer({10, 200, 30, 255}, {8, 8, 16, 16, 0, 1});
  auto layer = solid_layer({255, 0, 0, 255}, {8, 8, 4, 4, 0, 1});
  layer.blend_mode = 2;
  EXPECT_EQ(calls_of({compositor_layer::Layer{below}, compositor_layer::Layer{layer}}),
            (Calls{"chain A -> A", "blend A over snapshot B -> canvas mode 2"}));
  const auto snapshot = read(passes_->pool_target(1).texture);
  EXPECT_EQ(pixel_at(snapshot, 16, 8, 8), (Px{10, 200, 30, 255}));
}

TEST_F(FramePassesTest, BackgroundBoxesAreDrawnUnderTheLayer) {
  auto layer = solid_layer({255, 0, 0, 255}, {16, 16, 8, 8, 0, 1});
  layer.background = StyleBackground{{0, 0, 255, 255}, 4, 0};
  EXPECT_EQ(calls_of({compositor_layer::Layer{layer}}, {32, 32, {0, 0, 0, 255}}),
            (Calls{"chain A -> A", "blit A -> canvas"}));
  // The box spans size + 2 * padding = 16 px around the centre, under the
  // layer.
  EXPECT_EQ(pixel_at(last_, 9, 16), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(last_, 16, 16), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(last_, 6, 16), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixel_at(last_, 16, 25), (Px{0, 0, 0, 255}));

  layer.background->color = {0, 0, 255, 0};
  calls_of({compositor_layer::Layer{layer}}, {32, 32, {0, 0, 0, 255}});
  EXPECT_EQ(pixel_at(last_, 9, 16), (Px{0, 0, 0, 255}));
}

TEST_F(FramePassesTest, TransitionsDrawBothSidesIntoAAndBAndMixIntoC) {
  const auto out = solid_layer({255, 0, 0, 255}, {8, 8, 16, 16, 0, 1});
  auto in = solid_layer({0, 0, 255, 128}, {8, 8, 16, 16, 0, 1});
  in.blend_mode = 5;  // a side's own blend mode does not apply
  EXPECT_EQ(calls_of({compositor_layer::Transition{out, in, "wipe_left", 0.25F}}),
            (Calls{"transition A B -> C wipe_left 0.25", "blit C -> canvas"}));
  EXPECT_EQ(pixel_at(read(passes_->pool_target(0).texture), 16, 3, 3), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(read(passes_->pool_target(1).texture), 16, 3, 3), (Px{0, 0, 128, 128}));
}

TEST_F(FramePassesTest, OpaqueWholeCanvasSidesMixStraightOntoTheCanvas) {
  // Texel for pixel (the upload itself) and stretched (drawn once at its
  // placement): either way the pass reads it where it is.
  const auto exact = image_layer(solid_image(16, 16, {255, 0, 0, 255}), {8, 8, 16, 16, 0, 1});
  const auto stretched = image_layer(solid_image(2, 2, {0, 0, 255, 255}), {8, 8, 16, 16, 0, 1});
  EXPECT_EQ(calls_of({compositor_layer::Transition{exact, stretched, "crossfade", 0.5F}}),
            (Calls{"transition velmora.rgba.tex velmora.placed -> canvas crossfade 0.5"}));

  // A side with any transparent or uncovered pixel goes through the pool.
  core::RgbaImage holed = *solid_image(16, 16, {0, 0, 255, 255});
  holed.pixels[3] = 0;
  const auto clear_pixel = image_layer(std::make_shared<const core::RgbaImage>(std::move(holed)), {8, 8, 16, 16, 0, 1});
  const auto short_one = image_layer(solid_image(15, 16, {0, 0, 255, 255}), {7.5F, 8, 15, 16, 0, 1});
  for (const auto& in : {clear_pixel, short_one, solid_layer({0, 0, 255, 255}, {8, 8, 16, 16, 0, 1})}) {
    EXPECT_EQ(calls_of({compositor_layer::Transition{exact, in, "crossfade", 0.5F}}),
              (Calls{"transition A B -> C crossfade 0.5", "blit C -> canvas"}));
  }
}

TEST_F(FramePassesTest, MotionBlurredLayersStartFromTheAccumulatedSamples) {
  auto layer = solid_layer({255, 0, 0, 255}, {8, 8, 8, 8, 0, 1});
  layer.with_blur_passes({{6, 8, 8, 8, 0, 1}, {10, 8, 8, 8, 0, 1}});
  EXPECT_EQ(calls_of({compositor_layer::Layer{layer}}),
            (Calls{"motion blur 2 samples", "chain A -> A", "blit A -> canvas"}));

  auto broken = image_layer(std::make_shared<const core::RgbaImage>(), {8, 8, 8, 8, 0, 1});
  broken.with_blur_passes({{6, 8, 8, 8, 0, 1}});
  auto failed = render({16, 16, {0, 0, 0, 255}}, {compositor_layer::Layer{broken}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "malformed frame: rgba bitmap is 0x0");
}

TEST_F(FramePassesTest, ThePoolFollowsTheCanvasSize) {
  calls_of({});
  calls_of({});
  EXPECT_EQ(passes_->pool_builds, 1);
  calls_of({}, {8, 4, {0, 0, 0, 255}});
  EXPECT_EQ(passes_->pool_builds, 2);
}

TEST_F(FramePassesTest, LutTexturesAreCachedUpTo32AndANewKeyBeyondEmptiesTheCache) {
  std::vector<CompositeLayer> layers;
  for (std::uint32_t i = 0; i < 32; ++i) {
    auto layer = solid_layer({1, 2, 3, 255}, {8, 8, 8, 8, 0, 1});
    layer.lut = LutRef{fmt::format("{}.cube", i), cube(2 + i % 3), 1.0F};
    layers.push_back(std::move(layer));
  }
  for (const auto& l : layers) calls_of({compositor_layer::Layer{l}});
  EXPECT_EQ(compositor().lut_cache_len(), 32U);
  const auto texture = compositor().cached_lut("5.cube")->texture;
  EXPECT_EQ(texture.depth_or_array_layers(), 4U);
  calls_of({compositor_layer::Layer{layers[5]}});
  EXPECT_TRUE(compositor().cached_lut("5.cube")->texture == texture);

  auto fresh = solid_layer({1, 2, 3, 255}, {8, 8, 8, 8, 0, 1});
  fresh.lut = LutRef{"new.cube", cube(5), 1.0F};
  calls_of({compositor_layer::Layer{fresh}});
  EXPECT_EQ(compositor().lut_cache_len(), 1U);
  EXPECT_NE(compositor().cached_lut("new.cube"), nullptr);
}

TEST_F(FramePassesTest, AFrameWithMoreThan32LutsKeepsEveryOneItUses) {
  std::vector<CompositeLayer> layers;
  for (std::uint32_t i = 0; i < 40; ++i) {
    auto layer = solid_layer({1, 2, 3, 255}, {8, 8, 8, 8, 0, 1});
    layer.lut = LutRef{fmt::format("{}.cube", i), cube(2 + i % 7), 1.0F};
    layers.push_back(std::move(layer));
  }
  std::vector<CompositorLayer> frame;
  for (const auto& l : layers) frame.emplace_back(std::in_place_type<compositor_layer::Layer>, std::cref(l));
  // The first layer's LUT again, after the cache was emptied by the 33rd.
  frame.emplace_back(std::in_place_type<compositor_layer::Layer>, std::cref(layers[0]));
  const auto calls = calls_of(frame);
  std::vector<std::string> luts;
  for (const auto& c : calls) {
    if (c.rfind("lut", 0) == 0) luts.push_back(c);
  }
  ASSERT_EQ(luts.size(), 41U);
  for (std::uint32_t i = 0; i < 41; ++i) {
    EXPECT_NE(luts[i].find(fmt::format("size {} ", 2 + (i % 40) % 7)), std::string::npos) << luts[i];
  }
  EXPECT_LE(compositor().lut_cache_len(), 32U);
}

TEST_F(FramePassesTest, BrokenLutTablesAreRefused) {
  auto layer = solid_layer({1, 2, 3, 255}, {8, 8, 8, 8, 0, 1});
  CubeLut short_table;
  short_table.size = 4;
  short_table.data.assign(10, 0.0F);
  layer.lut = LutRef{"short.cube", std::make_shared<const CubeLut>(short_table), 1.0F};
  auto failed = render({16, 16, {0, 0, 0, 255}}, {compositor_layer::Layer{layer}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "malformed frame: LUT short.cube is not a complete 4-point cube");
  EXPECT_EQ(compositor().lut_cache_len(), 0U);
}

}  // namespace
}  // namespace velmora::compositor::testing
