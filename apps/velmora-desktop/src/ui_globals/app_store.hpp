#pragma once
// The look of the whole UI: the theme index and the theme record computed
// from it. Writing the index replaces the record at once, so every themed
// binding is evaluated again.

#include "ui_globals/theme_record.hpp"
#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class AppStore : public UiGlobal {
  Q_OBJECT
  Q_PROPERTY(int theme_index READ get_theme_index WRITE set_theme_index NOTIFY theme_index_changed)
  Q_PROPERTY(velmora::ui::Theme theme READ get_theme NOTIFY theme_changed)

 public:
  static constexpr int kSlot = 3;
  using UiGlobal::UiGlobal;

  [[nodiscard]] int get_theme_index() const { return theme_index_; }
  void set_theme_index(int index);
  [[nodiscard]] Theme get_theme() const { return Theme(shell::theme_for_index(theme_index_)); }
  Q_SIGNAL void theme_index_changed();
  Q_SIGNAL void theme_changed();

 private:
  int theme_index_ = shell::kDarkBlue;
};

}  // namespace velmora::ui
