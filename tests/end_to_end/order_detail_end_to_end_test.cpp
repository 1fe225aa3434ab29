// An order's detail end to end against the sample shop, in a program of its own: the cashier
// opens the two-payment order's detail sheet the way the order history does (over the
// history's holder, provided on its screen) and reads its lines, its payment methods and its
// gross total; then a caller holding only an order id opens "/posOrderDetail" for the print
// sample, whose lines include a voided one and a time-billed room, and reads those.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/pos_order.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace order_detail_walk {
namespace {

using namespace zelmora_e2e;

// The shop's copy of an order, as the history reads it.
zelmora::PosOrder shopOrder(const char* id) {
  const Json data =
      managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/pos/order/") + QString::fromLatin1(id));
  EXPECT_TRUE(data.is_object()) << id;
  return data.is_object() ? zelmora::PosOrder::fromJson(data) : zelmora::PosOrder{};
}

// The detail page on top of the shown detail view, once it shows `orderId` at rest.
zelmora::PosOrderDetailWidget* shownDetail(const QString& orderId) {
  zelmora::PosOrderDetailWidget* page = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        zelmora::Navigator* nested = nestedNavigatorOf<zelmora::PosOrderDetailView>();
        const zelmora::Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<zelmora::PosOrderDetailWidget*>(top->widget()) : nullptr;
        if (!page || !page->isVisible() ||
            page->shown() != zelmora::PosOrderDetailWidget::Shown::content)
          return false;
        return page->header()->texts().times.has_value() && page->orderId() == orderId;
      },
      20000))
      << orderId.toStdString();
  EXPECT_TRUE(routesSettle());
  return page;
}

// What the page's lines say: "name xQty", voided ones marked.
QStringList linesShown(zelmora::PosOrderDetailWidget* page) {
  QStringList out;
  zelmora::TableOrderProductList* list = page->lines();
  const int width = list->viewport()->width();
  for (int row = 0; row < list->lines()->rowCount(); ++row) {
    const auto& layout = list->painter()->layoutOf(row, width);
    const auto* name = layout.block(QStringLiteral("name"));
    const auto* qty = layout.block(QStringLiteral("qty"));
    out << (name ? name->text : QString()) + u' ' + (qty ? qty->text : QString()) +
               (name && name->struck ? QStringLiteral(" (voided)") : QString());
  }
  return out;
}

QStringList linesOf(const zelmora::PosOrder& order) {
  QStringList out;
  for (const zelmora::OrderItem& item : order.orderItems) {
    QString name = item.productName.value_or(QString());
    if (item.productSizeName && !item.productSizeName->isEmpty())
      name += QStringLiteral(" (") + *item.productSizeName + u')';
    out << name + QStringLiteral(" x") + QString::number(item.qty.value_or(0)) +
               (item.deletedAt ? QStringLiteral(" (voided)") : QString());
  }
  return out;
}

// The value shown in the summary row `key` (the first of them).
QString summaryValue(zelmora::PosOrderDetailWidget* page, const char* key) {
  auto* row =
      page->info()->findChild<QWidget*>(QStringLiteral("infoRow_") + QString::fromLatin1(key));
  auto* value = row ? row->findChild<QLabel*>(QStringLiteral("value")) : nullptr;
  return value && value->isVisible() ? value->text() : QString();
}

class OrderDetailEndToEndTest : public ::testing::Test {};

TEST_F(OrderDetailEndToEndTest, TheCashierReadsAnOrdersLinesAndTotals) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the order detail walk";
  walkInSteps("OrderDetailEndToEndTest", "OrderDetailWalkStep", {"read"});
}

TEST_F(OrderDetailEndToEndTest, OrderDetailWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the order detail walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, QStringLiteral("Zel Café Mission Street"));
  if (HasFatalFailure()) return;
  auto& l = ServiceLocator::instance();

  // The history's screen: its holder provided to what opens from it.
  const PosOrder twoPayments = shopOrder("sf-two-payments");
  ASSERT_TRUE(twoPayments.incrementId);
  auto history = l.get<PosOrderDetailBloc>();
  auto* screen = new ScreenBase;
  screen->setObjectName(QStringLiteral("orderHistoryStandIn"));
  PosOrderDetailScope::provide(screen, PosOrderDetailViewDeps::fromLocator(history));
  AppNavigate::rootNavigator()->open(std::make_unique<Route>(
      RouteSettings{QStringLiteral("orderHistoryStandIn")}, [screen] { return screen; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isVisible(); }, 5000));

  const QString number = QString::number(*twoPayments.incrementId);
  auto closed = zelmora_test::start(
      PosOrderModal::showOrderDetailModal(screen, number, QStringLiteral("sf-two-payments")));
  PosOrderDetailWidget* page = shownDetail(QStringLiteral("sf-two-payments"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->header()->texts().title, t().common().orderNo({.numberOrder = number}));
  EXPECT_EQ(linesShown(page), linesOf(twoPayments));
  EXPECT_FALSE(linesShown(page).isEmpty());
  EXPECT_EQ(summaryValue(page, "grossTotal"),
            formatCurrency(twoPayments.totalWithTipMinusRefunds(), {.currency = Currency::usd}));
  EXPECT_EQ(summaryValue(page, "grossTotal"), QStringLiteral("$8.00"));
  // 500 cents in cash and 300 by card, one row each.
  QStringList methods;
  for (const PosOrderInfoRow& row : page->info()->rows())
    if (row.key == QStringLiteral("method")) methods << row.value;
  EXPECT_EQ(methods, (QStringList{QStringLiteral("$5.00"), QStringLiteral("$3.00")}));
  // Its close control closes it without a value; the history's holder stays.
  tap(throttle, page->findChild<QWidget*>(QStringLiteral("closeDetail")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 5000));
  EXPECT_FALSE(*closed->value);
  EXPECT_FALSE(history->isClosed());
  EXPECT_EQ(history->state().orderId(), QStringLiteral("sf-two-payments"));

  // A caller with only an order id: "/posOrderDetail" over a holder of its own.
  const PosOrder print = shopOrder("sf-order-print");
  ASSERT_TRUE(print.incrementId);
  AppNavigate::openNamed(RouteName::posOrderDetail,
                         PosOrderDetailNestedArgs{QStringLiteral("sf-order-print"),
                                                  QString::number(*print.incrementId)});
  page = shownDetail(QStringLiteral("sf-order-print"));
  ASSERT_NE(page, nullptr);
  const QStringList shown = linesShown(page);
  EXPECT_EQ(shown, linesOf(print));
  EXPECT_FALSE(shown.filter(QStringLiteral("(voided)")).isEmpty())
      << shown.join(u'\n').toStdString();
  EXPECT_EQ(summaryValue(page, "grossTotal"),
            formatCurrency(print.totalWithTipMinusRefunds(), {.currency = Currency::usd}));
  EXPECT_EQ(summaryValue(page, "subTotal"),
            formatCurrency(print.subTotal.value_or(0), {.currency = Currency::usd}));
  // The time-billed room has no print control, the others one each.
  const int width = page->lines()->viewport()->width();
  for (int row = 0; row < page->lines()->lines()->rowCount(); ++row) {
    const OrderItem& item = print.orderItems[static_cast<std::size_t>(row)];
    const bool printable = !item.deletedAt && item.productType != ProductType::billable;
    EXPECT_EQ(page->lines()->painter()->layoutOf(row, width).printControl.has_value(), printable)
        << item.productName.value_or(QString()).toStdString();
  }
  EXPECT_NE(history->state().orderId(), QStringLiteral("sf-order-print"))
      << "the page loads into a holder of its own";
  tap(throttle, page->findChild<QWidget*>(QStringLiteral("closeDetail")));
  EXPECT_TRUE(program.waitForRoute(QStringLiteral("orderHistoryStandIn"), 5000))
      << program.topRoute().toStdString();
}

}  // namespace
}  // namespace order_detail_walk
