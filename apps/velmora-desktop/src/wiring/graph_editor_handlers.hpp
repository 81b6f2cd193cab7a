#pragma once
// The keyframe graph editor's callbacks. They keep, on the UI thread, the
// mapping of the last drawn curve and at most one dot drag and one handle
// drag; drags redraw from a local copy of the channel and commit one request
// to the preview worker when they end. Refreshes are skipped while a drag
// draws, so a project published meanwhile does not overwrite its drawing.

#include <string_view>

#include "projection/graph_edit.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;
class GraphBackend;

// Writes one geometry into the graph's properties (the dot list replaced).
void apply_graph_geometry(GraphBackend& graph, const projection::GraphGeometry& geometry);

// One request for a graph edit: a keyframe move, or a keyframe set in place.
// A key without a parameter reference is logged and sends nothing.
void commit_graph_edit(worker::WorkerHandle& worker, std::string_view clip_id, projection::GraphEdit edit);

void install_graph_editor_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
