// The holders of the shift screen and of shift management against the sample shop's open shift,
// over the client's real shift API, repository and interactor on 127.0.0.1: what a person types
// reaches the shop as whole cents, and the shop's refusals reach the callbacks.

#include <gtest/gtest.h>

#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/features/shift_management/blocs/cubit/cash_count_cubit.h"
#include "app/presentation/features/shift_management/blocs/cubit/shift_management_cubit.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/network/network_fixture.h"
#include "tests/app/presentation/common/session/session_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace shift_holders_pipeline {

using namespace zelmora;
using Texts = std::vector<std::optional<QString>>;

class ShiftHoldersPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    ASSERT_TRUE(shop->openSampleShift(u"shop-sf"_s));
    server = std::make_unique<sample_backend::SampleHttpServer>(
        [this](const HttpRequest& request) { return shop->handle(request); });
    ASSERT_TRUE(server->listen(0));
    client = DioClient::setup(
        {.defaultBaseUrl = u"http://127.0.0.1:%1"_s.arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
    // The cashier signed in at the dollar shop; his home shop is the dong one.
    tokens->access = QString::fromLatin1(signIn("0901000002", "222222", "shop-sf"));
    user.user = UserInfo{};
    user.user->shopId = u"shop-hcm"_s;
    user.currentShop = Shop{};
    user.currentShop->shopId = u"shop-sf"_s;
    // No batch close here: the payment repository is not needed.
    interactor = std::make_shared<ShiftInteractorImpl>(
        std::make_shared<ShiftRepositoryImpl>(std::make_shared<ShiftApiImpl>(client)), nullptr);
  }

  ShiftModel report() {
    const auto answer = runTask(interactor->getShiftV2(u"shop-sf"_s));
    EXPECT_TRUE(answer.data);
    return answer.data.value_or(ShiftModel{});
  }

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
  EXPECT_EQ(shift->startingCash, 10000);
  EXPECT_FALSE(shiftScreen->state().stockPrint.empty());

  auto management = std::make_shared<ShiftManagementCubit>(interactor);
  runTask(management->getShift(currentShopId(user)));
  runTask(management->getCashSafeSetting());
  ASSERT_EQ(management->state().status, ShiftMgmStatus::success);
  EXPECT_EQ(management->state().shopId, u"shop-sf"_s);
  EXPECT_EQ(management->state().shift->startingCash, 10000);
  EXPECT_FALSE(management->state().stockPrint.empty());
  EXPECT_TRUE(management->isActiveCashSafe());
  EXPECT_EQ(management->netCash(), management->state().shift->netCash);
  const double withdrawnBefore = management->state().shift->totalAmountWithdrawal;

  // A typed 1.15 multiplied by 100 is not whole cents: the shop refuses it.
  Texts answers;
  const Completion record = [&](std::optional<QString> text) { answers.push_back(text); };
  ShiftAddWithdrawalRequest multiplied = payOutRequest(user, u"Ice"_s, u"1.15"_s, Currency::usd);
  multiplied.amount = 1.15 * 100;
  runTask(shiftScreen->addWithdrawal(record, multiplied));
  EXPECT_EQ(answers, Texts{u"invalid_amount"_s});

  answers.clear();
  runTask(
      shiftScreen->addWithdrawal(record, payOutRequest(user, u"Ice"_s, u"1.15"_s, Currency::usd)));
  EXPECT_EQ(answers, Texts{std::nullopt});
  ASSERT_TRUE(shiftScreen->state().shift->withdrawals);
  EXPECT_EQ(shiftScreen->state().shift->withdrawals->back().amount, 115) << "the reload shows it";
  EXPECT_EQ(report().totalAmountWithdrawal, withdrawnBefore + 115);
}

TEST_F(ShiftHoldersPipelineTest, ACountThenItsDepositIntoTheSafeAndAWithdrawalWithoutApprover) {
  auto management = std::make_shared<ShiftManagementCubit>(interactor);
  runTask(management->getShift(currentShopId(user)));
  const double netCash = management->netCash();

  // 3 × $20, 1 × $5 and 7 quarters counted on the cash-count page.
  CashCountCubit count(Currency::usd);
  const auto counted = [&](DenominationType type, double value) {
    count.focusDenomination(type);
    count.updateDenominationValue(value);
  };
  counted(DenominationType::twentyDollar, 3);
  counted(DenominationType::fiveDollar, 1);
  counted(DenominationType::quarter, 7);
  Texts answers;
  const Completion record = [&](std::optional<QString> text) { answers.push_back(text); };
  runTask(management->addCashCount(record, cashCountPageRequest(user, count.state())));
  EXPECT_EQ(answers, Texts{std::nullopt});
  EXPECT_EQ(management->state().shift->cashCount, std::optional<double>(6675)) << "reloaded";
  EXPECT_EQ(management->state().shift->shortOverAmount, std::optional<double>(6675 - netCash));

  // The counted cash goes into the safe.
  answers.clear();
  runTask(management->addCashSafe(
      u"user-manager"_s, record, cashSafeReasonText(CashSafeReasonType::drawer_balance, {}),
      CashSafeTransactionType::deposits, typedMoneyCents(u"66.75"_s, Currency::usd)));
  EXPECT_EQ(answers, Texts{std::nullopt});
  EXPECT_EQ(management->state().shift->cashSafeUsed, std::optional<double>(6675));
  EXPECT_EQ(management->netCash(), netCash - 6675);

  // A manager withdrawal without an approver: the shop's key reaches the callback.
  answers.clear();
  runTask(management->addManagerWithdrawal(
      record,
      managerWithdrawalRequest(user, u"Bank"_s, u"20.00"_s, WithdrawalType::managerWithdrawal,
                               QString(), Currency::usd)));
  EXPECT_EQ(answers, Texts{u"approval_required"_s});
  EXPECT_EQ(report().managerWithdrawals, 0) << "nothing recorded";
  answers.clear();
  runTask(management->addManagerWithdrawal(
      record,
      managerWithdrawalRequest(user, u"Bank"_s, u"20.00"_s, WithdrawalType::managerWithdrawal,
                               u"user-manager"_s, Currency::usd)));
  EXPECT_EQ(answers, Texts{std::nullopt});
  EXPECT_EQ(management->state().shift->managerWithdrawals, 2000);
}

}  // namespace shift_holders_pipeline
}  // namespace zelmora_test
