#pragma once
// A stand-in for the GPU renderer, which tests cannot reach: it records what
// the engine asks of it and answers with configurable results.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/engine/engine.hpp"
#include "velmora/engine/renderer_iface.hpp"

namespace velmora::engine::testing {

// What the last frame call saw of the overrides.
struct SeenOverrides {
  std::optional<models::ClipId> transform;
  std::optional<models::ClipTransform> transform_value;
  std::optional<models::ClipId> generator;
  std::optional<models::ClipId> look;
  bool look_has_filter = false;
  std::optional<models::ClipId> styles;

  static SeenOverrides of(const RenderOverrides& o) {
    SeenOverrides seen;
    if (o.transform) {
      seen.transform = o.transform->clip;
      seen.transform_value = o.transform->transform;
    }
    if (o.generator) seen.generator = o.generator->clip;
    if (o.look) {
      seen.look = o.look->clip;
      seen.look_has_filter = o.look->filter != nullptr;
    }
    if (o.styles) seen.styles = o.styles->clip;
    return seen;
  }
  [[nodiscard]] bool empty() const { return !transform && !generator && !look && !styles; }
};

struct RendererState {
  std::vector<std::string> calls;
  bool use_proxies = true;
  std::optional<bool> use_proxies_during_export;
  std::optional<models::RenderError> frame_error;
  std::expected<core::ExportSummary, models::RenderError> export_result = core::ExportSummary{};
  std::optional<SeenOverrides> last_overrides;
  std::optional<std::uint32_t> last_policy;
  PixelSize canvas{1920, 1080};
  FrameCost frame_cost;
  std::optional<std::int64_t> last_generator_tick;
  std::optional<PixelSize> last_generator_canvas;
  // What probe answers for a path; any other path gets the platform's refusal.
  std::map<std::filesystem::path, std::expected<MediaProbe, core::DecodeError>> probes;
  std::vector<std::filesystem::path> probed;  // every probed path, in order

  [[nodiscard]] std::size_t count(const std::string& call) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }
};

class TestRenderer final : public Renderer {
 public:
  explicit TestRenderer(std::shared_ptr<RendererState> state) : state_(std::move(state)) {}

  std::expected<core::RgbaImage, models::RenderError> render_frame_fit_with(const models::Project&, core::RationalTime,
                                                                            std::uint32_t max_width,
                                                                            std::uint32_t max_height,
                                                                            const RenderOverrides& overrides) override {
    state_->calls.emplace_back("render_frame_fit_with");
    state_->last_overrides = SeenOverrides::of(overrides);
    if (state_->frame_error) return std::unexpected(*state_->frame_error);
    return core::RgbaImage::transparent(max_width, max_height);
  }
  std::expected<void, models::RenderError> render_frame_into_with(const models::Project&, core::RationalTime,
                                                                  const RenderOverrides& overrides,
                                                                  std::uint32_t policy,
                                                                  core::FrameSink& sink) override {
    state_->calls.emplace_back("render_frame_into_with");
    state_->last_overrides = SeenOverrides::of(overrides);
    state_->last_policy = policy;
    if (state_->frame_error) return std::unexpected(*state_->frame_error);
    (void)sink.pixels(2, 2);
    return {};
  }
  std::expected<void, models::RenderError> render_frame_fit_into_with(const models::Project&, core::RationalTime,
                                                                      std::uint32_t max_width, std::uint32_t max_height,
                                                                      const RenderOverrides& overrides,
                                                                      std::uint32_t policy,
                                                                      core::FrameSink& sink) override {
    state_->calls.emplace_back("render_frame_fit_into_with");
    state_->last_overrides = SeenOverrides::of(overrides);
    state_->last_policy = policy;
    if (state_->frame_error) return std::unexpected(*state_->frame_error);
    (void)sink.pixels(max_width, max_height);
    return {};
  }
  std::expected<std::optional<GestureFrames>, models::RenderError> render_gesture_frames(
      const models::Project&, core::RationalTime, models::ClipId, std::uint32_t width, std::uint32_t height) override {
    state_->calls.emplace_back("render_gesture_frames");
    if (state_->frame_error) return std::unexpected(*state_->frame_error);
    return GestureFrames{core::RgbaImage::transparent(width, height), core::RgbaImage::transparent(1, 1), std::nullopt};
  }
  [[nodiscard]] FrameCost last_frame_cost() const override { return state_->frame_cost; }
  PixelSize canvas_size(const models::Project&) override {
    state_->calls.emplace_back("canvas_size");
    return state_->canvas;
  }
  std::optional<PixelSize> generator_content_size(const models::Generator&, std::uint32_t canvas_width,
                                                  std::uint32_t canvas_height, std::int64_t tick) override {
    state_->calls.emplace_back("generator_content_size");
    state_->last_generator_canvas = PixelSize{canvas_width, canvas_height};
    state_->last_generator_tick = tick;
    return PixelSize{canvas_width / 2, canvas_height / 4};
  }
  void set_proxy(models::MediaId, const std::filesystem::path&) override { state_->calls.emplace_back("set_proxy"); }
  void clear_proxy(models::MediaId) override { state_->calls.emplace_back("clear_proxy"); }
  [[nodiscard]] bool use_proxies() const override { return state_->use_proxies; }
  void set_use_proxies(bool on) override {
    state_->calls.emplace_back(on ? "set_use_proxies(true)" : "set_use_proxies(false)");
    state_->use_proxies = on;
  }
  void invalidate_media_source(models::MediaId) override { state_->calls.emplace_back("invalidate_media_source"); }
  void reset_media_sources() override { state_->calls.emplace_back("reset_media_sources"); }
  std::expected<core::ExportSummary, models::RenderError> export_to_file(const models::Project&,
                                                                         const std::filesystem::path&) override {
    state_->calls.emplace_back("export_to_file");
    state_->use_proxies_during_export = state_->use_proxies;
    return state_->export_result;
  }
  std::expected<MediaProbe, core::DecodeError> probe(const std::filesystem::path& path) override {
    state_->calls.emplace_back("probe");
    state_->probed.push_back(path);
    if (const auto it = state_->probes.find(path); it != state_->probes.end()) return it->second;
    return std::unexpected(core::DecodeError::unsupported("no native video decoder for this platform"));
  }

 private:
  std::shared_ptr<RendererState> state_;
};

// An engine over a fresh untitled project, with the state of its renderer.
struct TestEngine {
  std::shared_ptr<RendererState> renderer;
  Engine engine;
};

inline TestEngine make_engine(std::size_t depth = 100) {
  auto state = std::make_shared<RendererState>();
  auto engine = Engine::create(depth, std::make_unique<TestRenderer>(state));
  if (!engine) std::abort();
  return TestEngine{state, std::move(*engine)};
}

inline TestEngine make_engine_with(models::Project project, std::size_t depth = 100) {
  auto state = std::make_shared<RendererState>();
  auto engine = Engine::with_project(depth, std::move(project), std::make_unique<TestRenderer>(state));
  if (!engine) std::abort();
  return TestEngine{state, std::move(*engine)};
}

}  // namespace velmora::engine::testing
