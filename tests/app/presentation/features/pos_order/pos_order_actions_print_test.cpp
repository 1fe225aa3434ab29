// The print operations of the order actions over a recording print holder: when the receipt-or-
// kitchen choice is offered, the customer receipt reprint and what it shows, the kitchen sheet's
// bound actions, and the row's highlight following the cleared failures.

#include <gtest/gtest.h>

#include "app/presentation/features/pos_order/widgets/kitchen_print_options_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"

namespace zelmora::actions_print_test {

using print_test::RecordingPrinter;
using print_test::station;
using refund_test::qs;

// Joins the refund rig to a printer double. The printer is shared, so a test sets stations,
// failures and answers on the same object that the actions hold and then reads from it what they
// sent.
struct PrintRig : refund_test::RefundSheetRig {
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();

  // The actions get the rig's own refund holder, so an order put into `refund` is what a detail
  // prints. `rowOrder` is the order a list row brings along; without it the holder's order is the
  // only source.
  PosOrderActions* printActions(bool isDetail, std::optional<PosOrder> rowOrder = std::nullopt) {
    PosOrderActionsDeps deps;
    deps.detail = refund.bloc;
    deps.user = user;
    deps.setting = setting;
    deps.printer = printer;
    deps.interactor = refund.interactor;
    deps.isDetail = isDetail;
    deps.order = std::move(rowOrder);
    return new PosOrderActions(host, std::move(deps));
  }
  // Depth 1 is the bare page, so only an entry above it can be a sheet. The cast gives null when
  // the top widget is of another type.
  BaseBottomSheet* sheet() const {
    return root->depth() > 1 && root->top() ? dynamic_cast<BaseBottomSheet*>(root->top()->widget())
                                            : nullptr;
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    // Null both when no sheet is open and when the open sheet has no such child, so a test can
    // also use it to show that something is not offered.
    return sheet() ? sheet()->findChild<W*>(qs(name)) : nullptr;
  }
  void waitSheet() {
    // A sheet that still carries a graphics effect is not treated as ready; tapping waits until
    // the effect is gone and the window has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() && !sheet()->graphicsEffect(); }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  }
};

TEST(PosOrderActionsPrint, TheChoiceOnlyWithANonLabelKitchenStation) {
  // The print mode alone sets this station apart. `grill` is made without one and counts as a
  // ticket station.
  const POSPrinterDevice label = station("lbl", "Labels", "127.0.0.5", DevicePrinterMode::label);
  const POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
  const struct {
    const char* name;
    std::vector<POSPrinterDevice> stations;
    bool choice;
  } cases[] = {{"no kitchen station", {}, false},
               {"label stations only", {label}, false},
               {"a ticket station", {label, grill}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintRig rig;
    rig.printer->stations = c.stations;
    PosOrderActions* actions = rig.printActions(true);
    // No row order is passed here, so the "o-1" expected below can only come from the holder,
    // which must have it before the print starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.refund.state().order.has_value(); }, 2000));
    actions->handlePrint();
    // With a ticket station the request waits for the tap; without one handlePrint sends it
    // straight away. Both ways must end in the same single event, so the checks below are shared.
    if (c.choice) {
      rig.waitSheet();
      EXPECT_TRUE(rig.printer->receipts.empty()) << "nothing before the choice";
      rig.click(rig.find("printCustomerReceipt"));
      EXPECT_EQ(rig.root->depth(), 1);
    }
    ASSERT_EQ(rig.printer->receipts.size(), 1u);
    const StartPrintCustomerReceiptEvent& sent = rig.printer->receipts[0];
    EXPECT_EQ(sent.orderId, qs("o-1"));
    EXPECT_TRUE(sent.reprint);
    EXPECT_EQ(sent.actionType, PrintActionTypeEnum::other);
    EXPECT_FALSE(sent.autoPrint);
    EXPECT_FALSE(sent.isCashPayment);
    EXPECT_EQ(sent.orderStatus, OrderStatusEnum::draft);
    EXPECT_EQ(sent.orderTag, qs("#1001"));
    // The receipt is marked as a reprint started by hand, while the kitchen requests further down
    // carry no analytics context at all.
    EXPECT_EQ(sent.analyticsContext,
              (PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::reprint}));
    EXPECT_TRUE(rig.printer->kitchens.empty());
  }
}

TEST(PosOrderActionsPrint, ADetailReprintReloadsTheOrderARowDoesNot) {
  for (const bool isDetail : {true, false}) {
    SCOPED_TRACE(isDetail ? "detail" : "row");
    PrintRig rig;
    // Same id as the held order, so only the print count, 2, tells a reloaded order from the one
    // already there.
    PosOrder printedTwice = refund_test::refundableOrder("o-1");
    printedTwice.numberOfPrinted = 2;
    PosOrderActions* actions = rig.printActions(isDetail, refund_test::refundableOrder("o-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.refund.state().order.has_value(); }, 2000));
    rig.refund.interactor->orders[qs("o-1")] = printedTwice;  // the server counted the prints
    actions->onPrint();
    ASSERT_EQ(rig.printer->receipts.size(), 1u);
    if (isDetail) {
      // The holder had its order before the count changed on the interactor, so a 2 here proves a
      // new read after the print.
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return rig.refund.state().order->numberOfPrinted == 2; }, 2000));
      EXPECT_EQ(printReceiptLabel(rig.refund.state().order->numberOfPrinted), qs("Re - Print (2)"));
    } else {
      // There is no event to wait for when nothing should happen, so a fixed pause gives a stray
      // reload time to show. The rig's own order arrives without a recorded detail read, which is
      // why an empty call list is the proof.
      QTest::qWait(50);
      EXPECT_TRUE(rig.refund.interactor->detail.calls.empty());
    }
  }
}

TEST(PosOrderActionsPrint, WhatTheReprintShows) {
  const struct {
    const char* name;
    std::optional<OrderItemTypeEnum> type;
    OrderStatusEnum status;
    // What the printer double answers to the receipt request: an error text, or none when it
    // printed.
    std::optional<QString> answer;
    std::vector<QString> toasts;
    // 0 means the order is refused before the printer is asked. An error answer still counts 1,
    // because the request had gone out.
    size_t sent;
  } cases[] = {
      {"no station prints receipts",
       std::nullopt,
       OrderStatusEnum::completed,
       qs("no_equipment_setting"),
       {qs("No equipment settings!")},
       1},
      {"another error: the holder reports it",
       std::nullopt,
       OrderStatusEnum::completed,
       qs("Connection refused"),
       {},
       1},
      {"printed", std::nullopt, OrderStatusEnum::completed, std::nullopt, {}, 1},
      {"an open gift-card order",
       OrderItemTypeEnum::gift_card,
       OrderStatusEnum::processing,
       std::nullopt,
       {qs("This order cannot be printed")},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintRig rig;
    PosOrder order = refund_test::refundableOrder("o-2");
    order.orderItemType = c.type;
    order.status = c.status;
    rig.refund.hold(order);
    // The rig starts with "o-1", so the wait is for the id; merely having an order could be met by
    // the wrong one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.refund.state().order && rig.refund.state().order->id == qs("o-2"); },
        2000));
    rig.printer->receiptAnswer = c.answer;
    rig.printActions(false)->onPrint();
    EXPECT_EQ(rig.printer->receipts.size(), c.sent);
    EXPECT_EQ(rig.toasts(), c.toasts);
  }
}

TEST(PosOrderActionsPrint, KitchenSheetActionsCloseItBeforeTheirRequest) {
  const POSPrinterDevice label = station("lbl", "Labels", "127.0.0.5", DevicePrinterMode::label);
  const POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
  const POSPrinterDevice bar = station("bar", "Bar", "127.0.0.3");
  PosOrder order = refund_test::refundableOrder("o-1");
  // One line is enough for the by-item case. The test never ticks it, yet expects "l1" to be sent,
  // so lines start out selected.
  OrderItem pho;
  pho.id = qs("l1");
  pho.productId = qs("p1");
  pho.productName = qs("Pho");
  order.orderItems = {pho};
  const struct {
    const char* name;
    const char* tap;
    // An absent list means no restriction, here and for the item ids. "all" therefore expects
    // neither, not a list naming every station.
    std::optional<std::vector<QString>> stations;
    std::optional<std::vector<QString>> itemIds;
  } cases[] = {
      {"all", "printAllKitchens", std::nullopt, std::nullopt},
      {"one station", "printStation_1", std::vector<QString>{qs("bar")}, std::nullopt},
      {"by item", "printSelectedItems", std::nullopt, std::vector<QString>{qs("l1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintRig rig;
    rig.refund.hold(order);
    // Tiles are numbered over the ticket stations only: the label printer comes first in this list
    // but takes no number, so grill is printStation_0, bar is printStation_1 and printStation_2
    // does not exist.
    rig.printer->stations = {label, grill, bar};
    // A failure recorded for one station must not narrow or widen what the taps below send.
    rig.printer->fail("o-1", grill, "Connection refused");
    PosOrderActions* actions = rig.printActions(false, order);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.refund.state().order.has_value(); }, 2000));
    actions->handlePrint();
    rig.waitSheet();
    // The first sheet is the receipt-or-kitchen choice. Its tap brings up the kitchen sheet, which
    // needs a wait of its own before it can be searched.
    rig.click(rig.find("printKitchenTicket"));
    rig.waitSheet();
    auto* sheet = rig.find<KitchenPrintOptionsBottomSheet>("kitchenPrintOptions");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(rig.find("printStation_2"), nullptr) << "no label station offered";
    // The std::string makes this a comparison of text; two char pointers would compare addresses.
    if (c.tap == std::string("printSelectedItems")) sheet->setMode(KitchenPrintMode::byItem);
    rig.click(rig.find(c.tap));
    EXPECT_EQ(rig.root->depth(), 1) << "closed";
    ASSERT_EQ(rig.printer->kitchens.size(), 1u);
    const PrintKitchenReceiptEvent& sent = rig.printer->kitchens[0];
    EXPECT_EQ(sent.orderId, qs("o-1"));
    EXPECT_EQ(sent.actionType, PrintActionTypeEnum::other);
    EXPECT_EQ(sent.analyticsContext, std::nullopt);
    // The event carries whole devices, the table only ids. The emplace comes before the loop so
    // that an empty list stays different from an absent one.
    std::optional<std::vector<QString>> stations;
    if (sent.stations) {
      stations.emplace();
      for (const auto& s : *sent.stations) stations->push_back(s.id);
    }
    EXPECT_EQ(stations, c.stations);
    EXPECT_EQ(sent.itemIds, c.itemIds);
    EXPECT_TRUE(rig.printer->receipts.empty());
  }
}

TEST(PosOrderActionsPrint, ClearingInTheKitchenSheetTurnsTheRowPlain) {
  PrintRig rig;
  const POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
  rig.printer->stations = {grill};
  rig.printer->fail("o-1", grill, "Connection refused");
  PosOrder order = refund_test::refundableOrder("o-1");
  PosOrderActions* actions = rig.printActions(false, order);
  // The highlight is looked up by order id in the printer's failures, so the row needs no state of
  // its own for it.
  EXPECT_TRUE(printActionHighlighted(rig.printer.get(), qs("o-1")));
  // The row's print icon: the row's order goes into the holder first.
  rig.refund.bloc->add(AddOrderDetailEvent{refund_test::refundableOrder("o-other"), {}});
  // The callback runs once the row's order is in the holder. "o-other" was put there first, so
  // finding "o-1" afterwards shows that the sheet did not open over the earlier order.
  actions->addOrder([actions] { actions->onPrintKitchen(); });
  rig.waitSheet();
  EXPECT_EQ(rig.refund.state().order->id, qs("o-1"));
  rig.click(rig.find("printStation_0")->findChild<InkwellWidget*>(qs("tileClear")));
  // Depth 2 is the page plus the sheet.
  EXPECT_EQ(rig.root->depth(), 2) << "clearing keeps the sheet open";
  EXPECT_FALSE(printActionHighlighted(rig.printer.get(), qs("o-1")));
  EXPECT_FALSE(
      rig.find("printAllKitchens")->findChild<InkwellWidget*>(qs("tileClear"))->isVisible())
      << "nothing left to clear";
  // Clearing an order without failures, or without an id, changes nothing.
  const PrintFailureMap before = rig.printer->failures->state();
  // The only failure of "o-1" was cleared through the tile above, so this is the call for an order
  // that has none.
  rig.printer->clearPrintFailure(qs("o-1"));
  rig.printer->clearPrintFailure(QString());
  EXPECT_EQ(rig.printer->failures->state(), before);
  EXPECT_TRUE(rig.printer->kitchens.empty());

  // The detail never reloads through addOrder.
  int ran = 0;
  // The callback is dropped as well, so work that a detail must do cannot be handed to addOrder.
  rig.printActions(true, order)->addOrder([&] { ++ran; });
  QTest::qWait(50);
  EXPECT_EQ(ran, 0);
}

}  // namespace zelmora::actions_print_test
