#include "app.hpp"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>

#include "ui_globals/app_state.hpp"
#include "window/window_handlers.hpp"
#include "window/window_setup.hpp"

#include "wiring/projection_handlers.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace velmora::desktop {

bool load_main_window(QQmlApplicationEngine& engine, ui::GlobalHolder& globals) {
  // Singletons are registered before any QML that names them is compiled.
  globals.register_with_qml();
  ui::install_projection_handlers(globals);
  window::register_window_helpers(engine);
  // The QML module is built into the program: find it in the resources, not
  // beside the executable (where only a build tree has it).
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.load(QUrl(QStringLiteral("qrc:/Velmora/ui/Main.qml")));
  if (engine.rootObjects().isEmpty()) {
    return false;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (window == nullptr) {
    return false;
  }
  window::install_window_handlers(*window, globals);
  window::follow_theme_font(*window, globals);
  // The title bar carries the menus and the window buttons; the system draws no frame.
  auto& state = globals.get<ui::AppState>();
  state.set_system_chrome(false);
  state.set_frameless(true);
  return true;
}

}  // namespace velmora::desktop
