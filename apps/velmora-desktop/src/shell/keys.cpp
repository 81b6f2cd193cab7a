#include "shell/keys.hpp"

namespace velmora::shell {
namespace {

KeyDecision accept(KeyAction action) { return {.action = action, .accepted = true}; }
KeyDecision swallow() { return {.action = KeyAction::none, .accepted = true}; }
KeyDecision reject() { return {}; }

bool is_return(int code) { return code == key::kReturn || code == key::kEnter; }

// Stage 1: the first open surface decides the press, whatever the key.
bool surface_decision(const KeyPress& p, const Surfaces& s, KeyDecision& out) {
  const bool command = p.control || p.meta;
  if (s.settings_open) {
    out = p.code == key::kEscape ? accept(KeyAction::save_settings_and_close) : swallow();
    return true;
  }
  // The project delete question lies over the launch screen, under messages.
  if (s.confirm_delete_project_open && !s.session_error_shown) {
    out = p.code == key::kEscape ? accept(KeyAction::close_confirm_delete_project) : swallow();
    return true;
  }
  if (s.launch_screen_open && !s.session_error_shown) {
    if (command && p.code == key::letter('n')) {
      out = accept(KeyAction::new_project);
    } else if (command && p.code == key::letter('o')) {
      out = accept(KeyAction::open_project);
    } else {
      out = swallow();
    }
    return true;
  }
  if (s.session_error_shown) {
    out = p.code == key::kEscape || is_return(p.code) ? accept(KeyAction::dismiss_message) : swallow();
    return true;
  }
  if (s.confirm_delete_open) {
    out = p.code == key::kEscape ? accept(KeyAction::close_confirm_delete) : swallow();
    return true;
  }
  if (s.relink_open) {
    out = p.code == key::kEscape || is_return(p.code) ? accept(KeyAction::close_relink) : swallow();
    return true;
  }
  if (s.export_open) {
    // A running export keeps its dialog: Escape is swallowed.
    out = p.code == key::kEscape && !s.export_running ? accept(KeyAction::close_export) : swallow();
    return true;
  }
  if (s.canvas_open) {
    out = p.code == key::kEscape ? accept(KeyAction::close_canvas) : swallow();
    return true;
  }
  return false;
}

KeyDecision command_decision(const KeyPress& p) {
  switch (p.code) {
    case key::letter('s'): {
      KeyDecision d = accept(KeyAction::save_project);
      d.save_with_shift = p.shift;
      return d;
    }
    case key::letter('o'): return accept(KeyAction::open_project);
    case key::letter('n'): return accept(KeyAction::new_project);
    case key::letter('b'): return accept(KeyAction::split);
    case key::letter('z'): return accept(p.shift ? KeyAction::redo : KeyAction::undo);
    case key::letter('c'): return accept(KeyAction::copy);
    case key::letter('v'): return accept(KeyAction::paste);
    case key::letter('d'): return accept(KeyAction::duplicate);
    case key::letter('l'): return accept(KeyAction::toggle_loop);
    case key::kPlus:
    case key::kEqual: return accept(KeyAction::zoom_in);
    case key::kMinus:
    case key::kUnderscore: return accept(KeyAction::zoom_out);
    default: return reject();
  }
}

KeyDecision nudge(KeyAction action, float dx, float dy, int frames) {
  KeyDecision d{.action = action, .accepted = action == KeyAction::nudge_or_step, .dx = dx, .dy = dy};
  d.frames = frames;
  return d;
}

KeyDecision plain_decision(const KeyPress& p) {
  const float step = p.shift ? 10.0F : 1.0F;
  switch (p.code) {
    case key::letter('z'): return p.shift ? accept(KeyAction::zoom_to_fit) : reject();
    case key::letter('x'): return p.alt ? accept(KeyAction::clear_range) : reject();
    case key::kDelete:
    case key::kBackspace: return accept(KeyAction::delete_selected);
    case key::kEscape: return accept(KeyAction::clear_selection);
    case key::kSpace: return accept(KeyAction::toggle_play);
    case key::letter('j'): return accept(KeyAction::shuttle_reverse);
    case key::letter('k'): return accept(KeyAction::pause);
    case key::letter('l'): return accept(KeyAction::shuttle_forward);
    case key::letter('i'): return accept(KeyAction::range_in);
    case key::letter('o'): return accept(KeyAction::range_out);
    case key::letter('m'): return accept(KeyAction::add_marker);
    case key::kLeft: return nudge(KeyAction::nudge_or_step, -step, 0, -1);
    case key::kRight: return nudge(KeyAction::nudge_or_step, step, 0, 1);
    case key::kUp: return nudge(KeyAction::nudge, 0, -step, 0);
    case key::kDown: return nudge(KeyAction::nudge, 0, step, 0);
    case key::kHome: return accept(KeyAction::seek_start);
    case key::kEnd: return accept(KeyAction::seek_end);
    default: return reject();
  }
}

}  // namespace

KeyDecision decide_key(const KeyPress& press, const Surfaces& surfaces) {
  if (KeyDecision d; surface_decision(press, surfaces, d)) {
    return d;
  }
  return press.control || press.meta ? command_decision(press) : plain_decision(press);
}

}  // namespace velmora::shell
