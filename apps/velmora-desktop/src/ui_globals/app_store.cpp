#include "ui_globals/app_store.hpp"

namespace velmora::ui {

void AppStore::set_theme_index(int index) {
  if (index == theme_index_) {
    return;
  }
  const bool record_changes = &shell::theme_for_index(index) != &shell::theme_for_index(theme_index_);
  theme_index_ = index;
  Q_EMIT theme_index_changed();
  if (record_changes) {
    Q_EMIT theme_changed();
  }
}

}  // namespace velmora::ui
