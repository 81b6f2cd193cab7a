#include "projection/project_projection.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "projection/helpers.hpp"
#include "velmora/render/resolve.hpp"

namespace velmora::projection {

namespace {

constexpr std::array<Color, 7> kLaneColors{{
    {0x4A, 0x6F, 0xA5, 0xFF},  // Video
    {0xC9, 0x98, 0x46, 0xFF},  // Audio
    {0x5E, 0x8B, 0x7E, 0xFF},  // Text
    {0xBF, 0x6F, 0x4A, 0xFF},  // Sticker
    {0x7B, 0x68, 0xA6, 0xFF},  // Effect
    {0x4A, 0x8C, 0x8C, 0xFF},  // Filter
    {0x6C, 0x5B, 0x7B, 0xFF},  // Adjustment
}};

// Media frames converted to timeline frames, rounded half away from zero.
std::int32_t media_frames(const core::RationalTime& duration, std::int32_t num, std::int32_t den) {
  const core::Rational rate = duration.rate;
  if (rate.num <= 0 || rate.den <= 0 || num <= 0 || den <= 0) return 0;
  if (rate.num == num && rate.den == den) return clamp_i32(duration.value);
  return clamp_i32(core::resample(duration, core::Rational{num, den}).value);
}

// "01:30" below an hour, "1:02:05" from one hour on; empty without a valid rate.
std::string media_duration_label(const core::RationalTime& duration) {
  const std::int64_t num = duration.rate.num;
  const std::int64_t den = duration.rate.den;
  if (num <= 0 || den <= 0) return {};
  __extension__ typedef __int128 LabelWide;
  const LabelWide wide = (static_cast<LabelWide>(std::max<std::int64_t>(duration.value, 0)) * den + num / 2) / num;
  const auto s = static_cast<std::int64_t>(std::min<LabelWide>(wide, std::numeric_limits<std::int64_t>::max()));
  if (s < 3600) return fmt::format("{:02}:{:02}", s / 60 % 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

Media media_to_ui(const models::MediaSource& media, std::int32_t timeline_rate_num, std::int32_t timeline_rate_den,
                  bool missing, std::int32_t use_count, Image thumbnail) {
  return {.duration_label = media_duration_label(media.duration),
          .id = id_text(media.id.value()),
          .name = media_name(media),
          .path = lossy_text(media.path),
          .thumbnail = std::move(thumbnail),
          .duration_frames = media_frames(media.duration, timeline_rate_num, timeline_rate_den),
          .height = clamp_i32(media.height),
          .use_count = use_count,
          .width = clamp_i32(media.width),
          .has_audio = media.has_audio,
          .is_audio_only = media.has_audio && media.width == 0,
          .is_image = media.is_image,
          .missing = missing};
}

std::optional<TransitionView> project_transition(const models::Track& track, const models::Transition& transition) {
  const models::Clip* left = track.clip(transition.left);
  if (left == nullptr) return std::nullopt;
  const models::TransitionSpec* entry = models::transition_spec(transition.transition_id);
  return TransitionView{
      .label = entry != nullptr ? Text(entry->label) : Text(transition.transition_id),
      .left_clip_id = id_text(transition.left.value()),
      .transition_id = transition.transition_id,
      .cut_tick = clamp_i32(saturating_add(left->timeline.start.value, left->timeline.duration.value)),
      .duration = clamp_i32(transition.duration)};
}

Track track_to_ui(const models::Project& project, const models::Track& track, const ContentSizes& content_sizes) {
  const std::vector<const models::Clip*> ordered = track.clips_ordered();
  std::vector<Clip> clips;
  clips.reserve(ordered.size());
  for (const models::Clip* clip : ordered) clips.push_back(clip_to_ui(project, *clip, track.kind, content_sizes));

  std::vector<TransitionView> transitions;
  transitions.reserve(track.transitions.size());
  for (const models::Transition& transition : track.transitions) {
    if (std::optional<TransitionView> view = project_transition(track, transition)) {
      transitions.push_back(std::move(*view));
    }
  }

  const auto kind_index = static_cast<std::size_t>(track.kind);
  return {.clips = std::move(clips),
          .transitions = std::move(transitions),
          .id = id_text(track.id.value()),
          .name = track.name,
          .color = kLaneColors[std::min(kind_index, kLaneColors.size() - 1)],
          .kind = to_ui_kind(track.kind),
          .duck_source = track.duck_source,
          .enabled = track.enabled,
          .is_main = track.main,
          .locked = track.locked,
          .muted = track.muted,
          .pinned = track.pinned};
}

Project project_to_ui(const models::Project& project, const ContentSizes& content_sizes,
                      const std::set<models::MediaId>& missing_media, const ThumbnailLookup& thumbnails) {
  const models::Timeline& timeline = project.timeline;
  const auto [canvas_width, canvas_height] = render::resolve::canvas_size(project);

  // Lanes, collected bottom first and listed top-most first.
  std::vector<Track> tracks;
  tracks.reserve(timeline.order.size());
  std::unordered_map<models::MediaId, std::int32_t> use_counts;
  for (const models::Track& track : timeline.tracks_ordered()) {
    for (const auto& [id, clip] : track.clips) {
      if (const models::ClipSource::Media* source = clip.content.media()) ++use_counts[source->media];
    }
    if (track.kind == models::TrackKind::Filter) continue;
    tracks.push_back(track_to_ui(project, track, content_sizes));
  }
  std::reverse(tracks.begin(), tracks.end());

  // The media pool in id order (ids grow as items are added).
  std::vector<const models::MediaSource*> sources;
  sources.reserve(project.media.size());
  for (const auto& [id, media] : project.media) sources.push_back(&media);
  std::sort(sources.begin(), sources.end(),
            [](const models::MediaSource* a, const models::MediaSource* b) { return a->id < b->id; });
  std::vector<Media> media;
  std::vector<Media> media_audio;
  media.reserve(sources.size());
  for (const models::MediaSource* source : sources) {
    const auto count = use_counts.find(source->id);
    media.push_back(media_to_ui(*source, timeline.frame_rate.num, timeline.frame_rate.den,
                                missing_media.contains(source->id), count != use_counts.end() ? count->second : 0,
                                thumbnails ? thumbnails(source->id) : Image{}));
    if (media.back().is_audio_only) media_audio.push_back(media.back());
  }

  std::vector<TimelineMarker> markers;
  markers.reserve(timeline.markers.size());
  for (const models::Marker& marker : timeline.markers) markers.push_back(marker_to_ui(marker));

  const Text id = id_text(project.id.value());
  const std::array<std::uint8_t, 3>& bg = timeline.canvas.background;
  Sequence sequence{.id = id,
                    .name = "Sequence 1",
                    .frame_rate = {.den = timeline.frame_rate.den, .num = timeline.frame_rate.num},
                    .markers = std::move(markers),
                    .tracks = std::move(tracks),
                    .aspect = static_cast<std::int32_t>(timeline.canvas.aspect),
                    .background = {bg[0], bg[1], bg[2], 255},
                    .height = static_cast<float>(canvas_height),
                    .width = static_cast<float>(canvas_width),
                    .flag = false};
  return {.media = std::move(media),
          .media_audio = std::move(media_audio),
          .agent_rules = project.metadata.agent_rules,
          .id = id,
          .name = project.name,
          .sequence = std::move(sequence)};
}

}  // namespace velmora::projection
