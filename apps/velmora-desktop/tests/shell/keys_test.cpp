#include <gtest/gtest.h>

#include "shell/keys.hpp"

namespace velmora::shell {
namespace {

using A = KeyAction;

KeyPress press(int code, std::string_view mods = "") {
  KeyPress p{.code = code};
  for (const char m : mods) {
    p.control |= m == 'c';
    p.meta |= m == 'm';
    p.shift |= m == 's';
    p.alt |= m == 'a';
  }
  return p;
}

struct KeyCase {
  const char* name;
  KeyPress press;
  Surfaces surfaces;
  A action;
  bool accepted;
};

constexpr Surfaces kEditor{};
constexpr Surfaces kSettings{.settings_open = true};
constexpr Surfaces kLaunch{.launch_screen_open = true};
constexpr Surfaces kLaunchWithMessage{.launch_screen_open = true, .session_error_shown = true};
constexpr Surfaces kMessage{.session_error_shown = true};
constexpr Surfaces kConfirm{.confirm_delete_open = true};
constexpr Surfaces kLaunchAsksDelete{.launch_screen_open = true, .confirm_delete_project_open = true};
constexpr Surfaces kRelink{.relink_open = true};
constexpr Surfaces kExport{.export_open = true};
constexpr Surfaces kExportRunning{.export_open = true, .export_running = true};
constexpr Surfaces kExportAndCanvas{.export_open = true, .canvas_open = true};
constexpr Surfaces kCanvas{.canvas_open = true};

TEST(WindowKeys, DecisionTable) {
  const int n = key::letter('n');
  const int o = key::letter('o');
  const int z = key::letter('z');
  const int x = key::letter('x');
  const KeyCase cases[] = {
      // surfaces swallow everything they do not use
      {"settings escape saves", press(key::kEscape), kSettings, A::save_settings_and_close, true},
      {"settings ctrl+escape saves", press(key::kEscape, "c"), kSettings, A::save_settings_and_close, true},
      {"settings space swallowed", press(key::kSpace), kSettings, A::none, true},
      {"settings ctrl+z swallowed", press(z, "c"), kSettings, A::none, true},
      {"settings delete swallowed", press(key::kDelete), kSettings, A::none, true},
      {"settings outranks launch", press(n, "c"), Surfaces{.settings_open = true, .launch_screen_open = true}, A::none,
       true},
      {"launch ctrl+n", press(n, "c"), kLaunch, A::new_project, true},
      {"launch meta+n", press(n, "m"), kLaunch, A::new_project, true},
      {"launch ctrl+shift+o", press(o, "cs"), kLaunch, A::open_project, true},
      {"launch meta+o", press(o, "m"), kLaunch, A::open_project, true},
      {"launch plain n swallowed", press(n), kLaunch, A::none, true},
      {"launch space swallowed", press(key::kSpace), kLaunch, A::none, true},
      {"launch escape swallowed", press(key::kEscape), kLaunch, A::none, true},
      {"launch ctrl+s swallowed", press(key::letter('s'), "c"), kLaunch, A::none, true},
      {"message over launch ctrl+n swallowed", press(n, "c"), kLaunchWithMessage, A::none, true},
      {"message over launch return dismisses", press(key::kReturn), kLaunchWithMessage, A::dismiss_message, true},
      {"message escape", press(key::kEscape), kMessage, A::dismiss_message, true},
      {"message keypad enter", press(key::kEnter), kMessage, A::dismiss_message, true},
      {"message space swallowed", press(key::kSpace), kMessage, A::none, true},
      {"message outranks confirm", press(key::kEscape),
       Surfaces{.session_error_shown = true, .confirm_delete_open = true}, A::dismiss_message, true},
      {"confirm escape", press(key::kEscape), kConfirm, A::close_confirm_delete, true},
      {"confirm return swallowed", press(key::kReturn), kConfirm, A::none, true},
      {"project delete escape cancels", press(key::kEscape), kLaunchAsksDelete, A::close_confirm_delete_project, true},
      {"project delete return swallowed", press(key::kReturn), kLaunchAsksDelete, A::none, true},
      {"project delete takes ctrl+n from launch", press(n, "c"), kLaunchAsksDelete, A::none, true},
      {"message outranks project delete", press(key::kEscape),
       Surfaces{.launch_screen_open = true, .session_error_shown = true, .confirm_delete_project_open = true},
       A::dismiss_message, true},
      {"relink return", press(key::kReturn), kRelink, A::close_relink, true},
      {"relink escape", press(key::kEscape, "s"), kRelink, A::close_relink, true},
      {"export escape", press(key::kEscape), kExport, A::close_export, true},
      {"export escape while running", press(key::kEscape), kExportRunning, A::none, true},
      {"export return swallowed", press(key::kReturn), kExport, A::none, true},
      {"export before canvas", press(key::kEscape), kExportAndCanvas, A::close_export, true},
      {"canvas escape", press(key::kEscape), kCanvas, A::close_canvas, true},
      {"canvas ctrl+escape", press(key::kEscape, "c"), kCanvas, A::close_canvas, true},
      {"canvas ctrl+s swallowed", press(key::letter('s'), "c"), kCanvas, A::none, true},
      // Command shortcuts
      {"ctrl+o", press(o, "c"), kEditor, A::open_project, true},
      {"ctrl+n", press(n, "c"), kEditor, A::new_project, true},
      {"ctrl+b", press(key::letter('b'), "c"), kEditor, A::split, true},
      {"ctrl+z", press(z, "c"), kEditor, A::undo, true},
      {"ctrl+alt+z", press(z, "ca"), kEditor, A::undo, true},
      {"ctrl+shift+z", press(z, "cs"), kEditor, A::redo, true},
      {"meta+shift+z", press(z, "ms"), kEditor, A::redo, true},
      {"ctrl+c", press(key::letter('c'), "c"), kEditor, A::copy, true},
      {"ctrl+v", press(key::letter('v'), "c"), kEditor, A::paste, true},
      {"ctrl+d", press(key::letter('d'), "c"), kEditor, A::duplicate, true},
      {"ctrl+l", press(key::letter('l'), "c"), kEditor, A::toggle_loop, true},
      {"ctrl+plus", press(key::kPlus, "cs"), kEditor, A::zoom_in, true},
      {"ctrl+equal", press(key::kEqual, "c"), kEditor, A::zoom_in, true},
      {"ctrl+minus", press(key::kMinus, "c"), kEditor, A::zoom_out, true},
      {"ctrl+underscore", press(key::kUnderscore, "cs"), kEditor, A::zoom_out, true},
      {"ctrl+x passed on", press(x, "c"), kEditor, A::none, false},
      {"ctrl+escape passed on", press(key::kEscape, "c"), kEditor, A::none, false},
      {"ctrl+space passed on", press(key::kSpace, "c"), kEditor, A::none, false},
      // plain keys
      {"shift+z fits", press(z, "s"), kEditor, A::zoom_to_fit, true},
      {"plain z passed on", press(z), kEditor, A::none, false},
      {"alt+x clears range", press(x, "a"), kEditor, A::clear_range, true},
      {"plain x passed on", press(x), kEditor, A::none, false},
      {"delete", press(key::kDelete), kEditor, A::delete_selected, true},
      {"backspace", press(key::kBackspace), kEditor, A::delete_selected, true},
      {"escape clears selection", press(key::kEscape), kEditor, A::clear_selection, true},
      {"space", press(key::kSpace), kEditor, A::toggle_play, true},
      {"shift+space", press(key::kSpace, "s"), kEditor, A::toggle_play, true},
      {"j", press(key::letter('j')), kEditor, A::shuttle_reverse, true},
      {"alt+j", press(key::letter('j'), "a"), kEditor, A::shuttle_reverse, true},
      {"k", press(key::letter('k')), kEditor, A::pause, true},
      {"l", press(key::letter('l')), kEditor, A::shuttle_forward, true},
      {"i", press(key::letter('i')), kEditor, A::range_in, true},
      {"o", press(o), kEditor, A::range_out, true},
      {"m", press(key::letter('m'), "s"), kEditor, A::add_marker, true},
      {"home", press(key::kHome), kEditor, A::seek_start, true},
      {"end", press(key::kEnd), kEditor, A::seek_end, true},
      {"plus without command", press(key::kPlus), kEditor, A::none, false},
      {"input method commit (no key code)", press(0), kEditor, A::none, false},
      {"return passed on", press(key::kReturn), kEditor, A::none, false},
  };
  for (const auto& c : cases) {
    const KeyDecision d = decide_key(c.press, c.surfaces);
    EXPECT_EQ(d.action, c.action) << c.name;
    EXPECT_EQ(d.accepted, c.accepted) << c.name;
  }
}

TEST(WindowKeys, SaveCarriesShift) {
  const auto plain = decide_key(press(key::letter('s'), "c"), kEditor);
  const auto shifted = decide_key(press(key::letter('s'), "cs"), kEditor);
  EXPECT_EQ(plain.action, A::save_project);
  EXPECT_FALSE(plain.save_with_shift);
  EXPECT_EQ(shifted.action, A::save_project);
  EXPECT_TRUE(shifted.save_with_shift);
}

TEST(WindowKeys, ArrowsNudgeByCanvasPixelsAndStepOneFrame) {
  struct Arrow {
    KeyPress press;
    KeyDecision expected;
  };
  const Arrow arrows[] = {
      {press(key::kLeft), {A::nudge_or_step, true, false, -1, 0, -1}},
      {press(key::kLeft, "s"), {A::nudge_or_step, true, false, -10, 0, -1}},
      {press(key::kRight), {A::nudge_or_step, true, false, 1, 0, 1}},
      {press(key::kRight, "s"), {A::nudge_or_step, true, false, 10, 0, 1}},
      // up and down are accepted only when a clip moved
      {press(key::kUp), {A::nudge, false, false, 0, -1, 0}},
      {press(key::kDown, "s"), {A::nudge, false, false, 0, 10, 0}},
  };
  for (const auto& a : arrows) {
    EXPECT_EQ(decide_key(a.press, kEditor), a.expected) << a.press.code;
  }
}

}  // namespace
}  // namespace velmora::shell
