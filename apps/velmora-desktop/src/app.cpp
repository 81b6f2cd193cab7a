#include "app.hpp"

#include <QtQml/qqmlextensionplugin.h>

#include "wiring/projection_handlers.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace velmora::desktop {

bool load_main_window(QQmlApplicationEngine& engine, ui::GlobalHolder& globals) {
  // Singletons are registered before any QML that names them is compiled.
  globals.register_with_qml();
  ui::install_projection_handlers(globals);
  engine.load(QUrl(QStringLiteral("qrc:/Velmora/ui/Main.qml")));
  return !engine.rootObjects().isEmpty();
}

}  // namespace velmora::desktop
