#include "projection/group_drag.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "projection/snap.hpp"
#include "projection/timeline_actions.hpp"
#include "projection/timeline_index.hpp"

namespace velmora::projection {

namespace {

constexpr std::int64_t kGroupTickMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kGroupTickMin = std::numeric_limits<std::int32_t>::min();

struct GroupMember {
  std::uint32_t ordinal = 0;
  std::int64_t row = 0;
  std::int64_t start = 0;
  std::int64_t duration = 0;
};

struct GroupCandidate {
  std::int64_t d = 0;
  std::int64_t r = 0;
  bool snapped = false;
};

GroupDragResolution refused_group_move() { return {}; }

// Every clip whose id is listed, in placement order, once.
std::vector<std::uint32_t> group_ordinals(const TimelineIndex& index, const List<Text>& ids) {
  std::vector<std::uint32_t> picked;
  picked.reserve(ids.size());
  for (const Text& id : ids) {
    for (std::uint32_t c = index.find(id.view()); c != kNoIndexedClip; c = index.clip(c).next_same_id) {
      picked.push_back(c);
    }
  }
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  return picked;
}

}  // namespace

GroupDragResolution resolve_group_drag(const Sequence& sequence, const List<Text>& selected, std::string_view track_id,
                                       std::string_view clip_id, std::int32_t delta, std::int32_t target_row,
                                       std::int32_t playhead, std::int32_t threshold) {
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  const std::vector<std::uint32_t> chosen = group_ordinals(*index, selected);
  const auto is_chosen = [&chosen](std::uint32_t ordinal) {
    return std::binary_search(chosen.begin(), chosen.end(), ordinal);
  };
  const auto kind_of = [&sequence](std::int64_t row) { return sequence.tracks[static_cast<std::size_t>(row)].kind; };

  std::vector<GroupMember> members;
  members.reserve(chosen.size());
  std::optional<std::size_t> anchor_at;
  for (std::uint32_t ordinal : chosen) {
    const IndexedClip& clip = index->clip(ordinal);
    if (!anchor_at && clip.id.view() == clip_id && index->track_id(clip.row).view() == track_id) {
      anchor_at = members.size();
    }
    members.push_back({ordinal, clip.row, clip.start, std::max(clip.duration, 0)});
  }
  if (!anchor_at) return refused_group_move();
  const GroupMember anchor = members[*anchor_at];

  const TrackKind first_kind = kind_of(members.front().row);
  const bool one_kind =
      std::all_of(members.begin(), members.end(), [&](const GroupMember& m) { return kind_of(m.row) == first_kind; });
  const std::int64_t rd = one_kind ? std::int64_t{target_row} - anchor.row : 0;

  // The move keeps every member inside [0, the largest tick] so the group keeps
  // its shape: no start before 0 and no end beyond the largest tick. A member
  // already reaching past the limit holds the group where it is rather than
  // pulling it back against the drag.
  std::int64_t min_start = kGroupTickMax;
  std::int64_t max_start = kGroupTickMin;
  std::int64_t max_end = kGroupTickMin;
  for (const GroupMember& m : members) {
    min_start = std::min(min_start, m.start);
    max_start = std::max(max_start, m.start);
    max_end = std::max(max_end, m.start + m.duration);
  }
  const std::int64_t lo = -min_start;
  const std::int64_t hi = std::max({kGroupTickMax - max_end, std::min<std::int64_t>(0, kGroupTickMax - max_start), lo});
  const std::int64_t d0 = std::clamp<std::int64_t>(delta, lo, hi);

  // Snapping moves the anchor's start or end onto tick 0, the playhead or an
  // unselected clip's edge: the nearest wins, then the one visited first (0,
  // the playhead, the clips in placement order), then the start edge.
  bool snap_taken = false;
  std::int64_t snap_move = 0;
  std::int64_t snap_tick = 0;
  if (threshold >= 1) {
    const std::int64_t s = anchor.start + d0;
    const std::int64_t e = std::min(anchor.start + anchor.duration, kGroupTickMax) + d0;
    std::int64_t best = 0;
    std::uint32_t best_order = 0;
    int best_edge = 0;
    const auto test = [&](std::int64_t x, std::uint32_t order, int edge_kind, std::int64_t edge) {
      const std::int64_t distance = x > edge ? x - edge : edge - x;
      if (distance > threshold) return;
      if (snap_taken && std::tie(distance, order, edge_kind) >= std::tie(best, best_order, best_edge)) return;
      best = distance;
      best_order = order;
      best_edge = edge_kind;
      snap_taken = true;
      snap_move = d0 + (x - edge);
      snap_tick = x;
    };
    for (int edge_kind = 0; edge_kind < 2; ++edge_kind) {
      const std::int64_t edge = edge_kind == 0 ? s : e;
      test(0, 0, edge_kind, edge);
      test(playhead, 1, edge_kind, edge);
      const std::span<const SnapAnchor> anchors = index->anchors();
      auto it = std::lower_bound(anchors.begin(), anchors.end(), edge - threshold,
                                 [](const SnapAnchor& a, std::int64_t tick) { return a.tick < tick; });
      for (; it != anchors.end() && it->tick <= edge + threshold; ++it) {
        if (it->kind != AnchorKind::Start && it->kind != AnchorKind::End) continue;
        if (is_chosen(it->owner)) continue;
        test(it->tick, it->order, edge_kind, edge);
      }
    }
    if (snap_taken && (snap_move < lo || snap_move > hi)) snap_taken = false;
  }

  const auto rows = static_cast<std::int64_t>(sequence.tracks.size());
  const std::span<const IndexedClip> all = index->clips();
  // Whether an unselected clip of the row overlaps [s, e).
  const auto blocked = [&](std::int32_t r, std::int64_t s, std::int64_t e) {
    const IndexedRow& row = index->row(r);
    const auto hits = [&](std::uint32_t c) { return all[c].start < e && s < all[c].end && !is_chosen(c); };
    if (!row.in_order) {
      for (std::uint32_t c = row.first; c < row.end; ++c) {
        if (hits(c)) return true;
      }
      return false;
    }
    // The first clip of the row starting at or after e; look back from there.
    std::uint32_t c = static_cast<std::uint32_t>(
        std::lower_bound(all.begin() + row.first, all.begin() + row.end, e,
                         [](const IndexedClip& x, std::int64_t tick) { return x.start < tick; }) -
        all.begin());
    while (c > row.first) {
      --c;
      // Nothing starting this early can reach s.
      if (all[c].start + row.longest <= s) break;
      if (hits(c)) return true;
    }
    return false;
  };

  const auto fits = [&](const GroupCandidate& c) {
    for (const GroupMember& m : members) {
      const std::int64_t target = m.row + c.r;
      if (target < 0 || target >= rows) return false;
      const Track& track = sequence.tracks[static_cast<std::size_t>(target)];
      if (track.kind != kind_of(m.row) || track.locked) return false;
      const std::int64_t s = m.start + c.d;
      if (blocked(static_cast<std::int32_t>(target), s, std::min(s + m.duration, kGroupTickMax))) return false;
    }
    return true;
  };

  std::vector<GroupCandidate> candidates;
  if (snap_taken) candidates.push_back({snap_move, rd, true});
  candidates.push_back({d0, rd, false});
  if (rd != 0) {
    if (snap_taken) candidates.push_back({snap_move, 0, true});
    candidates.push_back({d0, 0, false});
  }
  const auto chosen_move = std::find_if(candidates.begin(), candidates.end(), fits);
  if (chosen_move == candidates.end()) return refused_group_move();
  const GroupCandidate move = *chosen_move;

  std::stable_sort(members.begin(), members.end(), [&](const GroupMember& a, const GroupMember& b) {
    return std::tie(a.row, a.start) < std::tie(b.row, b.start);
  });
  std::vector<ClipMove> moves;
  std::vector<GroupGhost> ghosts;
  moves.reserve(members.size());
  ghosts.reserve(members.size());
  for (const GroupMember& m : members) {
    const std::int64_t target = m.row + move.r;
    const Track* track =
        target < rows ? &sequence.tracks[static_cast<std::size_t>(std::max<std::int64_t>(target, 0))] : nullptr;
    const std::int32_t start = timeline::saturate_tick(m.start + move.d);
    const IndexedClip& clip = index->clip(m.ordinal);
    moves.push_back({.clip_id = clip.id, .track_id = track != nullptr ? track->id : Text{}, .start = start});
    ghosts.push_back({.color = track != nullptr ? track->color : sequence.tracks[static_cast<std::size_t>(m.row)].color,
                      .duration = clip.duration,
                      .row = timeline::saturate_tick(target),
                      .start = start});
  }
  GroupDragResolution out;
  out.ghosts = std::move(ghosts);
  out.moves = std::move(moves);
  out.delta = timeline::saturate_tick(move.d);
  out.row_delta = timeline::saturate_tick(move.r);
  out.snapped = move.snapped;
  out.snap_tick = move.snapped ? timeline::saturate_tick(snap_tick) : 0;
  out.unchanged = move.d == 0 && move.r == 0;
  out.valid = true;
  return out;
}

List<GroupGhost> group_floaters(const Sequence& sequence, const List<Text>& ids) {
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  std::vector<std::uint32_t> picked = group_ordinals(*index, ids);
  // By (row, start); placement order keeps ties.
  std::sort(picked.begin(), picked.end(),
            [&index](std::uint32_t x, std::uint32_t y) { return placed_before(*index, x, y); });
  std::vector<GroupGhost> ghosts;
  ghosts.reserve(picked.size());
  for (std::uint32_t c : picked) {
    const IndexedClip& clip = index->clip(c);
    ghosts.push_back({.color = sequence.tracks[static_cast<std::size_t>(clip.row)].color,
                      .duration = clip.duration,
                      .row = clip.row,
                      .start = timeline::saturate_tick(clip.start)});
  }
  return ghosts;
}

}  // namespace velmora::projection
