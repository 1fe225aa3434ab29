// The holders of the shift screen, of shift management, of the close-batch sheet and of both
// histories against the sample shop's open shift, over the client's real shift and payment API,
// repositories and interactor on 127.0.0.1: what a person types reaches the shop as whole cents,
// the shop's refusals reach the callbacks, and days go out as UTC instants.

#include <gtest/gtest.h>

#include "app/common/network/http_client.h"
#include "app/common/utils/date_time_utils.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/cash_count_cubit.h"
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace shift_holders_pipeline {

using namespace zelmora;
using Texts = std::vector<std::optional<QString>>;

// The holders run over real repositories and a real HTTP client, and the fixture keeps each
// request the server receives. A test can therefore check three sides: the holder's state, the
// text its callback was given, and what was actually sent or recorded.
class ShiftHoldersPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    // The tests read and change this open shift, so it must exist before the first request.
    ASSERT_TRUE(shop->openSampleShift(u"shop-sf"_s));
    server = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& request) {
      // The request is stored before the shop handles it, so refused calls are on record as well.
      wire.push_back(request);
      return shop->handle(request);
    });
    // Port 0 lets the system choose a free port, which is known only once the server listens; the
    // client's base URL below depends on it.
    ASSERT_TRUE(server->listen(0));
    client = DioClient::setup(
        {.defaultBaseUrl = u"http://127.0.0.1:%1"_s.arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    // The cashier signed in at the dollar shop; his home shop is the dong one.
    tokens->access = QString::fromLatin1(signIn("0901000002", "222222", "shop-sf"));
    // The user's home shop and current shop differ, so a holder that took the wrong one would ask
    // for another shop's shift.
    user.user = UserInfo{};
    user.user->shopId = u"shop-hcm"_s;
    user.currentShop = Shop{};
    user.currentShop->shopId = u"shop-sf"_s;
    interactor = std::make_shared<ShiftInteractorImpl>(
        std::make_shared<ShiftRepositoryImpl>(std::make_shared<ShiftApiImpl>(client)),
        std::make_shared<PaymentRepositoryImpl>(std::make_shared<PaymentApiImpl>(client),
                                                store.data));
  }

  // The decoded query value of the last request to `path`; none when it had no such key.
  std::optional<QString> lastQueryValue(const QByteArray& path, const QString& key) const {
    // Searching from the back finds the newest request, which matters when a test loads the same
    // path more than once.
    for (auto it = wire.rbegin(); it != wire.rend(); ++it)
      if (it->path == path) return it->queryValue(key);
    // A path that was never requested fails the test. Without this, the empty result would look
    // like a request that merely lacked the key.
    ADD_FAILURE() << "no request to " << path.toStdString();
    return std::nullopt;
  }

  // Asks the shop for the shift anew, past the state of any holder. A missing answer fails the
  // test and yields an empty model, so the caller can go on.
  ShiftModel report() {
    const auto answer = runTask(interactor->getShiftV2(u"shop-sf"_s));
    EXPECT_TRUE(answer.data);
    return answer.data.value_or(ShiftModel{});
  }

  zelmora_test::TempDataManager store;
  // The server's handler appends to this list, so it is declared above the server and is destroyed
  // after it.
  std::vector<HttpRequest> wire;
  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<SessionSignals> session = std::make_shared<SessionSignals>();
  std::shared_ptr<AuthSharedState> shared = std::make_shared<AuthSharedState>();
  std::shared_ptr<HttpClient> client;
  std::shared_ptr<ShiftInteractor> interactor;
  UserState user;
};

TEST_F(ShiftHoldersPipelineTest, BothReportsOfTheOpenShiftLoadAndAPayOutOf115IsRecordedAs115) {
  auto shiftScreen = std::make_shared<ShiftCubit>(interactor);
  const auto shift = runTask(shiftScreen->getShift(currentShopId(user)));
  ASSERT_TRUE(shift);
  EXPECT_EQ(shiftScreen->state().status, ShiftStatus::success);
  EXPECT_GT(shift->soldOrders, 0);
  // Amounts are whole cents: 10000 is $100.00.
  EXPECT_EQ(shift->startingCash, 10000);
  EXPECT_FALSE(shiftScreen->stockPrint().empty());

  auto management = std::make_shared<ShiftManagementCubit>(interactor);
  runTask(management->getShift(currentShopId(user)));
  runTask(management->getCashSafeSetting());
  ASSERT_EQ(management->state().status, ShiftMgmStatus::success);
  EXPECT_EQ(management->state().shopId, u"shop-sf"_s);
  EXPECT_EQ(management->state().shift->startingCash, 10000);
  EXPECT_FALSE(management->stockPrint().empty());
  EXPECT_TRUE(management->isActiveCashSafe());
  // Before anything is put into the safe, the holder's net cash equals the one in the report; the
  // next test shows a deposit lowering it.
  EXPECT_EQ(management->netCash(), management->state().shift->netCash);
  // The shift may already hold withdrawals, so the later check compares against this value and not
  // against a fixed total.
  const double withdrawnBefore = management->state().shift->totalAmountWithdrawal;

  // A typed 1.15 multiplied by 100 is not whole cents: the shop refuses it.
  Texts answers;
  // The callback receives no text on success and the shop's error key on a refusal. Collecting the
  // answers in a list also shows that it ran exactly once.
  const Completion record = [&](std::optional<QString> text) { answers.push_back(text); };
  ShiftAddWithdrawalRequest multiplied = payOutRequest(user, u"Ice"_s, u"1.15"_s, Currency::usd);
  // As doubles, 1.15 * 100 gives 114.99999999999999 and not 115. The line replaces the correct
  // amount in an otherwise valid request, so the refusal can only come from the amount.
  multiplied.amount = 1.15 * 100;
  runTask(shiftScreen->addWithdrawal(record, multiplied));
  EXPECT_EQ(answers, Texts{u"invalid_amount"_s});

  answers.clear();
  // The same typed text, converted by the request builder, arrives as 115 cents and is accepted.
  runTask(
      shiftScreen->addWithdrawal(record, payOutRequest(user, u"Ice"_s, u"1.15"_s, Currency::usd)));
  EXPECT_EQ(answers, Texts{std::nullopt});
  ASSERT_TRUE(shiftScreen->state().shift->withdrawals);
  EXPECT_EQ(shiftScreen->state().shift->withdrawals->back().amount, 115) << "the reload shows it";
  // Of the two attempts only the second may count: the total grows by 115, so the refused one left
  // no trace.
  EXPECT_EQ(report().totalAmountWithdrawal, withdrawnBefore + 115);
}

TEST_F(ShiftHoldersPipelineTest, ACountThenItsDepositIntoTheSafeAndAWithdrawalWithoutApprover) {
  auto management = std::make_shared<ShiftManagementCubit>(interactor);
  runTask(management->getShift(currentShopId(user)));
  // Read before the count, because both the difference and the safe deposit below are measured
  // against it.
  const double netCash = management->netCash();

  // 3 × $20, 1 × $5 and 7 quarters counted on the cash-count page.
  CashCountCubit count(Currency::usd);
  // The value carries no denomination of its own and applies to the focused one, so the focus has
  // to be set first each time.
  const auto counted = [&](DenominationType type, double value) {
    count.focusDenomination(type);
    count.updateDenominationValue(value);
  };
  counted(DenominationType::twentyDollar, 3);
  counted(DenominationType::fiveDollar, 1);
  // In cents: 3 × 2000 + 1 × 500 + 7 × 25 = 6675, the cash count expected below.
  counted(DenominationType::quarter, 7);
  Texts answers;
  const Completion record = [&](std::optional<QString> text) { answers.push_back(text); };
  runTask(management->addCashCount(record, cashCountPageRequest(user, count.state())));
  EXPECT_EQ(answers, Texts{std::nullopt});
  EXPECT_EQ(management->state().shift->cashCount, std::optional<double>(6675)) << "reloaded";
  // The difference is counted minus expected: positive when the drawer holds more than the report
  // says, negative when it holds less.
  EXPECT_EQ(management->state().shift->shortOverAmount, std::optional<double>(6675 - netCash));

  // The counted cash goes into the safe.
  answers.clear();
  // The typed 66.75 becomes 6675 cents, the very sum counted above.
  runTask(management->addCashSafe(
      u"user-manager"_s, record, cashSafeReasonText(CashSafeReasonType::drawer_balance, {}),
      CashSafeTransactionType::deposits, typedMoneyCents(u"66.75"_s, Currency::usd)));
  EXPECT_EQ(answers, Texts{std::nullopt});
  EXPECT_EQ(management->state().shift->cashSafeUsed, std::optional<double>(6675));
  // Money moved into the safe leaves the drawer, so net cash drops by exactly the deposit.
  EXPECT_EQ(management->netCash(), netCash - 6675);

  // A manager withdrawal without an approver: the shop's key reaches the callback.
  answers.clear();
  runTask(management->addManagerWithdrawal(
      record,
      managerWithdrawalRequest(user, u"Bank"_s, u"20.00"_s, WithdrawalType::managerWithdrawal,
                               QString(), Currency::usd)));
  EXPECT_EQ(answers, Texts{u"approval_required"_s});
  // Read from the shop and not from the holder, so it shows that the refused withdrawal was not
  // stored.
  EXPECT_EQ(report().managerWithdrawals, 0) << "nothing recorded";
  answers.clear();
  // Only the approver differs from the refused call. The typed 20.00 is then recorded as 2000
  // cents.
  runTask(management->addManagerWithdrawal(
      record,
      managerWithdrawalRequest(user, u"Bank"_s, u"20.00"_s, WithdrawalType::managerWithdrawal,
                               u"user-manager"_s, Currency::usd)));
  EXPECT_EQ(answers, Texts{std::nullopt});
  EXPECT_EQ(management->state().shift->managerWithdrawals, 2000);
}

TEST_F(ShiftHoldersPipelineTest, TheTerminalsTipsAreSharedAtTheCloseAndASecondCloseFindsNothing) {
  // The sheet takes the terminal's serial number from the store, so it must be saved before the
  // first sheet is loaded.
  store.data->preferences().saveTerminal(u"SIM-0001"_s);
  // Builds a fresh sheet at each call, so what it shows comes from the shop and not from an
  // earlier load. The wait ends on any status but loading, a failed load included, which is why
  // the first caller asserts success itself.
  const auto loadSheet = [&] {
    auto sheet = std::make_shared<CloseBatchBloc>(store.data, interactor);
    sheet->add(GetCloseBatchDataEvent{});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sheet->state().status != CloseBatchStatus::loading; }, 5000));
    return sheet;
  };
  auto sheet = loadSheet();
  const CloseBatchState& loaded = sheet->state();
  ASSERT_EQ(loaded.status, CloseBatchStatus::success);
  // Shows that the saved serial number was really sent as the filter and is not merely displayed.
  EXPECT_EQ(lastQueryValue("/api/v1/kiosk/transactions/employees", u"deviceSerialNumber"_s),
            u"SIM-0001"_s);
  EXPECT_EQ(loaded.deviceSerialNumber, u"SIM-0001"_s);
  EXPECT_GT(loaded.tipTotal, 0) << "today's tipped card payment";
  EXPECT_GT(loaded.transactionTotalAmount, loaded.tipTotal);
  ASSERT_GE(loaded.employees.size(), 2u);
  double split = 0;
  // An employee without a tip adds -1, so a missing share makes the sum differ from the total
  // instead of passing as 0.
  for (const auto& employee : loaded.employees) split += employee.tipAmount.value_or(-1);
  // The shares must add up to the total with no cent lost or added. Sums of whole cents are exact
  // in a double, so equality holds.
  EXPECT_EQ(split, loaded.tipTotal);

  // The first employee is given 0.01; the others keep their equal shares.
  sheet->add(UpdateTipDistributeEvent{});
  const QString first = loaded.employees.front().id.value_or(QString());
  sheet->add(
      UpdateEmployeeTipEvent{first, typedTip(*sheet, first, u"0.01"_s, Currency::usd).cents});
  const DistributionData distribution = sheet->getDistributionsData();
  ASSERT_TRUE(distribution.tipDistributions);
  double shared = 0;
  // Summed after the edit, because the shares need not add up to the tips any more. With tips of
  // 500 for two employees, the edit leaves 1 + 250 = 251.
  for (const auto& share : *distribution.tipDistributions) shared += share.tip.value_or(0);
  EXPECT_EQ(distribution.tipDistributions->front().tip, std::optional<double>(1));

  auto management = std::make_shared<ShiftManagementCubit>(interactor, store.data);
  runTask(management->getShift(u"shop-sf"_s));
  // The shared tips are added to the shift's withdrawals, so the total before the close is needed
  // for the comparison.
  const double withdrawnBefore = management->state().shift->totalAmountWithdrawal;
  Texts answers;
  const Completion record = [&](std::optional<QString> text) { answers.push_back(text); };
  runTask(management->batchClose(record, distribution, fromMethodNameWithFallback(u"finix"_s),
                                 u"user-manager"_s));
  EXPECT_EQ(answers, Texts{std::nullopt});
  const ShiftModel after = report();
  // The shop must record one share per entry sent, with the edited one still first and still 1
  // cent.
  ASSERT_EQ(after.tipSharing.size(), distribution.tipDistributions->size());
  EXPECT_EQ(after.tipSharing.front().employeeId, first);
  EXPECT_EQ(after.tipSharing.front().tipAmount, 1);
  EXPECT_EQ(after.totalAmountWithdrawal, withdrawnBefore + shared) << "paid out of the drawer";

  // Those payments are closed: the next sheet finds nothing, also for any terminal.
  EXPECT_EQ(loadSheet()->state().tipTotal, 0);
  // Without a saved terminal the request must leave the key out altogether, which the missing
  // query value below confirms.
  store.data->preferences().removeTerminal();
  auto anyTerminal = loadSheet();
  EXPECT_EQ(lastQueryValue("/api/v1/kiosk/transactions/employees", u"deviceSerialNumber"_s),
            std::nullopt);
  EXPECT_EQ(anyTerminal->state().transactionTotalAmount, 0);
  EXPECT_EQ(anyTerminal->state().deviceSerialNumber, std::nullopt);
  // A share above the tips is the shop's refusal, which the callback reports as "error".
  answers.clear();
  // The earlier close left no open tips, so a share of 100 cents is more than there is to give.
  runTask(management->batchClose(
      record,
      DistributionData{.tipDistributions = std::vector<TipDistributionRequest>{{first, 100}}},
      PaymentProviderMethod::finix, u"user-manager"_s));
  // Ensures that the callback ran once before its answer is read by index.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0]) << "a refusal is no success";
}

TEST_F(ShiftHoldersPipelineTest, TheCashiersDayAndTheShopsRangeGoOutAsUtcInstants) {
  // The device keeps the shop's own time and clock.
  ScopedTimeZone zone("America/Los_Angeles");
  // The zone and the clock are both set before any holder runs, because the start and end of the
  // day depend on them. `nowMs` is multiplied by 1000 to turn milliseconds into microseconds.
  ScopedFixedClock clock(nowMs * 1000);
  auto sheet = std::make_shared<ShiftHistoryBloc>(interactor);
  sheet->add(shift::GetShiftHistory{});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sheet->state().status != shift::ShiftHistoryStatus::loading; }, 5000));
  ASSERT_EQ(sheet->state().status, shift::ShiftHistoryStatus::success);
  // The shop's local midnight expressed in UTC: in Los Angeles that is 08:00 in winter and 07:00
  // in summer, so a date sent without conversion would not match.
  const QString midnight =
      QString::fromStdString(DateTimeUtils::startOfDay().toUtc().toIso8601String());
  // The text must carry three digits of milliseconds and the UTC mark.
  EXPECT_TRUE(midnight.endsWith(u".000Z"_s));
  EXPECT_EQ(lastQueryValue("/api/v1/shift/employee", u"date"_s), midnight);
  // A shift without a check-out time is still running.
  EXPECT_TRUE(std::any_of(sheet->state().shifts.begin(), sheet->state().shifts.end(),
                          [](const Shift& s) { return !s.checkOutTime; }))
      << "the cashier's open shift";

  auto page = std::make_shared<ShiftHistoryCubit>(interactor);
  // Called without a range, the page asks for today, from the start to the end of the local day.
  runTask(page->getClockInOutHistory());
  const auto& today = page->state();
  // There are two enums named `ShiftHistoryStatus`: the sheet's in `shift` ends in `success`, the
  // page's in `shift_management` in `loaded`.
  ASSERT_EQ(today.status, shift_management::ShiftHistoryStatus::loaded);
  EXPECT_EQ(lastQueryValue("/api/v2/kiosk/management/shift/clock-in-out", u"startDate"_s),
            midnight);
  EXPECT_EQ(lastQueryValue("/api/v2/kiosk/management/shift/clock-in-out", u"endDate"_s),
            QString::fromStdString(DateTimeUtils::endOfDay().toUtc().toIso8601String()));
  ASSERT_FALSE(today.history.empty());
  // The first entry is selected without any action by the user, and its summary is loaded within
  // the same task.
  EXPECT_EQ(today.selectedHistoryId, today.history.front().id);
  EXPECT_EQ(today.summaryStatus, shift_management::ShiftSummaryHistoryStatus::loaded);
  ASSERT_TRUE(today.summary);
  EXPECT_EQ(today.summary->id, today.selectedHistoryId);

  // The two days before: the closed shifts only, none of them today's.
  const DateTime now = DateTimeUtils::now();
  // The range runs from 48 to 24 hours ago: at 15:00 on the 3rd it spans the 1st to the 2nd, so
  // today's open shift lies outside it.
  runTask(page->selectDateRange(
      {now.subtract(std::chrono::hours(48)), now.subtract(std::chrono::hours(24))}));
  const auto& before = page->state();
  ASSERT_EQ(before.status, shift_management::ShiftHistoryStatus::loaded);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(before.history.empty());
  for (const auto& entry : before.history) {
    // Both times are required before the check-in is read; the check-out time is what marks the
    // shift as closed.
    ASSERT_TRUE(entry.checkInTime && entry.checkOutTime);
    EXPECT_TRUE(entry.checkInTime->isBefore(DateTimeUtils::startOfDay()));
  }
  // A new range must bring a new summary as well: the one shown belongs to the first entry of this
  // list, not to today's selection.
  EXPECT_EQ(before.summary->id, before.history.front().id);
}

}  // namespace shift_holders_pipeline
}  // namespace zelmora_test
