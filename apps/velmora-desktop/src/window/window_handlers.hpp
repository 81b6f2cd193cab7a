#pragma once
// The program entry's part of the window: the window operations behind
// `WindowBackend` and the close request.

#include <QtQuick/QQuickWindow>

namespace velmora::ui {
class GlobalHolder;
}

namespace velmora::window {

// Installs the handlers of `WindowBackend`'s window operations for `window`.
// They act only on the UI thread and only while the window exists.
void install_window_handlers(QQuickWindow& window, ui::GlobalHolder& globals);

// Keeps the window's default font at the theme's body size and weight.
void follow_theme_font(QQuickWindow& window, ui::GlobalHolder& globals);

// The window's close request: on the launch screen it ends the event loop;
// from the editor it shows the launch screen again.
void request_close(ui::GlobalHolder& globals);

}  // namespace velmora::window
