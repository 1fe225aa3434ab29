// A saved edit of a placed order, walked in the built program against the sample shop from its
// own buttons: the cashier of the dollar shop places a dine-in order, starts a new cart, opens
// the order from the history's "Edit" (the manager's PIN), voids one unit with a reason, adds a
// line and duplicates one, and saves. The shop's stored order, the kitchen's change ticket, the
// history row, the detail, the editor opened again and the payment screen then show the same
// edit; the order is paid in cash, and the cart the cashier was filling is still there.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/order_print.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/test_paths.h"

namespace order_edit_money_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const char* const kShop = "shop-sf";

// The sample profile's stations of the signed-in shop on test printers: the bill at `bill`; its
// kitchen twice, as the profile has it, making an order when it is placed and told of removed
// lines (at `placing`), and as a kitchen set to make an order once it is paid (at `paying`).
void pointStations(zelmora_test::FakePrinter& bill, zelmora_test::FakePrinter& placing,
                   zelmora_test::FakePrinter& paying) {
  using namespace zelmora;
  answerReady({&bill, &placing, &paying});
  std::vector<POSPrinterDevice> stations;
  for (POSPrinterDevice station : profileStations()) {
    if (station.hasCustomerReceipt()) {
      station.port = bill.port();
      stations.push_back(station);
      continue;
    }
    ASSERT_FALSE(station.setting.printWhenPay) << "the profile's kitchen makes placed orders";
    ASSERT_TRUE(station.setting.printWhenCancelItem) << "the profile's kitchen prints voids";
    station.port = placing.port();
    stations.push_back(station);
    station.id = station.id + u"-paying"_s;
    station.name = u"Bep 2"_s;
    station.port = paying.port();
    station.setting.printWhenPay = true;
    station.setting.printWhenCancelItem = false;
    stations.push_back(station);
  }
  ASSERT_EQ(stations.size(), 3u);
  loadStations(stations);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(ServiceLocator::instance().get<PrinterDeviceBloc>()->serviceReceiptDevices().size(),
            2u);
}

// The toasts shown over `within`, for a failure's message.
std::string toastsOver(QWidget* within) {
  std::string shown;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible()) shown += "[" + top->objectName().toStdString() + "]";
  for (const char* name :
       {"selectTableWidget", "inputTicketBottomSheet", "inputCustomerInfoBottomSheet"})
    if (shownWidget(QString::fromLatin1(name))) shown += std::string(" shown:") + name;
  if (auto* host = zelmora::ToastHost::of(within))
    for (auto* toast : host->toasts())
      shown += toast->messageLabel()->fullText().toStdString() + " | ";
  return shown;
}

class OrderEditMoneyEndToEndTest : public ::testing::Test {};

TEST_F(OrderEditMoneyEndToEndTest, ASavedEditIsWhatEveryScreenTheKitchenAndThePaymentShow) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the order edit walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "OrderEditMoneyEndToEndTest", "OrderEditWalkStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(u"PUT /api/v2/kiosk/orders/void-order -> 200"_s); },
      10000))
      << shop.output().toStdString();
  EXPECT_TRUE(shopLinesArrived(shop));
  const QStringList refused = refusedCalls(shop.output());
  EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
}

TEST_F(OrderEditMoneyEndToEndTest, OrderEditWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the order edit walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  zelmora_test::FakePrinter paidKitchen;
  pointStations(billPrinter, kitchenPrinter, paidKitchen);
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto cart = locator.get<CartBloc>();
  auto orders = locator.get<OrderBloc>();
  const Currency usd = Currency::usd;

  // ---- placing: two bottles of water and a can of coffee, dine-in at T3 for two guests ----
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_TRUE(list);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->rowOf(u"sf-p065"_s) && list->isVisible(); }, 20000));
  const auto lines = [&] { return *cart->activeCart().items; };
  for (const char* id : {"sf-p065", "sf-p065", "sf-p070"}) {
    tapGridTile(throttle, list, id);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return lines().size() == 2 && lines()[0].quantity == 2; }, 10000))
      << shopLog();
  ASSERT_EQ(cart->activeCart().type, CartType::dineIn);
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  QWidget* place = panel->footer()->panel()->mainButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return place->isEnabled(); }, 10000));
  tap(throttle, place);
  QWidget* table = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->objectName() == u"table_sf-t3"_s && top->isVisible()) table = top;
        return table != nullptr;
      },
      10000))
      << "the table picker";
  tap(throttle, table->findChild<QWidget*>(u"tableCard"_s));
  QLineEdit* pax = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (pax = qobject_cast<QLineEdit*>(shownWidget(u"paxField"_s))); }, 10000))
      << "the guest editor";
  QWidget* guests = shownWidget(u"editOrderMemberWidget"_s);
  ASSERT_TRUE(guests);
  for (const char* key : {"key_remove", "key_2"})
    tap(throttle, guests->findChild<QWidget*>(QString::fromLatin1(key)));
  tapNamed(throttle, u"confirmButton"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(u"paxField"_s); }, 10000));
  tap(throttle, place);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->empty(); }, 20000))
      << shopLog();

  Json placed;
  for (int n = 1; n <= 40 && !placed.is_object(); ++n) {
    const Json found = managerGet(kShop, u"/api/v1/kiosk/orders/order-%1"_s.arg(n));
    if (found.is_object() && found.value("tableId", Json()) == "sf-t3") placed = found;
  }
  ASSERT_TRUE(placed.is_object()) << shopLog();
  const QString orderId = QString::fromStdString(placed["id"].get<std::string>());
  ASSERT_EQ(storedLines(placed), u"sf-p065 x2, sf-p070 x1"_s);
  // The placing's ticket at the kitchen that makes orders as they come; none where they are
  // made once paid.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return printedText(kitchenPrinter).contains(u"Ca phe lon"_s); }, 60000))
      << printedText(kitchenPrinter).toStdString();
  kitchenPrinter.clearReceived();
  EXPECT_TRUE(paidKitchen.received().isEmpty());

  // ---- a new cart is being filled when the order is opened for editing ----
  tapGridTile(throttle, list, "sf-p066");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 10000));
  const QString draftId = cart->state().activeCartId;
  const auto draftLines = [&]() -> QStringList {
    QStringList ids;
    if (const Cart* draft = cart->state().cartById(draftId))
      for (const Product& line : *draft->items)
        ids << line.id.value_or(QString()) + u" x"_s + QString::number(line.quantity);
    return ids;
  };
  ASSERT_EQ(draftLines(), QStringList{u"sf-p066 x1"_s});

  // ---- the history's "Edit": the cashier needs the manager's PIN ----
  PosOrderScreen* history = openHistoryAt(program, throttle, orderId);
  ASSERT_TRUE(history);
  clickRowControl(throttle, history->list(), orderId, row_control::of(PosOrderAction::edit));
  if (HasFatalFailure()) return;
  const std::string pinTrouble = managerTypesThePin(throttle);
  ASSERT_TRUE(pinTrouble.empty()) << pinTrouble;
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  OrderEditWidget* edit = settledEditPanel(screen, 2);
  ASSERT_TRUE(edit);
  EXPECT_EQ(orders->approvedById().value_or(QString()), u"user-manager"_s);
  EXPECT_EQ(draftLines(), QStringList{u"sf-p066 x1"_s}) << "opening the edit keeps the cart";

  // One of the two waters is voided, out of stock: no second PIN, the approval stands.
  voidOneUnit(throttle, edit, "sf-p065");
  if (HasFatalFailure()) return;

  // A bag of ice from the grid, and the can of coffee duplicated.
  tapGridTile(throttle, list, "sf-p067");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->newRows().size() == 1; }, 10000)) << shopLog();
  OrderEditItemWidget* coffee = activeRowOf(edit, "sf-p070");
  ASSERT_TRUE(coffee);
  QWidget* duplicate = coffee->findChild<QWidget*>(u"duplicateOrderItem"_s);
  ASSERT_TRUE(duplicate && duplicate->isVisible());
  if (auto* target = duplicate->findChild<InkwellWidget*>()) duplicate = target;
  tap(throttle, duplicate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->newRows().size() == 2; }, 10000)) << shopLog();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return orders->state().status != OrderStatus::loading &&
               !LoadingOverlay::instance().visible();
      },
      10000));

  // "Save change": the panel gives way to the cart the cashier was filling.
  QPointer<OrderEditWidget> editGone(edit);
  // The footer is built anew with each figure: its buttons show once the loop has run.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return edit->footer()->panel()->secondButton()->isVisible(); }, 5000));
  tap(throttle, edit->footer()->panel()->secondButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !orders->isEditOrder() && !editGone &&
               dynamic_cast<CartInfoWidget*>(screen->rightPanel()) != nullptr;
      },
      20000))
      << "the cart panel again; toasts: " << toastsOver(screen) << "; top "
      << program.topRoute().toStdString();
  EXPECT_EQ(cart->state().activeCartId, draftId);
  EXPECT_EQ(draftLines(), QStringList{u"sf-p066 x1"_s}) << "the cart being filled survives";

  // ---- the shop's stored order: the void kept as a line of its own, the duplicate added to
  // its equal line, the new line, and the figures of what is left ----
  const Json edited = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(edited.is_object());
  // The duplicate is a line of its own: the placed line carries no price key to match it by.
  EXPECT_EQ(storedLines(edited).toStdString(),
            "sf-p065 x1, sf-p065 x1 voided: Item is out of stock, sf-p070 x1, sf-p067 x1, "
            "sf-p070 x1");
  // 0.40 + 2 x 0.60 + 0.08 = 1.68; the 5 % service charge 0.08 and the towel service 0.25;
  // 8.625 % of lines and fees, 0.17, as the editor taxes them: 2.18.
  EXPECT_EQ(centsOf(edited, "subTotal"), 168) << edited.dump();
  EXPECT_EQ(centsOf(edited, "taxAmount"), 17);
  EXPECT_EQ(centsOf(edited, "extraFee"), 33);
  const double total = centsOf(edited, "grandTotal");
  EXPECT_EQ(total, 218);
  EXPECT_EQ(edited.value("itemQuantity", 0), 4);

  // ---- the kitchen gets the change: one more coffee and the ice to make, one water voided;
  // the kitchen that makes paid orders gets nothing yet ----
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QString text = printedText(kitchenPrinter);
        return text.contains(u"Them da"_s) && text.contains(u"Nuoc suoi"_s);
      },
      60000))
      << printedText(kitchenPrinter).toStdString();
  const QStringList change = printedText(kitchenPrinter).split(u'\n');
  const auto ticketLines = [](const QStringList& text, const QString& name) {
    QStringList found;
    for (const QString& line : text)
      if (line.contains(name)) found << line.trimmed();
    return found.join(u" | "_s).toStdString();
  };
  EXPECT_EQ(ticketLines(change, u"Them da"_s), "1  Them da");
  EXPECT_EQ(ticketLines(change, u"Ca phe lon"_s), "1  Ca phe lon");
  EXPECT_EQ(ticketLines(change, u"Nuoc suoi"_s).substr(0, 19), "1  Nuoc suoi (HUY)-");
  zelmora_test::savePrintoutPng(zelmora_test::readEscPos(kitchenPrinter.received()), 576, 48,
                                zelmora_test::binPath(u"../e2e-edit-kitchen-change.png"));
  EXPECT_TRUE(paidKitchen.received().isEmpty()) << printedText(paidKitchen).toStdString();

  // The lines a receipt prices, from the shop's print form: the voided unit is not among them,
  // and they add up to the subtotal.
  const Json printForm = managerGet(kShop, u"/api/v1/kiosk/order/print/"_s + orderId);
  ASSERT_TRUE(printForm.is_object()) << printForm.dump();
  const OrderPrint printed = OrderPrint::fromJson(printForm);
  double priced = 0;
  for (const OrderItemPrint& line : printed.orderItems)
    if (!line.deletedAt) priced += static_cast<double>(line.qty) * line.price;
  EXPECT_EQ(priced, centsOf(edited, "subTotal"));

  // ---- the history row and the detail show the stored figures and the void as a void ----
  PosOrderScreen* again = openHistoryAt(program, throttle, orderId);
  ASSERT_TRUE(again);
  const auto row = again->list()->model()->rowOf(orderId);
  ASSERT_TRUE(row);
  const PosOrder* listed = again->list()->model()->rowAt(*row).order;
  ASSERT_TRUE(listed);
  EXPECT_EQ(posOrderRowTexts(*listed, usd).amount, formatCurrency(total, {.currency = usd}));
  clickRowControl(throttle, again->list(), orderId, row_control::card);
  PosOrderDetailWidget* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nested = nestedNavigatorOf<PosOrderDetailView>();
        const Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<PosOrderDetailWidget*>(top->widget()) : nullptr;
        return page && page->isVisible() && page->orderId() == orderId &&
               page->shown() == PosOrderDetailWidget::Shown::content;
      },
      20000));
  const std::optional<PosOrder> detail = page->actions()->deps().detail->state().order;
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->grandTotal, total);
  QStringList figures;
  for (const PosOrderInfoRow& info : page->info()->rows())
    if (info.key == u"grossTotal"_s || info.key == u"tax"_s || info.key == u"subTotal"_s)
      figures << info.key + u' ' + info.value;
  EXPECT_TRUE(figures.contains(u"grossTotal "_s + formatCurrency(total, {.currency = usd})))
      << figures.join(u" | ").toStdString();
  // The detail's lines show the voided unit as a voided line of its own.
  QStringList shownLines;
  for (int r = 0; r < page->lines()->lines()->rowCount(); ++r)
    if (const TableOrderProductLine* line = page->lines()->painter()->lineAt(r))
      shownLines << line->line.productId.value_or(QString()) + u" x"_s +
                        QString::number(line->line.qty.value_or(0)) +
                        (line->isVoided() ? u" voided"_s : QString());
  EXPECT_EQ(shownLines.join(u", "_s).toStdString(),
            "sf-p065 x1, sf-p065 x1 voided, sf-p070 x1, sf-p067 x1, sf-p070 x1");
  EXPECT_EQ(posOrderItemCount(*detail), 4);
  EXPECT_TRUE(routesSettle());
  tap(throttle, page->findChild<QWidget*>(u"closeDetail"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !nestedNavigatorOf<PosOrderDetailView>(); }, 10000));

  // ---- the editor again: the voided unit is gone, the lines are the stored ones ----
  clickRowControl(throttle, again->list(), orderId, row_control::of(PosOrderAction::edit));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(managerTypesThePin(throttle).empty());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000));
  edit = settledEditPanel(screen, 4);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->voidedRows().empty());
  QStringList editorLines;
  for (const OrderItem& line : orders->state().order->orderItems)
    editorLines << line.productId.value_or(QString()) + u" x"_s + QString::number(*line.qty);
  EXPECT_EQ(editorLines.join(u", "_s).toStdString(),
            "sf-p065 x1, sf-p070 x1, sf-p067 x1, sf-p070 x1");

  // "Payment" from the editor: nothing changed, "/payment" charges the stored total.
  kitchenPrinter.clearReceived();
  tap(throttle, edit->footer()->panel()->mainButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000)) << program.topRoute().toStdString();
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* cash = shownPaymentMethod(u"Cash"_s);
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto* total = payment->findChild<ThemedLabel*>(u"grandTotal"_s);
        return total && total->text() == formatCurrency(218, {.currency = usd});
      },
      10000))
      << "the payment screen's total";

  // "Edit order" on the payment screen: the same rule, the manager's PIN for the cashier; the
  // edit opens with the stored lines and the cart being filled stays.
  QWidget* editOrder = shownWidget(u"editOrderButton"_s);
  ASSERT_TRUE(editOrder);
  tap(throttle, editOrder);
  ASSERT_TRUE(managerTypesThePin(throttle).empty());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  edit = settledEditPanel(screen, 4);
  ASSERT_TRUE(edit);
  EXPECT_EQ(draftLines(), QStringList{u"sf-p066 x1"_s});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return edit->footer()->panel()->mainButton()->isVisible(); }, 5000));
  tap(throttle, edit->footer()->panel()->mainButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000)) << program.topRoute().toStdString();
  payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  cash = shownPaymentMethod(u"Cash"_s);
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));

  // Paid with a $5 note.
  auto* input = payment->actions()->input();
  ASSERT_TRUE(input);
  SuggestButtonWidget* five = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* b : input->quickAmounts()->findChildren<SuggestButtonWidget*>())
          if (b->isVisible() && b->value().look == SuggestValue::Look::cashReceived &&
              b->value().value == 5)
            five = b;
        return five != nullptr;
      },
      5000));
  tap(throttle, five);
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << shopLog();
  const Json paid = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(paid.value("orderTransactions", Json()).is_array()) << paid.dump();
  ASSERT_EQ(paid["orderTransactions"].size(), 1u) << paid.dump();
  EXPECT_EQ(paid["orderTransactions"][0].value("amount", 0.0), 218) << paid.dump();
  EXPECT_EQ(paid.value("status", std::string()), "completed");
  // The kitchen that makes paid orders makes what is left: one water, not the voided one.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return printedText(paidKitchen).contains(u"Them da"_s); }, 60000))
      << printedText(paidKitchen).toStdString();
  EXPECT_EQ(ticketLines(printedText(paidKitchen).split(u'\n'), u"Nuoc suoi"_s), "1  Nuoc suoi");
  EXPECT_EQ(draftLines(), QStringList{u"sf-p066 x1"_s});
}

}  // namespace
}  // namespace order_edit_money_walk
