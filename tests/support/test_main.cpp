// Test entry point: every test executable gets a QApplication and a fixed time zone, and fails
// when anything in it reached for the network off this machine (tests/support/network_guard.h),
// or left a network manager's thread running past the application object.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/browser_flags.h"
#include "tests/support/network_guard.h"

namespace {

// The threads of this process that a QNetworkAccessManager runs for its HTTP connections
// ("QNetworkAccessManager thread", cut by the kernel to its first 15 characters).
int networkManagerThreads() {
  constexpr const char kName[] = "QNetworkAccessM";
  int count = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
    std::FILE* comm = std::fopen(path.c_str(), "r");
    if (!comm) continue;  // ended meanwhile
    char name[32] = {};
    if (std::fgets(name, sizeof name, comm) && std::strncmp(name, kName, sizeof kName - 1) == 0)
      ++count;
    std::fclose(comm);
  }
  ::closedir(tasks);
  return count;
}

// The same once those that are ending have left. A thread whose manager went has finished its
// work and woken the deleting thread, but on a loaded machine it may take a while to get the
// processor back and leave the kernel's list; one whose manager still lives never leaves.
int networkManagerThreadsLeft(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int count = networkManagerThreads();
  while (count > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = networkManagerThreads();
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
  platform::prepareEmbeddedBrowser();
  std::optional<QApplication> app(std::in_place, argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  int result = RUN_ALL_TESTS();
  // What the last test left queued runs now (a coroutine resumed from the event loop, such as
  // the waiter of a route that closed as its navigator went, ends), and objects handed to
  // deleteLater() go, so leak checks see only real leaks. Each round may leave the next step.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // An attempt inside a test failed that test; one outside any test fails the run.
  const auto refused = zelmora_test::networkGuardRefusalsOutsideTests();
  if (!refused.empty()) {
    std::fprintf(stderr, "%zu attempt(s) to reach off this machine were refused\n", refused.size());
    result = 1;
  }
  // By the time the application object signals its end, ~QCoreApplication has cleared the
  // instance that every thread delivers its events through; a network manager's thread still
  // running then crashes the process now and then, on a loaded machine.
  int outliving = 0;
  QObject::connect(&*app, &QObject::destroyed, [&outliving] {
    outliving = networkManagerThreadsLeft(std::chrono::seconds(5));
  });
  app.reset();
  if (outliving > 0) {
    std::fprintf(stderr,
                 "%d network manager thread(s) still ran when the application object went: end "
                 "their managers before it (AppHttpOverrides::newApplicationManager)\n",
                 outliving);
    result = 1;
  }
  return result;
}
