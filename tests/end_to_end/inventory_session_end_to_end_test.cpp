// A dead session under an open inventory page, in a program of its own with a sample shop of its
// own: the manager reads the materials page, the shop restarts and no longer knows the session,
// and the next read signs the manager out once, with the message, instead of showing an empty
// list.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "app/common/di/service_locator.h"
#include "app/common/network/network_session.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/ingredient/screens/inventory_ingredient_screen.h"
#include "app/presentation/kit/form/text_fields.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"

namespace inventory_session_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class InventorySessionEndToEndTest : public ::testing::Test {};

TEST_F(InventorySessionEndToEndTest, ARestartedShopSignsTheManagerOutOnceUnderTheMaterialsPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the inventory session walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The step starts and restarts the shop itself.
  EXPECT_TRUE(runStep(home.path(), "InventorySessionEndToEndTest", "InventorySessionWalkStep"));
}

TEST_F(InventorySessionEndToEndTest, InventorySessionWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the inventory session walk";
  using namespace zelmora;
  auto shop = std::make_unique<ShopProgram>();
  ASSERT_TRUE(shopStarted(*shop));
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  // The listener outlives this step (the signals have no way to drop it): it holds its count.
  auto signOuts = std::make_shared<int>(0);
  ServiceLocator::instance().get<SessionSignals>()->onLogout([signOuts] { ++*signOuts; });

  openInventoryPage(program, throttle, "inventoryMenu_materials");
  if (HasFatalFailure()) return;
  InventoryIngredientScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = qobject_cast<InventoryIngredientScreen*>(
            shownWidget(QStringLiteral("inventoryIngredientScreen")));
        return screen && screen->countLine()->text().startsWith(QStringLiteral("10 / 35 "));
      },
      10000));

  // The restarted shop knows no session: its GraphQL answer and the refresh are both refused.
  shop.reset();
  shop = std::make_unique<ShopProgram>();
  ASSERT_TRUE(shopStarted(*shop));
  typeKeys(screen->search()->field()->input(), u"Sữa"_s);
  ASSERT_TRUE(program.waitForRoute(u"/onboarding"_s, 20000))
      << program.topRoute().toStdString() << "\n"
      << shop->output().toStdString();
  auto* root = program.window().findChild<AppRoot*>();
  ASSERT_NE(root, nullptr);
  QStringList toasts;
  EXPECT_TRUE(waitForToast(root, t().common().sessionEndedSignIn(), toasts))
      << toasts.join(u'|').toStdString();
  EXPECT_EQ(*signOuts, 1);
  EXPECT_TRUE(shop->output().contains(u"/inventory/graphql -> 401"_s))
      << shop->output().toStdString();
}

}  // namespace
}  // namespace inventory_session_walk
