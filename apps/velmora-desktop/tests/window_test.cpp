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
  static QGuiApplication instance(argc, argv);
  return instance;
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
