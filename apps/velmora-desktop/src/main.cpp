#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "app.hpp"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
  QQmlApplicationEngine engine;
  if (!velmora::desktop::load_main_window(engine)) return 1;
  return QGuiApplication::exec();
}
