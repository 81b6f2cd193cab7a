// Qt Quick Test runner for the window shell's QML tests: the setup object
// registers the real UI globals and the window's helpers before any test
// file is compiled, as the program does.
#include <memory>

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlEngine>

#include "ui_globals/holder.hpp"
#include "window/window_setup.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class Setup : public QObject {
  Q_OBJECT

 public Q_SLOTS:
  void qmlEngineAvailable(QQmlEngine* engine) {
    if (!globals_) {
      globals_ = std::make_unique<velmora::ui::GlobalHolder>();
      globals_->register_with_qml();
    }
    velmora::window::register_window_helpers(*engine);
  }

 private:
  std::unique_ptr<velmora::ui::GlobalHolder> globals_;
};

QUICK_TEST_MAIN_WITH_SETUP(velmora_shell_qml, Setup)

#include "runner.moc"
