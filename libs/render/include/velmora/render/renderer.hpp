#pragma once
// The headless frame renderer: a GPU context and compositor of its own, the
// text renderer, the path rasteriser and every decoded-media cache a frame
// needs. Each owner of renders builds its own; renderers share nothing and
// are used by one thread.
//
//   auto renderer = Renderer::new_headless();
//   auto image = renderer->render_frame(project, RationalTime{12, {24, 1}});

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "velmora/compositor/compositor.hpp"
#include "velmora/compositor/frame_sink.hpp"
#include "velmora/compositor/gpu_context.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/time.hpp"
#include "velmora/core/video_frame.hpp"
#include "velmora/decoder/codec.hpp"
#include "velmora/decoder/image.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/render/error.hpp"
#include "velmora/render/media_cache.hpp"
#include "velmora/render/realize.hpp"
#include "velmora/render/resolve.hpp"
#include "velmora/render/scene.hpp"
#include "velmora/shapes/path.hpp"
#include "velmora/text/text_renderer.hpp"

namespace velmora::render {

// A dragged clip's frame split into what lies below it, the clip alone and
// what lies above it, for moving the clip without rendering again.
struct GestureFrames {
  core::RgbaImage background;
  core::RgbaImage sprite;                     // straight alpha
  std::optional<core::RgbaImage> foreground;  // straight alpha; absent without layers above
};

class Renderer {
 public:
  // Fails with the GPU context's error (for instance "no GPU adapter
  // available: ...") when no device can be had.
  static std::expected<Renderer, RenderError> new_headless();

  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // ---- media sources ----

  // Decoders of `media` reopen on the proxy file from the next frame on.
  void set_proxy(models::MediaId media, std::string path);
  void clear_proxy(models::MediaId media);
  // Export turns proxies off so that it decodes the media's own files.
  void set_use_proxies(bool use);
  [[nodiscard]] bool use_proxies() const { return use_proxies_; }
  // After a relink: the media's proxy, decoders and decoded still go.
  void invalidate_media_source(models::MediaId media);
  // After a project is opened or replaced. Stickers, Lottie files and LUTs stay.
  void reset_media_sources();

  // Frames get motion-blur sample passes while set (export turns it on).
  void set_motion_blur(bool on) { motion_blur_ = on; }
  [[nodiscard]] bool motion_blur() const { return motion_blur_; }

  // ---- caches ----

  std::expected<void, RenderError> ensure_still(const models::Project& project, models::MediaId media);
  // Pixel bytes of decoded stills kept between frames (kStillCacheBudget
  // unless set); a lower budget evicts at once.
  void set_still_cache_budget(std::uint64_t bytes) { caches_.stills.set_budget(bytes, frames_rendered_); }
  // A renderer whose output never exceeds width x height (thumbnails,
  // filmstrips) decodes stills only as large as that needs; 0 x 0 lifts it.
  void set_still_decode_box(std::uint32_t width, std::uint32_t height) { still_box_ = {width, height}; }
  std::expected<void, RenderError> ensure_sticker(const models::StickerSpec& entry);
  // The frame index of the Lottie file at `seconds`, rendered and cached;
  // nothing when the file failed to load or the frame to render (logged).
  std::optional<std::size_t> ensure_lottie_frame(const std::string& path, double seconds);
  // The picture of `media` at `time` from the decoder of (media, lane).
  std::expected<std::shared_ptr<const core::VideoFrame>, RenderError> decode(const models::Project& project,
                                                                             models::MediaId media, std::uint32_t lane,
                                                                             core::RationalTime time, bool exact);
  // The reference, kept only when its table loaded; a broken file is logged
  // once and then remembered.
  std::optional<LayerLut> resolve_scene_lut(const LayerLut& reference);

  // ---- frames ----

  std::expected<core::RgbaImage, RenderError> render_frame(const models::Project& project, core::RationalTime time);
  // Exactly width x height, the canvas letterboxed and centred.
  std::expected<core::RgbaImage, RenderError> render_frame_sized(const models::Project& project,
                                                                 core::RationalTime time, std::uint32_t width,
                                                                 std::uint32_t height);
  // Shrunk to fit in max_width x max_height (never enlarged; a zero bound keeps the canvas size).
  std::expected<core::RgbaImage, RenderError> render_frame_fit(const models::Project& project, core::RationalTime time,
                                                               std::uint32_t max_width, std::uint32_t max_height);
  std::expected<core::RgbaImage, RenderError> render_frame_fit_with(const models::Project& project,
                                                                    core::RationalTime time, std::uint32_t max_width,
                                                                    std::uint32_t max_height,
                                                                    const resolve::ResolveOverrides& overrides);
  // `exact` makes every video decode of the frame seek to the exact picture.
  std::expected<void, RenderError> render_frame_into_with(const models::Project& project, core::RationalTime time,
                                                          const resolve::ResolveOverrides& overrides, bool exact,
                                                          compositor::FrameSink& sink);
  std::expected<void, RenderError> render_frame_fit_into_with(const models::Project& project, core::RationalTime time,
                                                              std::uint32_t max_width, std::uint32_t max_height,
                                                              const resolve::ResolveOverrides& overrides, bool exact,
                                                              compositor::FrameSink& sink);
  // The scene's pixels as the compositor reads them back (premultiplied).
  std::expected<core::RgbaImage, RenderError> render_scene(const models::Project& project, const Scene& scene);
  std::expected<void, RenderError> render_scene_into_policy(const models::Project& project, const Scene& scene,
                                                            compositor::FrameSink& sink, bool exact);
  // Nothing when the clip cannot be lifted out of the frame at `time`.
  std::expected<std::optional<GestureFrames>, RenderError> render_gesture_frames(const models::Project& project,
                                                                                 core::RationalTime time,
                                                                                 models::ClipId clip,
                                                                                 std::uint32_t max_width,
                                                                                 std::uint32_t max_height);
  // The natural size of a generator's content on a W x H canvas at `tick`.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> generator_content_size(const models::Generator& generator,
                                                                                std::uint32_t canvas_width,
                                                                                std::uint32_t canvas_height,
                                                                                std::int64_t tick);

  // Realises every layer of the scene, composites them into the sink and
  // records the frame's timings. The first error ends the frame.
  std::expected<void, RenderError> render_scene_once(const models::Project& project, const Scene& scene,
                                                     compositor::FrameSink& sink, bool exact);
  // One side of a transition: a side that cannot be drawn is an error, except
  // a Lottie side, which becomes transparent.
  std::expected<std::unique_ptr<realize::Realized>, RenderError> realize_subscene_layer(const models::Project& project,
                                                                                        std::uint32_t canvas_width,
                                                                                        std::uint32_t canvas_height,
                                                                                        const SceneLayer& side,
                                                                                        bool exact);

  // ---- state ----

  [[nodiscard]] const media_cache::MediaCaches& caches() const { return caches_; }
  [[nodiscard]] bool has_decoder(models::MediaId media, std::uint32_t lane) const;
  [[nodiscard]] std::size_t decoder_count() const { return decoders_.size(); }
  [[nodiscard]] std::optional<std::string> proxy(models::MediaId media) const;
  // Scene renders started; also the recency stamp of cached Lottie frames.
  [[nodiscard]] std::uint64_t frames_rendered() const { return frames_rendered_; }
  // Timings of the last frame that composited, in ms.
  [[nodiscard]] double decode_ms() const { return decode_ms_; }
  [[nodiscard]] double raster_ms() const { return raster_ms_; }
  [[nodiscard]] double composite_ms() const { return composite_ms_; }

  [[nodiscard]] const compositor::gpu::GpuContext& gpu() const { return gpu_; }
  [[nodiscard]] compositor::Compositor& compositor() { return *compositor_; }
  [[nodiscard]] text::TextRenderer& text() { return text_; }
  [[nodiscard]] shapes::path::PathRaster& paths() { return paths_; }

 private:
  struct DecoderKey {
    models::MediaId media;
    std::uint32_t lane = 0;
    friend bool operator==(const DecoderKey&, const DecoderKey&) = default;
  };
  struct DecoderKeyHash {
    std::size_t operator()(const DecoderKey& key) const noexcept;
  };

  Renderer(compositor::gpu::GpuContext gpu, compositor::Compositor compositor, text::TextRenderer text);

  void drop_decoders(models::MediaId media);
  std::expected<Scene, RenderError> resolve_frame(const models::Project& project, core::RationalTime time,
                                                  const resolve::ResolveOverrides& overrides);

  compositor::gpu::GpuContext gpu_;
  std::unique_ptr<compositor::Compositor> compositor_;  // built on gpu_, dropped before it
  text::TextRenderer text_;
  shapes::path::PathRaster paths_;
  std::unordered_map<DecoderKey, std::unique_ptr<decoder::VideoDecoder>, DecoderKeyHash> decoders_;
  media_cache::MediaCaches caches_;
  std::unordered_map<models::MediaId, std::string> proxies_;
  std::uint64_t frames_rendered_ = 0;
  double decode_ms_ = 0.0;
  double raster_ms_ = 0.0;
  double composite_ms_ = 0.0;
  bool use_proxies_ = true;
  bool motion_blur_ = false;
  decoder::ImageSize still_box_;
};

// Fits a scene into max_width x max_height by shrinking it (never enlarging);
// a zero bound leaves it as it is.
void shrink_to_fit(Scene& scene, std::uint32_t max_width, std::uint32_t max_height);

namespace api {
// Premultiplied RGBA8 to straight alpha, in place. Opaque and fully
// transparent pixels, and a trailing partial pixel, are left as they are.
void straighten_alpha(core::RgbaImage& image);
}  // namespace api

}  // namespace velmora::render
