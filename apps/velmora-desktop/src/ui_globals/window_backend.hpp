#pragma once
// Window operations of the system's own title bar. The program's entry
// installs the handlers; `maximized` is written only by the maximise handlers.

#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class WindowBackend : public UiGlobal {
  Q_OBJECT
  // Written by hand: the callback `set_maximized` takes the usual setter's name.
  Q_PROPERTY(bool maximized READ get_maximized WRITE write_maximized NOTIFY maximized_changed)
  VELMORA_CALLBACK0(void, begin_move)
  VELMORA_CALLBACK0(void, close)
  VELMORA_CALLBACK0(void, minimize)
  VELMORA_CALLBACK1(void, set_maximized, bool)
  VELMORA_CALLBACK0(void, toggle_maximize)

 public:
  static constexpr int kSlot = 29;
  using UiGlobal::UiGlobal;

  [[nodiscard]] bool get_maximized() const { return maximized_; }
  void write_maximized(bool value) {
    if (value == maximized_) return;
    maximized_ = value;
    Q_EMIT maximized_changed();
  }
  Q_SIGNAL void maximized_changed();

 private:
  bool maximized_ = false;
};

}  // namespace velmora::ui
