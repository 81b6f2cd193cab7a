// Runs the QML tests of the UI globals with the application's real
// singletons, registered before any test file is loaded.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlEngine>

#include "ui_globals/holder.hpp"

// The application's own QML module, as the application loads it.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {

class GlobalsSetup : public QObject {
  Q_OBJECT

 public Q_SLOTS:
  void qmlEngineAvailable(QQmlEngine* /*engine*/) { globals_.register_with_qml(); }

 private:
  velmora::ui::GlobalHolder globals_;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(velmora_globals_qml, GlobalsSetup)

#include "globals_setup.moc"
