/*
 * Puts the three app bars on pages of a navigator nested in another, clicks their back button and
 * compares the depth of both navigators afterwards. The fixture opens the pages, makeBar builds a
 * bar of the wanted kind and tapBack clicks it; the page given as parent decides which navigator
 * the bar acts on. The last test works outside a navigator and checks heights, the place of the
 * title and the shortening of long titles.
 */
#include "app/presentation/kit/app_bars.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora {
namespace {

// A root navigator with "home" and a "printers" page that holds a nested navigator; the nested
// one starts with "list" and the test decides whether "detail" lies on it.
class AppBarsTest : public testing::Test {
 protected:
  AppBarsTest() {
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("home")},
                                       [this] { return home = new QWidget; }));
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("printers")}, [this] {
      auto* page = new QWidget;
      inner = new Navigator(page);
      inner->resize(800, 600);
      return page;
    }));
    // inner is assigned by the "printers" builder above, so this call needs the root to have run
    // that builder before its open() returned.
    inner->open(std::make_unique<Route>(RouteSettings{QStringLiteral("list")},
                                        [this] { return list = new QWidget; }));
    root->show();
  }
  // inner sits on a page held by the root, so deleting the root is enough. The scale member is
  // destroyed only after this body, so it outlives the widgets.
  ~AppBarsTest() override { delete root; }

  // Every call overwrites detail with a new page; a pointer kept from an earlier call is stale
  // once its route is popped.
  void openDetail() {
    inner->open(std::make_unique<Route>(RouteSettings{QStringLiteral("detail")},
                                        [this] { return detail = new QWidget; }));
  }
  // The click has to reach the widget that handles the tap: an InkwellWidget inside "appBarBack"
  // if there is one, else that child itself. A failed ASSERT_NE returns from this helper only, and
  // the calling test goes on.
  static void tapBack(QWidget* bar) {
    auto* inkwell = bar->findChild<QWidget*>(QStringLiteral("appBarBack"));
    ASSERT_NE(inkwell, nullptr);
    if (auto* inner = inkwell->findChild<InkwellWidget*>()) inkwell = inner;
    QTest::mouseClick(inkwell, Qt::LeftButton);
  }

  zelmora_test::ScopedDesignScale scale;
  Navigator* root;
  Navigator* inner = nullptr;
  QWidget* home = nullptr;
  QWidget* list = nullptr;
  QWidget* detail = nullptr;
};

enum class Bar { main, tablet, simple };

// The bar is a child of parent and is deleted with that page. An empty onBack leaves the bar to
// its own navigation.
QWidget* makeBar(Bar bar, std::function<void()> onBack, QWidget* parent) {
  const QString title = QStringLiteral("Printers");
  switch (bar) {
    case Bar::main:
      return new MainAppBar(title, {.onBack = std::move(onBack)}, parent);
    case Bar::tablet:
      return new TabletAppBar(title, {.onBack = std::move(onBack)}, parent);
    case Bar::simple:
      return new SimpleAppBarWidget(title, {.onBack = std::move(onBack)}, parent);
  }
  return nullptr;
}

TEST_F(AppBarsTest, BackGoesWithinTheNestedNavigatorFirst) {
  struct Case {
    const char* name;
    Bar bar;
    bool onDetail;  // the bar's page is the nested navigator's second page
    int innerDepth;
    int rootDepth;
  } cases[] = {
      {"tablet, second page", Bar::tablet, true, 1, 2},
      {"main, second page", Bar::main, true, 1, 2},
      {"main, first page stays", Bar::main, false, 1, 2},
      {"simple, second page", Bar::simple, true, 1, 2},
      // Last: it closes the page that holds the nested navigator.
      {"tablet, first page leaves through the root", Bar::tablet, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rounds share one pair of navigators. A round on detail takes inner from depth 1 to 2 and
    // the tap brings it back to 1, so the next round starts from the same state.
    if (c.onDetail) openDetail();
    QWidget* page = c.onDetail ? detail : list;
    QWidget* bar = makeBar(c.bar, {}, page);
    bar->show();
    tapBack(bar);
    EXPECT_EQ(inner->depth(), c.innerDepth);
    EXPECT_EQ(root->depth(), c.rootDepth);
    // A bar whose page stayed open goes now; the others went with their page.
    if (!c.onDetail && root->depth() == 2) delete bar;
  }
}

TEST_F(AppBarsTest, AGivenBackActionReplacesNavigation) {
  for (Bar kind : {Bar::main, Bar::tablet, Bar::simple}) {
    SCOPED_TRACE(int(kind));
    openDetail();
    int backs = 0;
    QWidget* bar = makeBar(
        kind, [&] { ++backs; }, detail);
    bar->show();
    tapBack(bar);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(inner->depth(), 2);
    // Closes detail together with the bar on it. Without this the next round would start at depth
    // 2, open a third page and fail the check above.
    inner->pop();
  }
}

TEST_F(AppBarsTest, SizesTitlesAndLeadingSlot) {
  // Declared before main so that it is destroyed after it; a parent destroyed first would try to
  // delete the bar, which lives on the stack.
  QWidget page;
  auto* bottom = new QWidget;
  bottom->setFixedHeight(40);
  MainAppBar main(QStringLiteral("Orders"), {.bottom = bottom}, &page);
  EXPECT_EQ(main.sizeHint().height(), 56) << "with a bottom widget too";
  EXPECT_EQ(TabletAppBar(QStringLiteral("Shift")).sizeHint().height(), 100);
  EXPECT_EQ(TabletAppBar(QStringLiteral("Stock"), {.compact = true}).sizeHint().height(), 72);

  // Show back off, a leading widget: leading, 12 then 4 of space, the title; no back button.
  auto* leading = new QWidget;
  leading->setFixedSize(40, 40);
  TabletAppBar inventory(QStringLiteral("Stock"),
                         {.compact = true, .leading = leading, .showBack = false});
  inventory.resize(1000, 72);
  inventory.show();
  // The title stays at x 0 until the layout has run, so positions are read only after this wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return inventory.titleLabel()->x() > 0; }, 2000));
  EXPECT_EQ(inventory.backButton(), nullptr);
  // x() is relative to the parent widget, so this difference is the gap only while both widgets
  // share a parent: 12 + 4 = 16.
  EXPECT_EQ(inventory.titleLabel()->x() - (leading->x() + leading->width()), 16);

  // A long title is one line ending in an ellipsis in every bar.
  const QString longTitle = QString(QStringLiteral("Kitchen printer settings ")).repeated(20);
  // The title is 25 characters repeated 20 times, 500 in all, far too long for the 600 pixels each
  // bar gets below.
  MainAppBar a(longTitle);
  TabletAppBar b(longTitle);
  SimpleAppBarWidget c(longTitle);
  for (QWidget* bar : std::initializer_list<QWidget*>{&a, &b, &c}) {
    bar->resize(600, bar->sizeHint().height());
    bar->show();
    auto* title = bar->findChild<ElidedLabel*>(QStringLiteral("appBarTitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->width() > 0; }, 2000));
    // text() holds the shortened line that is shown, while fullText() must still return the title
    // as it was given.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << bar->objectName().toStdString();
    EXPECT_FALSE(title->text().contains(u'\n'));
    EXPECT_EQ(title->fullText(), longTitle);
  }
}

}  // namespace
}  // namespace zelmora
