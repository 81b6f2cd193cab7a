#pragma once
// How a handler turns what an edit returned into its result: the edit's
// error as it came, or the outcome the command reports with the edit's
// inverse as the undo step.

#include <expected>
#include <optional>
#include <string_view>
#include <utility>

#include "../handlers.hpp"
#include "action/edit/tracks.hpp"
#include "velmora/core/io_error.hpp"
#include "velmora/core/json_write.hpp"

namespace velmora::engine::handlers {

// A name the project file cannot hold is refused at the edit with the save's
// own words, so the project always stays saveable.
inline std::optional<EngineError> unsaveable_name(std::string_view name) {
  if (core::json::is_valid_utf8(name)) return std::nullopt;
  return EngineError(core::IoError::custom(core::IoErrorKind::InvalidInput,
                                           "cannot write a string that is not valid UTF-8 as JSON (at name)"));
}

inline HandlerResult handled(commands::EditOutcome outcome, ActionResult inverse) {
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  return Handled{std::move(outcome), std::move(*inverse)};
}

// A new item reported as `Outcome{id}`.
template <class Outcome, class Id>
HandlerResult created(std::expected<edit::Created<Id>, EngineError> made) {
  if (!made) return std::unexpected(std::move(made.error()));
  return Handled{Outcome{made->id}, std::move(made->inverse)};
}

inline HandlerResult clip_created(std::expected<edit::Created<models::ClipId>, EngineError> made) {
  return created<commands::EditOutcome::Created>(std::move(made));
}

inline HandlerResult clip_updated(models::ClipId clip, ActionResult inverse) {
  return handled(commands::EditOutcome::Updated{clip}, std::move(inverse));
}

inline HandlerResult track_updated(models::TrackId track, ActionResult inverse) {
  return handled(commands::EditOutcome::UpdatedTrack{track}, std::move(inverse));
}

}  // namespace velmora::engine::handlers
