// The customer relationship view's data source and repository over a fake pair of clients that
// log every call: which phones a page's metrics ask for, the metrics time-out on a virtual
// clock, the phone cache, and the envelopes that fail.
#include <gtest/gtest.h>

#include "app/data/datasources/remote/crm_data_source.h"
#include "app/data/repositories/crm_repository_impl.h"
#include "crm_fake_apis.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Wires the real data source and repository over the fakes. The log is declared before the fakes
// because they keep a reference to it, and the clock before the source that is built with it;
// members are initialised in this order.
class CrmDataTest : public ::testing::Test {
 protected:
  CallLog log;
  std::shared_ptr<FakeCustomers> customers = std::make_shared<FakeCustomers>(log);
  std::shared_ptr<FakeFigures> figures = std::make_shared<FakeFigures>(log);
  std::shared_ptr<ManualTimerScheduler> clock = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<CrmRemoteDataSource> source = std::make_shared<CrmRemoteDataSource>(
      customers, figures, CrmRemoteDataSource::kMetricsTimeout, clock);
  CrmRepositoryImpl repository{source};

  // Runs a default query to its end. A failure is reported with its errors but an empty page is
  // still returned, so callers that index into it must check the size first.
  PaginationResponse<CrmCustomer> listPage() {
    auto r = runTask(repository.getCustomers(CrmCustomerQuery{}));
    EXPECT_TRUE(r.isSuccess) << (r.errors ? dumpJson(*r.errors) : std::string());
    return r.data.value_or(PaginationResponse<CrmCustomer>{});
  }
};

TEST_F(CrmDataTest, APageAsksTheMetricsOfItsDistinctPhonesInPageOrder) {
  // 20 customers: 5 without a phone (one with an empty one), 3 sharing one phone.
  std::vector<QString> expected;
  // Customers 1, 5, 9, 13 and 17 have no usable phone, and 2, 7 and 11 share one. That leaves 12
  // phones of their own plus the shared one, so 13 are expected, the shared one at the place of
  // customer 2.
  for (int i = 0; i < 20; ++i) {
    if (i % 4 == 1) {
      customers->page.push_back(person(i, i == 5 ? std::optional(QString()) : std::nullopt));
    } else if (i == 2 || i == 7 || i == 11) {
      customers->page.push_back(person(i, phoneOf(2)));
      if (i == 2) expected.push_back(phoneOf(2));
    } else {
      customers->page.push_back(person(i, phoneOf(i)));
      expected.push_back(phoneOf(i));
    }
  }
  Customer360MetricsDto spent;
  spent.phone = phoneOf(2);
  spent.revenue = 0;  // and no lastOrderAt
  figures->metrics = {spent};
  customers->page[2].createdAt = DateTime::utc(2026, 3, 1);

  // The single metrics row is for the shared phone, so it has to reach three customers although it
  // was asked for once.
  const auto page = listPage();
  ASSERT_EQ(log.metricPhones.size(), 1u);
  EXPECT_EQ(log.metricPhones[0], expected);
  EXPECT_EQ(log.metricPhones[0].size(), 13u);
  EXPECT_EQ(log.calls[0], u"getCustomers 20"_s);
  EXPECT_EQ(page.pageSize, 20);
  ASSERT_EQ(page.data->size(), 20u);
  // Revenue 0 is copied; a missing last order keeps what the customer had (none here).
  for (int i : {2, 7, 11}) EXPECT_EQ((*page.data)[i].totalSpent, 0.0) << i;
  // Customer 3 has a phone but no row came back for it, so the spending stays unset and does not
  // turn into 0.
  EXPECT_EQ((*page.data)[3].totalSpent, std::nullopt);
}

// All 150 customers have different phones, so the cap is what limits the request and not the
// removal of duplicates.
TEST_F(CrmDataTest, MetricsCoverTheFirstHundredPhonesOnly) {
  for (int i = 0; i < 150; ++i) customers->page.push_back(person(i, phoneOf(i)));
  figures->metricsFor = [](const std::vector<QString>& phones) {
    std::vector<Customer360MetricsDto> answer;
    for (const QString& phone : phones) {
      Customer360MetricsDto m;
      m.phone = phone;
      // Ties the revenue to the phone, so a row given to the wrong customer shows: phone 99 gives
      // 100 * 99 + 1 = 9901. The added 1 keeps the revenue of phone 0 apart from zero.
      m.revenue = 100 * phone.right(4).toInt() + 1;
      m.lastOrderAt = DateTime::utc(2026, 1, 1);
      answer.push_back(m);
    }
    return answer;
  };
  const auto page = listPage();
  // One request in all: the 50 phones past the cap are left out, not sent in a second batch.
  ASSERT_EQ(log.metricPhones.size(), 1u);
  ASSERT_EQ(log.metricPhones[0].size(), 100u);
  EXPECT_EQ(log.metricPhones[0].back(), phoneOf(99));
  EXPECT_EQ((*page.data)[99].totalSpent, 9901.0);
  EXPECT_EQ((*page.data)[99].lastVisitAt, DateTime::utc(2026, 1, 1));
  for (int i = 100; i < 150; ++i) {
    EXPECT_EQ((*page.data)[i].totalSpent, std::nullopt) << i;
    EXPECT_EQ((*page.data)[i].lastVisitAt, std::nullopt) << i;
  }
}

// The gate keeps the metrics open while the test moves the virtual clock, so no real time passes.
TEST_F(CrmDataTest, LateMetricsLeaveThePageWithoutThemAsASuccess) {
  CoroGate gate;
  figures->holdMetrics = &gate;
  customers->page = {person(1, phoneOf(1))};
  Customer360MetricsDto m;
  m.phone = phoneOf(1);
  m.revenue = 500;
  figures->metrics = {m};

  auto outcome = start(repository.getCustomers(CrmCustomerQuery{}));
  // One millisecond short of the limit the page is still waiting; the next step makes it 5000 and
  // the page is answered without its metrics.
  clock->advance(std::chrono::milliseconds(4999));
  EXPECT_FALSE(outcome->done);
  clock->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(outcome->done);
  const auto r = outcome->get();
  ASSERT_TRUE(r.isSuccess);
  EXPECT_EQ((*r.data->data)[0].totalSpent, std::nullopt);
  gate.open();  // the late answer lands on nobody
  // The time-out leaves no timer behind on the clock.
  EXPECT_EQ(clock->pending(), 0u);
}

// Covers the phone cache from three starts: a customer who was listed, one known by record alone,
// and one whose record has no phone. Customer 1 has no record at first, so any lookup of it would
// throw.
TEST_F(CrmDataTest, FiguresUseTheListedPhoneOrAskTheRecordOnce) {
  customers->page = {person(1, phoneOf(1))};
  customers->records[u"2"_s] = person(2, phoneOf(2));
  customers->records[u"3"_s] = person(3, std::nullopt);
  listPage();
  // Drops the calls of the listing, so the counts below cover the figures alone.
  log.calls.clear();

  EXPECT_TRUE(runTask(repository.getStats(u"1"_s)).isSuccess);
  EXPECT_EQ(log.count(u"getDetail"_s), 0);

  // The kept phone serves every later reader, not only the first.
  runTask(repository.getStats(u"2"_s));
  runTask(repository.getRecentOrders(u"2"_s, 1, 10));
  const auto favourites = runTask(repository.getFavoriteProducts(u"2"_s, 1, 10));
  EXPECT_TRUE(favourites.isSuccess) << dumpJson(favourites.errors.value_or(Json()));
  EXPECT_EQ(log.count(u"getDetail 2"_s), 1);
  EXPECT_EQ(log.count(u"orders "_s + phoneOf(2)), 1);
  EXPECT_EQ(log.count(u"favourites "_s + phoneOf(2)), 1);

  // No phone: empty answers, one record lookup, and never a figures request.
  log.calls.clear();
  // The second round shows that the absence of a phone is remembered as well; without that, each
  // reader would look the record up again.
  for (int round = 0; round < 2; ++round) {
    const auto stats = runTask(repository.getStats(u"3"_s));
    ASSERT_TRUE(stats.isSuccess);
    EXPECT_EQ(*stats.data, CrmStats::empty());
    EXPECT_TRUE(runTask(repository.getRecentOrders(u"3"_s, 1, 10)).data->empty());
    EXPECT_TRUE(runTask(repository.getFavoriteProducts(u"3"_s, 1, 10)).data->empty());
  }
  // Comparing the whole log rules out a repeated lookup and any figures request in one check.
  EXPECT_EQ(log.calls, std::vector<QString>{u"getDetail 3"_s});
  // The outer optional tells whether the customer is cached, the inner one holds the phone.
  // std::in_place builds an outer value that contains no phone; a plain nullopt would mean not
  // cached.
  EXPECT_EQ(source->cachedPhone(u"3"_s),
            std::optional<std::optional<QString>>(std::in_place, std::nullopt));

  // A failed lookup keeps nothing; forgotten phones are asked again.
  EXPECT_FALSE(runTask(repository.getStats(u"9"_s)).isSuccess);
  EXPECT_EQ(source->cachedPhone(u"9"_s), std::nullopt);
  source->forgetPhones();
  EXPECT_EQ(source->cachedPhone(u"1"_s), std::nullopt);
  // Added only now, because the phone from the listing has been forgotten and the next reader
  // needs the record.
  customers->records[u"1"_s] = person(1, phoneOf(1));
  runTask(repository.getStats(u"1"_s));
  EXPECT_EQ(log.count(u"getDetail 1"_s), 1);
}

TEST_F(CrmDataTest, FailedEnvelopesBecomeFailureTexts) {
  // No page is listed in this test, so the figures of customer 1 find their phone through this
  // record.
  customers->records[u"1"_s] = person(1, phoneOf(1));
  const auto summary = runTask(repository.getSummary());
  EXPECT_FALSE(summary.isSuccess);
  // The fake reports success but carries no data; the repository counts that as a failure and
  // names the reason.
  EXPECT_EQ(summary.errors, Json("CRM request failed: no data"));

  figures->summaryErrors = Json("boom");
  const auto stats = runTask(repository.getStats(u"1"_s));
  EXPECT_FALSE(stats.isSuccess);
  EXPECT_EQ(stats.errors, Json("CRM request failed: boom"));

  const auto note = runTask(repository.addNote(u"1"_s, u"call back"_s));
  EXPECT_FALSE(note.isSuccess);
  // Searches within the dumped errors, so the check holds whatever text surrounds the message.
  EXPECT_NE(dumpJson(*note.errors).find(CrmDataSource::kNotesUnsupported), std::string::npos);
  // Reading notes gives an empty list although adding one fails, so a screen can show the notes
  // section without an error.
  EXPECT_TRUE(runTask(repository.getNotes(u"1"_s)).data->empty());

  // A default envelope carries no success flag, so the listing fails as a whole. This differs from
  // late metrics, which leave the page a success.
  customers->pageAnswer = BaseResponse<PaginationResponse<CrmKioskCustomerDto>>{};
  EXPECT_FALSE(runTask(repository.getCustomers(CrmCustomerQuery{})).isSuccess);
}

}  // namespace
