#include "worker/import_drop.hpp"

#include <algorithm>
#include <limits>

#include "velmora/core/log.hpp"
#include "worker/interaction.hpp"
#include "worker/project.hpp"

namespace velmora::worker {

__extension__ typedef __int128 Wide;
namespace {
constexpr const char* kImportDropTarget = "velmora_desktop::preview_worker::import_drop";
using commands::ApplyOutcome;
using commands::EditCommand;
using commands::ProjectCommand;

struct DropItem {
  models::MediaId media;
  core::TimeRange source;
  std::int64_t length = 1;
};

std::string_view kind_name(models::TrackKind kind) { return kind == models::TrackKind::Audio ? "Audio" : "Video"; }

void place_drop_group(WorkerState& state, const std::vector<DropItem>& items, models::TrackKind kind,
                      std::int64_t drop_row, std::int64_t drop_tick, bool magnet) {
  if (items.empty()) return;
  engine::Engine& engine = state.engine;
  const models::Timeline& timeline = engine.project().timeline;
  std::optional<models::TrackId> target;
  const auto count = static_cast<std::int64_t>(timeline.order.size());
  if (drop_row >= 0 && drop_row < count) {
    const models::TrackId id = timeline.order[static_cast<std::size_t>(count - 1 - drop_row)];
    const models::Track* track = timeline.track(id);
    if (track != nullptr && track->kind == kind && !track->locked) target = id;
  }
  if (!target && kind == models::TrackKind::Video) {
    if (auto main = timeline.main_track()) {
      const models::Track* track = timeline.track(*main);
      if (track != nullptr && track->clips.empty()) target = main;
    }
  }
  if (!target) {
    auto created = state.handlers.create_track ? state.handlers.create_track(engine, kind, drop_row)
                                               : create_track_for_row(engine, kind, drop_row);
    if (!created) {
      core::log::error(kImportDropTarget,
                       fmt::format("drop failed creating {} track: {}", kind_name(kind), created.error()));
      return;
    }
    target = *created;
  }
  const models::Timeline& tl = engine.project().timeline;
  const models::Track* track = tl.track(*target);
  std::vector<TickRange> occupied;
  if (track != nullptr) {
    for (const models::Clip* clip : track->clips_ordered()) {
      occupied.emplace_back(clip->timeline.start.value, clip->timeline.start.value + clip->timeline.duration.value);
    }
  }
  const bool insert = magnet && kind == models::TrackKind::Video && tl.main_track() == target;
  std::vector<std::int64_t> starts;
  if (insert) {
    std::int64_t at = resolve_insertion(occupied, drop_tick);
    for (const DropItem& item : items) {
      starts.push_back(at);
      at += item.length;
    }
  } else {
    std::vector<std::int64_t> lengths;
    for (const DropItem& item : items) lengths.push_back(item.length);
    starts = plan_sequential_starts(occupied, drop_tick, lengths);
  }
  const core::Rational rate = tl.frame_rate;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DropItem& item = items[i];
    const core::RationalTime start{starts[i], rate};
    auto outcome = insert ? engine.apply(EditCommand::RippleInsert{*target, item.media, item.source, start})
                          : engine.apply(EditCommand::AddClip{*target, item.media, item.source, start});
    if (!outcome) {
      core::log::error(kImportDropTarget, fmt::format("drop placement failed: {}", outcome.error()),
                       {{"media", item.media.value()}, {"lane", target->value()}, {"start", starts[i]}});
      continue;
    }
    const commands::EditOutcome* edited = outcome->edited();
    const auto* created = edited != nullptr ? edited->get_if<commands::EditOutcome::Created>() : nullptr;
    if (created == nullptr) {
      core::log::error(kImportDropTarget, fmt::format("unexpected drop placement outcome: {}", outcome->debug()),
                       {{"media", item.media.value()}});
      continue;
    }
    core::log::info(kImportDropTarget, "placed dropped file",
                    {{"clip", created->clip.value()},
                     {"lane", target->value()},
                     {"media", item.media.value()},
                     {"start", starts[i]},
                     {"insert", insert}});
  }
}
}  // namespace

std::int64_t drop_length_ticks(std::int64_t duration, core::Rational media_rate, core::Rational timeline_rate) {
  const std::int64_t fn = media_rate.num, fd = media_rate.den, tn = timeline_rate.num, td = timeline_rate.den;
  if (fn <= 0 || fd <= 0 || tn <= 0 || td <= 0) return 1;
  std::int64_t length = duration;
  if (!(media_rate == timeline_rate)) {
    const Wide num = static_cast<Wide>(duration) * tn * fd;
    const Wide den = static_cast<Wide>(fn) * td;
    Wide q = num / den;
    const Wide r = num % den;
    if ((r < 0 ? -r : r) * 2 >= den) q += num < 0 ? -1 : 1;
    const Wide max = std::numeric_limits<std::int64_t>::max();
    length = static_cast<std::int64_t>(std::clamp<Wide>(q, -max, max));
  }
  return std::max<std::int64_t>(length, 1);
}

std::expected<models::TrackId, std::string> create_track_for_row(engine::Engine& engine, models::TrackKind kind,
                                                                 std::int64_t row) {
  const auto count = static_cast<std::int64_t>(engine.project().timeline.order.size());
  const std::int64_t position = std::clamp<std::int64_t>(count - std::max<std::int64_t>(row, 0), 0, count);
  auto outcome = engine.apply(
      EditCommand::AddTrack{kind, std::string(kind_name(kind)), static_cast<std::uint64_t>(position), false});
  if (!outcome) return std::unexpected(outcome.error().message());
  const commands::EditOutcome* edited = outcome->edited();
  const auto* created = edited != nullptr ? edited->get_if<commands::EditOutcome::CreatedTrack>() : nullptr;
  if (created == nullptr) return std::unexpected(fmt::format("unexpected outcome {}", outcome->debug()));
  return created->track;
}

RpcResult<ImportMediaRpcResult> import_media_rpc_and_publish(engine::Engine& engine, const std::filesystem::path& path,
                                                             UiSink* ui) {
  auto outcome = engine.apply(ProjectCommand::Import{path});
  if (!outcome) {
    std::string text = fmt::format("import failed for {}: {}", path.string(), outcome.error());
    core::log::error(kImportDropTarget, text);
    return std::unexpected(std::move(text));
  }
  const auto* imported = outcome->get_if<ApplyOutcome::Imported>();
  if (imported == nullptr) {
    std::string text = fmt::format("unexpected import outcome for {}: {}", path.string(), outcome->debug());
    core::log::error(kImportDropTarget, text);
    return std::unexpected(std::move(text));
  }
  core::log::info(kImportDropTarget, "imported media into pool",
                  {{"media", imported->media.value()}, {"path", path}, {"pool", engine.project().media_iter().size()}});
  const models::MediaSource* record = engine.project().media_source(imported->media);
  if (record == nullptr) {
    return std::unexpected(fmt::format("import succeeded for {} but media {} is missing from the pool", path.string(),
                                       imported->media.value()));
  }
  if (ui != nullptr) {
    register_media_with_workers(*record, *ui);
    publish_projection(engine, *ui);
  }
  return ImportMediaRpcResult{record->path, imported->media};
}

void import_and_publish(WorkerState& state, const std::filesystem::path& path) {
  auto result = import_media_rpc_and_publish(state.engine, path, &state.ui);
  // Without this the user would see nothing at all of a failed import.
  if (!result) publish_session_error(state.ui, fmt::format("Couldn't import {}: {}", path.string(), result.error()));
}

void drop_files_and_publish(WorkerState& state, const std::vector<std::filesystem::path>& paths,
                            std::optional<msg::DropTarget> target) {
  engine::Engine& engine = state.engine;
  std::optional<std::string> first_failure;
  std::size_t imported_count = 0;
  if (!target) {
    for (const auto& path : paths) {
      auto result = import_media_rpc_and_publish(engine, path, &state.ui);
      if (result)
        ++imported_count;
      else if (!first_failure)
        first_failure = fmt::format("Couldn't import {}: {}", path.string(), result.error());
    }
    if (imported_count == 0 && first_failure) publish_session_error(state.ui, *first_failure);
    return;
  }
  engine.begin_group();
  std::vector<DropItem> visual;
  std::vector<DropItem> audio;
  std::vector<models::MediaId> registered;
  const core::Rational timeline_rate = engine.project().timeline.frame_rate;
  for (const auto& path : paths) {
    auto outcome = engine.apply(ProjectCommand::Import{path});
    if (!outcome) {
      core::log::error(kImportDropTarget, fmt::format("drop import failed, file skipped: {}", outcome.error()),
                       {{"path", path}});
      if (!first_failure) first_failure = fmt::format("Couldn't import {}: {}", path.string(), outcome.error());
      continue;
    }
    const auto* imported = outcome->get_if<ApplyOutcome::Imported>();
    if (imported == nullptr) {
      core::log::error(kImportDropTarget, fmt::format("unexpected drop-import outcome: {}", outcome->debug()),
                       {{"path", path}});
      if (!first_failure) first_failure = fmt::format("Couldn't import {}: unexpected outcome", path.string());
      continue;
    }
    const models::MediaSource* media = engine.project().media_source(imported->media);
    if (media == nullptr) continue;
    ++imported_count;
    registered.push_back(imported->media);
    DropItem item{imported->media, core::TimeRange{core::RationalTime{0, media->frame_rate}, media->duration},
                  drop_length_ticks(media->duration.value, media->frame_rate, timeline_rate)};
    item.source.duration.rate = media->frame_rate;
    const bool audio_only = media->width == 0 && media->has_audio;
    (audio_only ? audio : visual).push_back(item);
  }
  place_drop_group(state, visual, models::TrackKind::Video, target->row, target->tick, state.magnet);
  place_drop_group(state, audio, models::TrackKind::Audio, target->row, target->tick, false);
  engine.commit_group();
  core::log::info(kImportDropTarget, "placed OS file drop on the timeline",
                  {{"files", paths.size()},
                   {"placed", visual.size() + audio.size()},
                   {"drop_row", target->row},
                   {"drop_tick", target->tick}});
  for (models::MediaId id : registered) {
    if (const models::MediaSource* media = engine.project().media_source(id))
      register_media_with_workers(*media, state.ui);
  }
  if (imported_count == 0 && first_failure) publish_session_error(state.ui, *first_failure);
  publish_projection(engine, state.ui);
}

}  // namespace velmora::worker
