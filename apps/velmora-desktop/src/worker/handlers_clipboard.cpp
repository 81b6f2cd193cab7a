#include "worker/handlers_clipboard.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
using commands::EditCommand;
using models::ClipId;
using models::TrackId;
constexpr std::string_view kBoard = kClipboardTarget;

// A track's clips as sorted starts with the running largest end, so whether a
// span meets a clip, and the furthest end among those it meets, is one
// binary search.
struct BoardLane {
  std::vector<std::int64_t> starts;
  std::vector<std::int64_t> max_end;  // largest end among clips [0, i]

  explicit BoardLane(const models::Track* track) {
    if (track == nullptr) return;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    spans.reserve(track->clips.size());
    for (const auto& [id, clip] : track->clips) {
      spans.emplace_back(clip.timeline.start.value, clip.timeline.start.value + clip.timeline.duration.value);
    }
    std::sort(spans.begin(), spans.end());
    starts.reserve(spans.size());
    max_end.reserve(spans.size());
    std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
    for (const auto& [start, end] : spans) {
      furthest = std::max(furthest, end);
      starts.push_back(start);
      max_end.push_back(furthest);
    }
  }

  // The furthest end among clips meeting [from, to), when any does.
  [[nodiscard]] std::optional<std::int64_t> blocked_until(std::int64_t from, std::int64_t to) const {
    const auto before = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), to) - starts.begin());
    if (before == 0) return std::nullopt;
    const std::int64_t end = max_end[before - 1];
    if (end > from) return end;
    return std::nullopt;
  }
};

// A selection with every clip once: ids by value, unreadable texts as sent.
std::vector<std::string> board_unique_texts(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  std::unordered_set<std::uint64_t> ids;
  std::unordered_set<std::string> raw;
  for (const std::string& text : texts) {
    const auto id = parse_id(text);
    const bool first = id ? ids.insert(*id).second : raw.insert(text).second;
    if (first) out.push_back(text);
  }
  return out;
}

// The start nearest to `at` among the track's clips (the earlier on a tie),
// or its content end when strictly nearer; 0 on an empty track.
std::int64_t board_insertion_point(const models::Track& track, std::int64_t at) {
  // Ticks here are never negative, so the difference cannot overflow.
  auto distance = [at](std::int64_t tick) { return tick < at ? at - tick : tick - at; };
  std::optional<std::int64_t> best;
  std::int64_t end = 0;
  for (const models::Clip* clip : track.clips_ordered()) {
    const std::int64_t start = clip->timeline.start.value;
    if (!best || distance(start) < distance(*best)) best = start;
    end = std::max(end, saturating_add(start, clip->timeline.duration.value));
  }
  if (!best) return 0;
  return distance(end) < distance(*best) ? end : *best;
}

// Inside the paste's group: opens room at the nearest clip boundary of the
// main track and adds the clip there.
bool ripple_paste(engine::Engine& engine, UndoGroup& group, const ClipboardClip& clip, TrackId main,
                  std::int64_t tick) {
  const models::Track* track = engine.project().timeline.track(main);
  const std::int64_t at = track != nullptr ? board_insertion_point(*track, std::max<std::int64_t>(tick, 0)) : 0;
  const std::int64_t length = std::max<std::int64_t>(clip.duration, 1);
  std::expected<ClipId, std::string> added = std::unexpected(std::string());
  auto shifted =
      apply_edit(engine, EditCommand::ShiftClips{main, timeline_time(engine, at), timeline_time(engine, length)});
  if (shifted) {
    added = add_clip_content(engine, main, clip.content, clip.duration, at);
  } else {
    added = std::unexpected(shifted.error());
  }
  if (added) {
    group.commit();
    core::log::info(kBoard, "ripple-pasted clip", {{"clip_id", *added}, {"track", main}, {"start_tick", at}});
  } else {
    core::log::error(kBoard, fmt::format("paste failed: {}", added.error()), {{"track", main}, {"start_tick", at}});
    group.rollback();
  }
  return true;
}

bool duplicate_one(engine::Engine& engine, const std::string& text, bool magnet) {
  auto clip = read_id<ClipId>(text, "duplicate", kBoard);
  if (!clip) return false;
  const models::Timeline& timeline = engine.project().timeline;
  const auto track = timeline.track_of(*clip);
  const models::Track* lane = track ? timeline.track(*track) : nullptr;
  const models::Clip* source = timeline.clip(*clip);
  if (lane == nullptr || source == nullptr) {
    core::log::error(kBoard, "duplicate ignored: clip not on the timeline", {{"clip_id", *clip}});
    return false;
  }
  const models::ClipSource content = source->content;
  const std::int64_t end = source->timeline.start.value + source->timeline.duration.value;
  const std::int64_t length = std::max<std::int64_t>(source->timeline.duration.value, 1);
  if (magnet && timeline.main_track() == track) {
    UndoGroup group(engine);
    std::expected<ClipId, std::string> copy = std::unexpected(std::string());
    if (auto shifted = apply_edit(
            engine, EditCommand::ShiftClips{*track, timeline_time(engine, end), timeline_time(engine, length)})) {
      copy = add_clip_content(engine, *track, content, length, end);
    } else {
      copy = std::unexpected(shifted.error());
    }
    if (copy) {
      group.commit();
      core::log::info(kBoard, "ripple-duplicated clip",
                      {{"clip_id", *clip}, {"copy_id", *copy}, {"track", *track}, {"start_tick", end}});
    } else {
      core::log::error(kBoard, fmt::format("duplicate failed: {}", copy.error()),
                       {{"clip_id", *clip}, {"start_tick", end}});
      group.rollback();
    }
    return true;
  }
  const std::int64_t at = first_fit_start(*lane, end, length);
  auto copy = add_clip_content(engine, *track, content, length, at);
  if (!copy) {
    core::log::error(kBoard, fmt::format("duplicate failed: {}", copy.error()),
                     {{"clip_id", *clip}, {"start_tick", at}});
    return false;
  }
  core::log::info(kBoard, "duplicated clip",
                  {{"clip_id", *clip}, {"copy_id", *copy}, {"track", *track}, {"start_tick", at}});
  return true;
}

// One move of a group, read and checked.
struct GroupStep {
  ClipId clip;
  TrackId target;
  TrackId source;
  std::int64_t start = 0;
};

std::optional<std::vector<GroupStep>> read_group(const engine::Engine& engine, const std::vector<GroupMove>& moves) {
  const models::Timeline& timeline = engine.project().timeline;
  std::vector<GroupStep> steps;
  std::unordered_set<ClipId> seen;
  for (const GroupMove& move : moves) {
    auto clip = read_id<ClipId>(move.clip, "group move", kBoard);
    if (!clip) return std::nullopt;
    auto target = read_id<TrackId>(move.track, "group move", kBoard);
    if (!target) return std::nullopt;
    const auto source = timeline.track_of(*clip);
    if (!source) {
      core::log::error(kBoard, "group move ignored: clip not on the timeline", {{"clip_id", *clip}});
      return std::nullopt;
    }
    // A clip listed twice would park twice and land on itself: the first wins.
    if (!seen.insert(*clip).second) continue;
    steps.push_back({*clip, *target, *source, std::max<std::int64_t>(move.start, 0)});
  }
  return steps;
}

}  // namespace

std::optional<std::pair<std::int64_t, ClipboardBlock>> snapshot_block(const engine::Engine& engine,
                                                                      const std::vector<std::string>& clips) {
  const models::Timeline& timeline = engine.project().timeline;
  ClipboardBlock block;
  std::unordered_set<ClipId> seen;
  for (const std::string& text : clips) {
    auto id = parse_typed_id<ClipId>(text);
    if (!id || !seen.insert(*id).second) continue;
    const auto track_id = timeline.track_of(*id);
    const models::Track* track = track_id ? timeline.track(*track_id) : nullptr;
    const models::Clip* clip = engine.project().clip(*id);
    if (track == nullptr || clip == nullptr) continue;
    block.clips.push_back(ClipboardClip{clip->link, clip->content, track->id, clip->timeline.duration.value,
                                        clip->timeline.start.value, track->kind});
  }
  if (block.clips.empty()) return std::nullopt;
  std::stable_sort(block.clips.begin(), block.clips.end(),
                   [](const ClipboardClip& a, const ClipboardClip& b) { return a.offset < b.offset; });
  const std::int64_t origin = block.clips.front().offset;
  for (ClipboardClip& clip : block.clips) clip.offset -= origin;
  return std::pair{origin, std::move(block)};
}

std::int64_t block_fit_dx(const std::vector<PlacementItem>& items, const models::Timeline& timeline) {
  // Each destination track is indexed once, however many items land on it.
  std::unordered_map<TrackId, BoardLane> lanes;
  for (const PlacementItem& item : items) {
    if (!lanes.contains(item.track)) lanes.emplace(item.track, BoardLane(timeline.track(item.track)));
  }
  // From 0, jump past whatever blocks an item; every jump lands on a clip end
  // minus an item's start, and everything skipped was blocked by that clip,
  // so the first shift that fits everything is the smallest such candidate.
  std::int64_t dx = 0;
  for (bool moved = true; moved;) {
    moved = false;
    for (const PlacementItem& item : items) {
      const std::int64_t length = std::max<std::int64_t>(item.clip != nullptr ? item.clip->duration : 1, 1);
      const std::int64_t from = saturating_add(item.start, dx);
      if (auto end = lanes.at(item.track).blocked_until(from, saturating_add(from, length))) {
        dx = *end - item.start;
        moved = true;
      }
    }
  }
  return dx;
}

std::expected<void, std::string> place_block(engine::Engine& engine, const std::vector<PlacementItem>& items) {
  const std::int64_t dx = block_fit_dx(items, engine.project().timeline);
  std::vector<ClipId> added;
  added.reserve(items.size());
  for (const PlacementItem& item : items) {
    auto clip =
        add_clip_content(engine, item.track, item.clip->content, item.clip->duration, saturating_add(item.start, dx));
    if (!clip) return std::unexpected(std::move(clip.error()));
    added.push_back(*clip);
  }
  // Copies of clips that shared a link group share a new one, groups in the
  // order they first appear; a lone copy stays unlinked.
  std::vector<models::LinkId> order;
  std::unordered_map<models::LinkId, std::vector<ClipId>> groups;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& link = items[i].clip->link;
    if (!link) continue;
    auto& members = groups[*link];
    if (members.empty()) order.push_back(*link);
    members.push_back(added[i]);
  }
  for (const models::LinkId& link : order) {
    auto& members = groups[link];
    if (members.size() < 2) continue;
    if (auto linked = apply_edit(engine, EditCommand::LinkClips{std::move(members)}); !linked) return linked;
  }
  return {};
}

bool paste(engine::Engine& engine, const ClipboardBlock& block, std::int64_t tick, bool magnet) {
  if (block.clips.empty()) return false;
  UndoGroup group(engine);
  std::unordered_map<TrackId, TrackId> destinations;
  for (const ClipboardClip& clip : block.clips) {
    if (destinations.contains(clip.track)) continue;
    if (engine.project().timeline.track(clip.track) != nullptr) {
      destinations.emplace(clip.track, clip.track);
      continue;
    }
    auto created = create_track(engine, clip.track_kind, 0);
    if (!created) {
      core::log::error(kBoard, fmt::format("paste failed creating {} track: {}", models::debug_name(clip.track_kind),
                                           created.error()));
      group.rollback();
      return false;
    }
    destinations.emplace(clip.track, *created);
  }
  const auto main = engine.project().timeline.main_track();
  if (block.clips.size() == 1 && magnet && main && destinations.at(block.clips.front().track) == *main) {
    return ripple_paste(engine, group, block.clips.front(), *main, tick);
    return false;
  }
  std::vector<PlacementItem> items;
  items.reserve(block.clips.size());
  const std::int64_t base = std::max<std::int64_t>(tick, 0);
  for (const ClipboardClip& clip : block.clips) {
    items.push_back({destinations.at(clip.track), saturating_add(clip.offset, base), &clip});
  }
  if (auto placed = place_block(engine, items); !placed) {
    core::log::error(kBoard, fmt::format("paste failed: {}", placed.error()), {{"tick", tick}});
    group.rollback();
  } else {
    group.commit();
    core::log::info(kBoard, "pasted clipboard block", {{"count", block.clips.size()}, {"tick", tick}});
  }
  return true;
}

bool duplicate_clips(engine::Engine& engine, const std::vector<std::string>& clips, bool magnet) {
  const std::vector<std::string> selection = board_unique_texts(clips);
  if (selection.size() == 1) {
    return duplicate_one(engine, selection.front(), magnet);
  }
  auto snapshot = snapshot_block(engine, selection);
  if (!snapshot) {
    core::log::info(kBoard, "duplicate ignored: no valid clips in selection");
    return false;
  }
  const auto& [origin, block] = *snapshot;
  std::int64_t span = 0;
  for (const ClipboardClip& clip : block.clips) {
    span = std::max(span, clip.offset + std::max<std::int64_t>(clip.duration, 1));
  }
  std::vector<PlacementItem> items;
  items.reserve(block.clips.size());
  for (const ClipboardClip& clip : block.clips) items.push_back({clip.track, origin + span + clip.offset, &clip});
  UndoGroup group(engine);
  if (auto placed = place_block(engine, items); !placed) {
    core::log::error(kBoard, fmt::format("duplicate failed: {}", placed.error()));
    group.rollback();
  } else {
    group.commit();
    core::log::info(kBoard, "duplicated clip block", {{"count", block.clips.size()}});
  }
  return true;
}

bool move_group(engine::Engine& engine, const std::vector<GroupMove>& moves) {
  if (moves.empty()) return false;
  auto steps = read_group(engine, moves);
  if (!steps) return false;
  std::int64_t park = 0;
  for (const models::Track& track : engine.project().timeline.tracks_ordered()) {
    park = std::max(park, track.content_end());
  }
  UndoGroup group(engine);
  // Parked end to end behind all content first, no clip of the group is in
  // the way of another's landing, whatever the order of the moves.
  for (const GroupStep& step : *steps) {
    const models::Clip* clip = engine.project().timeline.clip(step.clip);
    const std::int64_t length = clip != nullptr ? clip->timeline.duration.value : 1;
    auto parked = apply_edit(engine, EditCommand::MoveClip{step.clip, step.target, timeline_time(engine, park)});
    if (!parked) {
      return group.rollback_logged(kBoard, fmt::format("group move failed parking: {}", parked.error()),
                                   {{"clip_id", step.clip}, {"to_track", step.target}});
    }
    park += length;
  }
  for (const GroupStep& step : *steps) {
    auto landed = apply_edit(engine, EditCommand::MoveClip{step.clip, step.target, timeline_time(engine, step.start)});
    if (!landed) {
      return group.rollback_logged(kBoard, fmt::format("group move failed landing: {}", landed.error()),
                                   {{"clip_id", step.clip}, {"to_track", step.target}, {"start_tick", step.start}});
    }
  }
  std::vector<TrackId> sources;
  sources.reserve(steps->size());
  for (const GroupStep& step : *steps) sources.push_back(step.source);
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  for (TrackId source : sources) remove_track_if_empty(engine, source);
  group.commit();
  core::log::info(kBoard, "moved clip group", {{"count", steps->size()}});
  return true;
}

void register_clipboard(EditHandlers& handlers) {
  handlers.snapshot_block = [](engine::Engine& engine,
                               const std::vector<std::string>& clips) -> std::optional<ClipboardSnapshot> {
    auto snapshot = snapshot_block(engine, clips);
    if (!snapshot) return std::nullopt;
    const std::size_t count = snapshot->second.clips.size();
    return ClipboardSnapshot{std::make_shared<const ClipboardBlock>(std::move(snapshot->second)), count};
  };
  handlers.paste_and_publish = [](engine::Engine& engine, UiSink& ui, const ClipboardBlock& block, std::int64_t tick,
                                  bool magnet) { paste_and_publish(engine, ui, block, tick, magnet); };
  on_request<msg::DuplicateClips>(handlers, [](WorkerState& s, msg::DuplicateClips& m) {
    duplicate_clips_and_publish(s.engine, m.clips, s.magnet, s.ui);
  });
  on_request<msg::MoveGroup>(
      handlers, [](WorkerState& s, msg::MoveGroup& m) { move_group_and_publish(s.engine, m.moves, s.ui); });
}

}  // namespace velmora::worker
