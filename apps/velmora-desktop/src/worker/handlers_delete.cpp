// Deleting, ripple-deleting and packing the main track.

#include <algorithm>

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {

struct DeleteEntry {
  models::ClipId clip;
  models::TrackId track;
  std::int64_t start = 0;
};

struct DeleteWording {
  std::string_view operation;  // "delete", "ripple delete"
  std::string_view failure;    // "remove clip failed: {}"
  std::string_view done;
};

// The listed clips with their tracks, latest start first (stable), each clip
// once; nothing after the line for the first text that is not a placed clip.
std::optional<std::vector<DeleteEntry>> delete_work_list(const engine::Engine& engine,
                                                         const std::vector<std::string>& texts,
                                                         const DeleteWording& words) {
  const auto& timeline = engine.project().timeline;
  std::vector<models::ClipId> ids;
  ids.reserve(texts.size());
  for (const std::string& text : texts) {
    auto id = read_id<models::ClipId>(text, words.operation, kClipboardTarget);
    if (!id) return std::nullopt;
    if (!timeline.track_of(*id)) {
      core::log::error(kClipboardTarget, fmt::format("{} ignored: clip not on the timeline", words.operation),
                       {{"clip_id", *id}});
      return std::nullopt;
    }
    ids.push_back(*id);
  }
  // A clip listed twice is removed once; a second command would fail.
  std::vector<DeleteEntry> entries;
  for (models::ClipId id : unique_in_order(ids)) {
    const models::Clip* clip = engine.project().clip(id);
    entries.push_back({id, *timeline.track_of(id), clip != nullptr ? clip->timeline.start.value : 0});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DeleteEntry& a, const DeleteEntry& b) { return a.start > b.start; });
  return entries;
}

void remove_emptied_tracks(engine::Engine& engine, const std::vector<DeleteEntry>& entries) {
  std::vector<models::TrackId> tracks;
  tracks.reserve(entries.size());
  for (const DeleteEntry& e : entries) tracks.push_back(e.track);
  std::sort(tracks.begin(), tracks.end());
  tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
  for (models::TrackId track : tracks) remove_track_if_empty(engine, track);
}

void delete_clips(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& texts, const DeleteWording& words,
                  const std::optional<models::TrackId>& ripple_track, bool ripple_all) {
  if (texts.empty()) return;
  auto entries = delete_work_list(engine, texts, words);
  if (!entries) return;
  UndoGroup group(engine);
  for (const DeleteEntry& e : *entries) {
    const bool ripple = ripple_all || (ripple_track && *ripple_track == e.track);
    auto done = ripple ? apply_edit(engine, commands::EditCommand::RippleDelete{e.clip})
                       : apply_edit(engine, commands::EditCommand::RemoveClip{e.clip});
    if (!done) {
      core::log::error(kClipboardTarget, fmt::format(fmt::runtime(words.failure), done.error()), {{"clip_id", e.clip}});
      group.rollback();
      publish_projection(engine, ui);
      return;
    }
  }
  remove_emptied_tracks(engine, *entries);
  group.commit();
  core::log::info(kClipboardTarget, words.done, {{"count", entries->size()}});
  publish_projection(engine, ui);
}
}  // namespace

void remove_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips, bool magnet) {
  if (clips.empty()) return;
  std::optional<models::TrackId> ripple_track;
  if (magnet) ripple_track = engine.project().timeline.main_track();
  delete_clips(engine, ui, clips, {"delete", "remove clip failed: {}", "removed clips"}, ripple_track, false);
}

void ripple_delete_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips) {
  delete_clips(engine, ui, clips, {"ripple delete", "ripple delete failed: {}", "ripple-deleted clips"}, std::nullopt,
               true);
}

void pack_main_track_and_publish(engine::Engine& engine, UiSink& ui) {
  const auto& timeline = engine.project().timeline;
  const auto main = timeline.main_track();
  if (!main) return;
  const core::Rational rate = timeline.frame_rate;
  // Closing a gap moves every clip from it on, so each clip moves by all the
  // gap closed in front of it; worked out on a snapshot and applied as one
  // command, the track is walked once rather than once per gap.
  std::vector<models::ClipShift> shifts;
  if (const models::Track* track = timeline.track(*main)) {
    std::int64_t packed = 0;  // where the next clip should start
    std::int64_t shift = 0;   // how far the clips from here on move
    for (const models::Clip* c : track->clips_ordered()) {
      const std::int64_t start = c->timeline.start.value;
      // A clip over the packed position (an overlap) keeps the shift so far.
      if (start - shift > packed) shift = start - packed;
      if (shift != 0) shifts.push_back({c->id, core::RationalTime{-shift, rate}});
      packed += c->timeline.duration.value;
    }
  }
  // One command, so one undo step and a refusal changes nothing: no group needed.
  if (!shifts.empty()) {
    auto done = apply_edit(engine, commands::EditCommand::ShiftClipsBy{*main, std::move(shifts)});
    if (!done) {
      core::log::error(kClipboardTarget, fmt::format("magnet pack failed: {}", done.error()), {{"track", *main}});
    }
  }
  publish_projection(engine, ui);
}

}  // namespace velmora::worker
