// Moving and trimming clips, generated content and track flags.

#include <algorithm>
#include <cmath>

#include "worker/handlers.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
using commands::EditCommand;
using commands::EditOutcome;
using models::ClipId;
using models::TrackId;
constexpr std::string_view kOps = kTimelineOpsTarget;

// Everything a move needs of the clip before the first change.
struct MoveSource {
  TrackId track;
  models::TrackKind kind = models::TrackKind::Video;
  std::int64_t start = 0;
  std::int64_t duration = 0;
};

bool plain_move(engine::Engine& engine, ClipId clip, const MoveSource& from, const std::string& track_text,
                std::int64_t row, std::int64_t start, bool closes_main) {
  const std::int64_t at = std::max<std::int64_t>(start, 0);
  UndoGroup group(engine);
  TrackId target;
  if (auto parsed = parse_typed_id<TrackId>(track_text)) {
    target = *parsed;
  } else {
    auto created = create_track(engine, from.kind, row);
    if (!created) {
      core::log::error(kOps,
                       fmt::format("move failed creating {} track: {}", models::debug_name(from.kind), created.error()),
                       {{"clip_id", clip}});
      group.rollback();
      return false;
    }
    target = *created;
  }
  auto moved = engine.apply(EditCommand::MoveClip{clip, target, timeline_time(engine, at)});
  if (!moved) {
    return group.rollback_logged(kOps, fmt::format("move clip failed: {}", moved.error()),
                                 {{"clip_id", clip}, {"to_track", target}, {"start_tick", start}});
  }
  if (edit_outcome<EditOutcome::Updated>(*moved) == nullptr) {
    return group.rollback_logged(kOps, fmt::format("unexpected move-clip outcome: {}", outcome_debug(*moved)),
                                 {{"clip_id", clip}});
  }
  if (target != from.track) {
    if (closes_main) {
      auto closed = apply_edit(engine, EditCommand::ShiftClips{from.track, timeline_time(engine, from.start),
                                                               timeline_time(engine, -from.duration)});
      if (!closed) {
        return group.rollback_logged(kOps, fmt::format("move failed closing main-lane gap: {}", closed.error()),
                                     {{"clip_id", clip}});
      }
    }
    remove_track_if_empty(engine, from.track);
  }
  group.commit();
  core::log::info(kOps, "moved clip", {{"clip_id", clip}, {"to_track", target}, {"start_tick", start}});
  return true;
}

// Opens a hole of the clip's length at the new start and drops the clip in;
// inside its own lane the clip is first parked past the end so the hole it
// leaves can be closed.
std::expected<void, std::string> insert_move_steps(engine::Engine& engine, ClipId clip, const MoveSource& from,
                                                   TrackId target, std::int64_t at) {
  const models::Timeline& timeline = engine.project().timeline;
  if (timeline.clip(clip) == nullptr) return std::unexpected(std::string("clip not on the timeline"));
  auto time = [&](std::int64_t ticks) { return timeline_time(engine, ticks); };
  if (target == from.track) {
    const models::Track* lane = timeline.track(target);
    if (lane == nullptr) return std::unexpected(std::string("main lane missing"));
    const std::int64_t end = lane->content_end();
    if (auto r = apply_edit(engine, EditCommand::MoveClip{clip, target, time(end)}); !r) return r;
    if (auto r = apply_edit(engine, EditCommand::ShiftClips{target, time(from.start), time(-from.duration)}); !r)
      return r;
    if (auto r = apply_edit(engine, EditCommand::ShiftClips{target, time(at), time(from.duration)}); !r) return r;
    return apply_edit(engine, EditCommand::MoveClip{clip, target, time(at)});
  }
  if (auto r = apply_edit(engine, EditCommand::ShiftClips{target, time(at), time(from.duration)}); !r) return r;
  if (auto r = apply_edit(engine, EditCommand::MoveClip{clip, target, time(at)}); !r) return r;
  remove_track_if_empty(engine, from.track);
  return {};
}

bool insert_move(engine::Engine& engine, ClipId clip, const MoveSource& from, const std::string& track_text,
                 std::int64_t start) {
  auto target = parse_typed_id<TrackId>(track_text);
  if (!target) {
    core::log::error(kOps, "insert-move ignored: unparsable track id", {{"clip_id", clip}, {"track", track_text}});
    return false;
  }
  UndoGroup group(engine);
  auto done = insert_move_steps(engine, clip, from, *target, std::max<std::int64_t>(start, 0));
  if (!done) {
    core::log::error(kOps, fmt::format("insert move failed: {}", done.error()),
                     {{"clip_id", clip}, {"to_track", *target}, {"start_tick", start}});
    group.rollback();
    return true;
  }
  group.commit();
  core::log::info(kOps, "ripple-inserted moved clip",
                  {{"clip_id", clip}, {"to_track", *target}, {"start_tick", start}});
  return true;
}

// One clip of a trim: where it should start and how long it should be.
struct TrimItem {
  ClipId clip;
  std::int64_t start = 0;
  std::int64_t duration = 1;
};

std::expected<void, std::string> trim_steps(engine::Engine& engine, const TrimItem& item, bool ripple) {
  auto range = [&](std::int64_t start, std::int64_t duration) {
    return core::TimeRange{timeline_time(engine, start), timeline_time(engine, duration)};
  };
  auto trim = [&](std::int64_t start) {
    return apply_edit(engine, EditCommand::TrimClip{item.clip, range(start, item.duration)});
  };
  if (!ripple) return trim(item.start);
  const models::Timeline& timeline = engine.project().timeline;
  const models::Clip* clip = timeline.clip(item.clip);
  if (clip == nullptr) return std::unexpected(std::string("clip is not on the timeline"));
  const auto track = timeline.track_of(item.clip);
  if (!track) return std::unexpected(std::string("clip has no track"));
  const std::int64_t old_start = clip->timeline.start.value;
  const std::int64_t old_duration = clip->timeline.duration.value;
  const std::int64_t grow = item.duration - old_duration;
  auto shift = [&](std::int64_t from, std::int64_t delta) {
    return apply_edit(engine,
                      EditCommand::ShiftClips{*track, timeline_time(engine, from), timeline_time(engine, delta)});
  };
  // A shift that goes the trim's way runs first when the clip grows and
  // last when it shrinks, so no two clips overlap in between.
  if (item.start == old_start) {
    const std::int64_t old_end = old_start + old_duration;
    if (grow > 0) {
      if (auto r = shift(old_end, grow); !r) return r;
      return trim(item.start);
    }
    if (auto r = trim(item.start); !r) return r;
    if (grow < 0) return shift(old_end, grow);
    return {};
  }
  if (grow > 0) {
    if (auto r = shift(old_start, grow); !r) return r;
    return trim(old_start);
  }
  if (auto r = trim(item.start); !r) return r;
  return shift(item.start, old_start - item.start);
}

}  // namespace

bool move_clip(engine::Engine& engine, const std::string& clip_text, const std::string& track_text, std::int64_t row,
               std::int64_t start, bool insert, bool magnet) {
  auto clip = read_id<ClipId>(clip_text, "move", kOps);
  if (!clip) return false;
  const models::Timeline& timeline = engine.project().timeline;
  const auto source = timeline.track_of(*clip);
  const models::Track* track = source ? timeline.track(*source) : nullptr;
  const models::Clip* found = timeline.clip(*clip);
  if (track == nullptr || found == nullptr) {
    core::log::error(kOps, "move ignored: clip not on the timeline", {{"clip_id", *clip}});
    return false;
  }
  const MoveSource from{*source, track->kind, found->timeline.start.value, found->timeline.duration.value};
  if (insert) {
    return insert_move(engine, *clip, from, track_text, start);
  } else {
    const bool closes_main = magnet && timeline.main_track() == source;
    return plain_move(engine, *clip, from, track_text, row, start, closes_main);
  }
}

bool trim_clip(engine::Engine& engine, const std::string& clip_text, std::int64_t start, std::int64_t duration,
               bool linkage, bool magnet) {
  auto clip = read_id<ClipId>(clip_text, "trim", kOps);
  if (!clip) return false;
  const models::Project& project = engine.project();
  const models::Clip* found = project.clip(*clip);
  if (found == nullptr) {
    core::log::error(kOps, "trim ignored: clip not on the timeline", {{"clip_id", *clip}});
    return false;
  }
  const std::int64_t new_start = std::max<std::int64_t>(start, 0);
  const std::int64_t new_duration = std::max<std::int64_t>(duration, 1);
  const std::int64_t moved = new_start - found->timeline.start.value;
  const std::int64_t grown = new_duration - found->timeline.duration.value;
  std::vector<TrimItem> items{{*clip, new_start, new_duration}};
  if (linkage) {
    for (ClipId member : link_group_ids(engine, *clip)) {
      const models::Clip* linked = project.clip(member);
      if (member == *clip || linked == nullptr) continue;
      items.push_back({member, saturating_add(linked->timeline.start.value, moved),
                       std::max<std::int64_t>(saturating_add(linked->timeline.duration.value, grown), 1)});
    }
  }
  const models::Timeline& timeline = project.timeline;
  const auto main = timeline.main_track();
  const bool ripple = magnet && main && std::any_of(items.begin(), items.end(), [&](const TrimItem& item) {
                        return timeline.track_of(item.clip) == main;
                      });
  UndoGroup group(engine);
  for (const TrimItem& item : items) {
    auto done = trim_steps(engine, item, ripple);
    if (!done) {
      group.rollback();
      core::log::error(kOps, fmt::format("trim clip failed: clip {}: {}", item.clip, done.error()),
                       {{"clip_id", *clip}});
      return true;
    }
  }
  group.commit();
  core::log::info(kOps, "trimmed clip",
                  {{"clip_id", *clip},
                   {"start_tick", start},
                   {"duration_ticks", duration},
                   {"linkage", linkage},
                   {"ripple", ripple}});
  return true;
}

bool set_generator(engine::Engine& engine, const std::string& clip_text, models::Generator generator) {
  // A live preview of the content ends with the commit, whatever follows.
  engine.set_generator_override(std::nullopt);
  auto clip = read_id<ClipId>(clip_text, "set-generator", kOps);
  if (!clip) return false;
  auto applied = engine.apply(EditCommand::SetGenerator{*clip, std::move(generator)});
  if (!applied) {
    core::log::error(kOps, fmt::format("set generator failed: {}", applied.error()), {{"clip_id", *clip}});
    return false;
  }
  core::log::info(kOps, "updated generated clip content", {{"clip_id", *clip}});
  return true;
}

std::optional<models::Generator> shape_size_from_engine(engine::Engine& engine, const std::string& clip_text,
                                                        float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  auto clip = parse_typed_id<ClipId>(clip_text);
  if (!clip) return std::nullopt;
  const models::Clip* found = engine.project().timeline.clip(*clip);
  const models::Generator* generator = found != nullptr ? found->content.generator() : nullptr;
  const auto* shape = generator != nullptr ? generator->get_if<models::Generator::Shape>() : nullptr;
  if (shape == nullptr) return std::nullopt;
  models::Generator::Shape sized = *shape;
  sized.width = models::Param<float>::constant(std::max(width, 1.0F));
  sized.height = models::Param<float>::constant(std::max(height, 1.0F));
  return models::Generator(std::move(sized));
}

bool set_track_flag(engine::Engine& engine, const std::string& track_text, std::uint8_t kind, bool value) {
  auto track = read_id<TrackId>(track_text, "set-track-flag", kOps);
  if (!track) return false;
  std::optional<EditCommand> command;
  switch (kind) {
    case 0: command = EditCommand::SetTrackEnabled{*track, value}; break;
    case 1: command = EditCommand::SetTrackMuted{*track, value}; break;
    case 2: command = EditCommand::SetTrackLocked{*track, value}; break;
    case 3: command = EditCommand::SetTrackDuckSource{*track, value}; break;
    default: break;
  }
  if (!command) {
    // The UI only sends the four kinds; anything else is a wiring fault.
    core::log::error(kOps, "set-track-flag ignored: unknown flag kind", {{"track_id", *track}, {"kind", kind}});
    return false;
  }
  auto applied = engine.apply(std::move(*command));
  if (!applied) {
    core::log::error(kOps, fmt::format("set track flag failed: {}", applied.error()), {{"track_id", *track}});
    return false;
  }
  if (edit_outcome<EditOutcome::UpdatedTrack>(*applied) == nullptr) {
    core::log::error(kOps, fmt::format("unexpected set-track-flag outcome: {}", outcome_debug(*applied)),
                     {{"track_id", *track}});
    return false;
  }
  core::log::info(kOps, "set track flag", {{"track_id", *track}, {"value", value}});
  return true;
}

void register_timeline_ops(EditHandlers& handlers) {
  on_request<msg::MoveClip>(handlers, [](WorkerState& s, msg::MoveClip& m) {
    move_clip_and_publish(s.engine, m.clip, m.track, m.row, m.start, m.flag, s.magnet, s.ui);
  });
  on_request<msg::TrimClip>(handlers, [](WorkerState& s, msg::TrimClip& m) {
    trim_clip_and_publish(s.engine, m.clip, m.start, m.duration, s.linkage, s.magnet, s.ui);
  });
  on_request<msg::SetGenerator>(handlers, [](WorkerState& s, msg::SetGenerator& m) {
    set_generator_and_publish(s.engine, s.ui, m.clip, std::move(m.generator));
  });
  on_request<msg::SetTrackFlag>(handlers, [](WorkerState& s, msg::SetTrackFlag& m) {
    set_track_flag_and_publish(s.engine, m.track, m.flag, m.value, s.ui);
  });
  handlers.set_generator_and_publish = [](engine::Engine& engine, UiSink& ui, const std::string& clip,
                                          models::Generator generator) {
    set_generator_and_publish(engine, ui, clip, std::move(generator));
  };
  handlers.shape_size_from_engine = [](engine::Engine& engine, const std::string& clip, float width, float height) {
    return shape_size_from_engine(engine, clip, width, height);
  };
}

}  // namespace velmora::worker
