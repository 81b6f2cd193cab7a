#pragma once
// The product's renderer for the engine: the headless GPU frame renderer
// behind the engine's renderer interface, kept out of the engine so that the
// engine builds and tests without the GPU. Frames, gestures and measuring go
// to render::Renderer with the engine's live overrides; export runs the
// export pipeline; probing asks the image decoders for still images and the
// platform's codecs for everything else.
//
//   auto renderer = worker::make_gpu_renderer();
//   if (!renderer) return renderer.error();  // no GPU device
//   auto engine = Engine::create(100, std::move(*renderer));

#include <expected>
#include <memory>

#include "velmora/engine/renderer_iface.hpp"
#include "velmora/render/export.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/render/resolve.hpp"

namespace velmora::worker {

using engine::FrameCost;
using engine::GestureFrames;
using engine::MediaProbe;
using engine::PixelSize;
using engine::RenderOverrides;

// The engine's live overrides as the scene resolver takes them; the pointers
// stay borrowed from `overrides`.
render::resolve::ResolveOverrides to_resolve_overrides(const RenderOverrides& overrides);

class GpuRenderer final : public engine::Renderer {
 public:
  explicit GpuRenderer(render::Renderer renderer) : renderer_(std::move(renderer)) {}

  [[nodiscard]] render::Renderer& inner() { return renderer_; }

  std::expected<core::RgbaImage, render::RenderError> render_frame_fit_with(const models::Project& project,
                                                                            core::RationalTime time,
                                                                            std::uint32_t max_width,
                                                                            std::uint32_t max_height,
                                                                            const RenderOverrides& overrides) override;
  // A non-zero policy asks for exact decoding (a seek on every video layer).
  std::expected<void, render::RenderError> render_frame_into_with(const models::Project& project,
                                                                  core::RationalTime time,
                                                                  const RenderOverrides& overrides,
                                                                  std::uint32_t policy,
                                                                  compositor::FrameSink& sink) override;
  std::expected<void, render::RenderError> render_frame_fit_into_with(
      const models::Project& project, core::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
      const RenderOverrides& overrides, std::uint32_t policy, compositor::FrameSink& sink) override;
  std::expected<std::optional<GestureFrames>, render::RenderError> render_gesture_frames(const models::Project& project,
                                                                                         core::RationalTime time,
                                                                                         models::ClipId clip,
                                                                                         std::uint32_t width,
                                                                                         std::uint32_t height) override;

  [[nodiscard]] FrameCost last_frame_cost() const override;
  [[nodiscard]] PixelSize canvas_size(const models::Project& project) override;
  std::optional<PixelSize> generator_content_size(const models::Generator& generator, std::uint32_t canvas_width,
                                                  std::uint32_t canvas_height, std::int64_t tick) override;

  void set_proxy(models::MediaId media, const std::filesystem::path& path) override;
  void clear_proxy(models::MediaId media) override;
  void set_use_proxies(bool on) override;
  [[nodiscard]] bool use_proxies() const override;
  void invalidate_media_source(models::MediaId media) override;
  void reset_media_sources() override;

  std::expected<render::ExportSummary, render::RenderError> export_to_file(const models::Project& project,
                                                                           const std::filesystem::path& path) override;
  std::expected<MediaProbe, core::DecodeError> probe(const std::filesystem::path& path) override;

 private:
  render::Renderer renderer_;
};

// A GpuRenderer on a new headless GPU context; fails when no device can be had.
std::expected<std::unique_ptr<engine::Renderer>, render::RenderError> make_gpu_renderer();

}  // namespace velmora::worker
