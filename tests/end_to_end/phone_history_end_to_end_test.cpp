// The order history on the phone, against a sample shop of its own, in a program started with
// "--compact": the cashier opens "/posOrder" from the phone app bar, finds the two-payment
// order by its number and taps its card; "/posOrderDetail" slides in over the history with the
// phone summary, whose figures are the desktop detail's for the same order; back returns to
// the history. Yesterday, picked by keyboard in the date picker, lists yesterday's orders only;
// one line of a cash order of that day is refunded in cash from its detail (the manager's PIN):
// the shop stores that refund, and the detail opened again shows it in the phone summary. "Edit"
// on the detail of the open table order (the manager's PIN) opens "/editOrder".

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_filter_widgets.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_item_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_transaction_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"

namespace phone_history_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr const char* kShop = "shop-sf";

class PhoneHistoryEndToEndTest : public ::testing::Test {};

// The amounts the shop holds as refunded in cash for `order`, in the order they were made.
std::vector<double> cashRefundsOf(const zelmora::PosOrder& order) {
  std::vector<double> amounts;
  for (const zelmora::OrderTransaction& part : order.orderTransactions)
    if (part.status == zelmora::OrderTransactionStatus::refunded &&
        part.paymentMethod == zelmora::PaymentMethodTypeEnum::cash)
      amounts.push_back(part.amount.value_or(0));
  return amounts;
}

TEST_F(PhoneHistoryEndToEndTest, AnOrdersDetailSlidesInOnThePhoneWithTheDesktopsFigures) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone history walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneHistoryEndToEndTest", "PhoneHistoryStep", u"history"_s,
                             // The device keeps the shop's days: its yesterday is the shop's.
                             {kSfShopZone}))
      << "sample shop:\n"
      << shop.output().toStdString();
}

TEST_F(PhoneHistoryEndToEndTest, PhoneHistoryStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone history walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;

  // ---- "/posOrder" from the phone app bar ----
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  tap(throttle, sale->appBar()->ordersButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  PosOrderScreen* history = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        history = program.window().findChild<PosOrderScreen*>();
        return history && history->isVisible();
      },
      20000));

  // ---- the two-payment order by its number; its card slides the detail in ----
  auto* field = history->filterBar()->findChild<QWidget*>(u"posOrderSearch"_s);
  ASSERT_NE(field, nullptr);
  auto* input = field->findChild<QLineEdit*>();
  ASSERT_NE(input, nullptr);
  Navigator* root = program.window().findChild<AppRoot*>()->navigator();
  const auto listedIds = [&] {
    QStringList ids;
    auto* model = history->list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      if (const auto& listed = model->rowAt(row).order; listed && listed->id) ids << *listed->id;
    return ids;
  };
  PosOrderDetailWidget* page = nullptr;
  // The order by its number in the search (over the filters in force), its card tapped, and its
  // detail once it slid in with its content; false (with a failure) when the road broke.
  const auto openDetail = [&](const QString& id, const PosOrder& order) {
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, QString::number(order.incrementId.value_or(0)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
          return history->list()->shown() == u"list"_s &&
                 history->list()->model()->rowOf(id).has_value();
        },
        20000))
        << "the history lists " << id.toStdString() << ": " << listedIds().join(u',').toStdString()
        << " searched " << input->text().toStdString() << " on "
        << history->filterBar()->dateFilter()->labelText().toStdString();
    clickRowControl(throttle, history->list(), id, row_control::card);
    if (HasFatalFailure()) return false;
    EXPECT_TRUE(program.waitForRoute(RouteName::posOrderDetail, 10000))
        << program.topRoute().toStdString();
    EXPECT_NE(dynamic_cast<const SlideTransitionRoute*>(root->top()), nullptr) << "it slides in";
    EXPECT_TRUE(root->contains(RouteName::posOrder)) << "over the history";
    const bool shown = QTest::qWaitFor(
        [&] {
          auto* view = program.window().findChild<PosOrderDetailView*>();
          page = view ? view->page() : nullptr;
          return page && page->isVisible() && page->orderId() == id &&
                 page->shown() == PosOrderDetailWidget::Shown::content && page->mobileSummary() &&
                 page->mobileSummary()->summary();
        },
        20000);
    EXPECT_TRUE(shown) << id.toStdString();
    return shown && routesSettle();
  };
  const auto atShop = [](const char* id) {
    return PosOrder::fromJson(managerGet(kShop, u"/api/v1/kiosk/pos/order/"_s + QLatin1String(id)));
  };
  const auto closeDetail = [&] {
    tap(throttle, page->findChild<QWidget*>(u"closeDetail"_s));
    EXPECT_TRUE(program.waitForRoute(RouteName::posOrder, 10000))
        << program.topRoute().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.window().findChild<PosOrderDetailView*>() == nullptr; }, 10000));
  };
  const PosOrder order = atShop("sf-two-payments");
  ASSERT_TRUE(order.incrementId);
  ASSERT_TRUE(openDetail(u"sf-two-payments"_s, order));
  EXPECT_EQ(program.window().findChildren<PosOrderDetailView*>().size(), 1);

  // ---- the phone summary: the desktop detail's figures for the same order ----
  const QStringList phone = phoneSummaryRows(page);
  const QString total = formatCurrency(order.totalWithTipMinusRefunds());
  EXPECT_TRUE(phone.contains(
      t().common().grossTotalValue({.value = QString::number(posOrderItemCount(order))}) +
      u" = "_s + total))
      << phone.join(u'\n').toStdString();
  EXPECT_EQ(total, u"$8.00"_s);
  // Every amount of the desktop rows (the same page's, with the shop's method names) shows on
  // the phone too.
  expectPhoneSummaryOfTheDesktopRows(page);
  // 500 cents in cash and 300 by card.
  EXPECT_TRUE(!phone.filter(u" = $5.00"_s).isEmpty() && !phone.filter(u" = $3.00"_s).isEmpty())
      << phone.join(u'\n').toStdString();

  // ---- the page's back returns to the history ----
  closeDetail();
  if (HasFatalFailure()) return;

  // ---- yesterday by the date picker, by keyboard: only yesterday's orders ----
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  DateFilterWidget* date = history->filterBar()->dateFilter();
  const QString everyDay = date->labelText();
  tap(throttle, date);
  DatePickerPanel* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (picker = program.window().findChild<DatePickerPanel*>()) != nullptr; }, 10000));
  ASSERT_TRUE(routesSettle());
  const QDate yesterday = picker->calendar()->maximumDate().addDays(-1);
  picker->calendar()->setSelectedDate(yesterday);
  auto* days = picker->calendar()->findChild<QAbstractItemView*>();
  ASSERT_NE(days, nullptr);
  days->setFocus(Qt::TabFocusReason);
  QTest::keyClick(days, Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !program.window().findChild<DatePickerPanel*>(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return history->list()->shown() == u"list"_s && listedIds().contains(u"sf-canceled"_s);
      },
      20000))
      << "yesterday's last order first: " << listedIds().join(u',').toStdString();
  EXPECT_FALSE(listedIds().contains(u"sf-cash-change"_s)) << "today's order is not listed";
  EXPECT_FALSE(listedIds().contains(u"sf-voided"_s)) << "the day before's is not listed";
  EXPECT_NE(date->labelText(), everyDay) << "the field shows the day";

  // ---- one line of yesterday's cash order refunded in cash, with the manager's PIN ----
  const PosOrder before = atShop("sf-refund-items");
  ASSERT_TRUE(before.incrementId);
  const std::vector<double> refundsBefore = cashRefundsOf(before);
  ASSERT_TRUE(openDetail(u"sf-refund-items"_s, before));
  ButtonContainer* refund = page->panel()->button(PosOrderAction::refund);
  ASSERT_NE(refund, nullptr);
  tap(throttle, refund);
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  RefundBottomSheet* first = refundStep<RefundBottomSheet>();
  ASSERT_NE(first, nullptr) << "refund step 1";
  // The coffee left of the line refunded once already: its row, by the line's name.
  std::optional<QString> coffeeName;
  for (const OrderItem& line : before.orderItems)
    if (line.qtyRefunded > 0 && line.qtyRefunded < line.qty.value_or(0))
      coffeeName = line.productName;
  ASSERT_TRUE(coffeeName) << "a line refunded in part";
  ASSERT_EQ(refundsBefore.size(), 1u) << "its one unit refunded before";
  const double coffeePrice = refundsBefore.front();
  InkwellWidget* byItems = first->tabs()->button(RefundTypeEnum::item);
  ASSERT_NE(byItems, nullptr) << "no Items tab";
  tap(throttle, byItems);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->itemEditor()->isVisible(); }, 5000));
  RefundLineRow* row = nullptr;
  for (RefundLineRow* shownRow : first->itemEditor()->rows())
    for (ThemedLabel* label : shownRow->findChildren<ThemedLabel*>())
      if (label->text() == *coffeeName) row = shownRow;
  ASSERT_NE(row, nullptr);
  tap(throttle, row->check());
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->check()->value(); }, 5000)) << "the line chosen";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !first->confirmButton()->options().disabled && first->confirmButton()->isEnabled();
      },
      5000));
  tap(throttle, first->confirmButton());
  RefundTransactionBottomSheet* second = refundStep<RefundTransactionBottomSheet>();
  ASSERT_NE(second, nullptr) << "refund step 2; toasts: " << [&] {
    QStringList shown;
    (void)waitForToast(history, u"(none)"_s, shown, 100);
    return shown.join(u'|').toStdString();
  }();
  EXPECT_EQ(second->title()->text(),
            t().posOrder().refundOrder() + u' ' + formatCurrency(coffeePrice));
  tap(throttle, second->reasons()->row(0));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return second->refundButton()->isEnabled() && !second->refundButton()->options().disabled;
      },
      5000));
  tap(throttle, second->refundButton());
  QWidget* title = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (title = shownWidget(u"refundResponseTitle"_s)); }, 15000));
  EXPECT_EQ(qobject_cast<ThemedLabel*>(title)->text(), t().posOrder().refundSuccess());
  tap(throttle, shownWidget(u"refundResponseDialog"_s)->findChild<QWidget*>(u"confirmButton"_s));
  ASSERT_TRUE(QTest::qWaitFor([] { return nestedNavigatorOf<RefundView>() == nullptr; }, 10000));
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000))
      << "the detail closes with the refund: " << program.topRoute().toStdString();

  // The shop stores the line's refund in cash; the detail opened again shows it.
  const PosOrder after = atShop("sf-refund-items");
  std::vector<double> refundsWanted = refundsBefore;
  refundsWanted.push_back(coffeePrice);
  EXPECT_EQ(cashRefundsOf(after), refundsWanted);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return program.window().findChild<PosOrderDetailView*>() == nullptr; }, 10000));
  ASSERT_TRUE(openDetail(u"sf-refund-items"_s, after));
  const QStringList shownRows = phoneSummaryRows(page);
  double refunded = 0;
  for (double amount : refundsWanted) refunded += amount;
  // The desktop detail's refund row, with the shop's name for cash, shows on the phone too.
  std::optional<QString> refundRow;
  for (const PosOrderInfoRow& info : page->info()->rows())
    if (info.key == u"refund"_s) refundRow = info.label + u" = "_s + info.value;
  ASSERT_TRUE(refundRow) << "the desktop rows show the refund";
  EXPECT_TRUE(refundRow->endsWith(u" = "_s + formatCurrency(refunded))) << refundRow->toStdString();
  EXPECT_TRUE(shownRows.contains(
      t().common().grossTotalValue({.value = QString::number(posOrderItemCount(after))}) +
      u" = "_s + formatCurrency(after.totalWithTipMinusRefunds())))
      << shownRows.join(u'\n').toStdString();
  expectPhoneSummaryOfTheDesktopRows(page);
  EXPECT_DOUBLE_EQ(after.totalWithTipMinusRefunds(), after.grandTotal.value_or(0) - refunded);
  closeDetail();
  if (HasFatalFailure()) return;

  // Every day again for today's open order.
  tap(throttle, date->clearControl());
  ASSERT_TRUE(QTest::qWaitFor([&] { return date->labelText() == everyDay; }, 10000));

  // ---- "Edit" on the detail of an unpaid order opens "/editOrder" (the manager's PIN) ----
  const PosOrder open = atShop("sf-open-table");
  ASSERT_TRUE(open.incrementId);
  ASSERT_TRUE(openDetail(u"sf-open-table"_s, open));
  ButtonContainer* edit = page->panel()->button(PosOrderAction::edit);
  ASSERT_NE(edit, nullptr) << "an open order can be edited";
  tap(throttle, edit);
  const std::string pinTrouble = managerTypesThePin(throttle);
  ASSERT_TRUE(pinTrouble.empty()) << pinTrouble;
  EXPECT_TRUE(program.waitForRoute(RouteName::editOrder, 20000))
      << program.topRoute().toStdString();
}

}  // namespace
}  // namespace phone_history_walk
