// Test entry point: every test executable gets a QApplication and a fixed time zone, and fails
// when anything in it reached for the network off this machine (tests/support/network_guard.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>

#include "tests/support/network_guard.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  int result = RUN_ALL_TESTS();
  // Objects a test handed to deleteLater() go now, so leak checks see only real leaks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // An attempt inside a test failed that test; one outside any test fails the run.
  const auto refused = zelmora_test::networkGuardRefusalsOutsideTests();
  if (!refused.empty()) {
    std::fprintf(stderr, "%zu attempt(s) to reach off this machine were refused\n", refused.size());
    result = 1;
  }
  return result;
}
