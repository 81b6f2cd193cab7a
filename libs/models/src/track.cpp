#include "velmora/models/track.hpp"

#include <algorithm>
#include <limits>

namespace velmora::models {

namespace {

// Clip ends are computed wide: start and duration come from files too, and
// their sum must neither wrap nor trap.
__extension__ typedef __int128 Wide;

Wide track_end_of(const core::TimeRange& range) {
  return static_cast<Wide>(range.start.value) + static_cast<Wide>(range.duration.value);
}

std::int64_t saturate_track(Wide v) {
  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<std::int64_t>(v);
}

}  // namespace

Track Track::make(TrackId id, TrackKind kind, std::string name) {
  Track t;
  t.id = id;
  t.kind = kind;
  t.name = std::move(name);
  return t;
}

std::expected<Track, ModelError> Track::create(TrackKind kind, std::string name) {
  auto id = TrackId::next();
  if (!id) return std::unexpected(std::move(id.error()));
  return make(*id, kind, std::move(name));
}

const Clip* Track::clip(ClipId clip_id) const {
  const auto it = clips.find(clip_id);
  return it == clips.end() ? nullptr : &it->second;
}

Clip* Track::clip_mut(ClipId clip_id) {
  const auto it = clips.find(clip_id);
  return it == clips.end() ? nullptr : &it->second;
}

std::vector<const Clip*> Track::clips_ordered() const {
  std::vector<const Clip*> out;
  out.reserve(clips.size());
  for (const auto& entry : clips) out.push_back(&entry.second);
  std::stable_sort(out.begin(), out.end(), [](const Clip* a, const Clip* b) {
    if (a->timeline.start.value != b->timeline.start.value) return a->timeline.start.value < b->timeline.start.value;
    return a->id < b->id;
  });
  return out;
}

std::expected<const Clip*, ModelError> Track::clip_at(core::RationalTime time) const {
  for (const auto& [clip_id, c] : clips) {
    if (c.timeline.start.rate != time.rate)
      return std::unexpected(ModelError::rate_mismatch(time.rate, c.timeline.start.rate));
    if (c.timeline.start.value <= time.value && static_cast<Wide>(time.value) < track_end_of(c.timeline)) return &c;
  }
  return nullptr;
}

std::int64_t Track::content_end() const {
  if (clips.empty()) return 0;
  Wide end = std::numeric_limits<Wide>::min();
  for (const auto& entry : clips) end = std::max(end, track_end_of(entry.second.timeline));
  return saturate_track(end);
}

std::expected<bool, ModelError> Track::has_overlap(core::TimeRange range, std::optional<ClipId> ignore) const {
  const Wide range_start = range.start.value;
  const Wide range_end = track_end_of(range);
  for (const auto& [clip_id, c] : clips) {
    if (ignore && clip_id == *ignore) continue;
    if (c.timeline.start.rate != range.start.rate) {
      return std::unexpected(ModelError::rate_mismatch(range.start.rate, c.timeline.start.rate));
    }
    if (range.duration.value <= 0 || c.timeline.duration.value <= 0) continue;
    if (c.timeline.start.value < range_end && range_start < track_end_of(c.timeline)) return true;
  }
  return false;
}

bool Track::clips_abut(ClipId left, ClipId right) const {
  const Clip* l = clip(left);
  const Clip* r = clip(right);
  return l != nullptr && r != nullptr && track_end_of(l->timeline) == static_cast<Wide>(r->timeline.start.value);
}

const Transition* Track::transition_at(ClipId left) const {
  const auto it =
      std::find_if(transitions.begin(), transitions.end(), [&](const Transition& t) { return t.left == left; });
  return it == transitions.end() ? nullptr : &*it;
}

Transition* Track::transition_at_mut(ClipId left) {
  const auto it =
      std::find_if(transitions.begin(), transitions.end(), [&](const Transition& t) { return t.left == left; });
  return it == transitions.end() ? nullptr : &*it;
}

void Track::upsert_transition(Transition transition) {
  if (Transition* existing = transition_at_mut(transition.left)) {
    *existing = std::move(transition);
  } else {
    transitions.push_back(std::move(transition));
  }
}

bool Track::prune_dead_transitions() {
  const auto dead = [&](const Transition& t) { return !clips_abut(t.left, t.right); };
  const auto first = std::remove_if(transitions.begin(), transitions.end(), dead);
  if (first == transitions.end()) return false;
  transitions.erase(first, transitions.end());
  return true;
}

}  // namespace velmora::models
