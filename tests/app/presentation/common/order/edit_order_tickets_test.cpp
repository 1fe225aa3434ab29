// A saved order edit prints through the real print state holder: the netted void and added
// tickets at the kitchen stations and the labels of the added lines.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>

#include "app/presentation/common/printer/edit_order_print_bridge.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/common/printer/print_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora::order_test {
namespace {

using zelmora_test::loopbackStation;

// Replaces the recorder used by the base fixture with the real print holder, so a save runs
// through netting, station choice and the follow-up calls. Printer progress and follow-ups are
// recorded instead of being acted on.
class EditOrderTicketsTest : public OrderFixture {
 protected:
  EditOrderTicketsTest() {
    // Each label station takes a single product. With applyAllCategories left on, the product list
    // would not be what decides, and the tests could not show that a label goes only where its
    // product is set.
    POSPrinterDevice juiceLabels = loopbackStation("juiceLabels", 9302, DevicePrinterMode::label);
    juiceLabels.setting.productIds = {qs("juice")};
    juiceLabels.setting.applyAllCategories = false;
    POSPrinterDevice cakeLabels = loopbackStation("cakeLabels", 9303, DevicePrinterMode::label);
    cakeLabels.setting.productIds = {qs("cake")};
    cakeLabels.setting.applyAllCategories = false;
    // The stations must be stored before the print holder is asked to load them below.
    zelmora_test::runTask(store.data->savePrinters(
        {loopbackStation("k1", 9300, DevicePrinterMode::receipt),
         loopbackStation("k2", 9301, DevicePrinterMode::receipt), juiceLabels, cakeLabels}));
    PrinterDeviceBlocDeps deps;
    deps.data = store.data;
    deps.progress = progress;
    deps.followUps = followUps;
    printing = std::make_shared<PrinterDeviceBloc>(std::move(deps));
    bool loaded = false;
    // Loading finishes through the event loop, so the fixture waits for the callback, up to five
    // seconds. Saving earlier could find no stations to print on.
    printing->add(GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));

    // The same edit holder, its tickets going to the print holder instead of a recorder.
    bloc->close();
    OrderEditEnvironment env;
    // The bridge asks for the print holder through a function, so it looks it up when needed and
    // doesn't own it.
    env.printer = std::make_shared<PrinterEditOrderBridge>([this] { return printing; }, progress);
    env.staffName = [] { return qs("Mai"); };
    env.newId = [this] { return qs("new-%1").arg(++ids); };
    bloc = std::make_shared<OrderBloc>(cart, settings, discountBloc, interactor, env);
    // The new order holder starts without an edit, so the order is loaded again into this one.
    load();
  }
  // Closed while the store and the recorders it works with are still alive; members are destroyed
  // only after this body.
  ~EditOrderTicketsTest() override { printing->close(); }

  // Void and added tickets both arrive as "void" calls and are told apart by isCancel. Sorting by
  // station makes the result independent of which station reported first.
  std::vector<zelmora_test::FollowUpCall> ticketsWhere(bool isCancel) const {
    std::vector<zelmora_test::FollowUpCall> chosen;
    for (const auto& c : followUps->calls("void"))
      if (c.isCancel == isCancel) chosen.push_back(c);
    std::sort(chosen.begin(), chosen.end(),
              [](const auto& a, const auto& b) { return a.stationId < b.stationId; });
    return chosen;
  }

  zelmora_test::TempDataManager store;
  std::shared_ptr<zelmora_test::RecordingProgress> progress =
      std::make_shared<zelmora_test::RecordingProgress>();
  std::shared_ptr<zelmora_test::RecordingFollowUps> followUps =
      std::make_shared<zelmora_test::RecordingFollowUps>();
  std::shared_ptr<PrinterDeviceBloc> printing;
};

TEST_F(EditOrderTicketsTest, VoidingTwoAndAddingOneBackPrintsAVoidOfOneAndNoLabel) {
  // Voids both teas, then adds one back: 2 - 1 leaves a void of one. The added tea is used up by
  // the netting, so it must give neither an added ticket nor a label.
  bloc->add(OrderRemoveOrderItemEvent{qs("l1"), qs("wrong"), 2, 0, {}, {}});
  cart->add(AddItemEvent{cart_test::line("tea", 30000), false, {}});
  EXPECT_EQ(save(), qs("none"));

  // One netted ticket goes to each of the two receipt stations, which makes two calls.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticketsWhere(true).size() == 2u; }, 5000));
  for (const auto& ticket : ticketsWhere(true)) {
    EXPECT_EQ(ticket.quantities, std::vector<std::int64_t>{1}) << ticket.stationId.toStdString();
    // The quantities come from the ticket prepared at save time.
    EXPECT_TRUE(ticket.prepared);
  }
  EXPECT_EQ(ticketsWhere(true)[0].stationId, qs("k1"));
  EXPECT_EQ(ticketsWhere(true)[1].stationId, qs("k2"));
  EXPECT_TRUE(ticketsWhere(false).empty());
  EXPECT_TRUE(followUps->calls("label").empty());
  // Recorded progress is checked as well, since a job that started without reaching a follow-up
  // would show up only there.
  EXPECT_FALSE(std::any_of(
      progress->reports.begin(), progress->reports.end(), [](const PrintDeviceProgress& p) {
        return p.jobType == PrintJobType::label || p.jobType == PrintJobType::kitchen;
      }));
}

TEST_F(EditOrderTicketsTest, ANewLineGivesAKitchenTicketAndALabelWhereItsProductIsSet) {
  // Juice is a new product on this order, so nothing cancels it and its full quantity reaches both
  // kitchen stations.
  cart->add(AddItemEvent{cart_test::line("juice", 15000), false, {}});
  EXPECT_EQ(save(), qs("none"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return ticketsWhere(false).size() == 2u; }, 5000));
  EXPECT_EQ(ticketsWhere(false)[0].quantities, std::vector<std::int64_t>{1});
  // Labels are a separate job from the kitchen tickets and may end later, so they get their own
  // wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !followUps->calls("label").empty(); }, 5000));
  const auto labels = followUps->calls("label");
  // Exactly one call proves that the cake station stayed silent.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels.front().stationId, qs("juiceLabels"));
  EXPECT_TRUE(labels.front().force);
  EXPECT_TRUE(ticketsWhere(true).empty());
}

}  // namespace
}  // namespace zelmora::order_test
