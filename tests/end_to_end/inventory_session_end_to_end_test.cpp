// A dead session under an open inventory page, in a program of its own with a sample shop of its
// own: the manager reads the materials page, the shop no longer knows the session's tokens, and
// the next read (its GraphQL call and the refresh both refused) signs the manager out once, with
// the message, instead of showing an empty list.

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
#include "tests/support/task_runner.h"

namespace inventory_session_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class InventorySessionEndToEndTest : public ::testing::Test {};

TEST_F(InventorySessionEndToEndTest, ARefusedSessionSignsTheManagerOutOnceUnderTheMaterialsPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the inventory session walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The step starts the shop itself.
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

  // The sign-in's own gift-card list goes out after a debounce: answered first, so that the
  // refused session below is met by this page's read alone.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return shop->output().contains(u"GET /api/v1/kiosk/gift-card -> 200"_s); }, 10000))
      << shop->output().toStdString();
  // The session as a restarted shop sees it: tokens it does not know. (A real restart also makes
  // the home's own calls on reconnecting, whose REST sign-out would race this page's.)
  auto tokens = ServiceLocator::instance().get<TokenStorage>();
  zelmora_test::runTask(tokens->writeAccessToken(u"unknown-access"_s));
  zelmora_test::runTask(tokens->writeRefreshToken(u"unknown-refresh"_s));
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
  EXPECT_TRUE(shop->output().contains(u"POST /inventory/graphql -> 401"_s))
      << shop->output().toStdString();
}

}  // namespace
}  // namespace inventory_session_walk
