#include "wiring/graph_editor_handlers.hpp"

#include <memory>
#include <optional>
#include <string>

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include "projection/graph_editor.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ui {

namespace {

namespace vp = projection;
namespace msg = worker::msg;

// Shared by the handlers of one window, on the UI thread only; a drag keeps
// its own copy of the mapping, so nothing a drag does changes `mapping`.
struct GraphCells {
  std::optional<vp::PlotMapping> mapping;
  std::optional<vp::GraphDragSession> drag;
  std::optional<vp::GraphHandleSession> handle;
};

// The globals the handlers read, reachable only on the UI thread and only
// while the window lives.
struct GraphWindow {
  WeakGlobal<GraphBackend> graph;
  WeakGlobal<TimelineStore> timeline;
  WeakGlobal<EditorStore> editor;
};

struct GraphView {
  GraphBackend& graph;
  TimelineStore& timeline;
  EditorStore& editor;

  [[nodiscard]] vp::Sequence sequence() const { return plain_of(editor.get_project().sequence); }
};

std::optional<GraphView> upgrade(const GraphWindow& window) {
  GraphBackend* graph = window.graph.upgrade();
  TimelineStore* timeline = window.timeline.upgrade();
  EditorStore* editor = window.editor.upgrade();
  if (graph == nullptr || timeline == nullptr || editor == nullptr) return std::nullopt;
  return GraphView{*graph, *timeline, *editor};
}

// What a gesture reads from the UI; the strings outlive the target.
struct GraphReading {
  std::string clip_id;
  std::string key;
  std::int32_t component = 0;
  std::int32_t playhead = 0;

  explicit GraphReading(const GraphView& view)
      : clip_id(view.timeline.get_selected_clip_id().toStdString()),
        key(view.graph.get_channel_key().toStdString()),
        component(view.graph.get_channel_component()),
        playhead(view.timeline.get_playhead()) {}
  [[nodiscard]] vp::GraphTarget target() const { return {clip_id, key, component, playhead}; }
};

QVariantList graph_dot_rows(const vp::List<vp::GraphDot>& dots) {
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(dots.size()));
  for (const vp::GraphDot& dot : dots) {
    rows.append(QVariantMap{{QStringLiteral("easing"), dot.easing},
                            {QStringLiteral("plot_x"), dot.plot_x},
                            {QStringLiteral("plot_y"), dot.plot_y},
                            {QStringLiteral("tick"), dot.tick},
                            {QStringLiteral("value"), dot.value},
                            {QStringLiteral("selected"), dot.selected}});
  }
  return rows;
}

void write_graph_channels(GraphBackend& graph, const vp::GraphRefresh& refresh) {
  QVariantList rows;
  QStringList labels;
  for (const vp::GraphChannel& channel : refresh.channels) {
    rows.append(QVariantMap{{QStringLiteral("key"), QString::fromStdString(channel.key.str())},
                            {QStringLiteral("label"), QString::fromStdString(channel.label.str())},
                            {QStringLiteral("component"), channel.component}});
  }
  for (const vp::Text& label : refresh.labels) labels.append(QString::fromStdString(label.str()));
  graph.set_channels(rows);
  graph.set_channel_labels(labels);
  graph.set_channel_index(refresh.index);
  graph.set_channel_key(QString::fromStdString(refresh.key.str()));
  graph.set_channel_component(refresh.component);
}

// The project's own curve in the plot of `mapping`; the channel list stays as
// it is. Returns the mapping of the drawn curve, if one was drawn.
std::optional<vp::PlotMapping> redraw_from_project(const GraphView& view, std::string_view clip_id,
                                                   std::string_view key, std::int32_t component, std::int32_t playhead,
                                                   const vp::PlotMapping& mapping, std::int32_t selected_tick) {
  const vp::GraphRefresh refresh = vp::refresh_graph(view.sequence(), clip_id, key, playhead, mapping.plot_width,
                                                     mapping.plot_height, component, selected_tick);
  apply_graph_geometry(view.graph, refresh.geometry);
  return refresh.geometry.mapping;
}

void install_graph_view_handlers(GraphBackend& graph, const GraphWindow& window,
                                 const std::shared_ptr<GraphCells>& cells) {
  graph.on_toggle_visible([window] {
    if (auto view = upgrade(window)) view->graph.set_visible(!view->graph.get_visible());
  });
  graph.on_set_channel([window](const QString& key, int component) {
    if (auto view = upgrade(window)) {
      view->graph.set_channel_key(key);
      view->graph.set_channel_component(component);
    }
  });
  graph.on_refresh(
      [window, cells](const Sequence& sequence, const QString& clip_id, int playhead, float width, float height) {
        auto view = upgrade(window);
        if (!view || cells->drag || cells->handle) return;
        const vp::GraphRefresh refresh = vp::refresh_graph(
            plain_of(sequence), clip_id.toStdString(), view->graph.get_channel_key().toStdString(), playhead, width,
            height, view->graph.get_channel_component(), view->graph.get_selected_tick());
        write_graph_channels(view->graph, refresh);
        cells->mapping = refresh.geometry.mapping;
        apply_graph_geometry(view->graph, refresh.geometry);
      });
  graph.on_select_dot([window, cells](int tick) {
    auto view = upgrade(window);
    if (!view) return;
    view->graph.set_selected_tick(tick);
    if (!cells->mapping) return;
    const GraphReading read(*view);
    cells->mapping =
        redraw_from_project(*view, read.clip_id, read.key, read.component, read.playhead, *cells->mapping, tick);
  });
}

void install_graph_commit_handlers(GraphBackend& graph, const GraphWindow& window,
                                   const std::shared_ptr<GraphCells>& cells, const worker::WorkerHandle& worker) {
  graph.on_insert_at([window, cells, w = worker](float x, float /*y*/) mutable {
    auto view = upgrade(window);
    if (!view || !cells->mapping) return;
    const GraphReading read(*view);
    std::optional<vp::GraphEdit> edit = vp::resolve_graph_insert(view->sequence(), read.target(), *cells->mapping, x);
    if (!edit) return;
    const auto tick = static_cast<int>(edit->to_tick);
    commit_graph_edit(w, read.clip_id, std::move(*edit));
    view->graph.set_selected_tick(tick);
  });
  graph.on_delete_dot([window, cells, w = worker](int tick) mutable {
    auto view = upgrade(window);
    if (!view) return;
    cells->drag.reset();
    cells->handle.reset();
    const std::optional<models::ClipParam> param = vp::graph_param_ref(view->graph.get_channel_key().toStdString());
    if (!param) return;
    w.send(msg::RemoveParamKeyframe{view->timeline.get_selected_clip_id().toStdString(), *param, tick});
    if (view->graph.get_selected_tick() == tick) view->graph.set_selected_tick(-1);
  });
  graph.on_apply_preset([window, w = worker](int index) mutable {
    auto view = upgrade(window);
    if (!view) return;
    const int tick = view->graph.get_selected_tick();
    if (tick < 0) return;
    const std::optional<models::ClipParam> param = vp::graph_param_ref(view->graph.get_channel_key().toStdString());
    if (!param) return;
    // 0 bounce out, 1 elastic out, anything else back out.
    const std::uint32_t preset = index == 0 ? 0U : (index == 1 ? 1U : 2U);
    w.send(msg::ApplyEasingPreset{view->timeline.get_selected_clip_id().toStdString(), *param, tick, preset});
  });
}

void install_graph_dot_drag_handlers(GraphBackend& graph, const GraphWindow& window,
                                     const std::shared_ptr<GraphCells>& cells, const worker::WorkerHandle& worker) {
  graph.on_drag_begin([window, cells](int tick) {
    auto view = upgrade(window);
    if (!view || !cells->mapping) return;
    const GraphReading read(*view);
    std::optional<vp::GraphDragSession> session =
        vp::begin_graph_drag(view->sequence(), read.target(), *cells->mapping, tick);
    if (!session) return;
    view->graph.set_selected_tick(tick);
    cells->drag = std::move(session);
  });
  graph.on_drag_move([window, cells](float x, float y) {
    auto view = upgrade(window);
    if (!view || !cells->drag) return;
    if (auto drawn = vp::graph_drag_move(*cells->drag, view->sequence(), x, y))
      apply_graph_geometry(view->graph, *drawn);
  });
  graph.on_drag_end([window, cells, w = worker](bool commit) mutable {
    auto view = upgrade(window);
    if (!view) return;
    std::optional<vp::GraphDragSession> session = std::exchange(cells->drag, std::nullopt);
    if (!session) return;
    if (commit && session->moved) {
      std::optional<vp::GraphEdit> edit = vp::graph_drag_commit(*session, view->sequence());
      if (!edit) return;
      commit_graph_edit(w, session->clip_id.view(), std::move(*edit));
      view->graph.set_selected_tick(session->tick);
      return;
    }
    // The mapping cell stays as it was before the gesture.
    (void)redraw_from_project(*view, session->clip_id.view(), session->channel_key.view(), session->component,
                              session->playhead, session->mapping, view->graph.get_selected_tick());
  });
}

void install_graph_handle_drag_handlers(GraphBackend& graph, const GraphWindow& window,
                                        const std::shared_ptr<GraphCells>& cells, const worker::WorkerHandle& worker) {
  graph.on_handle_drag_begin([window, cells](int handle) {
    auto view = upgrade(window);
    if (!view || !cells->mapping) return;
    const int selected = view->graph.get_selected_tick();
    if (selected < 0) return;
    const GraphReading read(*view);
    std::optional<vp::GraphHandleSession> session =
        vp::begin_handle_drag(view->sequence(), read.target(), *cells->mapping, selected, handle);
    if (session) cells->handle = std::move(session);
  });
  graph.on_handle_drag_move([window, cells](float x, float y) {
    auto view = upgrade(window);
    if (!view || !cells->handle) return;
    if (auto drawn = vp::handle_drag_move(*cells->handle, view->sequence(), x, y)) {
      apply_graph_geometry(view->graph, *drawn);
    }
  });
  graph.on_handle_drag_end([window, cells, w = worker](bool commit) mutable {
    auto view = upgrade(window);
    if (!view) return;
    std::optional<vp::GraphHandleSession> session = std::exchange(cells->handle, std::nullopt);
    if (!session) return;
    if (commit && session->moved) {
      if (std::optional<vp::GraphEdit> edit = vp::handle_drag_commit(*session, view->sequence())) {
        commit_graph_edit(w, session->clip_id.view(), std::move(*edit));
      }
      return;
    }
    (void)redraw_from_project(*view, session->clip_id.view(), session->channel_key.view(), session->component,
                              session->playhead, session->mapping, session->tick);
  });
}

}  // namespace

void apply_graph_geometry(GraphBackend& graph, const vp::GraphGeometry& geometry) {
  graph.set_curve_path(QString::fromStdString(geometry.path.str()));
  graph.set_dots(graph_dot_rows(geometry.dots));
  graph.set_grid_bottom_label(QString::fromStdString(geometry.label_low.str()));
  graph.set_grid_mid_label(QString::fromStdString(geometry.label_mid.str()));
  graph.set_grid_top_label(QString::fromStdString(geometry.label_high.str()));
  graph.set_grid_bottom_y(geometry.label_low_y);
  graph.set_grid_mid_y(geometry.label_mid_y);
  graph.set_grid_top_y(geometry.label_high_y);
  graph.set_playhead_x(geometry.playhead_x);
  graph.set_playhead_in_range(geometry.playhead_visible);
  graph.set_plot_width(geometry.plot_width);
  graph.set_plot_height(geometry.plot_height);
  if (const std::optional<vp::SegmentHandles>& handles = geometry.handles) {
    graph.set_handles_visible(true);
    graph.set_handle_out_x(handles->handle1.x);
    graph.set_handle_out_y(handles->handle1.y);
    graph.set_handle_in_x(handles->handle2.x);
    graph.set_handle_in_y(handles->handle2.y);
    graph.set_handle_out_path(QString::fromStdString(vp::graph_handle_line(handles->start, handles->handle1)));
    graph.set_handle_in_path(QString::fromStdString(vp::graph_handle_line(handles->end, handles->handle2)));
  } else {
    graph.set_handles_visible(false);
    graph.set_handle_out_path({});
    graph.set_handle_in_path({});
  }
  graph.set_segment_selected(geometry.segment_selected);
}

void commit_graph_edit(worker::WorkerHandle& worker, std::string_view clip_id, vp::GraphEdit edit) {
  const std::optional<models::ClipParam> param = vp::graph_param_ref(edit.param_key.view());
  if (!param) {
    core::log::error("velmora_desktop::wire_timeline", "graph commit: unknown param", {{"key", edit.param_key.str()}});
    return;
  }
  // A stopped worker drops the request; there is no one left to tell.
  if (edit.is_move) {
    (void)worker.send(msg::MoveParamKeyframe{std::string(clip_id), *param, edit.from_tick, edit.to_tick, edit.value,
                                             edit.easing, edit.tangents});
  } else {
    (void)worker.send(
        msg::SetParamKeyframe{std::string(clip_id), *param, edit.to_tick, edit.value, edit.easing, edit.tangents});
  }
}

void install_graph_editor_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  auto& graph = globals.get<GraphBackend>();
  const GraphWindow window{globals.as_weak<GraphBackend>(), globals.as_weak<TimelineStore>(),
                           globals.as_weak<EditorStore>()};
  const auto cells = std::make_shared<GraphCells>();
  install_graph_view_handlers(graph, window, cells);
  install_graph_commit_handlers(graph, window, cells, worker);
  install_graph_dot_drag_handlers(graph, window, cells, worker);
  install_graph_handle_drag_handlers(graph, window, cells, worker);
}

}  // namespace velmora::ui
