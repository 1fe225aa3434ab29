// The order history's sheets and the invoice page end to end, in a program of its own process
// against the sample shop: the manager of the dong shop hands an open order to the cashier
// (the waiter, without the right to take it, is refused), lists a tipped order's transactions,
// and opens the invoice portal, whose page the shop signs in by the token it was given.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWidgets/QApplication>

#include <memory>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/invoice/screens/invoice_screen.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/change_owner_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/list_transaction_bottom_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/web_view/webview_widget.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace owner_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The browser of the invoice page runs offscreen as root; set before the application exists.
[[maybe_unused]] const bool kOwnerWalkBrowserFlags = [] {
  // Extends whatever the environment already holds instead of replacing it. When --no-sandbox is
  // present already, neither flag is added, so --disable-gpu is then left to whoever set the
  // variable.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--no-sandbox")) flags += " --no-sandbox --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  // Qt WebEngine needs shared OpenGL contexts, and Qt takes this attribute only before the
  // application object is constructed. Initialising a namespace-scope constant gets it done ahead
  // of main.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

const char* const kShop = "shop-hcm";

// The owner of an order as the shop's manager reads it.
QString ownerAt(const QString& orderId) {
  // Asks the shop itself, not the program under test. A reply that is not an object, or whose
  // createdBy is not a string, gives an empty string, so the caller's comparison fails with a
  // readable message.
  const Json o = managerGet(kShop, QStringLiteral("/api/v1/kiosk/pos/order/") + orderId);
  return o.is_object() && o["createdBy"].is_string()
             ? QString::fromStdString(o["createdBy"].get<std::string>())
             : QString();
}

// Keeps the sheet's row order, so comparing the list checks the positions that the walk later taps
// by index as well as the names.
QStringList rowTitles(zelmora::ChangeOwnerBottomSheet* sheet) {
  QStringList out;
  for (auto* row : sheet->rows()) out << row->title();
  return out;
}

// The wait's result is dropped on purpose: after ten seconds the caller gets whatever the last
// poll found, either null or a sheet still at "loading". Callers therefore have to check the
// result before they use its rows.
zelmora::ChangeOwnerBottomSheet* shownOwnerSheet() {
  zelmora::ChangeOwnerBottomSheet* sheet = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        sheet = qobject_cast<zelmora::ChangeOwnerBottomSheet*>(
            shownWidget(QStringLiteral("changeOwnerSheet")));
        return sheet && sheet->shown() != QStringLiteral("loading");
      },
      10000);
  return sheet;
}

class OrderOwnerEndToEndTest : public ::testing::Test {};

// The parent half of the walk. It owns the sample shop, runs the step below as a separate process
// with a temporary home, and then checks what the walk left behind in the shop. The shop has to
// outlive the step, because both final checks still use it.
TEST_F(OrderOwnerEndToEndTest, AManagerHandsAnOrderOnListsTransactionsAndOpensTheInvoices) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the owner walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "OrderOwnerEndToEndTest", "OrderOwnerWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // Read after the step's process has ended, so it proves that the hand-over was stored by the
  // shop and that the refused second transfer did not change it.
  EXPECT_EQ(ownerAt(QStringLiteral("hcm-open-togo")), QStringLiteral("user-cashier"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(QStringLiteral("GET /portal/invoice -> 200")); }, 5000))
      << shop.output().toStdString();
}

// The walk above, in the program of its own process.
TEST_F(OrderOwnerEndToEndTest, OrderOwnerWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the owner walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  // A fatal assertion inside a helper returns only from that helper, so the test has to stop here
  // by itself if the sign-in failed.
  if (HasFatalFailure()) return;
  QWidget* page = program.window().findChild<HomeScreen*>();
  ASSERT_TRUE(page);
  auto interactor = ServiceLocator::instance().get<PosOrderInteractor>();

  // The to-go order the waiter holds: he is not offered, the cashier takes it.
  const QString orderId = QStringLiteral("hcm-open-togo");
  // The loaded order is both the precondition and the sheet's input: the expected rows below hold
  // only while the waiter owns it.
  const auto loaded = zelmora_test::runTask(interactor->getPosOrderDetail(orderId));
  ASSERT_TRUE(loaded.data);
  ASSERT_EQ(loaded.data->createdBy, QStringLiteral("user-waiter"));
  // Started without waiting, because the task finishes only when the sheet closes and the test has
  // to tap in it meanwhile.
  auto first = zelmora_test::start(PosOrderModal::showChangeOwnerModal(page, *loaded.data));
  auto* sheet = shownOwnerSheet();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->shown(), QStringLiteral("list"));
  EXPECT_EQ(rowTitles(sheet),
            (QStringList{QStringLiteral("Lan Nguyễn Thị"), QStringLiteral("Minh Trần Văn"),
                         QStringLiteral("Hạnh Võ Thị")}))
      << "the present owner is not offered";
  // Row 1 of Lan, Minh, Hạnh is Minh, the cashier; the reload below confirms this with createdBy
  // "user-cashier".
  tap(throttle, sheet->rows().at(1));
  tap(throttle, sheet->confirmButton());
  QPointer<ChangeOwnerBottomSheet> closing(sheet);
  // Waits for the sheet's destruction as well as for the result. Otherwise the next
  // shownOwnerSheet, which searches by object name, could pick up the old sheet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done && !closing; }, 10000));
  EXPECT_EQ(*first->value, std::optional<bool>(true));
  QStringList toasts;
  EXPECT_TRUE(waitForToast(page, kitText("posOrder.changeOwnerSuccessfully"), toasts))
      << toasts.join(u'|').toStdString();

  // The next load has the cashier; now the waiter is offered, and the shop refuses him.
  const auto again = zelmora_test::runTask(interactor->getPosOrderDetail(orderId));
  ASSERT_TRUE(again.data);
  EXPECT_EQ(again.data->createdBy, QStringLiteral("user-cashier"));
  // Passes the reloaded order, not the first copy, since the sheet leaves out the owner named in
  // the order it is given.
  auto second = zelmora_test::start(PosOrderModal::showChangeOwnerModal(page, *again.data));
  sheet = shownOwnerSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(rowTitles(sheet),
            (QStringList{QStringLiteral("Lan Nguyễn Thị"), QStringLiteral("Hùng Lê Quốc"),
                         QStringLiteral("Hạnh Võ Thị")}));
  // The same index now means another person: Minh has dropped out as the owner and Hùng, the
  // waiter, stands at row 1.
  tap(throttle, sheet->rows().at(1));
  tap(throttle, sheet->confirmButton());
  toasts.clear();
  EXPECT_TRUE(waitForToast(
      page, posOrderErrorMessage(u"employee_not_have_permission_to_transfer_order"_s), toasts))
      << toasts.join(u'|').toStdString();
  // Checked only after the refusal's toast, when the answer has arrived; any earlier, an
  // unfinished task would prove nothing. The choice is kept too, so the user could pick someone
  // else.
  EXPECT_FALSE(second->done) << "the sheet stays open";
  EXPECT_EQ(sheet->choice(), QStringLiteral("user-waiter"));
  tap(throttle, sheet->cancelButton());
  closing = sheet;
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->done && !closing; }, 10000));
  EXPECT_EQ(ownerAt(orderId), QStringLiteral("user-cashier"));

  // The tipped card order's transactions, read from the shop by a holder of the screen.
  auto detail = ServiceLocator::instance().get<PosOrderDetailBloc>();
  const QString tipped = QStringLiteral("hcm-tip");
  auto listed =
      zelmora_test::start(PosOrderModal::showTransactionModal(page, tipped, {.detail = detail}));
  ListTransactionBottomSheet* list = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        list = qobject_cast<ListTransactionBottomSheet*>(
            shownWidget(QStringLiteral("transactionSheet")));
        return list && !list->rows().empty();
      },
      10000));
  const Json shopTransactions = transactionsOf(kShop, tipped);
  ASSERT_TRUE(shopTransactions.is_array());
  EXPECT_EQ(list->rows().size(), shopTransactions.size());
  bool tipShown = false;
  // The text a row shows for a zero tip in dong. One row that differs from it is enough to show
  // that a tip was listed.
  const QString noTip =
      kitText("common.tip") + u": "_s + formatCurrency(0, {.currency = Currency::vnd});
  for (auto* row : list->rows()) tipShown = tipShown || row->texts().tip != noTip;
  EXPECT_TRUE(tipShown) << "the card payment carries its tip";
  Navigator::of(list)->pop();
  // The sheet was given the detail bloc, so its task has to finish before the bloc is closed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed->done; }, 10000));
  detail->close();

  // The invoice portal of the local flavour: the shop's page, signed in by the token.
  const std::optional<QString> token =
      zelmora_test::runTask(ServiceLocator::instance().get<DataManager>()->readAccessToken());
  // QString::contains is true for an empty string, so an empty token would make the two leak
  // checks below fail for the wrong reason.
  ASSERT_TRUE(token && !token->isEmpty());
  // This task completes when the invoice route is popped, which happens at the very end of the
  // walk.
  auto opened = zelmora_test::start(AppNavigate::pushNamed<bool>(RouteName::invoice));
  ASSERT_TRUE(program.waitForRoute(RouteName::invoice, 10000));
  InvoiceScreen* invoice = program.window().findChild<InvoiceScreen*>();
  ASSERT_TRUE(invoice);
  webview::WebviewWidget* host = nullptr;
  // Looks the web view up afresh on each poll, as it and its handler may appear after the route
  // does. In the failure message, -1 stands for no handler.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        host = invoice->findChild<webview::WebviewWidget*>();
        return host && host->handler() && host->handler()->pageState() == webview::PageState::shown;
      },
      30000))
      << (host && host->handler() ? int(host->handler()->pageState()) : -1);
  ASSERT_TRUE(invoice->pageUrl());
  EXPECT_EQ(invoice->pageUrl()->path(), QStringLiteral("/portal/invoice"));
  auto* web = static_cast<webview::DesktopWebviewHandler*>(host->handler());
  // The script's answer arrives asynchronously. Shared ownership keeps the target alive for a
  // callback that comes after a timed-out wait has already left the test.
  auto text = std::make_shared<std::optional<QString>>();
  web->page()->runJavaScript(QStringLiteral("document.body.innerText"),
                             [text](const QVariant& v) { *text = v.toString(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return text->has_value(); }, 20000));
  // The session line and the manager's name together show that the page recognised the token, not
  // merely that it loaded.
  EXPECT_TRUE((*text)->contains(QStringLiteral("Session valid"))) << (*text)->toStdString();
  EXPECT_TRUE((*text)->contains(QStringLiteral("Lan Nguyễn Thị"))) << (*text)->toStdString();
  EXPECT_FALSE((*text)->contains(*token)) << "the page never shows the token";
  program.window().resize(1280, 800);
  QTest::qWait(500);  // the page's first paint at the size of the picture
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(program.window().grab(),
                                     folder + QStringLiteral("/invoice_page.png")));
  // Refresh reloads the same signed-in page.
  tap(throttle, invoice->refreshButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return web->pageState() == webview::PageState::shown; }, 30000));
  // Read after the refresh, so the log covers both the first load and the reload.
  EXPECT_FALSE(programLog().contains(*token)) << "the token never reaches the log";
  Navigator::of(invoice)->pop();
  // Lets the pushed route finish while the program window still exists; the window is destroyed
  // when the test returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 10000));
}

}  // namespace
}  // namespace owner_walk
