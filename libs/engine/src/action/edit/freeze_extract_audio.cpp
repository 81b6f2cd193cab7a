#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "action/edit/freeze.hpp"
#include "action/edit/links.hpp"
#include "action/edit/placement.hpp"
#include "action/edit/tracks.hpp"

namespace velmora::engine::edit::extract_audio {

namespace {

using models::Clip;
using models::ClipId;
using models::ModelError;
using models::Track;
using models::TrackId;
using models::TrackKind;

constexpr const char* kTarget = "velmora_engine::action::edit::extract_audio";

struct NewTrack {
  Track track;
  std::size_t position;
};

struct Plan {
  ClipId clip;
  TrackId target;
  std::optional<NewTrack> new_track;
  Clip companion;
  models::LinkId link;
};

std::unexpected<EngineError> refuse(ModelError error) { return std::unexpected(EngineError(std::move(error))); }

std::unexpected<EngineError> refuse(std::string text) { return refuse(ModelError::invalid_parameter(std::move(text))); }

// The audio track to take the sound: the named one, else the lowest free
// unlocked Audio track, else a new one (returned as planned, not yet placed).
std::expected<std::pair<TrackId, std::optional<NewTrack>>, EngineError> choose_target(const models::Timeline& timeline,
                                                                                      std::optional<TrackId> named,
                                                                                      const core::TimeRange& span) {
  if (named) {
    const Track* t = timeline.track(*named);
    if (t == nullptr) return refuse(models::model_error::UnknownTrack{*named});
    if (t->kind != TrackKind::Audio) return refuse(models::model_error::TrackKindMismatch{*named, t->kind});
    if (t->locked) return refuse(fmt::format("target audio track {} is locked", named->display()));
    const auto overlap = t->has_overlap(span);
    if (!overlap) return refuse(overlap.error());
    if (*overlap) return refuse(models::model_error::Overlap{*named});
    return std::pair{*named, std::optional<NewTrack>{}};
  }
  std::size_t audio_tracks = 0;
  std::optional<TrackId> free;
  for (const Track& t : timeline.tracks_ordered()) {
    if (t.kind != TrackKind::Audio) continue;
    ++audio_tracks;
    if (free || t.locked) continue;
    const auto overlap = t.has_overlap(span);
    if (!overlap) return refuse(overlap.error());
    if (!*overlap) free = t.id;
  }
  if (free) return std::pair{*free, std::optional<NewTrack>{}};

  auto made = Track::create(TrackKind::Audio, fmt::format("A{}", audio_tracks + 1));
  while (made && timeline.tracks.contains(made->id)) made = Track::create(TrackKind::Audio, made->name);
  if (!made) return refuse(std::move(made.error()));
  const TrackId id = made->id;
  return std::pair{id, std::optional<NewTrack>{NewTrack{std::move(*made), timeline.order.size()}}};
}

std::expected<Plan, EngineError> build_plan(const models::Project& project, ClipId clip, std::optional<TrackId> named) {
  const models::Timeline& timeline = project.timeline;
  const std::optional<TrackId> home = timeline.track_of(clip);
  if (!home) return refuse(models::model_error::UnknownClip{clip});
  const Track* source_track = timeline.track(*home);
  if (source_track == nullptr) return refuse(models::model_error::UnknownTrack{*home});
  const Clip* c = timeline.clip(clip);
  if (c == nullptr) return refuse(models::model_error::UnknownClip{clip});

  const models::ClipSource::Media* media = c->content.media();
  if (media == nullptr) return refuse(std::string("extract audio requires a media-backed clip"));
  if (source_track->kind != TrackKind::Video) {
    return refuse(fmt::format("extract audio requires a clip on a video track (clip {} is on {})", clip.display(),
                              home->display()));
  }
  if (source_track->locked) return refuse(fmt::format("source video track {} is locked", home->display()));

  const models::MediaSource* record = project.media_source(media->media);
  if (record == nullptr) return refuse(models::model_error::UnknownMedia{media->media});
  if (record->is_image || (record->width == 0 && record->has_audio)) {
    return refuse(fmt::format("clip {} does not reference video media", clip.display()));
  }
  if (!record->has_audio) return refuse(fmt::format("clip {} has no audio stream to extract", clip.display()));

  if (c->link) {
    if (timeline.detached_to_audio_lane(clip)) {
      return refuse(fmt::format("clip {} already has extracted audio", clip.display()));
    }
    if (const auto other = other_linked(timeline, *c->link, clip)) {
      return refuse(fmt::format("clip {} is linked to {}; unlink the group before extracting audio", clip.display(),
                                other->display()));
    }
  }

  auto target = choose_target(timeline, named, c->timeline);
  if (!target) return std::unexpected(std::move(target.error()));

  auto companion = c->extracted_audio_companion();
  while (companion && timeline.clip_index.contains(companion->id)) companion = c->extracted_audio_companion();
  if (!companion) return refuse(std::move(companion.error()));

  std::unordered_set<models::LinkId> taken;
  for (const auto& [track_id, t] : timeline.tracks) {
    for (const auto& [clip_id, other] : t.clips) {
      if (other.link) taken.insert(*other.link);
    }
  }
  auto link = models::LinkId::next();
  while (link && taken.contains(*link)) link = models::LinkId::next();
  if (!link) return refuse(std::move(link.error()));

  return Plan{clip, target->first, std::move(target->second), std::move(*companion), *link};
}

// Runs the plan's steps, each undoable; the first failure puts back the
// steps before it.
std::expected<Created<ClipId>, EngineError> apply_atomically(EditContext& context, Plan plan) {
  const ClipId companion = plan.companion.id;
  std::vector<ActionPtr> steps;
  if (plan.new_track) {
    steps.push_back(std::make_unique<InsertTrackAction>(std::move(plan.new_track->track), plan.new_track->position));
  }
  steps.push_back(std::make_unique<InsertClipAction>(std::move(plan.companion), plan.target));
  steps.push_back(
      std::make_unique<SetClipLinksAction>(SetClipLinksAction::Links{{plan.clip, plan.link}, {companion, plan.link}}));

  std::vector<ActionPtr> inverses;
  inverses.reserve(steps.size());
  for (ActionPtr& step : steps) {
    auto inverse = apply_action(std::move(step), context);
    if (!inverse) {
      roll_back(context, std::move(inverses), inverse.error(), kTarget, "extract-audio");
      return std::unexpected(std::move(inverse.error()));
    }
    inverses.push_back(std::move(*inverse));
  }
  return Created<ClipId>{companion, std::make_unique<CompoundAction>(std::move(inverses))};
}

}  // namespace

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, ClipId clip, std::optional<TrackId> track) {
  auto plan = build_plan(context.project, clip, track);
  if (!plan) return std::unexpected(std::move(plan.error()));
  return apply_atomically(context, std::move(*plan));
}

}  // namespace velmora::engine::edit::extract_audio
