#pragma once
// The worker's own clipboard of timeline clips, duplicating a selection and
// moving a group of clips. A copied block keeps each clip's content, its
// place relative to the block's first clip, its track and link group; a
// paste or a duplicate re-creates it as new clips in one undo step.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/engine/engine.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/timeline.hpp"
#include "worker/messages.hpp"
#include "worker/publish.hpp"

namespace velmora::worker {

// One captured clip. Nothing else of the clip (transform, look, effects,
// speed, audio, keyframes) is kept: a paste builds a new clip from content.
struct ClipboardClip {
  std::optional<models::LinkId> link;
  models::ClipSource content;
  models::TrackId track;
  std::int64_t duration = 0;  // timeline ticks when captured
  std::int64_t offset = 0;    // start minus the block's origin
  models::TrackKind track_kind = models::TrackKind::Video;

  friend bool operator==(const ClipboardClip&, const ClipboardClip&) = default;
};

// Clips in ascending offset; never empty once captured.
struct ClipboardBlock {
  std::vector<ClipboardClip> clips;

  friend bool operator==(const ClipboardBlock&, const ClipboardBlock&) = default;
};

// Where one clip of a block goes.
struct PlacementItem {
  models::TrackId track;
  std::int64_t start = 0;
  const ClipboardClip* clip = nullptr;
};

// The clips the texts name, in start order (ties keep request order), with
// the earliest start as origin. Texts that do not parse or name no clip are
// skipped, a clip named twice is taken once; nothing when none is left.
std::optional<std::pair<std::int64_t, ClipboardBlock>> snapshot_block(const engine::Engine& engine,
                                                                      const std::vector<std::string>& clips);

// The smallest shift, 0 or a clip end minus an item's start, at which every
// item's span (at least 1 tick) overlaps no clip already on its track.
std::int64_t block_fit_dx(const std::vector<PlacementItem>& items, const models::Timeline& timeline);

// Adds the items' clips shifted by block_fit_dx and links again the copies of
// clips that shared a link group. Runs inside the caller's undo group.
std::expected<void, std::string> place_block(engine::Engine& engine, const std::vector<PlacementItem>& items);

// The edits return whether the UI must be shown the project again.
bool paste(engine::Engine& engine, const ClipboardBlock& block, std::int64_t tick, bool magnet);
bool duplicate_clips(engine::Engine& engine, const std::vector<std::string>& clips, bool magnet);
bool move_group(engine::Engine& engine, const std::vector<GroupMove>& moves);

inline void paste_and_publish(engine::Engine& engine, UiSink& ui, const ClipboardBlock& block, std::int64_t tick,
                              bool magnet) {
  if (paste(engine, block, tick, magnet)) publish_projection(engine, ui);
}
inline void duplicate_clips_and_publish(engine::Engine& engine, const std::vector<std::string>& clips, bool magnet,
                                        UiSink& ui) {
  if (duplicate_clips(engine, clips, magnet)) publish_projection(engine, ui);
}
inline void move_group_and_publish(engine::Engine& engine, const std::vector<GroupMove>& moves, UiSink& ui) {
  if (move_group(engine, moves)) publish_projection(engine, ui);
}

}  // namespace velmora::worker
