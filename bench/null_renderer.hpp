#pragma once
// An engine renderer that draws and probes nothing, for benchmarks that
// measure the worker's and the edit handlers' own work.

#include <filesystem>
#include <optional>

#include "velmora/engine/renderer_iface.hpp"

namespace velmora::bench_fixture {

// Renders nothing: the caller's own work is what is measured.
class NullRenderer final : public engine::Renderer {
 public:
  int renders = 0;
  std::expected<core::RgbaImage, models::RenderError> render_frame_fit_with(const models::Project&, core::RationalTime,
                                                                            std::uint32_t w, std::uint32_t h,
                                                                            const engine::RenderOverrides&) override {
    return core::RgbaImage::transparent(w, h);
  }
  std::expected<void, models::RenderError> render_frame_into_with(const models::Project&, core::RationalTime,
                                                                  const engine::RenderOverrides&, std::uint32_t,
                                                                  core::FrameSink& sink) override {
    (void)sink.pixels(2, 2);
    return {};
  }
  std::expected<void, models::RenderError> render_frame_fit_into_with(const models::Project&, core::RationalTime,
                                                                      std::uint32_t, std::uint32_t,
                                                                      const engine::RenderOverrides&, std::uint32_t,
                                                                      core::FrameSink& sink) override {
    ++renders;
    (void)sink.pixels(2, 2);
    return {};
  }
  std::expected<std::optional<engine::GestureFrames>, models::RenderError> render_gesture_frames(
      const models::Project&, core::RationalTime, models::ClipId, std::uint32_t, std::uint32_t) override {
    return std::optional<engine::GestureFrames>{};
  }
  [[nodiscard]] engine::FrameCost last_frame_cost() const override { return {1.0, 1.0}; }
  [[nodiscard]] engine::PixelSize canvas_size(const models::Project&) override { return {1920, 1080}; }
  std::optional<engine::PixelSize> generator_content_size(const models::Generator&, std::uint32_t, std::uint32_t,
                                                          std::int64_t) override {
    return std::nullopt;
  }
  void set_proxy(models::MediaId, const std::filesystem::path&) override {}
  void clear_proxy(models::MediaId) override {}
  void set_use_proxies(bool) override {}
  [[nodiscard]] bool use_proxies() const override { return true; }
  void invalidate_media_source(models::MediaId) override {}
  void reset_media_sources() override {}
  std::expected<core::ExportSummary, models::RenderError> export_to_file(const models::Project&,
                                                                         const std::filesystem::path&) override {
    return std::unexpected(models::RenderError::unsupported("benchmark"));
  }
  std::expected<engine::MediaProbe, core::DecodeError> probe(const std::filesystem::path&) override {
    return std::unexpected(core::DecodeError::unsupported("benchmark"));
  }
};

}  // namespace velmora::bench_fixture
