#include "wiring/projection_handlers.hpp"

#include "projection/inspector.hpp"
#include "projection/params.hpp"
#include "projection/selection.hpp"
#include "projection/timecode.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"

namespace velmora::ui {

namespace {

QVariantList ruler_tick_faces(const projection::List<projection::RulerTick>& ticks) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(ticks.size()));
  for (const auto& tick : ticks) out.append(QVariant::fromValue(face_of(tick)));
  return out;
}

}  // namespace

void install_projection_handlers(GlobalHolder& globals) {
  auto& lib = globals.get<TimelineLib>();
  lib.on_format_timecode([](int frame, int fps_num, int fps_den, bool drop_frame) {
    return QString::fromStdString(projection::format_timecode(frame, fps_num, fps_den, drop_frame));
  });
  lib.on_sequence_duration(
      [](const Sequence& sequence) { return face_of(projection::sequence_duration(plain_of(sequence))); });

  globals.get<RulerBackend>().on_ticks([](float offset, float width, float pixels_per_frame, int fps_num, int fps_den) {
    return ruler_tick_faces(projection::ticks_model(offset, width, pixels_per_frame, fps_num, fps_den));
  });

  auto& inspector = globals.get<InspectorBackend>();
  inspector.on_resolve_selection([](const Sequence& sequence, const QString& track_id, const QString& clip_id) {
    return face_of(projection::resolve_selection(plain_of(sequence), track_id.toStdString(), clip_id.toStdString()));
  });
  inspector.on_sample_scalar_param([](const Clip& clip, const QString& key, int tick) {
    return face_of(projection::sample_scalar_param(plain_of(clip), key.toStdString(), tick));
  });
  inspector.on_sample_transform(
      [](const Clip& clip, int tick) { return face_of(projection::transform_sample(plain_of(clip), tick)); });
  inspector.on_sample_audio(
      [](const Clip& clip, int tick) { return face_of(projection::audio_sample(plain_of(clip), tick)); });
  inspector.on_can_duck_under_voice([](const Sequence& sequence, const QString& track_id) {
    return projection::can_duck_under_voice(plain_of(sequence), track_id.toStdString());
  });
  inspector.on_compensate_anchor_position([](const Clip& clip, const Sequence& sequence, int tick, float anchor_x,
                                             float anchor_y, float scale_x, float scale_y, float rotation) {
    return face_of(projection::compensate_anchor_position(plain_of(clip), plain_of(sequence), tick, anchor_x, anchor_y,
                                                          scale_x, scale_y, rotation));
  });

  auto& selection = globals.get<SelectionBackend>();
  selection.on_prune([](const Sequence& sequence, const QStringList& ids, const QString& primary) {
    return face_of(projection::prune_selection(plain_of(sequence), plain_ids(ids), primary.toStdString()));
  });
  selection.on_has_link([](const Sequence& sequence, const QStringList& ids) {
    return projection::selection_has_link(plain_of(sequence), plain_ids(ids));
  });
}

}  // namespace velmora::ui
