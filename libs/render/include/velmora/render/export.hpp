#pragma once
// Export: every frame of the timeline rendered at the export size and rate,
// the project's sound mixed block by block at 48 kHz, both handed to a video
// encoder that writes into a staged file, which replaces the destination only
// when everything succeeded.
//
//   auto written = export_to_file(renderer, project, "/home/me/cut.mp4");
//   if (written && !written->audio) ...  // the file is silent
//
// For an encoder the caller opens itself:
//   settings = settings.evened();
//   auto encoder = decoder::open_encoder(path, export_config_with(project, settings));
//   export_observed(renderer, project, **encoder, settings, progress);
//
// The module also carries the PNG encoder and the bounded PNG decoder used to
// hand single frames to other programs.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "velmora/core/export_summary.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/time.hpp"
#include "velmora/decoder/codec.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/error.hpp"
#include "velmora/render/renderer.hpp"

namespace velmora::render {

// The size and rate of an export.
struct ExportSettings {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  core::Rational frame_rate;

  // The project's canvas size at the timeline's rate.
  static ExportSettings for_project(const models::Project& project);
  // Width and height rounded down to even numbers, at least 2 (encoders
  // need even sizes for 4:2:0 chroma); the rate unchanged.
  [[nodiscard]] ExportSettings evened() const;

  friend bool operator==(const ExportSettings&, const ExportSettings&) = default;
};

using core::ExportSummary;

// Called with (frames done, frames in total) from the exporting thread
// between frames; answering false cancels the export. An empty one never
// cancels.
using ExportProgress = std::function<bool(std::uint64_t, std::uint64_t)>;

// The number of frames at `rate` that cover `duration`, rounded to the
// nearest frame (halves away from zero); 0 when either rate has a part <= 0.
std::uint64_t export_frame_count(core::RationalTime duration, core::Rational rate);

// What the encoder is opened with: the settings' picture, and 48 kHz stereo
// audio only when the project has something audible.
decoder::EncoderConfig export_config_with(const models::Project& project, const ExportSettings& settings);

// The whole export at the project's own size and rate (evened).
std::expected<ExportSummary, RenderError> export_to_file(Renderer& renderer, const models::Project& project,
                                                         const std::filesystem::path& destination);

// The whole export: staging beside `destination`, encoding, publishing. Any
// failure or a cancel leaves the destination as it was and removes the
// staging directory.
std::expected<ExportSummary, RenderError> export_to_file_observed(Renderer& renderer, const models::Project& project,
                                                                  const std::filesystem::path& destination,
                                                                  ExportSettings settings,
                                                                  const ExportProgress& progress);

// The frame and audio loop on an encoder the caller opened and keeps: calls
// its `finish` on success, never on failure or cancel. `settings` are used as
// given. The renderer's motion blur is on for the run and restored after.
std::expected<ExportSummary, RenderError> export_observed(Renderer& renderer, const models::Project& project,
                                                          decoder::VideoEncoder& encoder,
                                                          const ExportSettings& settings,
                                                          const ExportProgress& progress);

// An 8-bit RGBA PNG of the image.
std::expected<std::vector<std::uint8_t>, RenderError> encode_png(const core::RgbaImage& image);

// The first frame of a PNG as straight RGBA, refusing pictures larger than
// 2048 x 2048 and decoder memory beyond 24 MiB.
std::expected<core::RgbaImage, RenderError> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace velmora::render
