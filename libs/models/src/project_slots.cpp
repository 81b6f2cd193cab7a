// The marks a template reads: which media clips are fill slots and which text
// clips a template's user may edit.

#include <fmt/format.h>

#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

// Audio-only slots take sound on an audio lane; every other slot a picture.
TrackKind lane_for(SlotMedia accepts) { return accepts == SlotMedia::AudioOnly ? TrackKind::Audio : TrackKind::Video; }

}  // namespace

std::expected<void, ModelError> Project::set_replaceable(ClipId clip, std::optional<Replaceable> slot) {
  if (!slot) {
    Clip* target = timeline.clip_mut(clip);
    if (target == nullptr) return std::unexpected(model_error::UnknownClip{clip});
    target->replaceable.reset();
    return {};
  }
  const auto it = timeline.clip_index.find(clip);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{clip});
  Track* track = timeline.track_mut(it->second);
  if (track == nullptr) return std::unexpected(model_error::UnknownTrack{it->second});
  Clip* target = track->clip_mut(clip);
  if (target == nullptr) return std::unexpected(model_error::UnknownClip{clip});
  if (!target->is_media()) {
    return std::unexpected(ModelError::invalid_parameter("replaceable slots apply only to media clips"));
  }
  if (track->kind != lane_for(slot->accepts)) {
    return std::unexpected(ModelError::invalid_parameter(
        fmt::format("a {} slot cannot sit on a {} track", debug_name(slot->accepts), debug_name(track->kind))));
  }
  target->replaceable = std::move(slot);
  return {};
}

std::expected<void, ModelError> Project::set_text_editable(ClipId clip, bool editable) {
  Clip* target = timeline.clip_mut(clip);
  if (target == nullptr) return std::unexpected(model_error::UnknownClip{clip});
  const Generator* generator = target->content.generator();
  if (generator == nullptr || generator->kind() != GeneratorKind::Text) {
    return std::unexpected(ModelError::invalid_parameter("text editability applies only to text generator clips"));
  }
  target->text_editable = editable;
  return {};
}

}  // namespace velmora::models
