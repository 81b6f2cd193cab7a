#pragma once

namespace velmora::shell {

// Key codes as the toolkit numbers them (letters are their upper-case ASCII
// code). Matching works on codes, not text: with Ctrl held X11 hands over
// control characters as the event's text.
namespace key {
inline constexpr int kSpace = 0x20;
inline constexpr int kPlus = 0x2b;
inline constexpr int kMinus = 0x2d;
inline constexpr int kEqual = 0x3d;
inline constexpr int kUnderscore = 0x5f;
inline constexpr int kEscape = 0x01000000;
inline constexpr int kBackspace = 0x01000003;
inline constexpr int kReturn = 0x01000004;
inline constexpr int kEnter = 0x01000005;  // keypad
inline constexpr int kDelete = 0x01000007;
inline constexpr int kHome = 0x01000010;
inline constexpr int kEnd = 0x01000011;
inline constexpr int kLeft = 0x01000012;
inline constexpr int kUp = 0x01000013;
inline constexpr int kRight = 0x01000014;
inline constexpr int kDown = 0x01000015;
constexpr int letter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
}  // namespace key

struct KeyPress {
  int code = 0;
  bool alt = false;
  bool control = false;
  bool shift = false;
  bool meta = false;
};

// What is open over the editor; each one swallows keys it does not use.
struct Surfaces {
  bool settings_open = false;
  bool launch_screen_open = false;
  bool session_error_shown = false;
  bool confirm_delete_open = false;
  bool confirm_delete_project_open = false;
  bool relink_open = false;
  bool export_open = false;
  bool export_running = false;
  bool canvas_open = false;
};

enum class KeyAction {
  none,
  save_settings_and_close,
  new_project,
  open_project,
  dismiss_message,
  close_confirm_delete,
  close_confirm_delete_project,
  close_relink,
  close_export,
  close_canvas,
  save_project,
  split,
  undo,
  redo,
  copy,
  paste,
  duplicate,
  toggle_loop,
  zoom_in,
  zoom_out,
  zoom_to_fit,
  clear_range,
  delete_selected,
  clear_selection,
  toggle_play,
  shuttle_reverse,
  pause,
  shuttle_forward,
  range_in,
  range_out,
  add_marker,
  nudge_or_step,  // nudge the selected clip; when nothing moved, step the playhead
  nudge,          // nudge the selected clip; accepted only when something moved
  seek_start,
  seek_end,
};

struct KeyDecision {
  KeyAction action = KeyAction::none;
  bool accepted = false;
  bool save_with_shift = false;  // argument of save_project
  float dx = 0;                  // nudge offset in canvas pixels
  float dy = 0;
  int frames = 0;  // playhead step of nudge_or_step
  friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

// The window's fallback key handler: open surfaces first, then the editor's
// Command shortcuts, then the plain keys.
KeyDecision decide_key(const KeyPress& press, const Surfaces& surfaces);

}  // namespace velmora::shell
