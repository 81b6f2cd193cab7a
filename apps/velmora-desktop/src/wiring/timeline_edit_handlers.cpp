#include "wiring/timeline_edit_handlers.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ui {
namespace {

std::string edit_text(const QString& text) { return text.toStdString(); }

std::vector<std::string> edit_ids(const QStringList& ids) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(ids.size()));
  for (const QString& id : ids) out.push_back(id.toStdString());
  return out;
}

// A row of a group move: a JS object (QVariantMap) or a gadget with the same
// properties. A row that cannot be read ends the walk.
std::optional<worker::GroupMove> group_move_of(const QVariant& row) {
  const QVariantMap map = record_fields(row);
  if (!map.contains(QStringLiteral("clip_id"))) return std::nullopt;
  bool ok = false;
  const int start = map.value(QStringLiteral("start")).toInt(&ok);
  if (!ok) return std::nullopt;
  return worker::GroupMove{.clip = map.value(QStringLiteral("clip_id")).toString().toStdString(),
                           .track = map.value(QStringLiteral("track_id")).toString().toStdString(),
                           .start = std::int64_t{start}};
}

}  // namespace

std::optional<std::uint8_t> track_flag_kind(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kNames{"enabled", "muted", "locked", "duck-source"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

void install_timeline_edit_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace msg = worker::msg;
  auto& editor = globals.get<EditorStore>();
  auto& timeline = globals.get<TimelineStore>();
  // Each handler owns its sender clone; a worker that has gone drops the request.
  const auto sender = [&worker] { return worker; };

  editor.on_on_clip_moved(
      [w = sender()](const QString& clip, const QString& track, int row, int start, bool insert) mutable {
        w.send(msg::MoveClip{edit_text(clip), edit_text(track), start, row, insert});
      });
  editor.on_on_group_moved([w = sender()](const QVariantList& rows) mutable {
    std::vector<worker::GroupMove> moves;
    for (const QVariant& row : rows) {
      auto move = group_move_of(row);
      if (!move) break;
      moves.push_back(std::move(*move));
    }
    w.send(msg::MoveGroup{std::move(moves)});
  });
  editor.on_on_linkage_changed([w = sender()](bool on) mutable { w.send(msg::SetLinkage{on}); });
  editor.on_on_clip_trimmed([w = sender()](const QString& clip, int start, int duration) mutable {
    w.send(msg::TrimClip{edit_text(clip), start, duration});
  });
  editor.on_on_clips_deleted(
      [w = sender()](const QStringList& ids) mutable { w.send(msg::RemoveClips{edit_ids(ids)}); });
  editor.on_on_clips_ripple_deleted(
      [w = sender()](const QStringList& ids) mutable { w.send(msg::RippleDeleteClips{edit_ids(ids)}); });
  editor.on_on_clip_reversed(
      [w = sender()](const QString& clip) mutable { w.send(msg::ReverseClip{edit_text(clip)}); });
  editor.on_on_clip_audio_extracted(
      [w = sender()](const QString& clip) mutable { w.send(msg::ExtractAudio{edit_text(clip)}); });
  editor.on_on_clip_split([w = sender()](const QString& clip, int tick) mutable {
    w.send(msg::SplitClip{edit_text(clip), tick});
  });
  timeline.on_on_marker_added([w = sender()](int tick, const QString& label, const QString& colour) mutable {
    w.send(msg::AddMarker{tick, edit_text(label), edit_text(colour)});
  });
  timeline.on_on_marker_removed(
      [w = sender()](const QString& marker) mutable { w.send(msg::RemoveMarker{edit_text(marker)}); });
  timeline.on_on_marker_set(
      [w = sender()](const QString& marker, int tick, const QString& label, const QString& colour) mutable {
        w.send(msg::SetMarker{edit_text(marker), tick, edit_text(label), edit_text(colour)});
      });
  editor.on_on_clips_copied([w = sender()](const QStringList& ids) mutable { w.send(msg::CopyClips{edit_ids(ids)}); });
  editor.on_on_paste_at([w = sender()](int tick) mutable { w.send(msg::Paste{tick}); });
  editor.on_on_clips_duplicated(
      [w = sender()](const QStringList& ids) mutable { w.send(msg::DuplicateClips{edit_ids(ids)}); });
  editor.on_on_clips_unlinked(
      [w = sender()](const QStringList& ids) mutable { w.send(msg::UnlinkClips{edit_ids(ids)}); });
  editor.on_on_track_flag_toggled([w = sender()](const QString& track, const QString& name, bool value) mutable {
    const std::string flag = edit_text(name);
    const auto kind = track_flag_kind(flag);
    if (!kind) {
      core::log::error("velmora_desktop::wire_timeline", "ignoring unknown track flag", {{"flag", flag}});
      return;
    }
    w.send(msg::SetTrackFlag{edit_text(track), *kind, value});
  });
  editor.on_on_track_removed(
      [w = sender()](const QString& track) mutable { w.send(msg::RemoveTrack{edit_text(track)}); });
  editor.on_on_track_moved([w = sender()](const QString& track, int index) mutable {
    w.send(msg::MoveTrack{edit_text(track), index});
  });
  editor.on_on_track_renamed([w = sender()](const QString& track, const QString& name) mutable {
    w.send(msg::RenameTrack{edit_text(track), edit_text(name)});
  });
}

}  // namespace velmora::ui
