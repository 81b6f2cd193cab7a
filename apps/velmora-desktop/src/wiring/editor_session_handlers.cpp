#include "wiring/editor_session_handlers.hpp"

#include <cmath>
#include <limits>

#include "media/playback.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

std::vector<FileFilter> media_file_filters() {
  const auto list = [](std::initializer_list<const char*> extensions) {
    QStringList out;
    for (const char* e : extensions) out.push_back(QString::fromLatin1(e));
    return out;
  };
  return {
      {QStringLiteral("Media"), list({"mp4", "mov", "mkv", "webm", "m4v", "mp3", "wav", "m4a", "aac", "flac", "ogg",
                                      "png", "jpg", "jpeg", "webp"})},
      {QStringLiteral("Video"), list({"mp4", "mov", "mkv", "webm", "m4v"})},
      {QStringLiteral("Audio"), list({"mp3", "wav", "m4a", "aac", "flac", "ogg"})},
      {QStringLiteral("Images"), list({"png", "jpg", "jpeg", "webp"})},
  };
}

std::uint32_t physical_pixels(float logical, float scale) {
  const float scaled = logical * scale;
  if (std::isnan(scaled) || scaled <= 0.0F) return 0;
  const float rounded = std::round(scaled);
  if (rounded >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

void install_editor_session_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                                     const EditorSessionContext& context) {
  namespace msg = worker::msg;
  auto& editor = globals.get<EditorStore>();
  auto& preview = globals.get<PreviewStore>();
  const WeakGlobal<TimelineStore> timeline = globals.as_weak<TimelineStore>();

  editor.on_on_playhead_changed([w = worker, gate = context.gate, audio = context.audio, timeline](int frame) mutable {
    if (gate) gate->record_scrub(InteractionGate::Clock::now());
    w.send(msg::RenderFrame{frame});
    // During playback the audio keeps its own clock; a gone window still seeks.
    if (auto* store = timeline.upgrade(); store != nullptr && store->get_playing()) return;
    media::seek_preview(audio, frame);
  });
  editor.on_on_hover_preview([w = worker](int frame) mutable { w.send(msg::RenderFrame{frame}); });
  editor.on_on_hover_preview_ended([w = worker, timeline]() mutable {
    if (auto* store = timeline.upgrade()) w.send(msg::RenderFrame{store->get_playhead()});
  });
  preview.on_viewport_changed([w = worker, scale = context.scale](float width, float height) mutable {
    const float factor = scale ? scale() : 1.0F;
    w.send(msg::SetViewport{physical_pixels(width, factor), physical_pixels(height, factor)});
  });
  editor.on_on_main_magnet_changed([w = worker](bool on) mutable { w.send(msg::SetMainMagnet{on}); });
  editor.on_on_undo([w = worker]() mutable { w.send(msg::Undo{}); });
  editor.on_on_redo([w = worker]() mutable { w.send(msg::Redo{}); });
  if (context.dialogs) {
    editor.on_on_import_clicked([w = worker, dialogs = context.dialogs]() mutable {
      dialogs->open_files(true, media_file_filters(), [w](const FileDialogs::Paths& chosen) mutable {
        for (const auto& path : chosen) w.send(msg::Import{path});
      });
    });
    editor.on_on_relink_media_requested([w = worker, dialogs = context.dialogs](const QString& media) mutable {
      dialogs->open_files(false, media_file_filters(),
                          [w, id = media.toStdString()](const FileDialogs::Paths& chosen) mutable {
                            if (!chosen.empty()) w.send(msg::RelinkMedia{id, chosen.front()});
                          });
    });
    editor.on_on_relink_folder_requested([w = worker, dialogs = context.dialogs]() mutable {
      dialogs->pick_folder([w](const FileDialogs::Path& folder) mutable {
        if (folder) w.send(msg::RelinkFolder{*folder});
      });
    });
  }
  editor.on_on_media_deleted([w = worker](const QString& media, bool with_clips) mutable {
    w.send(msg::RemoveMedia{media.toStdString(), with_clips});
  });
}

}  // namespace velmora::ui
