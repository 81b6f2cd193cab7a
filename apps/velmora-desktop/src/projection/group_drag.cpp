#include "projection/group_drag.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "projection/snap.hpp"
#include "projection/timeline_actions.hpp"

namespace velmora::projection {

namespace {

constexpr std::int64_t kGroupTickMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kGroupTickMin = std::numeric_limits<std::int32_t>::min();

struct GroupMember {
  const Track* track = nullptr;
  const Clip* clip = nullptr;
  std::int64_t row = 0;
  std::int64_t start = 0;
  std::int64_t duration = 0;
};

// Per row: whether its clips come in start order (then overlaps are found by
// binary search) and its longest clip, which bounds how far back to look.
struct GroupRowIndex {
  bool in_order = true;
  std::int64_t longest = 0;
};

struct GroupCandidate {
  std::int64_t d = 0;
  std::int64_t r = 0;
  bool snapped = false;
};

GroupDragResolution refused_group_move() { return {}; }

}  // namespace

GroupDragResolution resolve_group_drag(const Sequence& sequence, const List<Text>& selected, std::string_view track_id,
                                       std::string_view clip_id, std::int32_t delta, std::int32_t target_row,
                                       std::int32_t playhead, std::int32_t threshold) {
  std::unordered_set<std::string_view> chosen;
  chosen.reserve(selected.size());
  for (const Text& id : selected) chosen.insert(id.view());

  std::vector<GroupMember> members;
  members.reserve(selected.size());
  std::optional<std::size_t> anchor_at;
  std::int64_t row = 0;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      if (!chosen.contains(clip.id.view())) continue;
      if (!anchor_at && track.id.view() == track_id && clip.id.view() == clip_id) anchor_at = members.size();
      members.push_back({&track, &clip, row, clip.span.start.value, std::max(clip.span.duration.value, 0)});
    }
    ++row;
  }
  if (!anchor_at) return refused_group_move();
  const GroupMember anchor = members[*anchor_at];

  const TrackKind first_kind = members.front().track->kind;
  const bool one_kind =
      std::all_of(members.begin(), members.end(), [&](const GroupMember& m) { return m.track->kind == first_kind; });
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
  // unselected clip's edge.
  bool snap_taken = false;
  std::int64_t snap_move = 0;
  std::int64_t snap_tick = 0;
  if (threshold >= 1) {
    const std::int64_t s = anchor.start + d0;
    const std::int64_t e = std::min(anchor.start + anchor.duration, kGroupTickMax) + d0;
    std::int64_t best = 0;
    const auto test = [&](std::int64_t x, std::int64_t edge) {
      const std::int64_t distance = x > edge ? x - edge : edge - x;
      if (distance > threshold || (snap_taken && distance >= best)) return;
      best = distance;
      snap_taken = true;
      snap_move = d0 + (x - edge);
      snap_tick = x;
    };
    const auto offer = [&](std::int64_t x) {
      test(x, s);
      test(x, e);
    };
    offer(0);
    offer(playhead);
    for (const Track& track : sequence.tracks) {
      for (const Clip& clip : track.clips) {
        if (chosen.contains(clip.id.view())) continue;
        offer(clip.span.start.value);
        offer(clip_row_end(clip));
      }
    }
    if (snap_taken && (snap_move < lo || snap_move > hi)) snap_taken = false;
  }

  const auto rows = static_cast<std::int64_t>(sequence.tracks.size());
  std::vector<GroupRowIndex> index(static_cast<std::size_t>(rows));
  for (std::size_t r = 0; r < index.size(); ++r) {
    const std::vector<Clip>& clips = sequence.tracks[r].clips.items();
    for (std::size_t i = 0; i < clips.size(); ++i) {
      index[r].longest = std::max<std::int64_t>(index[r].longest, clips[i].span.duration.value);
      if (i > 0 && clips[i].span.start.value < clips[i - 1].span.start.value) index[r].in_order = false;
    }
  }

  // Whether an unselected clip of the row overlaps [s, e).
  const auto blocked = [&](std::size_t r, std::int64_t s, std::int64_t e) {
    const std::vector<Clip>& clips = sequence.tracks[r].clips.items();
    const auto hits = [&](const Clip& c) {
      return c.span.start.value < e && s < clip_row_end(c) && !chosen.contains(c.id.view());
    };
    if (!index[r].in_order) return std::any_of(clips.begin(), clips.end(), hits);
    auto it = std::lower_bound(clips.begin(), clips.end(), e,
                               [](const Clip& c, std::int64_t tick) { return c.span.start.value < tick; });
    while (it != clips.begin()) {
      --it;
      // Nothing starting this early can reach s.
      if (std::int64_t{it->span.start.value} + index[r].longest <= s) break;
      if (hits(*it)) return true;
    }
    return false;
  };

  const auto fits = [&](const GroupCandidate& c) {
    for (const GroupMember& m : members) {
      const std::int64_t target = m.row + c.r;
      if (target < 0 || target >= rows) return false;
      const Track& track = sequence.tracks[static_cast<std::size_t>(target)];
      if (track.kind != m.track->kind || track.locked) return false;
      const std::int64_t s = m.start + c.d;
      if (blocked(static_cast<std::size_t>(target), s, std::min(s + m.duration, kGroupTickMax))) return false;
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
    moves.push_back({.clip_id = m.clip->id, .track_id = track != nullptr ? track->id : Text{}, .start = start});
    ghosts.push_back({.color = track != nullptr ? track->color : m.track->color,
                      .duration = m.clip->span.duration.value,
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
  std::unordered_set<std::string_view> wanted;
  wanted.reserve(ids.size());
  for (const Text& id : ids) wanted.insert(id.view());
  struct Floater {
    std::int32_t row;
    std::int32_t start;
    GroupGhost ghost;
  };
  std::vector<Floater> floaters;
  std::int32_t row = 0;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      if (!wanted.contains(clip.id.view())) continue;
      floaters.push_back(
          {row,
           clip.span.start.value,
           {.color = track.color, .duration = clip.span.duration.value, .row = row, .start = clip.span.start.value}});
    }
    ++row;
  }
  std::stable_sort(floaters.begin(), floaters.end(), [](const Floater& a, const Floater& b) {
    return std::tie(a.row, a.start) < std::tie(b.row, b.start);
  });
  std::vector<GroupGhost> ghosts;
  ghosts.reserve(floaters.size());
  for (const Floater& f : floaters) ghosts.push_back(f.ghost);
  return ghosts;
}

}  // namespace velmora::projection
