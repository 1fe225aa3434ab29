// The phone settings end to end: the program started with "--compact" (a process of its own:
// the layout is decided once per process) signs the cashier in to the dollar shop; the side
// menu's settings entry opens the phone settings menu; General, Language, English and then
// "Tiếng Việt" with "Save change" switch every open screen, and the sale screen speaks
// Vietnamese once the settings close; the default phone country set to the United States there
// gives the phone cart's take-away customer field the US mask.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/common/di/app_handler.h"
#include "app/common/utils/phone/country_phone_masks.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_settings_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// Drives the settings walk in two processes: one test starts the sample shop and launches the
// other as a step with its own program, and `processEnvironment.isStep` decides which of the two
// runs and which skips. The step moves through two navigators, the root one for the sale, settings
// and cart routes and the nested one inside the settings, whose top page `settingsPage` waits for
// and returns. Page pointers fetched once are compared again later, so the walk also checks that
// going back uncovers the same page objects. Its parts depend on order: the language loop must end
// in Vietnamese before the side menu is read, and the country must be saved before the cart opens.
class PhoneSettingsEndToEndTest : public ::testing::Test {};

TEST_F(PhoneSettingsEndToEndTest, TheLanguageAndThePhoneCountryAreChosenOnThePhone) {
  // In the step process this test must skip, or it would start a second shop and a step of its
  // own.
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone settings walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // The two strings name the suite and the test below, so renaming either there means changing it
  // here. A failed step prints the shop's output beside it.
  EXPECT_TRUE(runCompactStep(shop, "PhoneSettingsEndToEndTest", "PhoneSettingsStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The page on top of the settings navigator once it is `name` and settled; none otherwise.
QWidget* settingsPage(const QString& name) {
  // The settings flow itself is not waited for: without one the result is null at once, so callers
  // first wait for the settings route. Only the page inside the flow gets the 10 seconds.
  auto* flow = widgetOfType<zelmora::MobileSettingNestedScreen>();
  if (!flow) return nullptr;
  // The name alone is not enough, because a route can be on top while its transition still runs,
  // and a tap would then aim at a moving widget. A timeout gives null, which callers assert on.
  const bool shown = QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = flow->navigator()->top();
        return top && top->settings().name == name &&
               zelmora_test::routesSettledNow(flow->navigator());
      },
      10000);
  return shown ? flow->navigator()->top()->widget() : nullptr;
}

// A null parent gives null instead of a crash, so a lookup can be nested in a call without a check
// of its own.
QWidget* child(QWidget* in, const QString& name) {
  return in ? in->findChild<QWidget*>(name) : nullptr;
}

// The side menu's settings entry, from the phone sale screen.
void openSettingsFromTheSideMenu(zelmora_test::ScopedThrottleClock& throttle,
                                 ProgramWindow& program) {
  using namespace zelmora;
  // The wait's lambda assigns `sale`, so after it the pointer is the very screen that ended the
  // wait.
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sale = phoneSaleOnTop()) != nullptr; }, 20000));
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entrySettings"_s);
  ASSERT_NE(entry, nullptr);
  tap(throttle, entry);
  ASSERT_TRUE(program.waitForRoute(RouteName::setting, 10000)) << program.topRoute().toStdString();
}

TEST_F(PhoneSettingsEndToEndTest, PhoneSettingsStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone settings walk";
  using namespace zelmora;
  using Nested = MobileSettingNestedScreen;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  // A fatal assertion inside a helper returns only from that helper, so the test has to stop
  // itself here.
  if (HasFatalFailure()) return;
  openSettingsFromTheSideMenu(throttle, program);
  if (HasFatalFailure()) return;
  // The cast gives null both when the menu never settles and when another class of page holds that
  // name, so one assertion covers both.
  auto* menu = qobject_cast<MobileSettingScreen*>(settingsPage(Nested::kMenu));
  ASSERT_NE(menu, nullptr) << "the phone settings menu, not the desktop form";
  EXPECT_EQ(program.window().findChild<TabletAppBar*>(u"settingAppBar"_s), nullptr);

  // General, then Language: English first (the program starts in Vietnamese), then back to
  // Tiếng Việt; each "Save change" closes the language screen and relabels the open pages.
  tap(throttle, child(menu, u"menu_general"_s));
  auto* general = qobject_cast<GeneralSettingScreen*>(settingsPage(Nested::kGeneralSetting));
  ASSERT_NE(general, nullptr);
  // Each row holds the code used in the widget names, the locale, and the literal texts expected
  // on the General title, its language row and the menu title. With Vietnamese last, the loop ends
  // in Vietnamese whichever of the two languages the program started in.
  const struct {
    const char* code;
    AppLocale locale;
    QString general, language, setting;
  } switches[] = {{"en", AppLocale::en, u"General"_s, u"English"_s, u"Setting"_s},
                  {"vi", AppLocale::vi, u"Cài đặt chung"_s, u"Tiếng Việt"_s, u"Cài đặt"_s}};
  for (const auto& to : switches) {
    SCOPED_TRACE(to.code);
    tap(throttle, general->row(GeneralMenu::language));
    QWidget* language = settingsPage(Nested::kGeneralLanguageSetting);
    ASSERT_NE(language, nullptr);
    // Only the first round can get here: if the program is already in English there is nothing to
    // save, so the walk goes back and the second round makes the switch. The Vietnamese round
    // always follows English, which the assertion holds to.
    if (LocaleSettings::instance().currentLocale() == to.locale) {
      ASSERT_EQ(to.locale, AppLocale::en) << "English was chosen before";
      tap(throttle, child(language, u"appBarBack"_s));
      ASSERT_EQ(settingsPage(Nested::kGeneralSetting), general);
      continue;
    }
    tap(throttle, child(language, u"language_"_s + QString::fromLatin1(to.code)));
    tap(throttle, child(language, u"saveChange"_s));
    ASSERT_EQ(settingsPage(Nested::kGeneralSetting), general) << "the language screen closes";
    // Only the title is waited for; the locale, the language row and the menu title are then read
    // at once, so they must have changed by the time the title does. The menu lies under the
    // General page and still has to be relabelled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return general->appBar()->titleLabel()->fullText() == to.general; }, 10000))
        << "the open pages switch";
    EXPECT_EQ(LocaleSettings::instance().currentLocale(), to.locale);
    EXPECT_EQ(general->row(GeneralMenu::language)->title(), to.language);
    EXPECT_EQ(menu->appBar()->titleLabel()->fullText(), to.setting);
  }
  // `HasFailure` also counts failed EXPECTs, so a wrong label stops the walk before the steps that
  // rely on the language.
  if (HasFailure()) return;

  // The default phone country: United States, chosen in the picker.
  tap(throttle, general->row(GeneralMenu::defaultPhoneCountry));
  QWidget* countryPage = settingsPage(Nested::kGeneralPhoneCountrySetting);
  ASSERT_NE(countryPage, nullptr);
  auto* view = countryPage->findChild<DefaultPhoneCountryOptionsView*>();
  ASSERT_NE(view, nullptr);
  tap(throttle, view->picker());
  CountryPickerDialog* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (picker = widgetOfType<CountryPickerDialog>()) && picker->isVisible(); },
      10000));
  EXPECT_TRUE(picker->title()->text().isEmpty()) << "no header in a window under 600 wide";
  QTest::keyClicks(picker->search()->input(), u"united states"_s);
  QListView* list = picker->list();
  // Starts invalid and is set to the first row ending in "(US)". The suffix picks the row whatever
  // name is displayed before it and whatever other countries the search leaves.
  QModelIndex us;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 0; r < list->model()->rowCount() && !us.isValid(); ++r) {
          const QModelIndex at = list->model()->index(r, 0);
          if (at.data().toString().endsWith(u"(US)"_s)) us = at;
        }
        return us.isValid();
      },
      5000));
  // List rows are not widgets, so the click goes to the viewport at the centre of the row's
  // rectangle, which `visualRect` gives in viewport coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(us).center());
  // Waiting for `isSaving()` to clear as well keeps the walk from leaving the page in the middle
  // of the save.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return view->selectedIsoCode() == u"US"_s && !view->isSaving(); }, 10000));
  tap(throttle, child(countryPage, u"appBarBack"_s));
  ASSERT_EQ(settingsPage(Nested::kGeneralSetting), general);
  EXPECT_EQ(general->row(GeneralMenu::defaultPhoneCountry)->title(), u"US (+1)"_s);

  // Back to the menu, then out of the settings: the sale screen speaks Vietnamese.
  tap(throttle, child(general, u"appBarBack"_s));
  ASSERT_EQ(settingsPage(Nested::kMenu), menu);
  // The menu is the nested flow's first page here, so its back button leaves the settings and the
  // root route returns to home.
  tap(throttle, menu->appBar()->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sale = phoneSaleOnTop()) != nullptr; }, 20000));
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entrySettings"_s);
  ASSERT_NE(entry, nullptr);
  QStringList entryTexts;
  // Collects the text of every label inside the entry, so the check does not depend on which of
  // them carries the name.
  for (auto* label : entry->findChildren<ThemedLabel*>()) entryTexts << label->text();
  EXPECT_TRUE(entryTexts.contains(u"Cài đặt"_s)) << entryTexts.join(u'|').toStdString();
  // The drawer has to be closed before the product row behind it is tapped.
  sale->scaffold()->closeDrawer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sale->scaffold()->isDrawerOpen(); }, 5000));

  // A take-away sale on the phone: the customer's phone starts with the US mask.
  tapPhoneRow(throttle, sale->productList(), u"sf-p066"_s);
  auto cart = ServiceLocator::instance().get<CartBloc>();
  // Exactly one line is expected, so the cart must have been empty before the tap.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  tapCartBar(throttle, sale);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::cart, 10000)) << program.topRoute().toStdString();
  auto* phoneCart = qobject_cast<CartScreen*>(AppNavigate::rootNavigator()->top()->widget());
  ASSERT_NE(phoneCart, nullptr);
  QWidget* toGo = nullptr;
  // Matches the tab by its object name, built from the cart type's id, so the lookup does not
  // depend on the language now shown.
  for (auto* tab : phoneCart->header()->info()->typeTabs()->tabs())
    if (tab->objectName() == u"tab_"_s + CartHeaderInfoMobileWidget::idOf(zelmora::CartType::toGo))
      toGo = tab;
  ASSERT_NE(toGo, nullptr);
  tap(throttle, toGo);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return cart->activeCart().type == zelmora::CartType::toGo; }, 5000));
  CartCustomerInfoFieldsWidget* customer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Asked for again on each poll, since the fields can still be null or hidden just after
        // the cart type changes.
        customer = phoneCart->customerFields();
        return customer && customer->isVisible();
      },
      10000))
      << "the take-away customer fields";
  // These checks follow the setting along its path: the resolved default, the country the field
  // took, then its mask.
  EXPECT_EQ(resolveDefaultIsoCode(), u"US"_s);
  EXPECT_EQ(customer->isoCode(), u"US"_s);
  EXPECT_EQ(customer->phoneMask(), phoneMaskFor(u"US"_s));
  // If both masks were equal, the mask check above would pass even with the wrong country.
  EXPECT_NE(phoneMaskFor(u"US"_s), phoneMaskFor(u"VN"_s)) << "the masks tell the countries apart";
}

}  // namespace
}  // namespace phone_settings_walk
