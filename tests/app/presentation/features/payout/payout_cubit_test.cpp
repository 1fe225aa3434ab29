// The payout page's holder over a fake app interactor (the states in order for an account, an
// answer without one after an account (kept), a thrown error) and its account panel.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payout/payout_cubit.h"
#include "app/presentation/features/payout/payout_info_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using zelmora_test::runTask;

namespace zelmora {
namespace {

// Checks the payout holder and the account panel without a server or a page. The fake interactor
// returns whatever the test put in its answer, or throws when told to, and the holder turns that
// into states which a listener collects in order. One fake and one holder serve all three loads,
// so each load starts from the state the one before it left. The panel test needs no holder: it
// builds an account by hand and compares the rows, cards and colours made from it.
class PayoutApp final : public AppInteractor {
 public:
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { co_return {}; }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override { co_return {}; }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { co_return {}; }
  QCoro::Task<bool> isZuzu() override { co_return false; }
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override { co_return {}; }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override {
    // The throw happens inside the coroutine, so the task stores it and it comes out where the
    // holder awaits the answer, not at the call itself.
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

  // An empty answer carries no data, so this load ends in failure while the account from the first
  // load has to survive in the state.
  app->answer = {};
  runTask(cubit->getPayout());
  EXPECT_EQ(cubit->state(), (PayoutState{PayoutStatus::failure, account})) << "the account stays";

  app->fail = true;
  runTask(cubit->getPayout());
  // Each of the three loads emits loading and then its outcome, which makes six states and puts
  // the last load at indexes 4 and 5.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4].status, PayoutStatus::loading);
  EXPECT_EQ(seen[5].status, PayoutStatus::failure);
}

PaymentInstrument instrument(const char* type, bool enabled) {
  PaymentInstrument i;
  i.name = u"Nguyễn Văn A"_s;
  i.instrumentType = QString::fromLatin1(type);
  i.enabled = enabled;
  i.bankCode = u"VCB"_s;
  i.maskedAccountNumber = u"****6789"_s;
  i.lastFour = u"4242"_s;
  return i;
}

TEST(PayoutInfoTest, ABankAccountAndACardShowTheirOwnRows) {
  UserPayout account;
  account.merchantId = u"m-1"_s;
  account.status = u"verified"_s;
  using Rows = std::vector<std::pair<QString, QString>>;
  EXPECT_EQ(payoutInstrumentRows(account, instrument("BANK_ACCOUNT", true)),
            (Rows{{u"Merchant ID"_s, u"m-1"_s}, {u"Name"_s, u"Nguyễn Văn A"_s},
                  {u"Verified"_s, u"verified"_s}, {u"Bank code"_s, u"VCB"_s},
                  {u"Account"_s, u"****6789"_s}, {u"Status"_s, u"Active"_s}}));
  PaymentInstrument card = instrument("PAYMENT_CARD", false);
  // A missing name keeps its row with an empty value; the row is not dropped, so the order of the
  // rows stays the same.
  card.name.reset();
  EXPECT_EQ(payoutInstrumentRows(account, card),
            (Rows{{u"Merchant ID"_s, u"m-1"_s}, {u"Name"_s, QString()},
                  {u"Verified"_s, u"verified"_s}, {u"Last 4 digits"_s, u"4242"_s},
                  {u"Status"_s, u"Inactive"_s}}));

  account.paymentInstruments = {instrument("BANK_ACCOUNT", true), card};
  PayoutInfoWidget panel(account);
  ASSERT_EQ(panel.cards().size(), 2u);
  for (QWidget* c : panel.cards()) {
    const auto values = c->findChildren<ThemedLabel*>(u"payoutValue"_s);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front()->text(), u"m-1"_s) << "each card repeats the merchant id";
    EXPECT_EQ(values.front()->textFormat(), Qt::PlainText);
  }
  // An account without instruments gives no card at all, not even one for the merchant id.
  EXPECT_TRUE(PayoutInfoWidget(UserPayout{}).cards().empty());
  for (const ContrastPair& pair : payoutCardContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5) << pair.name;
}

}  // namespace
}  // namespace zelmora
