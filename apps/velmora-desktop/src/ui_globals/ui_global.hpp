#pragma once
// The base of every UI global: the back reference to the window's holder and
// the revision QML bindings read to be evaluated again when a handler of a
// pure callback is installed.

#include <limits>

#include <QtCore/QObject>

#include "ui_globals/ui_global_macros.hpp"

namespace velmora::ui {

class GlobalHolder;

class UiGlobal : public QObject {
  Q_OBJECT
  Q_PROPERTY(int handler_revision READ handler_revision NOTIFY handler_revision_changed)

 public:
  explicit UiGlobal(GlobalHolder& holder) : holder_(&holder) {}

  [[nodiscard]] GlobalHolder& holder() const { return *holder_; }
  [[nodiscard]] int handler_revision() const { return handler_revision_; }
  Q_SIGNAL void handler_revision_changed();

 protected:
  void note_handler_installed() {
    if (handler_revision_ < std::numeric_limits<int>::max()) ++handler_revision_;
    Q_EMIT handler_revision_changed();
  }

 private:
  GlobalHolder* holder_;
  int handler_revision_ = 0;
};

}  // namespace velmora::ui
