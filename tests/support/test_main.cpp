// Test entry point: every test executable gets a QApplication and a fixed time zone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtWidgets/QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Objects a test handed to deleteLater() go now, so leak checks see only real leaks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
