// The close-batch sheet's holder with its split and caps, the batch close request of both shift
// holders, and the two history holders, over a recording interactor.

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <stdexcept>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/bloc/shift_module.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Drives the shift blocs and cubits against a fake interactor whose answers a test swaps between
// steps, then checks the resulting state, the emitted states or the log of calls. The fake answers
// without suspending unless a gate is queued, so state can be read straight after an event is
// added. A queued gate holds one call back while a newer one overtakes it, which is how late
// answers are staged. Tests that depend on the day or hour pin the clock, and those about local
// days pin the time zone too. The printer here sits beside TypedTip because GoogleTest finds
// PrintTo by argument-dependent lookup.
void PrintTo(const TypedTip& tip, std::ostream* os) {
  *os << tip.cents << " cents, shown "
      << (tip.shownText ? tip.shownText->toStdString() : "as typed");
}

namespace shift_batch_history_test {

using zelmora_test::CoroGate;
using zelmora_test::runTask;
using zelmora_test::start;
using Tips = std::vector<std::optional<double>>;
using Texts = std::vector<std::optional<QString>>;

// Records every call and answers from the fields; a call takes the next gate of its kind, when
// one is queued, and waits on it before answering.
class RecordingShiftInteractor final : public ShiftInteractor {
 public:
  // Entries are a short word plus the arguments, written before a gate is waited on, so a call
  // that is still held back is already listed. Tests clear the log between steps to look at one
  // step alone.
  std::vector<std::string> calls;
  std::function<BaseResponse<CloseBatchData>()> closeBatchData = [] {
    return BaseResponse<CloseBatchData>{};
  };
  std::function<BaseResponse<bool>()> closeAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };
  // Keeps the whole request, because calls only notes that a batch close happened; the JSON checks
  // read from here.
  std::vector<BatchCloseRequest> closes;
  // The answer functions receive the requested date or id, so a test can make each answer
  // recognisable by what was asked.
  std::function<BaseListResponse<Shift>(const DateTime&)> dayShifts = [](const DateTime&) {
    return BaseListResponse<Shift>{};
  };
  std::function<BaseListResponse<ShiftClockInOutHistory>(const DateTime&)> records =
      [](const DateTime&) { return BaseListResponse<ShiftClockInOutHistory>{}; };
  // Echoes the requested id as a successful report, so a state's summary shows which record it was
  // fetched for.
  std::function<BaseResponse<ShiftClockInOutDetail>(const QString&)> detail =
      [](const QString& id) {
        return BaseResponse<ShiftClockInOutDetail>{.data = ShiftClockInOutDetail{.id = id},
                                                   .isSuccess = true};
      };
  // One queue per kind of call, so holding back a list does not also hold back the report that
  // follows it.
  std::deque<std::shared_ptr<CoroGate>> dayGates, listGates, detailGates;

  QCoro::Task<BaseResponse<Shift>> getShift(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<ShiftModel>> getShiftV2(QString) override { co_return {}; }
  // The date is taken by value so that it lives in the coroutine frame and is still valid after
  // the wait on the gate.
  QCoro::Task<BaseListResponse<Shift>> getHistoryShift(DateTime date) override {
    calls.push_back("day " + date.toUtc().toIso8601String());
    auto gate = next(dayGates);
    if (gate) co_await gate->wait();
    // The answer function runs after the gate opens, not when the call was made, so a held call
    // answers with whatever is installed by then. Tests that hold a call therefore install
    // functions that decide by date or id.
    co_return dayShifts(date);
  }
  QCoro::Task<BaseResponse<CloseBatchData>> getCloseBatchData(
      std::optional<QString> terminal) override {
    calls.push_back("closeBatchData " + terminal.value_or(u"<none>"_s).toStdString());
    co_return closeBatchData();
  }
  QCoro::Task<BaseResponse<CashSafeSetting>> getCashSafeSetting() override { co_return {}; }
  QCoro::Task<BaseResponse<ShiftClockInOutDetail>> getClockInOutDetail(QString id) override {
    calls.push_back("detail " + id.toStdString());
    auto gate = next(detailGates);
    if (gate) co_await gate->wait();
    co_return detail(id);
  }
  QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> getClockInOutHistory(
      DateTime startDate, DateTime endDate) override {
    // Both bounds are logged in UTC, so the expected strings show the exact instants whichever
    // zone the dates were built in.
    calls.push_back("list " + startDate.toUtc().toIso8601String() + " " +
                    endDate.toUtc().toIso8601String());
    auto gate = next(listGates);
    if (gate) co_await gate->wait();
    co_return records(startDate);
  }
  QCoro::Task<BaseResponse<bool>> addWithdrawal(ShiftAddWithdrawalRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> addManagerWithdrawal(ShiftAddWithdrawalRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> addCashCount(ShiftAddCashCountRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> addCashSafe(CashSafeRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest request) override {
    calls.push_back("batchClose");
    closes.push_back(request);
    co_return closeAnswer();
  }

 private:
  // Removes the gate before the caller waits on it, so one queued gate holds exactly one call: the
  // next call of that kind finds the queue empty, gets nullptr and answers at once.
  static std::shared_ptr<CoroGate> next(std::deque<std::shared_ptr<CoroGate>>& gates) {
    if (gates.empty()) return nullptr;
    auto gate = gates.front();
    gates.pop_front();
    return gate;
  }
};

// The id doubles as the last name, so employees differ in more than one field when whole states
// are compared. Leaving out the tip gives an employee with no amount at all, which is not the same
// as a tip of 0.
ShiftEmployee employee(const char* id, std::optional<double> tip = std::nullopt) {
  return {.id = QString::fromLatin1(id),
          .firstname = u"Staff"_s,
          .lastname = QString::fromLatin1(id),
          .tipAmount = tip};
}

// Keeps the order of the employees and leaves a missing tip as nullopt, so the expected lists can
// tell "no amount" from 0.
Tips tipsOf(const std::vector<ShiftEmployee>& employees) {
  Tips tips;
  for (const auto& e : employees) tips.push_back(e.tipAmount);
  return tips;
}

// Takes the first n ids of the table, so n must be at most 9. No tip is set, which means an amount
// seen later came from the split.
std::vector<ShiftEmployee> staff(int n) {
  static const char* ids[] = {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"};
  std::vector<ShiftEmployee> out;
  for (int i = 0; i < n; ++i) out.push_back(employee(ids[i]));
  return out;
}

// ---- equal split --------------------------------------------------------------------------------

TEST(CloseBatchSplitTest, SharesAddUpToTheTotalAndAreNeverNegative) {
  struct Case {
    const char* name;
    double total;
    std::vector<ShiftEmployee> employees;
    Tips tips;
  };
  // A mix of typed and missing tips, so that the cases with no positive total can show that each
  // entry is left exactly as it was, including the missing one.
  const std::vector<ShiftEmployee> typed{employee("a", 7), employee("b"), employee("c", 3)};
  // The shares are whole cents. 50 over 4 is 12.5 each: three shares of 13 make 39 and the last
  // takes the remaining 11. With 6 over 8 each share would be 0.75; seven shares of 1 would leave
  // -1 for the last, so the expected result puts 0 in the first two places and 1 in the other six.
  const Case cases[] = {
      {"1000 over 3", 1000, staff(3), {333, 333, 334}},
      {"1001 over 2: the half goes up", 1001, staff(2), {501, 500}},
      {"50 over 4: the last takes less", 50, staff(4), {13, 13, 13, 11}},
      {"6 over 8: no negative last share", 6, staff(8), {0, 0, 1, 1, 1, 1, 1, 1}},
      {"5 over 8", 5, staff(8), {0, 0, 0, 1, 1, 1, 1, 1}},
      {"one employee takes it all", 999, staff(1), {999}},
      {"a total of 0 leaves the tips", 0, typed, {7, std::nullopt, 3}},
      {"a negative total leaves the tips", -40, typed, {7, std::nullopt, 3}},
      {"no employees", 1000, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto split = equallySplitTip(c.employees, c.total);
    EXPECT_EQ(tipsOf(split), c.tips);
    // Stops here on a size mismatch, as the loop below indexes both lists with the same counter.
    ASSERT_EQ(split.size(), c.employees.size());
    for (std::size_t i = 0; i < split.size(); ++i)
      EXPECT_EQ(split[i].id, c.employees[i].id) << "order and names kept";
    // Only a positive total gives every employee an amount. In the other cases a tip may be
    // missing, so reading it through the pointer operator would be invalid.
    if (c.total > 0 && !split.empty()) {
      double sum = 0;
      for (const auto& e : split) {
        EXPECT_GE(*e.tipAmount, 0);
        sum += *e.tipAmount;
      }
      // Exact comparison of doubles holds here because the shares are small whole numbers, which a
      // double adds without rounding.
      EXPECT_EQ(sum, c.total);
    }
  }
}

// ---- the close-batch sheet's holder -------------------------------------------------------------

class CloseBatchBlocTest : public testing::Test {
 protected:
  // Returns a holder that has already loaded the given tips, so the total has been split unless it
  // is 0 or less. It replaces the fake's answer for later loads as well, but holders returned
  // earlier keep the state they have.
  std::shared_ptr<CloseBatchBloc> loaded(double tipTotal, std::vector<ShiftEmployee> employees) {
    // Captures by value because the function stays in the fake after this helper and its
    // parameters are gone.
    fake->closeBatchData = [=] {
      return BaseResponse<CloseBatchData>{.data = CloseBatchData{.transactionTotalAmount = 12345,
                                                                 .tipTotal = tipTotal,
                                                                 .employees = employees},
                                          .isSuccess = true};
    };
    auto bloc = std::make_shared<CloseBatchBloc>(store.data, fake);
    bloc->add(GetCloseBatchDataEvent{});
    // The fake answers without a gate, so the load is finished when add returns. Callers rely on
    // this and send their events straight away.
    EXPECT_EQ(bloc->state().status, CloseBatchStatus::success);
    return bloc;
  }

  zelmora_test::TempDataManager store;
  std::shared_ptr<RecordingShiftInteractor> fake = std::make_shared<RecordingShiftInteractor>();
  ScopedFixedClock clock;
};

// Walks one holder through a full load, a load with missing values and two kinds of failure. The
// order matters: each step starts from a state that the next load has to replace.
TEST_F(CloseBatchBlocTest, ALoadTakesTheStoredTerminalAndSplitsTheTipsAndAFailureStartsAfresh) {
  clock->set(DateTime::utc(2026, 3, 2, 8, 30).microsecondsSinceEpoch());
  store.data->preferences().saveTerminal(u"SIM-0001"_s);
  std::vector<CloseBatchState> seen;
  auto bloc = std::make_shared<CloseBatchBloc>(store.data, fake);
  auto listening = bloc->listen([&](const CloseBatchState& s) { seen.push_back(s); });
  fake->closeBatchData = [] {
    return BaseResponse<CloseBatchData>{.data = CloseBatchData{.transactionTotalAmount = 52000,
                                                               .tipTotal = 1000,
                                                               .employees = staff(3)},
                                        .isSuccess = true};
  };
  bloc->add(GetCloseBatchDataEvent{});
  // Compares every field of the state at once. The time is the pinned clock's, the terminal comes
  // from the preferences, and 1000 over three employees becomes 333, 333 and 334.
  const CloseBatchState success{
      .status = CloseBatchStatus::success,
      .timeCloseBatch = DateTime::utc(2026, 3, 2, 8, 30),
      .transactionTotalAmount = 52000,
      .tipTotal = 1000,
      .tipDistribution = false,
      .employees = {employee("e1", 333), employee("e2", 333), employee("e3", 334)},
      .deviceSerialNumber = u"SIM-0001"_s};
  ASSERT_EQ(seen.size(), 2u);
  // The loading state carries nothing but its status.
  EXPECT_EQ(seen[0], CloseBatchState{.status = CloseBatchStatus::loading});
  EXPECT_EQ(seen[1], success);
  EXPECT_TRUE(bloc->state().timeCloseBatch->isUtc());
  EXPECT_EQ(fake->calls, std::vector<std::string>{"closeBatchData SIM-0001"});

  // Missing totals count 0 and a missing tip total splits nothing.
  bloc->add(UpdateTipDistributeEvent{});
  store.data->preferences().removeTerminal();
  fake->closeBatchData = [] {
    return BaseResponse<CloseBatchData>{.data = CloseBatchData{.employees = staff(2)},
                                        .isSuccess = true};
  };
  bloc->add(GetCloseBatchDataEvent{});
  EXPECT_EQ(fake->calls.back(), "closeBatchData <none>");
  EXPECT_EQ(bloc->state().transactionTotalAmount, 0);
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{std::nullopt, std::nullopt}));
  EXPECT_FALSE(bloc->state().tipDistribution) << "each load starts undistributed";
  EXPECT_EQ(bloc->state().deviceSerialNumber, std::nullopt);

  // No data, or an error, leaves nothing of the loaded state.
  const std::function<BaseResponse<CloseBatchData>()> failures[] = {
      [] { return BaseResponse<CloseBatchData>{.isSuccess = true}; },
      []() -> BaseResponse<CloseBatchData> { throw std::runtime_error("offline"); }};
  for (const auto& failure : failures) {
    fake->closeBatchData = failure;
    bloc->add(GetCloseBatchDataEvent{});
    EXPECT_EQ(bloc->state(), CloseBatchState{.status = CloseBatchStatus::failure});
    const DistributionData result = bloc->getDistributionsData();
    EXPECT_EQ(result, DistributionData{}) << "no time, no terminal, no shares";
  }
}

// The cap for one employee is the tip total minus what the others hold; the employee's own present
// tip is not counted. The steps build on each other, so changing one amount shifts the numbers
// expected after it.
TEST_F(CloseBatchBlocTest, TypedTipsAreCappedAtWhatTheOthersLeave) {
  auto bloc = loaded(1000, {employee("a"), employee("b")});
  bloc->add(UpdateTipDistributeEvent{});
  ASSERT_TRUE(bloc->state().tipDistribution);
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{500, 500})) << "split on load";

  // Lowering a to 0 first makes room for b. While a still held 500, b could have had at most 500,
  // and the 600 below would be cut.
  bloc->add(UpdateEmployeeTipEvent{u"a"_s, 0});
  bloc->add(UpdateEmployeeTipEvent{u"b"_s, 600});
  // 1000 less the 600 held by b leaves 400; a's own 0 plays no part.
  EXPECT_EQ(bloc->calculateRemainTip(u"a"_s), 400);
  // 5.00 typed with 4.00 left: the entry shows 4.00 and 400 is stored.
  const TypedTip five = typedTip(*bloc, u"a"_s, u"5.00"_s, Currency::usd);
  EXPECT_EQ(five, (TypedTip{.cents = 400, .shownText = u"4.00"_s}));
  bloc->add(UpdateEmployeeTipEvent{u"a"_s, five.cents});
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{400, 600}));
  EXPECT_EQ(bloc->state().totalTipDistribute(), 1000);

  // The bloc caps again whatever reaches it, and never stores a negative share.
  bloc->add(UpdateEmployeeTipEvent{u"a"_s, 900});
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{400, 600}));
  bloc->add(UpdateEmployeeTipEvent{u"a"_s, -50});
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{0, 600}));

  // Within the remainder nothing is rewritten; a cleared entry stores 0.
  EXPECT_EQ(typedTip(*bloc, u"a"_s, u"3.5"_s, Currency::usd), TypedTip{.cents = 350});
  EXPECT_EQ(typedTip(*bloc, u"a"_s, QString(), Currency::usd), TypedTip{.cents = 0});

  // Lowering one tip raises no other, and "Equally" restores the split.
  bloc->add(UpdateEmployeeTipEvent{u"a"_s, 350});
  bloc->add(UpdateEmployeeTipEvent{u"b"_s, 100});
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{350, 100}));
  bloc->add(EquallySplitTipEvent{});
  EXPECT_EQ(tipsOf(bloc->state().employees), (Tips{500, 500}));

  // Off and on keeps the typed tips; while off nothing is shared out.
  bloc->add(UpdateEmployeeTipEvent{u"a"_s, 200});
  bloc->add(UpdateTipDistributeEvent{});
  EXPECT_EQ(bloc->state().totalTipDistribute(), 0);
  // While distribution is off the result has no list at all, rather than an empty one or one with
  // zeros.
  EXPECT_EQ(bloc->getDistributionsData().tipDistributions, std::nullopt);
  bloc->add(UpdateTipDistributeEvent{});
  EXPECT_EQ(bloc->getDistributionsData().tipDistributions,
            (std::vector<TipDistributionRequest>{{u"a"_s, 200}, {u"b"_s, 500}}));
}

// Distribution is never switched on here: the cap and the stored tips work the same either way.
TEST_F(CloseBatchBlocTest, TheRemainderOfAnEmployeeAndTypedAmountsInBothCurrencies) {
  auto bloc = loaded(3000, {employee("a"), employee("b"), employee("c")});
  // The load gives 1000 to each. Setting c to 0 lifts b's cap to 2000, so b's 1500 is stored in
  // full and 1500 remains for a.
  bloc->add(UpdateEmployeeTipEvent{u"c"_s, 0});
  bloc->add(UpdateEmployeeTipEvent{u"b"_s, 1500});
  EXPECT_EQ(bloc->calculateRemainTip(u"a"_s), 1500);
  // 20.00 is 2000 cents against 1500 left, so the amount is cut and the text to show becomes
  // 15.00.
  EXPECT_EQ(typedTip(*bloc, u"a"_s, u"20.00"_s, Currency::usd),
            (TypedTip{.cents = 1500, .shownText = u"15.00"_s}));
  // An id that is not listed has no tip of its own to leave out, so all three shares are
  // subtracted: 3000 - 1000 - 1500 - 0 = 500.
  EXPECT_EQ(bloc->calculateRemainTip(u"nobody"_s), 3000 - 1000 - 1500 - 0);
  // Floored at 0 when the others already hold more than the total (nothing to split).
  auto over = loaded(0, {employee("a", 30), employee("b", 40)});
  EXPECT_EQ(over->calculateRemainTip(u"a"_s), 0);
  over->add(UpdateEmployeeTipEvent{u"a"_s, 10});
  EXPECT_EQ(tipsOf(over->state().employees), (Tips{0, 40}));

  // A dong shop: typed in whole dong with "." grouping.
  auto dong = loaded(20000000, {employee("a"), employee("b")});
  dong->add(UpdateEmployeeTipEvent{u"b"_s, 5000000});
  ASSERT_EQ(dong->calculateRemainTip(u"a"_s), 15000000);
  EXPECT_EQ(typedTip(*dong, u"a"_s, u"150.000"_s, Currency::vnd), TypedTip{.cents = 15000000});
  EXPECT_EQ(typedTip(*dong, u"a"_s, u"200.000"_s, Currency::vnd),
            (TypedTip{.cents = 15000000, .shownText = u"150.000"_s}));
}

// ---- the batch close request --------------------------------------------------------------------

TEST(BatchCloseRequestTest, EveryKeyIsSentAndTheStoredTerminalStandsInForAMissingOne) {
  zelmora_test::TempDataManager store;
  store.data->preferences().saveTerminal(u"SIM-0002"_s);
  auto fake = std::make_shared<RecordingShiftInteractor>();
  auto management = std::make_shared<ShiftManagementCubit>(fake, store.data);
  auto shiftScreen = std::make_shared<ShiftCubit>(fake, store.data);
  // The second share has no amount, to show that it is sent as null and neither dropped nor turned
  // into 0.
  const DistributionData shared{
      .timeCloseBatch = DateTime::utc(2026, 3, 2, 8, 30),
      .tipDistributions = std::vector<TipDistributionRequest>{{u"e1"_s, 500}, {u"e2"_s, {}}},
      .deviceSerialNumber = u"SIM-0001"_s};
  struct Case {
    const char* name;
    bool shiftScreen;
    std::optional<DistributionData> distribution;
    std::optional<QString> approver;
    const char* json;
  };
  // The expected JSON names each key even when its value is null, so a key left out of the request
  // fails the comparison.
  const Case cases[] = {
      {"shares on the sheet's terminal", false, shared, u"user-manager"_s,
       R"({"batchNum":null,"deviceSerialNumber":"SIM-0001","provider":"finix",)"
       R"("timeCloseBatch":"2026-03-02T08:30:00.000Z","tipDistributions":)"
       R"([{"employeeId":"e1","tip":500},{"employeeId":"e2","tip":null}],)"
       R"("approvedById":"user-manager"})"},
      {"the failed sheet's result", false, DistributionData{}, std::nullopt,
       R"({"batchNum":null,"deviceSerialNumber":"SIM-0002","provider":"finix",)"
       R"("timeCloseBatch":null,"tipDistributions":null,"approvedById":null})"},
      {"no sheet, from the shift screen", true, std::nullopt, u"user-manager"_s,
       R"({"batchNum":null,"deviceSerialNumber":"SIM-0002","provider":"finix",)"
       R"("timeCloseBatch":null,"tipDistributions":null,"approvedById":"user-manager"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves only the present case's request, so that exactly one close per case can be required.
    fake->closes.clear();
    Texts answers;
    const Completion record = [&](std::optional<QString> text) { answers.push_back(text); };
    // The two holders take the same values in a different order: the approver comes first on the
    // shift screen and last in shift management.
    if (c.shiftScreen)
      runTask(shiftScreen->batchClose(c.approver, record, c.distribution,
                                      PaymentProviderMethod::finix));
    else
      runTask(
          management->batchClose(record, c.distribution, PaymentProviderMethod::finix, c.approver));
    ASSERT_EQ(fake->closes.size(), 1u);
    EXPECT_EQ(fake->closes[0].toJson(), Json::parse(c.json));
    // A completion called with no text means success. Comparing the whole list also proves it was
    // called exactly once.
    EXPECT_EQ(answers, Texts{std::nullopt});
  }
  EXPECT_TRUE(std::none_of(fake->calls.begin(), fake->calls.end(), [](const std::string& call) {
    return call.starts_with("get");
  })) << "nothing is reloaded";
}

// The completion receives nullopt for success, the general error text when the answer is false or
// has no data, and the exception's own text when the interactor throws.
TEST(BatchCloseRequestTest, OnlyAPlainTrueIsASuccessAndAnotherProviderSendsNothing) {
  auto fake = std::make_shared<RecordingShiftInteractor>();
  auto management = std::make_shared<ShiftManagementCubit>(fake);
  struct Case {
    const char* name;
    std::function<BaseResponse<bool>()> answer;
    std::optional<QString> text;
  };
  const Case cases[] = {
      {"true", [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; }, std::nullopt},
      {"false", [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; }, u"error"_s},
      {"no data", [] { return BaseResponse<bool>{.isSuccess = true}; }, u"error"_s},
      {"thrown", []() -> BaseResponse<bool> { throw std::runtime_error("connect_reader_fail"); },
       u"connect_reader_fail"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake->closeAnswer = c.answer;
    Texts answers;
    runTask(management->batchClose([&](std::optional<QString> t) { answers.push_back(t); },
                                   std::nullopt, PaymentProviderMethod::finix));
    EXPECT_EQ(answers, Texts{c.text});
  }
  // Empties the log filled by the cases above, so the final check speaks only of the other
  // provider's attempt.
  fake->closes.clear();
  Texts answers;
  runTask(management->batchClose([&](std::optional<QString> t) { answers.push_back(t); },
                                 std::nullopt, PaymentProviderMethod::onepay));
  EXPECT_EQ(answers, Texts{u"error"_s});
  EXPECT_TRUE(fake->closes.empty());
}

// ---- the shift-history sheet --------------------------------------------------------------------

Shift shiftNumbered(std::int64_t number) {
  Shift s;
  s.soldOrders = number;
  return s;
}

// The zone is seven hours ahead of UTC, so 2 March begins there at 17:00 UTC on 1 March. Working
// from the UTC date would go wrong between local midnight and 07:00, when UTC is still on the
// previous day.
TEST(ShiftHistoryBlocTest, TheDayIsSentAsItsLocalMidnightInUtcAndALaterDayWins) {
  zelmora_test::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  ScopedFixedClock clock;
  clock->set(DateTime::utc(2026, 3, 2, 8, 30).microsecondsSinceEpoch());  // 15:30 local
  auto fake = std::make_shared<RecordingShiftInteractor>();
  fake->dayShifts = [](const DateTime& day) {
    // Marks the answer with the day number of the date handed over. The expected 2 shows that this
    // date is still in local time, since the same instant in UTC falls on 1 March.
    return BaseListResponse<Shift>{.data = std::vector{shiftNumbered(day.day())},
                                   .isSuccess = true};
  };
  auto bloc = std::make_shared<ShiftHistoryBloc>(fake);
  bloc->add(shift::GetShiftHistory{DateTime::local(2026, 3, 2, 15, 30)});
  // With no date given the day comes from the pinned clock, so the logged call must equal that of
  // the explicit pick of 15:30 before it.
  bloc->add(shift::GetShiftHistory{});  // today
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"day 2026-03-01T17:00:00.000Z",
                                                   "day 2026-03-01T17:00:00.000Z"}));
  EXPECT_EQ(bloc->state(), (shift::ShiftHistoryState{.status = shift::ShiftHistoryStatus::success,
                                                     .shifts = {shiftNumbered(2)},
                                                     .date = DateTime::local(2026, 3, 2)}));

  // A failure keeps the shifts shown; the day is the one asked for.
  fake->dayShifts = [](const DateTime&) -> BaseListResponse<Shift> {
    throw std::runtime_error("offline");
  };
  bloc->add(shift::GetShiftHistory{DateTime::local(2026, 2, 27, 9, 0)});
  // The date moves to 27 February although the shifts are still those of 2 March; the failure
  // status is what tells them apart.
  EXPECT_EQ(bloc->state(), (shift::ShiftHistoryState{.status = shift::ShiftHistoryStatus::failure,
                                                     .shifts = {shiftNumbered(2)},
                                                     .date = DateTime::local(2026, 2, 27)}));

  // An earlier pick answering late is dropped.
  fake->dayShifts = [](const DateTime& day) {
    return BaseListResponse<Shift>{.data = std::vector{shiftNumbered(day.day())},
                                   .isSuccess = true};
  };
  auto late = std::make_shared<CoroGate>();
  // Only the pick of 20 February takes this gate. The pick of 21 February finds the queue empty
  // and finishes first, and opening the gate then lets the older answer arrive last.
  fake->dayGates.push_back(late);
  bloc->add(shift::GetShiftHistory{DateTime::local(2026, 2, 20)});
  EXPECT_EQ(bloc->state().status, shift::ShiftHistoryStatus::loading);
  bloc->add(shift::GetShiftHistory{DateTime::local(2026, 2, 21)});
  late->open();
  EXPECT_EQ(bloc->state().shifts, std::vector{shiftNumbered(21)});
  EXPECT_EQ(bloc->state().date, DateTime::local(2026, 2, 21));
}

// ---- the clock-in/out history page --------------------------------------------------------------

using shift_management::ShiftHistoryStatus;
using shift_management::ShiftSummaryHistoryStatus;
using HistoryState = shift_management::ShiftHistoryState;

// The name is derived from the id, so two records are equal exactly when their ids are.
ShiftClockInOutHistory record(const char* id) {
  return {.id = QString::fromLatin1(id), .employeeFullname = u"Staff "_s + QString::fromLatin1(id)};
}

BaseListResponse<ShiftClockInOutHistory> listOf(std::vector<ShiftClockInOutHistory> records) {
  return {.data = std::move(records), .isSuccess = true};
}

// The zone and the clock are declared before the cubit, so both are in place when it is built. The
// time itself is only set in SetUp, after that, so the tests expect "today" to be read when a list
// is loaded.
class ShiftHistoryCubitTest : public testing::Test {
 protected:
  void SetUp() override {
    clock->set(DateTime::utc(2026, 3, 2, 8, 30).microsecondsSinceEpoch());  // 15:30 local
    fake->records = [](const DateTime&) { return listOf({record("s1"), record("s2")}); };
  }

  // The report that the fake's default answer gives for this id, for comparing with a state's
  // summary.
  static ShiftClockInOutDetail reportOf(const char* id) { return {.id = QString::fromLatin1(id)}; }

  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  ScopedFixedClock clock;
  std::shared_ptr<RecordingShiftInteractor> fake = std::make_shared<RecordingShiftInteractor>();
  std::shared_ptr<ShiftHistoryCubit> cubit = std::make_shared<ShiftHistoryCubit>(fake);
};

TEST_F(ShiftHistoryCubitTest, TheFirstLoadShowsTodayAndTheFirstRecordsReport) {
  std::vector<HistoryState> seen;
  auto listening = cubit->listen([&](const HistoryState& s) { seen.push_back(s); });
  runTask(cubit->getClockInOutHistory());
  // One list request for the whole local day, 00:00:00 to 23:59:59, then one report request for
  // the first record. The order is fixed, because the record's id is only known once the list has
  // arrived.
  EXPECT_EQ(fake->calls,
            (std::vector<std::string>{"list 2026-03-01T17:00:00.000Z 2026-03-02T16:59:59.000Z",
                                      "detail s1"}));
  EXPECT_EQ(cubit->state(), (HistoryState{.history = {record("s1"), record("s2")},
                                          .status = ShiftHistoryStatus::loaded,
                                          .selectedHistoryId = u"s1"_s,
                                          .summaryStatus = ShiftSummaryHistoryStatus::loaded,
                                          .summary = reportOf("s1"),
                                          .startDate = DateTime::local(2026, 3, 2),
                                          .endDate = DateTime::local(2026, 3, 2, 23, 59, 59)}));
  ASSERT_FALSE(seen.empty());
  // The first state emitted only clears the selection and report; the dates are not yet filled in.
  EXPECT_EQ(seen.front(), HistoryState{}.clearSelectedSummary());

  // A reload keeps the selection while it is listed, else takes the first record again; the
  // report of the old selection is dropped meanwhile.
  runTask(cubit->selectHistoryReport(u"s2"_s));
  fake->calls.clear();
  seen.clear();
  runTask(cubit->getClockInOutHistory());
  EXPECT_EQ(seen.front().selectedHistoryId, std::nullopt);
  EXPECT_EQ(seen.front().summary, std::nullopt);
  // s2 is selected again once the new list is found to contain it, and its report is fetched anew.
  EXPECT_EQ(cubit->state().selectedHistoryId, u"s2"_s);
  EXPECT_EQ(cubit->state().summary, reportOf("s2"));
  EXPECT_EQ(fake->calls.back(), "detail s2");
  // s2 is gone and s1 is no longer first, so the expected s3 shows that the choice goes by
  // position in the new list and not by an earlier selection.
  fake->records = [](const DateTime&) { return listOf({record("s3"), record("s1")}); };
  runTask(cubit->getClockInOutHistory());
  EXPECT_EQ(cubit->state().selectedHistoryId, u"s3"_s);
  EXPECT_EQ(cubit->state().summary, reportOf("s3"));
}

TEST_F(ShiftHistoryCubitTest, ARangeIsWidenedToWholeDaysAndAnEmptyOneAsksForNoReport) {
  fake->records = [](const DateTime&) { return listOf({}); };
  // Only the outer two dates count: 27 February 10:00 becomes that day's midnight and 1 March
  // 09:00 becomes 23:59:59. In UTC these are 17:00 on 26 February and 16:59:59 on 1 March.
  runTask(cubit->selectDateRange({DateTime::local(2026, 2, 27, 10, 0), DateTime::local(2026, 2, 28),
                                  DateTime::local(2026, 3, 1, 9, 0)}));
  EXPECT_EQ(fake->calls,
            std::vector<std::string>{"list 2026-02-26T17:00:00.000Z 2026-03-01T16:59:59.000Z"});
  EXPECT_EQ(cubit->state(), (HistoryState{.status = ShiftHistoryStatus::loaded,
                                          .summaryStatus = ShiftSummaryHistoryStatus::initial,
                                          .startDate = DateTime::local(2026, 2, 27),
                                          .endDate = DateTime::local(2026, 3, 1, 23, 59, 59)}));

  // Across a daylight-saving change the day's bounds keep their local times.
  {
    zelmora_test::ScopedTimeZone pacific("America/Los_Angeles");
    fake->calls.clear();
    runTask(
        cubit->selectDateRange({DateTime::local(2026, 3, 8, 12), DateTime::local(2026, 3, 8, 12)}));
    // Clocks go forward in Los Angeles on 8 March 2026, so the day starts at UTC-8 and ends at
    // UTC-7 and lasts 23 hours. Adding 24 hours less a second to midnight would give 07:59:59 UTC,
    // an hour into the next day.
    EXPECT_EQ(fake->calls,
              std::vector<std::string>{"list 2026-03-08T08:00:00.000Z 2026-03-09T06:59:59.000Z"});
  }

  // A failed list starts afresh.
  fake->records = [](const DateTime&) -> BaseListResponse<ShiftClockInOutHistory> {
    throw std::runtime_error("offline");
  };
  runTask(cubit->getClockInOutHistory());
  // Equality with a state that holds only the error status means that the chosen range is cleared
  // along with the records.
  EXPECT_EQ(cubit->state(), HistoryState{.status = ShiftHistoryStatus::error});
}

// Covers two different outcomes: an answer without data leaves the old report in place beside the
// new selection, while an exception drops both the selection and the report.
TEST_F(ShiftHistoryCubitTest, AFailedReportKeepsTheListWithoutASelection) {
  runTask(cubit->getClockInOutHistory());
  // A report answer without data keeps the report shown.
  fake->detail = [](const QString&) { return BaseResponse<ShiftClockInOutDetail>{}; };
  runTask(cubit->selectHistoryReport(u"s2"_s));
  EXPECT_EQ(cubit->state().selectedHistoryId, u"s2"_s);
  EXPECT_EQ(cubit->state().summaryStatus, ShiftSummaryHistoryStatus::loaded);
  EXPECT_EQ(cubit->state().summary, reportOf("s1"));

  fake->detail = [](const QString&) -> BaseResponse<ShiftClockInOutDetail> {
    throw std::runtime_error("offline");
  };
  // A copy of the state before the failure, changed in three fields below, so the comparison also
  // proves that the list and the dates are untouched.
  const HistoryState before = cubit->state();
  runTask(cubit->selectHistoryReport(u"s1"_s));
  HistoryState expected = before;
  expected.selectedHistoryId.reset();
  expected.summary.reset();
  expected.summaryStatus = ShiftSummaryHistoryStatus::error;
  EXPECT_EQ(cubit->state(), expected);
}

TEST_F(ShiftHistoryCubitTest, LateAnswersOfAnEarlierSelectionOrRangeAreDropped) {
  runTask(cubit->getClockInOutHistory());

  // The report of s1 answers after s2 was selected.
  auto slowReport = std::make_shared<CoroGate>();
  fake->detailGates.push_back(slowReport);
  // Started without waiting for its end, because it cannot finish until the gate is opened further
  // down.
  auto first = start(cubit->selectHistoryReport(u"s1"_s));
  runTask(cubit->selectHistoryReport(u"s2"_s));
  slowReport->open();
  // Makes sure that the late answer has really been handled; otherwise the checks below would pass
  // simply because it had not arrived.
  ASSERT_TRUE(first->done);
  EXPECT_EQ(cubit->state().selectedHistoryId, u"s2"_s);
  EXPECT_EQ(cubit->state().summary, reportOf("s2"));

  // The list of 1 March answers after 20 February was chosen.
  fake->records = [](const DateTime& from) {
    // Decides by the start date because the held list is answered only after the February one. The
    // date is still local here: midnight on 1 March is 28 February in UTC, and day() would then
    // not be 1.
    return from.day() == 1 ? listOf({record("march")}) : listOf({record("feb-a"), record("feb-b")});
  };
  auto slowList = std::make_shared<CoroGate>();
  fake->listGates.push_back(slowList);
  auto march =
      start(cubit->selectDateRange({DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 1)}));
  runTask(cubit->selectDateRange({DateTime::local(2026, 2, 20), DateTime::local(2026, 2, 20)}));
  // Both list calls and the February report are already logged, so after this only what the late
  // March list sets off can appear.
  fake->calls.clear();
  slowList->open();
  ASSERT_TRUE(march->done);
  // Had the old list been accepted, a report request for its record would be logged here.
  EXPECT_TRUE(fake->calls.empty()) << "no report of the dropped list";
  EXPECT_EQ(cubit->state().history, (std::vector{record("feb-a"), record("feb-b")}));
  EXPECT_EQ(cubit->state().startDate, DateTime::local(2026, 2, 20));
  EXPECT_EQ(cubit->state().selectedHistoryId, u"feb-a"_s);
  EXPECT_EQ(cubit->state().summary, reportOf("feb-a"));
}

// ---- registration -------------------------------------------------------------------------------

TEST(ShiftSheetHoldersLocatorTest, EachSheetAndPageGetsAFreshHolder) {
  ServiceLocator locator;
  locator.registerSingleton<ShiftRepository>(std::make_shared<ShiftRepositoryImpl>(nullptr));
  locator.registerSingleton<PaymentRepository>(
      std::make_shared<PaymentRepositoryImpl>(nullptr, nullptr));
  provideShiftHolders(locator);
  const auto closeBatch = locator.get<CloseBatchBloc>();
  ASSERT_TRUE(closeBatch);
  // The first holder is still owned by closeBatch, so a second one cannot reuse its address and
  // unequal pointers do mean separate objects.
  EXPECT_NE(closeBatch, locator.get<CloseBatchBloc>());
  EXPECT_EQ(closeBatch->state(), CloseBatchState{});
  const auto sheet = locator.get<ShiftHistoryBloc>();
  ASSERT_TRUE(sheet);
  EXPECT_NE(sheet, locator.get<ShiftHistoryBloc>());
  EXPECT_EQ(sheet->state(), shift::ShiftHistoryState{});
  const auto page = locator.get<ShiftHistoryCubit>();
  ASSERT_TRUE(page);
  EXPECT_NE(page, locator.get<ShiftHistoryCubit>());
  EXPECT_EQ(page->state(), HistoryState{});
  // The end-of-shift log out of the sale screens finds the shift print dialog.
  EXPECT_TRUE(std::dynamic_pointer_cast<ShiftReportPrintDialog>(locator.get<ShiftReportPrint>()));
}

}  // namespace shift_batch_history_test
}  // namespace zelmora
