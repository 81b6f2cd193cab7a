#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "validate/lookup.hpp"
#include "validate/lower.hpp"
#include "validate/time.hpp"
#include "validate/tools.hpp"
#include "velmora/ai/tools/validate.hpp"

namespace velmora::ai::validation {

namespace {

using commands::EditCommand;

constexpr std::size_t kMaxLinkIds = 64;

Rejection refuse_with(std::string text) { return Rejection(std::move(text)); }

models::TrackKind track_kind_of(wire::WireTrackKind kind) {
  switch (kind) {
    case wire::WireTrackKind::Video: return models::TrackKind::Video;
    case wire::WireTrackKind::Audio: return models::TrackKind::Audio;
    case wire::WireTrackKind::Text: return models::TrackKind::Text;
    case wire::WireTrackKind::Sticker: return models::TrackKind::Sticker;
  }
  return models::TrackKind::Video;
}

models::MarkerColor marker_color_of(wire::timeline::WireMarkerColor color) {
  return static_cast<models::MarkerColor>(color);
}

// Both the move and the duplicate convert the start first, then test its sign.
Checked<core::RationalTime> placed_start(const models::Project& p, double start) {
  auto at = timeline_time(p, "start", start);
  if (!at) return at;
  if (auto ok = require_non_negative("start", start); !ok) return std::unexpected(std::move(ok.error()));
  return at;
}

// A marker time tests its sign before converting.
Checked<core::RationalTime> marker_time(const models::Project& p, double at) {
  if (auto ok = require_non_negative("at", at); !ok) return std::unexpected(std::move(ok.error()));
  return timeline_time(p, "at", at);
}

}  // namespace

Checked<commands::EditCommand> validate(const wire::WireCommand& command, const models::Project& project) {
  return std::visit([&](const auto& record) { return check_tool(record, project); }, command.value);
}

// ---- tracks ----

Lowered check_tool(const wire::AddTrack& r, const models::Project&) {
  std::optional<std::uint64_t> position;
  if (r.index) position = *r.index;
  return EditCommand(EditCommand::AddTrack{track_kind_of(r.kind), r.name, position, false});
}

Lowered check_tool(const wire::timeline::RemoveTrack& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  if ((*track)->main) {
    return std::unexpected(refuse_with(fmt::format(
        "track {} is the main track and cannot be removed; it is the permanent video lane every edit builds on",
        r.track)));
  }
  return EditCommand(EditCommand::RemoveTrack{(*track)->id});
}

Lowered check_tool(const wire::timeline::SetTrackEnabled& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  return EditCommand(EditCommand::SetTrackEnabled{(*track)->id, r.enabled});
}

Lowered check_tool(const wire::timeline::SetTrackMuted& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  return EditCommand(EditCommand::SetTrackMuted{(*track)->id, r.muted});
}

Lowered check_tool(const wire::timeline::SetTrackLocked& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  return EditCommand(EditCommand::SetTrackLocked{(*track)->id, r.locked});
}

// ---- placing clips ----

Lowered check_tool(const wire::AddClip& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  auto media = media_ref(p, r.media);
  if (!media) return std::unexpected(std::move(media.error()));
  if (auto ok = require_media_lane((*track)->kind, r.track); !ok) return std::unexpected(std::move(ok.error()));
  auto placed = media_placement(p, **media, "start", r.source_start, r.source_duration, r.start);
  if (!placed) return std::unexpected(std::move(placed.error()));
  return EditCommand(EditCommand::AddClip{(*track)->id, (*media)->id, placed->source, placed->start});
}

Lowered check_tool(const wire::timeline::RippleInsert& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  auto media = media_ref(p, r.media);
  if (!media) return std::unexpected(std::move(media.error()));
  if (auto ok = require_media_lane((*track)->kind, r.track); !ok) return std::unexpected(std::move(ok.error()));
  auto placed = media_placement(p, **media, "at", r.source_start, r.source_duration, r.at);
  if (!placed) return std::unexpected(std::move(placed.error()));
  return EditCommand(EditCommand::RippleInsert{(*track)->id, (*media)->id, placed->source, placed->start});
}

Lowered check_tool(const wire::AddGenerated& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  models::Generator generator = lower_generator(r.generator, nullptr);
  if (auto ok = require_generator_lane(**track, generator); !ok) return std::unexpected(std::move(ok.error()));
  auto range = timeline_range(p, r.start, r.duration);
  if (!range) return std::unexpected(std::move(range.error()));
  return EditCommand(EditCommand::AddGenerated{(*track)->id, std::move(generator), *range});
}

Lowered check_tool(const wire::SetGenerator& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  const models::Generator* existing = (*clip)->content.generator();
  if (existing == nullptr) {
    return std::unexpected(refuse_with(fmt::format(
        "clip {} is a media clip; set_generator only works on generated clips (text, solid, shape)", r.clip)));
  }
  return EditCommand(EditCommand::SetGenerator{(*clip)->id, lower_generator(r.generator, existing)});
}

Lowered check_tool(const wire::DuplicateClip& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto track = track_ref(p, r.to_track);
  if (!track) return std::unexpected(std::move(track.error()));
  const models::Clip& source = **clip;
  const models::Track& target = **track;
  if (!models::accepts_content(target.kind, source.content)) {
    return std::unexpected(refuse_with(
        fmt::format("clip {} cannot be duplicated onto track {} ({} lane); choose a track compatible with the source "
                    "clip's content",
                    r.clip, r.to_track, lane_name(target.kind))));
  }
  if (target.locked) {
    return std::unexpected(refuse_with(
        fmt::format("destination track {} is locked; unlock it or choose another compatible track", r.to_track)));
  }
  auto start = placed_start(p, r.start);
  if (!start) return std::unexpected(std::move(start.error()));
  const core::TimeRange range{*start, source.timeline.duration};
  auto overlaps = target.has_overlap(range);
  if (!overlaps) return std::unexpected(refuse_with(overlaps.error().message()));
  if (*overlaps) {
    const core::Rational rate = p.timeline.frame_rate;
    const std::int64_t length = source.timeline.duration.value;
    return std::unexpected(refuse_with(fmt::format(
        "track {} has a clip overlapping duplicate of clip {} in the exact destination range {:.3f}s to {:.3f}s; "
        "choose another target track or a start with {:.3f}s of free space — duplicate_clip does not ripple or "
        "search for space",
        r.to_track, r.clip, ticks_to_seconds(start->value, rate),
        ticks_to_seconds(saturating_add(start->value, length), rate), ticks_to_seconds(length, rate))));
  }
  return EditCommand(EditCommand::DuplicateClip{source.id, target.id, *start});
}

Lowered check_tool(const wire::timeline::MoveClip& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto track = track_ref(p, r.to_track);
  if (!track) return std::unexpected(std::move(track.error()));
  if (!models::accepts_content((*track)->kind, (*clip)->content)) {
    return std::unexpected(refuse_with(
        fmt::format("clip {} cannot live on track {} ({} lane)", r.clip, r.to_track, lane_name((*track)->kind))));
  }
  auto start = placed_start(p, r.start);
  if (!start) return std::unexpected(std::move(start.error()));
  return EditCommand(EditCommand::MoveClip{(*clip)->id, (*track)->id, *start});
}

Lowered check_tool(const wire::timeline::SplitClip& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto at = timeline_time(p, "at", r.at);
  if (!at) return std::unexpected(std::move(at.error()));
  const std::int64_t start = (*clip)->timeline.start.value;
  const std::int64_t end = saturating_add(start, (*clip)->timeline.duration.value);
  if (!(start < at->value && at->value < end)) {
    const core::Rational rate = p.timeline.frame_rate;
    return std::unexpected(
        refuse_with(fmt::format("split position {:.3f}s is not strictly inside clip {} ({:.3f}s to {:.3f}s)", r.at,
                                r.clip, ticks_to_seconds(start, rate), ticks_to_seconds(end, rate))));
  }
  return EditCommand(EditCommand::SplitClip{(*clip)->id, *at});
}

Lowered check_tool(const wire::timeline::TrimClip& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto range = timeline_range(p, r.start, r.duration);
  if (!range) return std::unexpected(std::move(range.error()));
  return EditCommand(EditCommand::TrimClip{(*clip)->id, *range});
}

Lowered check_tool(const wire::timeline::RemoveClip& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  return EditCommand(EditCommand::RemoveClip{(*clip)->id});
}

Lowered check_tool(const wire::timeline::RippleDelete& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  return EditCommand(EditCommand::RippleDelete{(*clip)->id});
}

Lowered check_tool(const wire::timeline::ShiftClips& r, const models::Project& p) {
  auto track = track_ref(p, r.track);
  if (!track) return std::unexpected(std::move(track.error()));
  if (auto ok = require_non_negative("from", r.from); !ok) return std::unexpected(std::move(ok.error()));
  auto from = timeline_time(p, "from", r.from);
  if (!from) return std::unexpected(std::move(from.error()));
  auto delta = timeline_time(p, "delta", r.delta);
  if (!delta) return std::unexpected(std::move(delta.error()));
  if (delta->value == 0) {
    return std::unexpected(refuse_with(
        fmt::format("delta of {:+.4f}s rounds to zero frames at the timeline rate; nothing would move", r.delta)));
  }
  return EditCommand(EditCommand::ShiftClips{(*track)->id, *from, *delta});
}

// ---- links ----

Lowered check_tool(const wire::timeline::LinkClips& r, const models::Project& p) {
  if (r.clips.size() < 2) return std::unexpected(refuse_with("link_clips needs at least two clip ids"));
  if (r.clips.size() > kMaxLinkIds) {
    return std::unexpected(
        refuse_with(fmt::format("link_clips accepts at most {} clip ids (got {})", kMaxLinkIds, r.clips.size())));
  }
  std::vector<models::ClipId> ids;
  ids.reserve(r.clips.size());
  for (const std::uint64_t id : r.clips) {
    auto clip = clip_ref(p, id);
    if (!clip) return std::unexpected(std::move(clip.error()));
    ids.push_back((*clip)->id);
  }
  return EditCommand(EditCommand::LinkClips{std::move(ids)});
}

Lowered check_tool(const wire::timeline::UnlinkClips& r, const models::Project& p) {
  if (r.clips.empty()) return std::unexpected(refuse_with("unlink_clips needs at least one clip id"));
  if (r.clips.size() > kMaxLinkIds) {
    return std::unexpected(
        refuse_with(fmt::format("unlink_clips accepts at most {} clip ids (got {})", kMaxLinkIds, r.clips.size())));
  }
  std::unordered_set<std::uint64_t> seen;
  for (const std::uint64_t id : r.clips) {
    if (!seen.insert(id).second) {
      return std::unexpected(
          refuse_with(fmt::format("unlink_clips contains duplicate clip id {}; list each clip once", id)));
    }
  }
  std::vector<models::ClipId> ids;
  ids.reserve(r.clips.size());
  bool any_linked = false;
  for (const std::uint64_t id : r.clips) {
    auto clip = clip_ref(p, id);
    if (!clip) return std::unexpected(std::move(clip.error()));
    any_linked = any_linked || (*clip)->link.has_value();
    ids.push_back((*clip)->id);
  }
  if (!any_linked) {
    return std::unexpected(
        refuse_with("unlink_clips found no linked clips; all referenced clips are already unlinked"));
  }
  return EditCommand(EditCommand::UnlinkClips{std::move(ids)});
}

// ---- markers and canvas ----

Lowered check_tool(const wire::timeline::AddMarker& r, const models::Project& p) {
  auto at = marker_time(p, r.at);
  if (!at) return std::unexpected(std::move(at.error()));
  std::optional<models::MarkerColor> color;
  if (r.color) color = marker_color_of(*r.color);
  return EditCommand(EditCommand::AddMarker{*at, r.name.value_or(std::string()), color});
}

Lowered check_tool(const wire::timeline::RemoveMarker& r, const models::Project& p) {
  auto marker = marker_ref(p, r.marker);
  if (!marker) return std::unexpected(std::move(marker.error()));
  return EditCommand(EditCommand::RemoveMarker{(*marker)->id});
}

Lowered check_tool(const wire::timeline::SetMarker& r, const models::Project& p) {
  auto marker = marker_ref(p, r.marker);
  if (!marker) return std::unexpected(std::move(marker.error()));
  const models::Marker& current = **marker;
  core::RationalTime at = current.tick;
  if (r.at) {
    auto moved = marker_time(p, *r.at);
    if (!moved) return std::unexpected(std::move(moved.error()));
    at = *moved;
  }
  return EditCommand(EditCommand::SetMarker{current.id, at, r.name.value_or(current.name),
                                            r.color ? marker_color_of(*r.color) : current.color});
}

Lowered check_tool(const wire::timeline::SetCanvas& r, const models::Project& p) {
  const models::CanvasSettings& canvas = p.timeline.canvas;
  return EditCommand(EditCommand::SetCanvas{r.aspect ? static_cast<models::CanvasAspect>(*r.aspect) : canvas.aspect,
                                            r.background.value_or(canvas.background)});
}

}  // namespace velmora::ai::validation
