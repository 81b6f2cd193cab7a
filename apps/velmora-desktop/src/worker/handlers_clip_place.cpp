// Library drops onto the timeline (media and generated items) and the
// project's name.

#include <algorithm>

#include "velmora/models/animation.hpp"
#include "worker/handlers.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
using commands::EditCommand;
using commands::EditOutcome;
using models::ClipId;
using models::TrackId;
constexpr std::string_view kPlace = kClipPlaceTarget;

std::optional<models::AnimationKind> animation_slot(std::string_view slot) {
  if (slot == "in") return models::AnimationKind::In;
  if (slot == "out") return models::AnimationKind::Out;
  if (slot == "combo") return models::AnimationKind::Combo;
  return std::nullopt;
}

// The existing track the text names, when it is of `kind`.
const models::Track* named_track_of_kind(const engine::Engine& engine, const std::string& text,
                                         models::TrackKind kind) {
  auto id = parse_typed_id<TrackId>(text);
  if (!id) return nullptr;
  const models::Track* track = engine.project().timeline.track(*id);
  return track != nullptr && track->kind == kind ? track : nullptr;
}

bool ripple_insert_drop(engine::Engine& engine, models::MediaId media, core::TimeRange source, TrackId lane,
                        std::int64_t at) {
  UndoGroup group(engine);
  auto inserted = engine.apply(EditCommand::RippleInsert{lane, media, source, timeline_time(engine, at)});
  if (!inserted) {
    return group.rollback_logged(kPlace, fmt::format("ripple insert failed: {}", inserted.error()),
                                 {{"media_id", media}, {"lane", lane}, {"start_tick", at}});
  }
  const auto* created = edit_outcome<EditOutcome::Created>(*inserted);
  if (created == nullptr) {
    return group.rollback_logged(kPlace, fmt::format("unexpected ripple-insert outcome: {}", outcome_debug(*inserted)),
                                 {{"media_id", media}});
  }
  group.commit();
  core::log::info(kPlace, "ripple-inserted clip from library drop",
                  {{"clip", created->clip}, {"lane", lane}, {"media_id", media}, {"at", at}});
  return true;
}

}  // namespace

bool add_clip(engine::Engine& engine, const std::string& media_text, const std::string& track_text, std::int64_t start,
              std::int64_t row, bool insert) {
  auto media = read_id<models::MediaId>(media_text, "drop", kPlace);
  if (!media) return false;
  const models::MediaSource* record = engine.project().media_source(*media);
  if (record == nullptr) {
    core::log::error(kPlace, "drop ignored: media not in pool", {{"media_id", *media}});
    return false;
  }
  const models::TrackKind kind = lane_kind_for_media(*record);
  const std::int64_t length = media_length_ticks(*record, engine.project().timeline.frame_rate);
  const std::int64_t desired = std::max<std::int64_t>(start, 0);
  const core::TimeRange source{core::RationalTime{0, record->frame_rate},
                               core::RationalTime{record->duration.value, record->frame_rate}};
  if (insert && kind == models::TrackKind::Video) {
    if (const models::Track* lane = named_track_of_kind(engine, track_text, models::TrackKind::Video)) {
      return ripple_insert_drop(engine, *media, source, lane->id, desired);
    }
  }
  UndoGroup group(engine);
  std::optional<TrackId> target;
  if (const models::Track* named = named_track_of_kind(engine, track_text, kind)) target = named->id;
  if (!target && kind == models::TrackKind::Video) {
    const models::Timeline& timeline = engine.project().timeline;
    const auto main = timeline.main_track();
    const models::Track* main_track = main ? timeline.track(*main) : nullptr;
    if (main_track != nullptr && main_track->clips.empty()) target = main;
  }
  if (!target) {
    auto created = create_track(engine, kind, row);
    if (!created) {
      core::log::error(kPlace,
                       fmt::format("drop failed creating {} track: {}", models::debug_name(kind), created.error()),
                       {{"media_id", *media}});
      group.rollback();
      return false;
    }
    target = *created;
  }
  const std::int64_t at = first_fit_start(*engine.project().timeline.track(*target), desired, length);
  auto added = engine.apply(EditCommand::AddClip{*target, *media, source, timeline_time(engine, at)});
  if (!added) {
    return group.rollback_logged(kPlace, fmt::format("add clip failed: {}", added.error()),
                                 {{"media_id", *media}, {"track_id", *target}, {"start_tick", at}});
  }
  const auto* created = edit_outcome<EditOutcome::Created>(*added);
  if (created == nullptr) {
    return group.rollback_logged(kPlace, fmt::format("unexpected add-clip outcome: {}", outcome_debug(*added)),
                                 {{"media_id", *media}});
  }
  group.commit();
  core::log::info(
      kPlace, "added clip from library drop",
      {{"clip", created->clip}, {"track_id", *target}, {"media_id", *media}, {"start_tick", at}, {"desired", desired}});
  return true;
}

bool add_generated(engine::Engine& engine, const msg::AddGenerated& request) {
  const models::TrackKind kind = lane_kind_for_generator(request.generator);
  UndoGroup group(engine);
  const std::int64_t length = std::max<std::int64_t>(request.duration, 1);
  const std::int64_t desired = std::max<std::int64_t>(request.start, 0);
  TrackId target;
  std::int64_t at = desired;
  if (const models::Track* named = named_track_of_kind(engine, request.track, kind)) {
    target = named->id;
    at = first_fit_start(*named, desired, length);
  } else {
    auto created = create_track(engine, kind, request.row);
    if (!created) {
      core::log::error(
          kPlace, fmt::format("generated drop failed creating {} track: {}", models::debug_name(kind), created.error()),
          {{"generator", request.generator.debug()}});
      group.rollback();
      return false;
    }
    target = *created;
  }
  auto clip = add_clip_content(engine, target, models::ClipSource::Generated{request.generator}, length, at);
  if (!clip) {
    return group.rollback_logged(kPlace, fmt::format("add generated clip failed: {}", clip.error()),
                                 {{"track_id", target}, {"start_tick", at}});
  }
  if (request.effect) {
    auto added = apply_edit(engine, EditCommand::AddEffect{*clip, *request.effect});
    if (!added) {
      return group.rollback_logged(kPlace, fmt::format("effect drop failed adding effect: {}", added.error()),
                                   {{"clip", *clip}, {"effect_id", *request.effect}});
    }
  }
  for (const auto& [slot_text, animation_id] : request.animations) {
    const auto slot = animation_slot(slot_text);
    if (!slot) {
      core::log::warn(kPlace, "preset animation skipped: unknown slot", {{"slot", slot_text}});
      continue;
    }
    if (models::animation_spec(animation_id) == nullptr) {
      core::log::warn(kPlace, "preset animation skipped: unknown catalog id", {{"animation_id", animation_id}});
      continue;
    }
    auto set = apply_edit(
        engine, EditCommand::SetClipAnimation{*clip, *slot, models::AnimationRef{animation_id, 1.0F, 1.0F, 1.0F}});
    if (!set) {
      core::log::warn(kPlace, fmt::format("preset animation skipped: {}", set.error()),
                      {{"clip", *clip}, {"animation_id", animation_id}});
    }
  }
  group.commit();
  core::log::info(kPlace, "added generated clip from drop",
                  {{"clip", *clip}, {"track_id", target}, {"start_tick", at}});
  return true;
}

bool rename_project(engine::Engine& engine, const std::string& name) {
  if (engine.project().name == name) return false;
  auto renamed = engine.apply(EditCommand::SetProjectName{name});
  if (!renamed) {
    core::log::error(kPlace, fmt::format("project rename failed: {}", renamed.error()));
    return false;
  }
  return true;
}

void register_clip_place(EditHandlers& handlers) {
  on_request<msg::AddClip>(handlers, [](WorkerState& s, msg::AddClip& m) {
    add_clip_and_publish(s.engine, m.media, m.track, m.start, m.row, m.insert, s.ui);
  });
  on_request<msg::AddGenerated>(
      handlers, [](WorkerState& s, msg::AddGenerated& m) { add_generated_and_publish(s.engine, m, s.ui); });
  on_request<msg::RenameProject>(
      handlers, [](WorkerState& s, msg::RenameProject& m) { rename_project_and_publish(s.engine, m.name, s.ui); });
}

}  // namespace velmora::worker
