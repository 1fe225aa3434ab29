// The sample shop's shifts through the client's ShiftApiImpl and codecs on 127.0.0.1: both
// reports of a worked shift by the drawer rules, the cash operations and their refusals, the
// seeded shifts and --open-shift.

#include <gtest/gtest.h>

#include "app/common/network/http_client.h"
#include "app/common/network/http_error.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using zelmora::Json;

// Drives the client's shift, payment and app API classes against a sample shop served in this
// process, so the figures checked have passed through the server's rules and the client's
// decoding. The fixture adds four orders to the seeded data, and the shop reads its time from
// nowMs, which the tests move by hand. A typical test sets the clock, signs in, checks in, acts,
// and then reads the shift back in its older form with v1() and its newer one with v2(). Refused
// calls are compared by error key through refusal(). Amounts are in hundredths of the currency
// unit.
constexpr qint64 kHour = 60 * 60 * 1000;

// The second argument asks for UTC, so the stored times do not depend on the machine's time zone.
std::string iso(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

// A completed order of the cashier's shift in the dollar shop, paid by `transactions`.
Json soldOrder(const char* id, qint64 at, double grandTotal, Json transactions) {
  // The increment number is derived from the id and falls between 5000 and 5899. Two ids could
  // share one and the hash differs between standard libraries, so no test should rely on its
  // value.
  return {{"id", id},
          {"shopId", "shop-sf"},
          {"status", "completed"},
          {"toGo", true},
          {"incrementId", 5000 + int(std::hash<std::string>{}(id) % 900)},
          {"createdAt", iso(at)},
          {"shiftEmployeeId", "user-cashier"},
          {"orderItems", Json::array({{{"id", std::string(id) + "-1"},
                                       {"productId", "sf-p002"},
                                       {"productName", "Cà phê sữa đá"},
                                       {"qty", 1},
                                       {"price", grandTotal},
                                       {"total", grandTotal}}})},
          {"subTotal", grandTotal},
          {"grandTotal", grandTotal},
          {"orderTransactions", std::move(transactions)}};
}

// The amount includes the tip: 2374 with a tip of 300 pays an order of 2074. A null name is stored
// as JSON null, which makes the report fall back on the shop's own name for the method.
Json payment(const char* id, const char* method, const char* name, double amount, double tip) {
  return {{"id", id},
          {"status", "succeeded"},
          {"amount", amount},
          {"tip", tip},
          {"paymentMethod", method},
          {"paymentMethodName", name ? Json(name) : Json()},
          {"transactionType", "payment"}};
}

// Serves the shop over a real loopback connection to the client's ShiftApiImpl. The members
// declared here are destroyed before those of the base fixture, so the server is gone before the
// shop that its handler calls.
class SampleShiftsTest : public SampleShopTest {
 protected:
  // The worked shift's sales: checked in at kStart + 1 h, sold at + 2 h.
  static constexpr qint64 kCheckIn = kStart + kHour;

  // Replaces the shop of the base fixture with one that holds four more orders, all placed at the
  // same moment: three completed sales and one still open. Together they give the figures that the
  // tests work out by hand.
  void SetUp() override {
    SampleShopTest::SetUp();
    auto data = sampleData();
    const qint64 sold = kStart + 2 * kHour;
    // The refund is a transaction row of its own that points to the payment it reverses. It takes
    // 350 out of the drawer, while the payment row keeps its full 2374.
    Json refund = {{"id", "w-cash-r"},
                   {"status", "refunded"},
                   {"amount", 350.0},
                   {"tip", 0.0},
                   {"paymentMethod", "cash"},
                   {"transactionType", "payment"},
                   {"refund", {{"id", "w-cash-r"}, {"amount", 350.0}, {"parentId", "w-cash-t"}}}};
    data.orders.push_back(soldOrder(
        "w-cash", sold, 2074,
        Json::array({payment("w-cash-t", "cash", nullptr, 2374, 300), std::move(refund)})));
    Json card = payment("w-card-t", "credit", "Card", 1500, 225);
    // The provider and the terminal number put this payment in the batch of SIM-0001, which the
    // batch close test adds up. The open order's card payment carries neither and stays out of
    // that total.
    card["payment"] = {{"method", "finix"}};
    card["deviceSerialNumber"] = "SIM-0001";
    data.orders.push_back(soldOrder("w-card", sold, 1275, Json::array({std::move(card)})));
    // Paid neither in cash nor by card and without a tip, so it raises sales by 500 and leaves the
    // drawer and the tips as they are.
    data.orders.push_back(
        soldOrder("w-voucher", sold, 500,
                  Json::array({payment("w-voucher-t", "custom-Voucher", "Voucher", 500, 0)})));
    // An order still open, half paid by card and a little in cash.
    Json open = soldOrder("w-open", sold, 570,
                          Json::array({payment("w-open-card", "credit", "Card", 285, 0),
                                       payment("w-open-cash", "cash", nullptr, 15, 0)}));
    // Overrides the completed status set by soldOrder(). The order must stay out of the sales,
    // while its 15 in cash still counts in the drawer.
    open["status"] = "confirm";
    data.orders.push_back(std::move(open));
    sample_backend::SampleShop::Options options;
    options.accessTokenLifetime = std::chrono::seconds(kLifetimeSeconds);
    // Read through the fixture at each call, so a test moves the shop's time by assigning nowMs.
    // No test has to wait.
    options.now = [this] { return nowMs; };
    shop = std::make_unique<sample_backend::SampleShop>(std::move(data), options);

    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    // Port 0 takes a free port. Listening has to come before the client is set up, because the
    // base URL needs the port number.
    ASSERT_TRUE(server->listen(0));
    client = zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    api = std::make_unique<zelmora::ShiftApiImpl>(client);
  }

  // Signs the cashier in to the dollar shop as the client's token.
  void asCashier(const char* shopId = "shop-sf") {
    tokens->access = QString::fromLatin1(signIn("0901000002", "222222", shopId));
  }
  // Opens a shift in the dollar shop for whoever is signed in, at the time nowMs holds. The
  // assertion ends this helper and not the calling test, which goes on after a failed check-in.
  void checkIn(double startingCash) {
    const auto opened =
        runTask(api->checkIn({{"shopId", "shop-sf"}, {"startingCash", startingCash}}));
    ASSERT_TRUE(opened.data && opened.data->id);
  }
  // Reads the newer report of the dollar shop's shift. A function that returns a value cannot use
  // ASSERT, so a missing answer is recorded as a failure and an empty model returned, which lets
  // the test continue.
  zelmora::ShiftModel v2() {
    const auto answer = runTask(api->getShiftV2(QStringLiteral("shop-sf")));
    EXPECT_TRUE(answer.data);
    return answer.data.value_or(zelmora::ShiftModel{});
  }
  // The same for the older report. Both forms describe one shift, so a change to a drawer rule
  // usually has to be checked in both.
  zelmora::Shift v1() {
    const auto answer = runTask(api->getShift(QStringLiteral("shop-sf")));
    EXPECT_TRUE(answer.data);
    return answer.data.value_or(zelmora::Shift{});
  }

  // The error key of a refused call, or "" when it was accepted.
  template <typename T>
  std::string refusal(QCoro::Task<T> task, int* status = nullptr) {
    // Just HttpError is turned into a key; another exception passes through and fails the test.
    // The status is written on a refusal alone, so callers set it to a known value beforehand.
    try {
      runTask(std::move(task));
      return {};
    } catch (const zelmora::HttpError& e) {
      if (status) *status = e.statusCode().value_or(0);
      // A failed connection or a timeout has no response to parse. The text returned here matches
      // none of the expected keys, so it cannot pass for a refusal by the shop.
      if (!e.response()) return "no answer";
      return zelmora::parseJson(e.response()->body.toStdString()).value("error", std::string());
    }
  }

  // A cashier's pay out is sent with type and approver present but null. The refusal cases start
  // from this accepted body and change one thing.
  Json payOut(double amount) {
    return {{"shopId", "shop-sf"},
            {"reason", "Ice"},
            {"amount", amount},
            {"type", nullptr},
            {"approvedById", nullptr}};
  }
  // Type and approver are optional so that a test can leave out either one and see which refusal
  // follows.
  zelmora::ShiftAddWithdrawalRequest withdrawal(double amount,
                                                std::optional<zelmora::WithdrawalType> type,
                                                std::optional<QString> approver) {
    return {QStringLiteral("shop-sf"), QStringLiteral("Bank"), amount, type, std::move(approver)};
  }
  // The approver is JSON so that null can be sent as well as an id. The type gives the direction
  // of the move and the action tells what the cash was.
  Json cashSafe(const char* type, const char* action, double amount, Json approver,
                const char* reason = "Drawer Balance") {
    return {{"type", type},
            {"actionType", action},
            {"amount", amount},
            {"reason", reason},
            {"approvedById", std::move(approver)}};
  }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::HttpClient> client;
  std::unique_ptr<zelmora::ShiftApiImpl> api;
};

// Follows one shift from check-in through payouts, count and deposit. The drawer is 10000 + 2374 -
// 350 + 15 = 12039: starting cash, the cash sale with its tip, the refund and the open order's
// cash.
TEST_F(SampleShiftsTest, AWorkedShiftFollowsTheDrawerRulesInBothReports) {
  nowMs = kCheckIn;
  asCashier();
  checkIn(10000);
  // The sales lie at two hours past kStart, between check-in and now. The cashier signs in again
  // after the jump, to work with a token issued at the new time.
  nowMs = kStart + 3 * kHour;
  asCashier();
  using zelmora::WithdrawalType;
  EXPECT_EQ(refusal(api->addWithdrawal(payOut(1000))), "");
  EXPECT_EQ(refusal(api->addManagerWithdrawal(
                withdrawal(400, WithdrawalType::purchasePayout, QStringLiteral("user-manager")))),
            "");
  EXPECT_EQ(refusal(api->addManagerWithdrawal(withdrawal(2000, WithdrawalType::managerWithdrawal,
                                                         QStringLiteral("user-manager")))),
            "");
  // Puts the 2000 just withdrawn by the manager into the safe. That cash has already left the
  // drawer, so the deposit must not be deducted a second time.
  EXPECT_EQ(
      refusal(api->addCashSafe(cashSafe("deposits", "manager_withdraw", 2000, "user-manager"))),
      "");

  zelmora::ShiftModel m = v2();
  EXPECT_EQ(m.startingCash, 10000);
  // The open order's cash is in the drawer.
  EXPECT_EQ(m.drawerCashSale, 12039);
  // The drawer without its starting cash: 12039 - 10000.
  EXPECT_EQ(m.lessStartCash, 2039);
  EXPECT_EQ(m.managerWithdrawals, 2000);
  EXPECT_EQ(m.purchasePayout, 400);
  // The pay out, the purchase and the manager's withdrawal: 1000 + 400 + 2000. Net cash is then
  // 12039 - 3400 = 8639.
  EXPECT_EQ(m.totalAmountWithdrawal, 3400);
  EXPECT_EQ(m.netCash, 8639);
  // Absent and not 0 before a count, which keeps an uncounted drawer apart from one counted as
  // empty.
  EXPECT_FALSE(m.cashCount);
  EXPECT_FALSE(m.cashSafeUsed);
  // The 300 on the cash sale and the 225 on the card sale; the next line takes the card's part
  // alone.
  EXPECT_EQ(m.totalTips, 525);
  EXPECT_EQ(m.totalCreditTip, 225);
  EXPECT_EQ(m.refundedAmount, 350);
  ASSERT_EQ(m.purchasePayouts.size(), 1u);
  EXPECT_EQ(m.purchasePayouts[0].amount, 400);
  ASSERT_TRUE(m.employee);
  EXPECT_EQ(m.employee->id, QStringLiteral("user-cashier"));
  // Cash recorded without a name shows the shop's name for it. The rows are the sales and their
  // tips: the open order's part payments wait for its sale.
  std::map<QString, double> byName;
  double rows = 0;
  for (const auto& p : m.payments) {
    byName[p.name.value_or(QString())] = p.total;
    rows += p.total;
  }
  EXPECT_EQ(byName, (std::map<QString, double>{{QStringLiteral("Cash"), 2374},
                                               {QStringLiteral("Card"), 1500},
                                               {QStringLiteral("Voucher"), 500}}));
  // Sales of 2074 + 1275 + 500 = 3849 and tips of 525 make 4374, the same as the rows 2374 + 1500
  // + 500. The refund does not reduce the rows.
  EXPECT_EQ(rows, m.grossSale + m.totalTips);
  ASSERT_EQ(m.categories.size(), 1u);
  ASSERT_EQ(m.categories[0].products.size(), 1u);
  // One coffee from each of the three completed orders. The open order holds the same product and
  // is not counted.
  EXPECT_EQ(m.categories[0].products[0].quantity, 3);
  ASSERT_TRUE(m.stockLog && m.stockLog->currentStock);
  EXPECT_EQ(m.stockPrint().size(), 1u);

  // The count: 139 short; nothing moved into the safe since.
  EXPECT_EQ(refusal(api->addCashCount({{"shopId", "shop-sf"},
                                       {"cashCount", 8500.0},
                                       {"cashOverAndShort", {{"reason", "Change"}}}})),
            "");
  m = v2();
  EXPECT_EQ(m.cashCount, std::optional<double>(8500));
  // Counted minus expected, so a shortage is negative: 8500 - 8639 = -139.
  EXPECT_EQ(m.shortOverAmount, std::optional<double>(-139));
  // The count makes this figure appear. It is 0 although 2000 went into the safe earlier, so the
  // manager's deposit is not part of it.
  EXPECT_EQ(m.cashSafeUsed, std::optional<double>(0));
  EXPECT_EQ(m.netCash, 8639);

  // The counted cash goes into the safe.
  EXPECT_EQ(refusal(api->addCashSafe(cashSafe("deposits", "cash_count", 8500, "user-manager"))),
            "");
  m = v2();
  EXPECT_EQ(m.cashSafeUsed, std::optional<double>(8500));
  // Depositing the count takes it out of the drawer: 8639 - 8500 = 139. The shortage below has to
  // stay at -139, so it must not be worked out again from the new net cash.
  EXPECT_EQ(m.netCash, 139);
  EXPECT_EQ(m.shortOverAmount, std::optional<double>(-139));

  // The older form of the same shift.
  const zelmora::Shift s = v1();
  EXPECT_EQ(s.soldOrders, 3);
  // Gross sales leave out the tips, the refund and the open order.
  EXPECT_EQ(s.grossTotal, 2074 + 1275 + 500);
  EXPECT_EQ(s.tipTotal, 525);
  EXPECT_EQ(s.creditTip, 225);
  EXPECT_EQ(s.totalRefunded, 350);
  EXPECT_EQ(s.refundOrders, 1);
  EXPECT_EQ(s.drawerCashSale, 12039);
  EXPECT_EQ(s.totalWithdrawalsAmount, 3400);
  EXPECT_EQ(s.netCash, 139);
  EXPECT_EQ(s.cashCount, 8500);
  EXPECT_EQ(s.cashOverAndShortAmount, std::optional<double>(-139));
  EXPECT_EQ(s.cashOverAndShort.reason, QStringLiteral("Change"));
  ASSERT_TRUE(s.withdrawals);
  // The list holds just the cashier's own pay out, while the total above covers the manager's
  // entries too.
  ASSERT_EQ(s.withdrawals->size(), 1u);
  EXPECT_EQ(s.withdrawals->at(0).amount, 1000);
  EXPECT_EQ(s.withdrawals->at(0).createdBy, QStringLiteral("Minh Trần Văn"));
  // Keyed by the stored method code, where the newer report uses display names. A method listed
  // twice would overwrite its first entry, so the comparison relies on one row per method.
  std::map<QString, std::pair<double, std::int64_t>> methods;
  for (const auto& p : s.payments)
    methods[p.rawPaymentMethod.value_or(QString())] = {p.total.value_or(0), p.quantity.value_or(0)};
  EXPECT_EQ(methods, (std::map<QString, std::pair<double, std::int64_t>>{
                         {QStringLiteral("cash"), {2374, 1}},
                         {QStringLiteral("credit"), {1500, 1}},
                         {QStringLiteral("custom-Voucher"), {500, 1}}}));
  // The cash taken for completed sales. Unlike the drawer figure it includes neither the 350
  // refunded nor the 15 on the open order.
  EXPECT_EQ(s.totalCash(), 2374);
  ASSERT_TRUE(s.stockLog && s.stockLog->startStock);
  const auto& details = *s.stockLog->startStock->at(0).stockDetail;
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0].unitName, QStringLiteral("kg"));
  EXPECT_EQ(details[1].unitName, QStringLiteral("g"));
}

// Sends one faulty request after another and then compares the whole report with a copy taken
// before them, so a refusal that still changed some part of the shift would show.
TEST_F(SampleShiftsTest, CashOperationsRefuseAndARefusalChangesNothing) {
  using zelmora::WithdrawalType;
  nowMs = kStart + 5 * kHour;  // after the worked shift's sales
  asCashier();
  // No shift yet.
  EXPECT_EQ(refusal(api->addWithdrawal(payOut(100))), "shift_not_found");
  EXPECT_EQ(refusal(api->addCashCount({{"shopId", "shop-sf"}, {"cashCount", 0.0}})),
            "shift_not_found");
  checkIn(10000);
  // The reference for the comparison after both tables. No accepted operation may be added between
  // here and there, or the comparison fails for the wrong reason.
  const zelmora::ShiftModel before = v2();
  const auto manager = std::optional<QString>(QStringLiteral("user-manager"));
  const auto cashier = std::optional<QString>(QStringLiteral("user-cashier"));
  Json otherShop = payOut(100);
  otherShop["shopId"] = "shop-hcm";
  Json noReason = payOut(100);
  noReason.erase("reason");
  Json typed = payOut(100);
  typed["type"] = "manager_withdrawal";
  // The lambdas capture nothing and so convert to one function pointer type, which lets pay outs,
  // counts and safe moves share a table. A new case should break a single rule, since the expected
  // key depends on which check refuses first.
  const struct {
    const char* name;
    QCoro::Task<zelmora::BaseResponse<bool>> (*call)(zelmora::ShiftApiImpl&, const Json&);
    Json body;
    int status;
    const char* error;
  } cases[] = {
      {"pay out of a fraction of a cent", [](auto& api, auto& b) { return api.addWithdrawal(b); },
       payOut(114.99999999999999), 400, "invalid_amount"},
      {"pay out of 0", [](auto& api, auto& b) { return api.addWithdrawal(b); }, payOut(0), 400,
       "invalid_amount"},
      {"pay out below 0", [](auto& api, auto& b) { return api.addWithdrawal(b); }, payOut(-5), 400,
       "invalid_amount"},
      {"pay out without a reason", [](auto& api, auto& b) { return api.addWithdrawal(b); },
       noReason, 400, "invalid_request"},
      {"pay out with a type", [](auto& api, auto& b) { return api.addWithdrawal(b); }, typed, 400,
       "invalid_request"},
      {"pay out of another shop", [](auto& api, auto& b) { return api.addWithdrawal(b); },
       otherShop, 403, "shop_not_allowed"},
      {"count of a fraction of a cent", [](auto& api, auto& b) { return api.addCashCount(b); },
       Json{{"shopId", "shop-sf"}, {"cashCount", 8500.5}}, 400, "invalid_amount"},
      {"count below 0", [](auto& api, auto& b) { return api.addCashCount(b); },
       Json{{"shopId", "shop-sf"}, {"cashCount", -1.0}}, 400, "invalid_amount"},
      {"count of text", [](auto& api, auto& b) { return api.addCashCount(b); },
       Json{{"shopId", "shop-sf"}, {"cashCount", "85"}}, 400, "invalid_request"},
      {"safe move with a blank reason", [](auto& api, auto& b) { return api.addCashSafe(b); },
       Json{{"type", "deposits"},
            {"actionType", "cash_count"},
            {"amount", 100.0},
            {"reason", "  "},
            {"approvedById", "user-manager"}},
       400, "invalid_request"},
      {"safe move without an approver", [](auto& api, auto& b) { return api.addCashSafe(b); },
       Json{{"type", "deposits"},
            {"actionType", "cash_count"},
            {"amount", 100.0},
            {"reason", "Other"},
            {"approvedById", nullptr}},
       400, "approval_required"},
      {"safe move approved by the cashier", [](auto& api, auto& b) { return api.addCashSafe(b); },
       Json{{"type", "withdraws"},
            {"actionType", "cash_count"},
            {"amount", 100.0},
            {"reason", "Other"},
            {"approvedById", "user-cashier"}},
       400, "user_not_manager"},
      {"safe move of a fraction", [](auto& api, auto& b) { return api.addCashSafe(b); },
       Json{{"type", "deposits"},
            {"actionType", "cash_count"},
            {"amount", 0.5},
            {"reason", "Other"},
            {"approvedById", "user-manager"}},
       400, "invalid_amount"},
      {"safe move of an unknown type", [](auto& api, auto& b) { return api.addCashSafe(b); },
       Json{{"type", "sideways"},
            {"amount", 100.0},
            {"reason", "Other"},
            {"approvedById", "user-manager"}},
       400, "invalid_request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    // The task works on the body in the table, which outlives it: refusal() runs the task to its
    // end before the next case starts.
    EXPECT_EQ(refusal(c.call(*api, c.body), &status), c.error);
    EXPECT_EQ(status, c.status);
  }
  // Withdrawals with approval take a typed request instead of JSON, hence a second table. It
  // covers an approver who is missing, unknown or not a manager, along with a bad amount and a
  // missing type.
  const struct {
    const char* name;
    zelmora::ShiftAddWithdrawalRequest request;
    const char* error;
  } withdrawals[] = {
      {"no approver", withdrawal(100, WithdrawalType::managerWithdrawal, std::nullopt),
       "approval_required"},
      {"approved by the cashier", withdrawal(100, WithdrawalType::purchasePayout, cashier),
       "user_not_manager"},
      {"approved by nobody known",
       withdrawal(100, WithdrawalType::managerWithdrawal, QStringLiteral("user-ghost")),
       "user_not_manager"},
      {"a fraction of a cent",
       withdrawal(114.99999999999999, WithdrawalType::managerWithdrawal, manager),
       "invalid_amount"},
      {"no type", withdrawal(100, std::nullopt, manager), "invalid_request"},
  };
  for (const auto& c : withdrawals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(api->addManagerWithdrawal(c.request)), c.error);
  }
  // Compares the complete model, so figures not named in this test are covered as well.
  EXPECT_EQ(v2(), before);

  // A typed 1.15 made into cents by multiplying is refused; whole cents are taken.
  EXPECT_EQ(refusal(api->addWithdrawal(payOut(1.15 * 100))), "invalid_amount");
  EXPECT_EQ(refusal(api->addWithdrawal(payOut(115))), "");
  // A count of 0 is valid and has to be stored as 0, not treated as missing.
  EXPECT_EQ(refusal(api->addCashCount({{"shopId", "shop-sf"}, {"cashCount", 0.0}})), "");
  const zelmora::ShiftModel after = v2();
  EXPECT_EQ(after.totalAmountWithdrawal, 115);
  EXPECT_EQ(after.cashCount, std::optional<double>(0));
  // The last count wins.
  EXPECT_EQ(refusal(api->addCashCount({{"shopId", "shop-sf"}, {"cashCount", 9885.0}})), "");
  EXPECT_EQ(v2().cashCount, std::optional<double>(9885));
  EXPECT_EQ(v2().shortOverAmount, std::optional<double>(0));
}

// The setting belongs to the shop, so the answer changes when the same cashier signs in to the
// other one.
TEST_F(SampleShiftsTest, TheCashSafeIsOnlyInTheDollarShop) {
  asCashier();
  EXPECT_TRUE(runTask(api->getCashSafeSetting()).data->isActive);
  asCashier("shop-hcm");
  EXPECT_FALSE(runTask(api->getCashSafeSetting()).data->isActive);
  // A shift is opened first, so the refusal below comes from the inactive safe and not from a
  // missing shift.
  runTask(api->checkIn({{"shopId", "shop-hcm"}, {"startingCash", 0.0}}));
  EXPECT_EQ(refusal(api->addCashSafe(cashSafe("deposits", "cash_count", 100, "user-manager"))),
            "cash_safe_inactive");
  // Switches the safe on while the shop is running. The same move, refused a moment ago, is then
  // accepted without a new sign-in.
  ASSERT_TRUE(shop->setCashSafe(QStringLiteral("shop-hcm"), true));
  EXPECT_EQ(refusal(api->addCashSafe(cashSafe("deposits", "cash_count", 100, "user-manager"))), "");
  EXPECT_TRUE(runTask(api->getCashSafeSetting()).data->isActive);
}

// Places and pays an order through the shop's own requests instead of adding it to the data, to
// show that a live sale joins the open shift.
TEST_F(SampleShiftsTest, ASalePlacedInTheOpenShiftIsCounted) {
  // Three hours after the fixture's sales, so a shift opened now starts with no orders.
  nowMs = kStart + 5 * kHour;
  asCashier();
  checkIn(5000);
  EXPECT_EQ(v1().soldOrders, 0);
  // Moves the order clearly past the moment of check-in.
  nowMs += 1000;
  const QByteArray token = tokens->access->toLatin1();
  const Json body = {
      {"shopId", "shop-sf"},
      {"toGo", true},
      {"orderItems",
       Json::array({{{"productId", "sf-p002"}, {"qty", 1}, {"price", 230.0}, {"total", 230.0}}})},
      {"grandTotal", 230.0}};
  const auto placed = send("POST", "/api/v1/kiosk/orders/place-order", body.dump(), token);
  ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
  const std::string id = json(placed)["data"]["orderId"].get<std::string>();
  // Read back from the stored order, so the test pays and compares with the total the shop holds,
  // whatever it made of the 230 sent.
  const double due = shop->orders().at(QString::fromStdString(id))["grandTotal"].get<double>();
  const Json pay = {{"orderId", id},
                    {"paymentMethod", "cash"},
                    {"tip", nullptr},
                    {"proceeds", due},
                    {"giftCardAmount", 0.0},
                    {"giftCardGroups", Json::array()},
                    {"paymentProvider", nullptr},
                    {"terminalId", nullptr}};
  ASSERT_EQ(send("PUT", "/api/v1/kiosk/orders/payment", pay.dump(), token).status, 200);
  const zelmora::Shift s = v1();
  EXPECT_EQ(s.soldOrders, 1);
  EXPECT_EQ(s.grossTotal, due);
  EXPECT_EQ(s.drawerCashSale, 5000 + due);
  // There are no withdrawals, so net cash equals the drawer: starting cash plus this one sale.
  EXPECT_EQ(v2().netCash, 5000 + due);
}

// In the dong shop, where prices include tax, the report's fees are the fee rows of the orders
// (two 40,000 dong coffees: the 5 % service and the 3,000 towel make 7,000, not the 6,481 net
// of tax), and cash, recorded without a name, shows under the shop's name for it.
TEST_F(SampleShiftsTest, TheDongReportShowsTheFeesAsSetAndTheMethodsByName) {
  nowMs = kStart + 5 * kHour;
  asCashier("shop-hcm");
  ASSERT_TRUE(runTask(api->checkIn({{"shopId", "shop-hcm"}, {"startingCash", 0.0}})).data);
  nowMs += 1000;
  const QByteArray token = tokens->access->toLatin1();
  // In hundredths of a dong: two coffees at 4000000 are 8000000, the 5 % service is 400000 and the
  // towel 300000, which makes the grand total of 8700000.
  const Json body = {{"shopId", "shop-hcm"},
                     {"toGo", false},
                     {"tableId", "hcm-t13"},
                     {"tableName", "T13"},
                     {"extraFeeIds", {"hcm-fee-service", "hcm-fee-towel"}},
                     {"orderItems", Json::array({{{"productId", "hcm-p007"},
                                                  {"productSizeId", "hcm-p007-M"},
                                                  {"qty", 2},
                                                  {"price", 4000000.0},
                                                  {"total", 8000000.0}}})},
                     {"grandTotal", 8700000.0}};
  const auto placed = send("POST", "/api/v1/kiosk/orders/place-order", body.dump(), token);
  ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
  const std::string id = json(placed)["data"]["orderId"].get<std::string>();
  const Json& stored = shop->orders().at(QString::fromStdString(id));
  // Checked before paying, so that a difference in the shop's pricing shows here and not as a
  // wrong report later on.
  ASSERT_EQ(stored["grandTotal"], 8700000.0) << stored.dump();
  const Json pay = {{"orderId", id},
                    {"paymentMethod", "cash"},
                    {"tip", nullptr},
                    {"proceeds", 8700000.0},
                    {"giftCardAmount", 0.0},
                    {"giftCardGroups", Json::array()},
                    {"paymentProvider", nullptr},
                    {"terminalId", nullptr}};
  ASSERT_EQ(send("PUT", "/api/v1/kiosk/orders/payment", pay.dump(), token).status, 200);
  const auto s = runTask(api->getShift(QStringLiteral("shop-hcm"))).data;
  ASSERT_TRUE(s);
  EXPECT_EQ(s->grossTotal, 8700000);
  // The fee rows as charged, 400000 + 300000, with no tax taken out of them.
  EXPECT_EQ(s->extraFeeAmount, 700000);
  const auto m = runTask(api->getShiftV2(QStringLiteral("shop-hcm"))).data;
  ASSERT_TRUE(m);
  ASSERT_EQ(m->payments.size(), 1u);
  EXPECT_EQ(m->payments[0].name, QStringLiteral("Tiền mặt"));
  EXPECT_EQ(m->payments[0].total, 8700000);
}

// Opens the prepared shift in place of a check-in and compares its figures with the shop's stored
// orders.
TEST_F(SampleShiftsTest, TheSampleShiftOpensBeforeTodaysFirstOrder) {
  // Accepts a shop's name as well as its id. The second call names the same shop by id and is
  // refused because its shift is already open; an unknown shop is refused too.
  ASSERT_TRUE(shop->openSampleShift(QStringLiteral("Zel Café Mission Street")));
  EXPECT_FALSE(shop->openSampleShift(QStringLiteral("shop-sf")));
  EXPECT_FALSE(shop->openSampleShift(QStringLiteral("shop-none")));
  asCashier();
  const zelmora::ShiftModel m = v2();
  EXPECT_EQ(m.startingCash, 10000);
  EXPECT_EQ(m.purchasePayouts.size(), 1u);
  EXPECT_GT(m.ordersTaken, 0);
  // Every order of today's cashier shift is in it.
  std::int64_t today = 0;
  // Filters by shop and employee and not by status, so the fixture's open order counts as taken
  // although it is not sold.
  for (const auto& [id, order] : shop->orders())
    if (order.value("shopId", "") == "shop-sf" &&
        order.value("shiftEmployeeId", "") == "user-cashier")
      ++today;
  EXPECT_EQ(m.ordersTaken, today);
  // The two amounts taken out in the prepared shift. One shows up as a purchase payout in the
  // newer report, the other as the single withdrawal in the older one.
  EXPECT_EQ(m.totalAmountWithdrawal, 500 + 1200);
  // Today's card payment on the terminal carries its tip (sf-tip: 15 % of 360), beside the
  // fixture's tipped card sale of the cashier.
  EXPECT_EQ(m.totalCreditTip, 54 + 225);
  const zelmora::Shift s = v1();
  ASSERT_TRUE(s.withdrawals);
  EXPECT_EQ(s.withdrawals->size(), 1u);
  EXPECT_GT(s.soldOrders, 0);
  // Both reports have to agree on the drawer, whichever form the client asks for.
  EXPECT_EQ(s.drawerCashSale, m.drawerCashSale);
  EXPECT_EQ(s.netCash, m.netCash);
  // The dong shop's sample shift holds 1.000.000 đ.
  ASSERT_TRUE(shop->openSampleShift(QStringLiteral("shop-hcm")));
  asCashier("shop-hcm");
  EXPECT_EQ(runTask(api->getShiftV2(QStringLiteral("shop-hcm"))).data->startingCash, 100000000);
}

// Builds a request to close a terminal's batch. Null shares close it without sharing tips, and the
// defaults name the provider and terminal of the fixture's card sale. The approver may be null to
// test the cashier's own rights.
Json batchClose(Json shares, Json approver, const char* provider = "finix",
                Json terminal = "SIM-0001") {
  return {{"batchNum", nullptr},
          {"deviceSerialNumber", std::move(terminal)},
          {"provider", provider},
          {"timeCloseBatch", "2026-01-01T05:00:00.000Z"},
          {"tipDistributions", std::move(shares)},
          {"approvedById", std::move(approver)}};
}

// The tip is JSON, so that fractions and negative amounts can be sent as they are.
Json share(const char* employeeId, Json tip) {
  return {{"employeeId", employeeId}, {"tip", std::move(tip)}};
}

// Reads what a terminal has collected, tries closes that must be refused, then closes the batch
// and checks that its tips leave the drawer and cannot be shared again.
TEST_F(SampleShiftsTest, BatchCloseSharesTheTerminalsTipsOnce) {
  nowMs = kCheckIn;
  asCashier();
  checkIn(10000);
  nowMs = kStart + 3 * kHour;
  asCashier();
  zelmora::PaymentApiImpl payments(client);
  const auto data = runTask(api->getCloseBatchData(QStringLiteral("SIM-0001"))).data;
  ASSERT_TRUE(data);
  // The worked card payment and today's seeded tipped one (sf-tip: 360 and a tip of 54).
  EXPECT_EQ(data->transactionTotalAmount, std::optional<double>(1500 + 414));
  EXPECT_EQ(data->tipTotal, std::optional<double>(225 + 54));
  ASSERT_EQ(data->employees.size(), 3u);  // the dollar shop's staff, the cook included
  // Another terminal has no tips of its own, which shows that the figures are kept per terminal.
  EXPECT_EQ(runTask(api->getCloseBatchData(QStringLiteral("SIM-0002"))).data->tipTotal,
            std::optional<double>(0));

  Json missingKey = batchClose(nullptr, "user-manager");
  // Removes the key altogether, which is not the same as sending it as null: batchNum is null in
  // the accepted close too.
  missingKey.erase("timeCloseBatch");
  const struct {
    const char* name;
    Json body;
    int status;
    const char* error;
  } cases[] = {
      {"a key missing", missingKey, 400, "invalid_request"},
      {"another provider", batchClose(nullptr, "user-manager", "smart_pay"), 400,
       "invalid_request"},
      {"an unknown terminal", batchClose(nullptr, "user-manager", "finix", "SIM-9"), 400,
       "connect_reader_fail"},
      {"a share for staff of another shop",
       batchClose(Json::array({share("user-waiter", 100.0)}), "user-manager"), 400,
       "tip_distribution_invalid"},
      {"a share of a fraction of a cent",
       batchClose(Json::array({share("user-cashier", 100.5)}), "user-manager"), 400,
       "tip_distribution_invalid"},
      {"a share below 0", batchClose(Json::array({share("user-cashier", -1.0)}), "user-manager"),
       400, "tip_distribution_invalid"},
      {"shares above the tips",
       batchClose(Json::array({share("user-cashier", 200.0), share("user-manager", 80.0)}),
                  "user-manager"),
       400, "tip_distribution_invalid"},
      {"approved by the cashier", batchClose(nullptr, "user-cashier"), 400, "user_not_manager"},
      {"no approver and no close-batch right", batchClose(nullptr, nullptr), 403,
       "permission_denied"},
  };
  // The tips stand at 279, so the case with shares of 200 + 80 = 280 goes over by a single cent
  // and fixes the limit exactly.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    EXPECT_EQ(refusal(payments.batchClose(c.body), &status), c.error);
    EXPECT_EQ(status, c.status);
  }
  // The refused closes must leave the batch open and its tips whole, or the close below would have
  // less to share.
  EXPECT_EQ(runTask(api->getCloseBatchData(QStringLiteral("SIM-0001"))).data->tipTotal,
            std::optional<double>(225 + 54));

  // The shares add up to 225 of the 279 collected, so a close may hand out less than the full
  // tips.
  EXPECT_EQ(refusal(payments.batchClose(batchClose(
                Json::array({share("user-cashier", 100.0), share("user-manager", 125.0)}),
                "user-manager"))),
            "");
  const zelmora::ShiftModel m = v2();
  ASSERT_EQ(m.tipSharing.size(), 2u);
  EXPECT_EQ(m.tipSharing[0].employeeId, QStringLiteral("user-cashier"));
  EXPECT_EQ(m.tipSharing[0].tipAmount, 100);
  EXPECT_EQ(m.tipSharing[1].tipAmount, 125);
  // Shared card tips are paid from the drawer: they count as a withdrawal and lower net cash to
  // 12039 - 225 = 11814.
  EXPECT_EQ(m.totalTipWithdrawal, 225);
  EXPECT_EQ(m.totalAmountWithdrawal, 225);
  EXPECT_EQ(m.netCash, 12039 - 225);
  // Closed: a second close finds nothing.
  const auto after = runTask(api->getCloseBatchData(QStringLiteral("SIM-0001"))).data;
  EXPECT_EQ(after->transactionTotalAmount, std::optional<double>(0));
  EXPECT_EQ(after->tipTotal, std::optional<double>(0));
  // With the tips back at 0, even a share of one cent is too much.
  EXPECT_EQ(refusal(payments.batchClose(
                batchClose(Json::array({share("user-cashier", 1.0)}), "user-manager"))),
            "tip_distribution_invalid");
  // Closing an empty batch without shares is accepted, and the two shares recorded earlier must
  // still be there afterwards.
  EXPECT_EQ(refusal(payments.batchClose(batchClose(nullptr, "user-manager"))), "");
  EXPECT_EQ(v2().tipSharing.size(), 2u);
}

// Checks that a shop's local days, not UTC days, decide which shifts a date covers. In UTC, the
// cashier's shift asked for first would fall on the day before.
TEST_F(SampleShiftsTest, HistoryInEachShopsTimeZone) {
  // 2026-01-01T00:00Z is 07:00 in Ho Chi Minh City and 16:00 the day before in San Francisco;
  // the seeded shifts lie two and one local days before.
  asCashier("shop-hcm");
  // Dereferences the parsed time directly, so it has to be given a well-formed literal.
  const auto day = [](const char* iso) { return *zelmora::DateTime::tryParse(iso); };
  // The cashier's seeded shift of yesterday, 06:30-14:00 local (UTC+7).
  auto mine = runTask(api->getHistoryShift(day("2025-12-30T17:00:00.000Z"))).data;
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->size(), 1u);
  EXPECT_EQ(mine->at(0).checkInTime, day("2025-12-30T23:30:00.000Z"));
  EXPECT_EQ(mine->at(0).startingCash, std::optional<double>(50000000));
  EXPECT_EQ(mine->at(0).totalWithdrawalsAmount, 2000000);
  // Asks for the local day before, where the cashier has no shift of their own.
  EXPECT_EQ(runTask(api->getHistoryShift(day("2025-12-29T17:00:00.000Z"))).data->size(), 0u);

  // Covers the shop's staff and not just the person signed in, as the manager's entry shows. Both
  // end dates are included: one shift on the 30th and two on the 31st make three.
  const auto hcm =
      runTask(api->getClockInOutHistory(QStringLiteral("2025-12-30"), QStringLiteral("2025-12-31")))
          .data;
  ASSERT_TRUE(hcm);
  ASSERT_EQ(hcm->size(), 3u);
  EXPECT_EQ(hcm->at(0).incrementId, std::optional<std::int64_t>(101));
  EXPECT_EQ(hcm->at(0).employeeId, QStringLiteral("user-manager"));
  EXPECT_EQ(hcm->at(0).checkInTime, day("2025-12-30T00:00:00.000Z"));
  EXPECT_EQ(
      runTask(api->getClockInOutHistory(QStringLiteral("2025-12-31"), QStringLiteral("2025-12-31")))
          .data->size(),
      2u);
  // A range that ends before it starts is refused instead of giving an empty list.
  EXPECT_EQ(refusal(api->getClockInOutHistory(QStringLiteral("2025-12-31"),
                                              QStringLiteral("2025-12-30"))),
            "invalid_request");

  // The dollar shop's days run on Pacific time (UTC-8).
  asCashier();
  const auto sf =
      runTask(api->getClockInOutHistory(QStringLiteral("2025-12-29"), QStringLiteral("2025-12-29")))
          .data;
  ASSERT_TRUE(sf);
  ASSERT_EQ(sf->size(), 1u);
  // 15:00 UTC is 07:00 on 29 December in Pacific time.
  EXPECT_EQ(sf->at(0).checkInTime, day("2025-12-29T15:00:00.000Z"));
  EXPECT_EQ(sf->at(0).employeeFullname, QStringLiteral("Lan Nguyễn Thị"));

  // Takes the id from the list just read, so the list and the detail are checked against each
  // other.
  const auto detail = runTask(api->getClockInOutDetail(*sf->at(0).id)).data;
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->incrementId, sf->at(0).incrementId);
  // The report carries the moment it was asked for, taken from the test's clock, not the time the
  // shift ended.
  EXPECT_EQ(detail->generatedReportOn, zelmora::DateTime::fromMillisecondsSinceEpoch(nowMs, true));
  EXPECT_EQ(detail->shopId, QStringLiteral("shop-sf"));
  EXPECT_GT(detail->soldOrders, 0);
  double paid = 0;
  for (const auto& p : detail->payments) paid += p.total;
  EXPECT_GT(paid, 0);
  EXPECT_EQ(refusal(api->getClockInOutDetail(QStringLiteral("shop-sf-shift-999"))),
            "shift_not_found");
  // Another shop's shift is not found here.
  EXPECT_EQ(refusal(api->getClockInOutDetail(*hcm->at(0).id)), "shift_not_found");
}

// Walks through creating a payout account: the page takes a token, answers with a one-time code,
// and accepts the form with that code. The client then sees the new account.
TEST_F(SampleShiftsTest, PayoutsAndTheOnboardingPage) {
  zelmora::AppApiImpl app(client, client->baseUrl());
  tokens->access = QString::fromLatin1(signIn("0901000001", "111111", "shop-sf"));
  const auto manager = runTask(app.getUserPayouts()).data;
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->merchantId);
  ASSERT_EQ(manager->paymentInstruments.size(), 2u);
  EXPECT_TRUE(manager->paymentInstruments[0].enabled);
  EXPECT_FALSE(manager->paymentInstruments[0].isCard());
  EXPECT_FALSE(manager->paymentInstruments[1].enabled);
  EXPECT_TRUE(manager->paymentInstruments[1].isCard());

  const QByteArray cashier = signIn("0901000002", "222222", "shop-sf");
  tokens->access = QString::fromLatin1(cashier);
  // The cashier has no account yet. This empty answer is what the steps below have to change.
  EXPECT_FALSE(runTask(app.getUserPayouts()).data);

  const std::string page = "/portal/ZELCAFE/pos/employee/payouts";
  // The answer is recognised by its text. The temporary string lives until the whole expression
  // ends, so the pointer handed to send() stays valid during the call.
  EXPECT_NE(send("GET", (page + "?token=forged").c_str()).body.indexOf("Session invalid"), -1);
  const auto valid = send("GET", (page + "?token=" + cashier.toStdString()).c_str());
  ASSERT_EQ(valid.status, 200);
  EXPECT_NE(valid.body.indexOf("Create payout account"), -1);
  EXPECT_EQ(valid.body.indexOf(cashier), -1) << "the page holds the token";
  const QByteArray field = "name=code value=\"";
  // Cuts the code out of the form field: the text after the opening quote up to the next one.
  const qsizetype at = valid.body.indexOf(field) + field.size();
  const QByteArray code = valid.body.mid(at, valid.body.indexOf('"', at) - at);
  ASSERT_FALSE(code.isEmpty());

  // A guessed code is refused and must not create an account, which the next line checks.
  EXPECT_EQ(send("POST", page.c_str(), "code=guessed").status, 400);
  EXPECT_FALSE(runTask(app.getUserPayouts()).data);
  const auto created = send("POST", page.c_str(), "code=" + code.toStdString());
  // Success answers with a redirect to the same page, whose address carries the status and neither
  // the code nor the token.
  EXPECT_EQ(created.status, 303);
  const auto location = std::find_if(created.headers.begin(), created.headers.end(),
                                     [](const auto& h) { return h.first == "Location"; });
  ASSERT_NE(location, created.headers.end());
  EXPECT_EQ(location->second, QByteArray::fromStdString(page + "?status=success"));
  const auto cashierAccount = runTask(app.getUserPayouts()).data;
  ASSERT_TRUE(cashierAccount);
  EXPECT_EQ(cashierAccount->paymentInstruments.size(), 1u);
  // The code was good once.
  EXPECT_EQ(send("POST", page.c_str(), "code=" + code.toStdString()).status, 400);
  // A code left on an open page expires after ten minutes, refused as an unknown one.
  const auto codeOf = [&](const QByteArray& token) {
    const auto shown = send("GET", (page + "?token=" + token.toStdString()).c_str());
    const qsizetype from = shown.body.indexOf(field) + field.size();
    return shown.body.mid(from, shown.body.indexOf('"', from) - from).toStdString();
  };
  const QByteArray waiterToken = signIn("0901000003", "333333", "shop-hcm");
  // Two codes, because a code works once: one is spent just before the limit, the other tried at
  // it. The first stays valid although a second was issued after it.
  const std::string fresh = codeOf(waiterToken), stale = codeOf(waiterToken);
  ASSERT_FALSE(stale.empty());
  // One millisecond short of ten minutes. The step of one more millisecond below reaches the limit
  // exactly, where a code is already refused.
  nowMs += 10 * 60 * 1000 - 1;
  EXPECT_EQ(send("POST", page.c_str(), "code=" + fresh).status, 303) << "still good";
  nowMs += 1;
  const auto expired = send("POST", page.c_str(), "code=" + stale);
  EXPECT_EQ(expired.status, 400);
  EXPECT_NE(expired.body.indexOf("Session invalid"), -1);
  // An expired token opens nothing.
  nowMs += (kLifetimeSeconds + 1) * 1000;
  // The clock has now passed the lifetime set for tokens, so the token that opened the page
  // earlier is answered like a forged one.
  EXPECT_NE(send("GET", (page + "?token=" + cashier.toStdString()).c_str())
                .body.indexOf("Session invalid"),
            -1);
}

}  // namespace
}  // namespace zelmora_test
