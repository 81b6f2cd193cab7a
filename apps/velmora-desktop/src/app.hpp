#pragma once

#include <memory>

#include <QQmlApplicationEngine>

#include "ui_globals/holder.hpp"

namespace velmora::desktop {

// Loads the main window into `engine` with `globals` as its UI globals (they
// must outlive the window), installs the window operations and switches the
// system frame off; false when the QML could not be loaded.
bool load_main_window(QQmlApplicationEngine& engine, ui::GlobalHolder& globals);

}  // namespace velmora::desktop
