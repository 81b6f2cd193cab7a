#pragma once
// Marker edits: add, change and remove, each undone by an action holding a
// copy of the one marker it concerns.

#include <expected>
#include <optional>
#include <string>

#include "action/edit/tracks.hpp"
#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/marker.hpp"

namespace velmora::engine::edit {

class RemoveMarkerAction final : public EditAction {
 public:
  explicit RemoveMarkerAction(models::MarkerId marker) : marker_(marker) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] models::MarkerId marker() const { return marker_; }

 private:
  models::MarkerId marker_;
};

// Adds a removed marker back, under its own id.
class RestoreMarkerAction final : public EditAction {
 public:
  explicit RestoreMarkerAction(models::Marker marker) : marker_(std::move(marker)) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::Marker marker_;
};

// Gives the marker with this id the stored tick, name and colour.
class ReplaceMarkerAction final : public EditAction {
 public:
  explicit ReplaceMarkerAction(models::Marker marker) : marker_(std::move(marker)) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::Marker marker_;
};

namespace marker {
// Without a colour the marker takes the palette colour at (number of
// markers) modulo 8.
std::expected<Created<models::MarkerId>, EngineError> add(EditContext& context, core::RationalTime at, std::string name,
                                                          std::optional<models::MarkerColor> color);
ActionResult set(EditContext& context, models::MarkerId marker, core::RationalTime at, std::string name,
                 models::MarkerColor color);
}  // namespace marker

}  // namespace velmora::engine::edit
