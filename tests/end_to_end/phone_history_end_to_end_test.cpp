// The order history on the phone, against a sample shop of its own, in a program started with
// "--compact": the cashier opens "/posOrder" from the phone app bar, finds the two-payment
// order by its number and taps its card; "/posOrderDetail" slides in over the history with the
// phone summary, whose figures are the desktop detail's for the same order; back returns to
// the history. "Edit" on the detail of the open table order (the manager's PIN) opens
// "/editOrder".

#include <gtest/gtest.h>

#include <QtTest/QTest>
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
#include "app/presentation/kit/app_bar_buttons.h"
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

TEST_F(PhoneHistoryEndToEndTest, AnOrdersDetailSlidesInOnThePhoneWithTheDesktopsFigures) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone history walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // A display of a desktop's size: the offscreen platform's own is smaller than a phone window.
  QTemporaryDir screens;
  ASSERT_TRUE(screens.isValid());
  QFile config(screens.filePath(u"screens.json"_s));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.close();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "PhoneHistoryEndToEndTest", "PhoneHistoryStep",
                      {{u"ZELMORA_E2E_STEP"_s, u"history"_s},
                       {u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()},
                       {u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config.fileName()}}))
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
  const Json data = managerGet(kShop, u"/api/v1/kiosk/pos/order/sf-two-payments"_s);
  ASSERT_TRUE(data.is_object());
  const PosOrder order = PosOrder::fromJson(data);
  ASSERT_TRUE(order.incrementId);
  auto* field = history->filterBar()->findChild<QWidget*>(u"posOrderSearch"_s);
  ASSERT_NE(field, nullptr);
  auto* input = field->findChild<QLineEdit*>();
  ASSERT_NE(input, nullptr);
  input->setFocus();
  input->selectAll();
  QTest::keyClicks(input, QString::number(*order.incrementId));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return history->list()->shown() == u"list"_s &&
               history->list()->model()->rowOf(u"sf-two-payments"_s).has_value();
      },
      20000))
      << "the history lists the order";
  clickRowControl(throttle, history->list(), u"sf-two-payments"_s, row_control::card);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrderDetail, 10000))
      << program.topRoute().toStdString();
  Navigator* root = program.window().findChild<AppRoot*>()->navigator();
  EXPECT_NE(dynamic_cast<const SlideTransitionRoute*>(root->top()), nullptr) << "it slides in";
  EXPECT_TRUE(root->contains(RouteName::posOrder)) << "over the history";
  PosOrderDetailWidget* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* view = program.window().findChild<PosOrderDetailView*>();
        page = view ? view->page() : nullptr;
        return page && page->isVisible() && page->orderId() == u"sf-two-payments"_s &&
               page->shown() == PosOrderDetailWidget::Shown::content && page->mobileSummary() &&
               page->mobileSummary()->summary();
      },
      20000));
  ASSERT_TRUE(routesSettle());
  EXPECT_EQ(program.window().findChildren<PosOrderDetailView*>().size(), 1);

  // ---- the phone summary: the desktop detail's figures for the same order ----
  QStringList phone;
  for (const auto& [label, amount] : page->mobileSummary()->summary()->rowTexts())
    phone << label + u" = "_s + amount;
  const QString total = formatCurrency(order.totalWithTipMinusRefunds());
  EXPECT_TRUE(phone.contains(
      t().common().grossTotalValue({.value = QString::number(posOrderItemCount(order))}) +
      u" = "_s + total))
      << phone.join(u'\n').toStdString();
  EXPECT_EQ(total, u"$8.00"_s);
  QStringList phoneAmounts;
  for (const auto& [label, amount] : page->mobileSummary()->summary()->rowTexts())
    phoneAmounts << amount;
  // Every amount of the desktop rows (the same page's, with the shop's method names) shows on
  // the phone too, the discount negated there, and each method with its amount.
  ASSERT_FALSE(page->info()->rows().empty());
  for (const PosOrderInfoRow& row : page->info()->rows()) {
    if (row.key == u"method"_s)
      EXPECT_TRUE(phone.contains(row.label + u" = "_s + row.value))
          << row.label.toStdString() << " " << phone.join(u'\n').toStdString();
    if (row.kind != PosOrderInfoRow::Kind::amount && row.kind != PosOrderInfoRow::Kind::grossTotal)
      continue;
    const QString amount =
        row.key == u"discount"_s ? negatedMoney(order.discountAmount.value_or(0)) : row.value;
    EXPECT_TRUE(phoneAmounts.contains(amount))
        << row.key.toStdString() << " " << amount.toStdString() << " not in "
        << phoneAmounts.join(u',').toStdString();
  }
  // 500 cents in cash and 300 by card.
  EXPECT_TRUE(phoneAmounts.contains(u"$5.00"_s) && phoneAmounts.contains(u"$3.00"_s))
      << phoneAmounts.join(u',').toStdString();

  // ---- the page's back returns to the history ----
  tap(throttle, page->findChild<QWidget*>(u"closeDetail"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return program.window().findChild<PosOrderDetailView*>() == nullptr; }, 10000));

  // ---- "Edit" on the detail of an unpaid order opens "/editOrder" (the manager's PIN) ----
  const Json openData = managerGet(kShop, u"/api/v1/kiosk/pos/order/sf-open-table"_s);
  ASSERT_TRUE(openData.is_object());
  const PosOrder open = PosOrder::fromJson(openData);
  ASSERT_TRUE(open.incrementId);
  input->setFocus();
  input->selectAll();
  QTest::keyClicks(input, QString::number(*open.incrementId));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return history->list()->shown() == u"list"_s &&
               history->list()->model()->rowOf(u"sf-open-table"_s).has_value();
      },
      20000));
  clickRowControl(throttle, history->list(), u"sf-open-table"_s, row_control::card);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrderDetail, 10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* view = program.window().findChild<PosOrderDetailView*>();
        page = view ? view->page() : nullptr;
        return page && page->isVisible() && page->orderId() == u"sf-open-table"_s &&
               page->shown() == PosOrderDetailWidget::Shown::content;
      },
      20000));
  ASSERT_TRUE(routesSettle());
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
