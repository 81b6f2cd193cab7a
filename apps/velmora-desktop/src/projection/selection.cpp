#include "projection/selection.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <unordered_set>

#include "projection/snap.hpp"
#include "projection/timeline_index.hpp"

namespace velmora::projection {

namespace {

using IdSet = std::unordered_set<std::string_view>;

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

namespace {

// The indexed clip as a selection's primary.
SelectionUpdate with_indexed_primary(const TimelineIndex& index, std::uint32_t primary, std::vector<Text> ids) {
  SelectionUpdate update;
  if (primary != kNoIndexedClip) {
    const IndexedClip& clip = index.clip(primary);
    update.clip_id = clip.id;
    update.track_id = index.track_id(clip.row);
  }
  update.ids = std::move(ids);
  return update;
}

// The clip among `earliest` and every clip with this id that comes first by
// (row, start); clip ids are unique, but a repeated one must not hide a row.
std::uint32_t earlier_of_id(const TimelineIndex& index, std::uint32_t first, std::uint32_t earliest) {
  for (std::uint32_t c = first; c != kNoIndexedClip; c = index.clip(c).next_same_id) {
    if (earliest == kNoIndexedClip || placed_before(index, c, earliest)) earliest = c;
  }
  return earliest;
}

}  // namespace

SelectionUpdate prune_selection(const Sequence& sequence, const List<Text>& ids, std::string_view primary_clip_id) {
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  std::vector<Text> kept;
  kept.reserve(ids.size());
  std::uint32_t earliest = kNoIndexedClip;
  std::uint32_t primary = kNoIndexedClip;
  for (const Text& id : ids) {
    const std::uint32_t first = index->find(id.view());
    if (first == kNoIndexedClip) continue;
    kept.push_back(id);
    if (primary == kNoIndexedClip && id.view() == primary_clip_id) primary = first;
    earliest = earlier_of_id(*index, first, earliest);
  }
  return with_indexed_primary(*index, primary != kNoIndexedClip ? primary : earliest, std::move(kept));
}

bool selection_has_link(const Sequence& sequence, const List<Text>& ids) {
  if (ids.empty()) return false;
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  for (const Text& id : ids) {
    for (std::uint32_t c = index->find(id.view()); c != kNoIndexedClip; c = index->clip(c).next_same_id) {
      if (!index->clip(c).link.empty()) return true;
    }
  }
  return false;
}

bool selection_contains(const List<Text>& ids, std::string_view id) {
  return std::any_of(ids.begin(), ids.end(), [&](const Text& t) { return t.view() == id; });
}

std::vector<Text> link_group(const Sequence& sequence, std::string_view clip_id, bool linked) {
  if (!linked) return {Text(clip_id)};
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  const std::uint32_t found = index->find(clip_id);
  if (found == kNoIndexedClip) return {Text(clip_id)};
  const std::span<const std::uint32_t> members = index->link_members(index->clip(found).link.view());
  if (members.empty()) return {Text(clip_id)};
  std::vector<Text> group;
  group.reserve(members.size());
  for (std::uint32_t member : members) group.push_back(index->clip(member).id);
  return group;
}

SelectionUpdate select_clip(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                            bool linked) {
  SelectionUpdate update;
  update.clip_id = Text(clip_id);
  update.track_id = Text(track_id);
  update.ids = link_group(sequence, clip_id, linked);
  return update;
}

SelectionUpdate toggle_clip(const Sequence& sequence, const List<Text>& current, std::string_view track_id,
                            std::string_view clip_id, bool linked) {
  const std::vector<Text> group = link_group(sequence, clip_id, linked);
  // Link groups are small: a scan beats hashing the group.
  const auto in_group = [&group](std::string_view id) {
    return std::any_of(group.begin(), group.end(), [id](const Text& member) { return member.view() == id; });
  };
  std::vector<Text> remaining;
  remaining.reserve(current.size() + group.size());
  bool selected = false;
  for (const Text& id : current) {
    selected = selected || id.view() == clip_id;
    if (!in_group(id.view())) remaining.push_back(id);
  }
  if (selected) {
    const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
    std::uint32_t earliest = kNoIndexedClip;
    for (const Text& id : remaining) earliest = earlier_of_id(*index, index->find(id.view()), earliest);
    return with_indexed_primary(*index, earliest, std::move(remaining));
  }
  remaining.insert(remaining.end(), group.begin(), group.end());
  SelectionUpdate update;
  update.clip_id = Text(clip_id);
  update.track_id = Text(track_id);
  update.ids = std::move(remaining);
  return update;
}

SelectionUpdate resolve_marquee(const Sequence& sequence, std::int32_t left, std::int32_t right, float top,
                                float bottom, bool linked) {
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  const std::span<const IndexedClip> clips = index->clips();
  std::vector<std::uint32_t> hits;
  for (std::uint32_t o = 0; o < clips.size(); ++o) {
    const IndexedClip& clip = clips[o];
    if (clip.locked) continue;
    const auto row = static_cast<float>(clip.row);
    // Written so a NaN edge selects nothing.
    const bool rows_overlap = row < bottom && top < row + 1.0F;
    if (rows_overlap && clip.start < right && left < clip.end) hits.push_back(o);
  }
  if (hits.empty()) return {};
  const auto by_place = [&index](std::uint32_t a, std::uint32_t b) { return placed_before(*index, a, b); };
  // Rows hold their clips in start order, so the hits usually come sorted.
  if (!std::is_sorted(hits.begin(), hits.end(), by_place)) std::sort(hits.begin(), hits.end(), by_place);

  // Clip ids are unique, so only a link group can repeat an id: each group is
  // collected once, at its first hit.
  std::vector<Text> ids;
  ids.reserve(hits.size());
  IdSet collected_links;
  for (std::uint32_t hit : hits) {
    const IndexedClip& clip = index->clip(hit);
    const std::span<const std::uint32_t> group =
        linked ? index->link_members(clip.link.view()) : std::span<const std::uint32_t>{};
    if (group.empty()) {
      ids.push_back(clip.id);
    } else if (collected_links.insert(clip.link.view()).second) {
      for (std::uint32_t member : group) ids.push_back(index->clip(member).id);
    }
  }
  return with_indexed_primary(*index, hits.front(), std::move(ids));
}

}  // namespace velmora::projection
