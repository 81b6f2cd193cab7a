#include "worker/gpu_renderer.hpp"

#include <utility>

#include "velmora/decoder/codec.hpp"
#include "velmora/render/export.hpp"

namespace velmora::worker {

render::resolve::ResolveOverrides to_resolve_overrides(const RenderOverrides& overrides) {
  using Resolve = render::resolve::ResolveOverrides;
  Resolve out;
  if (overrides.transform)
    out.transform = Resolve::Transform{overrides.transform->clip, overrides.transform->transform};
  if (overrides.generator)
    out.generator = Resolve::Generator{overrides.generator->clip, overrides.generator->generator};
  if (overrides.look) out.look = Resolve::Look{overrides.look->clip, overrides.look->filter, overrides.look->adjust};
  if (overrides.styles) out.styles = Resolve::Styles{overrides.styles->clip, overrides.styles->styles};
  return out;
}

std::expected<core::RgbaImage, render::RenderError> GpuRenderer::render_frame_fit_with(
    const models::Project& project, core::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
    const RenderOverrides& overrides) {
  return renderer_.render_frame_fit_with(project, time, max_width, max_height, to_resolve_overrides(overrides));
}

std::expected<void, render::RenderError> GpuRenderer::render_frame_into_with(const models::Project& project,
                                                                             core::RationalTime time,
                                                                             const RenderOverrides& overrides,
                                                                             std::uint32_t policy,
                                                                             compositor::FrameSink& sink) {
  return renderer_.render_frame_into_with(project, time, to_resolve_overrides(overrides), policy != 0, sink);
}

std::expected<void, render::RenderError> GpuRenderer::render_frame_fit_into_with(
    const models::Project& project, core::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
    const RenderOverrides& overrides, std::uint32_t policy, compositor::FrameSink& sink) {
  return renderer_.render_frame_fit_into_with(project, time, max_width, max_height, to_resolve_overrides(overrides),
                                              policy != 0, sink);
}

std::expected<std::optional<GestureFrames>, render::RenderError> GpuRenderer::render_gesture_frames(
    const models::Project& project, core::RationalTime time, models::ClipId clip, std::uint32_t width,
    std::uint32_t height) {
  auto frames = renderer_.render_gesture_frames(project, time, clip, width, height);
  if (!frames) return std::unexpected(std::move(frames.error()));
  if (!*frames) return std::optional<GestureFrames>{};
  render::GestureFrames& f = **frames;
  return std::optional<GestureFrames>(
      GestureFrames{std::move(f.background), std::move(f.sprite), std::move(f.foreground)});
}

PixelSize GpuRenderer::canvas_size(const models::Project& project) {
  const auto [width, height] = render::resolve::canvas_size(project);
  return PixelSize{width, height};
}

std::optional<PixelSize> GpuRenderer::generator_content_size(const models::Generator& generator,
                                                             std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                             std::int64_t tick) {
  const auto size = renderer_.generator_content_size(generator, canvas_width, canvas_height, tick);
  if (!size) return std::nullopt;
  return PixelSize{size->first, size->second};
}

void GpuRenderer::set_proxy(models::MediaId media, const std::filesystem::path& path) {
  renderer_.set_proxy(media, path.string());
}
void GpuRenderer::clear_proxy(models::MediaId media) { renderer_.clear_proxy(media); }
void GpuRenderer::set_use_proxies(bool on) { renderer_.set_use_proxies(on); }
bool GpuRenderer::use_proxies() const { return renderer_.use_proxies(); }

FrameCost GpuRenderer::last_frame_cost() const { return FrameCost{renderer_.raster_ms(), renderer_.composite_ms()}; }
void GpuRenderer::invalidate_media_source(models::MediaId media) { renderer_.invalidate_media_source(media); }
void GpuRenderer::reset_media_sources() { renderer_.reset_media_sources(); }

std::expected<render::ExportSummary, render::RenderError> GpuRenderer::export_to_file(
    const models::Project& project, const std::filesystem::path& path) {
  return render::export_to_file(renderer_, project, path);
}

std::expected<MediaProbe, core::DecodeError> GpuRenderer::probe(const std::filesystem::path& path) {
  return decoder::probe(path);
}

std::expected<std::unique_ptr<engine::Renderer>, render::RenderError> make_gpu_renderer() {
  auto renderer = render::Renderer::new_headless();
  if (!renderer) return std::unexpected(std::move(renderer.error()));
  return std::make_unique<GpuRenderer>(std::move(*renderer));
}

}  // namespace velmora::worker
