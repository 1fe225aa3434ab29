// A phone flow's own navigator inside a route: its first pages, blank and sliding routes, the
// back rule from the innermost navigator out, and the focus kept inside.
#include "app/presentation/routes/nested_navigator_page.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/routes/routes.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// A phone page named after the route: the kit's app bar over a button.
class DemoPage : public QWidget {
 public:
  // The object names are what the helpers search by: the page carries the route's name and its
  // button that name plus "/next", for example /detail/next. focusIn() and stackOf() depend on
  // this.
  explicit DemoPage(const QString& name) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    auto* next = new QPushButton(u"Next"_s);
    next->setObjectName(name + u"/next"_s);
    column->addWidget(new MainAppBar(name));
    column->addWidget(next);
  }
};

// A first page that refuses the system back (the way the payment page asks first).
class GuardedPage : public DemoPage, public SystemBackGuard {
 public:
  // Takes the name "/" because it stands in for the first page, and focusIn() builds the button's
  // name from it.
  GuardedPage() : DemoPage(u"/"_s) {}
  bool interceptSystemBack() override {
    // The count shows whether the question reached the page at all, which an unchanged depth could
    // not tell.
    ++asked;
    return true;
  }
  int asked = 0;
};

struct ShownScreens : AnalyticsService {
  struct Observer : AnalyticsRouteObserver {
    // Points at the list of the ShownScreens that made the observer, so the test can read the
    // names there.
    QStringList* shown;
    explicit Observer(QStringList* s) : shown(s) {}
    void didShow(const QString& name) override { *shown << name; }
  };
  QString scope;
  QStringList shown;
  void logEvent(const AnalyticsEvent&) override {}
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString& s) override {
    scope = s;
    return std::make_shared<Observer>(&shown);
  }
};

// Of the three names only /printers slides. Passing /detail as the initial name gives a flow that
// starts two pages deep.
NestedNavigatorPage::Options demoTable(QString initial = u"/"_s) {
  NestedNavigatorPage::Options options;
  for (const QString& name : {u"/"_s, u"/detail"_s, u"/printers"_s})
    options.routes.insert(name, [name](const RouteSettings&) { return new DemoPage(name); });
  options.slideNames = {u"/printers"_s};
  options.initialName = std::move(initial);
  return options;
}

// Looks at direct children only, since the app bar and button inside a page would otherwise be
// listed too. Children without a name are skipped.
QStringList stackOf(const NestedNavigatorPage& page) {
  QStringList names;
  for (QWidget* w : page.navigator()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->objectName().isEmpty()) names << w->objectName();
  return names;
}

class NestedNavigatorPageTest : public testing::Test {
 public:
  // The outer navigator starts with /home, so a flow opened by a test is its second route and
  // going back has somewhere to lead.
  NestedNavigatorPageTest() {
    window.resize(390, 844);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(outer);
    outer->open(std::make_unique<Route>(RouteSettings{u"/home"_s},
                                        [] { return new DemoPage(u"/home"_s); }));
  }
  NestedNavigatorPage* open(NestedNavigatorPage::Options options) {
    NestedNavigatorPage* page = nullptr;
    // The builder fills page and moves options through references to this function's locals, so it
    // has to run before open() returns.
    outer->open(std::make_unique<Route>(RouteSettings{u"/settings"_s}, [&] {
      return page = new NestedNavigatorPage(std::move(options));
    }));
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Only an active window has a focus widget, and press() and the focus checks need one.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    return page;
  }
  QWidget* topPage(NestedNavigatorPage* page) { return page->navigator()->top()->widget(); }
  // A key as it arrives: at the focused control of the innermost page.
  void press(Qt::Key key) {
    // Qt hands a key that a widget ignores on to its parent, so starting at the focused control
    // lets the inner navigator meet it before the outer one.
    QWidget* target = QApplication::focusWidget();
    // A failed ASSERT leaves only this helper; the calling test goes on and reports its own
    // checks.
    ASSERT_TRUE(target);
    QTest::keyClick(target, key);
    QApplication::processEvents();
  }
  void focusIn(QWidget* page) {
    auto* next = page->findChild<QPushButton*>(page->objectName() + u"/next"_s);
    ASSERT_TRUE(next);
    next->setFocus(Qt::TabFocusReason);
  }

  zelmora_test::ScopedDesignScale scale;
  QWidget window;
  // Not deleted by hand: the layout makes it a child of the window, which destroys it.
  Navigator* outer = new Navigator;
};

TEST_F(NestedNavigatorPageTest, TheFirstPagesBlankAndSlidingRoutes) {
  ShownScreens analytics;
  auto options = demoTable(u"/detail"_s);
  options.analyticsScope = u"settings"_s;
  // The analytics object lives on the test's stack, so the shared pointer gets a deleter that does
  // nothing.
  options.analytics = std::shared_ptr<AnalyticsService>(&analytics, [](AnalyticsService*) {});
  NestedNavigatorPage* deep = open(std::move(options));
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->navigator()->depth(), 2) << "the menu lies under a deep first page";
  EXPECT_EQ(deep->navigator()->top()->settings().name, u"/detail"_s);
  EXPECT_TRUE(deep->navigator()->contains(u"/"_s));
  EXPECT_EQ(analytics.scope, u"settings"_s);
  // Both pages are reported, the one underneath first, although only /detail is on top.
  EXPECT_EQ(analytics.shown, (QStringList{u"/"_s, u"/detail"_s}));

  // Names and arguments are kept: pop until a name works inside.
  deep->navigator()->open(deep->routeFor({u"/printers"_s, 7}));
  // any_cast throws if the argument was lost or changed its type on the way.
  EXPECT_EQ(std::any_cast<int>(deep->navigator()->top()->settings().arguments), 7);
  // Three pages are open here, and both /printers and /detail have to go to reach "/".
  deep->navigator()->popUntil(u"/"_s);
  EXPECT_EQ(deep->navigator()->depth(), 1);
  // Coming back to a page reports it again, not just opening it.
  EXPECT_EQ(analytics.shown.back(), u"/"_s);

  // /nowhere is not in the table, yet it still gets a route that keeps its name; it simply does
  // not slide.
  const struct {
    QString name;
    bool slide;
  } routes[] = {{u"/printers"_s, true}, {u"/detail"_s, false}, {u"/nowhere"_s, false}};
  for (const auto& r : routes) {
    auto route = deep->routeFor({r.name});
    EXPECT_EQ(dynamic_cast<SlideTransitionRoute*>(route.get()) != nullptr, r.slide)
        << r.name.toStdString();
    EXPECT_EQ(route->settings().name, r.name);
  }

  deep->navigator()->open(deep->routeFor({u"/nowhere"_s}));
  QWidget* blank = topPage(deep);
  EXPECT_EQ(blank->objectName(), u"nestedBlankPage"_s);
  EXPECT_EQ(blank->palette().color(QPalette::Window), QColor(Qt::white));
  // Without this flag Qt would not paint the white of the palette, and whatever lies behind could
  // show.
  EXPECT_TRUE(blank->autoFillBackground());
  EXPECT_TRUE(blank->findChildren<QWidget*>().isEmpty());

  // With "/" as the initial name there is one page, not a second copy on top of the menu.
  NestedNavigatorPage menu(demoTable());
  EXPECT_EQ(menu.navigator()->depth(), 1);
  EXPECT_EQ(stackOf(menu), QStringList{u"/"_s});
}

// Each way goes through the same steps: the inner depth falls from 2 to 1 while the outer stays at
// 2, then the outer falls to 1. Every round ends on /home, which is where the next one starts.
TEST_F(NestedNavigatorPageTest, BackPopsTheInnermostThenTheEnclosingRoute) {
  // The system back, Escape and the app bar's back each: inside first, then out.
  const struct {
    const char* how;
    std::function<void(NestedNavigatorPageTest&, NestedNavigatorPage*)> back;
  } ways[] = {
      {"system back",
       [](NestedNavigatorPageTest& t, NestedNavigatorPage*) { t.press(Qt::Key_Back); }},
      {"escape", [](NestedNavigatorPageTest& t, NestedNavigatorPage*) { t.press(Qt::Key_Escape); }},
      {"app bar",
       [](NestedNavigatorPageTest& t, NestedNavigatorPage* page) {
         // Searched in the top page only, because the page below has an app bar of its own.
         auto* bar = t.topPage(page)->findChild<MainAppBar*>();
         QTest::mouseClick(bar->backButton(), Qt::LeftButton);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    NestedNavigatorPage* page = open(demoTable(u"/detail"_s));
    ASSERT_EQ(outer->depth(), 2);
    focusIn(topPage(page));
    way.back(*this, page);
    EXPECT_EQ(page->navigator()->depth(), 1);
    EXPECT_EQ(outer->depth(), 2);
    // The focused button went away with the popped page, so the next key needs a new target.
    focusIn(topPage(page));
    // This takes the whole flow off the outer navigator, so page must not be used afterwards.
    way.back(*this, page);
    EXPECT_EQ(outer->depth(), 1) << "the first page leaves the enclosing route";
    EXPECT_EQ(outer->top()->settings().name, u"/home"_s);
    // The root page alone: back goes nowhere.
    focusIn(outer->top()->widget());
    press(Qt::Key_Escape);
    EXPECT_EQ(outer->depth(), 1);
  }
}

TEST_F(NestedNavigatorPageTest, ARefusingFirstPageAndSheetsOnTop) {
  auto options = demoTable();
  GuardedPage* guarded = nullptr;
  // Replaces the plain first page of demoTable(); guarded is set when the navigator builds it,
  // which the check below confirms.
  options.routes.insert(u"/"_s,
                        [&guarded](const RouteSettings&) { return guarded = new GuardedPage; });
  NestedNavigatorPage* page = open(std::move(options));
  ASSERT_TRUE(guarded);
  focusIn(guarded);
  press(Qt::Key_Back);
  press(Qt::Key_Escape);
  // One question for each of the two keys.
  EXPECT_EQ(guarded->asked, 2);
  EXPECT_EQ(outer->depth(), 2) << "the page asked first and kept the route";

  // A sheet on top closes first; one opened as not dismissible refuses.
  for (const bool dismissible : {true, false}) {
    SCOPED_TRACE(dismissible);
    SheetOptions sheet;
    sheet.isDismissible = dismissible;
    auto* content = new QPushButton(u"Keep"_s);
    page->navigator()->open(BaseBottomSheet::route(content, std::move(sheet)));
    ASSERT_EQ(page->navigator()->depth(), 2);
    content->setFocus(Qt::TabFocusReason);
    // A dismissible sheet is gone after the first key, so the loop stops there. The other one has
    // to withstand both keys and keep the depth at 2.
    for (const Qt::Key key : {Qt::Key_Back, Qt::Key_Escape}) {
      if (page->navigator()->depth() == 1) content = nullptr;
      if (!content) break;
      press(key);
      if (dismissible) break;
      EXPECT_EQ(page->navigator()->depth(), 2) << "refused: " << key;
    }
    EXPECT_EQ(page->navigator()->depth(), dismissible ? 1 : 2);
    EXPECT_EQ(outer->depth(), 2) << "the page under the sheet stays";
    // A direct pop() is not subject to the refusal that back meets.
    if (!dismissible) page->navigator()->pop();
    // Still the two questions from before the sheets were opened.
    EXPECT_EQ(guarded->asked, 2) << "the sheet's back never reached the page";
  }
}

// The pages underneath have a Next button too, and the focus could land there if the flow did not
// hold it. It is checked after each key, so one step outside is noticed even if a later key would
// lead back in.
TEST_F(NestedNavigatorPageTest, TabAndArrowsKeepTheFocusInside) {
  NestedNavigatorPage* page = open(demoTable(u"/detail"_s));
  QWidget* top = topPage(page);
  focusIn(top);
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down,
                            Qt::Key_Up, Qt::Key_Backtab, Qt::Key_Right, Qt::Key_Left}) {
    press(key);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << key;
    EXPECT_TRUE(top->isAncestorOf(focus))
        << key << " left the page for " << focus->objectName().toStdString();
  }
}

}  // namespace
}  // namespace zelmora
