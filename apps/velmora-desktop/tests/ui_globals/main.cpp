// The application lives on main's stack, so it is gone before the process
// tears down Qt's own statics. The tests are headless: without a platform
// chosen they use the offscreen one (test discovery runs them with none).
#include <gtest/gtest.h>
#include <QtGui/QGuiApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
