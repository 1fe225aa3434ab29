// The holders of the shift screen, of shift management and of the cash count over a fake
// interactor; the stock rows, the typed-money conversion and the request bodies.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/di/service_locator.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/utils_context.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/cash_count_cubit.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/bloc/shift_module.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace shift_holders_test {

using zelmora_test::runTask;
using Texts = std::vector<std::optional<QString>>;
using Rows = std::vector<IngredientStockToPrint>;

using shift_test::answered;
using shift_test::FakeShiftInteractor;
using shift_test::Outcome;

// Builds the failure of a server that did answer: the status and raw body travel inside the
// response, and the holders take the error key from that body. A body of
// {"error":"shift_has_ended"}, for example, reaches a callback as shift_has_ended. The method and
// path stay the same even where the test fails a load, because the cases vary only the status and
// the body.
HttpError httpFailure(int status, const char* body) {
  HttpRequest request;
  request.method = "PUT";
  request.path = u"/api/v1/kiosk/management/shift/withdrawal"_s;
  HttpResponse response;
  response.statusCode = status;
  response.body = QByteArray(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, u"Status %1"_s.arg(status), request, response);
}

// Builds the failure of a request that got no answer. No response is passed, so there is no body
// to take a key from, and a callback can only be given the error's own text.
HttpError transportFailure() {
  HttpRequest request;
  request.path = u"/api/v1/kiosk/management/shift/withdrawal"_s;
  return HttpError(HttpErrorKind::connectionError, u"Connection refused"_s, request);
}

// The name is derived from the id, so stock("a", ...) is called "Milk a"; the expected rows
// further down spell that name out and must change with it.
IngredientStock stock(const char* id, std::vector<StockDetail> details) {
  return {.ingredientId = QString::fromLatin1(id),
          .ingredientName = u"Milk "_s + QString::fromLatin1(id),
          .stockDetail = std::move(details)};
}

// Gives a shift whose stock log makes exactly one row: 3 kg at the start and 2.5 g now. The two
// units differ on purpose of the row checks, since a mix-up of start and current would show at
// once.
Shift shiftWithStock(int sold) {
  Shift s;
  s.soldOrders = sold;
  s.stockLog =
      StockLog{.startStock = std::vector{stock("a", {{.unitName = u"kg"_s, .amount = 3}})},
               .currentStock = std::vector{stock("a", {{.unitName = u"g"_s, .amount = 2.5}})}};
  return s;
}

// ---- stock rows -------------------------------------------------------------------------------

TEST(ShiftStockRowsTest, EachCurrentEntryJoinsItsStartEntry) {
  using Rows = std::vector<IngredientStockToPrint>;
  // One stock log and the rows it must give. The log is optional because a shift can come without
  // one, which must give no rows rather than a failure.
  struct Case {
    const char* name;
    std::optional<StockLog> log;
    Rows rows;
  };
  // The amounts are doubles, so 2.50 and 2.5 are the same value. The rows must show them without
  // trailing zeros: 2.50 as "2.5", 3.00 as "3" and 2.25 as "2.25".
  const StockDetail kg250{.unitName = u"kg"_s, .amount = 2.50};
  const StockDetail g3{.unitName = u"g"_s, .amount = 3.00};
  const StockDetail l225{.unitName = u"l"_s, .amount = 2.25};
  // Rows follow the current stock in its own order, and the start stock is only looked up by
  // ingredient. In the first case the start lists a then b, but the rows come out b then a, with b
  // going from 2.25 l to 3 g. A start entry that is not found gives no unit and "0", and an
  // ingredient found only in the start stock, like z, gives no row.
  const Case cases[] = {
      {"amounts as quantities",
       StockLog{.startStock = std::vector{stock("a", {kg250}), stock("b", {l225})},
                .currentStock = std::vector{stock("b", {g3}), stock("a", {l225})}},
       {{u"b"_s, u"Milk b"_s, u"l"_s, u"g"_s, u"2.25"_s, u"3"_s},
        {u"a"_s, u"Milk a"_s, u"kg"_s, u"l"_s, u"2.5"_s, u"2.25"_s}}},
      {"a missing start entry",
       StockLog{.startStock = std::vector<IngredientStock>{},
                .currentStock = std::vector{stock("a", {kg250})}},
       {{u"a"_s, u"Milk a"_s, std::nullopt, u"kg"_s, u"0"_s, u"2.5"_s}}},
      {"an empty detail list",
       StockLog{.currentStock = std::vector{stock("a", {})}},
       {{u"a"_s, u"Milk a"_s, std::nullopt, std::nullopt, u"0"_s, u"0"_s}}},
      {"no stock log", std::nullopt, {}},
      {"an empty current stock",
       StockLog{.startStock = std::vector{stock("a", {kg250})},
                .currentStock = std::vector<IngredientStock>{}},
       {}},
      {"an ingredient only in the start stock",
       StockLog{.startStock = std::vector{stock("a", {kg250}), stock("z", {g3})},
                .currentStock = std::vector{stock("a", {g3})}},
       {{u"a"_s, u"Milk a"_s, u"kg"_s, u"g"_s, u"2.5"_s, u"3"_s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shift s;
    s.stockLog = c.log;
    EXPECT_EQ(stockRowsOf(s), c.rows);
    // The report of shift management is another type than the shift, so the same log goes through
    // both to hold them to identical rows.
    ShiftModel m;
    m.stockLog = c.log;
    EXPECT_EQ(m.stockPrint(), c.rows);
  }
}

// ---- ShiftCubit -------------------------------------------------------------------------------

TEST(ShiftCubitTest, ALoadWithoutAShiftKeepsTheHeldOneAndAFailureKeepsEverything) {
  auto fake = std::make_shared<FakeShiftInteractor>();
  auto cubit = std::make_shared<ShiftCubit>(fake);
  EXPECT_EQ(cubit->state(), ShiftState{});
  // The status is empty until a load begins, which tells a holder that was never asked from one
  // that is loading or done.
  EXPECT_FALSE(cubit->state().status);

  // The first load finds none: success without a shift.
  EXPECT_FALSE(runTask(cubit->getShift(u"shop-1"_s)));
  // The returned bool says whether a shift arrived, not whether the request worked: here it is
  // false although the status is success.
  EXPECT_EQ(cubit->state().status, ShiftStatus::success);
  EXPECT_FALSE(cubit->state().shift);

  // The listener joins after the first load, so the indexes count from the second one: 0 and 1 are
  // its loading and success, 2 and 3 the loading and failure of the third. The size of 2 after one
  // load also shows that joining does not replay the current state.
  std::vector<ShiftState> seen;
  auto listening = cubit->listen([&](const ShiftState& s) { seen.push_back(s); });
  fake->shift = [] { return BaseResponse<Shift>{.data = shiftWithStock(12), .isSuccess = true}; };
  ASSERT_TRUE(runTask(cubit->getShift(u"shop-1"_s)));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, ShiftStatus::loading);
  EXPECT_EQ(cubit->state().shift->soldOrders, 12);
  // This must stop the test when it fails, because the next line reads the first row.
  ASSERT_EQ(cubit->stockPrint().size(), 1u);
  EXPECT_EQ(cubit->stockPrint()[0].currentAmount, u"2.5"_s);

  // A failure keeps the shift and its rows.
  fake->shift = []() -> BaseResponse<Shift> { throw httpFailure(500, R"({"error":"internal"})"); };
  // A failed load ends in a false result and a failure status; the exception does not leave
  // getShift.
  EXPECT_FALSE(runTask(cubit->getShift(u"shop-1"_s)));
  EXPECT_EQ(seen.at(2).status, ShiftStatus::loading);
  EXPECT_EQ(seen.at(2).shift->soldOrders, 12) << "loading keeps the shift";
  EXPECT_EQ(cubit->state().status, ShiftStatus::failure);
  EXPECT_EQ(cubit->state().shift->soldOrders, 12);
  EXPECT_EQ(cubit->stockPrint().size(), 1u);

  // A later load without a shift keeps the shift, but shows no rows of it.
  fake->shift = [] { return BaseResponse<Shift>{.isSuccess = true}; };
  EXPECT_FALSE(runTask(cubit->getShift(u"shop-1"_s)));
  EXPECT_EQ(cubit->state().status, ShiftStatus::success);
  EXPECT_EQ(cubit->state().shift->soldOrders, 12);
  // The kept shift still has its stock log, yet the rows are gone. Rows are therefore replaced by
  // each successful answer, even one without a shift, and are not worked out from the held shift
  // when asked for.
  EXPECT_TRUE(cubit->stockPrint().empty());

  // An empty shop id is still asked for.
  EXPECT_FALSE(runTask(cubit->getShift(QString())));
  // The fake records the call's name, a space and the shop id, so the trailing space stands for an
  // empty id.
  EXPECT_EQ(fake->events.back(), "getShift ");
}

TEST(ShiftCubitTest, AChosenUnitRewritesItsRowQuietlyUntilTheNextLoad) {
  auto fake = std::make_shared<FakeShiftInteractor>();
  auto cubit = std::make_shared<ShiftCubit>(fake);
  // The source puts one interface over either holder: loading flag, stock log, rows, listening and
  // row replacement. The end of this test reads a ShiftManagementCubit through the same function.
  const auto source = stockSourceOf(cubit);
  fake->shift = [] { return BaseResponse<Shift>{.data = shiftWithStock(3), .isSuccess = true}; };
  QObject view;
  std::vector<std::pair<bool, Rows>> seen;  // loading, and the rows each state shows
  // This callback is given no state and reads everything back through the source. The rows must
  // therefore be renewed before the state is published; in the other order the second entry would
  // pair a finished load with the old, empty rows.
  source->listen(&view, [&] { seen.emplace_back(source->loading(), source->stockPrint()); });
  ASSERT_TRUE(runTask(cubit->getShift(u"shop-1"_s)));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].first);
  EXPECT_FALSE(seen[1].first);
  EXPECT_EQ(seen[1].second, cubit->stockPrint()) << "listeners read the rows of their state";
  EXPECT_EQ(source->stockLog(), shiftWithStock(3).stockLog);

  // A copy of the row is changed, not the held one. The new unit and amount are set together,
  // since 2.5 g is 0.0025 kg, and the replacement stores the row as it is given.
  IngredientStockToPrint chosen = cubit->stockPrint()[0];
  chosen.currentUnitName = u"kg"_s;
  chosen.currentAmount = u"0.0025"_s;
  source->replaceStockPrintRow(0, chosen);
  source->replaceStockPrintRow(1, chosen);  // out of range: nothing
  // As listeners hear nothing of a replaced row, whoever replaces it has to refresh its own
  // display.
  EXPECT_EQ(seen.size(), 2u) << "no state is published";
  // With one row held, index 1 is just past the end; the size shows that the row was not appended
  // either.
  ASSERT_EQ(cubit->stockPrint().size(), 1u);
  EXPECT_EQ(cubit->stockPrint()[0], chosen);

  ASSERT_TRUE(runTask(cubit->getShift(u"shop-1"_s)));
  // The second load answers with the same shift, so the return from kg to g can only come from
  // building the rows anew.
  EXPECT_EQ(cubit->stockPrint()[0].currentUnitName, u"g"_s) << "a load drops the choice";

  // Shift management's holder is read the same way, from its report.
  auto management = std::make_shared<ShiftManagementCubit>(fake);
  // This holder loads through shiftV2 and gets a ShiftModel, so the fake needs an answer of its
  // own here; the one set for ShiftCubit does not serve it.
  fake->shiftV2 = [] {
    ShiftModel m;
    m.stockLog = shiftWithStock(1).stockLog;
    return BaseResponse<ShiftModel>{.data = m, .isSuccess = true};
  };
  runTask(management->getShift(u"shop-1"_s));
  const auto managed = stockSourceOf(management);
  EXPECT_FALSE(managed->loading());
  EXPECT_EQ(managed->stockLog(), shiftWithStock(1).stockLog);
  EXPECT_EQ(managed->stockPrint(), management->stockPrint());
}

// How an operation's outcome reaches its callback, for both cash operations of the shift screen
// and the manager withdrawal of shift management.
struct OutcomeCase {
  const char* name;
  Outcome outcome;
  // The text handed to the callback. An empty value means that the operation was accepted, so it
  // differs from an empty string.
  std::optional<QString> reported;
  // Whether a load of the shift must follow the callback; of these cases only the accepted one
  // asks for it.
  bool reloads;
  QString shown;  // what a sheet shows for the reported text
};

// The reported text is chosen in steps. A body that is a JSON object gives its error key, or the
// plain word "error" when it has none, even if it carries a message. Any other body, a missing
// answer or another exception gives the exception's own text. An answer that is not successful
// also gives "error", although its data is true.
std::vector<OutcomeCase> outcomeCases() {
  // Shown for every reported text that is not one of the two known shift keys, so raw keys such as
  // invalid_amount and exception texts do not reach the sheet.
  const QString generic = u"Something went wrong, please try again!"_s;
  // Kept in a variable because the case needs it twice, to throw and to spell out the expected
  // text. The lambda captures it by value, since the case outlives this function.
  const HttpError noAnswer = transportFailure();
  return {
      {"accepted", [] { return answered(true); }, std::nullopt, true, {}},
      {"not successful", [] { return answered(true, false); }, u"error"_s, false, generic},
      {"a shift-closed key",
       []() -> BaseResponse<bool> { throw httpFailure(400, R"({"error":"shift_has_ended"})"); },
       u"shift_has_ended"_s, false, u"Shift has ended!"_s},
      {"no open shift",
       []() -> BaseResponse<bool> { throw httpFailure(400, R"({"error":"shift_not_found"})"); },
       u"shift_not_found"_s, false, u"Shift not found!"_s},
      {"a message but no error key",
       []() -> BaseResponse<bool> { throw httpFailure(400, R"({"message":"Amount too high"})"); },
       u"error"_s, false, generic},
      {"an unknown key",
       []() -> BaseResponse<bool> { throw httpFailure(400, R"({"error":"invalid_amount"})"); },
       u"invalid_amount"_s, false, generic},
      {"a body that is no object",
       []() -> BaseResponse<bool> { throw httpFailure(502, "Bad gateway"); },
       httpFailure(502, "Bad gateway").toString(), false, generic},
      {"no answer", [noAnswer]() -> BaseResponse<bool> { throw noAnswer; }, noAnswer.toString(),
       false, generic},
      {"not an HTTP failure", []() -> BaseResponse<bool> { throw std::runtime_error("disk full"); },
       u"disk full"_s, false, generic},
  };
}

TEST(ShiftCubitTest, CashOperationsReportTheServersKeyAndReloadAfterTheCallback) {
  for (const char* operation : {"addWithdrawal", "addCashCount"}) {
    for (const OutcomeCase& c : outcomeCases()) {
      SCOPED_TRACE(std::string(operation) + ": " + c.name);
      // A fresh fake and holder for each run let the event list start empty, so it can be compared
      // whole below.
      auto fake = std::make_shared<FakeShiftInteractor>();
      fake->write = c.outcome;
      auto cubit = std::make_shared<ShiftCubit>(fake);
      Texts reported;
      // The callback notes itself in the same list in which the fake records its calls, so a
      // single comparison proves the order of write, callback and reload.
      const Completion callback = [&](std::optional<QString> text) {
        reported.push_back(text);
        fake->events.push_back("callback");
      };
      // The name is a plain char pointer; comparing it without the string_view would compare
      // addresses instead of text.
      if (std::string_view(operation) == "addWithdrawal")
        runTask(cubit->addWithdrawal(callback, {.shopId = u"shop-7"_s, .amount = 115}));
      else
        runTask(cubit->addCashCount(callback, {.shopId = u"shop-7"_s, .cashCount = 0}));
      // Comparing the whole list also demands exactly one call of the callback, on success as well
      // as on failure.
      EXPECT_EQ(reported, Texts{c.reported});
      std::vector<std::string> expected = {operation, "callback"};
      // Nothing was loaded before, so the shop to reload can only come from the request that was
      // just sent.
      if (c.reloads) expected.push_back("getShift shop-7");
      EXPECT_EQ(fake->events, expected) << "the callback comes before the reload";
      // An accepted operation has no text to look up, so the optional must be checked before it is
      // read.
      if (c.reported) EXPECT_EQ(shiftErrorMessage(*c.reported), c.shown);
    }
  }
}

TEST(ShiftTypesTest, ErrorKeysByNameAndTabNames) {
  // Names are matched exactly, case included: "Shift_has_ended" finds no type. The general word
  // "error" finds none either, which is why it ends up as the generic message.
  EXPECT_EQ(shiftErrorTypeByName(u"shift_not_found"_s), ShiftErrorType::shift_not_found);
  EXPECT_EQ(shiftErrorTypeByName(u"shift_has_ended"_s), ShiftErrorType::shift_has_ended);
  for (const QString& other : {u"Shift_has_ended"_s, u""_s, u"error"_s})
    EXPECT_FALSE(shiftErrorTypeByName(other)) << other.toStdString();
  EXPECT_EQ(msg(ShiftErrorType::shift_not_found), u"Shift not found!"_s);
  EXPECT_EQ(toName(ShiftItemType::item), u"Sold Items"_s);
  EXPECT_EQ(toName(ShiftItemType::topping), u"Sold Add-ons"_s);
  EXPECT_EQ(toName(SoldType::stock), u"Stock details"_s);
}

// ---- ShiftManagementCubit ---------------------------------------------------------------------

ShiftModel modelWithNetCash(double netCash) {
  ShiftModel m;
  m.netCash = netCash;
  // The report carries a stock log so that one load can be checked for its figures and its rows,
  // which do not share the same fate when a later answer has no data.
  m.stockLog = shiftWithStock(1).stockLog;
  return m;
}

TEST(ShiftManagementCubitTest, GettersAreZeroAndFalseUntilLoadedAndTheSettingIsNeverCleared) {
  auto fake = std::make_shared<FakeShiftInteractor>();
  auto cubit = std::make_shared<ShiftManagementCubit>(fake);
  // Both getters must be usable before a report or a setting is there, so they fall back to 0 and
  // false.
  EXPECT_EQ(cubit->netCash(), 0);
  EXPECT_FALSE(cubit->isActiveCashSafe());
  EXPECT_FALSE(cubit->state().status);

  // The data says true but the answer is not marked successful, so a holder that looked at the
  // data alone would switch the cash safe on here.
  fake->cashSafe = [] {
    return BaseResponse<CashSafeSetting>{.data = CashSafeSetting{true}, .isSuccess = false};
  };
  runTask(cubit->getCashSafeSetting());
  EXPECT_FALSE(cubit->isActiveCashSafe()) << "kept only from a successful answer";
  fake->cashSafe = [] {
    return BaseResponse<CashSafeSetting>{.data = CashSafeSetting{true}, .isSuccess = true};
  };
  runTask(cubit->getCashSafeSetting());
  EXPECT_TRUE(cubit->isActiveCashSafe());
  // Neither a request that fails nor a successful answer without data may turn a known setting
  // back to false.
  fake->cashSafe = []() -> BaseResponse<CashSafeSetting> { throw transportFailure(); };
  runTask(cubit->getCashSafeSetting());
  fake->cashSafe = [] { return BaseResponse<CashSafeSetting>{.isSuccess = true}; };
  runTask(cubit->getCashSafeSetting());
  EXPECT_TRUE(cubit->isActiveCashSafe()) << "never cleared";
  EXPECT_FALSE(cubit->state().status) << "the setting leaves the status alone";

  fake->shiftV2 = [] {
    return BaseResponse<ShiftModel>{.data = modelWithNetCash(8624), .isSuccess = true};
  };
  runTask(cubit->getShift(u"shop-sf"_s));
  EXPECT_EQ(cubit->state().status, ShiftMgmStatus::success);
  EXPECT_EQ(cubit->netCash(), 8624);
  EXPECT_EQ(cubit->state().shopId, u"shop-sf"_s);
  EXPECT_EQ(cubit->stockPrint().size(), 1u);

  // No data: the report stays, its rows go.
  fake->shiftV2 = [] { return BaseResponse<ShiftModel>{.isSuccess = true}; };
  runTask(cubit->getShift(u"shop-sf"_s));
  EXPECT_EQ(cubit->netCash(), 8624);
  // The figures come from the kept report, but the rows follow the latest successful answer, as in
  // ShiftCubit.
  EXPECT_TRUE(cubit->stockPrint().empty());

  fake->shiftV2 = []() -> BaseResponse<ShiftModel> {
    throw httpFailure(500, R"({"error":"internal"})");
  };
  runTask(cubit->getShift(u"shop-other"_s));
  EXPECT_EQ(cubit->state().status, ShiftMgmStatus::failure);
  EXPECT_EQ(cubit->netCash(), 8624);
  EXPECT_EQ(cubit->state().shopId, u"shop-sf"_s) << "only a successful load names the shop";
}

TEST(ShiftManagementCubitTest, ACashSafeMoveSucceedsOnlyOnTrueAndReloadsOnlyAKnownShop) {
  auto fake = std::make_shared<FakeShiftInteractor>();
  auto cubit = std::make_shared<ShiftManagementCubit>(fake);
  Texts reported;
  const Completion callback = [&](std::optional<QString> text) {
    reported.push_back(text);
    fake->events.push_back("callback");
  };

  // Before any load: success, no reload.
  runTask(cubit->addCashSafe(u"user-manager"_s, callback, u"Drawer Balance"_s,
                             CashSafeTransactionType::deposits, 8500));
  EXPECT_EQ(reported, Texts{std::nullopt});
  // addCashSafe is not given a shop id; it can only reload the shop that the last successful load
  // left in the state. Nothing has been loaded yet, so no getShiftV2 follows the callback.
  EXPECT_EQ(fake->events, (std::vector<std::string>{"addCashSafe", "callback"}));
  ASSERT_TRUE(fake->lastCashSafe);
  EXPECT_EQ(fake->lastCashSafe->actionType, CashSafeType::cash_count) << "the default";
  EXPECT_EQ(fake->lastCashSafe->amount, 8500);
  EXPECT_EQ(fake->lastCashSafe->approvedById, u"user-manager"_s);

  // A cash safe move is judged by the data alone. True counts as accepted even when the answer is
  // not marked successful, while the cash operations of ShiftCubit report "error" for that same
  // answer.
  struct Case {
    const char* name;
    Outcome outcome;
    std::optional<QString> reported;
  } cases[] = {
      {"data false", [] { return answered(false); }, u"error"_s},
      {"no data", [] { return answered(std::nullopt); }, u"error"_s},
      {"true without success", [] { return answered(true, false); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake->write = c.outcome;
    // The list is shared by all cases, so it is emptied before each one; otherwise the texts of
    // earlier moves would pile up.
    reported.clear();
    runTask(cubit->addCashSafe(u"m"_s, callback, u"r"_s, CashSafeTransactionType::withdraws, 1,
                               CashSafeType::manager_withdraw));
    EXPECT_EQ(reported, Texts{c.reported});
  }

  // An empty shop id loaded once is the one reloaded.
  runTask(cubit->getShift(QString()));
  // An empty id still counts as a known shop. What decides on the reload is whether a load has set
  // the id, not whether the id has any text.
  EXPECT_EQ(cubit->state().shopId, QString());
  fake->write = [] { return answered(true); };
  // Drops the calls of the cases above, so that the comparison sees this move alone.
  fake->events.clear();
  runTask(cubit->addCashSafe(u"m"_s, callback, u"r"_s, CashSafeTransactionType::deposits, 1));
  EXPECT_EQ(fake->events, (std::vector<std::string>{"addCashSafe", "callback", "getShiftV2 "}));
}

TEST(ShiftManagementCubitTest, EachOperationReportsItsOwnFormOfTheServersAnswer) {
  // Turns a body into an outcome that refuses with status 400. Only the pointer is captured, which
  // works because the bodies are string literals and live as long as the program.
  const auto refused = [](const char* body) -> Outcome {
    return [body]() -> BaseResponse<bool> { throw httpFailure(400, body); };
  };
  struct Case {
    const char* name;
    Outcome outcome;
    // An empty list means that the callback is not called at all, which is different from a call
    // without a text. The text is the message, then the key, then "error"; if it names a closed
    // shift, nothing is reported. With key x and message not_in_shift these two operations stay
    // silent.
    Texts countAndSafe;  // addCashCount and addCashSafe: the message first
    // The withdrawal ignores the message and reports the key, or "error" without one. It does not
    // hold back the closed-shift keys, so shift_has_ended arrives here while the other two
    // operations say nothing.
    Texts withdrawal;    // addManagerWithdrawal: the key
  } cases[] = {
      {"message and key",
       refused(R"({"error":"approval_required","message":"Approval needed"})"),
       {u"Approval needed"_s},
       {u"approval_required"_s}},
      {"only a key",
       refused(R"({"error":"user_not_manager"})"),
       {u"user_not_manager"_s},
       {u"user_not_manager"_s}},
      {"neither", refused(R"({"code":400})"), {u"error"_s}, {u"error"_s}},
      {"a shift-closed key", refused(R"({"error":"shift_has_ended"})"), {}, {u"shift_has_ended"_s}},
      {"a shift-closed message",
       refused(R"({"error":"x","message":"not_in_shift"})"),
       {},
       {u"x"_s}},
      {"not an HTTP failure",
       []() -> BaseResponse<bool> { throw std::runtime_error("boom"); },
       {u"boom"_s},
       {u"boom"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_shared<FakeShiftInteractor>();
    fake->write = c.outcome;
    auto cubit = std::make_shared<ShiftManagementCubit>(fake);
    Texts count, safe, withdrawal;
    runTask(cubit->addCashCount([&](auto t) { count.push_back(t); },
                                {.shopId = u"shop-sf"_s, .cashCount = 8500}));
    runTask(cubit->addCashSafe(
        u"m"_s, [&](auto t) { safe.push_back(t); }, u"r"_s, CashSafeTransactionType::deposits,
        8500));
    runTask(cubit->addManagerWithdrawal(
        [&](auto t) { withdrawal.push_back(t); },
        {.shopId = u"shop-sf"_s, .amount = 2000, .type = WithdrawalType::managerWithdrawal}));
    EXPECT_EQ(count, c.countAndSafe);
    EXPECT_EQ(safe, c.countAndSafe);
    EXPECT_EQ(withdrawal, c.withdrawal);
    // The count and the withdrawal name shop-sf in their requests, so a reload after a refusal
    // would show up under this very event.
    EXPECT_EQ(std::count(fake->events.begin(), fake->events.end(), "getShiftV2 shop-sf"), 0);
  }
}

TEST(CashSafeReasonTest, TheOtherReasonSendsWhatWasTyped) {
  // The typed text counts only for the other reason; the fixed reasons drop the "x" and send their
  // own wording.
  EXPECT_EQ(cashSafeReasonText(CashSafeReasonType::drawer_balance, u"x"_s), u"Drawer Balance"_s);
  EXPECT_EQ(cashSafeReasonText(CashSafeReasonType::tip_payout, u"x"_s), u"Tip Payout"_s);
  EXPECT_EQ(cashSafeReasonText(CashSafeReasonType::other, u"Bank run"_s), u"Bank run"_s);
  // The label is what the choice is called, while the text sent for it is what was typed.
  EXPECT_EQ(cashSafeReasonLabel(CashSafeReasonType::other), u"Other"_s);
}

// ---- CashCountCubit ---------------------------------------------------------------------------

std::int64_t countOf(const CashCountState& s, DenominationType type) {
  for (const auto& c : s.counts)
    if (c.type == type) return c.count;
  // A type that the grid does not hold gives -1, so it cannot be taken for a cell with a count of
  // 0.
  return -1;
}

TEST(CashCountCubitTest, CountsAddUpAndATypedTotalReplacesThem) {
  using D = DenominationType;
  CashCountCubit cubit(Currency::usd);
  // A value goes to whichever denomination has the focus, so the focus has to be set first.
  const auto count = [&](D type, double value) {
    cubit.focusDenomination(type);
    cubit.updateDenominationValue(value);
  };
  EXPECT_EQ(cubit.state().cashTotal(), 0);
  count(D::twentyDollar, 3);
  count(D::fiveDollar, 1);
  count(D::quarter, 7);
  // 3 x 2000 for the twenties, 1 x 500 for the five and 7 x 25 for the quarters make 6675 cents.
  EXPECT_EQ(cubit.state().cashTotal(), 6675);

  CashCountCubit ones(Currency::usd);
  ones.focusDenomination(D::oneDollar);
  ones.updateDenominationValue(3);
  ones.focusDenomination(D::quarter);
  ones.updateDenominationValue(2);
  // 3 x 100 and 2 x 25 make 350 cents.
  EXPECT_EQ(ones.state().cashTotal(), 350);

  // A typed total: every count back to 0, the focus kept.
  cubit.updateTotal(12345);
  EXPECT_EQ(cubit.state().cashTotal(), 12345);
  // The counts must go, or the next typed count would bring the old notes back into the sum.
  for (const auto& c : cubit.state().counts) EXPECT_EQ(c.count, 0);
  EXPECT_EQ(cubit.state().focusedDenomination, D::quarter);

  // A count typed after it drops the typed total, truncated toward zero.
  count(D::tenDollar, 4.9);
  // The value 4.9 is kept as 4 notes, worth 4 x 1000 = 4000 cents. The typed 12345 goes back to 0
  // at the same time, as the total and the counts are never added together.
  EXPECT_EQ(countOf(cubit.state(), D::tenDollar), 4);
  EXPECT_EQ(cubit.state().total, 0);
  EXPECT_EQ(cubit.state().cashTotal(), 4000);

  // Without a focus nothing changes; the count stays when the focus goes.
  cubit.removeFocusedDenomination();
  EXPECT_FALSE(cubit.state().focusedDenomination);
  // The whole state is copied, so the comparison after the ignored value covers the counts, the
  // total and the focus at once.
  const CashCountState before = cubit.state();
  cubit.updateDenominationValue(9);
  EXPECT_EQ(cubit.state(), before);

  // `none` and another currency's notes are never focused.
  cubit.focusDenomination(D::none);
  cubit.focusDenomination(D::fiftyThousandDong);
  // The focus was removed just above, so it can only still be empty if both calls were ignored.
  EXPECT_FALSE(cubit.state().focusedDenomination);
}

TEST(CashCountCubitTest, TheGridFollowsTheShopCurrency) {
  using D = DenominationType;
  struct Cell {
    D type;
    double cents;
    QString label;
  };
  // Reads the cells in the order in which the state holds them, since that order is part of what
  // is checked.
  const auto cellsOf = [](Currency currency) {
    std::vector<Cell> cells;
    const CashCountCubit cubit(currency);
    for (const auto& c : cubit.state().counts)
      cells.push_back({c.type, denominationCents(c.type), denominationLabel(c.type)});
    return cells;
  };
  const auto expect = [](const std::vector<Cell>& got, const std::vector<Cell>& want) {
    // A wrong size leaves only this helper, before the loop could read past the end; the test then
    // goes on with the next currency.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].type, want[i].type);
      EXPECT_EQ(got[i].cents, want[i].cents);
      EXPECT_EQ(got[i].label, want[i].label);
    }
  };
  // Bills and coins take turns. There are seven bills but four coins, so two cells of type none,
  // worth 0 and without a label, keep the turns going after the $20 and the $50 bill. The $100
  // bill closes the list alone, which makes 13 cells.
  expect(cellsOf(Currency::usd), {{D::oneDollar, 100, u"$1 Bill(s)"_s},
                                  {D::penny, 1, u"Pennies"_s},
                                  {D::twoDollar, 200, u"$2 Bill(s)"_s},
                                  {D::nickel, 5, u"Nickels"_s},
                                  {D::fiveDollar, 500, u"$5 Bill(s)"_s},
                                  {D::dime, 10, u"Dimes"_s},
                                  {D::tenDollar, 1000, u"$10 Bill(s)"_s},
                                  {D::quarter, 25, u"Quarters"_s},
                                  {D::twentyDollar, 2000, u"$20 Bill(s)"_s},
                                  {D::none, 0, u""_s},
                                  {D::fiftyDollar, 5000, u"$50 Bill(s)"_s},
                                  {D::none, 0, u""_s},
                                  {D::hundredDollar, 10000, u"$100 Bill(s)"_s}});
  // The sign is set off by a no-break space, so an ordinary space in a label would fail the
  // comparison.
  const QString d = u"\u00A0đ"_s;
  // Dong amounts are held in hundredths too, like dollars: the 1.000 đ note is worth 1000 x 100 =
  // 100000.
  expect(cellsOf(Currency::vnd), {{D::oneThousandDong, 100000, u"1.000"_s + d},
                                  {D::twoThousandDong, 200000, u"2.000"_s + d},
                                  {D::fiveThousandDong, 500000, u"5.000"_s + d},
                                  {D::tenThousandDong, 1000000, u"10.000"_s + d},
                                  {D::twentyThousandDong, 2000000, u"20.000"_s + d},
                                  {D::fiftyThousandDong, 5000000, u"50.000"_s + d},
                                  {D::hundredThousandDong, 10000000, u"100.000"_s + d},
                                  {D::twoHundredThousandDong, 20000000, u"200.000"_s + d},
                                  {D::fiveHundredThousandDong, 50000000, u"500.000"_s + d}});

  // Three 1.000 đ notes are 3.000 đ, not 3 đ; dollar cells do not exist here.
  CashCountCubit dong(Currency::vnd);
  dong.focusDenomination(D::oneDollar);
  EXPECT_FALSE(dong.state().focusedDenomination);
  dong.focusDenomination(D::oneThousandDong);
  dong.updateDenominationValue(3);
  // 3 x 100000 is 300000, which stands for 3.000 đ.
  EXPECT_EQ(dong.state().cashTotal(), 300000);
}

// ---- typed money and the request bodies -------------------------------------------------------

TEST(ShiftMoneyTest, TypedUnitsBecomeWholeCents) {
  // The conversion has to round: 1.15 x 100 in doubles falls just short of 115, and cutting it off
  // would give 114. What a dot means depends on the currency. In dollars it starts the cents, so
  // "1,234.56" is 123456; in dong it only groups digits, so "50.000" is fifty thousand dong, or
  // 5000000. Text without digits gives 0.
  struct Case {
    const char* text;
    Currency currency;
    double cents;
  } cases[] = {
      {"1.15", Currency::usd, 115},
      {"19.99", Currency::usd, 1999},
      {"0.75", Currency::usd, 75},
      {"123.45", Currency::usd, 12345},
      {"1,234.56", Currency::usd, 123456},
      {"$12.", Currency::usd, 1200},
      {"50.000", Currency::vnd, 5000000},
      {"1.250.000 đ", Currency::vnd, 125000000},
      {"", Currency::usd, 0},
      {"abc", Currency::usd, 0},
      {"0", Currency::usd, 0},
      {"", Currency::vnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The đ in one of the cases takes more than one byte, so the text has to be read as UTF-8.
    EXPECT_EQ(typedMoneyCents(QString::fromUtf8(c.text), c.currency), c.cents);
  }
}

TEST(ShiftMoneyTest, EachBodyNamesTheShopTheUserWorksInWithCents) {
  // The cashier's home shop is another one than the shop he signed in to.
  UserState user;
  user.user = UserInfo{};
  user.user->shopId = u"shop-home"_s;
  user.currentShop = Shop{};
  user.currentShop->shopId = u"shop-sf"_s;

  // The typed "1.15" must arrive as 115 cents. A pay-out names neither a type nor an approver, and
  // both stay empty instead of getting a default.
  const ShiftAddWithdrawalRequest payOut = payOutRequest(user, u"Ice"_s, u"1.15"_s, Currency::usd);
  EXPECT_EQ(payOut, (ShiftAddWithdrawalRequest{.shopId = u"shop-sf"_s,
                                               .reason = u"Ice"_s,
                                               .amount = 115,
                                               .type = std::nullopt,
                                               .approvedById = std::nullopt}));
  // The quick count sends its reason inside the over-and-short part and leaves that part's amount
  // empty; the count page below sends no such part.
  EXPECT_EQ(quickCashCountRequest(user, u"19.99"_s, u"Change"_s, Currency::usd),
            (ShiftAddCashCountRequest{.shopId = u"shop-sf"_s,
                                      .cashCount = 1999,
                                      .cashOverAndShort = CashOverAndShortRequest{
                                          .reason = u"Change"_s, .amount = std::nullopt}}));
  // This request takes its amount from the state of the count, not from a text, so the typed
  // "85.00" is first converted to 8500 and set as the total.
  CashCountCubit count(Currency::usd);
  count.updateTotal(typedMoneyCents(u"85.00"_s, Currency::usd));
  EXPECT_EQ(cashCountPageRequest(user, count.state()),
            (ShiftAddCashCountRequest{.shopId = u"shop-sf"_s, .cashCount = 8500}));
  // The same builder path in dong: "50.000" becomes 5000000, and unlike the pay-out the request
  // carries the chosen type and the approver.
  EXPECT_EQ(managerWithdrawalRequest(user, u"Bank"_s, u"50.000"_s, WithdrawalType::purchasePayout,
                                     u"user-manager"_s, Currency::vnd),
            (ShiftAddWithdrawalRequest{.shopId = u"shop-sf"_s,
                                       .reason = u"Bank"_s,
                                       .amount = 5000000,
                                       .type = WithdrawalType::purchasePayout,
                                       .approvedById = u"user-manager"_s}));
  // Without a chosen shop the body names none, as the screens' other calls do.
  EXPECT_EQ(payOutRequest(UserState{}, u"Ice"_s, u"1"_s, Currency::usd).shopId, QString());
}

// ---- registration -----------------------------------------------------------------------------

TEST(ShiftHoldersLocatorTest, EachLookupGetsAFreshHolderAndTheCountTakesTheShopCurrency) {
  ServiceLocator locator;
  // The repositories are built on null dependencies, which is enough because this test only
  // creates holders and runs no load or write through them.
  locator.registerSingleton<ShiftRepository>(std::make_shared<ShiftRepositoryImpl>(nullptr));
  locator.registerSingleton<PaymentRepository>(
      std::make_shared<PaymentRepositoryImpl>(nullptr, nullptr));
  provideShiftHolders(locator);
  // Two lookups must give two objects, so that one screen does not start with the state of
  // another. Both pointers are alive during the comparison, so an address cannot have been reused.
  EXPECT_NE(locator.get<ShiftCubit>(), locator.get<ShiftCubit>());
  const auto management = locator.get<ShiftManagementCubit>();
  ASSERT_TRUE(management);
  EXPECT_NE(management, locator.get<ShiftManagementCubit>());
  EXPECT_EQ(management->state(), ShiftManagementState{});
  // No SettingCubit is registered at this point; the lookup must still work and fall back to
  // dollars.
  EXPECT_EQ(locator.get<CashCountCubit>()->currency(), Currency::usd) << "no setting yet";

  SettingState dong;
  dong.currency = Currency::vnd;
  // The setting is registered after provideShiftHolders and after a first count was made, yet the
  // next count is in dong. The currency is therefore read at each lookup, not once at
  // registration.
  locator.registerSingleton<SettingCubit>(std::make_shared<SettingCubit>(SettingCubitDeps{}, dong));
  const auto count = locator.get<CashCountCubit>();
  EXPECT_NE(count, locator.get<CashCountCubit>());
  EXPECT_EQ(count->currency(), Currency::vnd);
  // The currency must also have shaped the grid, whose first cell is now the 1.000 đ note instead
  // of the $1 bill.
  EXPECT_EQ(count->state().counts.front().type, DenominationType::oneThousandDong);
}

}  // namespace shift_holders_test
}  // namespace zelmora
