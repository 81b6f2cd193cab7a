#pragma once
// The editor callbacks that steer the session rather than edit one clip:
// playhead and hover frames, the preview area's size, the main-track magnet,
// undo and redo, and removing media. Each becomes a request to the preview
// worker; none waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "wiring/file_dialogs.hpp"
#include "wiring/interaction_gate.hpp"
#include "worker/handle.hpp"
#include "worker/media_messages.hpp"

namespace velmora::ui {

class GlobalHolder;

// Logical size times the scale, rounded half away from zero, saturated to
// 0..2^32-1 (NaN and negatives give 0).
std::uint32_t physical_pixels(float logical, float scale);

// "Media", "Video", "Audio", "Images": the import and relink dialogs' filters.
std::vector<FileFilter> media_file_filters();

struct EditorSessionContext {
  std::shared_ptr<InteractionGate> gate;
  // The mixer and its clock: a playhead moved while not playing is heard
  // briefly. Without a sender nothing is sent.
  worker::AudioHandle audio;
  // The window's scale factor; 1 when there is no window.
  std::function<float()> scale = [] { return 1.0F; };
  // The media import dialog; without one `on_import_clicked` stays unhandled.
  std::shared_ptr<FileDialogs> dialogs;
};

void install_editor_session_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                                     const EditorSessionContext& context);

}  // namespace velmora::ui
