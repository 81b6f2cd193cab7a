// The real main window on the offscreen platform, with recording handlers on
// the callbacks it invokes: keys by code, the project name field, viewport
// reports and the close request. One window serves the whole program, as the
// UI globals are registered once per process.
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include "app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/view_globals.hpp"
#include "ui_globals/window_backend.hpp"
#include "window/window_handlers.hpp"

namespace velmora::desktop {
namespace {

struct Shell {
  ui::GlobalHolder globals;
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

Shell& shell() {
  static int argc = 1;
  static char name[] = "velmora_desktop_window_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt Quick Controls' theme must outlive the statics.
  static auto* app = new QGuiApplication(argc, argv);
  static auto* instance = [] {
    auto* s = new Shell;
    EXPECT_TRUE(load_main_window(s->engine, s->globals));
    s->window = qobject_cast<QQuickWindow*>(s->engine.rootObjects().first());
    s->window->resize(1600, 1000);
    s->window->requestActivate();
    static_cast<void>(QTest::qWaitForWindowActive(s->window));
    return s;
  }();
  static_cast<void>(app);
  return *instance;
}

class ShellWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = &shell();
    state().set_launch_screen_open(false);
    state().set_library_panel_open(true);
    state().set_timeline_panel_open(true);
    state().set_settings_open(false);
    QTest::qWait(20);
  }
  void TearDown() override {
    editor().on_on_save_requested({});
    editor().on_on_new_requested({});
    editor().on_on_rename_project({});
    s_->globals.get<ui::PreviewStore>().on_viewport_changed({});
  }
  ui::AppState& state() { return s_->globals.get<ui::AppState>(); }
  ui::EditorStore& editor() { return s_->globals.get<ui::EditorStore>(); }
  // Items of the visual tree by object name (Loaders' items included).
  static QQuickItem* find_item(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
      if (QQuickItem* found = find_item(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const char* name) { return find_item(s_->window->contentItem(), QString::fromUtf8(name)); }
  // A key as X11 delivers it with Ctrl held: the text is a control character.
  void key(int code, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QCoreApplication::sendEvent(s_->window, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QCoreApplication::sendEvent(s_->window, &release);
  }
  void give_keyboard_to_window() {
    state().request_refocus();
    QTest::qWait(20);
  }

  Shell* s_ = nullptr;
};

TEST_F(ShellWindow, ShortcutsMatchKeyCodesNotControlCharacters) {
  std::vector<bool> saves;
  editor().on_on_save_requested([&](bool shift) { saves.push_back(shift); });
  give_keyboard_to_window();
  key(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
  key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x13"));
  key(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
  EXPECT_EQ(saves, (std::vector<bool>{false, true}));

  int news = 0;
  editor().on_on_new_requested([&] { ++news; });
  state().set_launch_screen_open(true);
  give_keyboard_to_window();
  key(Qt::Key_N, Qt::MetaModifier, QStringLiteral("\x0e"));
  key(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
  EXPECT_EQ(news, 1);
  EXPECT_EQ(saves.size(), 2U) << "the launch screen swallows the save shortcut";
}

TEST_F(ShellWindow, ProjectNameFieldRenamesOnReturnAndOnChangedFocusLoss) {
  std::vector<QString> renames;
  editor().on_on_rename_project([&](const QString& name) { renames.push_back(name); });
  QTest::qWait(20);
  auto* input = item("projectNameInput");
  ASSERT_NE(input, nullptr);

  // Return renames even without a change.
  input->forceActiveFocus();
  key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QTest::qWait(20);
  ASSERT_EQ(renames.size(), 1U);
  EXPECT_EQ(renames.back(), QStringLiteral("Untitled project"));
  EXPECT_FALSE(input->hasActiveFocus());

  // Leaving without a change sends nothing; leaving after one sends it once.
  input->forceActiveFocus();
  give_keyboard_to_window();
  EXPECT_EQ(renames.size(), 1U);
  input->forceActiveFocus();
  input->setProperty("text", QStringLiteral("Holiday <img src=x.png>"));
  give_keyboard_to_window();
  ASSERT_EQ(renames.size(), 2U);
  EXPECT_EQ(renames.back(), QStringLiteral("Holiday <img src=x.png>"));
  EXPECT_EQ(input->property("text").toString(), QStringLiteral("Untitled project"));

  // Escape abandons the edit.
  input->forceActiveFocus();
  input->setProperty("text", QStringLiteral("Draft"));
  key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QTest::qWait(20);
  EXPECT_EQ(renames.size(), 2U);
  EXPECT_EQ(input->property("text").toString(), QStringLiteral("Untitled project"));
}

TEST_F(ShellWindow, ViewportIsReportedOncePerRealChange) {
  std::vector<std::pair<float, float>> reports;
  s_->globals.get<ui::PreviewStore>().on_viewport_changed([&](float w, float h) { reports.emplace_back(w, h); });
  // A fresh workspace reports at start (the window also maximises as the
  // editor opens, which is a real change of its own).
  state().set_launch_screen_open(true);
  QTest::qWait(50);
  state().set_launch_screen_open(false);
  QTest::qWait(100);
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_NE(reports[i], reports[i - 1]) << "a report without a change";
  }
  const auto settled = reports.back();
  reports.clear();

  // Closing the library widens the preview: one report with both sizes.
  state().set_library_panel_open(false);
  QTest::qWait(50);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports.back().first, settled.first + 305);
  EXPECT_EQ(reports.back().second, settled.second);

  // Writing the same flag again changes nothing and reports nothing.
  state().set_library_panel_open(false);
  QTest::qWait(50);
  EXPECT_EQ(reports.size(), 1U);

  // Both dimensions changing at once is still one report.
  state().set_library_panel_open(true);
  state().set_timeline_panel_open(false);
  QTest::qWait(50);
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_EQ(reports.back().first, settled.first);
  EXPECT_EQ(reports.back().second, settled.second + 345);
  state().set_timeline_panel_open(true);
}

TEST_F(ShellWindow, ArrowsNudgeTheSelectedClipOrStepThePlayhead) {
  auto& timeline = s_->globals.get<ui::TimelineStore>();
  auto& preview = s_->globals.get<ui::PreviewBackend>();
  struct Commit {
    QString id;
    float x, y;
    int frame;
  };
  std::vector<Commit> commits;
  editor().on_on_clip_transform_committed(
      [&](const QString& id, float x, float y, float, float, float, float, float, float, int frame) {
        commits.push_back({id, x, y, frame});
      });
  std::vector<std::pair<float, float>> asked;
  preview.on_nudge([&](const ui::Sequence&, const QString&, int, float dx, float dy) {
    asked.emplace_back(dx, dy);
    return QVariant(QVariantMap{{QStringLiteral("valid"), true},
                                {QStringLiteral("position_x"), 0.25 + dx},
                                {QStringLiteral("position_y"), 0.5 + dy}});
  });
  timeline.set_selected_clip_id(QStringLiteral("clip-1"));
  timeline.set_playhead(0);
  give_keyboard_to_window();
  key(Qt::Key_Left, Qt::ShiftModifier, {});
  key(Qt::Key_Up, Qt::NoModifier, {});
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0], (std::pair<float, float>{-10, 0}));
  EXPECT_EQ(asked[1], (std::pair<float, float>{0, -1}));
  ASSERT_EQ(commits.size(), 2U);
  EXPECT_EQ(commits[0].id, QStringLiteral("clip-1"));
  EXPECT_FLOAT_EQ(commits[0].x, -9.75F);
  EXPECT_FLOAT_EQ(commits[1].y, -0.5F);

  // Nothing selected: no nudge, no commit, the playhead is asked to step.
  timeline.set_selected_clip_id({});
  key(Qt::Key_Right, Qt::NoModifier, {});
  EXPECT_EQ(asked.size(), 2U);
  EXPECT_EQ(commits.size(), 2U);
  preview.on_nudge({});
  editor().on_on_clip_transform_committed({});
}

TEST_F(ShellWindow, PlayheadChangesReachTheEditorAfterTheChange) {
  std::vector<int> frames;
  editor().on_on_playhead_changed([&](int frame) { frames.push_back(frame); });
  auto& timeline = s_->globals.get<ui::TimelineStore>();
  timeline.set_playhead(5);
  timeline.set_playhead(7);
  EXPECT_TRUE(frames.empty()) << "never inside the assignment";
  QTest::qWait(20);
  EXPECT_EQ(frames, (std::vector<int>{7}));
  editor().on_on_playhead_changed({});
  timeline.set_playhead(0);
}

TEST_F(ShellWindow, OpeningTheEditorMaximisesTheWindow) {
  auto& backend = s_->globals.get<ui::WindowBackend>();
  EXPECT_TRUE(backend.get_maximized());
  state().set_launch_screen_open(true);
  QTest::qWait(50);
  EXPECT_FALSE(backend.get_maximized());
  state().set_launch_screen_open(false);
  QTest::qWait(50);
  EXPECT_TRUE(backend.get_maximized());
}

TEST_F(ShellWindow, TitleBarDragAreaRefocusesMovesAndMaximises) {
  auto& backend = s_->globals.get<ui::WindowBackend>();
  QTest::qWait(50);
  // A point of the bar no control covers: the gap after the menu buttons.
  const QPoint gap(400, 20);
  const int counter = state().get_refocus_request();
  QTest::mousePress(s_->window, Qt::RightButton, {}, gap);
  QTest::mouseRelease(s_->window, Qt::RightButton, {}, gap);
  EXPECT_EQ(state().get_refocus_request(), counter + 1) << "any button gives the keyboard back";

  int moves = 0;
  backend.on_begin_move([&] { ++moves; });
  QTest::mousePress(s_->window, Qt::LeftButton, {}, gap);
  QTest::mouseMove(s_->window, gap + QPoint(2, 2));
  EXPECT_EQ(moves, 0) << "2 px is not yet a drag";
  QTest::mouseMove(s_->window, gap + QPoint(3, 0));
  EXPECT_EQ(moves, 1);
  QTest::mouseRelease(s_->window, Qt::LeftButton, {}, gap + QPoint(3, 0));
  window::install_window_handlers(*s_->window, s_->globals);

  const bool before = backend.get_maximized();
  QTest::qWait(400);  // no double click with the presses above
  QTest::mouseDClick(s_->window, Qt::LeftButton, {}, gap);
  QTest::qWait(20);
  EXPECT_EQ(backend.get_maximized(), !before);
  QTest::qWait(400);
  QTest::mouseDClick(s_->window, Qt::LeftButton, {}, gap);
  QTest::qWait(20);
  EXPECT_EQ(backend.get_maximized(), before);
}

TEST_F(ShellWindow, DefaultFontFollowsTheThemeBodyStyle) {
  EXPECT_EQ(QGuiApplication::font().pixelSize(), 13);
  EXPECT_EQ(QGuiApplication::font().weight(), QFont::Normal);
}

TEST_F(ShellWindow, CloseRequestFromTheEditorShowsTheLaunchScreen) {
  QCloseEvent close;
  QCoreApplication::sendEvent(s_->window, &close);
  EXPECT_FALSE(close.isAccepted()) << "the window never closes itself";
  EXPECT_TRUE(state().get_launch_screen_open());
  EXPECT_TRUE(s_->window->isVisible());
}

}  // namespace
}  // namespace velmora::desktop
