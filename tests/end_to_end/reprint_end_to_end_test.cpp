// Reprints from an order's detail against the sample shop, in a program of its own: the print
// button over the real order-detail holder and print holder, the receipt-or-kitchen sheet, the
// kitchen sheet's "All kitchens", a kitchen printer that hangs up mid-ticket, the failure banner
// that follows, and its Reprint bringing the ticket out and the banner down. The walk opens a
// shift in the Vietnamese shop, so its file sorts after the suite's first sign-in walk, which
// expects none there.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/widgets/order_print_failure_banner.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace reprint_e2e {

using namespace zelmora_e2e;

TEST_F(ProgramEndToEndTest, AnOrdersKitchenTicketFailsAndItsBannerReprintsIt) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the reprint walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "OrderReprintStep"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop->output().contains(QStringLiteral("PRINT LOG kitchen failed")); }, 10000))
      << shopLog();
}

TEST_F(ProgramEndToEndTest, OrderReprintStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the reprint walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  const QString orderId = QStringLiteral("hcm-order-print");
  auto bloc = locator.get<PrinterDeviceBloc>();
  auto printer = std::make_shared<PrinterDeviceBlocPrinter>(bloc);
  auto detail = locator.get<PosOrderDetailBloc>();
  detail->add(PosGetOrderEvent{orderId});
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->state().order.has_value(); }, 20000))
      << shopLog();
  const std::int64_t printedBefore = detail->state().order->numberOfPrinted;

  // The order's detail page: its print button and its failure banner.
  Navigator* root = program->window().findChild<AppRoot*>()->navigator();
  ScreenBase* page = nullptr;
  PrintReceiptButton* print = nullptr;
  OrderPrintFailureSection* failures = nullptr;
  root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("/reprintDetail")}, [&] {
    page = new ScreenBase;
    auto* column = new QVBoxLayout(page);
    failures = new OrderPrintFailureSection(printer, orderId);
    column->addWidget(failures);
    PosOrderActionsDeps deps;
    deps.detail = detail;
    deps.setting = locator.get<SettingCubit>();
    deps.printer = printer;
    deps.interactor = locator.get<PosOrderInteractor>();
    deps.isDetail = true;
    auto* actions = new PosOrderActions(page, std::move(deps));
    print = new PrintReceiptButton([actions] { actions->handlePrint(); }, printedBefore, true);
    column->addWidget(print);
    column->addStretch();
    bindState(print, *detail, [print](const PosOrderDetailState& s) {
      if (s.order) print->setPrinted(s.order->numberOfPrinted);
    });
    return page;
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return print && print->isVisible(); }, 5000));
  EXPECT_FALSE(failures->isVisible()) << "no failure yet";

  // Print, then "Customer receipt": the bill comes out at the bill printer.
  tap(throttle, print);
  BaseBottomSheet* sheet = slidInSheet(root);
  ASSERT_NE(sheet, nullptr);
  tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("printCustomerReceipt")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !zelmora_test::readEscPos(billPrinter.received()).images.empty(); }, 60000))
      << billPrinter.received().size() << " bytes at the bill printer";
  EXPECT_FALSE(billPrinter.received().contains(zelmora_test::kDrawerKick))
      << "a reprint opens no drawer";
  EXPECT_TRUE(kitchenPrinter.received().isEmpty()) << "a reprint sends no kitchen ticket";

  // Print, "Kitchen ticket", "All kitchens" while the kitchen printer hangs up mid-ticket.
  kitchenPrinter.hangUpAfter(64);
  tap(throttle, print);
  sheet = slidInSheet(root);
  ASSERT_NE(sheet, nullptr);
  tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("printKitchenTicket")));
  sheet = slidInSheet(root);
  ASSERT_NE(sheet, nullptr);
  auto* all = sheet->findChild<QWidget*>(QStringLiteral("printAllKitchens"));
  ASSERT_NE(all, nullptr);
  tap(throttle, all);
  ASSERT_TRUE(QTest::qWaitFor([&] { return failures->banner() && failures->isVisible(); }, 90000))
      << "no failure banner";
  auto* head = failures->banner()->findChild<ThemedLabel*>(QStringLiteral("failureHead"));
  ASSERT_NE(head, nullptr);
  // The shop works in Vietnamese; the station is the sample kitchen.
  EXPECT_EQ(head->text(), QStringLiteral("In bếp thất bại (Bếp): "));

  // The banner's Reprint: the whole ticket comes out and the banner goes.
  kitchenPrinter.hangUpAfter(-1);
  kitchenPrinter.clearReceived();
  tap(throttle, failures->banner()->findChild<QWidget*>(QStringLiteral("reprintStation")));
  const auto kitchenText = [&] {
    return zelmora_test::readEscPos(kitchenPrinter.received()).textLines().join(u'\n');
  };
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return kitchenText().contains(QStringLiteral("Combo sang")); }, 60000))
      << kitchenText().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !failures->isVisible(); }, 30000))
      << "the banner stays after a good reprint";
  EXPECT_TRUE(bloc->getFailuresForOrder(orderId).empty());
}

}  // namespace reprint_e2e
