#pragma once
// The timeline's pure drag and selection questions: where a dragged clip,
// trimmed edge, dropped item or whole selection lands, which cut a transition
// takes, and what a click, modifier-click or rubber band selects. Each handler
// hands its arguments unchanged to the interaction logic and returns the
// answer; none keeps state or talks to a worker.

#include <QtCore/QVariant>

#include "projection/drag_records.hpp"
#include "ui_globals/trim_resolution.hpp"

namespace velmora::ui {

class GlobalHolder;

// The answers as QML reads them: maps with the records' field names, ghost and
// move lists as lists of maps, colours as QColor.
QVariant drag_variant(const projection::SnapResult& snap);
QVariant drag_variant(const projection::ClipDragResolution& drag);
QVariant drag_variant(const projection::LibraryDropResolution& drop);
QVariant drag_variant(const projection::TransitionJunctionResolution& junction);
QVariant drag_variant(const projection::GroupDragResolution& group);
QVariantList ghost_variants(const projection::List<projection::GroupGhost>& ghosts);
ClipTrimResolution trim_face(const projection::ClipTrimResolution& trim);

// Drag handlers first, then the selection handlers.
void install_timeline_select_handlers(GlobalHolder& globals);

}  // namespace velmora::ui
