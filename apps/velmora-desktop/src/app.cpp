#include "app.hpp"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace velmora::desktop {

bool load_main_window(QQmlApplicationEngine& engine) {
  engine.load(QUrl(QStringLiteral("qrc:/Velmora/ui/Main.qml")));
  return !engine.rootObjects().isEmpty();
}

}  // namespace velmora::desktop
