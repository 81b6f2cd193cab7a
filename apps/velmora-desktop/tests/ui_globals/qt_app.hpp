#pragma once
// The offscreen application the UI globals' tests run in (made by main).

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

namespace velmora::ui::testing {

inline QGuiApplication& app() { return *qGuiApp; }

// Runs the posted tasks that are waiting.
inline void run_posted() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

}  // namespace velmora::ui::testing
