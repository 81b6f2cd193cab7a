// Transitions on the cuts between abutting clips, addressed by their left
// clip, and what the edit engine needs to keep them consistent around other
// edits: a snapshot, its restoration and the pruning of dead ones.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

__extension__ typedef __int128 Wide;

// The length a new transition gets, whatever the rate and the clips.
constexpr std::int64_t kDefaultTransitionTicks = 24;

std::unexpected<ModelError> invalid_transition_edit(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

bool lane_takes_transitions(TrackKind kind) {
  return kind == TrackKind::Video || kind == TrackKind::Text || kind == TrackKind::Sticker;
}

// The track holding `left` when it has a transition on the cut after it.
std::expected<Track*, ModelError> track_with_transition_after(Timeline& timeline, ClipId left) {
  const auto it = timeline.clip_index.find(left);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{left});
  Track* track = timeline.track_mut(it->second);
  if (track == nullptr || track->transition_at(left) == nullptr) {
    return invalid_transition_edit("clip has no transition at its right junction");
  }
  return track;
}

// The clip of `track` starting on the tick where `left` ends. Should several
// start there, one with frames wins over an empty one, then the smaller id, so
// the choice never depends on the map's order.
const Clip* abutting_right(const Track& track, const Clip& left) {
  const Wide end = static_cast<Wide>(left.timeline.start.value) + static_cast<Wide>(left.timeline.duration.value);
  const Clip* best = nullptr;
  for (const auto& [clip_id, c] : track.clips) {
    if (clip_id == left.id || static_cast<Wide>(c.timeline.start.value) != end) continue;
    if (best == nullptr) {
      best = &c;
      continue;
    }
    const bool filled = c.timeline.duration.value > 0;
    const bool best_filled = best->timeline.duration.value > 0;
    if (filled != best_filled ? filled : clip_id < best->id) best = &c;
  }
  return best;
}

}  // namespace

std::expected<void, ModelError> Project::add_transition(ClipId left, std::string_view transition_id) {
  if (transition_spec(transition_id) == nullptr)
    return invalid_transition_edit(fmt::format("unknown transition '{}'", transition_id));
  const auto it = timeline.clip_index.find(left);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{left});
  Track* track = timeline.track_mut(it->second);
  if (track == nullptr) return std::unexpected(model_error::UnknownClip{left});
  if (!lane_takes_transitions(track->kind)) {
    return invalid_transition_edit(fmt::format("transitions aren't supported on {} lanes", debug_name(track->kind)));
  }
  const Clip* left_clip = track->clip(left);
  const Clip* right_clip = left_clip != nullptr ? abutting_right(*track, *left_clip) : nullptr;
  if (right_clip == nullptr) return invalid_transition_edit("clip has no abutting clip to its right");

  track->upsert_transition(Transition::make(left, right_clip->id, std::string(transition_id), kDefaultTransitionTicks));
  return {};
}

std::expected<void, ModelError> Project::remove_transition(ClipId left) {
  auto track = track_with_transition_after(timeline, left);
  if (!track) return std::unexpected(std::move(track.error()));
  std::vector<Transition>& list = (*track)->transitions;
  list.erase(std::ranges::find(list, left, &Transition::left));
  return {};
}

std::expected<void, ModelError> Project::set_transition_duration(ClipId left, std::int64_t duration) {
  auto track = track_with_transition_after(timeline, left);
  if (!track) return std::unexpected(std::move(track.error()));
  (*track)->transition_at_mut(left)->duration = std::max<std::int64_t>(duration, 1);
  return {};
}

}  // namespace velmora::models
