#pragma once
// One offscreen application for the UI globals' tests.

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

namespace velmora::ui::testing {

inline QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "velmora_desktop_globals_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a window shown by a test leaves Qt state that must not
  // be torn down after the libraries' own statics at exit.
  static auto* instance = new QGuiApplication(argc, argv);
  return *instance;
}

// Runs the posted tasks that are waiting.
inline void run_posted() {
  app();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

}  // namespace velmora::ui::testing
