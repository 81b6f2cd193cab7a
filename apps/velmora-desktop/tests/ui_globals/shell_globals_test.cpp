// The window shell's globals: AppState's initial values, the theme record
// of AppStore and WindowBackend's maximised flag.
#include <limits>

#include <gtest/gtest.h>

#include <QtCore/QMetaProperty>
#include <QtTest/QSignalSpy>

#include "qt_app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/app_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/window_backend.hpp"

namespace velmora::ui {
namespace {

using testing::app;

TEST(AppStateGlobal, StartsWithTheInitialValues) {
  app();
  GlobalHolder holder;
  const QObject& state = holder.get<AppState>();
  struct Initial {
    const char* name;
    QVariant value;
  };
  const Initial initial[] = {
      {"agent_panel_open", true},
      {"canvas_dialog_open", false},
      {"confirm_delete_clip_count", 0},
      {"confirm_delete_media_id", QString()},
      {"confirm_delete_dialog_open", false},
      {"export_dialog_open", false},
      {"frameless", false},
      {"inspector_panel_open", true},
      {"system_chrome", false},
      {"launch_screen_open", true},
      {"library_drag_active", false},
      {"library_drag_x", 0.0},
      {"library_drag_track_kind", 0},
      {"library_ghost_hidden", false},
      {"library_panel_open", true},
      {"os_drop_x", -1.0},
      {"os_drop_y", -1.0},
      {"os_drop_file_count", 0},
      {"os_drop_active", false},
      {"os_drop_overlay_hidden", false},
      {"preview_maximized", false},
      {"relink_dialog_open", false},
      {"settings_open", false},
      {"refocus_request", 0},
      {"timeline_panel_open", true},
      {"transition_drag_active", false},
      {"transition_ghost_hidden", false},
      {"transition_drag_key", QString()},
      {"confirm_delete_project_name", QString()},
      {"confirm_delete_project_path", QString()},
      {"confirm_delete_project_dialog_open", false},
  };
  for (const auto& [name, value] : initial) {
    const QVariant actual = state.property(name);
    ASSERT_TRUE(actual.isValid()) << name;
    EXPECT_EQ(actual, value) << name;
  }
  // 51 properties of its own and the three of the project delete question,
  // every one declared.
  const QMetaObject* meta = state.metaObject();
  EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 54);
}

TEST(AppStateGlobal, RefocusCounterSaturates) {
  app();
  GlobalHolder holder;
  auto& state = holder.get<AppState>();
  QSignalSpy changed(&state, &AppState::refocus_request_changed);
  state.request_refocus();
  EXPECT_EQ(state.get_refocus_request(), 1);
  state.set_refocus_request(std::numeric_limits<int>::max());
  state.request_refocus();
  EXPECT_EQ(state.get_refocus_request(), std::numeric_limits<int>::max());
  EXPECT_EQ(changed.count(), 2) << "no change at the top, so no notification";
}

TEST(AppStoreGlobal, ThemeFollowsTheIndex) {
  app();
  GlobalHolder holder;
  auto& store = holder.get<AppStore>();
  EXPECT_EQ(store.get_theme_index(), 2);
  QSignalSpy theme_changed(&store, &AppStore::theme_changed);
  struct Case {
    int index;
    QColor accent;
    qreal radius_dialog;
    int theme_changes;
  };
  const Case cases[] = {
      {1, QColor(0xFF, 0xB4, 0x54), 10, 1},
      {0, QColor(0x00, 0xE5, 0xC7), 8, 2},
      {7, QColor(0xD4, 0xA0, 0x17), 8, 3},
      {-1, QColor(0xD4, 0xA0, 0x17), 8, 3},  // the same record as 7: no re-evaluation
  };
  for (const auto& c : cases) {
    store.set_theme_index(c.index);
    const Theme theme = store.property("theme").value<Theme>();
    EXPECT_EQ(theme.accent(), c.accent) << c.index;
    EXPECT_EQ(theme.radius_dialog(), c.radius_dialog) << c.index;
    EXPECT_EQ(theme_changed.count(), c.theme_changes) << c.index;
  }
  const Theme theme = store.get_theme();
  EXPECT_EQ(theme.scrollbar_track(), QColor::fromRgba(0x992A3142));
  EXPECT_EQ(theme.typography().body().size(), 13);
  EXPECT_EQ(theme.typography().mono_family(), QStringLiteral("monospace"));
  // The platform font by name: an empty family would let fontconfig pick any face.
  EXPECT_FALSE(theme.typography().family().isEmpty());
  EXPECT_EQ(theme.typography().family(), QGuiApplication::font().family());
}

TEST(WindowBackendGlobal, MaximisedFlagAndCallbacks) {
  app();
  GlobalHolder holder;
  auto& backend = holder.get<WindowBackend>();
  EXPECT_FALSE(backend.get_maximized());
  backend.set_maximized(true);  // no handler: nothing happens
  EXPECT_FALSE(backend.get_maximized());
  bool asked = false;
  backend.on_set_maximized([&](bool value) {
    asked = value;
    backend.write_maximized(value);
  });
  QSignalSpy changed(&backend, &WindowBackend::maximized_changed);
  QMetaObject::invokeMethod(&backend, "set_maximized", Q_ARG(bool, true));
  EXPECT_TRUE(asked);
  EXPECT_TRUE(backend.property("maximized").toBool());
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace velmora::ui
