// The program's start-up when its window goes first: the start-up waits on the network and the
// stored session, and a window closed meanwhile must not be reached by the steps after.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/utils/logger.h"
#include "tests/end_to_end/program_rig.h"

namespace {

using namespace zelmora_e2e;

qsizetype servicesRegistered() {
  zelmora::logger().fileOutput().flushBuffer();
  return ProgramWindow::logText().count(QStringLiteral("[APP] services registered"));
}

class ProgramStartUpEndToEndTest : public ::testing::Test {};

TEST_F(ProgramStartUpEndToEndTest, AWindowClosedBeforeTheConfigurationLoadedIsLeftAlone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the closed window walk";
  walkInSteps("ProgramStartUpEndToEndTest", "ClosedWindowStep", {"close"});
}

// In a process of its own: one program per process, as the application's singletons are.
TEST_F(ProgramStartUpEndToEndTest, ClosedWindowStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the closed window walk on its own";
  const qsizetype before = servicesRegistered();
  {
    ProgramWindow program;
    ASSERT_TRUE(program.started());
  }
  // The configuration arrives after the window has gone; the start-up goes on past it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return servicesRegistered() > before; }, 20000));
}

}  // namespace
