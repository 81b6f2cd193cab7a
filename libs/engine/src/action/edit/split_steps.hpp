#pragma once
// Building blocks of the split, ripple, extraction and freeze edits: putting
// one clip record on a track and taking it off, shifting the later clips of a
// track, and setting the links of a list of clips. Each holds only what it
// changes and hands back its own inverse.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/timeline.hpp"

namespace velmora::engine::edit::split_steps {

// Takes a clip off its track; the inverse puts the record back.
class RemoveClipAction final : public EditAction {
 public:
  explicit RemoveClipAction(models::ClipId clip) : clip_(clip) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::ClipId clip_;
};

// Puts a complete record on a track under its own id, with every placement
// test; the inverse takes it off again.
class InsertClipAction final : public EditAction {
 public:
  InsertClipAction(models::Clip clip, models::TrackId track) : clip_(std::move(clip)), track_(track) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::Clip clip_;
  models::TrackId track_;
};

// Moves every clip of the track starting at or after `from` by `delta`; the
// inverse moves exactly those clips back.
class ShiftClipsAction final : public EditAction {
 public:
  ShiftClipsAction(core::RationalTime from, core::RationalTime delta, models::TrackId track)
      : from_(from), delta_(delta), track_(track) {}
  ActionResult apply(EditContext& context) override;

 private:
  core::RationalTime from_;
  core::RationalTime delta_;
  models::TrackId track_;
};

// Gives each listed clip the paired link (none clears it), in list order; the
// inverse holds the links they had.
class SetClipLinksAction final : public EditAction {
 public:
  using Links = std::vector<std::pair<models::ClipId, std::optional<models::LinkId>>>;
  explicit SetClipLinksAction(Links links) : links_(std::move(links)) {}
  ActionResult apply(EditContext& context) override;

 private:
  Links links_;
};

// The shift step: shifts and returns the shift that undoes it.
ActionResult shift_clips(EditContext& context, models::TrackId track, core::RationalTime from,
                         core::RationalTime delta);

// The first clip other than `except` carrying `link`: tracks in display
// order, within a track the earliest by (start, id).
[[nodiscard]] std::optional<models::ClipId> other_linked(const models::Timeline& timeline, models::LinkId link,
                                                         models::ClipId except);

// Puts back the steps of a composite edit that failed with `error`: applies
// the inverses newest first and drops what they return. A failing inverse is
// logged under `target` as "{edit} rollback failed after {error}: {its error}"
// and ends the rollback.
void roll_back(EditContext& context, std::vector<ActionPtr> inverses, const EngineError& error,
               std::string_view target, std::string_view edit);

}  // namespace velmora::engine::edit::split_steps
