#pragma once
// Track edits: add, remove, move, rename and the four switchable flags. Each
// inverse holds exactly what its edit replaced; a removed track moves into
// its inverse whole, clips and transitions included, without being copied.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/track.hpp"

namespace velmora::engine::edit {

// A new document item and the action that takes it out again.
template <class Id>
struct Created {
  Id id;
  ActionPtr inverse;
};

// Removes a track with its clips and transitions; the inverse puts it back.
class RemoveTrackAction final : public EditAction {
 public:
  explicit RemoveTrackAction(models::TrackId track) : track_(track) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] models::TrackId track() const { return track_; }

 private:
  models::TrackId track_;
};

// Puts a removed track back at its former place in the display order.
class InsertTrackAction final : public EditAction {
 public:
  InsertTrackAction(models::Track track, std::size_t position, std::vector<models::TrackId> order = {})
      : track_(std::move(track)), position_(position), order_(std::move(order)) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] const models::Track& track() const { return track_; }
  [[nodiscard]] std::size_t position() const { return position_; }

 private:
  models::Track track_;
  std::size_t position_;
  // The whole display order before the removal: taking out the main track
  // can re-sort the others, which the position alone would not undo.
  std::vector<models::TrackId> order_;
};

// Moves a track to `to`; its inverse moves it to `back`.
class MoveTrackAction final : public EditAction {
 public:
  MoveTrackAction(models::TrackId track, std::size_t to, std::size_t back) : track_(track), to_(to), back_(back) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] std::size_t to() const { return to_; }
  [[nodiscard]] std::size_t back() const { return back_; }

 private:
  models::TrackId track_;
  std::size_t to_;
  std::size_t back_;
};

class RestoreTrackNameAction final : public EditAction {
 public:
  RestoreTrackNameAction(std::string name, models::TrackId track) : name_(std::move(name)), track_(track) {}
  ActionResult apply(EditContext& context) override;

 private:
  std::string name_;
  models::TrackId track_;
};

// Sets all four switchable flags at once.
class SetTrackFlagsAction final : public EditAction {
 public:
  SetTrackFlagsAction(models::TrackId track, bool enabled, bool muted, bool locked, bool duck_source)
      : track_(track), enabled_(enabled), muted_(muted), locked_(locked), duck_source_(duck_source) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::TrackId track_;
  bool enabled_;
  bool muted_;
  bool locked_;
  bool duck_source_;
};

namespace add_track {
// A new enabled track at `position` (the top when absent or past the end),
// which then settles into its lane zone. Fails only when track ids run out.
std::expected<Created<models::TrackId>, EngineError> execute(EditContext& context, models::TrackKind kind,
                                                             std::string name, std::optional<std::uint64_t> position,
                                                             bool pinned);
}  // namespace add_track

namespace move_track {
ActionResult execute(EditContext& context, models::TrackId track, std::uint64_t to);
}  // namespace move_track

namespace set_track_name {
// The name is stored as given: no trimming, empty and repeated names allowed.
ActionResult set_track_name(EditContext& context, models::TrackId track, std::string name);
}  // namespace set_track_name

namespace set_track_flags {
// Writes each flag given; the inverse holds all four former flags.
ActionResult execute(EditContext& context, models::TrackId track, std::optional<bool> enabled,
                     std::optional<bool> muted, std::optional<bool> locked, std::optional<bool> duck_source);
}  // namespace set_track_flags

}  // namespace velmora::engine::edit
