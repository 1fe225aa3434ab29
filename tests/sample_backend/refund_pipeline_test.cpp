// Refunds through the order-detail holder over the client's real API classes against the sample
// shop on 127.0.0.1: in full over two payments, an amount spread over them, lines with their
// stock returned, and a refund prepared before another station refunded part of the order.

#include <gtest/gtest.h>

#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/session_test_support.h"

namespace zelmora_test {
namespace {

using zelmora::PosOrderDetailStateExt;
using zelmora::RefundRes;

// Puts a real HTTP server in front of the in-process sample shop and builds the client,
// repositories, interactors and bloc over it, so a refund event travels the whole path to the
// stored order. Tests first load an order, then start a refund, then adjust it by events, then
// send it. Results are checked on two sides: the bloc's state, and the order as the shop now
// stores it. The server's handler also notes every request, which shows what was sent or held
// back.
class RefundPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    server = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& request) {
      paths.push_back(request.method + ' ' + request.path);
      return shop->handle(request);
    });
    // Port 0 lets the system pick a free port, so the client's base URL can only be built after
    // this succeeds. A failure here leaves SetUp at once, with bloc still null.
    ASSERT_TRUE(server->listen(0));
    token = signIn("0901000001", "111111", "shop-sf");
    // The same token serves twice: the client reads it from tokens, and a test can pass it to
    // send() to act as another station.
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
    PosOrderDetailDeps deps;
    // Both interactors get the same order and payment repositories, so loading and refunding go
    // through one client and one set of credentials.
    deps.interactor = std::make_shared<PosOrderInteractorImpl>(orders, payments, shifts);
    deps.payment = std::make_shared<PaymentInteractorImpl>(
        PaymentInteractorDeps{.payments = payments, .orders = orders, .data = store.data});
    bloc = std::make_shared<PosOrderDetailBloc>(std::move(deps));
  }
  // Runs before the members are destroyed, so the bloc closes while the server and the store still
  // exist. The check covers a SetUp that stopped before the bloc was made.
  void TearDown() override {
    if (bloc) bloc->close();
  }

  const zelmora::PosOrderDetailState& state() const { return bloc->state(); }

  // Waits for the order id as well as the status, since success alone could still belong to an
  // order loaded earlier.
  void load(const char* id) {
    bloc->add(zelmora::PosGetOrderEvent{QString::fromUtf8(id)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return state().status == zelmora::PosOrderDetailStatus::success &&
                 state().orderId() == QString::fromUtf8(id);
        },
        5000));
  }
  std::optional<QString> start(bool full, std::optional<QString> approvedById = std::nullopt) {
    // The outer optional tells whether the callback has come, the inner one carries its error. An
    // answer holding nullopt therefore means the refund was prepared, and is not mistaken for
    // silence.
    std::optional<std::optional<QString>> answer;
    bloc->add(zelmora::InitRefundEvent{std::move(approvedById), full,
                                       [&](std::optional<QString> e) { answer = e; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << "no answer";
    // After a timeout the text "no answer" is returned, so a caller expecting nullopt fails
    // instead of going on.
    return answer.value_or(QStringLiteral("no answer"));
  }
  struct Outcome {
    std::optional<QString> error;
    std::optional<RefundRes> response;
  };
  // Sends the refund as prepared in the state and waits for the callback. A timeout yields an
  // Outcome with an error and no response, so it can't pass for a success.
  Outcome refund(const char* reason = "Returned Goods") {
    std::optional<Outcome> outcome;
    bloc->add(zelmora::RefundEvent{QString::fromUtf8(reason),
                                   [&](std::optional<QString> e, std::optional<RefundRes> r) {
                                     outcome = Outcome{e, r};
                                   }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000)) << "no answer";
    return outcome.value_or(Outcome{QStringLiteral("no answer"), std::nullopt});
  }
  // Copies the payment's entry and changes only its amount, so the update still carries that
  // entry's own identity. The index is the position in refundTransactions. Unlike start and
  // refund, this has no callback to wait for.
  void spread(int index, std::int64_t cents) {
    zelmora::RefundPayment part = state().refundTransactions.at(index);
    part.refundAmount = cents;
    bloc->add(zelmora::UpdateRefundTransactionEvent{part});
  }
  Json stored(const char* id) { return shop->orders().at(QString::fromUtf8(id)); }
  // The refund transactions of the stored order, by amount.
  std::vector<double> refundsOf(const char* id) {
    std::vector<double> amounts;
    // The named copy keeps the order alive for the whole loop. Amounts come out in the order the
    // transactions are stored, and the tests' expected vectors rely on that.
    const Json order = stored(id);
    for (const Json& t : order["orderTransactions"])
      if (t.value("status", std::string()) == "refunded")
        amounts.push_back(t["amount"].get<double>());
    return amounts;
  }
  // Matches the whole "METHOD path" text the server's handler recorded, counting from the start of
  // the test or the last paths.clear().
  long count(const QByteArray& path) const { return std::count(paths.begin(), paths.end(), path); }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::vector<QByteArray> paths;
  QByteArray token;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  TempDataManager store;
  std::shared_ptr<zelmora::PosOrderDetailBloc> bloc;
};

TEST_F(RefundPipelineTest, AFullRefundGoesBackToBothPayments) {
  load("sf-two-payments");
  ASSERT_EQ(start(true, QStringLiteral("user-manager")), std::nullopt);
  // The order was paid with 500 and 300, so 800 can go back. A full refund needs no spread()
  // calls.
  EXPECT_EQ(state().maxRefundAmount, 800);
  EXPECT_TRUE(PosOrderDetailStateExt::isRefundAll(state()));
  const Outcome done = refund();
  ASSERT_EQ(done.error, std::nullopt);
  ASSERT_TRUE(done.response);
  EXPECT_TRUE(done.response->isComplete());
  EXPECT_EQ(done.response->paid.size(), 2u);
  // A full refund uses its own endpoint, the partial refunds below go to refund-items.
  EXPECT_EQ(count("PUT /api/v2/kiosk/orders/refund"), 1);
  EXPECT_EQ(stored("sf-two-payments")["status"], "refunded");
  EXPECT_EQ(refundsOf("sf-two-payments"), (std::vector<double>{500, 300}));
  // The approval given to start() holds for one refund and is cleared once that has gone through.
  EXPECT_EQ(state().approvedById, std::nullopt);
}

TEST_F(RefundPipelineTest, AnAmountSpreadOverTwoPayments) {
  load("sf-two-payments");
  ASSERT_EQ(start(false), std::nullopt);
  bloc->add(zelmora::UpdateRefundTypeEvent{zelmora::RefundTypeEnum::amount});
  bloc->add(zelmora::UpdateRefundAmountEvent{600});
  spread(0, 450);
  spread(1, 150);
  // The parts must add up to the chosen amount: 450 + 150 = 600, with each part within its payment
  // of 500 or 300.
  ASSERT_TRUE(PosOrderDetailStateExt::validateTransactions(state()));
  const Outcome done = refund("Accidental Charge");
  ASSERT_EQ(done.error, std::nullopt);
  EXPECT_EQ(count("PUT /api/v2/kiosk/orders/refund-items"), 1);
  EXPECT_EQ(refundsOf("sf-two-payments"), (std::vector<double>{450, 150}));
  // 200 of the 800 is still paid, so the order keeps its status. Only a refund of the whole sum
  // turns it to refunded.
  EXPECT_EQ(stored("sf-two-payments")["status"], "completed");
  // Preparing again takes the earlier refund into account: 800 - 600 leaves 200.
  ASSERT_EQ(start(false), std::nullopt);
  EXPECT_EQ(state().maxRefundAmount, 200);
  EXPECT_EQ(state().refundTypes, std::vector{zelmora::RefundTypeEnum::amount})
      << "refunded by amount once, by amount only from now on";
}

TEST_F(RefundPipelineTest, LinesRefundedWithTheirStockReturned) {
  load("sf-refund-items");
  ASSERT_EQ(start(false), std::nullopt);
  // A copy from before the refund. The combo iterator points into it and stays valid while the
  // state changes, and its size is the baseline for the last check.
  const auto lines = state().refundItems;
  const auto combo = std::find_if(lines.begin(), lines.end(), [](const zelmora::RefundLine& l) {
    return l.item.isInventoryTracking && l.item.productType == zelmora::ProductType::bundle;
  });
  ASSERT_NE(combo, lines.end());
  // An edited copy of the line goes back to the bloc as an event, the state itself is not touched.
  // Selecting the line refunds its money, while isRefundIngredient and the quantities per linked
  // product ask for the stock.
  zelmora::ItemToRefund chosen = combo->item;
  const QString lineId = chosen.id.value_or(QString());
  chosen.isSelect = true;
  chosen.isRefundIngredient = true;
  for (auto& group : chosen.linkedProductGroups)
    for (auto& product : group.linkedProducts) product.qtyRefundIngredient = 1;
  bloc->add(zelmora::UpdateItemRefundEvent{chosen});
  const std::int64_t price = combo->price;
  // One selected unit refunds exactly its own price, and one payment can carry it, so nothing has
  // to be spread.
  ASSERT_EQ(PosOrderDetailStateExt::currentRefundAmount(state()), price);
  ASSERT_TRUE(PosOrderDetailStateExt::isSingleTransaction(state()));
  const Outcome done = refund();
  ASSERT_EQ(done.error, std::nullopt);
  ASSERT_TRUE(done.response && done.response->isComplete());
  const Json order = stored("sf-refund-items");
  int returned = 0;
  for (const Json& line : order["orderItems"]) {
    if (line["id"] != lineId.toStdString()) continue;
    EXPECT_EQ(line["qtyRefunded"], 1);
    EXPECT_EQ(line["qtyRefundIngredient"], 1);
    for (const Json& group : line["linkedProductGroups"])
      for (const Json& product : group["linkedProducts"])
        if (product.value("isInventoryTracking", false)) {
          EXPECT_EQ(product["qtyRefundIngredient"], 1) << product.dump();
          ++returned;
        }
  }
  // Without this count the test would also pass if the line were missing or had no tracked
  // product, because the checks inside the loops would not run.
  EXPECT_GT(returned, 0) << "the combo's tracked items went back to stock";
  ASSERT_EQ(start(false), std::nullopt);
  EXPECT_EQ(state().refundItems.size(), lines.size() - 1) << "that unit is no longer offered";
}

TEST_F(RefundPipelineTest, ARefundPreparedBeforeAnotherStationRefundedIsRefused) {
  load("sf-two-payments");
  ASSERT_EQ(start(false), std::nullopt);
  bloc->add(zelmora::UpdateRefundTypeEvent{zelmora::RefundTypeEnum::amount});
  // Prepared against the full 800: 700 as 500 from the first payment and 200 from the second, both
  // valid at this moment.
  bloc->add(zelmora::UpdateRefundAmountEvent{700});
  spread(0, 500);
  spread(1, 200);
  // Another station refunds 300 of the card meanwhile.
  zelmora::RefundItemsRequest elsewhere;
  // Built by hand and sent past the bloc, so the bloc's state keeps the old limits. The 300
  // empties the second payment.
  elsewhere.orderId = QStringLiteral("sf-two-payments");
  elsewhere.reason = QStringLiteral("Canceled Order");
  elsewhere.refundType = zelmora::RefundTypeEnum::amount;
  elsewhere.amount = 300;
  elsewhere.refundItem.totalAmount = 300;
  elsewhere.orderTransactions = std::vector<zelmora::RefundItemModel>{
      {QStringLiteral("sf-two-payments-t2"), 300.0, false, std::nullopt, std::nullopt}};
  const auto made = send("PUT", "/api/v2/kiosk/orders/refund-items",
                         zelmora::dumpJson(elsewhere.toJson()), token);
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  // Drops the requests made so far, so the count below covers only the stale attempt.
  paths.clear();

  const Outcome stale = refund();
  // The refund is checked against the order's current figures before anything is sent. Only 500 of
  // the 800 is left, so 700 is refused.
  EXPECT_EQ(stale.error, QStringLiteral("amount_has_changed"));
  EXPECT_EQ(count("PUT /api/v2/kiosk/orders/refund-items"), 0) << "nothing sent";
  EXPECT_EQ(refundsOf("sf-two-payments"), (std::vector<double>{300})) << "nothing refunded twice";
  EXPECT_EQ(state().maxRefundAmount, 500);
  // The refusal also renews the prepared refund: the amount falls from 700 to the new limit of
  // 500, all of it on the first payment.
  EXPECT_EQ(state().refundAmount, 500);
  EXPECT_EQ(state().refundTransactions.at(1).refundAmount, 0) << "the card has nothing left";
  EXPECT_EQ(state().refundTransactions.at(0).refundAmount, 500);

  // With the new limits the same refund goes through.
  const Outcome done = refund();
  ASSERT_EQ(done.error, std::nullopt);
  // The other station's 300 was stored first, then this 500. Together they make 800, so the order
  // ends as refunded.
  EXPECT_EQ(refundsOf("sf-two-payments"), (std::vector<double>{300, 500}));
  EXPECT_EQ(stored("sf-two-payments")["status"], "refunded");
}

}  // namespace
}  // namespace zelmora_test
