#pragma once
// The preview worker's way out to the UI in the Qt application. Every post is
// a closure queued to the UI thread's event loop; it holds guarded pointers
// to its globals, so a post that arrives after its window (or global) is gone
// is dropped without a message. Posting after the event loop has ended fails
// with an error text, which the worker logs.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include "projection/records.hpp"
#include "worker/ui_port.hpp"

namespace velmora::ui {

class GlobalHolder;
class EditorStore;
struct ProjectRecords;
class PreviewStore;
class ExportBackend;

// Makes the project's records from a publication; runs on the worker thread.
using ProjectBuilder = std::function<projection::Project(const worker::Projection&)>;

// The worker's shared pixels as a read-only image: no copy is made, and the
// pixels live as long as any copy of the image does.
QImage image_from_frame(const worker::PreviewFrame& frame);

// The title the editor shows for the session's file: a draft's name from its
// meta file, else the file's stem; empty without a file.
std::string project_display_name(const worker::Projection& projection);

// Everything the editor store shows of a publication, built off the UI thread.
ProjectRecords project_records(const worker::Projection& projection, const ProjectBuilder& build_project);

// Whether the UI event loop still takes posts. Shared by the port and the
// application object's signals; closed when the loop is about to quit or the
// application object is destroyed.
class UiLoopGate {
 public:
  // Made on the UI thread, after the application object exists.
  static std::shared_ptr<UiLoopGate> open_on_application();

  // Queues `task` on the UI thread; an error once the loop has ended.
  worker::PostResult post(std::function<void()> task);
  void close();

 private:
  std::mutex mutex_;
  bool open_ = false;
  QObject* application_ = nullptr;
};

class QtUiPort final : public worker::UiPort {
 public:
  // Made on the UI thread with the window's globals.
  QtUiPort(const GlobalHolder& holder, std::shared_ptr<UiLoopGate> gate, ProjectBuilder build_project);

  worker::PostResult post_projection(worker::Projection projection) override;
  worker::PostResult post_session_epoch() override;
  worker::PostResult post_keyframe_commit_epoch() override;
  worker::PostResult post_session_error(std::string text) override;
  worker::PostResult post_preview_frame(worker::PreviewFrame frame) override;
  worker::PostResult post_gesture_frames(worker::GestureImages images) override;
  worker::PostResult post_gesture_ready_cleared() override;
  worker::PostResult post_exit_frame(worker::PreviewFrame frame, bool was_sprite) override;
  worker::PostResult post_export_state(worker::ExportState state) override;

 private:
  QPointer<EditorStore> editor_;
  QPointer<PreviewStore> preview_;
  QPointer<ExportBackend> export_;
  std::shared_ptr<UiLoopGate> gate_;
  ProjectBuilder build_project_;
};

}  // namespace velmora::ui
