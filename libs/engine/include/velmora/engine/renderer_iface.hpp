#pragma once
// What the engine asks of the frame renderer it owns: frames with the live
// overrides applied, gesture sprites, generator measuring, media-cache and
// proxy control, export and media probing. The engine receives one at
// construction; the product's is the headless GPU renderer.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/export_summary.hpp"
#include "velmora/core/frame_sink.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/media_info.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/render_error.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/transform.hpp"

namespace velmora::engine {

// The live replacements of one clip's values for one frame call, built from
// the engine's overrides. The pointers borrow from the engine and are valid
// for the call only.
struct RenderOverrides {
  struct Transform {
    models::ClipId clip;
    models::ClipTransform transform;
  };
  struct Generator {
    models::ClipId clip;
    const models::Generator* generator = nullptr;
  };
  struct Look {
    models::ClipId clip;
    const models::Filter* filter = nullptr;  // null: drawn without a filter
    const models::ColorAdjustments* adjust = nullptr;
  };
  struct Styles {
    models::ClipId clip;
    const models::LayerStyles* styles = nullptr;
  };

  std::optional<Transform> transform;
  std::optional<Generator> generator;
  std::optional<Look> look;
  std::optional<Styles> styles;
};

// A frame split for a transform gesture: everything under the dragged clip,
// the clip alone, and what lies above it (absent when nothing does).
struct GestureFrames {
  core::RgbaImage background;
  core::RgbaImage sprite;  // straight alpha
  std::optional<core::RgbaImage> foreground;

  friend bool operator==(const GestureFrames&, const GestureFrames&) = default;
};

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

using MediaProbe = core::MediaInfo;

// What the last frame that composited without error cost the renderer, in
// milliseconds; decoding is not part of it. The preview's quality tiers read
// the sum.
struct FrameCost {
  double raster_ms = 0.0;
  double composite_ms = 0.0;

  [[nodiscard]] double total_ms() const { return raster_ms + composite_ms; }
  friend bool operator==(const FrameCost&, const FrameCost&) = default;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // ---- frames ----
  // The frame at `time`, scaled down (never up) by one factor to fit.
  virtual std::expected<core::RgbaImage, models::RenderError> render_frame_fit_with(
      const models::Project& project, core::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
      const RenderOverrides& overrides) = 0;
  // `policy` is passed through; the renderer reads it as its decode policy.
  virtual std::expected<void, models::RenderError> render_frame_into_with(const models::Project& project,
                                                                          core::RationalTime time,
                                                                          const RenderOverrides& overrides,
                                                                          std::uint32_t policy,
                                                                          core::FrameSink& sink) = 0;
  virtual std::expected<void, models::RenderError> render_frame_fit_into_with(
      const models::Project& project, core::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
      const RenderOverrides& overrides, std::uint32_t policy, core::FrameSink& sink) = 0;
  // Nothing when the clip cannot be shown as a separate sprite at `time`.
  virtual std::expected<std::optional<GestureFrames>, models::RenderError> render_gesture_frames(
      const models::Project& project, core::RationalTime time, models::ClipId clip, std::uint32_t width,
      std::uint32_t height) = 0;

  // Zero until a frame has composited.
  [[nodiscard]] virtual FrameCost last_frame_cost() const = 0;

  // ---- measuring ----
  // The project's output canvas in pixels.
  [[nodiscard]] virtual PixelSize canvas_size(const models::Project& project) = 0;
  // The content size of a text or shape generator resolved at `tick` on a
  // canvas of that size; nothing for other content.
  virtual std::optional<PixelSize> generator_content_size(const models::Generator& generator,
                                                          std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                          std::int64_t tick) = 0;

  // ---- media sources and proxies ----
  virtual void set_proxy(models::MediaId media, const std::filesystem::path& path) = 0;
  virtual void clear_proxy(models::MediaId media) = 0;
  // Setting the current value does nothing.
  virtual void set_use_proxies(bool on) = 0;
  [[nodiscard]] virtual bool use_proxies() const = 0;
  virtual void invalidate_media_source(models::MediaId media) = 0;
  // Drops every cached reader, decoded frame and proxy binding.
  virtual void reset_media_sources() = 0;

  // ---- export and probing ----
  // Renders the whole timeline with its audio to `path`; the frames written
  // and whether the project's sound made it into the file.
  virtual std::expected<core::ExportSummary, models::RenderError> export_to_file(const models::Project& project,
                                                                                 const std::filesystem::path& path) = 0;
  // What a media file holds.
  virtual std::expected<MediaProbe, core::DecodeError> probe(const std::filesystem::path& path) = 0;
};

}  // namespace velmora::engine
