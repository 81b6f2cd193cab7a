#pragma once
// The two composite edits: detaching a video clip's sound into a linked clip
// on an audio track, and holding one frame of a video clip for a while. Each
// tests everything and builds every record first, then runs ordinary undoable
// steps; a step that fails puts back the steps before it. The undo of either
// is one step that replays the same records and ids on redo.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "action/edit/tracks.hpp"
#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::engine::edit {

namespace extract_audio {
// Puts the sound of a media clip on a Video track into a new clip linked to
// it, on `track` or, when none is named, on the lowest free unlocked Audio
// track, or on a new one at the top of the audio zone. Returns the new clip.
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::ClipId clip,
                                                            std::optional<models::TrackId> track);
}  // namespace extract_audio

namespace freeze_frame {
// Holds the frame shown at `at` for `duration`: the clip is cut at `at` when
// it falls inside it, the clips of its track from `at` on move right by
// `duration`, and a still clip fills the gap. Returns the still.
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::ClipId clip,
                                                            core::RationalTime at, core::RationalTime duration);
}  // namespace freeze_frame

// Puts back the steps of a composite edit that failed with `error`: applies
// the inverses newest first and drops what they return. A failing inverse is
// logged under `target` as "{edit} rollback failed after {error}: {its error}"
// and ends the rollback.
void roll_back(EditContext& context, std::vector<ActionPtr> inverses, const EngineError& error, std::string_view target,
               std::string_view edit);

}  // namespace velmora::engine::edit
