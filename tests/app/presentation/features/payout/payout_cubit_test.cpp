// The payout page's holder over a fake app interactor: the states in order for an account, an
// answer without one after an account (kept), and a thrown error.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payout/payout_cubit.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using zelmora_test::runTask;

namespace zelmora {
namespace {

class PayoutApp final : public AppInteractor {
 public:
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { co_return {}; }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override { co_return {}; }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { co_return {}; }
  QCoro::Task<bool> isZuzu() override { co_return false; }
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override { co_return {}; }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override {
    if (fail) throw std::runtime_error("offline");
    co_return answer;
  }
  BaseResponse<UserPayout> answer;
  bool fail = false;
};

TEST(PayoutCubitTest, LoadsTheAccountKeepsItOnFailureAndFailsOnErrors) {
  auto app = std::make_shared<PayoutApp>();
  auto cubit = std::make_shared<PayoutCubit>(app);
  std::vector<PayoutState> seen;
  auto listening = cubit->listen([&](const PayoutState& s) { seen.push_back(s); });
  UserPayout account;
  account.merchantId = u"m-1"_s;
  app->answer.data = account;
  app->answer.isSuccess = true;
  runTask(cubit->getPayout());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (PayoutState{PayoutStatus::loading, std::nullopt}));
  EXPECT_EQ(seen[1], (PayoutState{PayoutStatus::success, account}));

  app->answer = {};
  runTask(cubit->getPayout());
  EXPECT_EQ(cubit->state(), (PayoutState{PayoutStatus::failure, account})) << "the account stays";

  app->fail = true;
  runTask(cubit->getPayout());
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4].status, PayoutStatus::loading);
  EXPECT_EQ(seen[5].status, PayoutStatus::failure);
}

}  // namespace
}  // namespace zelmora
