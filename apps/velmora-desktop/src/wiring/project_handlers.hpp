#pragma once
// The callbacks that act on the project as a whole and on the window: new,
// open and delete from the launch screen, rename and save, the canvas and
// export dialogs, and the window's close.

#include <filesystem>
#include <functional>

#include <QtCore/QString>

#include "wiring/file_dialogs.hpp"
#include "wiring/session.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// The export dialog's first destination: the videos folder, else the home
// folder, else the temporary folder, with "untitled.mp4".
std::filesystem::path default_export_path();

// `path` when it does not exist, else "stem (1).ext", "stem (2).ext", ... the
// first that does not.
std::filesystem::path first_free_path(const std::filesystem::path& path);

// A project file chosen outside the drafts is copied into a new draft, which
// is then opened.
void open_chosen_project(GlobalHolder& globals, worker::WorkerHandle& worker, const session::DraftsRoot& drafts,
                         const std::filesystem::path& source);

struct ProjectHandlersContext {
  session::DraftsRoot drafts;
  std::function<void()> quit;  // ends the UI event loop
  std::filesystem::path export_default = default_export_path();
  // Open and the export destination's browse need it; without one they stay unhandled.
  std::shared_ptr<FileDialogs> dialogs;
};

// Installs the handlers, fills the project list once and sets the export
// destination.
void install_project_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                              const ProjectHandlersContext& context);

}  // namespace velmora::ui
