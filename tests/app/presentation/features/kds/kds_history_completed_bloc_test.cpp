// The completed-order holder over a fake repository: load, recall of chosen quantities and
// clear, each reloading after success.

#include <gtest/gtest.h>

#include "app/common/di/service_locator.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/kds_module.h"
#include "kds_fake_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::KdsHistoryCompletedStatus;
using zelmora::KdsOrder;

// Scripts the fake repository's replies, adds one event at a time to the bloc and reads its state
// straight afterwards, without turning an event loop. In the bloc tests a reply is set before the
// event that uses it; then the bloc's state, the calls recorded by the fake and the completions
// gathered in `answers` are compared. In those completions nullopt stands for success and "error"
// for a refusal. The last test leaves loading aside and checks which objects the service locator
// makes anew and which it shares.
KdsOrder closed(const char* id) {
  KdsOrder o;
  o.id = QString::fromLatin1(id);
  return o;
}

class KdsHistoryCompletedBlocTest : public ::testing::Test {
 protected:
  // Closes the bloc while `answers` still exists: the completions write into that member, and as
  // the last one declared it is destroyed first.
  void TearDown() override { bloc->close(); }
  zelmora::Completion answer() {
    return [this](std::optional<QString> e) { answers.push_back(std::move(e)); };
  }

  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<zelmora::KdsHistoryCompletedBloc> bloc =
      std::make_shared<zelmora::KdsHistoryCompletedBloc>(repo);
  std::vector<std::optional<QString>> answers;
};

TEST_F(KdsHistoryCompletedBlocTest, LoadsAndAFailedLoadIsAnEmptyList) {
  repo->history.answer({closed("a"), closed("b")});
  bloc->add(zelmora::KdsHistoryCompletedGetOrders{});
  EXPECT_EQ(bloc->state().status, KdsHistoryCompletedStatus::success);
  EXPECT_EQ(bloc->state().orders->size(), 2u);

  // The repository answers a failed call with an empty list.
  repo->history.reply = [] {
    return zelmora::BaseResponse<std::vector<KdsOrder>>{.data = std::vector<KdsOrder>{},
                                                        .isSuccess = false};
  };
  bloc->add(zelmora::KdsHistoryCompletedGetOrders{});
  EXPECT_EQ(bloc->state().status, KdsHistoryCompletedStatus::success);
  EXPECT_TRUE(bloc->state().orders->empty());

  repo->history.answer({closed("a")});
  bloc->add(zelmora::KdsHistoryCompletedGetOrders{});
  // A reply that throws ends in the failure status, unlike the empty failed reply above, and the
  // one order loaded just before it stays in the state.
  repo->history.reply = []() -> zelmora::BaseResponse<std::vector<KdsOrder>> {
    throw std::runtime_error("decode");
  };
  bloc->add(zelmora::KdsHistoryCompletedGetOrders{});
  EXPECT_EQ(bloc->state().status, KdsHistoryCompletedStatus::failure);
  EXPECT_EQ(bloc->state().orders->size(), 1u) << "kept";
}

TEST_F(KdsHistoryCompletedBlocTest, RecallSendsOnlyLinesAboveZeroAndReloadsOnTrue) {
  repo->history.answer({});
  // The quantities lie on both sides of the limit: 2 and 1 pass, 0 and -1 are dropped, so a-1 and
  // a-4 go out in their old order.
  const zelmora::KdsRecallOrderRequest request{
      .orderId = u"a"_s,
      .orderItems = {{u"a-1"_s, 2}, {u"a-2"_s, 0}, {u"a-3"_s, -1}, {u"a-4"_s, 1}}};
  repo->recall.answer(true);
  bloc->add(zelmora::KdsHistoryCompletedRecallOrder{request, answer()});
  ASSERT_EQ(repo->recalls.size(), 1u);
  EXPECT_EQ(repo->recalls[0].orderItems,
            (std::vector<zelmora::KdsRecallOrderItem>{{u"a-1"_s, 2}, {u"a-4"_s, 1}}));
  // The test asks for no load itself, so this one comes from the accepted recall.
  EXPECT_EQ(repo->history.count, 1);

  repo->recall.answer(false);
  bloc->add(zelmora::KdsHistoryCompletedRecallOrder{request, answer()});
  EXPECT_EQ(repo->history.count, 1) << "no reload after a refusal";
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt, u"error"_s}));
}

TEST_F(KdsHistoryCompletedBlocTest, ClearEmptiesAtOnceThenReloads) {
  repo->history.answer({closed("a"), closed("b")});
  bloc->add(zelmora::KdsHistoryCompletedGetOrders{});
  // Holds back the next history reply, so that the state between the clearing and the reload can
  // be read.
  auto gate = repo->history.hold();
  repo->history.answer({closed("c")});
  repo->clearHistory.answer(true);
  bloc->add(zelmora::KdsHistoryCompletedClearOrders{answer()});
  EXPECT_EQ(answers, std::vector<std::optional<QString>>{std::nullopt});
  EXPECT_TRUE(bloc->state().orders->empty());
  // The second load is already asked for although its reply still waits at the gate.
  EXPECT_EQ(repo->history.count, 2);
  gate->open();
  EXPECT_EQ(bloc->state().orders->size(), 1u);

  // A refused clear neither empties the list nor reloads: order c stays and the count remains 2.
  repo->clearHistory.answer(false);
  bloc->add(zelmora::KdsHistoryCompletedClearOrders{answer()});
  EXPECT_EQ(answers.back(), u"error"_s);
  EXPECT_EQ(bloc->state().orders->size(), 1u);
  EXPECT_EQ(repo->history.count, 2);
}

TEST(KdsModuleTest, EachOpeningGetsItsOwnHoldersAndTheSettingsAreShared) {
  zelmora::ServiceLocator locator;
  locator.registerSingleton<zelmora::KdsRepository>(std::make_shared<FakeKdsRepository>());
  zelmora::provideKds(locator);
  // Both holders are kept in locals, so the first is still alive when the second is made and their
  // addresses must differ if they are separate objects.
  const auto orders = locator.get<zelmora::KdsOrderBloc>();
  const auto otherOrders = locator.get<zelmora::KdsOrderBloc>();
  EXPECT_NE(orders, otherOrders);
  EXPECT_NE(locator.get<zelmora::KdsHistoryCompletedBloc>(),
            locator.get<zelmora::KdsHistoryCompletedBloc>());
  EXPECT_EQ(locator.get<zelmora::KdsConfigCubit>(), locator.get<zelmora::KdsConfigCubit>());
  orders->close();
  otherOrders->close();
}

}  // namespace
}  // namespace zelmora_test
