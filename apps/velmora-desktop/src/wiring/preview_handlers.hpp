#pragma once
// The preview panel's callbacks: where clips are and what a move, scale,
// rotate or anchor drag makes of the selected clip's transform (answered at
// once on the UI thread), the view's zoom and pan kept in range, the motion
// path's keyframe selection and commits, and the transform gesture's talk
// with the preview worker (start, live overrides, commit, abandon, clear).

#include <optional>

#include <QtCore/QVariant>

#include "projection/motion_path.hpp"
#include "projection/preview_select.hpp"
#include "projection/preview_view.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// Records as QML reads them: maps with the records' field names.
QVariant preview_variant(const projection::PreviewDragResolution& resolution);
QVariant preview_variant(const projection::PreviewView& view);
QVariant preview_variant(const projection::PreviewHit& hit);
QVariant preview_variant(const projection::PreviewSelectionBox& box);
QVariant preview_variant(const projection::PreviewSpritePlacement& placement);
QVariant preview_variant(const projection::MotionPath& path);
QVariant preview_variant(const projection::MotionPathDragResolution& resolution);

// A resolution handed back by QML (a map or a gadget with the same
// properties); missing fields read as 0 and false.
projection::PreviewDragResolution preview_resolution_of(const QVariant& value);

void install_preview_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
