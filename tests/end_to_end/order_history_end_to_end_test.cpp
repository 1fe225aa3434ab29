// The order history screen end to end, in a program of its own process against the sample shop:
// the cashier of the dollar shop opens it from the home screen's "POS Orders" entry, reads the
// day sections and rows of the sample orders, switches to "Completed", searches, opens the
// two-payment order's detail and closes it, hands an open order to the manager from its server
// chip, reprints a customer receipt from a row at a loopback printer, and sees a new online order
// announced while "Completed" shows highlight "Online", which then lists it. A second walk, on a
// shop of its own, refunds 15.00 of the split order by amount over both payments, changes the
// method of an order paid in this shift, and sees a refund made meanwhile turn the program's own
// submission away with everything typed kept. A third, on a shop of its own, splits T11's first
// open order from its detail, moving one unit by keyboard into the empty second split order.
// Every call of the roads is answered below 400.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/sheets/change_payment_method_dialog.h"
#include "app/presentation/features/pos_order/widgets/change_owner_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/control_refund_transaction_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_transaction_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/features/split_order/screens/split_order_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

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
  ASSERT_TRUE(shopStarted(shop));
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
  EXPECT_TRUE(shopLinesArrived(shop));
  const QStringList refused = refusedCalls(shop.output());
  EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
  EXPECT_FALSE(shop.output()
                   .split(u'\n')
                   .filter(u" -> "_s)
                   .filter(u"GET /api/v1/kiosk/pos/orders"_s)
                   .isEmpty());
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
  zelmora_test::writePng(program.window().grab(),
                         zelmora_test::binPath(u"screenshots/pos_order_walk.png"));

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
        Navigator* nested = nestedNavigatorOf<PosOrderDetailView>();
        const Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<PosOrderDetailWidget*>(top->widget()) : nullptr;
        return page && page->isVisible() && page->orderId() == u"sf-two-payments"_s &&
               page->shown() == PosOrderDetailWidget::Shown::content;
      },
      20000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, page->findChild<QWidget*>(u"closeDetail"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !nestedNavigatorOf<PosOrderDetailView>(); }, 10000));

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

// ---- the money walk: a refund by amount, a change of payment method and a stale refund -------

// The history screen from the home screen's "POS Orders" entry; null when it did not show.
zelmora::PosOrderScreen* openHistory(ProgramWindow& program,
                                     zelmora_test::ScopedThrottleClock& throttle) {
  auto* header = program.window().findChild<zelmora::HomeProductHeader*>();
  if (!header) return nullptr;
  tap(throttle, header->posOrdersItem()->tapArea());
  if (!program.waitForRoute(zelmora::RouteName::posOrder, 10000)) return nullptr;
  zelmora::PosOrderScreen* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<zelmora::PosOrderScreen*>();
        return screen && screen->isVisible();
      },
      10000);
  return screen;
}

// The detail sheet's page of `orderId` once its content shows; null when it did not.
zelmora::PosOrderDetailWidget* shownDetailOf(const QString& orderId) {
  zelmora::PosOrderDetailWidget* page = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        zelmora::Navigator* nested = nestedNavigatorOf<zelmora::PosOrderDetailView>();
        const zelmora::Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<zelmora::PosOrderDetailWidget*>(top->widget()) : nullptr;
        return page && page->isVisible() && page->orderId() == orderId &&
               page->shown() == zelmora::PosOrderDetailWidget::Shown::content;
      },
      20000);
  return page;
}

// Searches the order's number and opens its detail from its card.
zelmora::PosOrderDetailWidget* openDetailOf(zelmora_test::ScopedThrottleClock& throttle,
                                            zelmora::PosOrderScreen* screen,
                                            const QString& orderId) {
  const zelmora::PosOrder order = historyOrder(orderId.toLatin1().constData());
  if (!order.incrementId) return nullptr;
  search(screen, QString::number(*order.incrementId));
  zelmora::PosOrderManagementWidget* list = screen->list();
  if (!waitListed(list, [&](const QStringList& ids) { return ids.contains(orderId); }))
    return nullptr;
  clickControl(throttle, list, orderId, zelmora::row_control::card);
  zelmora::PosOrderDetailWidget* page = shownDetailOf(orderId);
  EXPECT_TRUE(routesSettle());  // the sheet's slide
  return page;
}

void closeDetail(zelmora_test::ScopedThrottleClock& throttle, zelmora::PosOrderDetailWidget* page) {
  tap(throttle, page->findChild<QWidget*>(u"closeDetail"_s));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !nestedNavigatorOf<zelmora::PosOrderDetailView>(); }, 10000));
}

// The manager types the PIN into the popup that asks for it; what went wrong, empty when the
// popup took it.
std::string managerTypesPin(zelmora_test::ScopedThrottleClock& throttle) {
  QWidget* popup = nullptr;
  if (!QTest::qWaitFor([&] { return (popup = shownWidget(u"verifyPasswordPopup"_s)); }, 10000))
    return "no PIN popup";
  auto* pin = popup->findChild<QLineEdit*>(u"pinInput"_s);
  if (!pin) return "no PIN input";
  pin->setFocus();
  QTest::keyClicks(pin, u"111111"_s);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(pin, Qt::Key_Return);
  if (!QTest::qWaitFor([] { return !shownWidget(u"verifyPasswordPopup"_s); }, 10000))
    return "the popup stayed";
  return {};
}

// Types `digits` into a money field, replacing what it showed.
void typeMoney(QLineEdit* input, const QString& digits) {
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  QTest::keyClicks(input, digits);
}

// From the detail's Refund button with the manager's PIN, by amount: step 1 takes `amount`
// (digits as typed, cents) and leads to step 2, whose payment parts take `parts`, and a reason
// is chosen. Step 2, ready to be sent; null when the road failed (the failure is recorded).
zelmora::RefundTransactionBottomSheet* refundByAmount(zelmora_test::ScopedThrottleClock& throttle,
                                                      zelmora::PosOrderDetailWidget* page,
                                                      const QString& amount,
                                                      const QStringList& parts) {
  using namespace zelmora;
  ButtonContainer* refund = page->panel()->button(PosOrderAction::refund);
  EXPECT_NE(refund, nullptr) << "no Refund button";
  if (!refund) return nullptr;
  tap(throttle, refund);
  const std::string pin = managerTypesPin(throttle);
  EXPECT_EQ(pin, std::string());
  if (!pin.empty()) return nullptr;
  auto* first = refundStep<RefundBottomSheet>();
  EXPECT_NE(first, nullptr) << "no refund step 1";
  if (!first) return nullptr;
  InkwellWidget* byAmount = first->tabs()->button(RefundTypeEnum::amount);
  EXPECT_NE(byAmount, nullptr) << "no Amount tab";
  if (!byAmount) return nullptr;
  tap(throttle, byAmount);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->amountEditor()->isVisible(); }, 5000));
  typeMoney(first->amountEditor()->field()->input(), amount);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return first->confirmButton()->isEnabled() && !first->confirmButton()->options().disabled;
      },
      5000));
  tap(throttle, first->confirmButton());
  auto* second = refundStep<RefundTransactionBottomSheet>();
  EXPECT_NE(second, nullptr) << "no refund step 2";
  if (!second) return nullptr;
  const auto& rows = second->transactions()->rows();
  EXPECT_EQ(rows.size(), size_t(parts.size())) << "a typed part per payment";
  if (rows.size() != size_t(parts.size())) return nullptr;
  for (size_t i = 0; i < rows.size(); ++i) typeMoney(rows[i]->field()->input(), parts[int(i)]);
  tap(throttle, second->reasons()->row(0));
  EXPECT_FALSE(second->reason().isEmpty());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return second->refundButton()->isEnabled() && !second->refundButton()->options().disabled;
      },
      5000))
      << "the parts add up to the amount";
  return second;
}

// The result dialog's title once it shows; empty when none did.
QString refundResultTitle() {
  QWidget* title = nullptr;
  (void)QTest::qWaitFor([&] { return (title = shownWidget(u"refundResponseTitle"_s)); }, 15000);
  auto* label = qobject_cast<zelmora::ThemedLabel*>(title);
  return label ? label->text() : QString();
}

// The refunds the shop holds for an order, in cents, in the order they were made.
std::vector<double> refundsAtShop(const char* orderId) {
  std::vector<double> refunds;
  for (const Json& t : transactionsOf(kHistoryShop, QString::fromLatin1(orderId)))
    if (t.value("status", std::string()) == "refunded" && t["amount"].is_number())
      refunds.push_back(t["amount"].get<double>());
  return refunds;
}

// An order placed and paid in cash in this shift by the manager, outside the program; its id.
QString placedAndPaidInCash() {
  const QByteArray token = managerToken(kHistoryShop);
  if (token.isEmpty()) return {};
  const Json line = {{"productId", "sf-p003"}, {"qty", 2}, {"price", 130.0}, {"total", 260.0}};
  const Json placed = callShop("POST", u"/api/v1/kiosk/orders/place-order"_s,
                               {{"shopId", kHistoryShop},
                                {"toGo", true},
                                {"orderItems", Json::array({line})},
                                {"subTotal", 260.0},
                                {"grandTotal", 260.0}},
                               token);
  const Json data = placed.is_object() ? placed.value("data", Json()) : Json();
  if (!data.is_object() || !data["orderId"].is_string()) {
    ADD_FAILURE() << placed.dump();
    return {};
  }
  const std::string id = data["orderId"].get<std::string>();
  const Json paid =
      callShop("PUT", u"/api/v1/kiosk/orders/payment"_s,
               {{"orderId", id}, {"paymentMethod", "cash"}, {"proceeds", 300.0}}, token);
  if (!paid.is_object() || !paid["data"].is_object() || paid["data"]["result"] != true) {
    ADD_FAILURE() << paid.dump();
    return {};
  }
  return QString::fromStdString(id);
}

TEST_F(OrderHistoryEndToEndTest, RefundsAndAChangeOfPaymentFromTheHistory) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the history's money walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "OrderHistoryEndToEndTest", "OrderHistoryMoneyStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  ASSERT_TRUE(shopLinesArrived(shop));  // the last log lines
  const QStringList refused = refusedCalls(shop.output());
  EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
}

TEST_F(OrderHistoryEndToEndTest, OrderHistoryMoneyStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the history's money walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  PosOrderScreen* screen = openHistory(program, throttle);
  ASSERT_NE(screen, nullptr);
  PosOrderManagementWidget* list = screen->list();
  tap(throttle, screen->header()->statusTabs()->tab(PosOrderStatusEnum::completed));
  ASSERT_TRUE(waitListed(list, [](const QStringList& ids) { return !ids.isEmpty(); }));

  // The split order, $7.80 cash and $7.80 card: 15.00 back by amount, 7.50 from each.
  const QString split = u"sf-split"_s;
  ASSERT_EQ(historyOrder("sf-split").grandTotal, 1560.0);
  PosOrderDetailWidget* page = openDetailOf(throttle, screen, split);
  ASSERT_NE(page, nullptr);
  RefundTransactionBottomSheet* step =
      refundByAmount(throttle, page, u"1500"_s, {u"750"_s, u"750"_s});
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->title()->text(), t().posOrder().refundOrder() + u' ' + formatCurrency(1500));
  tap(throttle, step->refundButton());
  EXPECT_EQ(refundResultTitle(), t().posOrder().refundSuccess()) << shopLog();
  QWidget* dialog = shownWidget(u"refundResponseDialog"_s);
  ASSERT_NE(dialog, nullptr);
  tap(throttle, dialog->findChild<QWidget*>(u"confirmButton"_s));
  ASSERT_TRUE(QTest::qWaitFor([] { return nestedNavigatorOf<RefundView>() == nullptr; }, 10000));
  EXPECT_EQ(refundsAtShop("sf-split"), (std::vector<double>{750, 750}));
  // After the reload the row strikes the total and shows what is left.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto row = list->model()->rowOf(split);
        if (!row || !list->model()->rowAt(*row).order) return false;
        const PosOrderRowTexts texts =
            posOrderRowTexts(*list->model()->rowAt(*row).order, Currency::usd);
        return texts.struckTotal == formatCurrency(1560, {.currency = Currency::usd}) &&
               texts.amount == formatCurrency(60, {.currency = Currency::usd});
      },
      15000))
      << "the row's struck total after the reload";
  EXPECT_TRUE(QTest::qWaitFor([] { return !nestedNavigatorOf<PosOrderDetailView>(); }, 10000))
      << "the detail closes with the refund";
  EXPECT_EQ(program.topRoute(), RouteName::posOrder);

  // An order paid in cash in this shift becomes the voucher, under the manager's PIN.
  const QString placed = placedAndPaidInCash();
  ASSERT_FALSE(placed.isEmpty());
  tap(throttle, screen->header()->statusTabs()->tab(PosOrderStatusEnum::all));
  page = openDetailOf(throttle, screen, placed);
  ASSERT_NE(page, nullptr);
  ButtonContainer* change = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (change = page->panel()->button(PosOrderAction::changePayment)); }, 10000));
  tap(throttle, change);
  ASSERT_EQ(managerTypesPin(throttle), std::string());
  QWidget* shown = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = shownWidget(u"changePaymentMethodDialog"_s)); },
                              10000));
  auto* methods = qobject_cast<ChangePaymentMethodDialog*>(shown);
  ASSERT_NE(methods, nullptr);
  ASSERT_TRUE(routesSettle());  // the popup's fade-in
  QWidget* row = methods->findChild<QWidget*>(u"transactionPaymentRow_0"_s);
  ASSERT_NE(row, nullptr);
  auto* choice = row->findChild<QComboBox*>(u"dropdown"_s);
  ASSERT_NE(choice, nullptr);
  const int voucher = choice->findText(u"Voucher"_s);
  ASSERT_GT(voucher, choice->currentIndex());
  choice->setFocus(Qt::TabFocusReason);
  while (choice->currentIndex() < voucher) QTest::keyClick(choice, Qt::Key_Down);
  ASSERT_TRUE(methods->saveButton()->isEnabled());
  tap(throttle, methods->saveButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().posOrder().changePaymentMethodSuccess(), toasts))
      << toasts.join(u'|').toStdString() << "\n"
      << shopLog();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const Json& t : transactionsOf(kHistoryShop, placed))
          if (t.value("status", std::string()) == "succeeded")
            return t.value("paymentMethod", std::string()) == "custom" &&
                   t.value("paymentMethodName", Json()) == "Voucher";
        return false;
      },
      10000))
      << transactionsOf(kHistoryShop, placed).dump();
  // The detail closes with the change, or stays to be closed.
  if (!QTest::qWaitFor([] { return !nestedNavigatorOf<PosOrderDetailView>(); }, 3000)) {
    page = shownDetailOf(placed);
    ASSERT_NE(page, nullptr);
    closeDetail(throttle, page);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(program.topRoute(), RouteName::posOrder);

  // A refund of the two-payment order is started; meanwhile 1.00 of its cash goes back through
  // the shop. Sending then is refused as stale, with step 2 as it was typed.
  page = openDetailOf(throttle, screen, u"sf-two-payments"_s);
  ASSERT_NE(page, nullptr);
  step = refundByAmount(throttle, page, u"400"_s, {u"200"_s, u"200"_s});
  ASSERT_NE(step, nullptr);
  const QString reason = step->reason();
  const Json meanwhile = callShop(
      "PUT", u"/api/v2/kiosk/orders/refund-items"_s,
      {{"orderId", "sf-two-payments"},
       {"refundType", "amount"},
       {"amount", 100.0},
       {"reason", "returned_goods"},
       {"approvedById", "user-manager"},
       {"refundItem", {{"orderItems", Json::array()}, {"totalAmount", 100.0}}},
       {"orderTransactions", Json::array({{{"id", "sf-two-payments-t1"}, {"amount", 100.0}}})}},
      managerToken(kHistoryShop));
  ASSERT_TRUE(meanwhile.is_object() && meanwhile["data"].is_object() &&
              meanwhile["data"]["result"] == true)
      << meanwhile.dump();
  tap(throttle, step->refundButton());
  toasts.clear();
  EXPECT_TRUE(waitForToast(step, t().common().amountHasChanged(), toasts))
      << toasts.join(u'|').toStdString() << "\n"
      << shopLog();
  EXPECT_EQ(refundStep<RefundTransactionBottomSheet>(), step) << "step 2 stays";
  EXPECT_EQ(step->reason(), reason);
  QStringList typed;
  for (RefundTransactionRow* part : step->transactions()->rows())
    typed << part->field()->input()->text();
  EXPECT_EQ(typed, (QStringList{u"2.00"_s, u"2.00"_s})) << typed.join(u'|').toStdString();
  EXPECT_EQ(refundsAtShop("sf-two-payments"), (std::vector<double>{100}))
      << "only the refund made meanwhile";
}

// ---- the split walk: T11's first open order split from its detail by keyboard ---------------

TEST_F(OrderHistoryEndToEndTest, AnOpenOrderSplitsFromItsDetail) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the history's split walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "OrderHistoryEndToEndTest", "OrderHistorySplitStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  ASSERT_TRUE(shopLinesArrived(shop));  // the last log lines
  EXPECT_TRUE(shop.output().contains(u"PUT /api/v1/kiosk/split-order -> 200"_s))
      << shop.output().toStdString();
  const QStringList refused = refusedCalls(shop.output());
  EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
}

TEST_F(OrderHistoryEndToEndTest, OrderHistorySplitStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the history's split walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  PosOrderScreen* screen = openHistory(program, throttle);
  ASSERT_NE(screen, nullptr);
  const QString orderId = u"sf-t11-first"_s;
  PosOrderDetailWidget* page = openDetailOf(throttle, screen, orderId);
  ASSERT_NE(page, nullptr);
  QWidget* splitButton = page->findChild<QWidget*>(u"splitOrderButton"_s);
  ASSERT_NE(splitButton, nullptr);
  tap(throttle, splitButton);
  ASSERT_TRUE(program.waitForRoute(RouteName::splitOrder, 10000))
      << program.topRoute().toStdString();
  SplitOrderScreen* split = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        split = program.window().findChild<SplitOrderScreen*>();
        return split && split->isVisible() && split->list()->panels().size() == 2 &&
               split->list()->panels()[0]->model()->rowCount() == 2;
      },
      10000));
  // By keyboard: Space on the first panel's first unit, Tab to the second panel, Return.
  QListView* units = split->list()->panels()[0]->list();
  units->setFocus(Qt::TabFocusReason);
  QTest::keyClick(units, Qt::Key_Space);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return split->list()->panels()[1]->highlight()->isVisible(); }, 5000));
  QTest::keyClick(units, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), split->list()->panels()[1]->highlight());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return split->list()->panels()[1]->model()->rowCount() == 1; }, 5000));
  ButtonContainer* save = split->header()->saveButton();
  save->setFocus(Qt::TabFocusReason);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(save, Qt::Key_Return);
  confirmSplitSave(throttle);
  if (HasFatalFailure()) return;
  // The detail closes, the history reloads and tells.
  ASSERT_TRUE(QTest::qWaitFor([] { return !nestedNavigatorOf<PosOrderDetailView>(); }, 15000))
      << program.topRoute().toStdString();
  EXPECT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().common().splitOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  const PosOrder kept = historyOrder("sf-t11-first");
  std::int64_t unitsLeft = 0;
  for (const auto& line : kept.orderItems) unitsLeft += line.qty.value_or(0);
  EXPECT_EQ(unitsLeft, 1) << "one unit stays on the order";
}

}  // namespace
}  // namespace order_history_walk
