#pragma once
// Edits across clips: link groups and the transitions on the cuts between
// abutting clips. A link edit's inverse holds the former link of each clip
// it touched; a transition edit's inverse holds the former transition list
// of the one track it changed.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/timeline.hpp"

namespace velmora::engine::edit {

// Gives each listed clip the paired link, or none.
class SetClipLinksAction final : public EditAction {
 public:
  using Links = std::vector<std::pair<models::ClipId, std::optional<models::LinkId>>>;

  explicit SetClipLinksAction(Links links) : links_(std::move(links)) {}
  // Every clip must exist, else nothing changes. The inverse lists the links
  // replaced, last first, so a clip listed twice ends as it began.
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] const Links& links() const { return links_; }

 private:
  Links links_;
};

// The first clip other than `except` carrying `link`: tracks in display
// order, within a track the earliest by (start, id).
[[nodiscard]] std::optional<models::ClipId> other_linked(const models::Timeline& timeline, models::LinkId link,
                                                         models::ClipId except);

namespace link_clips {
// Puts the clips into one new link group, even when they already share one;
// members of their former groups stay where they were.
ActionResult execute(EditContext& context, const std::vector<models::ClipId>& clips);
// Dissolves every group a listed clip belongs to, members not listed included.
// Refused when no listed clip is linked.
ActionResult unlink(EditContext& context, const std::vector<models::ClipId>& clips);
}  // namespace link_clips

namespace set_transition {
// A catalogue transition on the cut after `clip` (24 ticks), replacing the
// one already there.
ActionResult add_transition(EditContext& context, models::ClipId clip, std::string_view transition_id);
// Durations below 1 become 1.
ActionResult set_transition(EditContext& context, models::ClipId clip, std::int64_t duration);
ActionResult remove_transition(EditContext& context, models::ClipId clip);
}  // namespace set_transition

}  // namespace velmora::engine::edit
