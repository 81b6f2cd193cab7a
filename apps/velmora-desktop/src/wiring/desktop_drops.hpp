#pragma once
// Files dragged from the desktop onto the window. Qt hands over one drag with
// all its URLs: the hover shows the drop overlay (file count, suggested
// track kind, pointer), and the drop becomes one request to the preview
// worker with the supported local files in order and the timeline target
// under the drop position.

#include <QtCore/QObject>

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

class DesktopDropFilter final : public QObject {
 public:
  DesktopDropFilter(GlobalHolder& globals, worker::WorkerHandle worker, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hover_ended();

  GlobalHolder& globals_;
  worker::WorkerHandle worker_;
};

// Installs the filter on `window` (owned by it).
void install_desktop_drops(QObject& window, GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
