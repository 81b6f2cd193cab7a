#include "wiring/timeline_select_handlers.hpp"

#include <string>
#include <vector>

#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include "projection/group_drag.hpp"
#include "projection/selection.hpp"
#include "projection/snap.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"

namespace velmora::ui {

namespace {

QString select_text(const projection::Text& text) { return QString::fromStdString(text.str()); }

QVariantMap ghost_map(const projection::GroupGhost& ghost) {
  return {{QStringLiteral("color"), QColor(ghost.color.r, ghost.color.g, ghost.color.b, ghost.color.a)},
          {QStringLiteral("duration"), ghost.duration},
          {QStringLiteral("row"), ghost.row},
          {QStringLiteral("start"), ghost.start}};
}

}  // namespace

QVariantList ghost_variants(const projection::List<projection::GroupGhost>& ghosts) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(ghosts.size()));
  for (const projection::GroupGhost& ghost : ghosts) out.append(ghost_map(ghost));
  return out;
}

QVariant drag_variant(const projection::SnapResult& snap) {
  return QVariantMap{{QStringLiteral("snap_tick"), snap.snap_tick},
                     {QStringLiteral("start"), snap.start},
                     {QStringLiteral("snapped"), snap.snapped}};
}

QVariant drag_variant(const projection::ClipDragResolution& drag) {
  return QVariantMap{{QStringLiteral("track_id"), select_text(drag.track_id)},
                     {QStringLiteral("insert_tick"), drag.insert_tick},
                     {QStringLiteral("duration"), drag.duration},
                     {QStringLiteral("start"), drag.start},
                     {QStringLiteral("snap_tick"), drag.snap_tick},
                     {QStringLiteral("track_index"), drag.track_index},
                     {QStringLiteral("snapped"), drag.snapped},
                     {QStringLiteral("insert"), drag.insert},
                     {QStringLiteral("new_track"), drag.new_track},
                     {QStringLiteral("unchanged"), drag.unchanged},
                     {QStringLiteral("valid"), drag.valid}};
}

QVariant drag_variant(const projection::LibraryDropResolution& drop) {
  return QVariantMap{{QStringLiteral("track_id"), select_text(drop.track_id)},
                     {QStringLiteral("insert_tick"), drop.insert_tick},
                     {QStringLiteral("start"), drop.start},
                     {QStringLiteral("snap_tick"), drop.snap_tick},
                     {QStringLiteral("track_index"), drop.track_index},
                     {QStringLiteral("snapped"), drop.snapped},
                     {QStringLiteral("insert"), drop.insert}};
}

QVariant drag_variant(const projection::TransitionJunctionResolution& junction) {
  return QVariantMap{{QStringLiteral("clip_id"), select_text(junction.clip_id)},
                     {QStringLiteral("tick"), junction.tick},
                     {QStringLiteral("row"), junction.row},
                     {QStringLiteral("found"), junction.found}};
}

QVariant drag_variant(const projection::GroupDragResolution& group) {
  QVariantList moves;
  moves.reserve(static_cast<qsizetype>(group.moves.size()));
  for (const projection::ClipMove& move : group.moves) {
    moves.append(QVariantMap{{QStringLiteral("clip_id"), select_text(move.clip_id)},
                             {QStringLiteral("track_id"), select_text(move.track_id)},
                             {QStringLiteral("start"), move.start}});
  }
  return QVariantMap{{QStringLiteral("ghosts"), ghost_variants(group.ghosts)},
                     {QStringLiteral("moves"), moves},
                     {QStringLiteral("delta"), group.delta},
                     {QStringLiteral("row_delta"), group.row_delta},
                     {QStringLiteral("snap_tick"), group.snap_tick},
                     {QStringLiteral("snapped"), group.snapped},
                     {QStringLiteral("unchanged"), group.unchanged},
                     {QStringLiteral("valid"), group.valid}};
}

ClipTrimResolution trim_face(const projection::ClipTrimResolution& trim) {
  ClipTrimResolution face;
  face.ghosts = ghost_variants(trim.ghosts);
  face.new_duration = trim.new_duration;
  face.new_start = trim.new_start;
  face.snap_tick = trim.snap_tick;
  face.snapped = trim.snapped;
  face.unchanged = trim.unchanged;
  face.valid = trim.valid;
  return face;
}

void install_timeline_select_handlers(GlobalHolder& globals) {
  namespace p = projection;
  auto& drag = globals.get<DragBackend>();
  drag.on_snap_clip_start([](const Sequence& sequence, const QString& track_id, const QString& clip_id, int start,
                             int length, int threshold, int playhead) {
    return drag_variant(p::compute_drag_snap(plain_of(sequence), track_id.toStdString(), clip_id.toStdString(), start,
                                             length, threshold, playhead));
  });
  drag.on_resolve_clip_drag([](const Sequence& sequence, const QString& track_id, const QString& clip_id, int delta,
                               int target_row, int playhead, int threshold, bool magnet) {
    return drag_variant(p::resolve_clip_drag(plain_of(sequence), track_id.toStdString(), clip_id.toStdString(), delta,
                                             target_row, playhead, threshold, magnet));
  });
  drag.on_resolve_clip_trim([](const Sequence& sequence, const QString& track_id, const QString& clip_id,
                               bool start_edge, int delta, int playhead, int threshold, bool linked, bool magnet) {
    return trim_face(p::resolve_clip_trim(plain_of(sequence), track_id.toStdString(), clip_id.toStdString(), start_edge,
                                          delta, playhead, threshold, linked, magnet));
  });
  drag.on_resolve_group_drag([](const Sequence& sequence, const QStringList& selected, const QString& track_id,
                                const QString& clip_id, int delta, int target_row, int playhead, int threshold) {
    return drag_variant(p::resolve_group_drag(plain_of(sequence), plain_ids(selected), track_id.toStdString(),
                                              clip_id.toStdString(), delta, target_row, playhead, threshold));
  });
  drag.on_group_floaters([](const Sequence& sequence, const QStringList& ids) {
    return ghost_variants(p::group_floaters(plain_of(sequence), plain_ids(ids)));
  });
  drag.on_resolve_library_drop([](const Sequence& sequence, int kind, int length, int start, int target_row,
                                  int playhead, int threshold, bool magnet) {
    return drag_variant(p::resolve_library_drop(plain_of(sequence), static_cast<p::TrackKind>(kind), length, start,
                                                target_row, playhead, threshold, magnet));
  });
  drag.on_resolve_transition_junction([](const Sequence& sequence, int tick, int row, int threshold) {
    return drag_variant(p::resolve_transition_junction(plain_of(sequence), tick, row, threshold));
  });

  auto& selection = globals.get<SelectionBackend>();
  selection.on_contains([](const QStringList& ids, const QString& id) {
    return p::selection_contains(plain_ids(ids), id.toStdString());
  });
  selection.on_select_clip([](const Sequence& sequence, const QString& track_id, const QString& clip_id, bool linked) {
    return face_of(p::select_clip(plain_of(sequence), track_id.toStdString(), clip_id.toStdString(), linked));
  });
  selection.on_toggle_clip([](const Sequence& sequence, const QStringList& current, const QString& track_id,
                              const QString& clip_id, bool linked) {
    return face_of(
        p::toggle_clip(plain_of(sequence), plain_ids(current), track_id.toStdString(), clip_id.toStdString(), linked));
  });
  // `prune` and `has_link` come with the projection's handlers.
  selection.on_resolve_marquee([](const Sequence& sequence, int left, int right, float top, float bottom, bool linked) {
    return face_of(p::resolve_marquee(plain_of(sequence), left, right, top, bottom, linked));
  });
}

}  // namespace velmora::ui
