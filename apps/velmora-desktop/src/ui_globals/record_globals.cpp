#include <limits>

#include <QtCore/QMetaProperty>

#include "projection/timeline_actions.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/record_convert.hpp"

namespace velmora::ui {

const Project& initial_project() {
  static const Project project = face_of(projection::Project{});
  return project;
}

void EditorStore::apply_projection(const ProjectRecords& records) {
  set_project(records.project);
  set_missing_media_count(records.missing_media_count);
  set_can_undo(records.can_undo);
  set_can_redo(records.can_redo);
  const int epoch = get_projection_epoch();
  set_projection_epoch(epoch < std::numeric_limits<int>::max() ? epoch + 1 : epoch);
  set_project_dirty(records.project_dirty);
  set_has_project_file(records.has_project_file);
  set_project_name(records.project_name);
  set_project_file_path(records.project_file_path);
}

TextClipStyle InspectorBackend::make_text_clip_style(const QVariantMap& fields) const {
  TextClipStyle style;
  const QMetaObject& meta = TextClipStyle::staticMetaObject;
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    const QMetaProperty property = meta.property(i);
    const auto found = fields.constFind(QString::fromLatin1(property.name()));
    if (found != fields.constEnd()) property.writeOnGadget(&style, *found);
  }
  return style;
}

float TimelineLib::calc_viewport_width(const Sequence& sequence, float pixels_per_frame) {
  const RationalTime duration = sequence_duration(sequence);
  return projection::timeline::content_width(duration.value, sequence.frame_rate.num, sequence.frame_rate.den,
                                             pixels_per_frame);
}

}  // namespace velmora::ui
