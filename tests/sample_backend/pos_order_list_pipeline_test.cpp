// The history list holder over the client's real interactor, repository and API against the
// sample shop on 127.0.0.1: every page of a shop's orders until the last, and the first page
// of each status tab holding only orders of that tab.

#include <gtest/gtest.h>

#include <set>

#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using zelmora::OrderStatusEnum;
using zelmora::PosOrderStatusEnum;

// Puts the list holder over real HTTP to a shop whose orders the test can also read directly, so
// what is listed can be compared with what is stored. Each test starts with a new server and a new
// holder.
class PosOrderListPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The remembered filters belong to the class, not to one holder, so a new holder alone
    // wouldn't clear them. Without this call a tab chosen in one test could narrow the list in the
    // next.
    zelmora::PosOrderCubit::forgetRememberedFilters();
    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    ASSERT_TRUE(server->listen(0));
    tokens->access = QString::fromLatin1(signIn("0901000002", "222222", "shop-sf"));
    const auto client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    auto orders = std::make_shared<zelmora::OrderRepositoryImpl>(
        std::make_shared<zelmora::OrderApiImpl>(client), nullptr);
    // Only the order repository is given. The payment and shift repositories are null, so these
    // tests must keep to listing orders.
    cubit = std::make_shared<zelmora::PosOrderCubit>(
        std::make_shared<zelmora::PosOrderInteractorImpl>(orders, nullptr, nullptr));
  }
  void TearDown() override {
    if (cubit) cubit->close();
  }

  // Runs one page request to its end and turns the outcome into text: "none" for success, the
  // error key for a failure, and "not called" if the callback never ran. A callback already set in
  // the arguments is replaced.
  std::string load(zelmora::GetPosOrdersArgs args) {
    std::optional<std::optional<QString>> answer;
    args.callback = [&](std::optional<QString> error) { answer = error; };
    runTask(cubit->onGetPosOrders(QStringLiteral("shop-sf"), std::move(args)));
    if (!answer) return "not called";
    return answer->value_or(QStringLiteral("none")).toStdString();
  }
  // Joins the day groups into one list in the order shown. It reads the map without a check, so it
  // needs a successful load first.
  std::vector<zelmora::PosOrder> listed() const {
    std::vector<zelmora::PosOrder> all;
    for (const auto& day : *cubit->state().mapOrders)
      all.insert(all.end(), day.orders->begin(), day.orders->end());
    return all;
  }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::PosOrderCubit> cubit;
};

TEST_F(PosOrderListPipelineTest, EveryPageUntilTheLast) {
  // The expected number comes from the shop's own orders, so the test holds when the sample
  // history grows.
  long inShop = 0;
  for (const auto& [id, order] : shop->orders())
    if (order.value("shopId", std::string()) == "shop-sf") ++inShop;
  ASSERT_GT(inShop, 20) << "the sample history spans several pages";

  zelmora::GetPosOrdersArgs first;
  first.pageIndex = 1;
  ASSERT_EQ(load(std::move(first)), "none");
  int pages = 1;
  // The limit of 20 ends the loop if the last page is never recognised, and the check after it
  // then fails. Arguments without a page index ask for the next page.
  while (!cubit->hasReachMax() && pages < 20) {
    ASSERT_EQ(load({}), "none");
    ++pages;
  }
  EXPECT_TRUE(cubit->hasReachMax());
  EXPECT_EQ(cubit->state().page, pages);
  // Rounds up to whole pages of 10: 21 orders give 30 / 10 = 3 pages, and 30 orders give 39 / 10 =
  // 3 as well.
  EXPECT_EQ(pages, static_cast<int>((inShop + 9) / 10));
  const auto all = listed();
  EXPECT_EQ(static_cast<long>(all.size()), inShop);
  EXPECT_EQ(cubit->state().total, inShop);
  std::set<QString> ids;
  // Orders without an id all become the same empty string, so two of them would make the set too
  // small.
  for (const auto& order : all) ids.insert(order.id.value_or(QString()));
  EXPECT_EQ(static_cast<long>(ids.size()), inShop) << "each order listed once";
  // Days newest first as the server sends them, each day highest number first.
  const auto& days = *cubit->state().mapOrders;
  // With fewer than two days the comparison below would have nothing to compare.
  ASSERT_GE(days.size(), 2u);
  // Strictly smaller keys also rule out a day listed twice, as could happen when a page break
  // falls within a day.
  for (std::size_t d = 1; d < days.size(); ++d) EXPECT_LT(days[d].key, days[d - 1].key);
  for (const auto& day : days)
    for (std::size_t i = 1; i < day.orders->size(); ++i)
      EXPECT_GT(day.orders->at(i - 1).incrementId, day.orders->at(i).incrementId);
}

TEST_F(PosOrderListPipelineTest, EachStatusTabListsItsOwnOrders) {
  // A tab can stand for several order statuses, so each is paired with the full set it may show.
  const std::pair<PosOrderStatusEnum, std::set<OrderStatusEnum>> tabs[] = {
      {PosOrderStatusEnum::waiting, {OrderStatusEnum::waiting}},
      {PosOrderStatusEnum::serving, {OrderStatusEnum::confirm, OrderStatusEnum::processing}},
      {PosOrderStatusEnum::completed, {OrderStatusEnum::completed}},
      {PosOrderStatusEnum::refunded, {OrderStatusEnum::refunded}},
      {PosOrderStatusEnum::failed,
       {OrderStatusEnum::canceled, OrderStatusEnum::failed, OrderStatusEnum::reject}},
  };
  for (const auto& [tab, statuses] : tabs) {
    SCOPED_TRACE(zelmora::toJson(tab));
    zelmora::GetPosOrdersArgs args;
    args.pageIndex = 1;
    args.orderStatus = tab;
    ASSERT_EQ(load(std::move(args)), "none");
    EXPECT_EQ(cubit->state().status, zelmora::PosOrderStatus::success);
    const auto orders = listed();
    ASSERT_FALSE(orders.empty());
    // The same holder serves each tab in turn, so asking for page 1 must replace the list. Orders
    // kept from the tab before would exceed a page or fail the status check.
    EXPECT_LE(orders.size(), 10u);
    for (const auto& order : orders) {
      ASSERT_TRUE(order.status.has_value());
      EXPECT_TRUE(statuses.count(*order.status)) << order.id->toStdString();
    }
  }
  // "Completed" has more than a page; the online tab fits on one.
  zelmora::GetPosOrdersArgs online;
  online.pageIndex = 1;
  online.orderStatus = PosOrderStatusEnum::waiting;
  ASSERT_EQ(load(std::move(online)), "none");
  EXPECT_TRUE(cubit->hasReachMax());
  zelmora::GetPosOrdersArgs completed;
  completed.pageIndex = 1;
  completed.orderStatus = PosOrderStatusEnum::completed;
  ASSERT_EQ(load(std::move(completed)), "none");
  // The holder had reached the end on the tab before, so loading a first page must also set this
  // mark anew.
  EXPECT_FALSE(cubit->hasReachMax());
}

}  // namespace
}  // namespace zelmora_test
