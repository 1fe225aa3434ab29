// The online orders list end to end, in a program of its own against a sample shop of its own:
// the cashier of the dollar shop opens "Online Orders" from the home screen and confirms a
// waiting order with its row's "Confirm"; the shop holds it confirmed and the list drops it.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace online_order_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// One test run as the parent starts the other through walkInSteps as the step "confirm", and
// processEnvironment.isStep decides which of the two skips. The step signs in, opens the list,
// waits until it holds kWaiting and clicks the control painted in that row. The outcome is then
// read from three places: the toast on the screen, the order fetched with managerGet, and the list
// once the id has left it.
const QString kWaiting = u"sf-online-togo"_s;

// Rows that carry no order are passed over, while an order without an id still counts, as an empty
// string.
QStringList listedIds(zelmora::PosOrderManagementWidget* list) {
  QStringList ids;
  auto* model = list->model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->rowAt(r).order) ids << model->rowAt(r).order->id.value_or(QString());
  return ids;
}

// Asking for shown() to be "list" as well keeps a check for a missing id from passing merely
// because the model is empty while another state is shown.
bool waitListed(zelmora::PosOrderManagementWidget* list,
                const std::function<bool(const QStringList&)>& done, int ms = 15000) {
  return QTest::qWaitFor(
      [&] {
        // Delivers pending layout requests on each poll, so the widgets are laid out before their
        // state is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return list->shown() == u"list"_s && done(listedIds(list));
      },
      ms);
}

class OnlineOrderEndToEndTest : public ::testing::Test {};

TEST_F(OnlineOrderEndToEndTest, TheCashierConfirmsAnOnlineOrderFromItsRow) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the online order walk";
  walkInSteps("OnlineOrderEndToEndTest", "OnlineOrderWalkStep", {"confirm"});
}

TEST_F(OnlineOrderEndToEndTest, OnlineOrderWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the online order walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  // A fatal failure inside signInCashier returns only from that helper, so the step has to stop
  // itself here.
  if (HasFatalFailure()) return;

  auto* header = program.window().findChild<HomeProductHeader*>();
  ASSERT_NE(header, nullptr);
  tap(throttle, header->onlineOrdersItem()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  PosOrderScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<PosOrderScreen*>();
        return screen && screen->isVisible();
      },
      10000));
  ASSERT_TRUE(screen->isOnlineOrder());
  PosOrderManagementWidget* list = screen->list();
  ASSERT_TRUE(waitListed(list, [](const QStringList& ids) { return ids.contains(kWaiting); }))
      << listedIds(list).join(u' ').toStdString();

  // "Confirm" where the row paints it, as a person clicks it.
  list->view()->scrollTo(list->model()->index(*list->model()->rowOf(kWaiting)));
  // Handles what the scroll left pending, so controlRect gives the row's place after scrolling and
  // the click lands on it.
  QCoreApplication::processEvents();
  const QRect box = list->controlRect(kWaiting, row_control::of(PosOrderAction::confirm));
  ASSERT_FALSE(box.isEmpty());
  // This click does not go through tap(), which is handed the throttle, so the test clock is moved
  // by hand to keep the click clear of the previous tap.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, box.center());

  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().posOrder().confirmOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  const Json order = managerGet("shop-sf", u"/api/v1/kiosk/pos/order/"_s + kWaiting);
  ASSERT_TRUE(order.is_object());
  EXPECT_EQ(order.value("status", std::string()), "confirm");
  EXPECT_TRUE(waitListed(list, [](const QStringList& ids) { return !ids.contains(kWaiting); }))
      << "the list reloads without it: " << listedIds(list).join(u' ').toStdString();
}

}  // namespace
}  // namespace online_order_walk
