#include "validate/lookup.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "velmora/models/transition.hpp"

namespace velmora::ai::validation {

namespace {

constexpr std::size_t kListedIds = 32;

template <typename Spec>
std::string join_catalogue_ids(std::span<const Spec> specs) {
  std::string out;
  for (const Spec& s : specs) {
    if (!out.empty()) out += ", ";
    out += s.id;
  }
  return out;
}

}  // namespace

std::string list_ids(std::vector<std::uint64_t> ids) {
  if (ids.empty()) return "none";
  const std::size_t shown = std::min(ids.size(), kListedIds);
  std::partial_sort(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(shown), ids.end());
  std::string out;
  out.reserve(shown * 6);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i != 0) out += ", ";
    fmt::format_to(std::back_inserter(out), "{}", ids[i]);
  }
  if (ids.size() > shown) fmt::format_to(std::back_inserter(out), " (and {} more)", ids.size() - shown);
  return out;
}

Checked<const models::Clip*> clip_ref(const models::Project& project, std::uint64_t id) {
  if (const models::Clip* clip = project.clip(models::ClipId(id))) return clip;
  std::vector<std::uint64_t> ids;
  for (const auto& [track_id, track] : project.timeline.tracks) {
    for (const auto& [clip_id, clip] : track.clips) ids.push_back(clip_id.value());
  }
  return std::unexpected(
      Rejection(fmt::format("clip {} does not exist; clips on the timeline: {}", id, list_ids(std::move(ids)))));
}

Checked<const models::Track*> track_ref(const models::Project& project, std::uint64_t id) {
  if (const models::Track* track = project.timeline.track(models::TrackId(id))) return track;
  std::vector<std::uint64_t> ids;
  for (const models::Track& track : project.timeline.tracks_ordered()) ids.push_back(track.id.value());
  return std::unexpected(
      Rejection(fmt::format("track {} does not exist; tracks on the timeline: {}", id, list_ids(std::move(ids)))));
}

Checked<const models::MediaSource*> media_ref(const models::Project& project, std::uint64_t id) {
  if (const models::MediaSource* media = project.media_source(models::MediaId(id))) return media;
  std::vector<std::uint64_t> ids;
  ids.reserve(project.media_iter().size());
  for (const auto& [media_id, media] : project.media_iter()) ids.push_back(media_id.value());
  return std::unexpected(
      Rejection(fmt::format("media {} does not exist; media in the pool: {}", id, list_ids(std::move(ids)))));
}

Checked<const models::Marker*> marker_ref(const models::Project& project, std::uint64_t id) {
  if (const models::Marker* marker = project.timeline.marker(models::MarkerId(id))) return marker;
  std::vector<std::uint64_t> ids;
  for (const models::Marker& marker : project.timeline.markers) ids.push_back(marker.id.value());
  return std::unexpected(
      Rejection(fmt::format("marker {} does not exist; markers on the timeline: {}", id, list_ids(std::move(ids)))));
}

std::string effect_ids() { return join_catalogue_ids(models::effect_specs()); }

std::string transition_ids() { return join_catalogue_ids(models::transition_specs()); }

std::string_view lane_name(models::TrackKind kind) {
  switch (kind) {
    case models::TrackKind::Video: return "video";
    case models::TrackKind::Audio: return "audio";
    case models::TrackKind::Text: return "text";
    case models::TrackKind::Sticker: return "sticker";
    case models::TrackKind::Effect: return "effect";
    case models::TrackKind::Filter: return "filter";
    case models::TrackKind::Adjustment: return "adjustment";
  }
  return "video";
}

const models::Track* track_holding(const models::Project& project, const models::Clip& clip) {
  const std::optional<models::TrackId> id = project.timeline.track_of(clip.id);
  return id ? project.timeline.track(*id) : nullptr;
}

Checked<std::size_t> effect_index(const models::Clip& clip, std::uint32_t index, std::uint64_t sent) {
  if (index < clip.effects.size()) return static_cast<std::size_t>(index);
  return std::unexpected(
      Rejection(fmt::format("clip {} has no effect at index {} (chain length {})", sent, index, clip.effects.size())));
}

Checked<EffectSlot> effect_param_slot(const models::Clip& clip, std::uint32_t index, std::string_view name,
                                      std::uint64_t sent) {
  auto at = effect_index(clip, index, sent);
  if (!at) return std::unexpected(std::move(at.error()));
  const std::string& effect_id = clip.effects[*at].effect_id;
  const models::EffectSpec* entry = models::effect_spec(effect_id);
  if (entry == nullptr) {
    return std::unexpected(Rejection(fmt::format("effect '{}' on clip {} is not in the catalog", effect_id, sent)));
  }
  for (std::size_t i = 0; i < entry->params.size(); ++i) {
    if (entry->params[i].key == name) return EffectSlot{index, static_cast<std::uint32_t>(i), &entry->params[i]};
  }
  std::string keys;
  for (const models::EffectParamSpec& p : entry->params) {
    if (!keys.empty()) keys += ", ";
    keys += p.key;
  }
  return std::unexpected(
      Rejection(fmt::format("effect '{}' has no parameter '{}'; parameters: {}", effect_id, name, keys)));
}

Checked<void> reject_audio_lane(const models::Project& project, const models::Clip& clip, std::string_view reason,
                                std::uint64_t sent) {
  const models::Track* track = track_holding(project, clip);
  if (track != nullptr && track->kind == models::TrackKind::Audio) {
    return std::unexpected(Rejection(fmt::format("clip {} is on an audio lane; {}", sent, reason)));
  }
  return {};
}

Checked<void> reject_non_transition_lane(const models::Project& project, const models::Clip& clip, std::uint64_t sent) {
  const models::Track* track = track_holding(project, clip);
  if (track == nullptr) return {};
  switch (track->kind) {
    case models::TrackKind::Audio:
    case models::TrackKind::Effect:
    case models::TrackKind::Filter:
    case models::TrackKind::Adjustment:
      return std::unexpected(Rejection(
          fmt::format("clip {} is on a {} lane; transitions need a lane that composites frames (video, sticker, or "
                      "text)",
                      sent, models::debug_name(track->kind))));
    case models::TrackKind::Video:
    case models::TrackKind::Text:
    case models::TrackKind::Sticker: break;
  }
  return {};
}

bool has_right_neighbor(const models::Project& project, const models::Clip& clip) {
  const models::Track* track = track_holding(project, clip);
  if (track == nullptr) return false;
  std::int64_t end = 0;
  if (__builtin_add_overflow(clip.timeline.start.value, clip.timeline.duration.value, &end)) return false;
  return std::any_of(track->clips.begin(), track->clips.end(), [&](const auto& entry) {
    return entry.first != clip.id && entry.second.timeline.start.value == end;
  });
}

Checked<void> require_transition(const models::Project& project, const models::Clip& clip, std::uint64_t sent) {
  const models::Track* track = track_holding(project, clip);
  if (track != nullptr && track->transition_at(clip.id) != nullptr) return {};
  return std::unexpected(Rejection(fmt::format("clip {} has no transition at its right cut", sent)));
}

Checked<void> require_media_lane(models::TrackKind kind, std::uint64_t sent) {
  if (models::track_accepts_media(kind)) return {};
  return std::unexpected(
      Rejection(fmt::format("track {} is a {} lane; media clips need a video or audio track", sent, lane_name(kind))));
}

Checked<void> require_generator_lane(const models::Track& track, const models::Generator& generator) {
  if (models::track_accepts_generator(track.kind, generator.kind())) return {};
  const std::string_view needs =
      generator.kind() == models::GeneratorKind::Text ? "a text track" : "a sticker (overlay) track";
  return std::unexpected(Rejection(
      fmt::format("track {} is a {} lane; this generator needs {}", track.id.value(), lane_name(track.kind), needs)));
}

std::vector<std::uint64_t> other_link_members(const models::Project& project, const models::Clip& clip) {
  std::vector<std::uint64_t> ids;
  if (!clip.link) return ids;
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    for (const auto& [id, other] : track.clips) {
      if (id != clip.id && other.link == clip.link) ids.push_back(id.value());
    }
  }
  return ids;
}

Checked<void> require_layer_quad(const models::Clip& clip, std::uint64_t sent, std::string_view what) {
  const models::Generator* generator = clip.content.generator();
  if (generator == nullptr || !models::is_canvas_pass(generator->kind())) return {};
  return std::unexpected(Rejection(fmt::format(
      "clip {} is an adjustment/effect/filter lane clip; {} only apply to layer quads (not canvas-pass lanes)", sent,
      what)));
}

Checked<void> require_media_clip(const models::Clip& clip, std::uint64_t sent, std::string_view tool) {
  if (clip.is_media()) return {};
  return std::unexpected(Rejection(fmt::format(
      "clip {} is a generated clip; {} only works on media clips (footage with a source file)", sent, tool)));
}

Checked<void> require_audible(const models::Project& project, const models::Clip& clip, std::uint64_t sent,
                              std::string_view tool, std::string_view nothing) {
  const models::Timeline& timeline = project.timeline;
  if (timeline.carries_own_audio(clip.id)) return {};
  if (clip.link) {
    for (const models::Track& track : timeline.tracks_ordered()) {
      if (track.kind != models::TrackKind::Audio) continue;
      // The lowest id, so that the answer does not hang on the map's order.
      std::optional<std::uint64_t> companion;
      for (const auto& [id, other] : track.clips) {
        if (id != clip.id && other.link == clip.link && (!companion || id.value() < *companion)) companion = id.value();
      }
      if (companion) {
        return std::unexpected(Rejection(fmt::format(
            "clip {} is not on an audio lane; its audio plays through linked clip {} — call {} on clip {} instead",
            sent, *companion, tool, *companion)));
      }
    }
  }
  return std::unexpected(Rejection(
      fmt::format("clip {} is not on an audio lane and has no linked audio companion; there is nothing audible to {}",
                  sent, nothing)));
}

}  // namespace velmora::ai::validation
