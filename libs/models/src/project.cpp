#include "velmora/models/project.hpp"

namespace velmora::models {

std::expected<Project, ModelError> Project::create(std::string name, core::Rational frame_rate) {
  auto project_id = ProjectId::next();
  if (!project_id) return std::unexpected(std::move(project_id.error()));
  Project p;
  p.schema = ProjectSchema::current();
  p.id = *project_id;
  p.name = std::move(name);
  p.timeline = Timeline::make(frame_rate);
  return p;
}

MediaId Project::add_media(MediaSource source) {
  const MediaId media_id = source.id;
  media.insert_or_assign(media_id, std::move(source));
  return media_id;
}

const MediaSource* Project::media_source(MediaId media_id) const {
  const auto it = media.find(media_id);
  return it == media.end() ? nullptr : &it->second;
}

MediaSource* Project::media_source_mut(MediaId media_id) {
  const auto it = media.find(media_id);
  return it == media.end() ? nullptr : &it->second;
}

std::optional<MediaId> Project::find_media_by_path(std::string_view path) const {
  for (const auto& [media_id, source] : media) {
    if (paths_refer_to_same_file(source.path, path)) return media_id;
  }
  return std::nullopt;
}

std::expected<MediaSource, ModelError> Project::remove_media(MediaId media_id) {
  for (const Track& t : timeline.tracks_ordered()) {
    for (const auto& [clip_id, clip] : t.clips) {
      const ClipSource::Media* m = clip.content.media();
      if (m != nullptr && m->media == media_id) return std::unexpected(model_error::MediaInUse{media_id});
    }
  }
  const auto it = media.find(media_id);
  if (it == media.end()) return std::unexpected(model_error::UnknownMedia{media_id});
  MediaSource removed = std::move(it->second);
  media.erase(it);
  return removed;
}

std::optional<MediaFacts> Project::media_facts(MediaId media_id) const {
  const MediaSource* source = media_source(media_id);
  if (source == nullptr) return std::nullopt;
  return MediaFacts{source->width, source->has_audio, source->is_image};
}

bool Project::detached_to_audio_lane(ClipId clip) const { return timeline.detached_to_audio_lane(clip); }

std::optional<ClipCapabilities> Project::capabilities_of(ClipId clip_id) const {
  const Clip* c = timeline.clip(clip_id);
  if (c == nullptr) return std::nullopt;
  const Track* t = timeline.track(timeline.clip_index.at(clip_id));
  return ClipCapabilities::for_clip(*this, *c, t->kind);
}

}  // namespace velmora::models
