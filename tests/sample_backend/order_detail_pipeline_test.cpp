// The order-detail holder over the client's real API classes and repositories against the
// sample shop on 127.0.0.1: the after-sale actions on sample orders change the shop's orders,
// and an order confirmed elsewhere first is refused on the screen as changed.

#include <gtest/gtest.h>

#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/printer/void_order_tickets.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

// Stands in for the ticket printer and keeps each order id in call order, so a test can check
// which orders asked for void tickets and that no other order did.
class VoidTicketsSeen final : public zelmora::VoidOrderTickets {
 public:
  void printVoidTickets(const QString& orderId) override { orders.push_back(orderId); }
  std::vector<QString> orders;
};

// Runs the holder over real HTTP while the shop object stays within reach of the test. An action
// goes through the holder, the repositories and the client to the server, and its effect is then
// read from the shop's own orders as well as from the holder's state, so the two can be compared.
class OrderDetailPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The request is noted before the shop handles it, so a refused request is counted like an
    // accepted one.
    server = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& request) {
      paths.push_back(request.method + ' ' + request.path);
      return shop->handle(request);
    });
    // Port 0 asks the system for a free port, so the server must be listening before its port goes
    // into the client's base address below.
    ASSERT_TRUE(server->listen(0));
    // The token is used twice: the client reads it from the token holder, and the tests pass it to
    // send() when they act outside the holder.
    token = signIn("0901000001", "111111", "shop-sf");
    tokens->access = QString::fromLatin1(token);
    const auto client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    using namespace zelmora;
    auto orders =
        std::make_shared<OrderRepositoryImpl>(std::make_shared<OrderApiImpl>(client), nullptr);
    auto payments = std::make_shared<PaymentRepositoryImpl>(
        std::make_shared<PaymentApiImpl>(client), store.data);
    auto shifts = std::make_shared<ShiftRepositoryImpl>(std::make_shared<ShiftApiImpl>(client));
    // Kept in the fixture as well as in the holder, because one test calls the interactor
    // directly.
    interactor = std::make_shared<PosOrderInteractorImpl>(orders, payments, shifts);
    PosOrderDetailDeps deps;
    deps.interactor = interactor;
    // The payment side gets the same order and payment repositories as the interactor, so both
    // work through one client and one sign-in.
    deps.payment = std::make_shared<PaymentInteractorImpl>(
        PaymentInteractorDeps{.payments = payments, .orders = orders, .data = store.data});
    deps.voidTickets = tickets;
    deps.data = store.data;
    bloc = std::make_shared<PosOrderDetailBloc>(std::move(deps));
  }
  void TearDown() override {
    // TearDown runs even when a check in SetUp fails, and the holder is then still null.
    if (bloc) bloc->close();
  }

  // Loads the order into the holder as a history row does.
  void load(const char* id) {
    bloc->add(zelmora::PosGetOrderEvent{QString::fromUtf8(id)});
    // Both conditions are needed when a test loads several orders in turn: the status alone could
    // still be the success of the order loaded before.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return bloc->state().status == zelmora::PosOrderDetailStatus::success &&
                 bloc->state().orderId() == QString::fromUtf8(id);
        },
        5000));
  }
  // Adds the event built around a callback and waits for its answer.
  template <class Make>
  std::optional<QString> act(Make make) {
    // The outer optional tells whether the callback ran, the inner one holds its error. A result
    // of nullopt therefore means the action succeeded, and a text is the key it was refused with.
    std::optional<std::optional<QString>> answer;
    bloc->add(make([&](std::optional<QString> e) { answer = e; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << "no answer";
    // Without an answer the result is a text, not nullopt, so a silent action can't pass for a
    // successful one in the caller's comparison.
    return answer.value_or(QStringLiteral("no answer"));
  }
  // Reads the shop's stored order, not the holder's state. An order without a status gives an
  // empty string.
  std::string status(const char* id) {
    return shop->orders().at(QString::fromUtf8(id)).value("status", std::string());
  }
  // Matches the whole entry, method, space and path, such as "GET /api/v1/kiosk/employees/shift".
  long count(const QByteArray& path) const { return std::count(paths.begin(), paths.end(), path); }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  // One entry for each request, in order of arrival. A test may clear it to count from a later
  // point.
  std::vector<QByteArray> paths;
  QByteArray token;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  TempDataManager store;
  std::shared_ptr<VoidTicketsSeen> tickets = std::make_shared<VoidTicketsSeen>();
  std::shared_ptr<zelmora::PosOrderInteractor> interactor;
  std::shared_ptr<zelmora::PosOrderDetailBloc> bloc;
};

using zelmora::Completion;

// The steps share one shop and one holder but each works on an order of its own, so an earlier
// action doesn't disturb a later one. The void ticket check relies on their order.
TEST_F(OrderDetailPipelineTest, TheActionsOfTheDetailChangeTheShopsOrders) {
  load("sf-online-togo");
  EXPECT_EQ(bloc->state().order->status, zelmora::OrderStatusEnum::waiting);
  EXPECT_EQ(act([](Completion c) {
              return zelmora::ConfirmOrderEvent{c, std::nullopt, false};
            }),
            std::nullopt);
  EXPECT_EQ(status("sf-online-togo"), "confirm");
  // Read without waiting: by the time the confirm action answers, the holder must already show the
  // new status.
  EXPECT_EQ(bloc->state().order->status, zelmora::OrderStatusEnum::confirm);

  load("sf-online-table");
  EXPECT_EQ(act([](Completion c) {
              return zelmora::RejectOrderEvent{c, QStringLiteral("user-manager"), false};
            }),
            std::nullopt);
  EXPECT_EQ(status("sf-online-table"), "reject");

  // A paid order is refused with the shop's key; an unpaid one is cancelled with its reason.
  load("sf-open-partial");
  EXPECT_EQ(act([](Completion c) {
              return zelmora::CancelEvent{c, std::nullopt, QStringLiteral("Customer left")};
            }),
            QStringLiteral("order_has_paid"));
  load("sf-open-table");
  EXPECT_EQ(act([](Completion c) {
              return zelmora::CancelEvent{c, std::nullopt, QStringLiteral("Customer left")};
            }),
            std::nullopt);
  EXPECT_EQ(status("sf-open-table"), "canceled");
  // The exact list shows that neither the rejected order nor the refused cancel before it asked
  // for void tickets.
  EXPECT_EQ(tickets->orders, std::vector<QString>{QStringLiteral("sf-open-table")});

  // Quick pay: the total in cash, then the order is read again.
  load("sf-order-table");
  EXPECT_EQ(act([](Completion c) { return zelmora::QuickPayEvent{c, {}}; }), std::nullopt);
  EXPECT_EQ(status("sf-order-table"), "completed");
  // Quick pay may answer before the order has been read again, so the new status is waited for
  // here, unlike after the confirm.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bloc->state().order->status == zelmora::OrderStatusEnum::completed; }, 5000));
  const Json paid = shop->orders().at(QStringLiteral("sf-order-table"))["orderTransactions"][0];
  EXPECT_EQ(paid["paymentMethod"], "cash");
  EXPECT_EQ(paid["proceeds"], 2940.0);  // with the service charge dine-in requires

  // An order with a time-billed line goes to the payment screen.
  const Json body = {
      {"shopId", "shop-sf"},
      {"toGo", true},
      {"isNeedCompleteItem", true},
      {"orderItems",
       Json::array({{{"productId", "sf-p001"},
                     {"qty", 1},
                     {"price", 0.0},
                     {"total", 0.0},
                     {"productType", "billable"},
                     {"metaData", {{"startTime", "2026-01-01T01:00:00.000Z"}, {"price", 600.0}}}},
                    {{"productId", "sf-p002"}, {"qty", 1}, {"price", 230.0}, {"total", 230.0}}})},
      {"grandTotal", 230.0}};
  // The time-billed line is placed with a price and total of 0 and its rate of 600 only in
  // metaData, so the grand total is 0 + 230 = 230.
  const auto placed = send("POST", "/api/v1/kiosk/orders/place-order", body.dump(), token);
  ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
  load(json(placed)["data"]["orderId"].get<std::string>().c_str());
  bool handedOver = false;
  // act() can't be used here, as it waits for the first callback. For this order only the second
  // callback may run, and the first one fails the test if it's called.
  bloc->add(zelmora::QuickPayEvent{[](std::optional<QString>) { ADD_FAILURE() << "answered"; },
                                   [&] { handedOver = true; }});
  EXPECT_TRUE(QTest::qWaitFor([&] { return handedOver; }, 5000));
}

TEST_F(OrderDetailPipelineTest, APaymentOfThisShiftMovesToAnotherMethod) {
  // The check-in comes before the payment, so that the payment is taken within this shift.
  ASSERT_EQ(send("POST", "/api/v1/kiosk/management/shift/check-in",
                 Json{{"shopId", "shop-sf"}, {"startingCash", 0}}.dump(), token)
                .status,
            200);
  load("sf-order-togo");
  ASSERT_EQ(act([](Completion c) { return zelmora::QuickPayEvent{c, {}}; }), std::nullopt);
  // Loaded again after the payment, because the id of the new transaction is taken from the
  // holder's state.
  load("sf-order-togo");
  // A copy, since the state it comes from is replaced when the order is read again, while the id
  // is used for every change below.
  const QString paid = *bloc->state().order->orderTransactions.at(0).id;
  const auto change = [&](const char* method) {
    return act([&](Completion c) {
      return zelmora::ChangePaymentMethodEvent{
          {{paid, QString::fromUtf8(method)}}, QStringLiteral("user-manager"), c};
    });
  };
  EXPECT_EQ(change("credit"), QStringLiteral("payment_method_invalid"));
  // The part before the hyphen is the method and the rest its name: "custom-Voucher" is stored as
  // method "custom" with the name "Voucher". The refused "credit" before it must not have made
  // this change stale.
  EXPECT_EQ(change("custom-Voucher"), std::nullopt);
  const Json moved = shop->orders().at(QStringLiteral("sf-order-togo"))["orderTransactions"][0];
  EXPECT_EQ(moved["paymentMethod"], "custom");
  EXPECT_EQ(moved["paymentMethodName"], "Voucher");
  // The screen still shows cash: the next change is refused as stale until it reloads.
  EXPECT_EQ(change("cash"), QStringLiteral("order_changed"));
  // The refusal itself brings the screen up to date: the holder now shows the custom method, so
  // the same change to cash goes through on the second try.
  EXPECT_EQ(bloc->state().order->orderTransactions.at(0).paymentMethod,
            zelmora::PaymentMethodTypeEnum::custom);
  EXPECT_EQ(change("cash"), std::nullopt);
}

TEST_F(OrderDetailPipelineTest, TheInteractorListsTheShopsOrdersAndTheShiftsStaff) {
  const auto page = runTask(interactor->getPosOrders(
      std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, 1, 5, std::nullopt,
      QStringLiteral("shop-sf"), std::nullopt, std::nullopt));
  // The answer and the list inside it are both optional, so both are checked before they are read.
  ASSERT_TRUE(page.data && page.data->data);
  EXPECT_GT(page.data->total, 0);
  EXPECT_FALSE(page.data->data->empty());
  ASSERT_EQ(send("POST", "/api/v1/kiosk/management/shift/check-in",
                 Json{{"shopId", "shop-sf"}, {"startingCash", 0}}.dump(), token)
                .status,
            200);
  const auto staff = runTask(interactor->getShiftEmployees());
  ASSERT_TRUE(staff.data);
  EXPECT_FALSE(staff.data->empty());
  // Each interactor call must cost exactly one GET. The check-in is a POST to another path and
  // doesn't match.
  EXPECT_EQ(count("GET /api/v1/kiosk/pos/orders"), 1);
  EXPECT_EQ(count("GET /api/v1/kiosk/employees/shift"), 1);
}

TEST_F(OrderDetailPipelineTest, AnOrderConfirmedElsewhereFirstIsRefusedAsChanged) {
  const auto id = shop->publishOnlineOrder(QStringLiteral("shop-sf"));
  ASSERT_TRUE(id);
  // From here the holder keeps its own copy of the waiting order, which the confirmation below
  // makes out of date.
  load(id->toUtf8().constData());
  EXPECT_EQ(bloc->state().order->status, zelmora::OrderStatusEnum::waiting);
  // Another station confirms it.
  const auto elsewhere =
      send("PUT", ("/api/v2/kiosk/orders/confirm-order/" + id->toStdString()).c_str(),
           Json{{"approvedById", nullptr}}.dump(), token);
  ASSERT_EQ(elsewhere.status, 200);
  // Cleared so that the count below covers only what is requested once the holder's own confirm
  // begins.
  paths.clear();
  EXPECT_EQ(act([](Completion c) {
              return zelmora::ConfirmOrderEvent{c, std::nullopt, false};
            }),
            QStringLiteral("order_changed"));
  // No confirm request is sent at all: the client finds the change before it would send one, and
  // the order it then shows is the confirmed one.
  EXPECT_EQ(count("PUT /api/v2/kiosk/orders/confirm-order/" + id->toUtf8()), 0);
  EXPECT_EQ(bloc->state().order->status, zelmora::OrderStatusEnum::confirm)
      << "the screen shows the order as it is now, without its Confirm button";
}

}  // namespace
}  // namespace zelmora_test
