// The customer relationship clients over the client's own pipelines against the sample shop's
// two hosts on 127.0.0.1: every operation decodes the sample answers, the two summary paths
// reach two hosts, an expired token is renewed once at the main host for both clients, and the
// data source's pages carry the order metrics unless they come too late.
#include <gtest/gtest.h>

#include <set>

#include "app/data/datasources/remote/crm_api.h"
#include "app/data/datasources/remote/crm_data_source.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using namespace zelmora;

// Two servers stand before one shop object, each with its own entry point, and two clients share
// one set of tokens. The tests can then see which host a call went to and whether a renewal made
// for one client serves the other.
class CrmClientsPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The prefix names the host. Both hosts serve some of the same paths, so without it their
    // lines in the log could not be told apart.
    posServer = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& r) {
      paths.push_back("pos " + r.method + ' ' + r.path);
      return shop->handle(r);
    });
    crmServer = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& r) {
      paths.push_back("crm " + r.method + ' ' + r.path);
      return shop->handleCrm(r);
    });
    ASSERT_TRUE(posServer->listen(0));
    ASSERT_TRUE(crmServer->listen(0));
    session->onLogout([this] { ++logouts; });
    // Both clients are built from this one value and so share the token store, the session and the
    // sign-in state. A renewal by either is then visible to the other.
    const NetworkServices services{
        .defaultBaseUrl = url(*posServer),
        .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
        .callTimeout = std::chrono::milliseconds(5000)};
    pos = DioClient::setup(services);
    // Calls go to the second host, but an expired token is renewed at the main one. Both ports
    // must be known by now, so the servers have to be listening first.
    crm = DioClient::setup(services, {.url = url(*crmServer), .renewAt = url(*posServer)});
    // The customer lists go through the second host's client, the figures per customer through the
    // main one.
    customers = std::make_shared<CrmCustomerApiImpl>(crm);
    figures = std::make_shared<CrmCustomer360ApiImpl>(pos);
  }

  static QString url(const sample_backend::SampleHttpServer& server) {
    return QStringLiteral("http://127.0.0.1:%1").arg(server.port());
  }
  // The unfiltered first page of twenty. The tests also use it as the plain call whose refusal and
  // replay they count.
  QCoro::Task<BaseResponse<PaginationResponse<CrmKioskCustomerDto>>> firstPage() {
    return customers->getCustomers(QString(), 1, 20, QStringLiteral("createdAt"), std::nullopt,
                                   std::nullopt);
  }
  // Counts exact matches of the whole line, host prefix included.
  int count(const QByteArray& line) const {
    return int(std::count(paths.begin(), paths.end(), line));
  }

  std::unique_ptr<sample_backend::SampleHttpServer> posServer;
  std::unique_ptr<sample_backend::SampleHttpServer> crmServer;
  std::vector<QByteArray> paths;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<SessionSignals> session = std::make_shared<SessionSignals>();
  std::shared_ptr<AuthSharedState> shared = std::make_shared<AuthSharedState>();
  std::shared_ptr<HttpClient> pos;
  std::shared_ptr<HttpClient> crm;
  std::shared_ptr<CrmCustomerApiImpl> customers;
  std::shared_ptr<CrmCustomer360ApiImpl> figures;
  int logouts = 0;
};

// Calls each API operation once or more and checks values that could be there only if the answer's
// fields were decoded under the right names.
TEST_F(CrmClientsPipelineTest, EveryOperationDecodesTheSampleAnswers) {
  tokens->access = QString::fromLatin1(signIn("0901000001", "111111", "shop-sf"));
  const auto page = runTask(firstPage());
  ASSERT_TRUE(page.data && page.data->data);
  EXPECT_EQ(page.data->data->size(), 20u);
  EXPECT_EQ(page.data->total, 28);
  // Passes no search at all where the first page passed an empty one. Both mean unfiltered: 20
  // customers and then the remaining 8 make the total of 28.
  const auto second = runTask(customers->getCustomers(
      std::nullopt, 2, 20, QStringLiteral("createdAt"), std::nullopt, std::nullopt));
  EXPECT_EQ(second.data->data->size(), 8u);
  // The filter takes the tier's id while the answer carries its name, so the loop checks that the
  // two belong together.
  const auto gold = runTask(customers->getCustomers(QString(), 1, 20, std::nullopt, std::nullopt,
                                                    QStringLiteral("t-gold")));
  for (const auto& c : *gold.data->data) EXPECT_EQ(c.tierName, QStringLiteral("Gold"));

  const auto detail = runTask(customers->getDetail(QStringLiteral("sf-cus-1")));
  ASSERT_TRUE(detail.data);
  EXPECT_EQ(detail.data->code, QStringLiteral("CUS001"));
  EXPECT_EQ(detail.data->phoneNumber, QStringLiteral("+14155550123"));
  const auto tiers = runTask(customers->getTiers());
  ASSERT_TRUE(tiers.data);
  // A set, so the order in which the shop lists its tiers does not matter. A tier without a name
  // would add an empty entry and fail the comparison.
  std::set<QString> names;
  for (const auto& t : *tiers.data) names.insert(t.name.value_or(QString()));
  EXPECT_EQ(names, (std::set<QString>{"Silver", "Gold", "Platinum", "VIP", "new_sign",
                                      QStringLiteral("Kim cương")}));

  // Two hosts, two records under one path.
  const auto totals = runTask(customers->getSummary());
  EXPECT_EQ(totals.data,
            (CrmKpi{.totalCustomers = 28, .vipCount = 5, .todayCount = 1, .birthdayCount = 1}));
  const auto statistics = runTask(figures->getSummary(QStringLiteral("0912345678")));
  ASSERT_TRUE(statistics.data);
  EXPECT_GE(statistics.data->orderCount.value_or(0), 7);
  EXPECT_TRUE(statistics.data->minOrderValue && statistics.data->maxOrderValue &&
              statistics.data->visitFrequency)
      << "read under their older names";
  // One request on each host under the same path: neither client sent its call to the other's
  // address.
  EXPECT_EQ(count("crm GET /api/v1/kiosk/customers/summary"), 1);
  EXPECT_EQ(count("pos GET /api/v1/kiosk/customers/summary"), 1);

  // Customers without a phone number are left out, as the metrics are asked for by number.
  std::vector<QString> phones;
  for (const auto& c : *page.data->data)
    if (c.phoneNumber) phones.push_back(*c.phoneNumber);
  const auto metrics = runTask(figures->queryMetrics(Customer360MetricsRequest{phones}.toJson()));
  ASSERT_TRUE(metrics.data);
  EXPECT_FALSE(metrics.data->empty());
  // This customer has at least seven orders, as checked above, so a page of six must come back
  // full.
  const auto orders = runTask(figures->getOrders(QStringLiteral("0912345678"), 1, 6));
  ASSERT_TRUE(orders.data);
  EXPECT_EQ(orders.data->size(), 6u);
  EXPECT_TRUE(orders.data->front().orderNo);
  const auto favourites =
      runTask(figures->getFavoriteProducts(QStringLiteral("0912345678"), 1, 20));
  ASSERT_TRUE(favourites.data);
  for (const auto& f : *favourites.data) EXPECT_TRUE(f.totalSpend) << "every alias read";
  EXPECT_EQ(logouts, 0);
}

// The first half expires the token under one client alone, the second under both at once. The
// tokens and the sign-in state are shared, so one renewal has to do for the two of them.
TEST_F(CrmClientsPipelineTest, AnExpiredTokenIsRenewedOnceForBothClients) {
  tokens->access = QString::fromLatin1(signIn("0901000001", "111111", "shop-sf"));
  nowMs += kLifetimeSeconds * 1000;
  paths.clear();
  ASSERT_TRUE(runTask(firstPage()).data);
  // Refused at one host, renewed at the other, then repeated at the first.
  EXPECT_EQ(paths, (std::vector<QByteArray>{"crm GET /api/v1/kiosk/customers",
                                            "pos POST /api/v1/auth/kiosk/refresh-token",
                                            "crm GET /api/v1/kiosk/customers"}));

  // Both at once after the next expiry: one renewal, each call replayed.
  nowMs += kLifetimeSeconds * 1000;
  paths.clear();
  // Both calls are started before either is waited for, so both go out with the same expired
  // token.
  const auto list = start(firstPage());
  const auto statistics = start(figures->getSummary(QStringLiteral("0912345678")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->done && statistics->done; }, 10000));
  EXPECT_TRUE(list->get().data);
  EXPECT_TRUE(statistics->get().data);
  // A second renewal would mean that the clients did not share the first. Two requests for each
  // call are the refused one and its replay.
  EXPECT_EQ(count("pos POST /api/v1/auth/kiosk/refresh-token"), 1);
  EXPECT_EQ(count("crm GET /api/v1/kiosk/customers"), 2);
  EXPECT_EQ(count("pos GET /api/v1/kiosk/customers/summary"), 2);
  EXPECT_EQ(logouts, 0);
}

TEST_F(CrmClientsPipelineTest, PagesCarryTheOrderMetricsUnlessTheyComeTooLate) {
  tokens->access = QString::fromLatin1(signIn("0901000001", "111111", "shop-sf"));
  // Time for the data source moves only when the test advances this clock, so the time-out cannot
  // run out by itself on a slow machine.
  auto clock = std::make_shared<ManualTimerScheduler>();
  CrmRemoteDataSource source(customers, figures, CrmRemoteDataSource::kMetricsTimeout, clock);
  // Returns the customer's spending from a page. A missing id is reported as a failure and gives
  // an empty value, which keeps it apart from a customer who is there without a figure.
  const auto spentBy = [](const CrmCustomerPage& page, const char* id) {
    for (const CrmCustomer& c : page.customers)
      if (c.id == QLatin1String(id)) return c.totalSpent;
    ADD_FAILURE() << id << " is not on the page";
    return std::optional<double>();
  };
  // Phạm Minh Anh's completed orders in the dollar shop, in cents.
  const auto enriched =
      runTask(source.list(CrmCustomerQuery{.search = QStringLiteral("Minh Anh")}));
  // The four orders add up to 1016. It is a lower bound, so further orders do not break the test,
  // while a missing figure counts as 0 and fails.
  EXPECT_GE(spentBy(enriched, "sf-cus-2").value_or(0), 232 + 296 + 360 + 128);

  // A slow metrics answer: the virtual clock runs out the time-out while it is held.
  constexpr auto hold = std::chrono::milliseconds(1000);
  // Holds back the metrics answer alone, for one real second; the customer list is answered at
  // once.
  posServer->holdFor = [hold](const HttpRequest& r) {
    return r.path == "/api/v1/kiosk/customers/query-metrics" ? hold : std::chrono::milliseconds(0);
  };
  paths.clear();
  const auto late = start(source.list(CrmCustomerQuery{}));
  // The metrics request must have reached the server before the clock is moved. By then the
  // customers are loaded and the source is waiting for the metrics, so advancing the clock hits
  // that wait.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return count("pos POST /api/v1/kiosk/customers/query-metrics") == 1; }, 5000));
  EXPECT_FALSE(late->done);
  clock->advance(CrmRemoteDataSource::kMetricsTimeout);
  // Checked straight after the advance, with no further waiting: the time-out itself completes the
  // page while the answer is still held.
  ASSERT_TRUE(late->done);
  EXPECT_EQ(late->get().customers.size(), 20u);
  // The customers all arrive, but their spending stays empty and not zero, so unknown is not shown
  // as nothing spent.
  for (const CrmCustomer& c : late->get().customers) EXPECT_EQ(c.totalSpent, std::nullopt);
  // The held answer still lands on the client (and nowhere else) before the servers close.
  QTest::qWait(int(hold.count()) + 300);
}

}  // namespace
}  // namespace zelmora_test
