#include "window/shell_logic.hpp"

#include <QtCore/QLocale>

#include "shell/keys.hpp"
#include "shell/number_text.hpp"
#include "shell/pane_layout.hpp"
#include "shell/scrollbar.hpp"
#include "shell/theme.hpp"

namespace velmora::window {
namespace {

QString key_action_name(shell::KeyAction action) {
  using A = shell::KeyAction;
  switch (action) {
    case A::none: return QStringLiteral("none");
    case A::save_settings_and_close: return QStringLiteral("save_settings_and_close");
    case A::new_project: return QStringLiteral("new_project");
    case A::open_project: return QStringLiteral("open_project");
    case A::dismiss_message: return QStringLiteral("dismiss_message");
    case A::close_confirm_delete: return QStringLiteral("close_confirm_delete");
    case A::close_confirm_delete_project: return QStringLiteral("close_confirm_delete_project");
    case A::close_relink: return QStringLiteral("close_relink");
    case A::close_export: return QStringLiteral("close_export");
    case A::close_canvas: return QStringLiteral("close_canvas");
    case A::save_project: return QStringLiteral("save_project");
    case A::split: return QStringLiteral("split");
    case A::undo: return QStringLiteral("undo");
    case A::redo: return QStringLiteral("redo");
    case A::copy: return QStringLiteral("copy");
    case A::paste: return QStringLiteral("paste");
    case A::duplicate: return QStringLiteral("duplicate");
    case A::toggle_loop: return QStringLiteral("toggle_loop");
    case A::zoom_in: return QStringLiteral("zoom_in");
    case A::zoom_out: return QStringLiteral("zoom_out");
    case A::zoom_to_fit: return QStringLiteral("zoom_to_fit");
    case A::clear_range: return QStringLiteral("clear_range");
    case A::delete_selected: return QStringLiteral("delete_selected");
    case A::clear_selection: return QStringLiteral("clear_selection");
    case A::toggle_play: return QStringLiteral("toggle_play");
    case A::shuttle_reverse: return QStringLiteral("shuttle_reverse");
    case A::pause: return QStringLiteral("pause");
    case A::shuttle_forward: return QStringLiteral("shuttle_forward");
    case A::range_in: return QStringLiteral("range_in");
    case A::range_out: return QStringLiteral("range_out");
    case A::add_marker: return QStringLiteral("add_marker");
    case A::nudge_or_step: return QStringLiteral("nudge_or_step");
    case A::nudge: return QStringLiteral("nudge");
    case A::seek_start: return QStringLiteral("seek_start");
    case A::seek_end: return QStringLiteral("seek_end");
  }
  return QStringLiteral("none");
}

shell::PaneLayout layout_from(const QVariantMap& m) {
  shell::PaneLayout l;
  l.window_width = m.value(QStringLiteral("window_width")).toFloat();
  l.body_height = m.value(QStringLiteral("body_height")).toFloat();
  l.theme_index = m.value(QStringLiteral("theme_index"), shell::kDarkBlue).toInt();
  l.flags.library_open = m.value(QStringLiteral("library_open")).toBool();
  l.flags.inspector_open = m.value(QStringLiteral("inspector_open")).toBool();
  l.flags.agent_open = m.value(QStringLiteral("agent_open")).toBool();
  l.flags.timeline_open = m.value(QStringLiteral("timeline_open")).toBool();
  const shell::Theme& t = shell::theme_for_index(l.theme_index);
  l.metrics = shell::PaneMetrics{
      .pane_min_width = t.pane_min_width,
      .pane_max_width = t.pane_max_width,
      .timeline_min_height = t.timeline_min_height,
      .timeline_max_height = t.timeline_max_height,
      .grip_size = t.grip_size,
      .bar_height = t.bar_height,
      .space_8 = t.space_8,
  };
  return l;
}

shell::PaneSizes sizes_from(const QVariantMap& m) {
  return shell::PaneSizes{
      .library_width = m.value(QStringLiteral("library_width")).toFloat(),
      .inspector_width = m.value(QStringLiteral("inspector_width")).toFloat(),
      .assistant_width = m.value(QStringLiteral("assistant_width")).toFloat(),
      .timeline_height = m.value(QStringLiteral("timeline_height")).toFloat(),
  };
}

QVariantMap sizes_map(float library, float inspector, float assistant, float timeline) {
  return QVariantMap{
      {QStringLiteral("library_width"), library},
      {QStringLiteral("inspector_width"), inspector},
      {QStringLiteral("assistant_width"), assistant},
      {QStringLiteral("timeline_height"), timeline},
  };
}

shell::ScrollbarGeometry bar_of(qreal track, qreal content, qreal visible, qreal thumb_min) {
  return shell::ScrollbarGeometry{
      .track_length = static_cast<float>(track),
      .content_length = static_cast<float>(content),
      .visible_length = static_cast<float>(visible),
      .thumb_min_length = static_cast<float>(thumb_min),
  };
}

}  // namespace

QVariantMap ShellLogic::decide_key(int key, int modifiers, const QVariantMap& surfaces) const {
  const shell::KeyPress press{
      .code = key,
      .alt = (modifiers & Qt::AltModifier) != 0,
      .control = (modifiers & Qt::ControlModifier) != 0,
      .shift = (modifiers & Qt::ShiftModifier) != 0,
      .meta = (modifiers & Qt::MetaModifier) != 0,
  };
  const shell::Surfaces open{
      .settings_open = surfaces.value(QStringLiteral("settings_open")).toBool(),
      .launch_screen_open = surfaces.value(QStringLiteral("launch_screen_open")).toBool(),
      .session_error_shown = surfaces.value(QStringLiteral("session_error_shown")).toBool(),
      .confirm_delete_open = surfaces.value(QStringLiteral("confirm_delete_open")).toBool(),
      .confirm_delete_project_open = surfaces.value(QStringLiteral("confirm_delete_project_open")).toBool(),
      .relink_open = surfaces.value(QStringLiteral("relink_open")).toBool(),
      .export_open = surfaces.value(QStringLiteral("export_open")).toBool(),
      .export_running = surfaces.value(QStringLiteral("export_running")).toBool(),
      .canvas_open = surfaces.value(QStringLiteral("canvas_open")).toBool(),
  };
  const shell::KeyDecision d = shell::decide_key(press, open);
  return QVariantMap{
      {QStringLiteral("action"), key_action_name(d.action)},
      {QStringLiteral("accepted"), d.accepted},
      {QStringLiteral("save_with_shift"), d.save_with_shift},
      {QStringLiteral("dx"), d.dx},
      {QStringLiteral("dy"), d.dy},
      {QStringLiteral("frames"), d.frames},
  };
}

QVariantMap ShellLogic::pane_limits(const QVariantMap& layout, const QVariantMap& sizes) const {
  const shell::PaneLimits l = layout_from(layout).limits(sizes_from(sizes));
  return sizes_map(l.library_width, l.inspector_width, l.assistant_width, l.timeline_height);
}

QVariantMap ShellLogic::clamp_pane_sizes(const QVariantMap& layout, const QVariantMap& sizes) const {
  const shell::PaneSizes s = layout_from(layout).clamp(sizes_from(sizes));
  return sizes_map(s.library_width, s.inspector_width, s.assistant_width, s.timeline_height);
}

int ShellLogic::layout_signature(const QVariantMap& layout) const { return layout_from(layout).layout_signature(); }

qreal ShellLogic::scrollbar_thumb_length(qreal track, qreal content, qreal visible, qreal thumb_min) const {
  return bar_of(track, content, visible, thumb_min).thumb_length();
}

qreal ShellLogic::scrollbar_thumb_pos(qreal track, qreal content, qreal visible, qreal thumb_min, qreal offset) const {
  return bar_of(track, content, visible, thumb_min).thumb_pos(static_cast<float>(offset));
}

qreal ShellLogic::scrollbar_travel(qreal track, qreal content, qreal visible, qreal thumb_min) const {
  return bar_of(track, content, visible, thumb_min).travel();
}

qreal ShellLogic::scrollbar_press(qreal track, qreal content, qreal visible, qreal thumb_min, qreal offset,
                                  qreal pointer) const {
  return bar_of(track, content, visible, thumb_min)
      .offset_after_press(static_cast<float>(pointer), static_cast<float>(offset));
}

qreal ShellLogic::scrollbar_drag(qreal track, qreal content, qreal visible, qreal thumb_min, qreal offset,
                                 qreal start_offset, qreal start_pointer, qreal pointer) const {
  const auto moved = bar_of(track, content, visible, thumb_min)
                         .offset_during_drag(static_cast<float>(start_offset), static_cast<float>(start_pointer),
                                             static_cast<float>(pointer));
  return moved ? *moved : offset;
}

QVariant ShellLogic::read_number(const QString& text) const {
  // The UI's decimal separator: the locale's, a point by default.
  const QString separator = QLocale().decimalPoint();
  const char point = separator.size() == 1 && separator.at(0).unicode() < 0x80 ? separator.at(0).toLatin1() : '.';
  const QByteArray utf8 = text.toUtf8();
  const auto value =
      shell::read_number(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), point);
  return value ? QVariant(static_cast<double>(*value)) : QVariant();
}

QString ShellLogic::whole_number_text(qreal value) const {
  return QString::fromStdString(shell::whole_number_text(static_cast<float>(value)));
}

QString ShellLogic::export_label(bool job_running, qreal progress) const {
  return QString::fromStdString(shell::export_label(job_running, progress));
}

}  // namespace velmora::window
