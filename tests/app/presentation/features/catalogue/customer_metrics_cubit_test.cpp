// The sale's customer figures by phone over a fake customer-360 client: batches of 50 one after
// another, each phone asked once while pending or answered, and failures that only free their
// batch.
#include <gtest/gtest.h>

#include <set>

#include "app/common/di/service_locator.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "tests/app/data/repositories/crm_fake_apis.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The cubit under test runs over a fake client whose requests land in log, so the tests judge it
// by the batches it sent as well as by its state.
class CustomerMetricsCubitTest : public ::testing::Test {
 protected:
  CustomerMetricsCubitTest() {
    figures->metricsFor = [this](const std::vector<QString>& phones) {
      std::vector<Customer360MetricsDto> answer;
      for (const QString& phone : phones) {
        // An unknown phone is left out of an otherwise successful answer, which is a different
        // case from the whole request failing through metricsFail.
        if (unknown.contains(phone)) continue;
        Customer360MetricsDto m;
        m.phone = phone;
        m.revenue = 1200;
        m.tierName = u"Gold"_s;
        answer.push_back(m);
      }
      return answer;
    };
  }

  // The range is half open: phones(100, 121) gives numbers 100 to 120.
  std::vector<std::optional<QString>> phones(int from, int to) {
    std::vector<std::optional<QString>> list;
    for (int i = from; i < to; ++i) list.push_back(phoneOf(i));
    return list;
  }
  std::vector<std::size_t> batchSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& batch : log.metricPhones) sizes.push_back(batch.size());
    return sizes;
  }

  // Declaration order matters here: figures is built from log, and cubit from figures, so each
  // must come after what it uses.
  CallLog log;
  std::set<QString> unknown;
  bool crmOn = true;
  std::shared_ptr<FakeFigures> figures = std::make_shared<FakeFigures>(log);
  // The switch is passed as a callback reading crmOn, so a test can flip it on a cubit that
  // already exists.
  std::shared_ptr<CustomerMetricsCubit> cubit =
      std::make_shared<CustomerMetricsCubit>(figures, [this] { return crmOn; });
};

TEST_F(CustomerMetricsCubitTest, NewPhonesGoInBatchesOfFiftyOneAfterAnother) {
  CoroGate gate;
  figures->holdMetrics = &gate;
  auto load = start(cubit->loadFor(phones(0, 120)));
  EXPECT_EQ(batchSizes(), std::vector<std::size_t>{50}) << "the next waits for this answer";
  // Overlapping: everything pending is known already.
  auto overlap = start(cubit->loadFor(phones(100, 121)));
  // Phones 100 to 119 are still queued in the first load, not yet sent, and already count as
  // pending. Only 120 is new, and it goes out at once although the first batch is held.
  EXPECT_EQ(log.metricPhones.back(), std::vector<QString>{phoneOf(120)});
  gate.open();
  ASSERT_TRUE(load->done && overlap->done);
  // The first load splits 120 phones into 50, 50 and 20; the overlapping request of 1 lands after
  // its first batch because the gate held back the other two.
  EXPECT_EQ(batchSizes(), (std::vector<std::size_t>{50, 1, 50, 20}));
  EXPECT_EQ(cubit->state().size(), 121u);
  EXPECT_EQ(cubit->metricsFor(phoneOf(7))->revenue, 1200.0);
  EXPECT_EQ(cubit->metricsFor(u""_s), std::nullopt);
  EXPECT_EQ(cubit->metricsFor(std::nullopt), std::nullopt);
}

TEST_F(CustomerMetricsCubitTest, RepeatsBlanksAndAnsweredPhonesAreAskedOnce) {
  runTask(cubit->loadFor({phoneOf(1), std::nullopt, u""_s, phoneOf(2), phoneOf(1)}));
  runTask(cubit->loadFor({phoneOf(2), phoneOf(1)}));
  EXPECT_EQ(log.metricPhones, (std::vector<std::vector<QString>>{{phoneOf(1), phoneOf(2)}}));
}

TEST_F(CustomerMetricsCubitTest, MissingAndFailedPhonesAreAskedAgain) {
  unknown = {phoneOf(2)};
  runTask(cubit->loadFor({phoneOf(1), phoneOf(2)}));
  runTask(cubit->loadFor({phoneOf(1), phoneOf(2)}));
  EXPECT_EQ(log.metricPhones.back(), std::vector<QString>{phoneOf(2)});

  figures->metricsFail = true;
  runTask(cubit->loadFor({phoneOf(3)}));
  figures->metricsFail = false;
  runTask(cubit->loadFor({phoneOf(3)}));
  // Four requests: phones 1 and 2 together, 2 again, 3 failing, then 3 retried. The failed one is
  // logged too.
  EXPECT_EQ(log.count(u"queryMetrics"_s), 4);
  EXPECT_TRUE(cubit->metricsFor(phoneOf(3)));
}

TEST_F(CustomerMetricsCubitTest, NothingWithTheSwitchOffOrAfterClosing) {
  crmOn = false;
  runTask(cubit->loadFor(phones(0, 3)));
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(cubit->state().empty());

  crmOn = true;
  CoroGate gate;
  figures->holdMetrics = &gate;
  auto load = start(cubit->loadFor(phones(0, 3)));
  // Closing happens while the request is held, so the answer arrives at a closed cubit. The load
  // must still run to its end, but leave the state empty.
  cubit->close();
  gate.open();
  ASSERT_TRUE(load->done);
  EXPECT_TRUE(cubit->state().empty());
}

TEST_F(CustomerMetricsCubitTest, OneIsMadeOnlyOverARegisteredClient) {
  ServiceLocator locator;
  // With no client registered, make returns null instead of a cubit that cannot ask anything.
  EXPECT_EQ(CustomerMetricsCubit::make(locator), nullptr);
  locator.registerSingleton<CrmCustomer360Api>(figures);
  EXPECT_NE(CustomerMetricsCubit::make(locator), nullptr);
}

}  // namespace
