// The shift screens' interactor and holder against the HTTP rig on 127.0.0.1, and the "Shift
// info" card over them.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/network/http_error.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "features/session_rig.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::CannedResponse;
using zelmora_test::envelope;
using zelmora_test::runTask;

// Fixture for the tests that need a server. ShiftInteractorImpl runs over the rig's real shift and
// payment objects, so each call becomes an HTTP request that rig.server answers from the routes a
// test has set beforehand. GoogleTest builds a new fixture for each test, so routes and recorded
// requests do not carry over from one test to the next.
class ShiftRigTest : public testing::Test {
 protected:
  zelmora_test::SessionRig rig;
  // Stays below rig: default member initialisers run in declaration order, so rig.shifts and
  // rig.payments must already exist here. Destruction runs the other way, so the fixture lets go
  // of the interactor before the rig goes.
  std::shared_ptr<ShiftInteractor> interactor =
      std::make_shared<ShiftInteractorImpl>(rig.shifts, rig.payments);
};

// Works from a table: each case sets a route for its own path, empties the request log, runs the
// call and then expects exactly one request with the listed method and target. A new operation
// needs only a new row. The history call is checked separately below because its query is matched
// by its beginning alone.
TEST_F(ShiftRigTest, EachOperationReachesItsServerCallWithItsArguments) {
  rig.tokens->access = u"token"_s;
  const DateTime day = DateTime::utc(2026, 12, 15);
  // The call is stored as a function and not as a task, so nothing is sent until the loop has set
  // the route. The answer defaults to true, which the PUT rows rely on; the GET rows pass an empty
  // object because their answer is read as a record.
  struct Case {
    const char* method;
    const char* target;  // path and query as sent
    std::function<QCoro::Task<>()> call;
    Json answer = true;
  };
  auto& i = *interactor;
  // The lambdas are coroutines that read their captures through the closure object, so each
  // closure must outlive its run. The vector keeps them alive until the loop has finished.
  std::vector<Case> cases = {
      {"GET", "/api/v1/kiosk/management/shift/shop-1",
       [&]() -> QCoro::Task<> { (void)co_await i.getShift(u"shop-1"_s); }, Json::object()},
      {"GET", "/api/v2/kiosk/management/shift/shop-1",
       [&]() -> QCoro::Task<> { (void)co_await i.getShiftV2(u"shop-1"_s); }, Json::object()},
      // No shop chosen: the call still goes out, with an empty id.
      {"GET", "/api/v1/kiosk/management/shift/",
       [&]() -> QCoro::Task<> { (void)co_await i.getShift(QString()); }, Json::object()},
      {"GET", "/api/v2/kiosk/management/shift/",
       [&]() -> QCoro::Task<> { (void)co_await i.getShiftV2(QString()); }, Json::object()},
      {"GET", "/api/v2/kiosk/management/shift/clock-in-out/h-9",
       [&]() -> QCoro::Task<> { (void)co_await i.getClockInOutDetail(u"h-9"_s); }, Json::object()},
      {"GET", "/api/v1/kiosk/management/shift/cash-safe-setting",
       [&]() -> QCoro::Task<> { (void)co_await i.getCashSafeSetting(); }, Json::object()},
      {"PUT", "/api/v1/kiosk/management/shift/withdrawal",
       [&]() -> QCoro::Task<> {
         // Only the method and target are compared below, so the values in the request bodies are
         // not checked by this test.
         ShiftAddWithdrawalRequest request{.shopId = u"shop-1"_s, .reason = u"r"_s, .amount = 5};
         (void)co_await i.addWithdrawal(std::move(request));
       }},
      {"PUT", "/api/v2/kiosk/management/shift/withdrawal",
       [&]() -> QCoro::Task<> {
         ShiftAddWithdrawalRequest request{.shopId = u"shop-1"_s, .amount = 5};
         (void)co_await i.addManagerWithdrawal(std::move(request));
       }},
      {"PUT", "/api/v1/kiosk/management/shift/add-cash-count",
       [&]() -> QCoro::Task<> {
         ShiftAddCashCountRequest request{.shopId = u"shop-1"_s, .cashCount = 100};
         (void)co_await i.addCashCount(std::move(request));
       }},
      {"PUT", "/api/v1/kiosk/management/shift/cash-safe",
       [&]() -> QCoro::Task<> {
         CashSafeRequest request;
         (void)co_await i.addCashSafe(std::move(request));
       }},
      {"PUT", "/api/v2/kiosk/orders/batch-close",
       [&]() -> QCoro::Task<> {
         BatchCloseRequest request;
         (void)co_await i.batchClose(std::move(request));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A route is registered by path alone, so a query would be cut off here: "/a?b=1" gives "/a".
    // The full target is still what gets compared afterwards.
    const QByteArray path = QByteArray(c.target).split('?').front();
    rig.server.route(c.method, path, CannedResponse::json(200, envelope(c.answer)));
    // Without this the second case would find two requests in the log and fail the count of one.
    rig.server.clearRequests();
    runTask(c.call());
    // An assertion and not an expectation, because the next lines index the first request and must
    // not run on an empty list.
    ASSERT_EQ(rig.server.requests().size(), 1u);
    EXPECT_EQ(rig.server.requests()[0].method, c.method);
    EXPECT_EQ(rig.server.requests()[0].target, c.target);
  }
  // The history ones carry their dates in UTC.
  rig.server.route("GET", "/api/v1/shift/employee",
                   CannedResponse::json(200, envelope(Json::array())));
  // Drops the batch-close request left by the last row of the table.
  rig.server.clearRequests();
  (void)runTask(i.getHistoryShift(day));
  ASSERT_EQ(rig.server.requests().size(), 1u);
  // Only the start of the query is pinned: the date is 15 December at hour 00, as built in UTC, so
  // a shift to another zone would change the day or the hour. The rest of the query is left open.
  EXPECT_TRUE(rig.server.requests()[0].query.startsWith("date=2026-12-15T00"));
}

TEST_F(ShiftRigTest, AFailureReachesTheCallerUnchanged) {
  rig.server.route("GET", "/api/v1/kiosk/management/shift/shop-1",
                   zelmora_test::refusal(403, "shop_not_allowed"));
  // Caught by hand so that the status code can be read. If nothing is thrown, FAIL ends the test;
  // an exception of another type passes this handler and fails the test as well.
  try {
    (void)runTask(interactor->getShift(u"shop-1"_s));
    FAIL() << "the refusal must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 403);
  }
}

// The sold count is the parameter so that a test can tell one answer from another. The other
// values are fixed, and the text tests depend on them: the check-in at 08:05 UTC, three error
// orders and the employee's two names.
Json shiftJson(int sold) {
  return {{"id", "shift-1"},
          {"checkInTime", "2026-12-15T08:05:00.000Z"},
          {"soldOrders", sold},
          {"errorOrders", 3},
          {"employee", {{"firstname", "Lan"}, {"lastname", "Nguyen"}}},
          {"stockLog",
           {{"currentStock",
             {{{"ingredientId", "i-1"},
               {"ingredientName", "Milk"},
               {"stockDetail", {{{"unitName", "l"}, {"amount", 2.5}}}}}}}}}};
}

// Feeds one GET path four answers in turn: a shift with 12 sold orders, a 500, an empty answer and
// a shift with 13. Each step builds on the state left by the one before, so the order cannot be
// changed freely.
TEST_F(ShiftRigTest, TheHolderLoadsKeepsTheHeldShiftOnFailureAndReloadsAfterACount) {
  auto cubit = std::make_shared<ShiftCubit>(interactor);
  EXPECT_EQ(cubit->state(), ShiftState{});
  std::vector<ShiftState> seen;
  // The callback writes into seen by reference; seen is declared first and therefore outlives the
  // subscription.
  auto subscription = cubit->listen([&](const ShiftState& s) { seen.push_back(s); });

  rig.server.route("GET", "/api/v1/kiosk/management/shift/shop-1",
                   CannedResponse::json(200, envelope(shiftJson(12))));
  const auto loaded = runTask(cubit->getShift(u"shop-1"_s));
  ASSERT_TRUE(loaded);
  // One load gives exactly two states, loading and then the result.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, ShiftStatus::loading);
  EXPECT_EQ(cubit->state().status, ShiftStatus::success);
  EXPECT_EQ(cubit->state().shift->soldOrders, 12);
  EXPECT_EQ(cubit->stockPrint(), stockRowsOf(*loaded));

  rig.server.route("GET", "/api/v1/kiosk/management/shift/shop-1",
                   zelmora_test::refusal(500, "internal"));
  EXPECT_FALSE(runTask(cubit->getShift(u"shop-1"_s)));
  EXPECT_EQ(cubit->state().status, ShiftStatus::failure);
  EXPECT_EQ(cubit->state().shift, loaded) << "the held shift stays";

  rig.server.route("GET", "/api/v1/kiosk/management/shift/shop-1",
                   CannedResponse::json(200, envelope(nullptr)));
  // The return value is empty here just as after the 500, so the caller can tell the two apart
  // only by the status, which is success this time.
  EXPECT_FALSE(runTask(cubit->getShift(u"shop-1"_s)));
  EXPECT_EQ(cubit->state().status, ShiftStatus::success);
  EXPECT_EQ(cubit->state().shift, loaded) << "an absent shift keeps the held one";

  rig.server.route("GET", "/api/v1/kiosk/management/shift/shop-1",
                   CannedResponse::json(200, envelope(shiftJson(13))));
  // Both routes are set before the count is sent, because the reload happens inside addCashCount
  // and needs its answer ready.
  rig.server.route("PUT", "/api/v1/kiosk/management/shift/add-cash-count",
                   CannedResponse::json(200, envelope(true)));
  std::vector<std::optional<QString>> answers;
  runTask(cubit->addCashCount([&](std::optional<QString> e) { answers.push_back(e); },
                              {.shopId = u"shop-1"_s, .cashCount = 100}));
  // The callback ran once, and an empty optional is what it receives when the count succeeds.
  EXPECT_EQ(answers, std::vector<std::optional<QString>>{std::nullopt});
  // The held shift had 12 sold orders, so 13 can only come from a new GET.
  EXPECT_EQ(cubit->state().shift->soldOrders, 13) << "reloaded after the count";
}

// The five expected texts are the role, the employee, the start time, the sold orders and the
// canceled ones. The currency decides the date's form: month first and time last for dollars, time
// first and day before month for dong.
TEST(ShiftInfoTextsTest, RowsFollowTheStateAndTheRole) {
  // Fixes the zone at UTC+7, so 08:05 UTC reads 15:05. Otherwise the expected texts would depend
  // on the machine's own zone.
  zelmora_test::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  Shift full = Shift::fromJson(shiftJson(12));
  // A default shift, with neither check-in nor employee, must read the same as no shift at all
  // apart from the role.
  Shift bare;
  struct Case {
    const char* name;
    std::optional<Shift> shift;
    UserRole role;
    Currency currency;
    ShiftInfoTexts texts;
  } cases[] = {
      {"no shift yet",
       std::nullopt,
       UserRole::host,
       Currency::usd,
       {u"Host"_s, u""_s, u"..."_s, u"0"_s, u"0"_s}},
      {"dollars",
       full,
       UserRole::manager,
       Currency::usd,
       {u"Manager"_s, u"Lan Nguyen"_s, u"12/15/2026, 15:05"_s, u"12"_s, u"3"_s}},
      {"dong",
       full,
       UserRole::admin,
       Currency::vnd,
       {u"Admin"_s, u"Lan Nguyen"_s, u"15:05, 15/12/2026"_s, u"12"_s, u"3"_s}},
      {"no check-in, no employee",
       bare,
       UserRole::unknown,
       Currency::usd,
       {u"Employee"_s, u""_s, u"..."_s, u"0"_s, u"0"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // shiftInfoTexts takes no currency argument and finds it through the current UtilsContext, so
    // each case installs its own.
    struct Context : UtilsContext {
      Currency value;
      Currency currency() const override { return value; }
    } context;
    context.value = c.currency;
    UtilsContext::setCurrent(&context);
    ShiftState state;
    state.shift = c.shift;
    EXPECT_EQ(shiftInfoTexts(state, c.role), c.texts);
    // The context is a local of this iteration, so the global pointer must be cleared before it
    // goes out of scope. The check above is an EXPECT, so a mismatch still reaches this line.
    UtilsContext::setCurrent(nullptr);
  }
}

TEST(ShiftInfoWidthTest, SixteenPercentUnlessFifteenIsBelowTheMinimum) {
  zelmora_test::ScopedDesignScale reset;
  // At the design width one unit is one pixel: 170 units is below 15% of 1280 (192).
  Scale::instance().setWindowSize({1280, 720});
  // 16% of 1280 is 204.8 before Scale::px; at 1920 below it is 307.2.
  EXPECT_EQ(shiftInfoCardWidth(), Scale::px(1280 * 0.16));
  Scale::instance().setWindowSize({1920, 1080});
  EXPECT_EQ(shiftInfoCardWidth(), Scale::px(1920 * 0.16));
}

TEST_F(ShiftRigTest, TheCardShowsPlaceholdersWhileLoadingAndTheHistoryButtonOpensTheSheet) {
  auto cubit = std::make_shared<ShiftCubit>(interactor);
  auto* navigator = new Navigator(&rig.window);
  navigator->setGeometry(rig.window.rect());
  auto* page = new QWidget;
  auto* card = new ShiftInfoWidget(rig.user, cubit, page);
  navigator->open(std::make_unique<Route>(RouteSettings{u"shift"_s}, [page] { return page; }));
  rig.window.show();

  rig.server.route("GET", "/api/v1/kiosk/management/shift/shop-1",
                   CannedResponse::json(200, envelope(shiftJson(12))));
  // Holding the answer back keeps the card in its loading state for as long as the checks need it.
  rig.server.hold("GET", "/api/v1/kiosk/management/shift/shop-1");
  // Started but not run to its end: runTask would wait for an answer that is still held. The waits
  // below run the event loop, which lets the request go out.
  auto load = cubit->getShift(u"shop-1"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server.heldCount() == 1; }, 5000));
  EXPECT_EQ(card->findChild<ThemedLabel*>(u"shiftInfoTitle"_s)->text(), u"Shift info"_s);
  const QString titles[] = {u"Employee"_s, u"Start shift"_s, u"Sold orders"_s,
                            u"Canceled & refunded orders"_s};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(card->row(r)->title(), titles[r]);
    EXPECT_TRUE(card->row(r)->loading());
    EXPECT_TRUE(card->row(r)->findChild<QWidget*>(u"skeleton"_s)->isVisible());
    EXPECT_FALSE(card->row(r)->findChild<QWidget*>(u"value"_s)->isVisible());
  }
  // The button works while loading.
  auto* history = card->findChild<QWidget*>(u"shiftHistoryButton"_s);
  QTest::mouseClick(history, Qt::LeftButton);
  // Depth 2 is the page's own route plus the sheet over it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 2000));
  auto* sheet = qobject_cast<BaseBottomSheet*>(navigator->top()->widget());
  ASSERT_TRUE(sheet);
  const auto labels = sheet->titleRow()->findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(labels.front()->text(), u"Shift history"_s);
  EXPECT_TRUE(sheet->findChild<QWidget*>(u"shiftHistoryContent"_s));

  rig.server.release("GET", "/api/v1/kiosk/management/shift/shop-1");
  // The answer arrives through the event loop after the release, so the values are read only once
  // the row has stopped loading. Row 1 is not read: its text depends on the zone and currency,
  // which this test does not set.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !card->row(0)->loading(); }, 5000));
  EXPECT_EQ(card->row(0)->value(), u"Lan Nguyen"_s);
  EXPECT_EQ(card->row(2)->value(), u"12"_s);
  EXPECT_EQ(card->row(3)->value(), u"3"_s);
  navigator->pop();
  // Deleted while the cubit is still alive. A deleted child leaves its Qt parent, so rig.window
  // will not delete it a second time.
  delete navigator;
}

}  // namespace
}  // namespace zelmora
