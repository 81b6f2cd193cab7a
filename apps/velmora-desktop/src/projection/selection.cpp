#include "projection/selection.hpp"

#include <algorithm>
#include <tuple>

namespace velmora::projection {

namespace {

bool listed(const std::vector<Text>& ids, const Text& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool listed_in(const List<Text>& ids, const Text& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

std::vector<PlacedClip> placed_clips(const Sequence& sequence) {
  std::vector<PlacedClip> placed;
  std::int32_t track_index = 0;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      placed.push_back({.track_id = track.id,
                        .clip_id = clip.id,
                        .link_id = clip.link,
                        .track_index = track_index,
                        .color = track.color,
                        .start = clip.span.start.value,
                        .duration = clip.span.duration.value,
                        .kind = track.kind,
                        .locked = track.locked});
    }
    ++track_index;
  }
  return placed;
}

SelectionUpdate prune_selection(const Sequence& sequence, const List<Text>& ids, std::string_view primary_clip_id) {
  const std::vector<PlacedClip> placed = placed_clips(sequence);
  const auto is_placed = [&](const Text& id) {
    return std::any_of(placed.begin(), placed.end(), [&](const PlacedClip& p) { return p.clip_id == id; });
  };

  std::vector<Text> kept;
  for (const Text& id : ids) {
    if (is_placed(id)) kept.push_back(id);
  }

  const PlacedClip* primary = nullptr;
  for (const PlacedClip& p : placed) {
    if (p.clip_id.view() == primary_clip_id && listed(kept, p.clip_id)) {
      primary = &p;
      break;
    }
  }
  if (primary == nullptr) {
    for (const PlacedClip& p : placed) {
      if (!listed(kept, p.clip_id)) continue;
      if (primary == nullptr || std::tie(p.track_index, p.start) < std::tie(primary->track_index, primary->start)) {
        primary = &p;
      }
    }
  }

  SelectionUpdate update;
  if (primary != nullptr) {
    update.clip_id = primary->clip_id;
    update.track_id = primary->track_id;
  }
  update.ids = std::move(kept);
  return update;
}

bool selection_has_link(const Sequence& sequence, const List<Text>& ids) {
  if (ids.empty()) return false;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      if (!clip.link.empty() && listed_in(ids, clip.id)) return true;
    }
  }
  return false;
}

}  // namespace velmora::projection
