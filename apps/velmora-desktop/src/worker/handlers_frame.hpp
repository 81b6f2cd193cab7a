#pragma once
// What every edit handler shares: reading the ids the UI sends as text,
// applying engine commands one by one or as one undo group, the helpers that
// create, fill and tidy tracks, link groups, and the handler table the
// dispatcher calls into. Handlers change the project only through engine
// commands, log one line and publish once after a change.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/core/log.hpp"
#include "velmora/engine/engine.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/timeline.hpp"
#include "worker/ids.hpp"
#include "worker/publish.hpp"
#include "worker/state.hpp"

namespace velmora::worker {

// Log targets of the handler families.
inline constexpr std::string_view kEditHelpersTarget = "velmora_desktop::preview_worker::edit_helpers";
inline constexpr std::string_view kTimelineOpsTarget = "velmora_desktop::preview_worker::timeline_ops";
inline constexpr std::string_view kClipPlaceTarget = "velmora_desktop::preview_worker::clip_place";
inline constexpr std::string_view kClipboardTarget = "velmora_desktop::preview_worker::clipboard";
inline constexpr std::string_view kOverridesTarget = "velmora_desktop::preview_worker::overrides";
inline constexpr std::string_view kClipLookTarget = "velmora_desktop::preview_worker::clip_look";
// The inspector's refusals of look edits that need the clip's current state:
// checked here against the worker's own project, logged as the inspector's.
inline constexpr std::string_view kInspectorTarget = "velmora_desktop::wire_inspector";
inline constexpr std::string_view kEffectsTarget = "velmora_desktop::preview_worker::effects";
inline constexpr std::string_view kMarkersTracksTarget = "velmora_desktop::preview_worker::markers_tracks";
inline constexpr std::string_view kClipRetimeTarget = "velmora_desktop::preview_worker::clip_retime";
inline constexpr std::string_view kClipAudioTarget = "velmora_desktop::preview_worker::clip_audio";

// ---- ids as text ----

// The field name of an id's raw text in log lines: "clip", "track", ...
template <class IdT>
constexpr std::string_view id_kind() {
  if constexpr (std::is_same_v<IdT, models::ClipId>) {
    return "clip";
  } else if constexpr (std::is_same_v<IdT, models::TrackId>) {
    return "track";
  } else if constexpr (std::is_same_v<IdT, models::MediaId>) {
    return "media";
  } else {
    static_assert(std::is_same_v<IdT, models::MarkerId>, "ids the UI sends are clip, track, media or marker ids");
    return "marker";
  }
}

// The id in the text, without a log line.
template <class IdT>
std::optional<IdT> parse_typed_id(std::string_view text) {
  if (auto value = parse_id(text)) return IdT(*value);
  return std::nullopt;
}

// The id in the text; when it does not parse, logs "<operation> ignored:
// unparsable <kind> id" at ERROR with the raw text under the kind's name.
template <class IdT>
std::optional<IdT> read_id(std::string_view text, std::string_view operation, std::string_view target) {
  if (auto id = parse_typed_id<IdT>(text)) return id;
  constexpr std::string_view kind = id_kind<IdT>();
  core::log::error(target, fmt::format("{} ignored: unparsable {} id", operation, kind), {{kind, text}});
  return std::nullopt;
}

// ---- time and lanes ----

// a + b, held at the ends of the i64 range instead of wrapping.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);

// A tick count as a time at the timeline's current rate.
core::RationalTime timeline_time(const engine::Engine& engine, std::int64_t ticks);

// "V", "A", "T", "ST", "FX", "F", "ADJ".
std::string_view track_abbreviation(models::TrackKind kind);
// The abbreviation and one more than the tracks of that kind: "V2".
std::string new_track_name(const models::Timeline& timeline, models::TrackKind kind);
// Where a track made for a UI row (0 the top row) goes in the display order
// of `count` tracks (0 the bottom): count - row, within 0..count.
std::uint64_t track_position_for_row(std::size_t count, std::int64_t row);

// The lane a generator's clip goes on: Text, Effect, Filter and Adjustment
// their own, every other generator a Sticker lane.
models::TrackKind lane_kind_for_generator(const models::Generator& generator);
// Audio for media with sound and no picture, Video for everything else.
models::TrackKind lane_kind_for_media(const models::MediaSource& media);
// The media's full length in timeline ticks: converted exactly, rounded
// half away from zero, at least 1 (1 as well for unusable rates).
std::int64_t media_length_ticks(const models::MediaSource& media, core::Rational timeline_rate);

// The first start at or after `from` where a clip of `length` ticks fits on
// the track without overlapping any clip, walking the clips in start order.
std::int64_t first_fit_start(const models::Track& track, std::int64_t from, std::int64_t length);

// ---- outcomes ----

// The edit outcome of kind T inside an engine outcome, or nullptr.
template <class T>
const T* edit_outcome(const commands::ApplyOutcome& outcome) {
  const commands::EditOutcome* edited = outcome.edited();
  return edited != nullptr ? edited->get_if<T>() : nullptr;
}
// The edit outcome's debug form, or the engine outcome's when it is no edit.
std::string outcome_debug(const commands::ApplyOutcome& outcome);

// ---- undo groups ----

// One open undo group. Exactly one of commit and rollback closes it; a group
// still open when this goes out of scope is rolled back, so an early return
// can never leave the engine's group open.
class UndoGroup {
 public:
  explicit UndoGroup(engine::Engine& engine) : engine_(&engine) { engine_->begin_group(); }
  UndoGroup(const UndoGroup&) = delete;
  UndoGroup& operator=(const UndoGroup&) = delete;
  ~UndoGroup() { rollback(); }

  void commit() {
    if (open_) engine_->commit_group();
    open_ = false;
  }
  void rollback() {
    if (open_) engine_->rollback_group();
    open_ = false;
  }
  // A failure after the first change: logs it at ERROR and rolls back.
  // True, so the caller publishes and the UI drops what the user did by hand.
  bool rollback_logged(std::string_view target, std::string_view message,
                       std::initializer_list<core::log::Field> fields = {}) {
    core::log::error(target, message, fields);
    rollback();
    return true;
  }

 private:
  engine::Engine* engine_;
  bool open_ = true;
};

// ---- shared helpers (they never log, except remove_track_if_empty) ----

// Applies one command; the engine's error text on failure.
std::expected<void, std::string> apply_edit(engine::Engine& engine, commands::EditCommand command);

// A new empty track of `kind` for a UI row, named as new_track_name says.
std::expected<models::TrackId, std::string> create_track(engine::Engine& engine, models::TrackKind kind,
                                                         std::int64_t row);

// Adds a clip with `content` at `start_ticks`: media keeps its source range
// (which fixes the length); a generator lasts `duration_ticks`, at least 1.
std::expected<models::ClipId, std::string> add_clip_content(engine::Engine& engine, models::TrackId track,
                                                            const models::ClipSource& content,
                                                            std::int64_t duration_ticks, std::int64_t start_ticks);

// Removes the track when it exists, holds no clip, is not pinned and is not
// the main track. A refusal is logged and otherwise ignored.
void remove_track_if_empty(engine::Engine& engine, models::TrackId track);

// The clip's link group in track display order, then by (start, id); the
// clip alone when it has no link or is unknown.
std::vector<models::ClipId> link_group_ids(const engine::Engine& engine, models::ClipId clip);

// Keeps the first of each id, in order: a selection may name a clip twice.
template <class T>
std::vector<T> unique_in_order(const std::vector<T>& items) {
  std::vector<T> out;
  out.reserve(items.size());
  std::unordered_set<T> seen;
  for (const T& item : items) {
    if (seen.insert(item).second) out.push_back(item);
  }
  return out;
}

// ---- the handler table ----

// Serves request M with f(WorkerState&, M&).
template <class M, class F>
void on_request(EditHandlers& handlers, F f) {
  handlers.by_variant[msg_index<M>()] = [f = std::move(f)](WorkerState& state, WorkerMsg& message) {
    f(state, std::get<M>(message.value));
  };
}

// Each family fills its requests' entries and the dispatcher's helpers.
void register_edit_helpers(EditHandlers& handlers);
void register_timeline_ops(EditHandlers& handlers);
void register_clip_place(EditHandlers& handlers);
void register_clipboard(EditHandlers& handlers);
void register_markers_tracks(EditHandlers& handlers);
void register_clip_edits(EditHandlers& handlers);

// Every edit handler, ready for the worker.
EditHandlers edit_handlers();

}  // namespace velmora::worker
