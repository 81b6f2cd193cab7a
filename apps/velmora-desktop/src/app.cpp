#include "app.hpp"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>

#include "ui_globals/app_state.hpp"
#include "ui_globals/holder.hpp"
#include "window/window_handlers.hpp"
#include "window/window_setup.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace velmora::desktop {
namespace {

// The holder is parented to the engine through this carrier so it goes with it.
class GlobalsCarrier : public QObject {
 public:
  explicit GlobalsCarrier(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("velmoraGlobals")); }
  ui::GlobalHolder globals;
};

}  // namespace

ui::GlobalHolder* window_globals(const QQmlApplicationEngine& engine) {
  auto* carrier = engine.findChild<GlobalsCarrier*>(QStringLiteral("velmoraGlobals"), Qt::FindDirectChildrenOnly);
  return carrier != nullptr ? &carrier->globals : nullptr;
}

bool load_main_window(QQmlApplicationEngine& engine) {
  auto* carrier = new GlobalsCarrier(&engine);
  carrier->globals.register_with_qml();
  window::register_window_helpers(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Velmora/ui/Main.qml")));
  if (engine.rootObjects().isEmpty()) {
    return false;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (window == nullptr) {
    return false;
  }
  window::install_window_handlers(*window, carrier->globals);
  // The title bar carries the menus and window buttons; the system draws no frame.
  auto& state = carrier->globals.get<ui::AppState>();
  state.set_system_chrome(false);
  state.set_frameless(true);
  return true;
}

}  // namespace velmora::desktop
