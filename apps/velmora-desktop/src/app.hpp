#pragma once

#include <memory>

#include <QQmlApplicationEngine>

namespace velmora::desktop {

// Loads the main window into `engine`; false when the QML could not be loaded.
bool load_main_window(QQmlApplicationEngine& engine);

}  // namespace velmora::desktop
