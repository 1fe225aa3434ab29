// The kitchen settings end to end, in a program of its own against a sample shop of its own: the
// cook opens "Settings" from the kitchen header, saves the large text size, keeps only the coffee
// category and sets the dine-in colours to one and two minutes; the shop stores each, and back
// on the kitchen the item lines are large, the other lines stand under "Being made on other
// sections:" and the summary counts the hidden ones; an older table ticket has turned red with
// no reload. A setting the cook posts from outside comes back by realtime and applies; the
// manager's does not; a published setting message with a forged value is read back from the shop
// and its value never taken.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/kds/screens/kds_setting_pages.h"
#include "app/presentation/features/kds/screens/kds_setting_screen.h"
#include "app/presentation/features/kds/sheets/kds_transition_time_modal.h"
#include "app/presentation/features/kds/widgets/kds_home_summary_widget.h"
#include "app/presentation/features/kds/widgets/kds_home_widgets.h"
#include "app/presentation/features/kds/widgets/kds_order_card.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/features/kds/widgets/kds_setting_filtering.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/offset_clock.h"
#include "tests/end_to_end/program_rig.h"

namespace kitchen_settings_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The shop's stored value of one kitchen setting, as a manager reads it.
Json shopSetting(const char* key) {
  const Json rows = managerGet("shop-hcm", u"/api/v1/kds/management/shop-setting"_s);
  Json value;
  if (rows.is_array())
    for (const Json& row : rows)
      if (row.value("settingKey", std::string()) == key) value = row.value("settingValue", Json());
  return value;
}

class KitchenSettingsEndToEndTest : public ::testing::Test {};

TEST_F(KitchenSettingsEndToEndTest, TheCookChangesTheKitchenSettings) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the kitchen settings walk";
  walkInSteps("KitchenSettingsEndToEndTest", "KitchenSettingsStep", {"settings"});
}

TEST_F(KitchenSettingsEndToEndTest, KitchenSettingsStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the kitchen settings walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle,
           {u"0901000004"_s, u"444444"_s, u"Zel Café Nguyễn Huệ"_s, std::nullopt, RouteName::kds},
           &program);
  if (HasFatalFailure()) return;
  KDSHomeScreen* kitchen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        kitchen = program.window().findChild<KDSHomeScreen*>();
        return kitchen && kitchen->isVisible();
      },
      10000));
  KDSOrderListWidget* board = kitchen->board();
  KdsTicketListView* view = board->flatView();
  const auto rowOf = [&](const QString& id) {
    for (int r = 0; r < view->ticketModel()->rowCount(); ++r)
      if (view->ticketModel()->order(r).id == id) return r;
    return -1;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rowOf(u"hcm-kds-late"_s) >= 0 && rowOf(u"hcm-order-table"_s) >= 0; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return kitchen->events()->isSubscribed(); }, 10000))
      << shopLog();
  auto config = ServiceLocator::instance().get<KdsConfigCubit>();

  // "Settings" sits between the filter and clear-all.
  KDSHomeHeaderWidget* header = kitchen->header();
  ASSERT_TRUE(header->settingsButton());
  EXPECT_EQ(header->settingsButton()->title(), t().kds().kdsMenuSetting());
  EXPECT_LT(header->filterButton()->x(), header->settingsButton()->x());
  EXPECT_LT(header->settingsButton()->x(), header->clearAllButton()->x());
  tap(throttle, header->settingsButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::kdsSetting, 10000))
      << program.topRoute().toStdString();
  KDSSettingScreen* settings = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        settings = program.window().findChild<KDSSettingScreen*>();
        return settings && settings->isVisible();
      },
      10000));
  KdsSettingContainer* pages = settings->container();
  // The cook has no hardware right: no Printers page.
  EXPECT_EQ(pages->controller()->menus().size(), 4u);
  const auto openPage = [&](const QString& id) {
    tap(throttle, settings->findChild<QWidget*>(u"menu_"_s + id));
  };

  // Large text, saved by the keys: the arrows on the drop-down, then Return.
  KdsSettingAppearanceWidget* appearance = pages->appearance();
  QComboBox* combo = appearance->dropdown()->combo();
  combo->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }, 2000));
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(appearance->pending(), KdsShopAppearanceSettingEnum::large);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return appearance->saveButton()->isHidden(); }, 5000));
  EXPECT_EQ(shopSetting("appearance"), Json({{"fontSize", "large"}}));

  // Only the coffee category.
  openPage(u"filtering"_s);
  KdsSettingFilteringWidget* filtering = pages->filtering();
  KdsFilterListView* categories = filtering->categoryList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return categories->model()->rowCount() > 1; }, 5000));
  int coffee = -1;
  for (int r = 0; r < categories->model()->rowCount(); ++r)
    if (categories->model()->index(r, 0).data(KdsFilterListModel::IdRole) == u"hcm-cat-coffee"_s)
      coffee = r;
  ASSERT_GE(coffee, 0);
  const QModelIndex coffeeRow = categories->model()->index(coffee, 0);
  categories->scrollTo(coffeeRow);
  QCoreApplication::processEvents();
  const auto row = KdsFilterRowDelegate::layoutOf(categories->visualRect(coffeeRow),
                                                  coffeeRow.data().toString());
  QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, row.toggle.center().toPoint());
  EXPECT_FALSE(filtering->showAllSwitch()->value());
  ASSERT_TRUE(filtering->canSave());
  tap(throttle, filtering->saveButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !filtering->canSave(); }, 5000));
  EXPECT_EQ(shopSetting("filtering"), Json({{"showAll", false},
                                            {"categories", Json::array({"hcm-cat-coffee"})},
                                            {"products", Json::array()}}));

  // Dine-in colours after one and two minutes; the table's ticket, three minutes old by the
  // program's clock, turns red beneath the settings screen, on its next tick.
  Clock::setInstance(std::make_shared<OffsetClock>(180'000'000));
  const auto tableStyle = [&] {
    const int r = rowOf(u"hcm-order-table"_s);
    return r < 0 ? KdsOrderTypeStyle::priority : view->cardDelegate()->layoutFor(r).style;
  };
  QTest::qWait(1200);
  EXPECT_EQ(tableStyle(), KdsOrderTypeStyle::normal);
  openPage(u"transitions"_s);
  KdsSettingTransitionTimeWidget* transitions = pages->transitions();
  tap(throttle, transitions->rows()[2]->findChild<InkwellWidget*>());
  KdsSettingTransitionTimeModal* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = program.window().findChild<KdsSettingTransitionTimeModal*>()); },
      5000));
  EXPECT_FALSE(sheet->isToGo());
  sheet->yellowPicker()->minutes()->setValue(1);
  sheet->redPicker()->minutes()->setValue(2);
  ASSERT_EQ(sheet->pending(), (TransitionTimeValue{60, 120}));
  tap(throttle, sheet->saveButton());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !program.window().findChild<KdsSettingTransitionTimeModal*>(); }, 5000));
  EXPECT_EQ(transitions->rows()[2]->timeText(), u"00:01:00"_s);
  EXPECT_EQ(transitions->rows()[3]->timeText(), u"00:02:00"_s);
  EXPECT_EQ(shopSetting("transition_times")["dineIn"],
            Json({{"turnYellowAfter", 60}, {"turnRedAfter", 120}}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tableStyle() == KdsOrderTypeStyle::red; }, 3000));

  // Back: the kitchen loads again under the new filter and size.
  tap(throttle, settings->appBar()->findChild<QWidget*>(u"backTap"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::kds, 10000)) << program.topRoute().toStdString();
  const auto lateLayout = [&] { return view->cardDelegate()->layoutFor(rowOf(u"hcm-kds-late"_s)); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lateLayout().otherLabel.isEmpty(); }, 10000));
  const KdsCardLayout late = lateLayout();
  EXPECT_EQ(late.itemFont.pixelSize(), Theme::font(18, false).pixelSize());  // large
  QStringList shown, other;
  for (const KdsItemRowLayout& r : late.rows) (r.inactive ? other : shown) << r.texts.main;
  EXPECT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown.join(u' ').contains(u"Cà phê đen"_s)) << shown.join(u'|').toStdString();
  EXPECT_TRUE(other.join(u' ').contains(u"Trà sữa trân châu đường đen"_s))
      << other.join(u'|').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return kitchen->summary()->separatorShown(); }, 5000));
  EXPECT_FALSE(kitchen->summary()->hiddenText().isEmpty());

  // The cook's own change from outside arrives by realtime and is read back from the shop.
  const Json login = callShop("POST", u"/api/v1/auth/kiosk/select-shop"_s,
                              {{"brandCode", "ZELCAFE"},
                               {"phoneNumber", "0901000004"},
                               {"password", "444444"},
                               {"shopId", "shop-hcm"}});
  ASSERT_TRUE(login["data"]["token"].is_string()) << login.dump();
  const QByteArray cookToken = QByteArray::fromStdString(login["data"]["token"].get<std::string>());
  ASSERT_EQ(config->state().itemSummary.itemSummaryPosition, KdsShopItemSummaryPositionEnum::left);
  const Json posted = callShop("POST", u"/api/v1/kds/management/shop-setting"_s,
                               {{"settingKey", "item_summary"},
                                {"itemSummary", {{"itemSummaryPosition", "right"}}},
                                {"appearance", nullptr},
                                {"filtering", nullptr},
                                {"transitionTimes", nullptr},
                                {"displayMode", nullptr}},
                               cookToken);
  ASSERT_TRUE(posted.value("data", Json()).is_object()) << posted.dump();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return config->state().itemSummary.itemSummaryPosition ==
               KdsShopItemSummaryPositionEnum::right;
      },
      5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kitchen->summary()->x() > kitchen->board()->mapTo(kitchen, QPoint()).x(); },
      3000))
      << "the summary stands at the right";

  // The manager stores "medium" from another till: a change of someone else is not taken.
  const Json byManager = callShop("POST", u"/api/v1/kds/management/shop-setting"_s,
                                  {{"settingKey", "appearance"},
                                   {"appearance", {{"fontSize", "medium"}}},
                                   {"itemSummary", nullptr},
                                   {"filtering", nullptr},
                                   {"transitionTimes", nullptr},
                                   {"displayMode", nullptr}},
                                  managerToken("shop-hcm"));
  ASSERT_TRUE(byManager.value("data", Json()).is_object()) << byManager.dump();
  QTest::qWait(1000);
  EXPECT_EQ(config->state().appearance.fontSize, KdsShopAppearanceSettingEnum::large);
  // A message in the cook's name with a value never stored: the kitchen reads the shop's row.
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"kitchen-event"_s, u"setting"_s, u"--employee"_s,
                                u"user-cook"_s, u"--setting"_s,
                                u"appearance={\"fontSize\":\"extra_small\"}"_s}),
            0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return config->state().appearance.fontSize == KdsShopAppearanceSettingEnum::medium; },
      5000));
  QTest::qWait(300);
  EXPECT_NE(config->state().appearance.fontSize, KdsShopAppearanceSettingEnum::extra_small);
  EXPECT_EQ(lateLayout().itemFont.pixelSize(), Theme::font(16, false).pixelSize());  // medium
  Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace kitchen_settings_walk
