// The customer relationship holders as the module registers them, over the real interactor and
// the sample shop's customer service and main host: the dollar shop's list in two pages, the
// tier filter, Phạm Minh Anh's detail with its five sections and her full order list.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

#include "app/common/di/api_module.h"
#include "app/common/di/crm_module.h"
#include "app/common/di/service_locator.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/bloc/crm_customer_form_cubit.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Runs the customer holders end to end against a sample shop in its own process, with HTTP in
// between. SetUp waits for the shop, signs in through the main client, registers one client for
// the main host and one for the customer service, and lets the module register its holders. The
// tests then take list, detail and see-all holders from the locator, send them events or loads,
// and wait for their state to settle. The shop's log serves as a second witness, showing how many
// requests a load really cost.
class CrmSampleShopTest : public testing::Test {
 protected:
  // The steps build on each other: the address exists once the shop is ready, the token storage
  // once the main client is made, and the sign-in needs both. A failed ASSERT here makes gtest
  // skip the test body, so no test runs against a shop that did not start.
  void SetUp() override {
    const QString baseUrl = shop.waitReady();
    ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
    // Filled by the next call through the pointer, then handed to the user side, so both work on
    // the same token storage.
    std::shared_ptr<DataManagerTokenStorage> tokens;
    auto main = zelmora_test::clientOfSampleShop(baseUrl, store.data, &tokens);
    auto user = zelmora_test::userOfSampleShop(main, store.data, tokens);
    ASSERT_TRUE(zelmora_test::signInToSampleShop(*user));
    auto service = zelmora_test::clientOfSampleShop(shop.customerServiceUrl(), store.data);
    // Both clients are registered as HttpClient, so the name is what keeps them apart; with the
    // names swapped, requests would go to the wrong host.
    locator.registerSingleton<HttpClient>(main, QString::fromLatin1(ApiModule::kPosClient));
    locator.registerSingleton<HttpClient>(service, QString::fromLatin1(ApiModule::kCrmClient));
    zelmora_test::runTask(CrmModule().provides(locator));
  }

  // A load's outcome once its callback answered.
  std::optional<QString> load(CrmCustomerListBloc& list, std::optional<int> page) {
    // Starts as a text of its own because null means success here: a load that never answers then
    // cannot pass for a good one.
    std::optional<QString> outcome = u"no answer"_s;
    bool answered = false;
    list.add(LoadCrmCustomersEvent{page, [&](std::optional<QString> e) {
                                     outcome = e;
                                     answered = true;
                                   }});
    // Has to be EXPECT: an ASSERT returns without a value, which does not compile in a function
    // that returns one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    return outcome;
  }
  // Matches the start of the line, so the caller decides how exact the count is. A path that ends
  // in a space counts that path alone; without the space, sf-cus-2 would also match sf-cus-20 and
  // any path below the customer.
  qsizetype logged(const QString& request) {
    qsizetype n = 0;
    for (const QString& line : shop.logLines())
      if (line.startsWith(u"HTTP "_s + request)) ++n;
    return n;
  }

  // Members are destroyed in reverse order: the locator with its registrations goes first, then
  // the store, and the shop process last.
  zelmora_test::SampleShopProcess shop{{u"--crm"_s}};
  zelmora_test::TempDataManager store;
  ServiceLocator locator;
};

// Follows one session through three holders: the list, the detail and the full order list. Each is
// closed before the next is made.
TEST_F(CrmSampleShopTest, TheListPagesFiltersByTierAndOpensACustomer) {
  // Each lookup makes a new one.
  EXPECT_NE(locator.get<CrmCustomerListBloc>(), locator.get<CrmCustomerListBloc>());
  EXPECT_EQ(locator.get<CrmCustomerFormCubit>()->state().status, CrmFormStatus::idle);

  auto list = locator.get<CrmCustomerListBloc>();
  // Page 1 brings 20 of the 28 customers; the load without a page number further down asks for the
  // next one, adds the remaining 8 and reaches the end.
  ASSERT_EQ(load(*list, 1), std::nullopt);
  EXPECT_EQ(list->state().items->size(), 20u);
  EXPECT_FALSE(list->state().hasReachMax);
  ASSERT_TRUE(list->state().kpi);
  EXPECT_EQ(list->state().kpi->totalCustomers, 28);
  EXPECT_GE(list->state().kpi->vipCount, 1);
  ASSERT_EQ(load(*list, std::nullopt), std::nullopt);
  EXPECT_EQ(list->state().items->size(), 28u);
  EXPECT_TRUE(list->state().hasReachMax);

  list->add(LoadCrmTiersEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->state().tiers.empty(); }, 10000));
  // The filter takes the tier's id, which is looked up by name so that the test does not depend on
  // the ids the shop gives out.
  std::optional<QString> gold;
  for (const CrmTierInfo& tier : list->state().tiers)
    if (tier.name == u"Gold"_s) gold = tier.id;
  ASSERT_TRUE(gold);
  list->add(SetCrmTierFilterEvent{gold});
  // The list was already in success before the filter was set, so the status alone would not show
  // that the new load is done. The page being back at 1 does.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->state().status == CrmListStatus::success && list->state().page == 1; },
      10000));
  EXPECT_EQ(list->state().items->size(), 4u);
  for (const CrmCustomerRow& c : *list->state().items) EXPECT_EQ(c->tierName, u"Gold"_s);
  list->close();

  // Phạm Minh Anh: the profile, then five sections, two detail requests in all.
  const QString detailPath = u"crm GET /api/v1/kiosk/customers/sf-cus-2 "_s;
  // The log keeps growing, so the count is taken before the load and compared as a difference
  // afterwards.
  const qsizetype before = logged(detailPath);
  auto detail = locator.get<CrmCustomerDetailBloc>();
  detail->add(LoadCrmDetailEvent{u"sf-cus-2"_s});
  // Waits until nothing is loading, whether it succeeded or failed. The checks that follow then
  // name the section that went wrong, where a wait for success would just time out.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const CrmDetailSection section : kCrmDetailSections)
          if (detail->state().sectionStatus(section) == CrmLoadStatus::loading) return false;
        return detail->state().profileStatus != CrmLoadStatus::loading;
      },
      15000));
  ASSERT_EQ(detail->state().profileStatus, CrmLoadStatus::success);
  for (const CrmDetailSection section : kCrmDetailSections)
    EXPECT_EQ(detail->state().sectionStatus(section), CrmLoadStatus::success)
        << logText(section).toStdString();
  const CrmCustomerDetail& held = *detail->state().detail;
  EXPECT_EQ(held.profile.phoneNumber, u"0912345678"_s);
  ASSERT_TRUE(held.recentOrders);
  EXPECT_FALSE(held.recentOrders->empty());
  EXPECT_LE(held.recentOrders->size(), 6u);
  ASSERT_TRUE(held.stats);
  EXPECT_GT(held.stats->orderCount.value_or(0), 0);
  // The profile and the five sections together may cost two requests to the detail path, so
  // sections have to share an answer instead of each fetching the customer again.
  EXPECT_EQ(logged(detailPath) - before, 2);
  detail->close();

  // Her whole history, pages of twenty: one short page ends it.
  auto orders = locator.get<CrmDetailListCubit>();
  // This holder is driven by calling load directly, not by an event. Fewer than 20 orders come
  // back, so page 1 is also the last page and hasMore is false.
  zelmora_test::runTask(orders->load(u"sf-cus-2"_s, CrmDetailListKind::orders), 15000);
  EXPECT_EQ(orders->state().status, CrmDetailListStatus::loaded);
  EXPECT_GE(orders->state().orders.size(), held.recentOrders->size());
  EXPECT_LT(orders->state().orders.size(), 20u);
  EXPECT_FALSE(orders->state().hasMore);
  EXPECT_EQ(orders->state().pageIndex, 1);
  orders->close();
}

// "See all" over the module's list holder: Phạm Minh Anh's orders in one page under their
// captions, and her favourites with their shares of all her purchases.
TEST_F(CrmSampleShopTest, SeeAllListsHerOrdersAndHerFavouritesWithShares) {
  // Each kind gets a new holder and a new screen. The screen is built before the load starts, so
  // it goes through the loading state as it would in use.
  for (const CrmDetailListKind kind : {CrmDetailListKind::orders, CrmDetailListKind::favorites}) {
    auto cubit = locator.get<CrmDetailListCubit>();
    CrmDetailListScreen screen(cubit);
    screen.resize(1000, 700);
    screen.show();
    zelmora_test::runTask(cubit->load(u"sf-cus-2"_s, kind), 15000);
    QApplication::processEvents();
    ASSERT_EQ(screen.body(), u"content"_s);
    EXPECT_TRUE(screen.allLoaded()->isVisibleTo(&screen)) << "one page holds them all";
    QStringList titles, trailing;
    // Captions and rows are lines of the same model, so the titles hold both; the "#" of an order
    // code tells them apart below.
    for (int i = 0; i < screen.model()->rowCount(); ++i) {
      titles << screen.model()->index(i).data(TitleRole).toString();
      trailing << screen.model()->index(i).data(TrailingRole).toString();
    }
    if (kind == CrmDetailListKind::orders) {
      // Her past orders of 3, 10, 40 and 200 days ago are among them, each once, under captions.
      const auto orders = cubit->state().orders;
      EXPECT_GE(orders.size(), 4u);
      // As many titles with "#" as there are orders means that no order is missing or listed
      // twice.
      EXPECT_EQ(titles.filter(u"#"_s).size(), static_cast<qsizetype>(orders.size()));
      for (const char* code : {"#901", "#880", "#850", "#801"})
        EXPECT_EQ(titles.count(QString::fromUtf8(code)), 1) << code;
      EXPECT_FALSE(titles.front().startsWith(u"#"_s)) << "a caption comes first";
      EXPECT_TRUE(titles.contains(u"This week"_s)) << titles.join(u" | "_s).toStdString();
    } else {
      ASSERT_FALSE(cubit->state().favorites.empty());
      int sum = 0;
      for (const QString& share : trailing) {
        ASSERT_TRUE(share.endsWith(u"% of purchases"_s)) << share.toStdString();
        sum += share.section(u'%', 0, 0).toInt();
      }
      // Each share is rounded on its own and can be off by up to half a point, so the sum may
      // drift from 100 by half the number of rows. The tolerance of one point per row covers that:
      // 33 + 33 + 33 is 99, well within 3.
      EXPECT_NEAR(sum, 100, static_cast<int>(trailing.size()))
          << trailing.join(u" | "_s).toStdString();
    }
    cubit->close();
  }
}

}  // namespace
}  // namespace zelmora
