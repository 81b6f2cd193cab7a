#pragma once

#include <QtQml/QQmlEngine>

namespace velmora::window {

// Makes the window's QML helpers known: the `ShellLogic` singleton (for
// every engine of the process) and the "icon" image provider of `engine`.
void register_window_helpers(QQmlEngine& engine);

}  // namespace velmora::window
