/*
 * Checks how the extra-fee bloc loads the list of fees and which of them a user may tick or
 * untick. Each test builds a bloc over the real interactor and a fake repository, sends events
 * with add and reads state() straight after, with no event loop run in between. That works because
 * the fake's coroutine ends inside the call unless a closed gate holds it. What a toggle does
 * depends on whether the list was loaded before it, so the order of events is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/app_repository.h"
#include "app/presentation/common/extra_fee/extra_fee_bloc.h"
#include "app/presentation/common/extra_fee/extra_fee_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora {
namespace {

ExtraFee fee(const char* json) {
  return ExtraFee::fromJson(parseJson(json));
}

class FakeAppRepository final : public AppRepository {
 public:
  // Left unset, the answer still reports success but carries no data.
  std::optional<std::vector<ExtraFee>> fees;
  std::optional<std::string> error;
  // Not owned: the gate has to outlive the calls that wait on it.
  zelmora_test::CoroGate* gate = nullptr;

  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override {
    // The wait comes before error and fees are read, so the values set when the gate opens decide
    // the answer.
    if (gate) co_await gate->wait();
    // A set error wins over fees, so a test can leave the old list in place and still make the
    // call fail.
    if (error) throw std::runtime_error(*error);
    co_return BaseListResponse<ExtraFee>{.data = fees, .isSuccess = true};
  }

  // Not used by the holder.
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { throw unused(); }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override { throw unused(); }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { throw unused(); }
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override { throw unused(); }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { throw unused(); }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override { throw unused(); }
  QCoro::Task<std::optional<QString>> getPublicIP() override { throw unused(); }
  QCoro::Task<bool> isZuzu() override { throw unused(); }

 private:
  // The overrides that throw this hold no co_await or co_return, so they are plain functions and
  // the exception leaves at the call itself, not when a task is awaited.
  static std::logic_error unused() { return std::logic_error("not used by the holder"); }
};

std::shared_ptr<ExtraFeeInteractor> interactorOver(std::shared_ptr<FakeAppRepository> repository) {
  return std::make_shared<ExtraFeeInteractorImpl>(std::move(repository));
}

// Service charge required at dine-in, optional to go; a to-go packing fee; a fee required only
// from six guests up.
const char* const kServiceFee = R"({"id":"service","dineInApplyType":"REQUIRED",)"
                                R"("takeAwayApplyType":"OPTIONAL"})";
// Without a dineInApplyType the fee counts as not required at dine-in, as the table of cases below
// expects.
const char* const kPackingFee = R"({"id":"packing","takeAwayApplyType":"REQUIRED"})";
const char* const kGroupFee =
    R"({"id":"group","dineInApplyType":"REQUIRED",)"
    R"("conditionTree":{"type":"GUEST_COUNT","operator":"GTE","value":6}})";

OrderContext dineInWith(int guests) {
  OrderContext c;
  c.time = DateTime::local(2026, 12, 15, 12);
  c.guestCount = guests;
  return c;
}

TEST(ExtraFeeBlocTest, LoadShowsTheServersListAndKeepsItOnFailure) {
  auto repository = std::make_shared<FakeAppRepository>();
  zelmora_test::CoroGate gate;
  repository->gate = &gate;
  repository->fees = std::vector{fee(kServiceFee), fee(kPackingFee)};
  ExtraFeeBloc bloc(interactorOver(repository),
                    {.selectedExtraFees = {QStringLiteral("packing")}, .toGo = true});
  EXPECT_EQ(bloc.state().status, ExtraFeeStatus::initial);
  EXPECT_EQ(bloc.state().selectedExtraFees, std::vector{QStringLiteral("packing")});
  EXPECT_TRUE(bloc.state().toGo);

  bloc.add(GetExtraFeesEvent{});
  // The gate is still closed, so the request hangs and the loading state can be seen.
  EXPECT_EQ(bloc.state().status, ExtraFeeStatus::loading);
  gate.open();
  EXPECT_EQ(bloc.state().status, ExtraFeeStatus::success);
  EXPECT_EQ(*bloc.state().extraFees, (std::vector{fee(kServiceFee), fee(kPackingFee)}));

  repository->error = "offline";
  bloc.add(GetExtraFeesEvent{});
  EXPECT_EQ(bloc.state().status, ExtraFeeStatus::failure);
  EXPECT_EQ(bloc.state().extraFees->size(), 2u);
  EXPECT_EQ(bloc.state().selectedExtraFees, std::vector{QStringLiteral("packing")});

  // An answer without data is an empty list.
  repository->error.reset();
  repository->fees.reset();
  bloc.add(GetExtraFeesEvent{});
  EXPECT_EQ(bloc.state().status, ExtraFeeStatus::success);
  EXPECT_TRUE(bloc.state().extraFees->empty());
  EXPECT_EQ(logText(ExtraFeeStatus::failure), QStringLiteral("ExtraFeeStatus.failure"));
}

TEST(ExtraFeeBlocTest, RequiredFeesStayLockedAndOthersToggle) {
  const struct {
    const char* name;
    ExtraFeeBloc::Options options;
    const char* id;
    // True expects the id to end up ticked, false expects the selection to stay empty.
    bool toggles;
  } cases[] = {
      {"dine-in service charge is locked", {}, "service", false},
      {"to go, the take-away apply type decides", {.toGo = true}, "service", true},
      {"dine-in packing fee is optional", {}, "packing", true},
      {"to go, the packing fee is locked", {.toGo = true}, "packing", false},
      {"four guests: the group fee's condition fails",
       {.orderContext = dineInWith(4)},
       "group",
       true},
      {"six guests: the group fee is locked", {.orderContext = dineInWith(6)}, "group", false},
      {"a context decides the channel, not the flag",
       {.orderContext = dineInWith(2), .toGo = true},
       "service",
       false},
      {"an id that was not loaded toggles", {}, "unknown", true},
  };
  // With four guests the condition of at least 6 fails, so the required group fee is not locked
  // and the selection becomes {group}. With six it holds and the selection stays empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<FakeAppRepository>();
    repository->fees = std::vector{fee(kServiceFee), fee(kPackingFee), fee(kGroupFee)};
    ExtraFeeBloc bloc(interactorOver(repository), c.options);
    // The load has to come first: without a list every id toggles, and the locked cases would end
    // up ticked.
    bloc.add(GetExtraFeesEvent{});
    const QString id = QString::fromUtf8(c.id);
    bloc.add(ToggleExtraFeeEvent{id});
    EXPECT_EQ(bloc.state().selectedExtraFees, c.toggles ? std::vector{id} : std::vector<QString>{});
  }
}

TEST(ExtraFeeBlocTest, ToggleKeepsTheOrderOfTicking) {
  auto repository = std::make_shared<FakeAppRepository>();
  repository->fees = std::vector{fee(kServiceFee), fee(kPackingFee)};
  ExtraFeeBloc bloc(interactorOver(repository), {.selectedExtraFees = {QStringLiteral("a")}});
  // Before the fees are loaded every id toggles, the required one too.
  bloc.add(ToggleExtraFeeEvent{QStringLiteral("service")});
  bloc.add(ToggleExtraFeeEvent{QStringLiteral("b")});
  EXPECT_EQ(bloc.state().selectedExtraFees,
            (std::vector{QStringLiteral("a"), QStringLiteral("service"), QStringLiteral("b")}));

  bloc.add(GetExtraFeesEvent{});
  // From a, service, b the first toggle removes a, and the second appends it at the end: service,
  // b, a.
  bloc.add(ToggleExtraFeeEvent{QStringLiteral("a")});
  bloc.add(ToggleExtraFeeEvent{QStringLiteral("a")});
  bloc.add(ToggleExtraFeeEvent{QStringLiteral("service")});  // locked now: stays ticked
  EXPECT_EQ(bloc.state().selectedExtraFees,
            (std::vector{QStringLiteral("service"), QStringLiteral("b"), QStringLiteral("a")}));
}

}  // namespace
}  // namespace zelmora
