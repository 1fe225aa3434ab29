// The phone table order's actions sheet end to end: the program started with "--compact" (a
// process of its own) signs the cashier in to the dong shop, whose bill and kitchen stations
// print to two test printers on loopback; "Table Management", T7, "View more": the first order's
// provisional bill printed (the bill station's job read back, the shop counting the print), the
// order moved to T13 through the picker (its toast, the sheets gone, back on "/tableOrder"),
// then "View more" again and the other order cancelled with a reason on the manager's PIN (its
// toast, the sheet gone, the shop's order cancelled with that reason, the void ticket at the
// kitchen).

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/order/choose_table_bottom_sheet.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"

namespace phone_table_actions_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr const char* kShop = "shop-hcm";

class PhoneTableActionsEndToEndTest : public ::testing::Test {};

TEST_F(PhoneTableActionsEndToEndTest, TheCashierMovesAndCancelsFromTheActionsSheet) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone table actions walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneTableActionsEndToEndTest", "PhoneTableActionsStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << "every call answers below 400";
}

zelmora::TableOrderActionsBottomSheet* shownSheet(ProgramWindow& program) {
  for (auto* s : program.window().findChildren<zelmora::TableOrderActionsBottomSheet*>())
    if (s->isVisible()) return s;
  return nullptr;
}

// "View more" and the sheet once it has settled.
zelmora::TableOrderActionsBottomSheet* openActions(ProgramWindow& program,
                                                   zelmora_test::ScopedThrottleClock& throttle,
                                                   zelmora::MobileTableOrderScreen* phone) {
  tap(throttle, phone->viewMoreButton());
  zelmora::TableOrderActionsBottomSheet* sheet = nullptr;
  if (!QTest::qWaitFor([&] { return (sheet = shownSheet(program)) != nullptr; }, 10000))
    return nullptr;
  return routesSettle() ? sheet : nullptr;
}

// The picker's table `id`, searched by `name`, tapped, and its card confirmed.
void chooseAndConfirm(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                      const QString& id, const QString& name) {
  zelmora::ChooseTableBottomSheet* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        picker = program.window().findChild<zelmora::ChooseTableBottomSheet*>();
        return picker && picker->isVisible() && picker->findChild<QLineEdit*>();
      },
      10000));
  picker->findChild<QLineEdit*>()->setText(name);
  zelmora::TableItemBasicWidget* item = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* shown : program.window().findChildren<zelmora::TableItemBasicWidget*>())
          if (shown->isVisible() && shown->table().id == id) item = shown;
        return item != nullptr;
      },
      10000));
  item->card()->tap();
  zelmora::TableConfirmActionWidget* card = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        card = program.window().findChild<zelmora::TableConfirmActionWidget*>();
        return card && card->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, card->buttons()->confirmButton());
}

TEST_F(PhoneTableActionsEndToEndTest, PhoneTableActionsStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone table actions walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sale = phoneSaleOnTop()) != nullptr; }, 20000));
  tap(throttle, sale->appBar()->tablesButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  TableScreen* tables = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (tables = onTop<TableScreen>()) != nullptr; }, 10000));
  ASSERT_TRUE(tapPhoneTable(program, throttle, tables, u"T7"_s))
      << program.topRoute().toStdString();
  TableOrderScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = onTop<TableOrderScreen>();
        if (!screen || !screen->mobile()) return false;
        const auto& s = screen->orderState();
        return s.status == TableOrderStatus::success && s.orderStatus == OrderDetailStatus::success;
      },
      15000));
  ASSERT_TRUE(routesSettle());
  MobileTableOrderScreen* phone = screen->mobile();
  ASSERT_EQ(screen->orderState().orders->size(), 2u);
  ASSERT_EQ(screen->orderState().order->id, u"hcm-t07-seats"_s);

  // The provisional bill of the first order, never printed: no question, the bill station's
  // job, and the shop counts it; the sheet stays.
  TableOrderActionsBottomSheet* sheet = openActions(program, throttle, phone);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !sheet->panel()->printButton()->options().disabled; }, 10000));
  EXPECT_EQ(sheet->panel()->printLabel()->text(), t().common().print());
  tap(throttle, sheet->panel()->printButton());
  EXPECT_FALSE(shownWidget(u"confirmDialog"_s)) << "a first print asks nothing";
  // The job ends with its cut: then the whole bill is in.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return zelmora_test::readEscPos(billPrinter.received()).cuts > 0; }, 60000))
      << billPrinter.received().size() << " bytes at the bill printer";
  {
    const zelmora_test::EscPosPrintout bill = zelmora_test::readEscPos(billPrinter.received());
    zelmora_test::savePrintoutPng(bill, 576, 48,
                                  zelmora_test::binPath(u"../e2e-phone-provisional-bill.png"));
    ASSERT_EQ(bill.images.size(), 1u) << "one bill, drawn as one image";
    EXPECT_EQ(bill.cuts, 1);
    const QImage& paper = bill.images.front();
    EXPECT_EQ(paper.width(), 576) << "the station's paper";
    // The header, three lines and the totals: far more than a band of dots.
    EXPECT_GT(paper.height(), paper.width()) << paper.width() << "x" << paper.height();
  }
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const Json order = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t07-seats"_s);
        return order.value("numberOfPrinted", Json()) == Json(1);
      },
      20000))
      << managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t07-seats"_s).dump();
  EXPECT_EQ(shownSheet(program), sheet) << "printing keeps the sheet";

  // Move order: T13 from the picker; the card, the picker and the sheet close under the toast.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !sheet->orderActions()->moveButton()->options().disabled; }, 10000));
  tap(throttle, sheet->orderActions()->moveButton());
  chooseAndConfirm(program, throttle, u"hcm-t13"_s, u"T13"_s);
  if (HasFatalFailure()) return;
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().tableOrder().moveOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(program) == nullptr; }, 10000));
  const Json moved = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t07-seats"_s);
  EXPECT_EQ(moved.value("tableId", Json()), Json("hcm-t13")) << moved.dump();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.orders->size() == 1 && s.order && s.order->id == u"hcm-t07-second"_s &&
               s.orderStatus == OrderDetailStatus::success;
      },
      10000));
  ASSERT_TRUE(routesSettle());

  // Cancel the other order: the manager's PIN, the reason, then the sheet closes.
  kitchenPrinter.clearReceived();
  sheet = openActions(program, throttle, phone);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !sheet->panel()->cancelButton()->options().disabled; }, 10000));
  tap(throttle, sheet->panel()->cancelButton());
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  ReasonCancelWidget* reason = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        reason = program.window().findChild<ReasonCancelWidget*>();
        return reason && reason->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  reason->field()->setFocus();
  {
    QInputMethodEvent typed;
    typed.setCommitString(u"Khách đổi ý"_s);
    QApplication::sendEvent(reason->field(), &typed);
  }
  tap(throttle, reason->buttons()->findChild<ButtonContainer*>(u"confirmButton"_s));
  EXPECT_TRUE(waitForToast(screen, t().common().cancelOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(program) == nullptr; }, 10000));
  EXPECT_EQ(program.topRoute(), RouteName::tableOrder) << "never past the table order screen";
  const Json cancelled = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t07-second"_s);
  EXPECT_EQ(cancelled.value("status", std::string()), "canceled") << cancelled.dump();
  EXPECT_EQ(cancelled.value("reason", std::string()), "Khách đổi ý") << cancelled.dump();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return phone->body() == MobileTableOrderScreen::Body::empty; }, 10000))
      << "the table reloads without orders";
  const auto kitchenText = [&] {
    return zelmora_test::readEscPos(kitchenPrinter.received()).textLines().join(u'\n');
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QString text = kitchenText();
        return text.contains(u"Ban: T7"_s) && text.contains(u"(HUY)"_s);
      },
      60000))
      << "the void ticket at the kitchen: " << kitchenText().toStdString();
}

}  // namespace
}  // namespace phone_table_actions_walk
