#pragma once
// The offscreen application the UI globals' tests run in (made by main).

#include <chrono>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QGuiApplication>

namespace velmora::ui::testing {

inline QGuiApplication& app() { return *qGuiApp; }

// Runs the posted tasks that are waiting.
inline void run_posted() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

// Runs the UI loop until `done` holds; false when `ms` pass first.
template <class Done>
bool run_until(Done done, int ms = 4000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    run_posted();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace velmora::ui::testing
