#include "velmora/models/timeline.hpp"

#include <algorithm>
#include <limits>

namespace velmora::models {

namespace {

__extension__ typedef __int128 Wide;

Wide end_of(const core::TimeRange& range) {
  return static_cast<Wide>(range.start.value) + static_cast<Wide>(range.duration.value);
}

// Where a new marker goes: after every marker ordered at or before it.
bool marker_before_or_at(const Marker& existing, const Marker& added) {
  if (existing.tick.value != added.tick.value) return existing.tick.value < added.tick.value;
  return existing.id <= added.id;
}

std::expected<void, ModelError> check_marker_tick(core::RationalTime tick) {
  if (tick.value < 0 || tick.rate.num <= 0 || tick.rate.den <= 0)
    return std::unexpected(ModelError::invalid_time_range());
  return {};
}

}  // namespace

Timeline Timeline::make(core::Rational frame_rate) {
  Timeline t;
  t.frame_rate = frame_rate;
  return t;
}

// ---- tracks ----

const Track* Timeline::track(TrackId id) const {
  const auto it = tracks.find(id);
  return it == tracks.end() ? nullptr : &it->second;
}

Track* Timeline::track_mut(TrackId id) {
  const auto it = tracks.find(id);
  return it == tracks.end() ? nullptr : &it->second;
}

std::optional<TrackId> Timeline::main_track() const {
  for (const Track& t : tracks_ordered()) {
    if (t.main) return t.id;
  }
  return std::nullopt;
}

TrackId Timeline::add_track(Track track) { return insert_track(std::move(track), order.size()); }

TrackId Timeline::insert_track(Track track, std::size_t index) {
  const TrackId id = track.id;
  if (tracks.contains(id)) {
    // Replacing a stored track: forget the old one first so neither its
    // clips nor a second copy of its id stay behind.
    const auto it = tracks.find(id);
    for (const auto& [clip_id, clip] : it->second.clips) clip_index.erase(clip_id);
    tracks.erase(it);
    std::erase(order, id);
  }
  // A clip cannot be on two tracks: one already indexed elsewhere stays there.
  std::erase_if(track.clips, [&](const auto& entry) { return clip_index.contains(entry.first); });
  for (const auto& [clip_id, clip] : track.clips) clip_index.emplace(clip_id, id);
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
  tracks.emplace(id, std::move(track));
  designate_main();
  enforce_lane_zones();
  return id;
}

std::expected<void, ModelError> Timeline::move_track(TrackId id, std::size_t index) {
  const auto it = std::find(order.begin(), order.end(), id);
  if (it == order.end()) return std::unexpected(model_error::UnknownTrack{id});
  const auto from = static_cast<std::size_t>(it - order.begin());
  if (index == from) return {};
  order.erase(it);
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
  enforce_lane_zones();
  return {};
}

std::optional<Track> Timeline::remove_track(TrackId id) {
  const auto it = tracks.find(id);
  if (it == tracks.end()) return std::nullopt;
  Track removed = std::move(it->second);
  tracks.erase(it);
  std::erase(order, id);
  for (const auto& [clip_id, clip] : removed.clips) clip_index.erase(clip_id);
  if (removed.main) {
    designate_main();
    enforce_lane_zones();
  }
  return removed;
}

std::expected<TrackId, ModelError> Timeline::restore_track(Track track, std::size_t index) {
  if (tracks.contains(track.id)) return std::unexpected(ModelError::invalid_time_range());
  for (const auto& [clip_id, clip] : track.clips) {
    if (clip_index.contains(clip_id)) return std::unexpected(ModelError::invalid_time_range());
  }
  const TrackId id = track.id;
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
  const auto stored = tracks.emplace(id, std::move(track)).first;
  designate_main();
  enforce_lane_zones();
  for (const auto& [clip_id, clip] : stored->second.clips) clip_index.emplace(clip_id, id);
  return id;
}

void Timeline::designate_main() {
  if (tracks.empty()) return;
  Track* fallback = nullptr;
  const Track* main = nullptr;
  for (const TrackId id : order) {
    Track* t = track_mut(id);
    if (t == nullptr) continue;
    if (t->kind != TrackKind::Video) {
      t->main = false;
      continue;
    }
    if (fallback == nullptr) fallback = t;
    // A track listed twice is still one track: its second visit must not
    // take its own flag away.
    if (t->main && t != main) {
      if (main != nullptr) {
        t->main = false;
      } else {
        main = t;
      }
    }
  }
  if (fallback != nullptr && main == nullptr) fallback->main = true;
}

void Timeline::enforce_lane_zones() {
  const auto zone = [this](TrackId id) {
    const Track* t = track(id);
    if (t == nullptr) return 2;
    if (t->kind == TrackKind::Audio) return 0;
    if (t->main) return 1;
    if (t->kind == TrackKind::Text) return 3;
    return 2;
  };
  std::stable_sort(order.begin(), order.end(), [&](TrackId a, TrackId b) { return zone(a) < zone(b); });
}

// ---- clips ----

std::expected<ClipId, ModelError> Timeline::add_clip(TrackId track_id, Clip clip) {
  if (clip_index.contains(clip.id)) return std::unexpected(model_error::DuplicateClip{clip.id});
  Track* t = track_mut(track_id);
  if (t == nullptr) return std::unexpected(model_error::UnknownTrack{track_id});
  if (!accepts_content(t->kind, clip.content))
    return std::unexpected(model_error::TrackKindMismatch{track_id, t->kind});
  const core::Rational rate = clip.timeline.start.rate;
  const bool has_length = clip.timeline.duration.value > 0;
  const Wide start = clip.timeline.start.value;
  const Wide end = end_of(clip.timeline);
  for (const auto& [other_id, other] : t->clips) {
    if (other.timeline.start.rate != rate) {
      return std::unexpected(ModelError::rate_mismatch(rate, other.timeline.start.rate));
    }
    if (has_length && other.timeline.duration.value > 0 && other.timeline.start.value < end &&
        start < end_of(other.timeline)) {
      return std::unexpected(model_error::Overlap{track_id});
    }
  }
  const ClipId id = clip.id;
  t->clips.emplace(id, std::move(clip));
  clip_index.emplace(id, track_id);
  return id;
}

std::optional<Clip> Timeline::remove_clip(ClipId id) {
  const auto entry = clip_index.find(id);
  if (entry == clip_index.end()) return std::nullopt;
  const TrackId track_id = entry->second;
  clip_index.erase(entry);
  Track* t = track_mut(track_id);
  if (t == nullptr) return std::nullopt;
  const auto it = t->clips.find(id);
  if (it == t->clips.end()) return std::nullopt;
  Clip removed = std::move(it->second);
  t->clips.erase(it);
  return removed;
}

const Clip* Timeline::clip(ClipId id) const {
  const auto entry = clip_index.find(id);
  if (entry == clip_index.end()) return nullptr;
  const Track* t = track(entry->second);
  return t == nullptr ? nullptr : t->clip(id);
}

Clip* Timeline::clip_mut(ClipId id) {
  const auto entry = clip_index.find(id);
  if (entry == clip_index.end()) return nullptr;
  Track* t = track_mut(entry->second);
  return t == nullptr ? nullptr : t->clip_mut(id);
}

std::optional<TrackId> Timeline::track_of(ClipId id) const {
  const auto entry = clip_index.find(id);
  if (entry == clip_index.end()) return std::nullopt;
  return entry->second;
}

core::RationalTime Timeline::duration() const {
  std::int64_t end = 0;
  for (const auto& [id, t] : tracks) end = std::max(end, t.content_end());
  return {end, frame_rate};
}

bool Timeline::carries_own_audio(ClipId id) const {
  const Clip* c = clip(id);
  if (c == nullptr || c->freeze_frame) return false;
  const Track* t = track(clip_index.at(id));
  if (t == nullptr) return false;
  switch (t->kind) {
    case TrackKind::Audio: return true;
    case TrackKind::Video: return !detached_to_audio_lane(id);
    case TrackKind::Text:
    case TrackKind::Sticker:
    case TrackKind::Effect:
    case TrackKind::Filter:
    case TrackKind::Adjustment: break;
  }
  return false;
}

bool Timeline::detached_to_audio_lane(ClipId id) const {
  const Clip* c = clip(id);
  if (c == nullptr || !c->link) return false;
  const LinkId link = *c->link;
  for (const Track& t : tracks_ordered()) {
    if (t.kind != TrackKind::Audio) continue;
    for (const auto& [other_id, other] : t.clips) {
      if (other.link == link) return true;
    }
  }
  return false;
}

// ---- markers ----

const Marker* Timeline::marker(MarkerId id) const {
  const auto it = std::find_if(markers.begin(), markers.end(), [&](const Marker& m) { return m.id == id; });
  return it == markers.end() ? nullptr : &*it;
}

std::expected<MarkerId, ModelError> Timeline::add_marker(Marker m) {
  if (auto ok = check_marker_tick(m.tick); !ok) return std::unexpected(std::move(ok.error()));
  if (marker(m.id) != nullptr) return std::unexpected(ModelError::invalid_time_range());
  m.tick = core::resample(m.tick, frame_rate);
  const auto at = std::partition_point(markers.begin(), markers.end(),
                                       [&](const Marker& existing) { return marker_before_or_at(existing, m); });
  const MarkerId id = m.id;
  markers.insert(at, std::move(m));
  return id;
}

std::expected<void, ModelError> Timeline::set_marker(MarkerId id, core::RationalTime tick, std::string name,
                                                     MarkerColor color) {
  const auto it = std::find_if(markers.begin(), markers.end(), [&](const Marker& m) { return m.id == id; });
  if (it == markers.end()) return std::unexpected(model_error::UnknownMarker{id});
  const auto place = it - markers.begin();
  Marker old = std::move(*it);
  markers.erase(it);
  auto added = add_marker(Marker{id, tick, std::move(name), color});
  if (!added) {
    // Back where it was, unchecked: a marker read from a file may hold a tick
    // that add_marker would refuse, and it must not be lost.
    markers.insert(markers.begin() + place, std::move(old));
    return std::unexpected(std::move(added.error()));
  }
  return {};
}

std::optional<Marker> Timeline::remove_marker(MarkerId id) {
  const auto it = std::find_if(markers.begin(), markers.end(), [&](const Marker& m) { return m.id == id; });
  if (it == markers.end()) return std::nullopt;
  Marker removed = std::move(*it);
  markers.erase(it);
  return removed;
}

}  // namespace velmora::models
