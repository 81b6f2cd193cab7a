#pragma once
// Window operations of the system's own title bar. The program's entry
// installs the handlers; `maximized` is written only by the maximise handlers.

#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class WindowBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, maximized, false)
  VELMORA_CALLBACK0(void, begin_move)
  VELMORA_CALLBACK0(void, close)
  VELMORA_CALLBACK0(void, minimize)
  VELMORA_CALLBACK1(void, set_maximized, bool)
  VELMORA_CALLBACK0(void, toggle_maximize)

 public:
  static constexpr int kSlot = 29;
  using UiGlobal::UiGlobal;
};

}  // namespace velmora::ui
