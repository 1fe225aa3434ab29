// The order history screen end to end, in a program of its own process against the sample shop:
// the cashier of the dollar shop opens it from the home screen's "POS Orders" entry, reads the
// day sections and rows of the sample orders, switches to "Completed", searches, opens the
// two-payment order's detail and closes it, hands an open order to the manager from its server
// chip, reprints a customer receipt from a row at a loopback printer, and sees a new online order
// announced while "Completed" shows highlight "Online", which then lists it. Every call of the road
// is answered below 400.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/change_owner_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"

namespace order_history_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const char* const kHistoryShop = "shop-sf";

// The receipt renderer's browser runs offscreen as root; set before the application exists.
[[maybe_unused]] const bool kHistoryWalkBrowserFlags = [] {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--no-sandbox")) flags += " --no-sandbox --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

// The ids of a page of the shop's history as the manager reads it.
QStringList shopPage(const QString& query) {
  const Json page = managerGet(kHistoryShop, u"/api/v1/kiosk/pos/orders?shopId=shop-sf&"_s + query);
  QStringList ids;
  if (page.is_object() && page["data"].is_array())
    for (const Json& o : page["data"]) ids << QString::fromStdString(o.value("id", std::string()));
  return ids;
}

zelmora::PosOrder historyOrder(const char* id) {
  const Json data =
      managerGet(kHistoryShop, u"/api/v1/kiosk/pos/order/"_s + QString::fromLatin1(id));
  return data.is_object() ? zelmora::PosOrder::fromJson(data) : zelmora::PosOrder{};
}

// The orders the list shows, in order, and its day titles.
QStringList listedIds(zelmora::PosOrderManagementWidget* list) {
  QStringList ids;
  auto* model = list->model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->rowAt(r).order) ids << model->rowAt(r).order->id.value_or(QString());
  return ids;
}
QStringList dayTitles(zelmora::PosOrderManagementWidget* list) {
  QStringList days;
  auto* model = list->model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->rowAt(r).kind == zelmora::PosOrderListRow::Kind::day)
      days << model->dayTitle(model->rowAt(r).dayKey);
  return days;
}

// Waits until the list has settled on a loaded page.
bool waitListed(zelmora::PosOrderManagementWidget* list,
                const std::function<bool(const QStringList&)>& done, int ms = 15000) {
  return QTest::qWaitFor(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return list->shown() == QStringLiteral("list") && done(listedIds(list));
      },
      ms);
}

// A press where the row paints the control, as a person clicks it.
void clickControl(zelmora_test::ScopedThrottleClock& throttle,
                  zelmora::PosOrderManagementWidget* list, const QString& orderId,
                  const QString& control) {
  const auto row = list->model()->rowOf(orderId);
  ASSERT_TRUE(row) << orderId.toStdString();
  list->view()->scrollTo(list->model()->index(*row));
  QCoreApplication::processEvents();
  const QRect box = list->controlRect(orderId, control);
  ASSERT_FALSE(box.isEmpty()) << control.toStdString() << " of " << orderId.toStdString();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, box.center());
}

void search(zelmora::PosOrderScreen* screen, const QString& text) {
  auto* field = screen->filterBar()->findChild<QWidget*>(u"posOrderSearch"_s);
  ASSERT_NE(field, nullptr);
  auto* input = field->findChild<QLineEdit*>();
  ASSERT_NE(input, nullptr);
  input->setFocus();
  input->selectAll();
  if (text.isEmpty())
    QTest::keyClick(input, Qt::Key_Backspace);
  else
    QTest::keyClicks(input, text);
}

class OrderHistoryEndToEndTest : public ::testing::Test {};

TEST_F(OrderHistoryEndToEndTest, TheCashierWalksTheOrderHistory) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the order history walk";
  ShopProgram shop;
  ASSERT_TRUE(shop.waitReady()) << "the sample shop did not start on " << kBaseUrl.toStdString()
                                << ":\n"
                                << shop.output().toStdString();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "OrderHistoryEndToEndTest", "OrderHistoryWalkStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop logs one line per call: "GET /path -> 200"; the last ones may still be on
  // their way.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(u"PUT /api/v1/kiosk/orders/transfer -> 200"_s); }, 10000))
      << shop.output().toStdString();
  QTest::qWait(500);
  const QRegularExpression refused(u"-> [45]\\d\\d"_s);
  QStringList calls, refusedCalls;
  for (const QString& line : shop.output().split(u'\n'))
    if (line.contains(u" -> "_s)) (line.contains(refused) ? refusedCalls : calls) << line;
  EXPECT_TRUE(refusedCalls.isEmpty()) << refusedCalls.join(u'\n').toStdString();
  EXPECT_FALSE(calls.filter(u"GET /api/v1/kiosk/pos/orders"_s).isEmpty());
}

TEST_F(OrderHistoryEndToEndTest, OrderHistoryWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the order history walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;

  // From the home screen's "POS Orders" entry.
  auto* header = program.window().findChild<HomeProductHeader*>();
  ASSERT_NE(header, nullptr);
  tap(throttle, header->posOrdersItem()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  PosOrderScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<PosOrderScreen*>();
        return screen && screen->isVisible();
      },
      10000));
  EXPECT_FALSE(screen->isOnlineOrder());
  PosOrderManagementWidget* list = screen->list();

  // The first page as the shop lists it, grouped by the shop's days.
  const QStringList firstPage =
      shopPage(u"pageIndex=1&pageSize=10&orderStatus=all&isGetOrderItem=true"_s);
  ASSERT_EQ(firstPage.size(), 10);
  ASSERT_TRUE(waitListed(list, [&](const QStringList& ids) { return ids.size() >= 10; }));
  EXPECT_EQ(listedIds(list).mid(0, 10), firstPage);
  EXPECT_FALSE(dayTitles(list).isEmpty());
  for (const QString& day : dayTitles(list))
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d/\\d\\d/\\d{4}$"_s).match(day).hasMatch())
        << day.toStdString();
  program.window().grab().save(QStringLiteral(ZELMORA_BIN_DIR "/screenshots/pos_order_walk.png"));

  // "Completed": only completed orders.
  tap(throttle, screen->header()->statusTabs()->tab(PosOrderStatusEnum::completed));
  ASSERT_TRUE(waitListed(list, [&](const QStringList& ids) {
    if (ids.isEmpty()) return false;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (const PosOrder* o = list->model()->rowAt(r).order;
          o && o->status != OrderStatusEnum::completed)
        return false;
    return true;
  }));

  // A search by the two-payment order's number finds it; its card opens its detail.
  const PosOrder twoPayments = historyOrder("sf-two-payments");
  ASSERT_TRUE(twoPayments.incrementId);
  search(screen, QString::number(*twoPayments.incrementId));
  ASSERT_TRUE(waitListed(list, [](const QStringList& ids) {
    return ids == QStringList{u"sf-two-payments"_s};
  })) << listedIds(list).join(u' ').toStdString();
  clickControl(throttle, list, u"sf-two-payments"_s, row_control::card);
  PosOrderDetailWidget* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nested = PosOrderDetailView::posOrderDetailNavigator();
        const Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<PosOrderDetailWidget*>(top->widget()) : nullptr;
        return page && page->isVisible() && page->orderId() == u"sf-two-payments"_s &&
               page->shown() == PosOrderDetailWidget::Shown::content;
      },
      20000));
  QTest::qWait(300);
  tap(throttle, page->findChild<QWidget*>(u"closeDetail"_s));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !PosOrderDetailView::posOrderDetailNavigator(); }, 10000));

  // The open order at T4 is the cashier's: its orange chip hands it to the manager.
  tap(throttle, screen->header()->statusTabs()->tab(PosOrderStatusEnum::all));
  const PosOrder openTable = historyOrder("sf-open-table");
  ASSERT_TRUE(openTable.incrementId);
  search(screen, QString::number(*openTable.incrementId));
  ASSERT_TRUE(waitListed(list, [](const QStringList& ids) {
    return ids.contains(u"sf-open-table"_s);
  })) << listedIds(list).join(u' ').toStdString();
  clickControl(throttle, list, u"sf-open-table"_s, row_control::owner);
  ChangeOwnerBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = qobject_cast<ChangeOwnerBottomSheet*>(shownWidget(u"changeOwnerSheet"_s));
        return sheet && sheet->shown() == u"list"_s;
      },
      10000));
  OptionRow* manager = nullptr;
  for (OptionRow* row : sheet->rows())
    if (row->title().startsWith(u"Lan"_s)) manager = row;
  ASSERT_NE(manager, nullptr);
  tap(throttle, manager);
  tap(throttle, sheet->confirmButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, kitText("posOrder.changeOwnerSuccessfully"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto row = list->model()->rowOf(u"sf-open-table"_s);
        return row && list->model()->rowAt(*row).order->serverName().startsWith(u"Lan"_s);
      },
      15000))
      << "the chip shows the new owner after the reload";
  EXPECT_EQ(historyOrder("sf-open-table").createdBy, u"user-manager"_s);

  // A row's print control reprints the customer receipt at the bill printer; the shop counts it.
  const PosOrder cashChange = historyOrder("sf-cash-change");
  ASSERT_TRUE(cashChange.incrementId);
  search(screen, QString::number(*cashChange.incrementId));
  ASSERT_TRUE(waitListed(list, [](const QStringList& ids) {
    return ids.contains(u"sf-cash-change"_s);
  })) << listedIds(list).join(u' ').toStdString();
  clickControl(throttle, list, u"sf-cash-change"_s, u"print"_s);
  Navigator* root = AppNavigate::rootNavigator();
  BaseBottomSheet* choice = slidInSheet(root);
  ASSERT_NE(choice, nullptr) << "the receipt-or-kitchen choice";
  tap(throttle, choice->findChild<QWidget*>(u"printCustomerReceipt"_s));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !zelmora_test::readEscPos(billPrinter.received()).images.empty(); }, 60000))
      << billPrinter.received().size() << " bytes at the bill printer";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return historyOrder("sf-cash-change").numberOfPrinted == cashChange.numberOfPrinted + 1;
      },
      15000));

  // A new online order while "Completed" shows: "Online" is highlighted, then lists it.
  search(screen, QString());
  tap(throttle, screen->header()->statusTabs()->tab(PosOrderStatusEnum::completed));
  ASSERT_TRUE(waitListed(list, [](const QStringList& ids) { return !ids.isEmpty(); }));
  PosOrderChip* online = screen->header()->statusTabs()->tab(PosOrderStatusEnum::waiting);
  EXPECT_FALSE(online->label()->font().bold());
  const QStringList waitingBefore = shopPage(u"pageIndex=1&pageSize=50&orderStatus=waiting"_s);
  ASSERT_EQ(shopControl(qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE"),
                        {u"--publish"_s, u"online-order"_s, u"--shop"_s, u"shop-sf"_s}),
            0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return online->label()->font().bold(); }, 15000))
      << "Online is highlighted";
  QStringList added = shopPage(u"pageIndex=1&pageSize=50&orderStatus=waiting"_s);
  for (const QString& id : waitingBefore) added.removeAll(id);
  ASSERT_EQ(added.size(), 1);
  tap(throttle, online);
  ASSERT_TRUE(waitListed(list, [&](const QStringList& ids) { return ids.contains(added[0]); }))
      << listedIds(list).join(u' ').toStdString();
  EXPECT_FALSE(online->label()->font().bold() &&
               list->model()->rowAt(*list->model()->rowOf(added[0])).order->status !=
                   OrderStatusEnum::waiting);
}

}  // namespace
}  // namespace order_history_walk
