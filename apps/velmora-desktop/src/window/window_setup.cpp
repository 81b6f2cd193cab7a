#include "window/window_setup.hpp"

#include <QtQml/qqml.h>

#include "window/icon_provider.hpp"
#include "window/shell_logic.hpp"

namespace velmora::window {

void register_window_helpers(QQmlEngine& engine) {
  qmlRegisterSingletonType<ShellLogic>("Velmora", 1, 0, "ShellLogic",
                                       [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShellLogic; });
  engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
}

}  // namespace velmora::window
