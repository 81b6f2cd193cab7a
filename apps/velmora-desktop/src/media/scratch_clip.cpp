#include "media/scratch_clip.hpp"

#include <algorithm>

#include "velmora/models/track.hpp"

namespace velmora::media {

std::expected<ScratchClip, std::string> build_scratch_clip(const std::string& project_name, const std::string& path,
                                                           const core::MediaInfo& probe) {
  ScratchClip scratch;
  if (probe.is_image) {
    scratch.rate = core::Rational{1000, 1};
    scratch.frames = 5000;
  } else {
    scratch.rate = probe.frame_rate;
    scratch.frames = std::max<std::int64_t>(probe.duration, 1);
  }
  auto project = models::Project::create(project_name, scratch.rate);
  if (!project) return std::unexpected(project.error().message());
  auto media_id = models::MediaId::next();
  if (!media_id) return std::unexpected(media_id.error().message());
  auto track_id = models::TrackId::next();
  if (!track_id) return std::unexpected(track_id.error().message());
  auto clip_id = models::ClipId::next();
  if (!clip_id) return std::unexpected(clip_id.error().message());

  models::MediaSource source;
  source.id = *media_id;
  source.path = path;
  source.width = probe.width;
  source.height = probe.height;
  source.frame_rate = scratch.rate;
  source.duration = core::RationalTime{scratch.frames, scratch.rate};
  source.has_audio = probe.is_image ? false : probe.has_audio;
  source.is_image = probe.is_image;
  scratch.media = project->add_media(std::move(source));
  const models::TrackId track =
      project->timeline.add_track(models::Track::make(*track_id, models::TrackKind::Video, "Media"));
  const core::TimeRange range{{0, scratch.rate}, {scratch.frames, scratch.rate}};
  auto added =
      project->timeline.add_clip(track, models::Clip(*clip_id, models::ClipSource::Media{scratch.media, range}, range));
  if (!added) return std::unexpected(added.error().message());
  scratch.project = std::move(*project);
  return scratch;
}

std::expected<render::Renderer, render::RenderError> make_picture_renderer(std::uint32_t box_width,
                                                                           std::uint32_t box_height) {
  auto renderer = render::Renderer::new_headless();
  if (!renderer) return renderer;
  renderer->set_still_cache_budget(kPictureWorkerStillBudget);
  renderer->set_still_decode_box(box_width, box_height);
  return renderer;
}

}  // namespace velmora::media
