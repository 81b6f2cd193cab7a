#include "projection/selection.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "projection/snap.hpp"

namespace velmora::projection {

namespace {

using IdSet = std::unordered_set<std::string_view>;

IdSet id_set(const std::vector<Text>& ids) {
  IdSet set;
  set.reserve(ids.size());
  for (const Text& id : ids) set.insert(id.view());
  return set;
}

// A clip row with its row index, for ordering by (row, start).
struct RowClip {
  const Track* track = nullptr;
  const Clip* clip = nullptr;
  std::int32_t row = 0;

  [[nodiscard]] bool before(const RowClip& other) const {
    return std::tie(row, clip->span.start.value) < std::tie(other.row, other.clip->span.start.value);
  }
};

// Calls fn(RowClip) for every clip row in placement order.
template <typename Fn>
void each_row_clip(const Sequence& sequence, Fn&& fn) {
  std::int32_t row = 0;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) fn(RowClip{&track, &clip, row});
    ++row;
  }
}

// The placed clip with the smallest (row, start) among those in `ids`; the
// first in placement order on a tie.
std::optional<RowClip> earliest_in(const Sequence& sequence, const IdSet& ids) {
  std::optional<RowClip> best;
  each_row_clip(sequence, [&](const RowClip& rc) {
    if (ids.contains(rc.clip->id.view()) && (!best || rc.before(*best))) best = rc;
  });
  return best;
}

SelectionUpdate with_primary(std::optional<RowClip> primary, std::vector<Text> ids) {
  SelectionUpdate update;
  if (primary) {
    update.clip_id = primary->clip->id;
    update.track_id = primary->track->id;
  }
  update.ids = std::move(ids);
  return update;
}

// Members of several link groups in one pass: link id -> its clips by (row, start).
std::unordered_map<std::string_view, std::vector<RowClip>> link_members(const Sequence& sequence, const IdSet& links) {
  std::unordered_map<std::string_view, std::vector<RowClip>> members;
  if (links.empty()) return members;
  each_row_clip(sequence, [&](const RowClip& rc) {
    if (!rc.clip->link.empty() && links.contains(rc.clip->link.view())) members[rc.clip->link.view()].push_back(rc);
  });
  for (auto& [link, group] : members) {
    std::stable_sort(group.begin(), group.end(), [](const RowClip& a, const RowClip& b) { return a.before(b); });
  }
  return members;
}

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
  // One walk over the rows, hashed by id: which selected ids still have a
  // clip, the first clip of the primary and the earliest selected clip.
  std::unordered_map<std::string_view, bool> placed;
  placed.reserve(ids.size());
  for (const Text& id : ids) placed.emplace(id.view(), false);
  std::optional<RowClip> primary;
  std::optional<RowClip> earliest;
  each_row_clip(sequence, [&](const RowClip& rc) {
    const auto it = placed.find(rc.clip->id.view());
    if (it == placed.end()) return;
    it->second = true;
    if (!primary && it->first == primary_clip_id) primary = rc;
    if (!earliest || rc.before(*earliest)) earliest = rc;
  });
  std::vector<Text> kept;
  kept.reserve(ids.size());
  for (const Text& id : ids) {
    if (placed[id.view()]) kept.push_back(id);
  }
  return with_primary(primary ? primary : earliest, std::move(kept));
}

bool selection_has_link(const Sequence& sequence, const List<Text>& ids) {
  if (ids.empty()) return false;
  const IdSet selected = id_set(ids.items());
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      if (!clip.link.empty() && selected.contains(clip.id.view())) return true;
    }
  }
  return false;
}

bool selection_contains(const List<Text>& ids, std::string_view id) {
  return std::any_of(ids.begin(), ids.end(), [&](const Text& t) { return t.view() == id; });
}

std::vector<Text> link_group(const Sequence& sequence, std::string_view clip_id, bool linked) {
  std::optional<RowClip> found;
  if (linked) {
    each_row_clip(sequence, [&](const RowClip& rc) {
      if (!found && rc.clip->id.view() == clip_id) found = rc;
    });
  }
  if (!found || found->clip->link.empty()) return {Text(clip_id)};
  const IdSet links{found->clip->link.view()};
  std::vector<Text> group;
  const auto members = link_members(sequence, links);
  for (const RowClip& rc : members.begin()->second) group.push_back(rc.clip->id);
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
  const IdSet in_group = id_set(group);
  std::vector<Text> remaining;
  remaining.reserve(current.size() + group.size());
  for (const Text& id : current) {
    if (!in_group.contains(id.view())) remaining.push_back(id);
  }
  if (selection_contains(current, clip_id)) {
    const IdSet left = id_set(remaining);
    return with_primary(earliest_in(sequence, left), std::move(remaining));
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
  std::vector<RowClip> hits;
  each_row_clip(sequence, [&](const RowClip& rc) {
    if (rc.track->locked) return;
    const auto row = static_cast<float>(rc.row);
    // Written so a NaN edge selects nothing.
    const bool rows_overlap = row < bottom && top < row + 1.0F;
    const bool ticks_overlap = rc.clip->span.start.value < right && left < clip_row_end(*rc.clip);
    if (rows_overlap && ticks_overlap) hits.push_back(rc);
  });
  if (hits.empty()) return {};
  std::stable_sort(hits.begin(), hits.end(), [](const RowClip& a, const RowClip& b) { return a.before(b); });

  IdSet links;
  if (linked) {
    for (const RowClip& hit : hits) {
      if (!hit.clip->link.empty()) links.insert(hit.clip->link.view());
    }
  }
  const auto groups = link_members(sequence, links);
  // Clip ids are unique, so only a link group can repeat an id: each group is
  // collected once, at its first hit.
  std::vector<Text> ids;
  ids.reserve(hits.size());
  IdSet collected_links;
  collected_links.reserve(links.size());
  for (const RowClip& hit : hits) {
    const auto group = hit.clip->link.empty() ? groups.end() : groups.find(hit.clip->link.view());
    if (group == groups.end()) {
      ids.push_back(hit.clip->id);
    } else if (collected_links.insert(group->first).second) {
      for (const RowClip& member : group->second) ids.push_back(member.clip->id);
    }
  }
  return with_primary(hits.front(), std::move(ids));
}

}  // namespace velmora::projection
