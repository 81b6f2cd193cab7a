#include "action/edit/markers.hpp"

#include <utility>

namespace velmora::engine::edit {

namespace {

using models::Marker;
using models::MarkerColor;
using models::MarkerId;

constexpr std::size_t kPaletteSize = 8;  // teal .. green

EngineError unknown_marker(MarkerId marker) { return models::ModelError(models::model_error::UnknownMarker{marker}); }

}  // namespace

ActionResult RemoveMarkerAction::apply(EditContext& context) {
  std::optional<Marker> removed = context.project.timeline.remove_marker(marker_);
  if (!removed) return std::unexpected(unknown_marker(marker_));
  return std::make_unique<RestoreMarkerAction>(std::move(*removed));
}

ActionResult RestoreMarkerAction::apply(EditContext& context) {
  auto added = context.project.timeline.add_marker(marker_);
  if (!added) return std::unexpected(EngineError(std::move(added.error())));
  return std::make_unique<RemoveMarkerAction>(*added);
}

ActionResult ReplaceMarkerAction::apply(EditContext& context) {
  return marker::set(context, marker_.id, marker_.tick, std::move(marker_.name), marker_.color);
}

namespace marker {

std::expected<Created<MarkerId>, EngineError> add(EditContext& context, core::RationalTime at, std::string name,
                                                  std::optional<MarkerColor> color) {
  models::Timeline& timeline = context.project.timeline;
  const MarkerColor chosen = color.value_or(static_cast<MarkerColor>(timeline.markers.size() % kPaletteSize));
  auto id = MarkerId::next();
  if (!id) return std::unexpected(EngineError(std::move(id.error())));
  auto added = timeline.add_marker(Marker{*id, at, std::move(name), chosen});
  if (!added) return std::unexpected(EngineError(std::move(added.error())));
  return Created<MarkerId>{*added, std::make_unique<RemoveMarkerAction>(*added)};
}

ActionResult set(EditContext& context, MarkerId marker, core::RationalTime at, std::string name, MarkerColor color) {
  models::Timeline& timeline = context.project.timeline;
  const Marker* current = timeline.marker(marker);
  if (current == nullptr) return std::unexpected(unknown_marker(marker));
  Marker former = *current;
  if (auto changed = timeline.set_marker(marker, at, std::move(name), color); !changed) {
    return std::unexpected(EngineError(std::move(changed.error())));
  }
  return std::make_unique<ReplaceMarkerAction>(std::move(former));
}

}  // namespace marker

}  // namespace velmora::engine::edit
