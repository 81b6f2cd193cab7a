#include <gtest/gtest.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>
#include <QtTest/QTest>

#include "qt_app.hpp"
#include "ui_globals/frame_item.hpp"

namespace velmora::ui {
namespace {

// A frame shown by the item ends up on screen, letterboxed into the item.
TEST(FrameItem, DrawsTheImageFittedIntoTheWindow) {
  testing::app();
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QQuickWindow window;
  window.resize(200, 200);
  window.setColor(Qt::black);
  FrameItem item(window.contentItem());
  item.setSize(QSizeF(200, 200));
  QImage picture(40, 20, QImage::Format_RGBA8888_Premultiplied);
  picture.fill(QColor(0, 200, 0));
  item.set_image(picture);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage shot = window.grabWindow();
  ASSERT_FALSE(shot.isNull());
  const double scale = shot.width() / 200.0;  // device pixels
  EXPECT_EQ(item.painted_rect(), QRectF(0, 50, 200, 100));
  EXPECT_EQ(shot.pixelColor(int(100 * scale), int(100 * scale)), QColor(0, 200, 0));
  EXPECT_EQ(shot.pixelColor(int(100 * scale), int(20 * scale)), QColor(Qt::black));  // letterbox band

  item.set_image(QImage());
  const QImage cleared = window.grabWindow();
  EXPECT_EQ(cleared.pixelColor(int(100 * scale), int(100 * scale)), QColor(Qt::black));
}

}  // namespace
}  // namespace velmora::ui
