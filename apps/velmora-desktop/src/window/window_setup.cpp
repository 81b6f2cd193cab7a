#include "window/window_setup.hpp"

#include <QtQml/qqml.h>

#include "window/icon_provider.hpp"
#include "window/shell_logic.hpp"

namespace velmora::window {

void register_window_helpers(QQmlEngine& engine) {
  // Types are registered once per process; every engine gets its provider.
  static const int shell_logic_type = qmlRegisterSingletonType<ShellLogic>(
      "Velmora", 1, 0, "ShellLogic", [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShellLogic; });
  static_cast<void>(shell_logic_type);
  engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
}

}  // namespace velmora::window
