#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "app.hpp"

namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "velmora_desktop_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt Quick Controls' theme must not be torn down after the
  // libraries' own statics at exit.
  static auto* instance = new QGuiApplication(argc, argv);
  return *instance;
}

TEST(MainWindow, OpensFramelessTitledAndSized) {
  app();
  velmora::ui::GlobalHolder globals;
  QQmlApplicationEngine engine;
  ASSERT_TRUE(velmora::desktop::load_main_window(engine, globals));
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), QStringLiteral("Velmora"));
  EXPECT_EQ(window->width(), 1280);
  EXPECT_EQ(window->height(), 800);
  EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
