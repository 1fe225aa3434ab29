// The stickers of an order and of its edit, walked in the built program against the dollar
// shop: the cashier places a to-go order of two bubble teas with a topping and their options
// and a can of coffee, at a label station that prints when an order is placed; from the payment
// screen's "Edit order" (the manager's PIN) one tea is voided and a bag of ice added, and the
// edit saved. The label printer's job, read back sticker by sticker, names each unit, its
// options and its price, and numbers the edit's sticker on over the order's lines.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/tsc_job.h"

namespace order_labels_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const char* const kShop = "shop-sf";

// The profile's bill and kitchen stations on `bill` and `kitchen`, and a label station for
// every category at `labels`, printing as an order is placed.
void pointStations(zelmora_test::FakePrinter& bill, zelmora_test::FakePrinter& kitchen,
                   zelmora_test::FakePrinter& labels) {
  using namespace zelmora;
  answerReady({&bill, &kitchen, &labels});
  labels.answerLabelStatus(0x00);
  std::vector<POSPrinterDevice> stations = profileStations();
  for (POSPrinterDevice& station : stations)
    station.port = station.hasCustomerReceipt() ? bill.port() : kitchen.port();
  POSPrinterDevice sticker;
  sticker.id = u"st-walk-label"_s;
  sticker.name = u"Tem"_s;
  sticker.ip = u"127.0.0.1"_s;
  sticker.port = labels.port();
  sticker.mode = DevicePrinterMode::label;
  sticker.setting.applyAllCategories = true;
  sticker.setting.printWhenPay = false;
  stations.push_back(sticker);
  loadStations(stations);
}

// The number of a sticker ("#2/3"), from its first row.
QString numberOf(const zelmora_test::TscSticker& sticker) {
  static const QRegularExpression number(u"#\\d+/\\d+"_s);
  return sticker.texts.isEmpty() ? QString() : number.match(sticker.texts.front()).captured(0);
}

std::string stickersText(const std::vector<zelmora_test::TscSticker>& stickers) {
  std::string text;
  for (const auto& s : stickers) text += s.joined().toStdString() + "\n";
  return text;
}

class OrderLabelsEndToEndTest : public ::testing::Test {};

TEST_F(OrderLabelsEndToEndTest, PlacedAndEditedLinesPrintTheirNamesOptionsPricesAndOneNumbering) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the label walk";
  walkInSteps("OrderLabelsEndToEndTest", "OrderLabelsStep", {"labels"});
}

TEST_F(OrderLabelsEndToEndTest, OrderLabelsStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the label walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  zelmora_test::FakePrinter labelPrinter;
  pointStations(billPrinter, kitchenPrinter, labelPrinter);
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto cart = locator.get<CartBloc>();
  auto orders = locator.get<OrderBloc>();

  // ---- placing: two small teas with a cheese foam, no sugar and no ice, a can of coffee ----
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_TRUE(list);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->rowOf(u"sf-p070"_s) && list->isVisible(); }, 20000));
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  addThroughDetail(kShop, "sf-p017", 2, "sf-p017-grp-topping-sf-p056", 1);
  if (HasFatalFailure()) return;
  tapGridTile(throttle, list, "sf-p070");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 2; }, 10000));
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  ASSERT_TRUE(placeToPayment(program, throttle, panel, u"21"_s));
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_EQ(storedLines(placed), u"sf-p017 x2, sf-p070 x1"_s);
  const QString increment = QString::number(placed.value("incrementId", 0));

  // Three stickers: each unit with its name, its options and its own price, 1/3 to 3/3.
  std::vector<zelmora_test::TscSticker> stickers;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (stickers = zelmora_test::readTscStickers(labelPrinter.received())).size() >= 3;
      },
      60000))
      << stickersText(stickers);
  ASSERT_EQ(stickers.size(), 3u) << stickersText(stickers);
  const QString tea = u"Tra sua tran chau duong den"_s;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QString text = stickers[i].joined();
    EXPECT_EQ(numberOf(stickers[i]), u"#%1/3"_s.arg(i + 1)) << text.toStdString();
    EXPECT_TRUE(stickers[i].texts.front().contains(increment + u"#"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(tea)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"+ Kem cheese (1)"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Kich thuoc: S"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"+ Duong: 0%"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"+ Da: Khong da"_s)) << text.toStdString();
    // 1.95 and the 0.50 cheese foam: the unit's price before the sales tax, after the ticket.
    EXPECT_TRUE(stickers[i].texts.back().endsWith(u"$2.45"_s)) << text.toStdString();
  }
  EXPECT_EQ(numberOf(stickers[2]), u"#3/3"_s);
  EXPECT_TRUE(stickers[2].joined().contains(u"Ca phe lon"_s)) << stickers[2].joined().toStdString();
  EXPECT_TRUE(stickers[2].texts.back().endsWith(u"$0.60"_s)) << stickers[2].joined().toStdString();
  for (const auto& s : stickers) EXPECT_FALSE(s.joined().contains(u"$0.00"_s));

  // ---- "Edit order" on the payment screen: one tea voided, a bag of ice added, saved ----
  QWidget* editOrder = shownWidget(u"editOrderButton"_s);
  ASSERT_TRUE(editOrder);
  tap(throttle, editOrder);
  ASSERT_TRUE(managerTypesThePin(throttle).empty());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  OrderEditWidget* edit = settledEditPanel(screen, 2);
  ASSERT_TRUE(edit);
  voidOneUnit(throttle, edit, "sf-p017");
  if (HasFatalFailure()) return;
  tapGridTile(throttle, list, "sf-p067");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->newRows().size() == 1; }, 10000)) << shopLog();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return orders->state().status != OrderStatus::loading &&
               !LoadingOverlay::instance().visible() &&
               edit->footer()->panel()->secondButton()->isVisible();
      },
      10000));
  QPointer<OrderEditWidget> editGone(edit);
  tap(throttle, edit->footer()->panel()->secondButton());
  // A to-go order's edit asks whom the order is for.
  enterCustomerName(throttle, u"An"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !orders->isEditOrder() && !editGone; }, 20000))
      << "the edit was not saved; toasts " << toastTexts(screen) << " edit "
      << orders->isEditOrder() << " gone " << editGone.isNull() << " status "
      << int(orders->state().status) << " top " << program.topRoute().toStdString() << " "
      << topRouteNames(program);
  const Json edited = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_EQ(storedLines(edited).toStdString(),
            "sf-p017 x1, sf-p017 x1 voided: Item is out of stock, sf-p070 x1, sf-p067 x1");

  // The edit's one sticker goes on with the order's lines: 3 placed, one of them voided, whose
  // sticker keeps its number, so the ice is the fourth of four (the coffee's "#3/3" is not given
  // twice); at the edit's time, with its price.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (stickers = zelmora_test::readTscStickers(labelPrinter.received())).size() >= 4;
      },
      60000))
      << stickersText(stickers);
  QTest::qWait(500);
  stickers = zelmora_test::readTscStickers(labelPrinter.received());
  ASSERT_EQ(stickers.size(), 4u) << stickersText(stickers);
  const zelmora_test::TscSticker& ice = stickers[3];
  EXPECT_TRUE(ice.joined().contains(u"Them da"_s)) << ice.joined().toStdString();
  EXPECT_EQ(numberOf(ice), u"#4/4"_s) << ice.joined().toStdString();
  EXPECT_TRUE(ice.texts.front().contains(increment + u"#"_s)) << ice.joined().toStdString();
  EXPECT_TRUE(ice.texts.back().endsWith(u"$0.08"_s)) << ice.joined().toStdString();
}

}  // namespace
}  // namespace order_labels_walk
