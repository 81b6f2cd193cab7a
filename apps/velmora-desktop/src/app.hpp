#pragma once

#include <memory>

#include <QQmlApplicationEngine>

namespace velmora::ui {
class GlobalHolder;
}

namespace velmora::desktop {

// Loads the main window into `engine` with the window's UI globals, which
// live as long as the engine; false when the QML could not be loaded.
bool load_main_window(QQmlApplicationEngine& engine);

// The UI globals of the window `engine` shows (null before load_main_window).
ui::GlobalHolder* window_globals(const QQmlApplicationEngine& engine);

}  // namespace velmora::desktop
