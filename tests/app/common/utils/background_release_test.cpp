// Values handed to the worker are freed there, each exactly once, and a flush waits for them.
#include "app/common/utils/background_release.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace zelmora {
namespace {

// Records the thread its destructor ran on.
struct Probe {
  explicit Probe(std::atomic<int>* freed, std::thread::id* where) : freed(freed), where(where) {}
  Probe(Probe&& other) noexcept : freed(std::exchange(other.freed, nullptr)), where(other.where) {}
  ~Probe() {
    if (!freed) return;  // moved from
    *where = std::this_thread::get_id();
    freed->fetch_add(1);
  }
  std::atomic<int>* freed;
  std::thread::id* where;
};

TEST(BackgroundReleaseTest, ALastReferenceIsFreedOnTheWorkerAndFlushWaitsForIt) {
  std::atomic<int> freed{0};
  std::thread::id byValue;
  std::thread::id byPointer;
  background_release::release(Probe(&freed, &byValue));
  background_release::release(std::make_shared<Probe>(&freed, &byPointer));
  background_release::flush();
  EXPECT_EQ(freed.load(), 2);
  EXPECT_NE(byValue, std::this_thread::get_id());
  EXPECT_NE(byPointer, std::this_thread::get_id());
  EXPECT_NE(byValue, std::thread::id());
}

TEST(BackgroundReleaseTest, ASharedValueStillHeldHereIsNotFreedThere) {
  std::atomic<int> freed{0};
  std::thread::id where;
  auto kept = std::make_shared<Probe>(&freed, &where);
  background_release::release(kept);                      // a copy goes over
  background_release::release(std::shared_ptr<Probe>());  // nothing to free
  background_release::flush();
  EXPECT_EQ(freed.load(), 0);
  kept.reset();
  EXPECT_EQ(freed.load(), 1);
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(BackgroundReleaseTest, ImplicitlySharedTextsSurviveWhileTheirCopiesAreFreedThere) {
  // The list freed on the worker shares its strings with the one kept here.
  std::vector<QString> kept;
  for (int i = 0; i < 2000; ++i) kept.push_back(QStringLiteral("order-%1").arg(i));
  for (int round = 0; round < 20; ++round) background_release::release(std::vector<QString>(kept));
  background_release::flush();
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(kept[static_cast<std::size_t>(i)], QStringLiteral("order-%1").arg(i));
}

TEST(BackgroundReleaseTest, HandOversFromSeveralThreadsAreAllFreed) {
  std::atomic<int> freed{0};
  std::vector<std::thread::id> where(400);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        background_release::release(Probe(&freed, &where[static_cast<std::size_t>(t * 100 + i)]));
    });
  for (auto& sender : senders) sender.join();
  background_release::flush();
  EXPECT_EQ(freed.load(), 400);
}

}  // namespace
}  // namespace zelmora
