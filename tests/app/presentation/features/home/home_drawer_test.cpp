/*
 * Drives the sale screen's side menu at two levels: the functions that turn a session and feature
 * switches into entry lists, and the mounted widgets worked by click, key and focus. The widget
 * tests sign in, mount the header and drawer, then open the menu, in that order, because the
 * helpers search the mounted drawer. Outcomes are read back from the rig: the top route, the
 * session, the toasts, the counted check-outs and the recorded prints. Where a result arrives
 * later, the test polls for it with a time limit.
 */
#include <QtWidgets/QLabel>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/home/widgets/logout_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::home_test {
namespace {

using enum UserPermissionEnum;

// Keeps the order of the entries, so comparing two lists checks sequence as well as membership. It
// returns translation keys, which makes the result independent of the current language.
QStringList entryNames(const std::vector<DrawerEntry>& entries) {
  QStringList out;
  for (const DrawerEntry& e : entries) out << qs(e.textKey);
  return out;
}

// The user is set even when the rights are empty, so "no rights" and "no user" stay different
// cases. The shift is a default one, as the entry lists are tested for an open shift and not for
// its contents.
UserState sessionWith(std::vector<UserPermissionEnum> rights, UserRole role, bool shiftOpen) {
  UserState s;
  UserInfo user;
  user.rights = std::move(rights);
  user.role = role;
  s.user = user;
  if (shiftOpen) s.currentShift = Shift{};
  return s;
}

TEST(DrawerEntries, RightsSwitchesAndTheShiftDecideTheManagementSection) {
  struct Case {
    const char* name;
    UserState session;
    bool crm;
    QStringList management;
  };
  // Read the rows against each other. A food runner without rights and a session without a user
  // both get Home and Gift card, while the kitchen-only right empties the section. Both manager
  // rows have CRM on, yet "common.customer" appears just in the one with an open shift; the other
  // row holds the two list rights and gains Inventory and the paygate entry instead.
  const Case cases[] = {
      {"kitchen-only", sessionWith({kiosk_kitchen}, UserRole::food_runner, true), true, {}},
      {"no rights, CRM off",
       sessionWith({}, UserRole::food_runner, true),
       false,
       {qs("main.menuHome"), qs("main.menuGiftCard")}},
      {"no user", UserState{}, true, {qs("main.menuHome"), qs("main.menuGiftCard")}},
      {"manager, CRM on, no shift",
       sessionWith({inventory_list, paygate_list}, UserRole::manager, false),
       true,
       {qs("main.menuHome"), qs("main.menuServingOrder"), qs("common.menuShiftManagement"),
        qs("main.menuGiftCard"), qs("common.report"), qs("common.menuInventory"),
        qs("main.menuPaygateItem")}},
      {"manager, CRM on, open shift",
       sessionWith({}, UserRole::manager, true),
       true,
       {qs("main.menuHome"), qs("main.menuServingOrder"), qs("common.menuShiftManagement"),
        qs("main.menuGiftCard"), qs("common.report"), qs("common.customer")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawerFacts facts;
    // The facts hold a pointer to the session, so the state must outlive them; here it belongs to
    // the table, which outlasts the loop.
    facts.session = &c.session;
    facts.mode = HomeScreenMode::cart;
    // Both switches stay on for the whole table, which leaves the rights to decide about Inventory
    // and the paygate entry.
    facts.inventory = facts.invoice = true;
    facts.crm = c.crm;
    EXPECT_EQ(entryNames(managementEntries(facts)), c.management);
    // The system part is the same for each row, even where the management part is empty.
    EXPECT_EQ(entryNames(systemEntries(facts)), QStringList{qs("common.setting")});
  }
  // The switches hide what the rights would show.
  const UserState manager = sessionWith({inventory_list, paygate_list}, UserRole::manager, true);
  // The inventory, invoice and CRM switches are left at their defaults. The manager has both list
  // rights and an open shift, so a missing entry can't be put down to the session.
  DrawerFacts off;
  off.session = &manager;
  off.hasEmployeePayout = true;
  EXPECT_FALSE(entryNames(managementEntries(off)).contains(qs("common.menuInventory")));
  EXPECT_FALSE(entryNames(managementEntries(off)).contains(qs("main.menuPaygateItem")));
  EXPECT_FALSE(entryNames(managementEntries(off)).contains(qs("common.customer")));
  // The extra parentheses are needed: the preprocessor would take the comma between the braces as
  // the start of another macro argument.
  EXPECT_EQ(entryNames(systemEntries(off)),
            (QStringList{qs("common.setting"), qs("common.payout")}));
  EXPECT_EQ(drawerRoute(DrawerEntryId::shifts, false), qs("/shift"));
  EXPECT_EQ(drawerRoute(DrawerEntryId::shifts, true), qs("/shift-management"));
}

// The three pointers don't own their widgets and stay null until mountScreen has run, so the
// helpers that use them must come after it.
class HomeDrawerTest : public HomeRig {
 protected:
  // The header over a body with the side menu, as the sale screen lays them.
  void mountScreen() {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    header = new HomeProductHeader(headerDeps());
    layout->addWidget(header);
    // The stretch takes the spare height and keeps the header at the top of the body.
    layout->addStretch(1);
    drawer = new HomeDrawerWidget(drawerDeps());
    scaffold = new SideMenuScaffold(body, drawer);
    column->addWidget(scaffold, 1);
    mount(scaffold);
  }
  // ASSERT_TRUE leaves just this helper, so after a failure the calling test still runs on. The
  // events are processed so that pending layout is done before a row is clicked.
  void openMenu() {
    click(header->findChild<QWidget*>(qs("drawerMenuButton")));
    ASSERT_TRUE(scaffold->isDrawerOpen());
    QApplication::processEvents();
  }
  // Finds a row by its object name at any depth; the result is null when the drawer has no such
  // row.
  QWidget* row(const char* name) { return drawer->findChild<QWidget*>(qs(name)); }
  // The row must exist, as it is dereferenced at once. A row without a "title" label counts as not
  // bold.
  bool boldTitle(const char* name) {
    auto* title = row(name)->findChild<ThemedLabel*>(qs("title"));
    return title && title->font().bold();
  }
  // Null covers two cases: no popup on top of the home page, and a popup holding something else.
  LogoutWidget* logoutPopup() {
    ModalFrame* f = frame();
    return f ? f->findChild<LogoutWidget*>() : nullptr;
  }
  // Goes the user's way: menu, logout button, menu closed, popup at rest. The check is an EXPECT
  // because ASSERT can't be used in a function that returns a value. Callers must test the result
  // for null before using it.
  LogoutWidget* openLogout() {
    openMenu();
    click(drawer->logoutButton());
    EXPECT_FALSE(scaffold->isDrawerOpen());
    settle();
    return logoutPopup();
  }

  HomeProductHeader* header = nullptr;
  HomeDrawerWidget* drawer = nullptr;
  SideMenuScaffold* scaffold = nullptr;
};

TEST_F(HomeDrawerTest, AKitchenOnlyUserSeesTheSystemPartOnly) {
  signInAs({kiosk_kitchen});
  mountScreen();
  openMenu();
  // shownRows lists headings as well as entries, so this also shows that the management heading
  // goes away together with its entries.
  EXPECT_EQ(drawer->shownRows(), (QStringList{qs("headingSystem"), qs("entrySettings")}));
  EXPECT_EQ(drawer->nameLabel()->fullText(), qs("Lan Nguyễn"));
  EXPECT_EQ(drawer->versionLabel()->text(), qs("Version: 1.0.0"));
  // isVisibleTo asks whether the button would show if the drawer did, so the answer doesn't depend
  // on the state of the window itself.
  EXPECT_TRUE(drawer->switchAccountButton()->isVisibleTo(drawer));
  EXPECT_TRUE(drawer->logoutButton()->isVisibleTo(drawer));
  EXPECT_EQ(drawer->findChild<ElidedLabel*>(qs("shopName"))->fullText(),
            qs("Zel Café Mission Street"));
}

TEST_F(HomeDrawerTest, ALanguageChangeRelabelsTheEntriesAndTheirHeadings) {
  signInAs({kiosk_kitchen});
  mountScreen();
  // An entry keeps its text in a "title" child, while a heading is itself the label.
  // "entrySettings" takes the first branch and "headingSystem" the second; an unknown name gives
  // an empty string, which fails the comparison without a crash.
  const auto title = [this](const char* name) {
    QWidget* at = row(name);
    auto* label = at ? at->findChild<ThemedLabel*>(qs("title")) : nullptr;
    return label                            ? label->text()
           : qobject_cast<ThemedLabel*>(at) ? qobject_cast<ThemedLabel*>(at)->text()
                                            : QString();
  };
  EXPECT_EQ(title("entrySettings"), qs("Setting"));
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  // The labels of the mounted drawer must change in place, as nothing is built again. The text is
  // polled because it may follow the end of the locale task.
  EXPECT_TRUE(QTest::qWaitFor([&] { return title("entrySettings") == qs("Cài đặt"); }, 2000))
      << title("entrySettings").toStdString();
  EXPECT_EQ(title("headingSystem"), qs("Hệ thống"));
  // The locale settings are one shared instance, so English is put back for tests that compare
  // English texts.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return title("entrySettings") == qs("Setting"); }, 2000));
}

TEST_F(HomeDrawerTest, TheMenuOpensFromTheButtonOnlyAndClosesBeforeAnEntryActs) {
  signInAs({kiosk_create_order});
  mountScreen();
  EXPECT_FALSE(scaffold->isDrawerOpen());
  openMenu();
  // Together the two bounds ask for the larger of 340 pixels and 30 % of the scaffold. The one
  // pixel allows for rounding: for a width of 1366, 0.3 gives 409.8, cut to 409, so 408 still
  // passes.
  EXPECT_GE(drawer->width(), 340);
  EXPECT_GE(drawer->width(), static_cast<int>(0.3 * scaffold->width()) - 1);
  // The button while open leaves it open (the barrier is over it, so it is pressed directly).
  auto* menuButton =
      qobject_cast<InkwellWidget*>(header->findChild<QWidget*>(qs("drawerMenuButton")));
  menuButton->activate();
  EXPECT_TRUE(scaffold->isDrawerOpen());
  click(scaffold->closeButton());
  EXPECT_FALSE(scaffold->isDrawerOpen());

  struct Case {
    bool newShift;
    const char* route;
  };
  // The drawer reads newShift through a function that captures the rig, so the flag can change
  // between rounds without mounting again.
  for (const Case& c : {Case{false, "/shift"}, Case{true, "/shift-management"}}) {
    SCOPED_TRACE(c.route);
    newShift = c.newShift;
    openMenu();
    click(row("entryShifts"));
    EXPECT_FALSE(scaffold->isDrawerOpen());
    EXPECT_EQ(topRoute(), qs(c.route));
    // The page is popped so that the next round starts from the sale screen again.
    root->pop();
  }
  // "Home" is the bold entry in cart mode; "Gift card management" switches and becomes it.
  openMenu();
  EXPECT_TRUE(boldTitle("entryHome"));
  EXPECT_FALSE(boldTitle("entryGiftCards"));
  click(row("entryGiftCards"));
  EXPECT_EQ(homeConfig->state().mode, HomeScreenMode::gift_card);
  openMenu();
  EXPECT_FALSE(boldTitle("entryHome"));
  EXPECT_TRUE(boldTitle("entryGiftCards"));
  click(row("entryHome"));
  EXPECT_EQ(homeConfig->state().mode, HomeScreenMode::cart);
  // Changing the mode pushes no page; a depth of 1 also confirms that both shift pages were
  // popped.
  EXPECT_EQ(root->depth(), 1);
}

TEST_F(HomeDrawerTest, TheMenuWorksByKeyboardAndReadsWell) {
  signInAs({kiosk_create_order});
  mountScreen();
  QWidget* menuButton = header->findChild<QWidget*>(qs("drawerMenuButton"));
  menuButton->setFocus(Qt::TabFocusReason);
  QTest::keyClick(menuButton, Qt::Key_Return);
  ASSERT_TRUE(scaffold->isDrawerOpen());
  QApplication::processEvents();
  // Opening must move the focus into the drawer, or Tab would go on walking through the screen
  // behind it.
  EXPECT_TRUE(drawer->isAncestorOf(QApplication::focusWidget()));
  // Five steps from the first row give six names, as the start is part of the walk.
  const QStringList walk = tabWalk(row("entryHome"), 5);
  EXPECT_EQ(walk.join(u' ').toStdString(),
            "entryHome entryShifts entryGiftCards entrySettings switchAccountButton logoutButton");
  EXPECT_EQ(lowContrastTexts(drawer), QStringList());
  // The drawer slides in, so the picture waits until its left edge has reached 0.
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->x() == 0; }, 2000));
  screenshot(root, "side_menu");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(scaffold->isDrawerOpen());
}

// The sample shop's manager holds "inventory_list" with the inventory switched on: the menu
// lists "Inventory", reached by Tab and opened by Return.
TEST_F(HomeDrawerTest, TheManagersInventoryEntryOpensTheInventoryByKeyboard) {
  // The rig's inventory switch is fixed to on, which leaves the right given here to bring up the
  // entry.
  signInAs({kiosk_create_order, inventory_list}, UserRole::manager);
  mountScreen();
  openMenu();
  ASSERT_TRUE(drawer->shownRows().contains(qs("entryInventory")));
  EXPECT_EQ(row("entryInventory")->findChild<ThemedLabel*>(qs("title"))->text(), qs("Inventory"));
  const QStringList walk = tabWalk(row("entryHome"), 8);
  ASSERT_TRUE(walk.contains(qs("entryInventory"))) << walk.join(u' ').toStdString();
  EXPECT_EQ(lowContrastTexts(drawer), QStringList());
  // The focus is set directly, so the key press doesn't depend on where the walk ended.
  row("entryInventory")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(row("entryInventory"), Qt::Key_Return);
  EXPECT_FALSE(scaffold->isDrawerOpen());
  EXPECT_EQ(topRoute(), qs("/inventory"));
}

// The side menu and the logout popup built in the smallest and the largest window, at that
// window's scale: nothing cut.
class HomeDrawerPicturesTest : public HomeDrawerTest, public testing::WithParamInterface<QSize> {};

TEST_P(HomeDrawerPicturesTest, TheMenuAndTheLogoutPopupAtTheEdgeSizes) {
  // The size comes before mounting, since the widgets are built at the scale of the window.
  zelmora_test::useWindowSize(root, GetParam());
  signInAs({kiosk_create_order}, UserRole::manager);
  // With an open shift the popup offers its end-shift button too, so the picture covers both
  // buttons.
  openShift();
  mountScreen();
  openMenu();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->x() == 0; }, 2000));
  zelmora_test::edgeShot(root, qs("side_menu"));
  // openLogout presses the menu button itself, and the open menu's barrier would cover it.
  click(scaffold->closeButton());
  ASSERT_NE(openLogout(), nullptr);
  zelmora_test::edgeShot(root, qs("logout_popup"));
}

INSTANTIATE_TEST_SUITE_P(EdgeSizes, HomeDrawerPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

TEST_F(HomeDrawerTest, EnterPinClosesTheMenuAndOpensTheSwitchPopup) {
  signInAs({kiosk_create_order});
  mountScreen();
  openMenu();
  click(drawer->switchAccountButton());
  EXPECT_FALSE(scaffold->isDrawerOpen());
  settle();
  // The popup is looked up just after settle, and the ASSERT guards the dereference that follows.
  ASSERT_NE(frame(), nullptr);
  EXPECT_NE(frame()->findChild<VerifyPasswordPopup*>(), nullptr);
}

TEST_F(HomeDrawerTest, LunchBreakSignsOutAndLeavesTheShiftOpen) {
  signInAs({kiosk_create_order}, UserRole::manager);
  mountScreen();
  LogoutWidget* popup = openLogout();
  ASSERT_NE(popup, nullptr);
  // No open shift: only the lunch break.
  EXPECT_FALSE(popup->endShiftButton()->isVisibleTo(popup));
  EXPECT_TRUE(popup->lunchBreakButton()->isVisibleTo(popup));
  click(popup->lunchBreakButton());
  // The sign-out finishes after the click returns, so the session is polled until its user is
  // gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sessionUser->state().user; }, 2000));
  EXPECT_EQ(shifts->checkOuts, 0);
}

TEST_F(HomeDrawerTest, EndShiftThatCannotCloseKeepsTheSessionAndThePopup) {
  signInAs({kiosk_create_order}, UserRole::manager);
  openShift();
  addShiftReportStation();
  // With this flag the fake counts the check-out and then throws, which is why the counter below
  // reads 1 although the shift stayed open.
  shifts->closeFails = true;
  mountScreen();
  LogoutWidget* popup = openLogout();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->endShiftButton()->isVisibleTo(popup));
  click(popup->endShiftButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
  EXPECT_EQ(toastTexts(), QStringList{qs("The shift could not be closed. Please try again.")});
  EXPECT_EQ(shifts->checkOuts, 1);
  EXPECT_TRUE(sessionUser->state().user.has_value());
  // Nothing may be printed for a shift that is still open, and the same popup must remain, with
  // its loader gone, for a second try.
  EXPECT_TRUE(report->printed.empty());
  EXPECT_EQ(logoutPopup(), popup);
  EXPECT_FALSE(popup->loaderVisible());

  // Tried again once the server answers: closed, printed, signed out without a second close.
  shifts->closeFails = false;
  click(popup->endShiftButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sessionUser->state().user; }, 2000));
  // One failed close and one successful close make 2; a further close during sign-out would make
  // it 3. The single print carries the id that openShift gave the shift.
  EXPECT_EQ(shifts->checkOuts, 2);
  EXPECT_EQ(report->printed, (std::vector<std::optional<QString>>{qs("shift-7")}));
}

// Differs from the test before in having no report station: the close must still happen, once, and
// nothing is printed.
TEST_F(HomeDrawerTest, EndShiftWithoutAReportStationClosesOnceAndSignsOut) {
  signInAs({kiosk_create_order}, UserRole::manager);
  openShift();
  mountScreen();
  LogoutWidget* popup = openLogout();
  ASSERT_NE(popup, nullptr);
  const QStringList walk = tabWalk(popup->endShiftButton(), 1);
  EXPECT_EQ(walk, (QStringList{qs("endShiftButton"), qs("lunchBreakButton")}));
  EXPECT_EQ(lowContrastTexts(frame()), QStringList());
  screenshot(root, "logout_popup");
  popup->endShiftButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(popup->endShiftButton(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sessionUser->state().user; }, 2000));
  EXPECT_EQ(shifts->checkOuts, 1);
  EXPECT_TRUE(report->printed.empty());
  // The popup's page leaves the stack after the sign-out, so the depth is polled until just the
  // sale screen is left.
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 2000));
}

}  // namespace
}  // namespace zelmora::home_test
