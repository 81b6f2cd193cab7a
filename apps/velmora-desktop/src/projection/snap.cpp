#include "projection/snap.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "projection/timeline_actions.hpp"
#include "projection/timeline_index.hpp"
#include "velmora/engine/placement.hpp"

namespace velmora::projection {

namespace {

constexpr std::int64_t kSnapTickMax = std::numeric_limits<std::int32_t>::max();

std::int64_t snap_abs(std::int64_t value) { return value < 0 ? -value : value; }

// The nearest anchor so far: the smaller distance wins, then the anchor
// visited first, then the start edge before the end edge.
struct SnapBest {
  std::int64_t threshold = 0;
  std::int64_t distance = 0;
  std::uint32_t order = 0;
  int edge = 0;
  std::int64_t tick = 0;
  std::int64_t start = 0;
  bool taken = false;

  void offer(std::int64_t anchor, std::uint32_t anchor_order, int edge_kind, std::int64_t edge_tick,
             std::int64_t start_if_taken) {
    const std::int64_t d = snap_abs(anchor - edge_tick);
    if (d > threshold) return;
    if (taken && std::tie(d, anchor_order, edge_kind) >= std::tie(distance, order, edge)) return;
    distance = d;
    order = anchor_order;
    edge = edge_kind;
    tick = anchor;
    start = start_if_taken;
    taken = true;
  }
};

const Track* snap_row(const Sequence& sequence, std::int64_t row) {
  if (row < 0 || row >= static_cast<std::int64_t>(sequence.tracks.size())) return nullptr;
  return &sequence.tracks[static_cast<std::size_t>(row)];
}

std::int64_t first_main_row(const List<Track>& tracks) {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].is_main) return static_cast<std::int64_t>(i);
  }
  return -1;
}

bool accepts_transition(TrackKind kind) {
  switch (kind) {
    case TrackKind::Video:
    case TrackKind::Text:
    case TrackKind::Sticker: return true;
    case TrackKind::Audio:
    case TrackKind::Effect:
    case TrackKind::Filter:
    case TrackKind::Adjustment: return false;
  }
  return false;
}

}  // namespace

std::int64_t clip_row_start(const Clip& clip) { return clip.span.start.value; }

std::int64_t clip_row_end(const Clip& clip) {
  return std::min<std::int64_t>(std::int64_t{clip.span.start.value} + clip.span.duration.value, kSnapTickMax);
}

SnapResult compute_drag_snap(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                             std::int32_t start, std::int32_t length, std::int32_t threshold, std::int32_t playhead) {
  if (threshold < 1) return {.snap_tick = start, .start = start, .snapped = false};
  const std::int64_t s = start;
  const std::int64_t end = timeline::saturate_tick(s + length);
  const bool end_edge = std::int64_t{length} >= 2 * std::int64_t{threshold};
  SnapBest best{.threshold = threshold};
  const auto offer = [&](std::int64_t anchor, std::uint32_t order) {
    best.offer(anchor, order, 0, s, anchor);
    if (end_edge) best.offer(anchor, order, 1, end, timeline::saturate_tick(anchor - length));
  };
  offer(0, 0);
  offer(playhead, 1);

  // Only the anchors within the threshold of an edge can be taken; the index
  // keeps the markers' and clips' anchors sorted by tick.
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  const std::span<const SnapAnchor> anchors = index->anchors();
  const auto own = [&](const SnapAnchor& anchor) {
    if (anchor.owner == kNoIndexedClip) return false;
    const IndexedClip& clip = index->clip(anchor.owner);
    return clip.id.view() == clip_id && index->track_id(clip.row).view() == track_id;
  };
  const auto near = [&](std::int64_t edge_tick, int edge_kind, std::int64_t start_shift) {
    auto it = std::lower_bound(anchors.begin(), anchors.end(), edge_tick - threshold,
                               [](const SnapAnchor& a, std::int64_t tick) { return a.tick < tick; });
    for (; it != anchors.end() && it->tick <= edge_tick + threshold; ++it) {
      if (own(*it)) continue;
      best.offer(it->tick, it->order, edge_kind, edge_tick, timeline::saturate_tick(it->tick - start_shift));
    }
  };
  near(s, 0, 0);
  if (end_edge) near(end, 1, length);
  if (!best.taken) return {.snap_tick = start, .start = start, .snapped = false};
  return {
      .snap_tick = timeline::saturate_tick(best.tick), .start = timeline::saturate_tick(best.start), .snapped = true};
}

bool span_is_free(const List<Clip>& clips, std::int32_t start, std::int32_t length,
                  std::optional<std::string_view> exclude) {
  const std::int64_t s = start;
  const std::int64_t e = timeline::saturate_tick(s + length);
  for (const Clip& clip : clips) {
    if (exclude && clip.id.view() == *exclude) continue;
    if (clip_row_start(clip) < e && s < clip_row_end(clip)) return false;
  }
  return true;
}

bool is_main_track(const List<Track>& tracks, std::string_view track_id) {
  const std::int64_t row = first_main_row(tracks);
  return row >= 0 && tracks[static_cast<std::size_t>(row)].id.view() == track_id;
}

Insertion resolve_insertion(const List<Clip>& clips, std::optional<std::string_view> exclude,
                            std::int32_t proposed_start) {
  if (clips.empty()) return {};
  std::vector<engine::TickRange> pairs;
  pairs.reserve(clips.size());
  bool found = false;
  std::int64_t m = 0;
  std::int64_t d = 0;
  for (const Clip& clip : clips) {
    if (exclude && clip.id.view() == *exclude) {
      found = true;
      m = clip_row_start(clip);
      d = clip.span.duration.value;
      continue;
    }
    pairs.emplace_back(clip_row_start(clip), clip_row_end(clip));
  }
  if (pairs.empty()) return {.insert_tick = found ? timeline::saturate_tick(m) : 0, .start = 0, .unchanged = found};
  if (!std::is_sorted(pairs.begin(), pairs.end())) std::sort(pairs.begin(), pairs.end());

  const std::size_t k = engine::insertion_index(pairs, proposed_start);
  const auto adj = [&](std::int64_t pair_start) { return found && pair_start > m ? d : 0; };
  Insertion result;
  const auto before_own = static_cast<std::size_t>(
      std::count_if(pairs.begin(), pairs.end(), [&](const engine::TickRange& p) { return p.first < m; }));
  if (found && k == before_own) {
    result.insert_tick = timeline::saturate_tick(m);
    result.unchanged = true;
  } else {
    result.insert_tick = timeline::saturate_tick(engine::resolve_insertion(pairs, proposed_start));
    result.unchanged = false;
  }
  if (k < pairs.size()) {
    result.start = timeline::saturate_tick(pairs[k].first - adj(pairs[k].first));
  } else {
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (const auto& [ps, pe] : pairs) last = std::max(last, pe - adj(ps));
    result.start = timeline::saturate_tick(last);
  }
  return result;
}

ClipDragResolution resolve_clip_drag(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                                     std::int32_t delta, std::int32_t target_row, std::int32_t playhead,
                                     std::int32_t threshold, bool magnet) {
  const Clip* dragged = nullptr;
  std::int64_t own_row = -1;
  for (std::size_t r = 0; r < sequence.tracks.size() && dragged == nullptr; ++r) {
    const Track& track = sequence.tracks[r];
    if (track.id.view() != track_id) continue;
    for (const Clip& clip : track.clips) {
      if (clip.id.view() == clip_id) {
        dragged = &clip;
        own_row = static_cast<std::int64_t>(r);
        break;
      }
    }
  }
  if (dragged == nullptr) return {};

  const std::int64_t start = clip_row_start(*dragged);
  const std::int32_t duration = dragged->span.duration.value;
  const TrackKind kind = sequence.tracks[static_cast<std::size_t>(own_row)].kind;
  const std::int32_t proposed = timeline::saturate_tick(std::max<std::int64_t>(start + delta, 0));
  const std::int64_t main_row = first_main_row(sequence.tracks);

  if (magnet && kind == TrackKind::Video && main_row >= 0 && target_row == main_row &&
      !sequence.tracks[static_cast<std::size_t>(main_row)].locked) {
    const Track& main = sequence.tracks[static_cast<std::size_t>(main_row)];
    const std::optional<std::string_view> exclude =
        main_row == own_row ? std::optional<std::string_view>(clip_id) : std::nullopt;
    const Insertion ins = resolve_insertion(main.clips, exclude, proposed);
    return {.track_id = main.id,
            .insert_tick = ins.insert_tick,
            .duration = duration,
            .start = ins.start,
            .snap_tick = 0,
            .track_index = target_row,
            .snapped = false,
            .insert = true,
            .new_track = false,
            .unchanged = ins.unchanged,
            .valid = true};
  }

  const SnapResult snap = compute_drag_snap(sequence, track_id, clip_id, proposed, duration, threshold, playhead);
  const std::int32_t snapped_start = std::max(snap.start, 0);
  const Track* row = snap_row(sequence, target_row);
  if (row != nullptr && row->kind == kind && !row->locked) {
    const bool own = target_row == own_row;
    const std::optional<std::string_view> exclude = own ? std::optional<std::string_view>(clip_id) : std::nullopt;
    ClipDragResolution on_row{.track_id = row->id,
                              .insert_tick = 0,
                              .duration = duration,
                              .start = snapped_start,
                              .snap_tick = snap.snap_tick,
                              .track_index = target_row,
                              .snapped = snap.snapped,
                              .insert = false,
                              .new_track = false,
                              .unchanged = own && snapped_start == start,
                              .valid = true};
    if (span_is_free(row->clips, snapped_start, duration, exclude)) return on_row;
    // Snapping never pushes a clip into an overlap: the unsnapped place may fit.
    if (snapped_start != proposed && snap.snapped && span_is_free(row->clips, proposed, duration, exclude)) {
      on_row.start = proposed;
      on_row.snap_tick = 0;
      on_row.snapped = false;
      on_row.unchanged = own && proposed == start;
      return on_row;
    }
  }
  const auto rows = static_cast<std::int64_t>(sequence.tracks.size());
  return {.track_id = {},
          .insert_tick = 0,
          .duration = duration,
          .start = snapped_start,
          .snap_tick = snap.snap_tick,
          .track_index = timeline::saturate_tick(std::clamp<std::int64_t>(target_row, 0, rows)),
          .snapped = snap.snapped,
          .insert = false,
          .new_track = true,
          .unchanged = false,
          .valid = true};
}

namespace {

std::optional<TrimContext> indexed_trim_context(const TimelineIndex& index, std::string_view track_id,
                                                std::string_view clip_id) {
  std::int32_t row = -1;
  for (std::size_t r = 0; r < index.track_count(); ++r) {
    if (index.track_id(static_cast<std::int32_t>(r)).view() == track_id) {
      row = static_cast<std::int32_t>(r);
      break;
    }
  }
  if (row < 0) return std::nullopt;
  std::uint32_t found = index.find(clip_id);
  while (found != kNoIndexedClip && index.clip(found).row != row) found = index.clip(found).next_same_id;
  if (found == kNoIndexedClip) return std::nullopt;
  const IndexedClip& clip = index.clip(found);
  TrimContext ctx{.start = static_cast<std::int32_t>(clip.start),
                  .duration = clip.duration,
                  .head_room = std::max(clip.head_room, 0),
                  .tail_room = std::max(clip.tail_room, 0)};
  std::int64_t prev_end = 0;
  std::int64_t next_start = TrimContext::kNoNextStart;
  const IndexedRow& lane = index.row(row);
  for (std::uint32_t c = lane.first; c < lane.end; ++c) {
    if (c == found) continue;
    const IndexedClip& other = index.clip(c);
    if (other.end <= clip.start) prev_end = std::max(prev_end, other.end);
    if (other.start >= clip.end) next_start = std::min(next_start, other.start);
  }
  ctx.prev_end = timeline::saturate_tick(prev_end);
  ctx.next_start = timeline::saturate_tick(next_start);
  return ctx;
}

}  // namespace

std::optional<TrimContext> trim_context(const Sequence& sequence, std::string_view track_id, std::string_view clip_id) {
  return indexed_trim_context(*TimelineIndex::of(sequence), track_id, clip_id);
}

ClipTrimResolution resolve_clip_trim(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                                     bool start_edge, std::int32_t delta, std::int32_t playhead, std::int32_t threshold,
                                     bool linked, bool magnet) {
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  const std::optional<TrimContext> ctx = indexed_trim_context(*index, track_id, clip_id);
  if (!ctx) return ClipTrimResolution::invalid;
  const std::int64_t end = timeline::saturate_tick(std::int64_t{ctx->start} + ctx->duration);
  const std::int64_t edge = start_edge ? ctx->start : end;

  std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  const auto bound = [&](const TrimContext& c, bool free) {
    const std::int64_t c_end = timeline::saturate_tick(std::int64_t{c.start} + c.duration);
    if (start_edge) {
      std::int64_t x = timeline::saturate_tick(std::int64_t{c.start} - c.head_room);
      if (!free) x = std::max<std::int64_t>(x, c.prev_end);
      lo = std::max(lo, std::max<std::int64_t>(x, 0) - c.start);
      hi = std::min<std::int64_t>(hi, std::int64_t{c.duration} - 1);
    } else {
      std::int64_t y = timeline::saturate_tick(c_end + c.tail_room);
      if (!free) y = std::min<std::int64_t>(y, c.next_start);
      hi = std::min(hi, y - c_end);
      lo = std::max<std::int64_t>(lo, 1 - std::int64_t{c.duration});
    }
  };
  bound(*ctx, magnet && is_main_track(sequence.tracks, track_id));

  struct Partner {
    TrimContext ctx;
    std::int32_t row;
    Color color;
  };
  std::vector<Partner> partners;
  if (linked) {
    // The link of the first clip with the id that has one; its partners in
    // placement order.
    std::uint32_t linked_clip = index->find(clip_id);
    while (linked_clip != kNoIndexedClip && index->clip(linked_clip).link.empty()) {
      linked_clip = index->clip(linked_clip).next_same_id;
    }
    if (linked_clip != kNoIndexedClip) {
      const std::span<const std::uint32_t> group = index->link_members(index->clip(linked_clip).link.view());
      std::vector<std::uint32_t> others;
      others.reserve(group.size());
      for (std::uint32_t member : group) {
        if (index->clip(member).id.view() != clip_id) others.push_back(member);
      }
      std::sort(others.begin(), others.end());
      for (std::uint32_t member : others) {
        const IndexedClip& clip = index->clip(member);
        const std::string_view member_track = index->track_id(clip.row).view();
        const std::optional<TrimContext> pc = indexed_trim_context(*index, member_track, clip.id.view());
        if (!pc) continue;
        partners.push_back({*pc, clip.row, sequence.tracks[static_cast<std::size_t>(clip.row)].color});
        bound(*pc, magnet && is_main_track(sequence.tracks, member_track));
      }
    }
  }
  if (lo > hi) return ClipTrimResolution::invalid;

  const SnapResult snap =
      compute_drag_snap(sequence, track_id, clip_id, timeline::saturate_tick(edge + delta), 0, threshold, playhead);
  const std::int64_t d = std::clamp<std::int64_t>(std::int64_t{snap.start} - edge, lo, hi);
  const std::int64_t new_edge = edge + d;
  const bool snapped = snap.snapped && new_edge == snap.start;

  ClipTrimResolution out;
  if (start_edge) {
    out.new_start = timeline::saturate_tick(new_edge);
    out.new_duration = timeline::saturate_tick(end - new_edge);
  } else {
    out.new_start = ctx->start;
    out.new_duration = timeline::saturate_tick(new_edge - ctx->start);
  }
  out.snapped = snapped;
  out.snap_tick = snapped ? snap.snap_tick : 0;
  out.unchanged = out.new_start == ctx->start && out.new_duration == ctx->duration;
  out.valid = true;
  std::vector<GroupGhost> ghosts;
  ghosts.reserve(partners.size());
  for (const Partner& p : partners) {
    GroupGhost ghost{.color = p.color, .row = p.row};
    if (start_edge) {
      ghost.start = timeline::saturate_tick(p.ctx.start + d);
      ghost.duration = timeline::saturate_tick(p.ctx.duration - d);
    } else {
      ghost.start = p.ctx.start;
      ghost.duration = timeline::saturate_tick(p.ctx.duration + d);
    }
    ghosts.push_back(ghost);
  }
  out.ghosts = std::move(ghosts);
  return out;
}

LibraryDropResolution resolve_library_drop(const Sequence& sequence, TrackKind kind, std::int32_t length,
                                           std::int32_t start, std::int32_t target_row, std::int32_t playhead,
                                           std::int32_t threshold, bool magnet) {
  const Track* target = snap_row(sequence, target_row);
  if (target != nullptr && (target->kind != kind || target->locked)) target = nullptr;
  std::int32_t row = target_row;
  const std::int64_t main_row = first_main_row(sequence.tracks);
  if (kind == TrackKind::Video && target == nullptr && main_row >= 0) {
    const Track& main = sequence.tracks[static_cast<std::size_t>(main_row)];
    if (main.clips.empty() && !main.locked) {
      target = &main;
      row = static_cast<std::int32_t>(main_row);
    }
  }
  if (kind == TrackKind::Video && magnet && target != nullptr && row == main_row) {
    const Insertion ins = resolve_insertion(target->clips, std::nullopt, std::max(start, 0));
    return {.track_id = target->id,
            .insert_tick = ins.insert_tick,
            .start = ins.start,
            .snap_tick = 0,
            .track_index = row,
            .snapped = false,
            .insert = true};
  }
  const SnapResult snap = compute_drag_snap(sequence, {}, {}, start, length, threshold, playhead);
  const bool snapped = snap.snapped && snap.start >= 0;
  return {.track_id = target != nullptr ? target->id : Text{},
          .insert_tick = 0,
          .start = std::max(snap.start, 0),
          .snap_tick = snapped ? snap.snap_tick : 0,
          .track_index = row,
          .snapped = snapped,
          .insert = false};
}

TransitionJunctionResolution resolve_transition_junction(const Sequence& sequence, std::int32_t tick, std::int32_t row,
                                                         std::int32_t threshold) {
  const TransitionJunctionResolution none{.row = row};
  if (threshold <= 0) return none;
  const Track* track = snap_row(sequence, row);
  if (track == nullptr || track->locked || !accepts_transition(track->kind)) return none;

  const std::vector<Clip>& clips = track->clips.items();
  // Rows come in start order; only an out-of-order row pays for a sorted copy.
  std::vector<const Clip*> sorted;
  const bool in_order = std::is_sorted(
      clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return clip_row_start(a) < clip_row_start(b); });
  if (!in_order) {
    sorted.reserve(clips.size());
    for (const Clip& clip : clips) sorted.push_back(&clip);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Clip* a, const Clip* b) { return clip_row_start(*a) < clip_row_start(*b); });
  }
  const auto at = [&](std::size_t i) -> const Clip& { return in_order ? clips[i] : *sorted[i]; };

  std::int64_t best = std::int64_t{threshold} + 1;
  const Clip* before = nullptr;
  for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
    const Clip& a = at(i);
    const Clip& b = at(i + 1);
    if (clip_row_end(a) != clip_row_start(b)) continue;
    const std::int64_t distance = snap_abs(clip_row_end(a) - tick);
    if (distance <= threshold && distance < best) {
      best = distance;
      before = &a;
    }
  }
  if (before == nullptr) return none;
  return {.clip_id = before->id, .tick = timeline::saturate_tick(clip_row_end(*before)), .row = row, .found = true};
}

}  // namespace velmora::projection
