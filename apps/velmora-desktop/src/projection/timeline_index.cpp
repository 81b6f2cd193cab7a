#include "projection/timeline_index.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "projection/preview_select.hpp"
#include "projection/snap.hpp"

namespace velmora::projection {

namespace {

// The indexes of the two latest projections asked about, newest first, with
// the lists they were made from (held, so their storage cannot be reused by
// other lists meanwhile). Two, because the worker makes the next one while the
// UI still asks about the one it shows.
struct IndexSlot {
  List<Track> tracks;
  List<TimelineMarker> markers;
  std::shared_ptr<const TimelineIndex> index;

  [[nodiscard]] bool made_from(const Sequence& sequence) const {
    return index && tracks.shares_with(sequence.tracks) && markers.shares_with(sequence.markers);
  }
};

struct IndexCache {
  std::mutex mutex;
  std::array<IndexSlot, 2> slots;
};

IndexCache& index_cache() {
  static IndexCache cache;
  return cache;
}

}  // namespace

TimelineIndex::TimelineIndex(const Sequence& sequence) : tracks_(sequence.tracks) {
  std::size_t clip_count = 0;
  std::size_t anchor_count = sequence.markers.size();
  for (const Track& track : sequence.tracks) {
    clip_count += track.clips.size();
    for (const Clip& clip : track.clips) anchor_count += 2 + clip.beat_ticks.size();
  }
  clips_.reserve(clip_count);
  pictures_.reserve(clip_count);
  anchors_.reserve(anchor_count);
  track_ids_.reserve(sequence.tracks.size());
  rows_.reserve(sequence.tracks.size());
  first_by_id_.reserve(clip_count);

  // Orders 0 and 1 are tick 0 and the playhead, which each call adds itself.
  std::uint32_t order = 2;
  for (const TimelineMarker& marker : sequence.markers) {
    anchors_.push_back({.tick = marker.tick, .order = order++, .kind = AnchorKind::Marker});
  }
  std::unordered_map<std::string_view, std::uint32_t> last_by_id;
  last_by_id.reserve(clip_count);
  std::int32_t row = 0;
  for (const Track& track : sequence.tracks) {
    track_ids_.push_back(track.id);
    IndexedRow indexed_row{.first = static_cast<std::uint32_t>(clips_.size())};
    for (const Clip& clip : track.clips) {
      const auto ordinal = static_cast<std::uint32_t>(clips_.size());
      const std::int64_t start = clip.span.start.value;
      const std::int64_t end = clip_row_end(clip);
      clips_.push_back({.id = clip.id,
                        .link = clip.link,
                        .start = start,
                        .end = end,
                        .duration = clip.span.duration.value,
                        .head_room = clip.head_room,
                        .tail_room = clip.tail_room,
                        .row = row,
                        .locked = track.locked});
      pictures_.push_back({.geometry = geometry_rows(clip),
                           .frame = placement_frame(clip),
                           .composited = is_composited(clip.generator.view(), clip.media_id.view())});
      indexed_row.longest = std::max<std::int64_t>(indexed_row.longest, clip.span.duration.value);
      if (ordinal > indexed_row.first && start < clips_[ordinal - 1].start) indexed_row.in_order = false;
      const std::string_view id = clips_.back().id.view();
      if (auto [it, fresh] = last_by_id.try_emplace(id, ordinal); !fresh) {
        clips_[it->second].next_same_id = ordinal;
        it->second = ordinal;
      } else {
        first_by_id_.emplace(id, ordinal);
      }
      if (!clip.link.empty()) links_[clips_.back().link.view()].push_back(ordinal);
      anchors_.push_back({.tick = start, .order = order++, .owner = ordinal, .kind = AnchorKind::Start});
      anchors_.push_back({.tick = end, .order = order++, .owner = ordinal, .kind = AnchorKind::End});
      for (std::int32_t beat : clip.beat_ticks) {
        anchors_.push_back({.tick = beat, .order = order++, .owner = ordinal, .kind = AnchorKind::Beat});
      }
    }
    indexed_row.end = static_cast<std::uint32_t>(clips_.size());
    rows_.push_back(indexed_row);
    ++row;
  }
  for (auto& [link, members] : links_) {
    std::stable_sort(members.begin(), members.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return placed_before(*this, a, b); });
  }
  std::sort(anchors_.begin(), anchors_.end(), [](const SnapAnchor& a, const SnapAnchor& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
}

std::shared_ptr<const TimelineIndex> TimelineIndex::of(const Sequence& sequence) {
  IndexCache& cache = index_cache();
  {
    const std::lock_guard lock(cache.mutex);
    if (cache.slots[0].made_from(sequence)) return cache.slots[0].index;
    if (cache.slots[1].made_from(sequence)) {
      std::swap(cache.slots[0], cache.slots[1]);
      return cache.slots[0].index;
    }
  }
  // Built outside the lock; the slot it pushes out is released outside too.
  IndexSlot made{sequence.tracks, sequence.markers, std::make_shared<const TimelineIndex>(sequence)};
  std::shared_ptr<const TimelineIndex> index = made.index;
  {
    const std::lock_guard lock(cache.mutex);
    std::swap(cache.slots[1], made);
    std::swap(cache.slots[0], cache.slots[1]);
  }
  return index;
}

std::uint32_t TimelineIndex::find(std::string_view id) const {
  const auto it = first_by_id_.find(id);
  return it == first_by_id_.end() ? kNoIndexedClip : it->second;
}

std::span<const std::uint32_t> TimelineIndex::link_members(std::string_view link) const {
  if (link.empty()) return {};
  const auto it = links_.find(link);
  if (it == links_.end()) return {};
  return it->second;
}

}  // namespace velmora::projection
