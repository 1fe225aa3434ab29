// The built application against the sample shop program, end to end. The host's main window
// and the application's own entry (start-up sequence, root component, first screen, route
// table, navigator) run in this process, linked with the environment record of the local
// flavour that points at this process's loopback ports; the test types into the screens the
// program shows, as a user would, and asks the sample shop what it holds afterwards.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/common/di/service_locator.h"
#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/models/product_ext.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/env/env.h"
#include "app/presentation/app/app_entry.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/shop_realtime.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/end_to_end/program_end_to_end.h"
#include "tests/support/cpu_stress.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

#include <nlohmann/json.hpp>
#include "tests/support/png_file.h"

namespace {

using namespace zelmora_e2e;

// Where this walk's requests start in the shop's request lines: after a marker request made
// now. Lines reach this process a while after the shop answered, but in the order it answered,
// so every request of a walk before comes first.
qsizetype shopRequestMark() {
  static int marks = 0;
  const QString marker = QStringLiteral("HTTP GET /walk-mark/%1 ").arg(++marks);
  callShop("GET", marker.mid(9).trimmed());
  qsizetype at = -1;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList lines = ProgramEndToEndTest::shop->requests();
        for (qsizetype i = lines.size() - 1; i >= 0 && at < 0; --i)
          if (lines[i].startsWith(marker)) at = i + 1;
        return at >= 0;
      },
      10000))
      << marker.toStdString();
  return at < 0 ? ProgramEndToEndTest::shop->requests().size() : at;
}

// The local flavour's plain HTTP to loopback is not refused: the program's first request, the
// feature configuration of its environment, reaches the sample shop, and nothing of the start-up
// goes to any other host: no proxy is asked, and no name is looked up (the network guard of
// the test process fails the test on any look-up or connection off this machine). The
// connectivity check reaches the sample shop too, and finds it up.
TEST_F(ProgramEndToEndTest, FirstRequestReachesTheSampleShopOnLoopbackAndNothingElse) {
  EXPECT_EQ(zelmora::builtInEnv().configUrl, kBaseUrl + QStringLiteral("/releases/config.json"));
  EXPECT_EQ(zelmora::Env::instance().connectivityHost,
            QStringLiteral("127.0.0.1:%1").arg(kPorts.http));
  EXPECT_EQ(zelmora::builtInEnv().mqttHost,
            QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(kPorts.mqtt));
  ASSERT_TRUE(QTest::qWaitFor([] { return !shop->requests().isEmpty(); }, 20000))
      << shop->output().toStdString();
  EXPECT_EQ(shop->requests().front(), QStringLiteral("HTTP GET /releases/config.json -> 200"));
  // Without a stored session the first screen hands over to sign-in (a walk before this one may
  // have gone on since: the route log of the start tells).
  const QString handedOver = QStringLiteral("didReplace new screenName /onboarding");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ProgramInProcess::logText().contains(handedOver); }, 20000))
      << program->topRoute().toStdString();
  const QString log = ProgramInProcess::logText();
  const qsizetype first = log.indexOf(QStringLiteral("didPush screenName init"));
  EXPECT_GE(first, 0);
  EXPECT_EQ(log.indexOf(QRegularExpression(QStringLiteral("did(Push|Replace|Pop)")), first + 1),
            log.indexOf(handedOver))
      << "the first route after the start";
  EXPECT_TRUE(proxy->lines().isEmpty()) << proxy->lines().join(u'\n').toStdString();
  auto* root = program->window().findChild<zelmora::AppRoot*>();
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->connectionBanner()->isVisibleTo(root));
}

TEST_F(ProgramEndToEndTest, SignsInChoosesTheDollarShopOpensAShiftAndReachesHome) {
  zelmora_test::ScopedThrottleClock throttle;
  // Whatever ran before: the program signed out and no shift open in either shop, so the
  // whole road is walked; the route log and the shop's requests are read from here on.
  auto* appRoot = program->window().findChild<zelmora::AppRoot*>();
  if (appRoot && appRoot->navigator()->contains(QStringLiteral("/home"))) {
    appRoot->navigator()->popUntil(QStringLiteral("/home"));
    ASSERT_TRUE(program->waitForRoute(QStringLiteral("/home"), 10000))
        << program->topRoute().toStdString();
    for (const char* name : {"drawerMenuButton", "logoutButton", "endShiftButton"}) {
      QWidget* w = nullptr;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
          << name;
      tap(throttle, w);
    }
    ASSERT_TRUE(program->waitForRoute(zelmora::RouteName::onboarding, 20000))
        << program->topRoute().toStdString();
  }
  // Both shops: the walk reads that the other one has none.
  for (const char* shopId : {"shop-sf", "shop-hcm"}) {
    if (openShiftOf(shopId).is_object())
      callShop("PUT", QStringLiteral("/api/v1/kiosk/management/shift/check-out"),
               {{"shopId", shopId}}, managerToken(shopId));
    ASSERT_TRUE(openShiftOf(shopId).is_null()) << shopId << "\n" << shopLog();
  }
  const qsizetype logMark = ProgramInProcess::logText().size();
  const qsizetype requestMark = shopRequestMark();

  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  auto* root = program->window().findChild<zelmora::AppRoot*>();
  EXPECT_EQ(root->navigator()->depth(), 1) << "each step replaced the one before";

  // The route log of the program, in its log file, tells the same road.
  const QString lastLine = QStringLiteral("didReplace new screenName /home");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ProgramInProcess::logText().indexOf(lastLine, logMark) >= 0; }, 10000));
  const QString log = ProgramInProcess::logText();
  EXPECT_TRUE(log.contains(QStringLiteral("didPush screenName init")));
  qsizetype at = logMark;
  for (const char* line :
       {"didReplace new screenName /startShift", "didReplace new screenName /home"}) {
    const qsizetype next = log.indexOf(QString::fromLatin1(line), at);
    EXPECT_GE(next, at) << line << " missing or out of order";
    if (next >= 0) at = next;
  }
  EXPECT_LT(log.lastIndexOf(QStringLiteral("didReplace new screenName /onboarding")),
            log.indexOf(QStringLiteral("didReplace new screenName /startShift"), logMark))
      << "sign-in came first";
  // Neither the PIN nor a token reached the log.
  EXPECT_FALSE(containsWord(log, QStringLiteral("222222")));

  // The shop holds the shift: opened by the cashier in the dollar shop with 5000 cents; the
  // other shop has none.
  const Json open = openShiftOf("shop-sf");
  ASSERT_TRUE(open.is_object()) << open.dump();
  EXPECT_EQ(open["startingCash"], 5000);
  EXPECT_EQ(open["employee"]["id"], "user-cashier");
  EXPECT_TRUE(openShiftOf("shop-hcm").is_null());

  // The shop's realtime topics: the local flavour's WebSocket to loopback is not refused.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return root->realtime() && root->realtime()->client().connectionState() ==
                                       zelmora::MqttConnectionState::connected;
      },
      20000));
  EXPECT_EQ(root->realtime()->shopId(), QStringLiteral("shop-sf"));
  EXPECT_TRUE(proxy->lines().isEmpty()) << proxy->lines().join(u'\n').toStdString();

  // Every call of the road was one the shop serves, with a body of the shape it expects.
  const QRegularExpression failed(QStringLiteral("-> [45]\\d\\d$"));
  const QStringList refused = shop->requests().mid(requestMark).filter(failed);
  EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();

  // The sign-in settled the shop's single card terminal; nobody opened the settings.
  auto terminals = zelmora::ServiceLocator::instance().get<zelmora::PaymentTerminalCubit>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000))
      << shop->output().toStdString();
  EXPECT_EQ(terminals->state().selectedTerminalId, QStringLiteral("SIM-0001"));
  EXPECT_EQ(
      zelmora::ServiceLocator::instance().get<zelmora::DataManager>()->preferences().getTerminal(),
      QStringLiteral("SIM-0001"));

  // The back office changes a price: the change arrives on the shop's topic and reaches the
  // catalogue holder and the cache, with no catalogue request.
  auto& locator = zelmora::ServiceLocator::instance();
  auto products = locator.get<zelmora::ProductBloc>();
  const auto priceOf = [](const std::vector<zelmora::Product>& list) -> std::optional<double> {
    for (const auto& p : list)
      if (p.name == QStringLiteral("Bạc xỉu")) return p.price;
    return std::nullopt;
  };
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return priceOf(*products->state().products).has_value(); }, 20000))
      << "the catalogue was loaded at home";
  ASSERT_NE(priceOf(*products->state().products), 3300000.0);
  const auto catalogueRequests = [&] {
    return shop->requests().filter(QStringLiteral("/api/v1/kiosk/catalog/products")).size();
  };
  const auto requestedBefore = catalogueRequests();
  ASSERT_EQ(shop->control({QStringLiteral("--publish"), QStringLiteral("catalog-change"),
                           QStringLiteral("Bạc xỉu"), QStringLiteral("--price"),
                           QStringLiteral("3300000"), QStringLiteral("--shop"),
                           QStringLiteral("shop-sf")}),
            0)
      << shop->output().toStdString();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return priceOf(*products->state().products) == 3300000.0; }, 20000))
      << shop->output().toStdString();
  auto data = locator.get<zelmora::DataManager>();
  const auto cached = zelmora_test::runTask(data->getProducts(QStringLiteral("shop-sf")));
  EXPECT_EQ(priceOf(cached), 3300000.0);
  EXPECT_EQ(catalogueRequests(), requestedBefore) << shop->output().toStdString();

  // The sign-in fetched the shop's receipt templates for printing offline.
  EXPECT_TRUE(shop->requests().contains(
      QStringLiteral("HTTP GET /api/v1/receipt-templates/sync-all -> 200")))
      << shop->output().toStdString();
  auto templates = locator.get<zelmora::ReceiptSyncManager>();
  const Json customer =
      zelmora_test::runTask(templates->getCachedTemplate(QStringLiteral("customer_receipt")));
  EXPECT_EQ(customer["metaData"]["settings"]["footerText"],
            "Cảm ơn quý khách — Thank you, see you soon!");

  // A print log record reaches the shop, which notes its type and status only.
  zelmora::PrintLogRequest record;
  record.printType = QStringLiteral("test");
  record.printerName = QStringLiteral("Quầy thu ngân");
  record.status = QStringLiteral("failed");
  record.error = QStringLiteral("Test print failed");
  auto receipts = locator.get<zelmora::ReceiptRepository>();
  EXPECT_EQ(zelmora_test::runTask(receipts->logPrint(record)).data, true);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return shop->output().contains(QStringLiteral("PRINT LOG test failed")); }, 10000));
  EXPECT_FALSE(shop->output().contains(QStringLiteral("Quầy thu ngân")));
  EXPECT_EQ(shop->control({QStringLiteral("--publish"), QStringLiteral("print-logs")}), 0);
}

// The cart panel over the program's own holders, signed in to the dollar shop, which asks for
// ticket numbers: a to-go order with two lines, the shop's "Orders from $20" discount and the
// coupon ZEL10 asks for a ticket on placing, takes 13 through the ticket sheet and is stored by
// the shop as it was built; a second order with 13 is refused while the first one is open.
// (12 is the to-go walk's: the shop holds every open order of the suite.)
TEST_F(ProgramEndToEndTest, PlacesAToGoOrderWithTicketDiscountAndCouponAndRefusesTheTicketAgain) {
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  const qsizetype requestMark = shopRequestMark();
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto cart = locator.get<CartBloc>();
  auto user = locator.get<UserCubit>();
  auto discounts = locator.get<DiscountBloc>();
  const std::optional<Shop> shopNow = user->state().currentShop;
  ASSERT_TRUE(shopNow && shopNow->shopId == QStringLiteral("shop-sf"));
  ASSERT_TRUE(shopNow->setting.hasTicketNumber);

  SaleHolders holders{.cart = cart,
                      .user = user,
                      .tables = locator.get<TableCubit>(),
                      .discount = discounts,
                      .order = locator.get<OrderBloc>(),
                      .setting = locator.get<SettingCubit>()};
  std::vector<PaymentArgs> payments;
  CartPanelDeps deps{.view = {.cart = cart,
                              .user = user,
                              .setting = holders.setting,
                              .discount = discounts,
                              .order = holders.order,
                              .modals = MainModal::forCart(holders)},
                     .printKitchenReceipt = kitchenTicketsTo(locator.get<PrinterDeviceBloc>()),
                     .openPayment = [&](PaymentArgs args) { payments.push_back(args); }};
  // Beside the home screen, under the root navigator that shows its sheets.
  QWidget* home = program->window().findChild<AppRoot*>()->navigator()->top()->widget();
  QPointer<CartInfoWidget> panel = new CartInfoWidget(std::move(deps), home);
  panel->setGeometry(home->width() - panel->width(), 0, panel->width(), home->height());
  panel->show();
  panel->raise();
  const auto cleanUp = qScopeGuard([&] {
    if (program->window().findChild<InputTicketBottomSheet*>())
      if (auto* navigator = rootNavigatorOf(panel)) navigator->pop();
    cart->add(ClearCartEvent{});
    delete panel.data();
  });

  // The first two cakes of the shop's catalogue (no sizes or options) as a tap adds them,
  // enough of the first for the $20 minimum.
  auto products = locator.get<ProductBloc>();
  std::vector<Product> plain;
  for (const Product& p : *products->state().products) {
    if (p.type != ProductType::simple || !ProductExt::isBaseProduct(p) || plain.size() == 2)
      continue;
    if (auto line = products->quickProduct(p.id.value_or(QString()))) plain.push_back(*line);
  }
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_GT(plain[0].price, 0);
  plain[0].quantity = static_cast<std::int64_t>(2000 / plain[0].price) + 1;
  const auto fillCart = [&] {
    cart->add(UpdateCartTypeEvent{CartType::toGo});
    for (const Product& p : plain) cart->add(AddItemEvent{p, false, {}});
  };
  fillCart();
  ASSERT_EQ(cart->activeCart().items->size(), 2u);

  std::optional<std::vector<Discount>> offered;
  discounts->add(GetDiscountEvent{.shopId = QStringLiteral("shop-sf"),
                                  .callback = [&](const DiscountsOutcome& outcome) {
                                    offered = outcome.discounts.value_or(std::vector<Discount>{});
                                  }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return offered.has_value(); }, 10000));
  const auto big = std::find_if(offered->begin(), offered->end(), [](const Discount& d) {
    return d.id == QStringLiteral("sf-d-big");
  });
  ASSERT_NE(big, offered->end());
  cart->add(UpdateDiscountEvent{*big});
  std::optional<std::optional<QString>> couponOutcome;
  cart->add(
      CartGetCouponEvent{.callback = [&](std::optional<QString> error) { couponOutcome = error; },
                         .code = QStringLiteral("ZEL10")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return couponOutcome.has_value(); }, 10000));
  ASSERT_EQ(*couponOutcome, std::nullopt);
  // The shop priced both: $1.00 and 10 %.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cart->state().status != CartStatus::loading &&
               cart->activeCart().discountAmount > 100;
      },
      10000))
      << cart->activeCart().discountAmount << "\n"
      << shop->output().toStdString();

  // Placing asks for the ticket first; 13 is free and the order goes.
  const auto placeWithTicket13 = [&] {
    // The sheet of a placing before is gone first.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !program->window().findChild<InputTicketBottomSheet*>(); }, 10000));
    return placeWithTicket(throttle, panel->footer()->panel()->mainButton(), QStringLiteral("13"));
  };
  ASSERT_TRUE(placeWithTicket13()) << "no ticket sheet";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !payments.empty() && cart->activeCart().items->empty(); }, 20000))
      << shop->output().toStdString();
  ASSERT_EQ(payments.size(), 1u);
  const QString orderId = payments[0].orderId;
  EXPECT_FALSE(orderId.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !program->window().findChild<InputTicketBottomSheet*>(); }, 10000))
      << "the sheet closes once the number is accepted";

  const Json order = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(order.is_object()) << order.dump();
  EXPECT_EQ(order["ticketNumber"], 13);
  EXPECT_EQ(order["toGo"], true);
  EXPECT_EQ(order["status"], "confirm");
  ASSERT_EQ(order["orderItems"].size(), 2u) << order.dump();
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(order["orderItems"][i]["productId"], plain[i].id->toStdString());
    EXPECT_EQ(order["orderItems"][i]["qty"], plain[i].quantity);
  }
  EXPECT_EQ(order["discountIds"], Json::array({"sf-d-big"}));
  EXPECT_EQ(order["coupon"]["couponCode"], "ZEL10");

  // The same ticket again: the shop holds it, the sheet stays open and nothing is placed. The
  // program speaks its default language.
  // Counted from this walk's start: other walks place orders at the same shop.
  const auto placed = [&] {
    return shop->requests()
        .mid(requestMark)
        .filter(QStringLiteral("/api/v1/kiosk/orders/place-order"))
        .size();
  };
  ASSERT_EQ(placed(), 1);
  fillCart();
  InputTicketBottomSheet* again = placeWithTicket13();
  ASSERT_TRUE(again) << "no ticket sheet";
  QStringList shown;
  ASSERT_TRUE(waitForToast(panel, kitText("common.ticketNumberExist"), shown))
      << shown.join(u'|').toStdString();
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(cart->activeCart().ticketNumber, std::nullopt);
  EXPECT_EQ(cart->activeCart().items->size(), 2u);
  EXPECT_EQ(placed(), 1);
  EXPECT_EQ(payments.size(), 1u);
}

// A restart is a program of its own: each step runs this executable again over one home, against
// this case's sample shop. The manager signs in to the dong shop, opens "/setting" at Hardware,
// Device name, and renames the device; the program ends; the next one shows the new name.
TEST_F(ProgramEndToEndTest, AManagerRenamesTheDeviceAndFindsTheNameAfterARestart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the restart steps";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString name = QStringLiteral("Quầy bar 2 — tầng trệt");
  const auto runStep = [&](const char* step) {
    return runInProgramOfItsOwn(home.path(), "DeviceNameStepOfARestart",
                                {{QStringLiteral("ZELMORA_E2E_STEP"), QString::fromLatin1(step)},
                                 {QStringLiteral("ZELMORA_E2E_DEVICE_NAME"), name}});
  };
  ASSERT_TRUE(runStep("rename"));
  EXPECT_TRUE(runStep("read"));
}

// One step of the case above, in the program of its own process.
TEST_F(ProgramEndToEndTest, DeviceNameStepOfARestart) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the restart case as a program of its own";
  using namespace zelmora;
  const QString step = qEnvironmentVariable("ZELMORA_E2E_STEP");
  const QString name = qEnvironmentVariable("ZELMORA_E2E_DEVICE_NAME");
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000001"), QStringLiteral("111111"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;

  AppNavigate::openNamed(RouteName::setting, SettingScreenArgs{1, 0});
  ASSERT_TRUE(program->waitForRoute(RouteName::setting, 10000))
      << program->topRoute().toStdString();
  auto* field = program->waitFor<WrappingLineEdit>(10000);
  ASSERT_TRUE(field && field->objectName() == QStringLiteral("deviceNameField"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }, 5000)) << "Device name is shown";
  auto printers = ServiceLocator::instance().get<PrinterDeviceBloc>();
  if (step == QStringLiteral("rename")) {
    EXPECT_EQ(field->text(), QStringLiteral("Printer")) << "a fresh install";
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Vietnamese comes from an input method, which hands in the composed text.
    QInputMethodEvent typed;
    typed.setCommitString(name);
    QApplication::sendEvent(field, &typed);
    auto* save = program->window().findChild<QWidget*>(QStringLiteral("deviceNameSave"));
    ASSERT_TRUE(save && save->isVisible());
    tap(throttle, save);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printers->deviceName() == name; }, 10000));
    auto data = ServiceLocator::instance().get<DataManager>();
    EXPECT_EQ(data->preferences().getPrinterName(), name);
  } else {
    EXPECT_EQ(field->text(), name);
    EXPECT_EQ(printers->deviceName(), name);
  }
}

// The sale walk runs in a program of its own: the suite's program already sits in the dollar
// shop, and the cashier's road to the dong shop starts at the sign-in form.
TEST_F(ProgramEndToEndTest, ACashierSellsFromTheHomeGridInTheDongShop) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the sale walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "SaleWalkStep"));
}

// A tap on the shown widget of that name (on its inner tap target, where it has one).
void tapShownWidget(zelmora_test::ScopedThrottleClock& throttle, const QString& name) {
  QWidget* w = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 5000))
      << name.toStdString();
  if (!w) return;
  if (auto* inkwell = w->findChild<zelmora::InkwellWidget*>()) w = inkwell;
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  QApplication::processEvents();
}

// The sale screen's grid once it shows the catalogue's `firstId`; null on failure.
zelmora::ProductListWidget* shownGrid(zelmora::HomeScreen* screen, const char* firstId) {
  auto* list = screen->findChild<zelmora::ProductListWidget*>(QStringLiteral("productList"));
  EXPECT_TRUE(list);
  if (!list) return nullptr;
  const bool shown = QTest::qWaitFor(
      [&] { return list->rowOf(QString::fromLatin1(firstId)).has_value() && list->isVisible(); },
      20000);
  EXPECT_TRUE(shown) << shopLog();
  return shown ? list : nullptr;
}

// The case above, in the program of its own process.
TEST_F(ProgramEndToEndTest, SaleWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the sale walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto user = locator.get<UserCubit>();
  ASSERT_TRUE(user->state().currentShop &&
              user->state().currentShop->shopId == QStringLiteral("shop-hcm"));

  // The grid of the sale screen shows the shop's catalogue.
  auto* screen = program->waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = shownGrid(screen, "hcm-p017");
  ASSERT_TRUE(list);
  for (const char* id : {"hcm-p001", "hcm-p061", "hcm-p065"})
    EXPECT_TRUE(list->rowOf(QString::fromLatin1(id)).has_value()) << id;
  EXPECT_FALSE(list->rowOf(QStringLiteral("hcm-p069")).has_value()) << "a hidden item";

  auto cart = locator.get<CartBloc>();
  const auto lines = [&] { return *cart->activeCart().items; };
  const auto tapTile = [&](const char* id) { tapGridTile(throttle, list, id); };

  // A quickly created item: one tap adds it.
  tapTile("hcm-p065");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 10000));
  EXPECT_EQ(lines()[0].id, QStringLiteral("hcm-p065"));
  EXPECT_EQ(lines()[0].quantity, 1);

  // A sized drink opens its detail: size M, 50 % sugar (and less ice, also required) and one
  // cheese cream.
  tapTile("hcm-p017");
  if (HasFatalFailure()) return;
  QWidget* detail = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (detail = shownWidget(QStringLiteral("productDetailLoaded"))) != nullptr; },
      10000))
      << shopLog();
  EXPECT_EQ(lines().size(), 1u) << "a sized drink is not added by its tap";
  const auto tapShown = [&](const QString& name) { tapShownWidget(throttle, name); };
  tapShown(QStringLiteral("size_hcm-p017-M"));
  tapShown(QStringLiteral("option_hcm-p017-opt-sugar-50"));
  tapShown(QStringLiteral("option_hcm-p017-opt-ice-less"));
  tapShown(QStringLiteral("plus_hcm-p017-grp-topping-hcm-p056"));
  tapShown(QStringLiteral("productAddButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 2; }, 10000)) << shopLog();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("productDetailLoaded")); }, 10000))
      << "the detail closes once the drink is added";
  const Product drink = lines()[1];
  EXPECT_EQ(drink.id, QStringLiteral("hcm-p017"));
  EXPECT_EQ(ProductExt::crrSize(drink), QStringLiteral("M"));
  QStringList options;
  for (const auto& type : drink.productOptionTypes)
    for (const auto& option : type.productOptions.value_or(std::vector<ProductOption>{}))
      if (option.isSelected) options << *option.id;
  EXPECT_EQ(options, (QStringList{QStringLiteral("hcm-p017-opt-sugar-50"),
                                  QStringLiteral("hcm-p017-opt-ice-less")}));
  QStringList addOns;
  for (const auto& group :
       ProductExt::crrLinkedProductGroups(drink).value_or(std::vector<LinkedProductGroup>{}))
    for (const auto& item : group.linkedProducts)
      if (item.quantity > 0) addOns << *item.id + u'x' + QString::number(item.quantity);
  EXPECT_EQ(addOns, QStringList{QStringLiteral("hcm-p017-grp-topping-hcm-p056x1")});

  // A combo is filled with two different dishes and added.
  tapTile("hcm-p061");
  if (HasFatalFailure()) return;
  tapShown(QStringLiteral("plus_hcm-p061-grp-mains-hcm-p047"));
  tapShown(QStringLiteral("plus_hcm-p061-grp-mains-hcm-p048"));
  tapShown(QStringLiteral("productAddButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 3; }, 10000)) << shopLog();
  EXPECT_EQ(lines()[2].id, QStringLiteral("hcm-p061"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("productDetailLoaded")); }, 10000));

  // Dine-in: the first tap asks for the table, T1 takes 2 guests, the next tap places.
  ASSERT_EQ(cart->activeCart().type, CartType::dineIn);
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  QWidget* place = panel->footer()->panel()->mainButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return place->isEnabled(); }, 10000));
  tap(throttle, place);
  // The floor plan holds its tables in a scene: each tile is a window of its own there.
  QWidget* table = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->objectName() == QStringLiteral("table_hcm-t1") && top->isVisible()) table = top;
        return table != nullptr;
      },
      10000))
      << "the table picker";
  auto* card = table->findChild<QWidget*>(QStringLiteral("tableCard"));
  ASSERT_TRUE(card);
  tap(throttle, card);
  QLineEdit* pax = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (pax = qobject_cast<QLineEdit*>(shownWidget(QStringLiteral("paxField")))); },
      10000))
      << "the guest editor";
  EXPECT_EQ(pax->text(), QStringLiteral("4")) << "prefilled with the table's seats";
  QWidget* editor = shownWidget(QStringLiteral("editOrderMemberWidget"));
  ASSERT_TRUE(editor);
  for (const char* key : {"key_remove", "key_2"})
    tap(throttle, editor->findChild<QWidget*>(QString::fromLatin1(key)));
  EXPECT_EQ(pax->text(), QStringLiteral("2"));
  tapShown(QStringLiteral("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paxField")); }, 10000));
  EXPECT_EQ(cart->crrTable()->id, QStringLiteral("hcm-t1"));
  tap(throttle, place);

  auto* toasts = ToastHost::of(panel);
  ASSERT_TRUE(toasts);
  bool toasted = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* toast : toasts->toasts())
          toasted = toasted || toast->messageLabel()->fullText() == kitText("common.orderSuccess");
        return toasted && cart->activeCart().items->empty();
      },
      20000))
      << shopLog();
  EXPECT_TRUE(program->waitForRoute(RouteName::home, 1000)) << "dine-in is paid later";
  // The kitchen tickets are asked of the printer holder, which handles them: with no station
  // stored nothing prints (the print walk prints them).
  EXPECT_FALSE(ProgramInProcess::logText().contains(
      QStringLiteral("no handler registered for zelmora::PrintKitchenReceiptEvent")));

  // The shop holds it, as the manager sees it.
  Json order;
  for (int n = 1; n <= 20 && !order.is_object(); ++n) {
    const Json found =
        managerGet("shop-hcm", QStringLiteral("/api/v1/kiosk/orders/order-%1").arg(n));
    if (found.is_object() && found.value("tableId", Json()) == "hcm-t1") order = found;
  }
  ASSERT_TRUE(order.is_object()) << shopLog();
  EXPECT_EQ(order["pax"], 2) << order.dump();
  EXPECT_EQ(order["tableName"], "T1");
  ASSERT_EQ(order["orderItems"].size(), 3u) << order.dump();
  EXPECT_EQ(order["toGo"], false);
  // Each line: its product, size, chosen options and linked items with their quantities.
  const auto described = [](const Json& line) {
    const auto field = [](const Json& of, const char* key) { return of.value(key, Json()); };
    std::string text = field(line, "productId").dump() + " " + field(line, "productSizeId").dump();
    text += " |";
    for (const Json& type : field(line, "optionTypes"))
      for (const Json& option : field(type, "options")) text += " " + field(option, "id").dump();
    text += " |";
    for (const Json& group : field(line, "linkedProductGroups"))
      for (const Json& item : field(group, "linkedProducts"))
        text += " " + field(item, "linkedProductId").dump() + "x" + field(item, "qty").dump();
    return text;
  };
  const std::string expected[] = {
      R"("hcm-p065" null | |)",
      R"("hcm-p017" "hcm-p017-M" | "hcm-p017-opt-sugar-50" "hcm-p017-opt-ice-less" | "hcm-p056"x1)",
      R"("hcm-p061" null | | "hcm-p047"x1 "hcm-p048"x1)"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(described(order["orderItems"][i]), expected[i]);

  // The order is edited as order history starts an edit: the edit panel takes the cart's place.
  ASSERT_TRUE(order["orderItems"][0].value("id", Json()).is_string()) << order.dump();
  const QString orderId = QString::fromStdString(order["id"].get<std::string>());
  auto orders = locator.get<OrderBloc>();
  const auto startEdit = [&](std::size_t active, std::size_t voided) -> OrderEditWidget* {
    // The order as stored, reloaded: its rows are those of the shop's record.
    orders->add(AddOrderWithIdEvent{orderId, {}});
    OrderEditWidget* edit = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          edit = dynamic_cast<OrderEditWidget*>(screen->rightPanel());
          return edit && edit->isVisible() && edit->activeRows().size() >= active &&
                 edit->voidedRows().size() == voided;
        },
        20000))
        << shopLog();
    // The rows are built anew while the edit loads its catalogue records and prices: settle.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const OrderState& s = orders->state();
          return s.products && !s.products->empty() && s.status != OrderStatus::loading &&
                 !zelmora::LoadingOverlay::instance().visible();
        },
        20000));
    QApplication::processEvents();
    edit = dynamic_cast<OrderEditWidget*>(screen->rightPanel());
    return edit && edit->isVisible() ? edit : nullptr;
  };
  OrderEditWidget* edit = startEdit(3, 0);
  ASSERT_TRUE(edit);
  auto* first = dynamic_cast<OrderEditItemWidget*>(edit->activeRows()[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->line().productId, QStringLiteral("hcm-p065"));

  // Voiding a unit needs a manager: the cashier types the manager's PIN, then picks the reason.
  QWidget* voidButton = first->findChild<QWidget*>(QStringLiteral("voidOrderItem"));
  ASSERT_TRUE(voidButton && voidButton->isVisible());
  throttle.clock->advance(std::chrono::seconds(1));
  voidButton->setFocus(Qt::TabFocusReason);
  QTest::keyClick(voidButton, Qt::Key_Return);
  QWidget* pinPopup = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (pinPopup = shownWidget(QStringLiteral("verifyPasswordPopup"))) != nullptr; },
      10000))
      << "the manager PIN popup";
  auto* pinInput = pinPopup->findChild<QLineEdit*>(QStringLiteral("pinInput"));
  ASSERT_TRUE(pinInput);
  pinInput->setFocus();
  QTest::keyClicks(pinInput, QStringLiteral("111111"));
  QTest::keyClick(pinInput, Qt::Key_Return);
  QWidget* voidSheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (voidSheet = shownWidget(QStringLiteral("confirmRemoveItemBottomSheet"))) != nullptr;
      },
      10000))
      << "the void sheet after the manager's PIN\n"
      << shopLog();
  EXPECT_EQ(orders->approvedById().value_or(QString()), QStringLiteral("user-manager"));
  tap(throttle, voidSheet->findChild<QWidget*>(QStringLiteral("reason_item_out_of_stock")));
  tap(throttle, voidSheet->findChild<QWidget*>(QStringLiteral("confirmButton")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->voidedRows().size() == 1; }, 10000));

  // A new line from the grid beside the panel, then "Save change".
  tapTile("hcm-p065");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->newRows().size() == 1; }, 10000)) << shopLog();
  QPointer<OrderEditWidget> editGone(edit);
  tap(throttle, edit->footer()->panel()->secondButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !orders->isEditOrder() && !editGone &&
               dynamic_cast<CartInfoWidget*>(screen->rightPanel()) != nullptr;
      },
      20000))
      << "the cart panel again\n"
      << shopLog();
  const Json edited = managerGet("shop-hcm", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_EQ(edited.value("orderItems", Json()).size(), 4u) << edited.dump();
  // The line voided whole is marked deleted, with its reason.
  EXPECT_TRUE(edited["orderItems"][0].value("deletedAt", Json()).is_string()) << edited.dump();
  EXPECT_EQ(edited["orderItems"][0]["reason"], "Item is out of stock");
  EXPECT_EQ(edited["orderItems"][3]["productId"], "hcm-p065");
  EXPECT_TRUE(edited["orderItems"][3].value("id", Json()).is_string());

  // A second edit ended with "Payment" goes to "/payment" with the order.
  // The stored void is not read back as a pending one (a void is only pending within an edit).
  edit = startEdit(3, 0);
  ASSERT_TRUE(edit);
  QWidget* pay = edit->footer()->panel()->mainButton();
  ASSERT_TRUE(pay->isEnabled());
  tap(throttle, pay);
  ASSERT_TRUE(program->waitForRoute(RouteName::payment, 20000))
      << program->topRoute().toStdString() << "\n"
      << [&] {
           std::string shown;
           if (auto* host = ToastHost::of(screen))
             for (auto* toast : host->toasts())
               shown += toast->messageLabel()->fullText().toStdString() + " | ";
           return shown;
         }();
  const Route* top = program->window().findChild<AppRoot*>()->navigator()->top();
  const auto* args = routeArgument<PaymentArgs>(top->settings());
  ASSERT_TRUE(args);
  // The arguments go with the route when it closes.
  const QString paidId = args->orderId;
  const bool giftCard = args->isGiftCardOrder;
  EXPECT_EQ(paidId, orderId);
  EXPECT_FALSE(giftCard);
}

// The dollar shop's to-go sale on the sale screen, in a program of its own signed in from the
// sign-in form: the cart is switched to to-go, two cakes are tapped in, the place button asks for
// a ticket, 12 goes, and the order placed is pushed to "/payment".
TEST_F(ProgramEndToEndTest, ACashierSellsToGoInTheDollarShopAndReachesPayment) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the to-go walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "ToGoWalkStep"));
}

// Test printers answering online and paper in.
void makeReady(std::initializer_list<zelmora_test::FakePrinter*> printers) {
  for (auto* printer : printers) {
    printer->answerStatus(1, QByteArray::fromHex("16"));
    printer->answerStatus(4, QByteArray::fromHex("12"));
  }
}

// Stores the stations as the settings screens do and waits until the print holder has them.
std::shared_ptr<zelmora::PrinterDeviceBloc> loadStations(
    std::vector<zelmora::POSPrinterDevice> stations) {
  auto& locator = zelmora::ServiceLocator::instance();
  zelmora_test::runTask(locator.get<zelmora::DataManager>()->savePrinters(std::move(stations)));
  auto printers = locator.get<zelmora::PrinterDeviceBloc>();
  bool loaded = false;
  printers->add(zelmora::GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
  EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 10000));
  return printers;
}

// The sample profile's bill and kitchen stations pointed at two ready test printers (online,
// paper in), saved as the settings sync them and loaded by the printer bloc; the label station
// is left for the label prints.
void useSampleStations(zelmora_test::FakePrinter& bill, zelmora_test::FakePrinter& kitchen) {
  using namespace zelmora;
  auto& locator = ServiceLocator::instance();
  makeReady({&bill, &kitchen});
  const auto profiles = zelmora_test::runTask(locator.get<AppInteractor>()->getPrinterProfiles());
  ASSERT_TRUE(profiles.data && !profiles.data->empty()) << shopLog();
  const PrinterProfile profile = profiles.data->front();
  EXPECT_EQ(profile.name, QStringLiteral("Quầy chính"));
  std::vector<POSPrinterDevice> stations;
  for (POSPrinterDevice station : profile.printers) {
    if (station.mode == DevicePrinterMode::label) continue;
    station.port = station.hasCustomerReceipt() ? bill.port() : kitchen.port();
    stations.push_back(station);
  }
  ASSERT_EQ(stations.size(), 2u);
  auto printers = loadStations(stations);
  ASSERT_EQ(printers->customerDevices().size(), 1u);
  ASSERT_EQ(printers->serviceReceiptDevices().size(), 1u);
}

// The bill as it left for `printer`: an image 576 dots wide, then the drawer kick.
void expectBillThenDrawerKick(const zelmora_test::FakePrinter& printer, const char* saveAs) {
  const QByteArray& kick = zelmora_test::kDrawerKick;
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received().contains(kick); }, 60000))
      << printer.received().size() << " bytes at the bill printer";
  const auto bill = zelmora_test::readEscPos(printer.received());
  ASSERT_FALSE(bill.images.empty());
  EXPECT_EQ(bill.images.front().width(), 576);
  // The image comes before the kick.
  EXPECT_GT(printer.received().indexOf(kick),
            printer.received().indexOf(QByteArray::fromHex("1b2a21")))
      << "the drawer opens after the bill";
  const QString buildDir = zelmora_test::binPath(u"..");
  EXPECT_TRUE(
      zelmora_test::writePng(bill.images.front(), buildDir + u'/' + QString::fromLatin1(saveAs)));
}

// The signed-in cashier's to-go walk in the dollar shop, from the sale screen to a cash payment,
// given a bill printer when the sample stations are saved; without one the print answers that
// nothing is set up.
void walkToGoSaleToPaid(zelmora_test::ScopedThrottleClock& throttle, int ticket,
                        zelmora_test::FakePrinter* billPrinter) {
  using namespace zelmora;
  auto* program = ProgramEndToEndTest::program;
  auto* screen = program->waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = shownGrid(screen, "sf-p039");
  ASSERT_TRUE(list);
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  auto cart = ServiceLocator::instance().get<CartBloc>();

  // To-go is chosen on the empty cart; then each cake opens its detail and is added from there.
  QWidget* toGo = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        toGo = panel->findChild<QWidget*>(QStringLiteral("cartType_toGo"));
        return toGo && toGo->isVisible();
      },
      10000))
      << "the cart's type tabs";
  tap(throttle, toGo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  const auto detailShown = [] { return shownWidget(QStringLiteral("productDetailLoaded")); };
  for (const char* id : {"sf-p039", "sf-p040"}) {
    const std::size_t before = cart->activeCart().items->size();
    tapGridTile(throttle, list, id);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return detailShown() != nullptr; }, 10000)) << id;
    tapShownWidget(throttle, QStringLiteral("productAddButton"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return cart->activeCart().items->size() == before + 1; }, 10000))
        << id << "\n"
        << shopLog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return detailShown() == nullptr; }, 10000))
        << "the detail closes once the cake is added";
  }
  EXPECT_EQ(cart->activeCart().type, CartType::toGo);

  // The shop asks for ticket numbers: placing opens the ticket sheet first.
  QWidget* place = panel->footer()->panel()->mainButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return place->isEnabled(); }, 10000));
  ASSERT_TRUE(placeWithTicket(throttle, place, QString::number(ticket))) << "no ticket sheet";

  // Placed: the navigator is given "/payment" with the new order's id; the cart is empty.
  ASSERT_TRUE(program->waitForRoute(RouteName::payment, 20000))
      << program->topRoute().toStdString() << "\n"
      << shopLog();
  const Route* top = program->window().findChild<AppRoot*>()->navigator()->top();
  const auto* args = routeArgument<PaymentArgs>(top->settings());
  ASSERT_TRUE(args) << "the payment route carries its order";
  ASSERT_FALSE(args->orderId.isEmpty());
  EXPECT_FALSE(args->isGiftCardOrder);
  // The arguments go with the route when it closes.
  const QString orderId = args->orderId;
  EXPECT_TRUE(cart->activeCart().items->empty());

  const Json order = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(order.is_object()) << order.dump();
  EXPECT_EQ(order["ticketNumber"], ticket);
  EXPECT_EQ(order["toGo"], true);
  EXPECT_EQ(order["status"], "confirm");
  ASSERT_EQ(order["orderItems"].size(), 2u) << order.dump();
  EXPECT_EQ(order["orderItems"][0]["productId"], "sf-p039");
  EXPECT_EQ(order["orderItems"][1]["productId"], "sf-p040");

  // The payment screen asks for the method (the shop offers four): Cash.
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* cash = shownPaymentMethod(QStringLiteral("Cash"));
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));

  // $20 twice, then the 15 % tip; Confirm.
  auto* input = payment->actions()->input();
  ASSERT_TRUE(input);
  const auto quick = [&](auto pick) -> SuggestButtonWidget* {
    for (auto* b : input->quickAmounts()->findChildren<SuggestButtonWidget*>())
      if (b->isVisible() && pick(b->value())) return b;
    return nullptr;
  };
  const auto twenty = [](const SuggestValue& v) {
    return v.look == SuggestValue::Look::cashReceived && v.value == 20;
  };
  for (int i = 0; i < 2; ++i) {
    SuggestButtonWidget* b = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (b = quick(twenty)) != nullptr; }, 5000));
    tap(throttle, b);
  }
  tap(throttle, input->tipField()->input());
  SuggestButtonWidget* fifteen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        fifteen = quick([](const SuggestValue& v) {
          return v.look == SuggestValue::Look::tip && v.value == 15;
        });
        return fifteen != nullptr;
      },
      5000));
  tap(throttle, fifteen);
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);

  // The route closes, back on the sale screen, and the success toast shows.
  ASSERT_TRUE(program->waitForRoute(RouteName::home, 20000)) << shopLog();
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("common.paymentSuccess"), shown))
      << shown.join(u'|').toStdString();

  const Json paid = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(paid.is_object() && paid.value("orderTransactions", Json()).is_array())
      << paid.dump() << "\n"
      << shopLog();
  ASSERT_EQ(paid["orderTransactions"].size(), 1u) << paid.dump();
  const Json& t = paid["orderTransactions"][0];
  EXPECT_EQ(t.value("status", std::string()), "succeeded") << t.dump();
  EXPECT_EQ(t.value("proceeds", 0.0), 4000) << t.dump();
  // 15 % of what the order costs, as the field rounds it, on top of it.
  const double due = paid.value("grandTotal", paid.value("subTotal", 0.0));
  EXPECT_NEAR(t.value("tip", 0.0), due * 0.15, 0.5) << t.dump();
  EXPECT_EQ(t.value("amount", 0.0) - t.value("tip", 0.0), due) << t.dump();

  // The receipt of the payment: out of the printer, or the toast that none is set up.
  if (billPrinter) {
    expectBillThenDrawerKick(*billPrinter, "e2e-togo-bill.png");
    EXPECT_FALSE(shown.contains(kitText("common.noEquipmentSetting")));
  } else {
    EXPECT_TRUE(waitForToast(screen, kitText("common.noEquipmentSetting"), shown))
        << shown.join(u'|').toStdString();
  }
}

TEST_F(ProgramEndToEndTest, ToGoWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the to-go walk as a program of its own";
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  walkToGoSaleToPaid(throttle, 12, nullptr);
}

// The same walk on a device with the sample stations saved: the bill prints, the drawer opens.
TEST_F(ProgramEndToEndTest, ACashierSellsToGoAndTheBillPrintsOnTheSampleStations) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the printed to-go walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "ToGoPrintWalkStep"));
}

TEST_F(ProgramEndToEndTest, ToGoPrintWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the printed to-go walk as a program of its own";
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  useSampleStations(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  // Tickets 12 and 13 go to the other dollar-shop walks of this shop.
  walkToGoSaleToPaid(throttle, 14, &billPrinter);
}

// The dong shop's seeded orders on "/payment", in a program of its own: a to-go order paid in
// exact cash, the billable order completed and then paid, and the paid order again, which the
// shop refuses as done and the screen leaves.
TEST_F(ProgramEndToEndTest, ACashierPaysTheDongShopsSeededOrders) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dong payments";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "DongPaymentStep"));
}

TEST_F(ProgramEndToEndTest, DongPaymentStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the dong payments as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program->waitFor<HomeScreen>(10000));

  const auto shownIn = [](const char* dialog, const char* child) -> QWidget* {
    QWidget* d = shownWidget(QString::fromLatin1(dialog));
    return d ? d->findChild<QWidget*>(QString::fromLatin1(child)) : nullptr;
  };
  const auto chooseCash = [&] {
    PaymentMethodItemWidget* cash = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QWidget* dialog = shownWidget(QStringLiteral("paymentMethodDialog"));
          if (!dialog) return false;
          for (auto* item : dialog->findChildren<PaymentMethodItemWidget*>())
            if (item->method().type == PaymentMethodTypeEnum::cash) cash = item;
          return cash != nullptr;
        },
        10000))
        << "the method dialog";
    tap(throttle, cash);
  };
  const auto confirmPayment = [&](PaymentScreen* payment) {
    ButtonContainer* confirm = payment->summary()->confirmButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
    tap(throttle, confirm);
  };
  const auto transactions = [](const char* id) {
    const Json o = managerGet("shop-hcm", QStringLiteral("/api/v1/kiosk/orders/") + id);
    return o.is_object() ? o.value("orderTransactions", Json::array()) : Json::array();
  };

  // Exact cash: the input starts at what is unpaid.
  auto paid = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::payment, PaymentArgs{QStringLiteral("hcm-order-togo")}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  chooseCash();
  if (HasFatalFailure()) return;
  confirmPayment(payment);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << shopLog();
  EXPECT_EQ(paid->get(), std::optional<bool>(true));
  Json togo = transactions("hcm-order-togo");
  ASSERT_EQ(togo.size(), 1u) << togo.dump();
  EXPECT_EQ(togo[0].value("status", std::string()), "succeeded");
  EXPECT_EQ(togo[0].value("proceeds", 0.0), 5000000);

  // The billable order: completed first, then the method, then paid.
  auto billed = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::payment, PaymentArgs{QStringLiteral("hcm-order-billable")}));
  ASSERT_TRUE(program->waitForRoute(RouteName::payment, 10000));
  QWidget* complete = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (complete = shownIn("completeBillableDialog", "confirmButton")) != nullptr; },
      10000))
      << "the billable dialog";
  tap(throttle, complete);
  chooseCash();
  if (HasFatalFailure()) return;
  payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  confirmPayment(payment);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return billed->done; }, 20000)) << shopLog();
  EXPECT_EQ(billed->get(), std::optional<bool>(true));
  const Json billable =
      managerGet("shop-hcm", QStringLiteral("/api/v1/kiosk/orders/hcm-order-billable"));
  EXPECT_EQ(billable.value("isNeedCompleteItem", true), false) << billable.dump();
  EXPECT_EQ(transactions("hcm-order-billable").size(), 1u);

  // The paid order again: "Order has been done", and the screen leaves asking for a reload.
  auto again = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::payment, PaymentArgs{QStringLiteral("hcm-order-togo")}));
  payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  chooseCash();
  if (HasFatalFailure()) return;
  confirmPayment(payment);
  if (HasFatalFailure()) return;
  QLabel* message = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        message = qobject_cast<QLabel*>(shownIn("paymentFailDialog", "message"));
        return message != nullptr;
      },
      10000))
      << shopLog();
  EXPECT_EQ(message->text(), msg(PaymentErrorType::order_is_done));
  tap(throttle, shownIn("paymentFailDialog", "cancelButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->done; }, 10000));
  EXPECT_EQ(again->get(), std::optional<bool>(true));
  EXPECT_EQ(transactions("hcm-order-togo").size(), 1u) << "nothing more was paid";
}

// A card on the shop's terminal, in a program of its own: the dollar shop's to-go order of $2.30,
// below the signature minimum, paid by "Card"; the sample terminal approves, its result comes on
// the payment topic, the server confirms it, and the sale is paid. No card data in the log.
TEST_F(ProgramEndToEndTest, ACashierPaysByCardOnTheTerminal) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the card payment";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "CardTerminalStep"));
}

TEST_F(ProgramEndToEndTest, CardTerminalStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the card payment as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  auto terminals = ServiceLocator::instance().get<PaymentTerminalCubit>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));

  auto paid = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::payment, PaymentArgs{QStringLiteral("sf-order-togo")}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* card = shownPaymentMethod(QStringLiteral("Card"));
  ASSERT_TRUE(card) << "the method dialog";
  tap(throttle, card);
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);

  // Waiting on the terminal, which answers after its delay.
  ASSERT_TRUE(QTest::qWaitFor([&] { return payment->resultWatch() != nullptr; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << shopLog();
  EXPECT_EQ(paid->get(), std::optional<bool>(true));
  const Json order = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/sf-order-togo"));
  ASSERT_TRUE(order.is_object() && order["orderTransactions"].is_array()) << order.dump();
  ASSERT_EQ(order["orderTransactions"].size(), 1u) << order.dump();
  EXPECT_EQ(order["orderTransactions"][0].value("status", std::string()), "succeeded");

  const QString logged = programLog();
  ASSERT_TRUE(logged.contains(QStringLiteral("PaymentRequest"))) << "the payment was logged";
  EXPECT_FALSE(containsWord(logged, QStringLiteral("4242")));
  EXPECT_FALSE(logged.contains(QStringLiteral("AUTH-")));
}

// A QR payment in the dong shop, in a program of its own: the dialog shows the code of the shop's
// link, the customer opens the link, the result comes on the payment topic and the sale is paid.
// The link is not written to the log.
TEST_F(ProgramEndToEndTest, ACashierTakesAQRPaymentInTheDongShop) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the QR payment";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "QRPaymentStep"));
}

TEST_F(ProgramEndToEndTest, QRPaymentStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the QR payment as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  auto paid = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::payment, PaymentArgs{QStringLiteral("hcm-order-table")}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* qr = shownPaymentMethod(QStringLiteral("VietQR"));
  ASSERT_TRUE(qr) << "the method dialog";
  tap(throttle, qr);
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);

  // The QR dialog with the link's code, its wait subscribed.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* code = program->window().findChild<PaymentQRCodeWidget*>();
        return code && code->isVisible();
      },
      10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return payment->resultWatch() && payment->resultWatch()->isSubscribed(); }, 10000));
  const Json order = managerGet("shop-hcm", QStringLiteral("/api/v1/kiosk/orders/hcm-order-table"));
  ASSERT_TRUE(order.is_object() && order["orderTransactions"].is_array()) << order.dump();
  std::string transactionId;
  for (const Json& t : order["orderTransactions"])
    if (t.value("status", std::string()) == "draft") transactionId = t.value("id", std::string());
  ASSERT_FALSE(transactionId.empty()) << order.dump();
  // The customer opens the link.
  callShop("GET", QStringLiteral("/_sample/pay/") + QString::fromStdString(transactionId));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << shopLog();
  EXPECT_EQ(paid->get(), std::optional<bool>(true));

  const QString logged = programLog();
  ASSERT_TRUE(logged.contains(QStringLiteral("PaymentResponse"))) << "the answer was logged";
  EXPECT_FALSE(logged.contains(QStringLiteral("/_sample/pay/")));
}

// The side menu's "End shift", in a program of its own in the dong shop: the shop closes the
// shift and the program is back at the sign-in.
TEST_F(ProgramEndToEndTest, ACashierEndsTheShiftFromTheSideMenu) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the end of a shift";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "EndShiftStep"));
  EXPECT_TRUE(openShiftOf("shop-hcm").is_null()) << shopLog();
}

TEST_F(ProgramEndToEndTest, EndShiftStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the end of a shift as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openShiftOf("shop-hcm").is_object()) << "a shift is open to end";
  auto user = ServiceLocator::instance().get<UserCubit>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return user->state().currentShift.has_value(); }, 10000));

  const auto tapShownNamed = [&](const char* name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    tap(throttle, w);
  };
  tapShownNamed("drawerMenuButton");
  if (HasFatalFailure()) return;
  tapShownNamed("logoutButton");
  if (HasFatalFailure()) return;
  tapShownNamed("endShiftButton");
  if (HasFatalFailure()) return;

  ASSERT_TRUE(program->waitForRoute(RouteName::onboarding, 20000))
      << program->topRoute().toStdString() << "\n"
      << shopLog();
  EXPECT_FALSE(user->state().currentShift);
  EXPECT_TRUE(openShiftOf("shop-hcm").is_null());
  EXPECT_TRUE(shownWidget(QStringLiteral("endShiftButton")) == nullptr) << "the popup is gone";
}

// Signs the dong shop's cashier in and answers the shop's first printer profile, as the settings
// will sync it; none, with a failure, when there is none.
std::optional<zelmora::PrinterProfile> dongShopPrinterProfile(
    zelmora_test::ScopedThrottleClock& throttle) {
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (::testing::Test::HasFatalFailure()) return std::nullopt;
  const auto profiles = zelmora_test::runTask(
      zelmora::ServiceLocator::instance().get<zelmora::AppInteractor>()->getPrinterProfiles());
  if (!profiles.data || profiles.data->empty()) {
    ADD_FAILURE() << "no printer profile\n" << shopLog();
    return std::nullopt;
  }
  return profiles.data->front();
}

// The prints of an order, in a program of its own: the cashier of the dong shop, the sample
// profile's bill and kitchen stations pointed at two test printers, the bill event of a cash
// payment and the kitchen event of placing. The bill prints as an image and opens the drawer;
// the kitchen, which makes orders as they are placed, prints nothing at payment and its ticket
// as text on placing; a kitchen printer that hangs up mid-ticket leaves a failure that a reprint
// clears. The shop's print log gets a record of each outcome.
TEST_F(ProgramEndToEndTest, APaidOrderPrintsItsBillAndKitchenTicketOnTheSampleProfile) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the print walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(
      runInProgramOfItsOwn(home.path(), "PrintWalkStep",
                           {{QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop->statePath()}}));
  // One record per station of the paid order, and the failed ticket's.
  for (const char* line :
       {"PRINT LOG customer success", "PRINT LOG kitchen success", "PRINT LOG kitchen failed"}) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shop->output().contains(QString::fromLatin1(line)); }, 10000))
        << line << "\n"
        << shopLog();
  }
}

TEST_F(ProgramEndToEndTest, PrintWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the print walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  useSampleStations(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  auto printers = locator.get<PrinterDeviceBloc>();
  const QString kitchenId = printers->serviceReceiptDevices().front().id;
  const QString orderId = QStringLiteral("hcm-order-print");

  std::optional<std::optional<QString>> answer;
  StartPrintCustomerReceiptEvent paid;
  paid.orderId = orderId;
  paid.actionType = PrintActionTypeEnum::pay;
  paid.isCashPayment = true;
  paid.callback = [&](std::optional<QString> result) { answer = result; };
  printers->add(paid);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  EXPECT_EQ(*answer, std::nullopt);

  expectBillThenDrawerKick(billPrinter, "e2e-print-bill.png");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(kitchenPrinter.received().isEmpty()) << "the kitchen printed at payment";
  const QString buildDir = zelmora_test::binPath(u"..");
  printers->add(PrintKitchenReceiptEvent{orderId, PrintActionTypeEnum::place_order, std::nullopt,
                                         std::nullopt, std::nullopt});

  // The kitchen ticket: the lines the kitchen makes, without diacritics; not the voided one.
  const auto kitchenText = [&] {
    return zelmora_test::readEscPos(kitchenPrinter.received()).textLines().join(u'\n');
  };
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return kitchenText().contains(QStringLiteral("Combo sang")); }, 60000))
      << kitchenText().toStdString();
  const QString ticket = kitchenText();
  EXPECT_TRUE(ticket.contains(QStringLiteral("Tra sua tran chau duong den")))
      << ticket.toStdString();
  EXPECT_FALSE(ticket.contains(QStringLiteral("Tra vai"))) << ticket.toStdString();
  QImage ticketImage(576, 24 * (ticket.count(u'\n') + 2), QImage::Format_RGB32);
  ticketImage.fill(Qt::white);
  {
    QPainter painter(&ticketImage);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("monospace"), 14));
    painter.drawText(ticketImage.rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
                     ticket);
  }
  EXPECT_TRUE(
      zelmora_test::writePng(ticketImage, buildDir + QStringLiteral("/e2e-print-kitchen.png")));
  // The ticket's text shows while its last lines and its cut are still on their way: the
  // printer hangs up below only once this job has ended, printed, and its record is at the shop
  // (a hang-up set earlier cut this very job, whose record then read failed).
  const auto kitchenStatuses = [&] {
    std::vector<std::string> statuses;
    for (const Json& record : printLogRecords("kitchen", "orderId", orderId))
      statuses.push_back(record.value("status", std::string()));
    return statuses;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !kitchenStatuses().empty(); }, 30000));
  EXPECT_EQ(kitchenStatuses(), std::vector<std::string>{"success"});
  EXPECT_TRUE(printers->getFailuresForOrder(orderId).empty());

  // The kitchen printer hangs up mid-ticket: a failure for that station, then a whole reprint.
  const qint64 whole = kitchenPrinter.received().size();
  kitchenPrinter.clearReceived();
  kitchenPrinter.hangUpAfter(whole / 2);
  printers->add(PrintKitchenReceiptEvent{orderId, PrintActionTypeEnum::place_order, std::nullopt,
                                         std::nullopt, std::nullopt});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !printers->getFailuresForOrder(orderId).empty(); }, 90000));
  EXPECT_EQ(printers->getFailuresForOrder(orderId).front().device.id, kitchenId);
  kitchenPrinter.hangUpAfter(-1);
  kitchenPrinter.clearReceived();
  answer.reset();
  printers->add(ReprintFailedJobEvent{orderId, kitchenId,
                                      [&](std::optional<QString> result) { answer = result; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  EXPECT_EQ(*answer, std::nullopt);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return printers->getFailuresForOrder(orderId).empty(); }, 60000));
  EXPECT_TRUE(kitchenText().contains(QStringLiteral("Combo sang"))) << kitchenText().toStdString();
  EXPECT_TRUE(kitchenText().contains(QStringLiteral("Tra sua tran chau duong den")));
  // Each kitchen print has its record, in the order printed.
  const std::vector<std::string> expected{"success", "failed", "success"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return kitchenStatuses() == expected; }, 30000))
      << ::testing::PrintToString(kitchenStatuses());
}

// A table move of a sample order, in a program of its own: the sample profile's kitchen station
// prints table moves, a second kitchen station does not. The move ticket comes out at the first
// only, and the shop's print log gets one move record with both tables.
TEST_F(ProgramEndToEndTest, AMoveOfTableOnePrintsItsTicketAtTheStationForMoves) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the move-table print";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(
      runInProgramOfItsOwn(home.path(), "MoveTablePrintStep",
                           {{QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop->statePath()}}));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop->output().contains(QStringLiteral("PRINT LOG moveTable success")); },
      10000))
      << shopLog();
}

TEST_F(ProgramEndToEndTest, MoveTablePrintStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the move-table print as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  const std::optional<PrinterProfile> profile = dongShopPrinterProfile(throttle);
  if (!profile) return;

  zelmora_test::FakePrinter moves;
  zelmora_test::FakePrinter others;
  makeReady({&moves, &others});
  std::vector<POSPrinterDevice> stations;
  for (const POSPrinterDevice& station : profile->printers) {
    if (!station.hasKitchenReceiptSetting()) continue;
    POSPrinterDevice forMoves = station;
    forMoves.port = moves.port();
    forMoves.setting.printWhenMoveTable = true;
    POSPrinterDevice plain = station;
    plain.id += QStringLiteral("-bar");
    plain.name = QStringLiteral("Quầy bar");
    plain.port = others.port();
    plain.setting.printWhenMoveTable = false;
    stations = {forMoves, plain};
  }
  ASSERT_EQ(stations.size(), 2u);
  auto printers = loadStations(stations);
  ASSERT_EQ(printers->serviceReceiptDevices().size(), 2u);

  // The walk on a loaded machine: the program's thread shares its core with two spinners.
  zelmora_test::CpuStress stress(2, std::chrono::seconds(6));
  printers->add(StartPrintMoveTableEvent{QStringLiteral("hcm-order-table"), QStringLiteral("T1"),
                                         QStringLiteral("T3"), std::nullopt});
  // The dong shop prints in Vietnamese: "TU"/"DEN" where English reads "FROM"/"TO  ".
  const auto ticket = [&] {
    return zelmora_test::readEscPos(moves.received()).textLines().join(u'\n');
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticket().contains(QStringLiteral("DEN : T3")); }, 60000))
      << ticket().toStdString();
  EXPECT_TRUE(ticket().contains(QStringLiteral("TU  : T1"))) << ticket().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return printers->getFailuresForOrder(QStringLiteral("hcm-order-table")).empty(); },
      5000));
  EXPECT_TRUE(others.received().isEmpty());

  // The shop's print log: one move record, with both tables.
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_FALSE(state.isEmpty());
  std::vector<Json> records;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !(records = printLogRecords("moveTable")).empty(); }, 15000));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().value("oldTableName", std::string()), "T1");
  EXPECT_EQ(records.front().value("newTableName", std::string()), "T3");
  EXPECT_EQ(records.front().value("status", std::string()), "success");
}

// The shift report and a card receipt, in a program of its own: the cashier of the dong shop
// with its shift open, the sample profile's counter station (shift and customer receipts) at a
// test printer. The total report of the open shift prints as the server's drawn HTML; the card
// transaction of the sample order prints its merchant and customer copies; the shop's print log
// gets a success record of each.
TEST_F(ProgramEndToEndTest, TheShiftReportAndACardReceiptPrintAtTheSampleShiftStation) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the shift and card prints";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(
      runInProgramOfItsOwn(home.path(), "ShiftAndCardPrintStep",
                           {{QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop->statePath()}}));
  for (const char* line : {"PRINT LOG shift success", "PRINT LOG credit success"}) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shop->output().contains(QString::fromLatin1(line)); }, 10000))
        << line << "\n"
        << shopLog();
  }
}

TEST_F(ProgramEndToEndTest, ShiftAndCardPrintStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the shift and card prints as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  const std::optional<PrinterProfile> profile = dongShopPrinterProfile(throttle);
  if (!profile) return;
  auto& locator = ServiceLocator::instance();
  auto user = locator.get<UserCubit>();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return user->state().currentShift && user->state().currentShift->id; }, 10000));
  const QString shiftId = *user->state().currentShift->id;

  zelmora_test::FakePrinter counter;
  makeReady({&counter});
  // A slow printer that holds the whole job: it answers the status query after each job only
  // once it has printed it, seconds after the last byte.
  counter.setPrintRate(10 * 1024);
  std::vector<POSPrinterDevice> stations;
  for (POSPrinterDevice station : profile->printers) {
    if (!station.hasShiftReceipt()) continue;
    station.port = counter.port();
    stations.push_back(station);
  }
  ASSERT_EQ(stations.size(), 1u);
  ASSERT_TRUE(stations.front().hasCustomerReceipt());
  auto printers = loadStations(stations);
  ASSERT_EQ(printers->shiftDevices().size(), 1u);
  ASSERT_EQ(printers->customerDevices().size(), 1u);
  const QString buildDir = zelmora_test::binPath(u"..");
  const auto printout = [&] { return zelmora_test::readEscPos(counter.received()); };

  // The total report of the open shift: the server's HTML drawn 576 dots wide, then a cut.
  std::optional<std::optional<QString>> answer;
  // The walk on a loaded machine: the program's thread shares its core with two spinners.
  zelmora_test::CpuStress stress(2, std::chrono::seconds(6));
  printers->add(StartPrintShiftEvent{[&](std::optional<QString> result) { answer = result; },
                                     {ShiftReceiptModeType::total},
                                     shiftId});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  EXPECT_EQ(*answer, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return printout().cuts >= 1; }, 60000))
      << counter.received().size() << " bytes at the shift station";
  const auto report = printout();
  ASSERT_EQ(report.images.size(), 1u);
  EXPECT_EQ(report.images.front().width(), 576);
  // Drawn, not blank: the report's title and lines leave black dots.
  bool inked = false;
  const QImage gray = report.images.front().convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < gray.height() && !inked; ++y)
    for (int x = 0; x < gray.width() && !inked; ++x) inked = qGray(gray.pixel(x, y)) < 128;
  EXPECT_TRUE(inked) << "the shift report printed blank";
  EXPECT_TRUE(zelmora_test::writePng(report.images.front(),
                                     buildDir + QStringLiteral("/e2e-print-shift.png")));

  // The card transaction of the sample order: the merchant copy, then the customer's, each the
  // drawn receipt with its caption under it.
  const QString transactionId = QStringLiteral("hcm-order-print-t2");
  counter.clearReceived();
  answer.reset();
  printers->add(StartPrintCreditBillEvent{transactionId,
                                          [&](std::optional<QString> result) { answer = result; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  EXPECT_EQ(*answer, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return printout().cuts >= 2; }, 60000))
      << counter.received().size() << " bytes at the customer station";
  const auto card = printout();
  EXPECT_EQ(card.images.size(), 2u);
  const QStringList captions = card.textLines().filter(QStringLiteral("COPY"));
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("MERCHANT COPY"), QStringLiteral("CUSTOMER COPY")}))
      << card.textLines().join(u'\n').toStdString();
  EXPECT_TRUE(printers->getFailuresForOrder(transactionId).empty());
  zelmora_test::savePrintoutPng(card, 576, 48, buildDir + QStringLiteral("/e2e-print-card.png"));

  // The shop's print log: one success under the shift, one under the transaction.
  std::vector<Json> shiftRecords;
  std::vector<Json> cardRecords;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        shiftRecords = printLogRecords("shift", "shiftId", shiftId);
        cardRecords = printLogRecords("credit", "orderId", transactionId);
        return !shiftRecords.empty() && !cardRecords.empty();
      },
      15000));
  ASSERT_EQ(shiftRecords.size(), 1u);
  EXPECT_EQ(shiftRecords.front().value("status", std::string()), "success");
  ASSERT_EQ(cardRecords.size(), 1u);
  EXPECT_EQ(cardRecords.front().value("status", std::string()), "success");
}

}  // namespace
