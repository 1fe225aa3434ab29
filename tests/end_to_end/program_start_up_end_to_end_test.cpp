// The program's start-up when its window goes first: the start-up waits on the network and the
// stored session, and a window closed meanwhile must not be reached by the steps after. The
// print relay it starts stays on loopback whatever this machine's network.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/common/network/lan_addresses.h"
#include "app/common/utils/logger.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/network_guard.h"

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

// A station with exactly one private LAN address is where the relay binds that address when none
// is chosen; the walks' programs bind loopback instead, which the network guard allows.
TEST_F(ProgramStartUpEndToEndTest, TheRelayStaysOnLoopbackOnAStationWithOneLanAddress) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the one-address relay walk";
  // A program run in this process before (an in-process suite of the same shard) keeps its
  // relay, a singleton, on the port the step's program is to bind.
  if (auto held = zelmora::ServiceLocator::instance().tryGet<zelmora::ProxyPrintServer>())
    held->stop();
  walkInSteps("ProgramStartUpEndToEndTest", "OneLanAddressStep", {"start"});
}

TEST_F(ProgramStartUpEndToEndTest, OneLanAddressStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the one-address relay walk on its own";
  zelmora::setInterfaceSource([] {
    return std::vector<zelmora::LanInterface>{
        {QStringLiteral("lo"), true, true, true, {QHostAddress(QHostAddress::LocalHost)}},
        {QStringLiteral("eth0"), true, true, false, {QHostAddress(QStringLiteral("10.0.0.7"))}}};
  });
  ASSERT_EQ(zelmora::privateLanAddresses().size(), 1u);
  ProgramWindow program;
  ASSERT_TRUE(program.started());
  std::shared_ptr<zelmora::ProxyPrintServer> relay;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        relay = zelmora::ServiceLocator::instance().tryGet<zelmora::ProxyPrintServer>();
        return relay && relay->status() != zelmora::ProxyPrintServerStatus::stopped;
      },
      20000));
  EXPECT_EQ(relay->status(), zelmora::ProxyPrintServerStatus::running);
  EXPECT_EQ(relay->boundAddress(), QHostAddress(QHostAddress::LocalHost));
  EXPECT_EQ(relay->port(), kPorts.relay);
  EXPECT_EQ(zelmora_test::networkGuardRefusals(), std::vector<std::string>{});
  zelmora::setInterfaceSource({});
}

}  // namespace
