#pragma once
// The real editor window on the offscreen platform at 1920 x 1080, made once
// per benchmark program: the shell and launch-screen benchmarks share it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "app.hpp"
#include "ui_globals/holder.hpp"

namespace velmora::bench {

struct BenchWindow {
  ui::GlobalHolder globals;
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

// The offscreen platform with one 1920 x 1080 screen, unless the caller's
// environment names a platform; `program` names the screen file.
inline void use_bench_screen(const std::string& program) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const std::string config = std::filesystem::temp_directory_path() / (program + "_screen.json");
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                          << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
  }
}

// `name` names the program and its screen file; `prepare` runs once the
// window is loaded, before its first resize.
template <typename Prepare>
BenchWindow& bench_window(const char* name, Prepare prepare) {
  static std::string program = name;
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  use_bench_screen(program);
  static auto* app = new QGuiApplication(argc, argv);
  static auto* made = [&] {
    auto* w = new BenchWindow;
    if (!desktop::load_main_window(w->engine, w->globals)) std::abort();
    w->window = qobject_cast<QQuickWindow*>(w->engine.rootObjects().first());
    prepare(*w);
    w->window->resize(1920, 1080);
    QCoreApplication::processEvents();
    return w;
  }();
  static_cast<void>(app);
  return *made;
}

}  // namespace velmora::bench
