#pragma once
// Switching between the launch screen and the editor, and the launch
// screen's project list. These run on the UI thread; the open project is
// only ever changed by requests to the preview worker, sent in order.

#include <filesystem>
#include <functional>
#include <variant>

#include <QtCore/QVariantList>

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

namespace session {

struct NewProject {};
struct OpenPath {
  std::filesystem::path path;
};
using SessionChange = std::variant<NewProject, OpenPath>;

// Where new drafts come from and where the list is read; the real store by
// default, a temporary root in tests.
struct DraftsRoot {
  std::filesystem::path root;  // empty: the user's drafts folder
};

// The project rows, newest first: {modified, name, path} maps.
QVariantList project_rows(const DraftsRoot& drafts);
void refresh_projects(GlobalHolder& globals, const DraftsRoot& drafts);

// On the launch screen: `quit`. In the editor: the open project is saved
// where it is bound, the list refreshed and the launch screen shown.
void request_close(GlobalHolder& globals, worker::WorkerHandle& worker, const DraftsRoot& drafts,
                   const std::function<void()>& quit);

// New: a draft is made here, the worker starts an unbound project and saves
// it into that draft.
// The leading save of the project that was open goes only while an editor
// session is shown: from the launch screen it was saved when it closed, and
// may have been deleted since.
void change_session(GlobalHolder& globals, worker::WorkerHandle& worker, const DraftsRoot& drafts,
                    const SessionChange& change);

// Deletes the draft whose project file (or draft id) is `project` and
// refreshes the list. When the worker holds that draft it is first moved to
// a new unbound project, so that no later save or autosave brings it back.
void delete_project(GlobalHolder& globals, worker::WorkerHandle& worker, const DraftsRoot& drafts,
                    const QString& project);

}  // namespace session
}  // namespace velmora::ui
