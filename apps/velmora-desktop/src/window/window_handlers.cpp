#include "window/window_handlers.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>

#include "ui_globals/app_state.hpp"
#include "ui_globals/app_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/window_backend.hpp"
#include "velmora/core/log.hpp"

namespace velmora::window {
namespace {

// Runs `action` with the window when called on its thread while it exists.
template <class Action>
auto on_window(QPointer<QQuickWindow> window, Action action) {
  return [window, action](auto... args) {
    if (window.isNull() || QThread::currentThread() != window->thread()) {
      return;
    }
    action(*window, args...);
  };
}

}  // namespace

void request_close(ui::GlobalHolder& globals) {
  auto& state = globals.get<ui::AppState>();
  if (state.get_launch_screen_open()) {
    QCoreApplication::quit();
    return;
  }
  state.set_launch_screen_open(true);
}

void follow_theme_font(QQuickWindow& window, ui::GlobalHolder& globals) {
  auto& store = globals.get<ui::AppStore>();
  const auto apply = [&store] {
    const shell::TextStyle body = store.get_theme().values().typography.body;
    QFont font = QGuiApplication::font();
    font.setPixelSize(static_cast<int>(body.size));
    font.setWeight(static_cast<QFont::Weight>(body.weight));
    QGuiApplication::setFont(font);
  };
  apply();
  QObject::connect(&store, &ui::AppStore::theme_changed, &window, apply);
}

void install_window_handlers(QQuickWindow& window, ui::GlobalHolder& globals) {
  auto& backend = globals.get<ui::WindowBackend>();
  const QPointer<QQuickWindow> target(&window);
  ui::WindowBackend* const flag = &backend;
  backend.on_minimize(on_window(target, [](QQuickWindow& w) { w.showMinimized(); }));
  backend.on_toggle_maximize(on_window(target, [flag](QQuickWindow& w) {
    const bool maximized = (w.windowStates() & Qt::WindowMaximized) != 0;
    if (maximized) {
      w.showNormal();
    } else {
      w.showMaximized();
    }
    flag->write_maximized(!maximized);
  }));
  backend.on_set_maximized(on_window(target, [flag](QQuickWindow& w, bool maximized) {
    if (maximized) {
      w.showMaximized();
    } else {
      w.showNormal();
    }
    flag->write_maximized(maximized);
  }));
  backend.on_begin_move(on_window(target, [](QQuickWindow& w) {
    if (!w.startSystemMove()) {
      // Qt tells only that it refused, not why.
      velmora::core::log::warn("velmora_desktop",
                               "window drag rejected by backend: the window system offers no interactive move");
    }
  }));
  ui::GlobalHolder* const holder = &globals;
  backend.on_close(on_window(target, [holder](QQuickWindow&) { request_close(*holder); }));
}

}  // namespace velmora::window
