// A dropped connection end to end, in a program of its own with a sample shop of its own that
// the walk stops and starts again mid-sale: the cashier's cart holds a line and a note; with the
// shop gone the next call shows the offline notice and the table picker says why it is empty;
// once the shop is back the notice goes by itself; the restarted shop no longer knows the
// session, so the next call signs the cashier out with a message, and signing in again brings
// the cart back as it was.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "tests/end_to_end/program_rig.h"

namespace connection_drop_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const QString kShopName = u"Zel Café Nguyễn Huệ"_s;
const QString kNote = u"No ice, the guest is allergic"_s;

class ConnectionDropEndToEndTest : public ::testing::Test {};

TEST_F(ConnectionDropEndToEndTest, TheCartSurvivesTheShopGoingAwayAndTheSessionEnding) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the connection drop walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The step starts and stops the shop itself.
  EXPECT_TRUE(runStep(home.path(), "ConnectionDropEndToEndTest", "ConnectionDropWalkStep"));
}

TEST_F(ConnectionDropEndToEndTest, ConnectionDropWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the connection drop walk";
  using namespace zelmora;
  auto shop = std::make_unique<ShopProgram>();
  ASSERT_TRUE(shopStarted(*shop));
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kShopName);
  if (HasFatalFailure()) return;
  auto* root = program.window().findChild<AppRoot*>();
  ASSERT_NE(root, nullptr);
  QWidget* banner = root->connectionBanner();
  EXPECT_FALSE(banner->isVisible());

  // A line from the grid, and a note.
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_NE(screen, nullptr);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->rowOf(u"hcm-p065"_s).has_value() && list->isVisible(); }, 20000));
  const QModelIndex tile = list->model()->index(*list->rowOf(u"hcm-p065"_s));
  list->grid()->scrollTo(tile);
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                    list->grid()->visualRect(tile).center());
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  cart->add(UpdateNoteEvent{kNote});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->note() == kNote; }, 5000));
  ASSERT_EQ(cart->activeCart().type, CartType::dineIn);
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_NE(panel, nullptr);
  QWidget* place = panel->footer()->panel()->mainButton();

  // The shop goes away. Placing asks for the table first; the picker's load finds no shop.
  shop.reset();
  tap(throttle, place);
  EXPECT_TRUE(QTest::qWaitFor([&] { return banner->isVisible(); }, 15000)) << "the offline notice";
  EXPECT_EQ(root->findChild<QLabel*>(u"connectionBannerText"_s)->text(), t().common().noInternet());
  QWidget* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (picker = shownWidget(u"chooseTableBottomSheet"_s)) != nullptr; }, 10000));
  // The groups the sign-in loaded still show; Escape closes the picker.
  ASSERT_TRUE(routesSettle());  // the sheet's slide-in
  QTest::keyClick(picker, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return program.topRoute() == u"/home"_s; }, 10000))
      << program.topRoute().toStdString();
  EXPECT_EQ(cart->activeCart().items->size(), 1u);

  // Back again: the notice goes without anyone doing anything.
  shop = std::make_unique<ShopProgram>();
  ASSERT_TRUE(shopStarted(*shop));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }, 20000))
      << "the notice stays after the shop came back";

  // The restarted shop knows no session: the next call ends it, with a message.
  tap(throttle, place);
  ASSERT_TRUE(program.waitForRoute(u"/onboarding"_s, 20000))
      << program.topRoute().toStdString() << "\n"
      << shop->output().toStdString();
  QStringList toasts;
  EXPECT_TRUE(waitForToast(root, t().common().sessionEndedSignIn(), toasts))
      << toasts.join(u'|').toStdString();

  // The same cashier signs in again on this device: the cart is as it was. The form offers the
  // brand and phone it remembers; they are typed afresh.
  FormLoginWidget* form = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (form = program.window().findChild<FormLoginWidget*>()) && form->isVisible(); },
      10000));
  for (QLineEdit* input : {form->brandInput(), form->phoneInput(), form->pinInput()}) {
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
  }
  signInCashier(program, throttle, kShopName);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000))
      << "the cart did not come back";
  EXPECT_EQ(cart->activeCart().items->front().id, u"hcm-p065"_s);
  EXPECT_EQ(cart->note(), kNote);
  EXPECT_FALSE(banner->isVisible());
}

}  // namespace
}  // namespace connection_drop_walk
