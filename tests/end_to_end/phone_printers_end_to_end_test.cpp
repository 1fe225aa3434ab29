// The phone printer settings end to end: the program started with "--compact" (a process of its
// own: the layout is decided once per process) signs the manager in to the dong shop, which has
// no printer yet; the sale screen's printer notice opens the phone printers page with the
// settings menu below it; "Sync printer profile" while the shop refuses the profile list shows
// the empty list and changes nothing, and tried again applies the shop's "Quầy chính", whose
// stations appear in the list; the Hardware list's device name is renamed and stored. Then, the
// stations pointed at test printers on loopback, a dine-in order placed to a table on the phone
// prints its kitchen ticket, whose progress card shows at the top centre and goes. A second
// device, in the dollar shop (the dong shop sells dine-in only), places a to-go order and pays
// it in cash on the phone: the receipt prints and its card shows at the top centre and goes.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>
#include <functional>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"
#include "app/presentation/features/settings/screens/mobile_hardware_screens.h"
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/sync_printer_profile_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/print_progress/print_progress_overlay.h"
#include "tests/end_to_end/phone_payment_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/split_steps.h"
#include "tests/support/escpos_printout.h"

namespace phone_printers_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhonePrintersEndToEndTest : public ::testing::Test {};

TEST_F(PhonePrintersEndToEndTest, TheManagerSetsUpThePrintersOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone printers walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhonePrintersEndToEndTest", "PhonePrintersStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The dollar shop, which sells to go: a device of its own.
  EXPECT_TRUE(runCompactStep(shop, "PhonePrintersEndToEndTest", "PhoneReceiptStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The overlay once it shows a card that `wanted` accepts; null when none showed.
zelmora::PrintProgressOverlay* shownCard(
    const std::function<bool(const zelmora::PrintProgressToast*)>& wanted) {
  zelmora::PrintProgressOverlay* overlay = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        overlay = widgetOfType<zelmora::PrintProgressOverlay>();
        if (!overlay || !overlay->isVisible()) return false;
        const auto cards = overlay->cards();
        return std::any_of(cards.begin(), cards.end(), wanted);
      },
      30000);
  return shown ? overlay : nullptr;
}

// The cards at the top centre of the phone window, at most 600 units wide, each spanning the
// stack.
void expectTopCentre(const zelmora::PrintProgressOverlay* overlay) {
  using zelmora::PrintProgressOverlay;
  using zelmora::Scale;
  const QWidget* host = overlay->parentWidget();
  const QRect box = overlay->geometry();
  EXPECT_EQ(box.top(), Scale::px(Scale::w(PrintProgressOverlay::kEdgeMargin)));
  EXPECT_LE(std::abs(box.center().x() - host->width() / 2), 1);
  EXPECT_LE(box.width(), Scale::px(Scale::w(PrintProgressOverlay::kCompactMaxWidth)));
  for (auto* card : overlay->cards()) EXPECT_EQ(card->width(), box.width());
}

// True once no card of `type` shows.
bool cardsOfTypeGone(zelmora::PrintJobType type) {
  return QTest::qWaitFor(
      [&] {
        auto* shown = widgetOfType<zelmora::PrintProgressOverlay>();
        if (!shown || !shown->isVisible()) return true;
        const auto cards = shown->cards();
        return std::none_of(cards.begin(), cards.end(), [&](const zelmora::PrintProgressToast* c) {
          return c->progress().jobType == type;
        });
      },
      30000);
}

// The page on top of the settings navigator once it is `name` and settled; none otherwise.
QWidget* settingsPage(const QString& name) {
  auto* flow = widgetOfType<zelmora::MobileSettingNestedScreen>();
  if (!flow) return nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = flow->navigator()->top();
        return top && top->settings().name == name &&
               zelmora_test::routesSettledNow(flow->navigator());
      },
      10000);
  return shown ? flow->navigator()->top()->widget() : nullptr;
}

QWidget* child(QWidget* in, const QString& name) {
  return in ? in->findChild<QWidget*>(name) : nullptr;
}

TEST_F(PhonePrintersEndToEndTest, PhonePrintersStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone printers walk";
  using namespace zelmora;
  using Nested = MobileSettingNestedScreen;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  auto data = ServiceLocator::instance().get<DataManager>();

  // No station yet: the sale screen's notice leads to the printers page, the menu below it.
  QWidget* notice = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (notice = shownWidget(u"noPrinterSetting"_s)) != nullptr; }, 20000))
      << "the printer notice on the phone sale screen";
  tap(throttle, notice);
  ASSERT_TRUE(program.waitForRoute(RouteName::setting, 10000)) << program.topRoute().toStdString();
  auto* printersPage =
      qobject_cast<HardwarePrintersScreen*>(settingsPage(Nested::kHardwarePrinterSetting));
  ASSERT_NE(printersPage, nullptr);
  auto* flow = widgetOfType<MobileSettingNestedScreen>();
  ASSERT_EQ(flow->navigator()->depth(), 2);
  HardwarePrintersControlView* view = printersPage->view();
  EXPECT_TRUE(view->rows().empty());
  EXPECT_NE(view->progressToggle(), nullptr) << "the progress switch alone";
  EXPECT_EQ(view->sharingToggle(), nullptr) << "no sharing switch on a phone";

  // The shop refuses the profile list: the page shows the empty picture, no message, and the
  // printers page below keeps its (no) stations.
  const QString shopState = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_EQ(shopControl(shopState, {u"--publish"_s, u"printer-profiles"_s, u"failure"_s}), 0);
  auto profiles = ServiceLocator::instance().get<SyncPrinterProfileCubit>();
  ASSERT_NE(view->syncButton(), nullptr);
  tap(throttle, view->syncButton());
  auto* refused =
      qobject_cast<SyncPrinterProfileScreen*>(settingsPage(Nested::kSyncPrinterProfile));
  ASSERT_NE(refused, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return profiles->state().status == PrinterProfileStatus::failure; }, 10000))
      << shopLog();
  ASSERT_TRUE(routesSettle());
  QWidget* empty = child(refused, u"profileEmpty"_s);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible()) << "the empty-list picture";
  EXPECT_TRUE(refused->cards().empty());
  auto* toastHost = ToastHost::of(refused);
  EXPECT_TRUE(!toastHost || toastHost->toasts().empty()) << "no message for a failed load";
  EXPECT_TRUE(data->preferences().getSelectedPrinterProfile() == std::nullopt);
  tap(throttle, child(refused, u"appBarBack"_s));
  ASSERT_EQ(settingsPage(Nested::kHardwarePrinterSetting), printersPage);
  EXPECT_TRUE(view->rows().empty()) << "the stations unchanged";

  // Tried again once the shop answers: its profiles; "Quầy chính" applied after the question.
  ASSERT_EQ(shopControl(shopState, {u"--publish"_s, u"printer-profiles"_s, u"normal"_s}), 0);
  tap(throttle, view->syncButton());
  auto* sync = qobject_cast<SyncPrinterProfileScreen*>(settingsPage(Nested::kSyncPrinterProfile));
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sync->cards().size() == 3; }, 10000)) << shopLog();
  QWidget* main = child(sync, u"profile_pp-hcm-main"_s);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->findChild<ThemedLabel*>(u"profileName"_s)->text(), u"Quầy chính"_s);
  tap(throttle, child(main, u"profileHeader"_s));
  tap(throttle, child(sync, u"profileConfirm"_s));
  QWidget* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* dialog = shownWidget(u"confirmDialog"_s);
        confirm = dialog ? dialog->findChild<QWidget*>(u"confirmButton"_s) : nullptr;
        return confirm && confirm->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, confirm);
  ASSERT_EQ(settingsPage(Nested::kHardwarePrinterSetting), printersPage)
      << "back on the printers page";
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->rows().size() == 3; }, 10000));
  QStringList names;
  for (auto* row : view->rows()) names << row->shownLines().front();
  EXPECT_EQ(names, (QStringList{u"Quầy"_s, u"Bếp"_s, u"Tem nhãn"_s}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return data->preferences().getSelectedPrinterProfile().has_value(); }, 10000));
  EXPECT_EQ(data->preferences().getSelectedPrinterProfile()->id, u"pp-hcm-main"_s);

  // Back to the menu, Hardware, Device name: the new name is stored and the page closes.
  tap(throttle, child(printersPage, u"appBarBack"_s));
  QWidget* menu = settingsPage(Nested::kMenu);
  ASSERT_NE(menu, nullptr);
  tap(throttle, child(menu, u"menu_hardware"_s));
  auto* hardware = qobject_cast<HardwareSettingScreen*>(settingsPage(Nested::kHardwareSetting));
  ASSERT_NE(hardware, nullptr);
  tap(throttle, hardware->row(HardwareMenu::devices));
  QWidget* deviceName = settingsPage(Nested::kHardwareDeviceName);
  ASSERT_NE(deviceName, nullptr);
  auto* field = deviceName->findChild<WrappingLineEdit*>(u"deviceNameField"_s);
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, u"Counter 2"_s);
  tap(throttle, child(deviceName, u"deviceNameSave"_s));
  ASSERT_EQ(settingsPage(Nested::kHardwareSetting), hardware) << "the page closes";
  QStringList toasts;
  EXPECT_TRUE(waitForToast(&program.window(), t().setting().updateDeviceNameSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  EXPECT_EQ(data->preferences().getPrinterName(), u"Counter 2"_s);
  EXPECT_EQ(ServiceLocator::instance().get<PrinterDeviceBloc>()->deviceName(), u"Counter 2"_s);

  // The profile's stations pointed at ready test printers; out of the settings to the sale.
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;
  tap(throttle, child(hardware, u"appBarBack"_s));
  ASSERT_EQ(settingsPage(Nested::kMenu), menu);
  tap(throttle, child(menu, u"appBarBack"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr);

  // A dine-in order to table T2, placed from the phone cart.
  tapPhoneRow(throttle, sale->productList(), u"hcm-p065"_s);
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  tapCartBar(throttle, sale);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::cart, 10000)) << program.topRoute().toStdString();
  auto* screen = qobject_cast<CartScreen*>(AppNavigate::rootNavigator()->top()->widget());
  ASSERT_NE(screen, nullptr);
  for (auto* tab : screen->header()->info()->typeTabs()->tabs())
    if (tab->objectName() == u"tab_"_s + CartHeaderInfoMobileWidget::idOf(CartType::dineIn))
      tap(throttle, tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::dineIn; }, 5000));
  tap(throttle, screen->header()->info()->tableButton());
  QWidget* table = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* picker = shownWidget(u"chooseTableBottomSheet"_s);
        table = picker ? picker->findChild<QWidget*>(u"table_hcm-t2"_s) : nullptr;
        return table && table->isVisible();
      },
      10000));
  tap(throttle, table->findChild<QWidget*>(u"tableCard"_s));
  ASSERT_TRUE(QTest::qWaitFor([] { return shownWidget(u"paxField"_s) != nullptr; }, 10000));
  QWidget* guests = shownWidget(u"editOrderMemberWidget"_s);
  ASSERT_NE(guests, nullptr);
  tap(throttle, guests->findChild<QWidget*>(u"confirmButton"_s));
  ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paxField"_s); }, 10000));
  const auto kitchenBefore = zelmora_test::readEscPos(kitchen.received()).cuts;
  tap(throttle, screen->footer()->panel()->mainButton());

  // The kitchen ticket's card: at the top centre of the phone window, the cards spanning it.
  PrintProgressOverlay* overlay = shownCard([](auto*) { return true; });
  ASSERT_NE(overlay, nullptr) << shopLog();
  expectTopCentre(overlay);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return zelmora_test::readEscPos(kitchen.received()).cuts > kitchenBefore; }, 60000))
      << kitchen.received().size() << " bytes at the kitchen printer";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        auto* shown = widgetOfType<PrintProgressOverlay>();
        return !shown || !shown->isVisible() || shown->cards().empty();
      },
      30000))
      << "the card goes once the ticket printed";
}

// A to-go order placed and paid in cash on the phone: the customer receipt prints at the bill
// printer, and its card shows at the top centre and goes.
TEST_F(PhonePrintersEndToEndTest, PhoneReceiptStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone printers walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;

  const QString orderId = placeToGoOnThePhone(program, throttle, u"sf-p070"_s, u"58"_s);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(orderId.isEmpty());
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment && payment->mobile()) << "the phone payment";
  MobilePaymentScreen* page = shownPhonePaymentPage(payment);
  ASSERT_TRUE(page);
  PaymentMethodItemWidget* cash = dialogMethod(u"Cash"_s);
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  PaymentSummaryScreen* summaryPage = openPhoneSummary(throttle, payment, page);
  ASSERT_TRUE(summaryPage) << "the amount due taken in cash";
  ReceiptCount receipts(bill);
  const int receiptsBefore = receipts();
  ASSERT_TRUE(cardsOfTypeGone(PrintJobType::customer)) << "no receipt card before the payment";
  tap(throttle, summaryPage->summary()->confirmButton());

  PrintProgressOverlay* overlay = shownCard([](const PrintProgressToast* card) {
    return card->progress().jobType == PrintJobType::customer;
  });
  ASSERT_NE(overlay, nullptr) << "the receipt's card\n" << shopLog();
  expectTopCentre(overlay);
  EXPECT_TRUE(QTest::qWaitFor([&] { return receipts() > receiptsBefore; }, 60000))
      << "no receipt at the bill printer: " << bill.received().size() << " bytes";
  EXPECT_TRUE(cardsOfTypeGone(PrintJobType::customer)) << "the card goes once the receipt printed";
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 30000)) << program.topRoute().toStdString();
  const Json paid = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + orderId);
  EXPECT_EQ(paid.value("status", std::string()), "completed") << paid.dump();
}

}  // namespace
}  // namespace phone_printers_walk
