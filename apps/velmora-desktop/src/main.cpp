#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "app.hpp"
#include "velmora/core/log.hpp"

int main(int argc, char** argv) {
  // The filter comes first so start-up itself is logged under it.
  if (!velmora::core::log::init_from_env()) {
    velmora::core::log::warn("velmora_desktop", "VELMORA_LOG could not be parsed; using info");
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
  velmora::ui::GlobalHolder globals;
  QQmlApplicationEngine engine;
  if (!velmora::desktop::load_main_window(engine, globals)) {
    velmora::core::log::error("velmora_desktop", "main window could not be loaded");
    return 1;
  }
  return QGuiApplication::exec();
}
