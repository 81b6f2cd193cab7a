#include "worker/handlers_frame.hpp"

#include <algorithm>
#include <limits>

#include "velmora/core/overloaded.hpp"
#include "worker/import_drop.hpp"

namespace velmora::worker {

using commands::EditCommand;
using commands::EditOutcome;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

core::RationalTime timeline_time(const engine::Engine& engine, std::int64_t ticks) {
  return core::RationalTime{ticks, engine.project().timeline.frame_rate};
}

std::string_view track_abbreviation(models::TrackKind kind) {
  switch (kind) {
    case models::TrackKind::Video: return "V";
    case models::TrackKind::Audio: return "A";
    case models::TrackKind::Text: return "T";
    case models::TrackKind::Sticker: return "ST";
    case models::TrackKind::Effect: return "FX";
    case models::TrackKind::Filter: return "F";
    case models::TrackKind::Adjustment: return "ADJ";
  }
  return "V";
}

std::string new_track_name(const models::Timeline& timeline, models::TrackKind kind) {
  std::size_t same = 0;
  for (const auto& [id, track] : timeline.tracks) {
    if (track.kind == kind) ++same;
  }
  return fmt::format("{}{}", track_abbreviation(kind), same + 1);
}

std::uint64_t track_position_for_row(std::size_t count, std::int64_t row) {
  const auto n = static_cast<std::int64_t>(std::min<std::size_t>(count, std::numeric_limits<std::int64_t>::max()));
  // n - row without overflow for rows near the i64 limits.
  std::int64_t position = 0;
  if (row <= 0) {
    position = n;
  } else if (row < n) {
    position = n - row;
  }
  return static_cast<std::uint64_t>(position);
}

models::TrackKind lane_kind_for_generator(const models::Generator& generator) {
  return std::visit(core::Overloaded{
                        [](const models::Generator::Text&) { return models::TrackKind::Text; },
                        [](const models::Generator::Effect&) { return models::TrackKind::Effect; },
                        [](const models::Generator::Filter&) { return models::TrackKind::Filter; },
                        [](const models::Generator::Adjustment&) { return models::TrackKind::Adjustment; },
                        [](const auto&) { return models::TrackKind::Sticker; },
                    },
                    generator.value);
}

models::TrackKind lane_kind_for_media(const models::MediaSource& media) {
  return media.width == 0 && media.has_audio ? models::TrackKind::Audio : models::TrackKind::Video;
}

std::int64_t media_length_ticks(const models::MediaSource& media, core::Rational timeline_rate) {
  return drop_length_ticks(media.duration.value, media.frame_rate, timeline_rate);
}

std::int64_t first_fit_start(const models::Track& track, std::int64_t from, std::int64_t length) {
  const std::int64_t len = std::max<std::int64_t>(length, 1);
  std::int64_t at = from;
  for (const models::Clip* clip : track.clips_ordered()) {
    const std::int64_t start = clip->timeline.start.value;
    if (start >= at + len) break;
    at = std::max(at, start + clip->timeline.duration.value);
  }
  return at;
}

std::string outcome_debug(const commands::ApplyOutcome& outcome) {
  const EditOutcome* edited = outcome.edited();
  return edited != nullptr ? edited->debug() : outcome.debug();
}

std::expected<void, std::string> apply_edit(engine::Engine& engine, commands::EditCommand command) {
  auto outcome = engine.apply(std::move(command));
  if (!outcome) return std::unexpected(outcome.error().message());
  return {};
}

std::expected<models::TrackId, std::string> create_track(engine::Engine& engine, models::TrackKind kind,
                                                         std::int64_t row) {
  const models::Timeline& timeline = engine.project().timeline;
  EditCommand::AddTrack add{kind, new_track_name(timeline, kind), track_position_for_row(timeline.order.size(), row),
                            false};
  auto outcome = engine.apply(std::move(add));
  if (!outcome) return std::unexpected(outcome.error().message());
  const auto* created = edit_outcome<EditOutcome::CreatedTrack>(*outcome);
  if (created == nullptr)
    return std::unexpected(fmt::format("unexpected add-track outcome: {}", outcome_debug(*outcome)));
  return created->track;
}

std::expected<models::ClipId, std::string> add_clip_content(engine::Engine& engine, models::TrackId track,
                                                            const models::ClipSource& content,
                                                            std::int64_t duration_ticks, std::int64_t start_ticks) {
  const core::RationalTime start = timeline_time(engine, start_ticks);
  std::expected<commands::ApplyOutcome, engine::EngineError> outcome =
      std::unexpected(engine::EngineError::unsupported("clip content is neither media nor generated"));
  if (const auto* media = content.media()) {
    outcome = engine.apply(EditCommand::AddClip{track, media->media, media->source, start});
  } else if (const auto* generator = content.generator()) {
    const core::RationalTime duration = timeline_time(engine, std::max<std::int64_t>(duration_ticks, 1));
    outcome = engine.apply(EditCommand::AddGenerated{track, *generator, core::TimeRange{start, duration}});
  }
  if (!outcome) return std::unexpected(outcome.error().message());
  const auto* created = edit_outcome<EditOutcome::Created>(*outcome);
  if (created == nullptr) return std::unexpected(fmt::format("unexpected add outcome: {}", outcome_debug(*outcome)));
  return created->clip;
}

void remove_track_if_empty(engine::Engine& engine, models::TrackId track) {
  const models::Timeline& timeline = engine.project().timeline;
  const models::Track* found = timeline.track(track);
  if (found == nullptr || !found->clips.empty() || found->pinned || timeline.main_track() == track) return;
  auto removed = engine.apply(EditCommand::RemoveTrack{track});
  if (!removed) {
    core::log::error(kEditHelpersTarget, fmt::format("failed to remove emptied track: {}", removed.error()),
                     {{"track", track}});
  }
}

std::vector<models::ClipId> link_group_ids(const engine::Engine& engine, models::ClipId clip) {
  const models::Timeline& timeline = engine.project().timeline;
  const models::Clip* found = timeline.clip(clip);
  if (found == nullptr || !found->link) return {clip};
  const models::LinkId link = *found->link;
  std::vector<models::ClipId> group;
  for (const models::Track& track : timeline.tracks_ordered()) {
    std::vector<const models::Clip*> members;
    for (const auto& [id, member] : track.clips) {
      if (member.link == link) members.push_back(&member);
    }
    std::sort(members.begin(), members.end(), [](const models::Clip* a, const models::Clip* b) {
      if (a->timeline.start.value != b->timeline.start.value) return a->timeline.start.value < b->timeline.start.value;
      return a->id < b->id;
    });
    for (const models::Clip* member : members) group.push_back(member->id);
  }
  return group;
}

void register_edit_helpers(EditHandlers& handlers) {
  handlers.create_track = [](engine::Engine& engine, models::TrackKind kind, std::int64_t row) {
    return create_track(engine, kind, row);
  };
  handlers.remove_track_if_empty = [](engine::Engine& engine, models::TrackId track) {
    remove_track_if_empty(engine, track);
  };
}

EditHandlers edit_handlers() {
  EditHandlers handlers;
  register_edit_helpers(handlers);
  register_timeline_ops(handlers);
  register_clip_place(handlers);
  register_clipboard(handlers);
  register_markers_tracks(handlers);
  register_clip_edits(handlers);
  return handlers;
}

}  // namespace velmora::worker
