#include "ui_globals/app_state.hpp"

#include "shell/number_text.hpp"

namespace velmora::ui {

void AppState::request_refocus() { set_refocus_request(shell::bump_counter(get_refocus_request())); }

}  // namespace velmora::ui
