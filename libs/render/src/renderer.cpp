#include "velmora/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <utility>

#include "generator_resolve.hpp"
#include "velmora/render/motion_blur_sampling.hpp"

namespace velmora::render {

std::size_t Renderer::DecoderKeyHash::operator()(const DecoderKey& key) const noexcept {
  const std::size_t h = std::hash<models::MediaId>{}(key.media);
  return h ^ (std::hash<std::uint32_t>{}(key.lane) + 0x9e3779b97f4a7c15ULL + (h << 6U) + (h >> 2U));
}

Renderer::Renderer(compositor::gpu::GpuContext gpu, compositor::Compositor compositor, text::TextRenderer text)
    : gpu_(std::move(gpu)),
      compositor_(std::make_unique<compositor::Compositor>(std::move(compositor))),
      text_(std::move(text)) {}

Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() = default;

std::expected<Renderer, RenderError> Renderer::new_headless() {
  // Loading the fonts and bringing up the GPU both take a while and share
  // nothing, so the fonts load on a thread of their own meanwhile.
  std::future<text::TextRenderer> text = std::async(std::launch::async, [] { return text::TextRenderer(); });
  auto gpu = compositor::gpu::GpuContext::new_headless_blocking();
  if (!gpu) return std::unexpected(RenderError::compositor(gpu.error()));
  auto compositor = compositor::Compositor::create(*gpu);
  if (!compositor) return std::unexpected(RenderError::compositor(compositor.error()));
  return Renderer(std::move(*gpu), std::move(*compositor), text.get());
}

// ---- media sources ----

void Renderer::drop_decoders(models::MediaId media) {
  std::erase_if(decoders_, [media](const auto& entry) { return entry.first.media == media; });
}

void Renderer::set_proxy(models::MediaId media, std::string path) {
  proxies_.insert_or_assign(media, std::move(path));
  drop_decoders(media);
}

void Renderer::clear_proxy(models::MediaId media) {
  if (proxies_.erase(media) > 0) drop_decoders(media);
}

void Renderer::set_use_proxies(bool use) {
  if (use == use_proxies_) return;
  use_proxies_ = use;
  for (const auto& [media, path] : proxies_) drop_decoders(media);
}

void Renderer::invalidate_media_source(models::MediaId media) {
  proxies_.erase(media);
  drop_decoders(media);
  caches_.stills.erase(media);
}

void Renderer::reset_media_sources() {
  decoders_.clear();
  caches_.stills.clear();
  proxies_.clear();
}

bool Renderer::has_decoder(models::MediaId media, std::uint32_t lane) const {
  return decoders_.contains(DecoderKey{media, lane});
}

std::optional<std::string> Renderer::proxy(models::MediaId media) const {
  if (auto found = proxies_.find(media); found != proxies_.end()) return found->second;
  return std::nullopt;
}

// ---- frames ----

void shrink_to_fit(Scene& scene, std::uint32_t max_width, std::uint32_t max_height) {
  if (scene.width == 0 || scene.height == 0 || max_width == 0 || max_height == 0) return;
  const float s = std::min({static_cast<float>(max_width) / static_cast<float>(scene.width),
                            static_cast<float>(max_height) / static_cast<float>(scene.height), 1.0F});
  if (s < 1.0F) scene.scale(s);
}

std::expected<Scene, RenderError> Renderer::resolve_frame(const models::Project& project, core::RationalTime time,
                                                          const resolve::ResolveOverrides& overrides) {
  auto scene = resolve::resolve_with(project, time, overrides);
  if (!scene) return std::unexpected(RenderError(std::move(scene.error())));
  if (motion_blur_) motion_blur::attach_motion_blur_passes(project, *scene);
  return std::move(*scene);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_frame(const models::Project& project,
                                                                   core::RationalTime time) {
  auto scene = resolve_frame(project, time, {});
  if (!scene) return std::unexpected(std::move(scene.error()));
  return render_scene(project, *scene);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_frame_sized(const models::Project& project,
                                                                         core::RationalTime time, std::uint32_t width,
                                                                         std::uint32_t height) {
  auto scene = resolve_frame(project, time, {});
  if (!scene) return std::unexpected(std::move(scene.error()));
  scene->fit_into(width, height);
  return render_scene(project, *scene);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_frame_fit(const models::Project& project,
                                                                       core::RationalTime time, std::uint32_t max_width,
                                                                       std::uint32_t max_height) {
  return render_frame_fit_with(project, time, max_width, max_height, {});
}

std::expected<core::RgbaImage, RenderError> Renderer::render_frame_fit_with(
    const models::Project& project, core::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
    const resolve::ResolveOverrides& overrides) {
  auto scene = resolve_frame(project, time, overrides);
  if (!scene) return std::unexpected(std::move(scene.error()));
  shrink_to_fit(*scene, max_width, max_height);
  return render_scene(project, *scene);
}

std::expected<void, RenderError> Renderer::render_frame_into_with(const models::Project& project,
                                                                  core::RationalTime time,
                                                                  const resolve::ResolveOverrides& overrides,
                                                                  bool exact, compositor::FrameSink& sink) {
  auto scene = resolve_frame(project, time, overrides);
  if (!scene) return std::unexpected(std::move(scene.error()));
  return render_scene_into_policy(project, *scene, sink, exact);
}

std::expected<void, RenderError> Renderer::render_frame_fit_into_with(const models::Project& project,
                                                                      core::RationalTime time, std::uint32_t max_width,
                                                                      std::uint32_t max_height,
                                                                      const resolve::ResolveOverrides& overrides,
                                                                      bool exact, compositor::FrameSink& sink) {
  auto scene = resolve_frame(project, time, overrides);
  if (!scene) return std::unexpected(std::move(scene.error()));
  shrink_to_fit(*scene, max_width, max_height);
  return render_scene_into_policy(project, *scene, sink, exact);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_scene(const models::Project& project, const Scene& scene) {
  compositor::ImageSink sink;
  if (auto done = render_scene_into_policy(project, scene, sink, false); !done) {
    return std::unexpected(std::move(done.error()));
  }
  // A successful composite always fills the sink.
  return std::move(*sink.take_image());
}

std::expected<void, RenderError> Renderer::render_scene_into_policy(const models::Project& project, const Scene& scene,
                                                                    compositor::FrameSink& sink, bool exact) {
  return render_scene_once(project, scene, sink, exact);
}

std::expected<std::optional<GestureFrames>, RenderError> Renderer::render_gesture_frames(const models::Project& project,
                                                                                         core::RationalTime time,
                                                                                         models::ClipId clip,
                                                                                         std::uint32_t max_width,
                                                                                         std::uint32_t max_height) {
  auto partitions = resolve::resolve_gesture_partitions(project, time, clip);
  if (!partitions) return std::unexpected(RenderError(std::move(partitions.error())));
  if (!*partitions) return std::optional<GestureFrames>();
  resolve::GesturePartitions& parts = **partitions;
  shrink_to_fit(parts.background, max_width, max_height);
  shrink_to_fit(parts.sprite, max_width, max_height);
  shrink_to_fit(parts.foreground, max_width, max_height);

  auto background = render_scene(project, parts.background);
  if (!background) return std::unexpected(std::move(background.error()));
  auto sprite = render_scene(project, parts.sprite);
  if (!sprite) return std::unexpected(std::move(sprite.error()));
  api::straighten_alpha(*sprite);
  std::optional<core::RgbaImage> foreground;
  if (!parts.foreground.layers.empty()) {
    auto above = render_scene(project, parts.foreground);
    if (!above) return std::unexpected(std::move(above.error()));
    api::straighten_alpha(*above);
    foreground = std::move(*above);
  }
  return GestureFrames{std::move(*background), std::move(*sprite), std::move(foreground)};
}

namespace {
// Half away from zero, saturated into u32; negative and NaN give 0.
std::uint32_t round_to_u32(float v) {
  const double r = std::round(static_cast<double>(v));
  if (!(r > 0.0)) return 0;
  if (r >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(r);
}
}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> Renderer::generator_content_size(
    const models::Generator& generator, std::uint32_t canvas_width, std::uint32_t canvas_height, std::int64_t tick) {
  resolve::GeneratorContext ctx;
  ctx.position = Vec2{0.0F, 0.0F};
  ctx.anchor = Vec2{0.5F, 0.5F};
  ctx.uv_rect = UvRect{};
  ctx.rotation = 0.0F;
  ctx.opacity = 1.0F;
  ctx.canvas_width = static_cast<float>(canvas_width);
  ctx.canvas_height = static_cast<float>(canvas_height);
  ctx.scale_x = 1.0F;
  ctx.scale_y = 1.0F;
  ctx.time_seconds = 0.0;
  ctx.tick = tick;
  const std::optional<SceneLayer> layer = resolve::resolve_generator(generator, ctx);
  if (!layer) return std::nullopt;
  if (layer->size_mode == SizeMode::Pixels) {
    return std::pair{round_to_u32(layer->size.x), round_to_u32(layer->size.y)};
  }
  core::RgbaImage image;
  if (const auto* text_source = layer->source.get_if<LayerSource::Text>()) {
    image = text_.rasterize(text_source->text, text_source->style);
  } else if (const auto* path = layer->source.get_if<LayerSource::Path>()) {
    image = paths_.rasterize(path->points, path->closed, realize::path_paint(*path), path->reference_scale);
  } else {
    return std::nullopt;
  }
  if (image.width == 0 || image.height == 0) return std::nullopt;
  return std::pair{image.width, image.height};
}

namespace api {

void straighten_alpha(core::RgbaImage& image) {
  std::vector<std::uint8_t>& px = image.pixels;
  const std::size_t whole = px.size() / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const std::uint8_t a = px[i + 3];
    if (a == 0 || a == 255) continue;
    const float f = static_cast<float>(a) / 255.0F;
    for (std::size_t c = 0; c < 3; ++c) {
      const float v = std::round(static_cast<float>(px[i + c]) / f);
      px[i + c] = static_cast<std::uint8_t>(std::min(v, 255.0F));
    }
  }
}

}  // namespace api

}  // namespace velmora::render
