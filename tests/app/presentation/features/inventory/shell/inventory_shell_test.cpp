// The inventory section's shell over fake registrations and pages: the wait for the
// registration, the section's navigator and route table, the menu sidebar, keyboard, contrast
// and pictures.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/common/bloc/cubit.h"
#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/inventory_sidebar_notifier.h"
#include "app/presentation/features/inventory/shell/screens/inventory_home_screen.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/shell/widgets/sidebar_toggle_button.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/resizable_sidebar.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace inventory_shell_test {

using zelmora_test::CoroGate;

// Counts the lists asked for; answers empty.
class CountingInventory final : public InventoryRepository {
 public:
  // One counter serves the three lists, so an opening that reads each list once raises it by 3.
  int loads = 0;
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    ++loads;
    co_return {};
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override {
    ++loads;
    co_return {};
  }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override {
    ++loads;
    co_return {};
  }
};

// A page's own holder: the rig counts how many were made and closed.
class DashboardHolder : public Cubit<int> {
 public:
  // The counter is borrowed from the rig, which passes the address of its holdersClosed; the
  // holder only adds to it.
  explicit DashboardHolder(int* closed) : Cubit(0), closed_(closed) {}
  void close() override {
    ++*closed_;
    Cubit::close();
  }

 private:
  int* closed_;
};

// Builds the fakes in its constructor and leaves the section closed, so a test can still change
// pages or the window size before it calls open(). The tests then read the counters and the
// QPointers to see what was made, closed or deleted.
struct ShellRig : payment_test::WidgetRig {
  ShellRig() {
    // The navigator is given pointers to this rig's root and table, so the destructor has to take
    // them back before another rig sets its own.
    AppNavigate::setRoot(root, &table);
    // A factory and not one shared object: each dashboard page asks for its own holder, and
    // holdersMade rises with every request.
    locator.registerFactory<DashboardHolder>([this] {
      ++holdersMade;
      return std::make_shared<DashboardHolder>(&holdersClosed);
    });
    routes.setPage<DashboardHolder>(
        InventoryRouteName::dashboard,
        [this](std::shared_ptr<DashboardHolder>, const InventorySection& section,
               const RouteSettings&) -> QWidget* {
          auto* page = new QWidget;
          page->setObjectName(u"dashboardPage"_s);
          // Held in a QPointer, so it turns null when the page is deleted and a test can tell a
          // closed page from a live one.
          lastDashboard = page;
          dashboardSection = section;
          return page;
        },
        locator);
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    // Qt gives real keyboard focus only to a widget in the active window, and the key and Tab
    // tests depend on that focus.
    root->activateWindow();
  }
  ~ShellRig() {
    // A registration still parked at the gate belongs to a coroutine that uses this rig. Opening
    // the gate here lets it run on while the rig's members still exist.
    if (gate.hasWaiters()) gate.open();
    AppNavigate::setRoot(nullptr, nullptr);
  }

  // Pushes "/inventory" on the app's navigator; `held`: the registration waits for the gate.
  void open(bool held = false) {
    // The screen is made inside the route's builder, so `screen` is set only once the navigator
    // builds the page. The closing flush() then brings animations, layouts and deletions to rest
    // before the test looks at anything.
    root->open(std::make_unique<Route>(RouteSettings{RouteName::inventory}, [this, held] {
      screen = new InventoryRootScreen({.provide = [this, held]() -> QCoro::Task<> {
                                          // Counted before the wait, so a registration held at the
                                          // gate already counts as asked for.
                                          ++provides;
                                          // A QCoro task starts running at once, so without the
                                          // wait it ends within the call and the section can be
                                          // ready as soon as open() returns.
                                          if (held) co_await gate.wait();
                                        },
                                        .cubit = [this] { return cubit; },
                                        .routes = &routes,
                                        .timers = timers});
      return screen.data();
    }));
    flush();
  }
  // Null while the screen is gone or has no sidebar content, so tests can use it to check that the
  // menu was removed.
  InventoryMenuWidget* menu() const {
    return screen && screen->sidebarContent() ? screen->sidebarContent()->menu() : nullptr;
  }
  // Animations to their end, layouts, then what was deleted later (closed pages), twice: a
  // layout can start an animation.
  void flush() {
    for (int i = 0; i < 2; ++i) {
      settle();
      // Objects given to deleteLater() wait for a DeferredDelete event, which has to be sent by
      // its type here because the test does not return to an outer event loop. Without it, closed
      // pages would still be alive and the QPointer and holdersClosed checks would fail.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
  }
  // Needs a ready screen, since pageNavigator() is null until the registration ends. An empty
  // navigator gives an empty name.
  QString topName() const {
    const Route* top = screen->pageNavigator()->top();
    return top ? top->settings().name : QString();
  }
  // Needs a ready screen with at least one page; neither pointer is checked.
  QWidget* topPage() const { return screen->pageNavigator()->top()->widget(); }

  RouteTable table;
  InventoryRoutes routes;
  ServiceLocator locator;
  std::shared_ptr<CountingInventory> inventory = std::make_shared<CountingInventory>();
  // Built from `inventory`, so it must stay declared after it: members are initialised in the
  // order they are declared. The same cubit is handed to every opening, which lets the load count
  // run on from one opening to the next.
  std::shared_ptr<InventoryCubit> cubit = std::make_shared<InventoryCubit>(inventory, nullptr);
  // Turns null when the section's page is deleted, so EXPECT_FALSE(rig.screen) means that the
  // section was really left.
  QPointer<InventoryRootScreen> screen;
  QPointer<QWidget> lastDashboard;
  InventorySection dashboardSection;  // what the last dashboard was built into
  CoroGate gate;
  int provides = 0;
  int holdersMade = 0;
  int holdersClosed = 0;
};

// The inventory pages' headers: a page that shows only the app bar.
QWidget* headerPage(const QString& title) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new InventoryContentAppBar(title));
  // The stretch takes the remaining height and keeps the bar at the top at its own size.
  column->addStretch(1);
  return page;
}

// Holds the registration at the gate to see the waiting state, opens the gate to see the ready
// state, then leaves and enters once more to see what is repeated.
TEST(InventoryShellTest, OnlyTheLoaderUntilRegisteredThenTheDashboardWithTheListsLoading) {
  ShellRig rig;
  rig.open(/*held=*/true);
  ASSERT_TRUE(rig.screen);
  EXPECT_FALSE(rig.screen->isReady());
  ASSERT_NE(rig.screen->loader(), nullptr);
  EXPECT_TRUE(rig.screen->loader()->isVisible());
  EXPECT_EQ(rig.screen->pageNavigator(), nullptr);
  // The scope offers the cubit only after the registration, so a page can't reach it too early.
  EXPECT_EQ(InventoryCubitScope::of(rig.screen), nullptr);
  rig.screenshot(u"inventory_loading_1280x800.png"_s);

  rig.gate.open();
  rig.flush();
  ASSERT_TRUE(rig.screen->isReady());
  EXPECT_EQ(rig.screen->loader(), nullptr);
  EXPECT_EQ(rig.topName(), InventoryRouteName::dashboard);
  // The page is built into this opening: its navigator and the rig's table.
  EXPECT_EQ(rig.dashboardSection.navigator, rig.screen->pageNavigator());
  EXPECT_EQ(rig.dashboardSection.routes, &rig.routes);
  EXPECT_EQ(rig.holdersMade, 1);
  // Warehouses, units and vendors, one call each.
  EXPECT_EQ(rig.inventory->loads, 3);  // the dashboard reads the lists
  // Looking the cubit up from the page must not start another load, so the count is read again on
  // the next line.
  EXPECT_EQ(InventoryCubitScope::of(rig.topPage()), rig.cubit);
  EXPECT_EQ(rig.inventory->loads, 3);  // once per opening
  EXPECT_EQ(rig.screen->sidebar(), nullptr);
  // The slot is there from the start but has no width, while the sidebar itself does not exist
  // until it is opened.
  EXPECT_EQ(rig.screen->sidebarSlot()->width(), 0);

  // Leaving and opening again: the registration is asked again (it ends at once when done),
  // the lists load again into the same holder.
  rig.root->pop();
  // The pop alone does not delete the page; the holder is counted as closed only after the flush.
  rig.flush();
  EXPECT_EQ(rig.holdersClosed, 1);
  rig.open();
  EXPECT_TRUE(rig.screen->isReady());
  EXPECT_EQ(rig.provides, 2);
  // Three lists for each of the two openings, 3 + 3, all counted by the one repository.
  EXPECT_EQ(rig.inventory->loads, 6);
}

// Covers the registration that outlives its screen: the coroutine resumes after the page was
// deleted and must neither load the lists nor build a dashboard.
TEST(InventoryShellTest, ClosedBeforeTheRegistrationEndsItDoesNotRebuild) {
  ShellRig rig;
  rig.open(/*held=*/true);
  QPointer<InventoryRootScreen> first = rig.screen;
  rig.root->pop();
  rig.flush();
  EXPECT_FALSE(first);
  rig.gate.open();  // the registration still ends
  rig.flush();
  EXPECT_EQ(rig.inventory->loads, 0);
  EXPECT_EQ(rig.holdersMade, 0);
}

// One rig goes through all the steps in order. Each step starts from the pages, the sidebar and
// the counters the step before it left, so moving or removing one changes what the later ones
// expect.
TEST(InventoryShellTest, TheMenuSidebarAndTheRouteTableFollowTheSectionsRules) {
  ShellRig rig;
  rig.open();
  ASSERT_TRUE(rig.screen && rig.screen->isReady());

  // The sidebar's slot grows from its left edge over 220 ms.
  rig.screen->sidebarNotifier()->setValue(true);  // this rig's dashboard has no header
  // The sidebar's 300 and its 8-wide handle.
  const int full = Scale::px(Scale::w(300)) + Scale::px(Scale::w(8));
  // Half of the 220 ms. The width is only checked to lie strictly between 0 and full, so the
  // easing curve can change without breaking the test.
  rig.timers->advance(std::chrono::milliseconds(110));
  const int midway = rig.screen->sidebarSlot()->width();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, full);
  rig.flush();
  EXPECT_EQ(rig.screen->sidebarSlot()->width(), full);
  ASSERT_NE(rig.menu(), nullptr);
  EXPECT_EQ(rig.menu()->currentRoute(), InventoryRouteName::dashboard);
  EXPECT_TRUE(rig.menu()->item(InventoryMenu::dashboard)->isActive());
  EXPECT_EQ(rig.menu()->item(InventoryMenu::file), nullptr);  // in no group

  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  // Kept apart from lastDashboard, which moves on to the new page; this one must turn null when
  // the first page is deleted.
  QPointer<QWidget> firstDashboard = rig.lastDashboard;
  const std::vector<Step> steps = {
      {"a page opening the request editor leaves its entry active",
       [&] {
         rig.screen->section().open(RouteSettings{InventoryRouteName::inbound});
         rig.screen->section().open(
             RouteSettings{InventoryRouteName::inboundModify, RequestInboundModifyArgs{}});
         rig.flush();
       },
       [&] {
         // The dashboard, the inbound page and the request editor: each open() puts one page on
         // top and removes none.
         EXPECT_EQ(rig.screen->pageNavigator()->depth(), 3);
         EXPECT_EQ(rig.topName(), InventoryRouteName::inboundModify);
         // The rig sets no page for this name, so the table shows its NotAvailableScreen inside
         // the page. A refused route gives an ErrorScreen as the page itself, as checked further
         // down.
         EXPECT_TRUE(rig.topPage()->findChild<NotAvailableScreen*>());
         EXPECT_TRUE(rig.menu()->item(InventoryMenu::dashboard)->isActive());
       }},
      {"a tap on the active entry makes a new page and holder and empties the stack",
       [&] {
         rig.menu()->item(InventoryMenu::dashboard)->activate();
         rig.flush();
       },
       [&] {
         EXPECT_EQ(rig.screen->pageNavigator()->depth(), 1);
         // One holder for the first dashboard and one for the new page. Only the first is closed,
         // together with its page.
         EXPECT_EQ(rig.holdersMade, 2);
         EXPECT_EQ(rig.holdersClosed, 1);
         EXPECT_FALSE(firstDashboard);
         EXPECT_TRUE(rig.lastDashboard);
       }},
      {"Units opens its page and becomes the active entry",
       [&] {
         rig.menu()->item(InventoryMenu::units)->activate();
         rig.flush();
       },
       [&] {
         EXPECT_EQ(rig.topName(), InventoryRouteName::units);
         EXPECT_EQ(rig.topPage()->findChild<NotAvailableScreen*>()->routeName(),
                   InventoryRouteName::units);
         EXPECT_TRUE(rig.menu()->item(InventoryMenu::units)->isActive());
         EXPECT_FALSE(rig.menu()->item(InventoryMenu::dashboard)->isActive());
         // The active entry is also checked by its colour, so a state that changes without a
         // repaint in primary would be noticed.
         EXPECT_EQ(rig.menu()->item(InventoryMenu::units)->contentColor(),
                   color(AppColors::primary));
       }},
      {"a dragged width stays between 200 and 500",
       [&] {
         QWidget* handle = rig.screen->sidebar()->handle();
         const QPoint at = handle->rect().center();
         QTest::mousePress(handle, Qt::LeftButton, {}, at);
         // 900 to the right of a 300 wide sidebar is far beyond the upper limit, so the width must
         // stop at 500.
         QTest::mouseMove(handle, at + QPoint(900, 0));
         QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(900, 0));
         rig.flush();
       },
       [&] {
         EXPECT_EQ(rig.screen->sidebar()->currentWidth(), 500);
         // The slot has to follow the size hint, which covers the handle as well as the dragged
         // width.
         EXPECT_EQ(rig.screen->sidebarSlot()->width(), rig.screen->sidebar()->sizeHint().width());
       }},
      {"closing and opening again starts at 300 with the dashboard active",
       [&] {
         rig.screen->sidebarNotifier()->setValue(false);
         rig.flush();
         // Closing removes the menu as well as the width. The dragged 500 and the active entry go
         // with it, which is why the next opening starts from the defaults.
         EXPECT_EQ(rig.screen->sidebarSlot()->width(), 0);
         EXPECT_EQ(rig.menu(), nullptr);
         rig.screen->sidebarNotifier()->setValue(true);
         rig.flush();
       },
       [&] {
         EXPECT_EQ(rig.screen->sidebar()->currentWidth(), 300);
         EXPECT_TRUE(rig.menu()->item(InventoryMenu::dashboard)->isActive());
         EXPECT_EQ(rig.topName(), InventoryRouteName::units);  // whatever page is shown
       }},
  };
  // The trace adds the step's name to a failure, because the expectations inside the lambdas do
  // not say which step they belong to.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    step.check();
  }

  // The pages the table refuses.
  struct Refused {
    const char* name;
    RouteSettings settings;
  };
  const std::vector<Refused> refused = {
      {"the phone's menu page", RouteSettings{InventoryRouteName::home}},
      {"an unknown name", RouteSettings{u"/stock"_s}},
      {"a detail without its argument", RouteSettings{InventoryRouteName::auditDetail}},
      {"a detail with another argument",
       RouteSettings{InventoryRouteName::inboundDetail, InventoryAuditDetailArgs{u"a1"_s}}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    // Built straight from the table and never put in a window, so the page has no parent and the
    // unique_ptr must delete it.
    std::unique_ptr<QWidget> page(rig.routes.buildPage(r.settings));
    EXPECT_TRUE(qobject_cast<ErrorScreen*>(page.get()));
  }
  // The same name as the last refused case, now with the argument type it expects: the type
  // decides, not merely that some argument is present.
  std::unique_ptr<QWidget> detail(rig.routes.buildPage(RouteSettings{
      InventoryRouteName::inboundDetail, RequestInboundDetailArgs{u"r1"_s, u"RQ-1"_s}}));
  EXPECT_TRUE(detail->findChild<NotAvailableScreen*>());
  // Pins the size of the route list, so adding or removing a name means changing this number too.
  EXPECT_EQ(InventoryRoutes::names().size(), 16);
  // setPage() answers false for a name outside the list, so a mistyped name can't add a route.
  EXPECT_FALSE(rig.routes.setPage(
      u"/stock"_s, [](const InventorySection&, const RouteSettings&) { return nullptr; }));
}

// Calls buildPage() directly, with no section screen around it, and tries the moves a page would
// make from there.
TEST(InventoryShellTest, APageBuiltOutsideASectionMovesNowhere) {
  InventoryRoutes routes;
  // Stays empty unless the builder runs, so the assert below proves that the page came from this
  // builder.
  std::optional<InventorySection> seen;
  routes.setPage(InventoryRouteName::units,
                 [&](const InventorySection& section, const RouteSettings&) -> QWidget* {
                   seen = section;
                   return new QWidget;
                 });
  std::unique_ptr<QWidget> page(routes.buildPage(RouteSettings{InventoryRouteName::units}));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->navigator, nullptr);
  EXPECT_EQ(seen->routes, &routes);
  // Its moves end at once with nothing.
  auto pushed = zelmora_test::start(seen->push<bool>(RouteSettings{InventoryRouteName::units}));
  ASSERT_TRUE(pushed->done);
  EXPECT_EQ(*pushed->value, std::nullopt);
  // No expectation follows these two calls: the test passes when both return although the
  // navigator is null.
  seen->open(RouteSettings{InventoryRouteName::units});
  seen->resetTo(RouteSettings{InventoryRouteName::units});
}

// Opens the section twice, first over the rig's own page and then as the only page, because the
// depth of the app's navigator decides whether "Go back" is offered.
TEST(InventoryShellTest, GoBackOnlyOverAnotherPageAndTheHomeRowAlwaysThere) {
  ShellRig rig;
  rig.open();
  rig.screen->sidebarNotifier()->setValue(true);
  rig.flush();
  // The section is the rig's second page: "Go back" pops the app's navigator.
  ASSERT_NE(rig.screen->sidebarContent()->goBack(), nullptr);
  EXPECT_NE(rig.screen->sidebarContent()->homeButton(), nullptr);
  rig.screen->sidebarContent()->goBack()->activate();
  rig.flush();
  EXPECT_FALSE(rig.screen);
  EXPECT_EQ(rig.root->depth(), 1);

  // As the only page: no "Go back"; the home row opens "/home" in its place.
  rig.root->resetTo(std::make_unique<Route>(RouteSettings{RouteName::inventory}, [&] {
    // This registration has nothing to wait for, so the section is ready after the flush and its
    // notifier can be used.
    rig.screen = new InventoryRootScreen({.provide = []() -> QCoro::Task<> { co_return; },
                                          .cubit = [&] { return rig.cubit; },
                                          .routes = &rig.routes,
                                          .timers = rig.timers});
    return rig.screen.data();
  }));
  rig.flush();
  rig.screen->sidebarNotifier()->setValue(true);
  rig.flush();
  EXPECT_EQ(rig.screen->sidebarContent()->goBack(), nullptr);
  rig.screen->sidebarContent()->homeButton()->activate();
  rig.flush();
  EXPECT_EQ(rig.root->top()->settings().name, RouteName::home);
}

TEST(InventoryShellTest, ThePhoneSectionOpensOnItsMenuPageAndRefusesTheSystemBack) {
  // Made before the rig, so the section is built for the phone from the start. It is also
  // destroyed after the rig, so the layout does not change under living widgets.
  zelmora_test::ScopedCompactLayout compact;
  ShellRig rig;
  zelmora_test::useWindowSize(rig.root, {390, 844});
  // A page with a real app bar, because the test needs its menu button later on.
  rig.routes.setPage(InventoryRouteName::units,
                     [](const InventorySection&, const RouteSettings&) -> QWidget* {
                       return headerPage(u"Units"_s);
                     });
  rig.open();
  ASSERT_TRUE(rig.screen && rig.screen->isReady());
  ASSERT_NE(rig.screen->nested(), nullptr);
  EXPECT_EQ(rig.screen->sidebarSlot(), nullptr) << "no sidebar on the phone";
  EXPECT_EQ(rig.topName(), InventoryRouteName::home);
  auto* home = qobject_cast<InventoryHomeScreen*>(rig.topPage());
  ASSERT_NE(home, nullptr);
  for (InventoryMenuItemWidget* item : home->menu()->items())
    EXPECT_FALSE(item->isActive()) << "no entry is the page shown";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_phone_menu"_s);

  // An entry opens its page over the menu page, by the keyboard too.
  InventoryMenuItemWidget* units = home->menu()->item(InventoryMenu::units);
  // Focus is set by hand so that the key reaches this entry, as it would after a Tab.
  units->setFocus(Qt::TabFocusReason);
  QTest::keyClick(units, Qt::Key_Return);
  rig.flush();
  EXPECT_EQ(rig.topName(), InventoryRouteName::units);
  // The menu page stays below, unlike the sidebar's entries, which replace the stack.
  EXPECT_EQ(rig.screen->pageNavigator()->depth(), 2);
  auto* bar = rig.topPage()->findChild<InventoryContentAppBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->menuButton(), nullptr);
  EXPECT_EQ(bar->toggle(), nullptr);

  // The system back does nothing inside the section, nor to it.
  for (QWidget* target :
       {static_cast<QWidget*>(rig.screen->pageNavigator()), static_cast<QWidget*>(rig.root)}) {
    // Sent straight to each target, first the section's navigator and then the app's, so both ways
    // in are covered whatever has the focus.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(target, &back);
    rig.flush();
  }
  EXPECT_TRUE(rig.root->systemBack()) << "taken by the section, which stays";
  ASSERT_TRUE(rig.screen);
  EXPECT_EQ(rig.topName(), InventoryRouteName::units);

  // The menu button: the menu page again, the other pages removed; Escape steps back too.
  rig.screen->section().open(RouteSettings{InventoryRouteName::units});
  rig.flush();
  // Opening Units over Units adds a page and does not reuse the one shown: menu, Units, Units.
  EXPECT_EQ(rig.screen->pageNavigator()->depth(), 3);
  rig.topPage()->findChild<InventoryContentAppBar*>()->menuButton()->tapArea()->activate();
  rig.flush();
  EXPECT_EQ(rig.topName(), InventoryRouteName::home);
  EXPECT_EQ(rig.screen->pageNavigator()->depth(), 1);
  rig.screen->section().open(RouteSettings{InventoryRouteName::units});
  rig.flush();
  QTest::keyClick(rig.topPage(), Qt::Key_Escape);
  rig.flush();
  EXPECT_EQ(rig.topName(), InventoryRouteName::home);

  // The menu page's back leaves the section.
  home = qobject_cast<InventoryHomeScreen*>(rig.topPage());
  // Fetched again after the stack was emptied and refilled, as the earlier pointer may belong to a
  // page that is gone.
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->appBar()->backButton(), nullptr);
  home->appBar()->back();
  rig.flush();
  // Back on the menu page pops the app's navigator, which leaves only the rig's first page.
  EXPECT_FALSE(rig.screen);
  EXPECT_EQ(rig.root->depth(), 1);
}

TEST(InventoryShellTest, KeyboardWalksToggleSidebarAndPageAndEscapeStepsBack) {
  ShellRig rig;
  rig.routes.setPage(InventoryRouteName::units, [](const InventorySection&, const RouteSettings&) {
    return headerPage(u"Units"_s);
  });
  rig.open();
  // The rig's dashboard has no header and so no toggle; Units is made the only page to have one.
  rig.screen->section().resetTo(RouteSettings{InventoryRouteName::units});
  rig.flush();
  auto* toggle = rig.topPage()->findChild<SidebarToggleButton*>();
  ASSERT_NE(toggle, nullptr);
  toggle->tapArea()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(toggle->tapArea(), Qt::Key_Return);
  rig.flush();
  ASSERT_NE(rig.menu(), nullptr);

  QStringList expected{u"sidebarToggleButton"_s, u"inventoryGoBack"_s};
  // The names are read from the live menu, so the expected order follows its entries when they
  // change.
  for (InventoryMenuItemWidget* item : rig.menu()->items()) expected << item->objectName();
  expected << u"inventoryHome"_s;
  // The walk begins on the toggle, which is already in the list, so it takes one Tab fewer than
  // there are names. With five entries there are 8 names and 7 steps.
  const QStringList walked =
      payment_test::WidgetRig::tabWalk(toggle->tapArea(), static_cast<int>(expected.size()) - 1);
  EXPECT_EQ(walked, expected);

  // Return on an entry opens it; Escape pops the section's navigator and never leaves it.
  rig.menu()->item(InventoryMenu::vendors)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rig.menu()->item(InventoryMenu::vendors), Qt::Key_Return);
  rig.flush();
  EXPECT_EQ(rig.topName(), InventoryRouteName::vendors);
  rig.screen->section().open(RouteSettings{InventoryRouteName::units});
  rig.flush();
  // Vendors and Units: the menu entry replaced the earlier page, and only the open() after it
  // added one.
  ASSERT_EQ(rig.screen->pageNavigator()->depth(), 2);
  QTest::keyClick(rig.screen, Qt::Key_Escape);
  rig.flush();
  EXPECT_EQ(rig.screen->pageNavigator()->depth(), 1);
  // With one page left there is nothing to pop, so this second Escape must leave both the page and
  // the section in place.
  QTest::keyClick(rig.screen, Qt::Key_Escape);
  rig.flush();
  ASSERT_TRUE(rig.screen);
  EXPECT_EQ(rig.screen->pageNavigator()->depth(), 1);
}

// Uses the plain widget rig without a section: one toggle has no notifier above it, the other sits
// in a widget that has one.
TEST(InventoryShellTest, TheSidebarToggleFlipsTheNearestNotifierAndIsHiddenWithout) {
  payment_test::WidgetRig rig;
  auto* outside = new SidebarToggleButton;
  rig.column->addWidget(outside);
  auto* section = new QWidget;
  // Made as a child of `section`, where the toggle inside it looks for it, and before that toggle.
  // It starts as open.
  auto* notifier = new InventorySidebarNotifier(section, true);
  auto* inside = new SidebarToggleButton(section);
  rig.mount(section);
  // isVisibleTo() asks whether the widget would show along with the page, so the answer does not
  // depend on the window being on screen.
  EXPECT_FALSE(outside->isVisibleTo(rig.page));
  EXPECT_TRUE(inside->isVisibleTo(rig.page));
  // The icon shows what a tap will do: the arrow while the sidebar is open, the menu sign once it
  // is closed.
  EXPECT_EQ(inside->icon()->asset(), u"assets/icons/ic_app_bar_arrow_back_left.svg"_s);
  rig.click(inside->tapArea());
  EXPECT_FALSE(notifier->value());
  EXPECT_EQ(inside->icon()->asset(), u"assets/icons/ic_menu.svg"_s);
  inside->tapArea()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(inside->tapArea(), Qt::Key_Return);
  EXPECT_TRUE(notifier->value());
}

TEST(InventoryShellTest, TextsAndMarksReadOnTheirFacesAndPictures) {
  // The active look: primary orange on the design's accent at 10 % over white.
  const QColor tint = color(kInventoryMenuActiveFill);
  // Contrast needs the opaque colour that is finally seen, so each channel is blended over white
  // by hand. At 10 %, a channel of 155 gives 229.5 + 15.5 = 245.
  const QRgb onWhite = qRgb(qRound(255 * (1 - tint.alphaF()) + tint.red() * tint.alphaF()),
                            qRound(255 * (1 - tint.alphaF()) + tint.green() * tint.alphaF()),
                            qRound(255 * (1 - tint.alphaF()) + tint.blue() * tint.alphaF()));
  // 4.5 is the WCAG AA minimum for normal text; 3.0, used for the accent below, is the lower one
  // for large text and graphics.
  EXPECT_GE(contrastRatio(AppColors::primary, onWhite), 4.5);
  EXPECT_GE(contrastRatio(kInventoryMenuInactive, AppColors::surface), 4.5);
  EXPECT_GE(contrastRatio(AppColors::primary, AppColors::surface), 4.5);
  EXPECT_GE(contrastRatio(AppColors::text, 0xFFF4F5F5), 4.5);               // the home row
  EXPECT_LT(contrastRatio(kInventoryMenuAccent, AppColors::surface), 3.0);  // why it is not used

  // A new rig for each size, so the sidebar and the pages of the first picture don't carry over
  // into the second.
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    ShellRig rig;
    rig.root->resize(size);
    rig.routes.setPage(
        InventoryRouteName::units,
        [](const InventorySection&, const RouteSettings&) { return headerPage(u"Units"_s); });
    rig.open();
    rig.screen->section().resetTo(RouteSettings{InventoryRouteName::units});
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    rig.screenshot(u"inventory_sidebar_closed"_s + suffix);
    rig.screen->sidebarNotifier()->setValue(true);
    rig.flush();
    rig.menu()->item(InventoryMenu::units)->activate();
    rig.flush();
    // Measures the texts as they are drawn, with the sidebar open and Units active, and lists the
    // failing ones in the message.
    EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
        << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
    rig.screenshot(u"inventory_sidebar_units"_s + suffix);
  }
}

}  // namespace inventory_shell_test
}  // namespace zelmora
