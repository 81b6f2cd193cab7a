#pragma once
// A private one-clip project that shows one media file, for the strip and
// thumbnail renderers, and the small renderer both use.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "velmora/core/media_info.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/renderer.hpp"

namespace velmora::media {

struct ScratchClip {
  models::Project project;
  core::Rational rate;
  std::int64_t frames = 1;  // length of its clip in frames of `rate`, at least 1
  models::MediaId media;    // the scratch project's own id for the file
};

// A still shows for five seconds at 1000/1; other media at their probed rate
// and length. The media and track ids are fresh process-wide ids.
std::expected<ScratchClip, std::string> build_scratch_clip(const std::string& project_name, const std::string& path,
                                                           const core::MediaInfo& probe);

// Decoded stills a strip or thumbnail renderer keeps between frames: enough
// for one 12-megapixel picture, so a library of large photos cannot pile up.
inline constexpr std::uint64_t kPictureWorkerStillBudget = std::uint64_t{64} << 20U;

using PictureRendererFactory = std::function<std::expected<render::Renderer, render::RenderError>()>;

// A headless renderer with the small still budget, decoding stills only as
// large as a `box_width` x `box_height` output needs.
std::expected<render::Renderer, render::RenderError> make_picture_renderer(std::uint32_t box_width,
                                                                           std::uint32_t box_height);

}  // namespace velmora::media
