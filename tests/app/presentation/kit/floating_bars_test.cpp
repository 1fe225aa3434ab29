// The phone app-bar buttons and what floats over a list: the looks of the icon buttons, the
// floating bar's entrance on virtual time and the list end it keeps clear, the round add button,
// keyboard use with the focus frame, and the contrast of every text on its face.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using Look = AppBarIconButton::Look;

// Gives the tests a phone-sized window that owns the pieces put in it. The window is declared last
// and so destroyed first, which means its children go while the scale and the throttle clock are
// still in place.
class FloatingPieces : public testing::Test {
 protected:
  FloatingPieces() {
    installFocusFrame(*qApp);
    window.resize(390, 844);
  }
  // Waits until the window is active, since keyboard focus reaches its children only then. Tests
  // call it after the pieces are in place.
  void showWindow() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // A list of 80 rows filling the window, longer than it.
  QListWidget* fillWithList() {
    auto* column = new QVBoxLayout(&window);
    // Without margins the list reaches the window's edges, so the positions of the floating pieces
    // and of the list's end can be compared directly.
    column->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget;
    list->setObjectName(u"rows"_s);
    // Scrolling by pixel lets the last row stop right at the viewport's end, where scrolling by
    // item moves in whole rows.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < 80; ++i) list->addItem(u"Row %1"_s.arg(i));
    column->addWidget(list);
    return list;
  }
  // The last row, scrolled to the end, in window coordinates.
  static QRect lastRowAtTheEnd(QListWidget* list) {
    // The row's rectangle depends on the scroll position and on any pending relayout, so both are
    // settled before it is read. It comes in viewport coordinates and is mapped to the window,
    // where it can be compared with the floating pieces.
    list->scrollToBottom();
    QCoreApplication::processEvents();
    const QRect row = list->visualItemRect(list->item(list->count() - 1));
    return QRect(list->viewport()->mapTo(list->window(), row.topLeft()), row.size());
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  QWidget window;
};

// Each case pairs a set of parameters with the look it must give. The buttons are built in the
// order of the cases, so one index serves both, and the checks at the end rely on that order for
// buttons 2, 4 and 5.
TEST_F(FloatingPieces, AppBarButtonsDrawTheirLookFromItsParameters) {
  struct Case {
    const char* name;
    AppBarIconButton::Params params;
    bool onSquare;
    QColor face;
    QColor tint;     // invalid: the icon's own colours
    int badgeShown;  // 0: no badge
  };
  const QColor orange = color(AppColors::primary), white = color(AppColors::surface);
  const QColor highlight(kAppBarHighlight), pill(kAppBarPill), none(Qt::transparent);
  // The first case is highlighted and has a count of 4, yet expects a white icon and no badge: the
  // filled square overrides both. The menu layout case drops its count of 2 in the same way.
  const Case cases[] = {
      {"classic filled keeps no badge",
       {.look = Look::classic,
        .icon = u"assets/icons/ic_drawable.svg"_s,
        .filled = true,
        .highlighted = true,
        .badge = 4},
       true,
       orange,
       white,
       0},
      {"classic plain at rest",
       {.look = Look::classic, .icon = u"assets/icons/www.svg"_s},
       false,
       none,
       QColor(),
       0},
      {"classic plain highlighted with a count",
       {.look = Look::classic, .icon = u"assets/icons/www.svg"_s, .highlighted = true, .badge = 3},
       false,
       none,
       highlight,
       3},
      {"menu layout is always the square",
       {.look = Look::menuLayout, .icon = u"assets/icons/ic_drawable.svg"_s, .badge = 2},
       true,
       orange,
       white,
       0},
      {"bottom bar on its pill",
       {.look = Look::bottomBar,
        .icon = u"assets/icons/ic_computer.svg"_s,
        .label = u"POS Orders"_s},
       false,
       pill,
       QColor(),
       0},
      {"bottom bar highlighted with a count",
       {.look = Look::bottomBar,
        .icon = u"assets/icons/www.svg"_s,
        .highlighted = true,
        .badge = 12,
        .label = u"Online Orders"_s},
       false,
       pill,
       highlight,
       12},
  };
  auto* row = new QHBoxLayout(&window);
  std::vector<AppBarIconButton*> buttons;
  for (const Case& c : cases) {
    buttons.push_back(new AppBarIconButton(c.params));
    // Equal stretch shares the width out evenly, which the width check on the two bottom-bar
    // buttons further down depends on.
    row->addWidget(buttons.back(), 1);
  }
  showWindow();
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Case& c = cases[i];
    AppBarIconButton* b = buttons[i];
    EXPECT_EQ(b->onSquare(), c.onSquare);
    EXPECT_EQ(b->faceColor(), c.face);
    // An invalid colour compares equal only to another invalid one, so this also proves that an
    // untinted icon has no tint at all, not even black.
    EXPECT_EQ(b->iconTint(), c.tint);
    EXPECT_EQ(b->badge()->isVisible(), c.badgeShown > 0);
    if (c.badgeShown > 0) {
      EXPECT_EQ(b->badge()->text(), QString::number(c.badgeShown));
      // Above the face's top centre, inside the button.
      EXPECT_GE(b->badge()->y(), 0);
      EXPECT_LE(b->badge()->geometry().bottom(), b->height() / 2);
      EXPECT_GE(b->badge()->width(), b->badge()->height()) << "at least square";
    }
    // Only the bottom-bar look creates a label; for the other looks the pointer itself must be
    // null.
    if (c.params.look == Look::bottomBar) {
      ASSERT_NE(b->label(), nullptr);
      EXPECT_EQ(b->label()->fullText(), c.params.label);
    } else {
      EXPECT_EQ(b->label(), nullptr);
    }
  }
  {
    // The picture is taken before the badge and the highlight are changed below, so it shows the
    // buttons as the table describes them.
    const QString shots = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(zelmora_test::writePng(window.grab().toImage(), shots + u"/app_bar_buttons.png"_s));
  }
  // Bottom-bar buttons share the bar's width equally whatever their labels.
  EXPECT_NEAR(buttons[4]->width(), buttons[5]->width(), 1);
  // The count follows; 0 takes the badge away.
  buttons[2]->setBadge(0);
  EXPECT_FALSE(buttons[2]->badge()->isVisible());
  buttons[2]->setHighlighted(false);
  EXPECT_FALSE(buttons[2]->iconTint().isValid());
}

// The separator stands between the second and the third button, so the Tab walk shows that it is
// skipped, while the list of taps records which button each press reached.
TEST_F(FloatingPieces, AppBarButtonsAndSeparatorsAreWalkedByTabAndPressedByReturn) {
  std::vector<QString> taps;
  auto* row = new QHBoxLayout(&window);
  auto button = [&](Look look, const QString& name, bool filled = false) {
    // The name is captured by copy because the argument it refers to is gone by the time a tap
    // runs. The list of taps is shared by reference.
    auto* b = new AppBarIconButton({.look = look,
                                    .icon = u"assets/icons/www.svg"_s,
                                    .onTap = [&taps, name] { taps.push_back(name); },
                                    .filled = filled,
                                    .label = name});
    row->addWidget(b);
    return b;
  };
  auto* menu = button(Look::classic, u"menu"_s, true);
  auto* orders = button(Look::classic, u"orders"_s);
  auto* separator = new SkeletonWidget;
  row->addWidget(separator);
  auto* tables = button(Look::bottomBar, u"tables"_s);
  showWindow();

  EXPECT_EQ(separator->focusPolicy(), Qt::NoFocus);
  EXPECT_LT(separator->width(), 24) << "a thin line with its margins";
  // Focus belongs to the button's tap area and not to the button itself, so the checks below
  // compare against tapArea().
  menu->tapArea()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->tapArea()->hasFocus(); }, 1000));
  // Each Tab goes to whichever widget has the focus at that moment. The frame must then be a child
  // of the newly focused tap area, which shows that it moved along with the focus.
  for (AppBarIconButton* next : {orders, tables}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), next->tapArea());
    ASSERT_NE(currentFocusFrame(), nullptr);
    EXPECT_EQ(currentFocusFrame()->parentWidget(), next->tapArea());
    EXPECT_TRUE(currentFocusFrame()->isVisible());
  }
  // Return presses the tables button, where the loop left the focus. Space and the mouse click are
  // then sent straight to the orders and menu tap areas, so the taps arrive as tables, orders,
  // menu.
  QTest::keyClick(tables->tapArea(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QTest::keyClick(orders->tapArea(), Qt::Key_Space);
  QTest::mouseClick(menu->tapArea(), Qt::LeftButton);
  EXPECT_EQ(taps, (std::vector<QString>{u"tables"_s, u"orders"_s, u"menu"_s}));
}

// Takes one bar through hidden, entering, in place, resized and hidden again. The test advances
// the clock itself, so the entrance can be stopped halfway without waiting in real time.
TEST_F(FloatingPieces, TheBarEntersByFadeAndSlideOnVirtualTimeAndKeepsTheListEndClear) {
  QListWidget* list = fillWithList();
  auto clock = std::make_shared<zelmora_test::ManualTimerScheduler>();
  auto* content = new FloatingBarButton(u"assets/icons/bag.svg"_s, [] {});
  content->setAmount(u"$12.00"_s);
  auto* bar = new FloatingBarFrame(content, &window, list, clock);
  showWindow();
  // The viewport's lower edge in window coordinates while no bar is shown, kept as the base for
  // the comparison once the bar has taken its gap.
  const int listBottom =
      list->viewport()->mapTo(&window, QPoint(0, 0)).y() + list->viewport()->height();
  const QRect before = lastRowAtTheEnd(list);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->listGap(), 0);

  bar->setShown(true);
  // The shadow takes the top kShadow pixels of the bar's height and the face takes the rest. Only
  // the face counts for the list's gap.
  const int face = bar->height() - FloatingBarFrame::kShadow;
  const int placeY = window.height() - bar->height();
  EXPECT_EQ(bar->width(), window.width());
  // Opacity runs 0 to 1 over 300 ms while the bar rises from half its face below its place.
  struct Step {
    std::chrono::milliseconds by;
    double opacity;
  };
  // The steps add up to 0, 150 and 300 ms. Halfway, the opacity is about 0.5 and the offset about
  // a quarter of the face: for a face of 60 pixels, (1 - 0.5) * 60 / 2 = 15. The offset is worked
  // out from the measured opacity, so the two are checked to move together.
  for (const Step& s : {Step{0ms, 0}, Step{150ms, 0.5}, Step{150ms, 1}}) {
    clock->advance(s.by);
    SCOPED_TRACE(s.opacity);
    EXPECT_NEAR(bar->opacity(), s.opacity, 0.06);
    EXPECT_NEAR(bar->slideOffset(), (1 - bar->opacity()) * face / 2, 1);
    EXPECT_EQ(bar->y(), placeY + bar->slideOffset());
  }
  EXPECT_EQ(bar->slideOffset(), 0);
  {
    const QString shots = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(zelmora_test::writePng(window.grab().toImage(), shots + u"/floating_bar.png"_s));
  }
  EXPECT_EQ(bar->graphicsEffect(), nullptr) << "in place it is drawn without the fade";
  EXPECT_TRUE(bar->isVisible());

  // The list's viewport ends at the bar's face, so its last row scrolls clear of it.
  EXPECT_EQ(bar->listGap(), face);
  const QRect after = lastRowAtTheEnd(list);
  // This sum is the face's top edge in the window. The row may reach under the shadow but not
  // under the face.
  EXPECT_LE(after.bottom(), placeY + FloatingBarFrame::kShadow);
  EXPECT_LT(after.top(), before.top());
  EXPECT_EQ(list->viewport()->mapTo(&window, QPoint(0, 0)).y() + list->viewport()->height(),
            listBottom - face);

  // A resize keeps it at the bottom edge at full width.
  window.resize(360, 640);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->geometry(), QRect(0, 640 - bar->height(), 360, bar->height()));

  // It leaves at once and gives the list its end back.
  bar->setShown(false);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->listGap(), 0);
  QCoreApplication::processEvents();
  // With the gap gone, the viewport is the list's full height less the frame at its top and
  // bottom.
  EXPECT_EQ(list->viewport()->height(), list->height() - 2 * list->frameWidth());
}

// Covers the two callbacks, the first for a tap and the second for a hold, and the mouse and
// keyboard ways to reach each of them.
TEST_F(FloatingPieces, TheBarButtonTapsHoldsAndTakesTheMenuKey) {
  int taps = 0, holds = 0;
  auto* column = new QVBoxLayout(&window);
  auto* button = new FloatingBarButton(
      u"assets/icons/bag.svg"_s, [&] { ++taps; }, [&] { ++holds; });
  button->setTitle(u"Ordered"_s);
  button->setSubtitle(u"2 items"_s);
  // A long amount beside a title and a subtitle makes the row compete for width, which gives the
  // check below its point at 360 pixels.
  button->setAmount(u"$1,234,567.89"_s);
  button->setBadgeCount(2);
  column->addWidget(button);
  column->addStretch(1);
  window.resize(360, 640);
  showWindow();

  // The amount is shown whole, never cut, at the phone's narrowest width.
  EXPECT_GE(button->amountLabel()->width(),
            button->amountLabel()->fontMetrics().horizontalAdvance(button->amountText()));
  EXPECT_TRUE(button->badge()->isVisible());
  EXPECT_EQ(button->badge()->text(), u"2"_s);
  button->setBadgeCount(0);
  EXPECT_FALSE(button->badge()->isVisible());

  QTest::mouseClick(button->tapArea(), Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  // The button is kept down until the hold fires, for at most three seconds of real time. The
  // release that follows must leave the tap count at 1.
  QTest::mousePress(button->tapArea(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds == 1; }, 3000));
  QTest::mouseRelease(button->tapArea(), Qt::LeftButton);
  EXPECT_EQ(taps, 1) << "a held press is no tap";

  button->tapArea()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->tapArea()->hasFocus(); }, 1000));
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), button->tapArea());
  // Return adds a tap, while the Menu key and Shift+F10 each add a hold. The counts go from 1 to 2
  // taps and from 1 to 3 holds.
  QTest::keyClick(button->tapArea(), Qt::Key_Return);
  QTest::keyClick(button->tapArea(), Qt::Key_Menu);
  QTest::keyClick(button->tapArea(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(holds, 3);
}

// Checks the corner position at two window sizes, the gap that follows the button's visibility,
// and the ways to press it.
TEST_F(FloatingPieces, TheAddButtonSitsAtTheBottomEndKeepsTheLastRowClearAndIsATabStop) {
  QListWidget* list = fillWithList();
  auto* add = new FloatingAddButton(&window, list);
  int pressed = 0;
  QObject::connect(add, &QAbstractButton::clicked, &window, [&] { ++pressed; });
  showWindow();

  const int margin = int(FloatingAddButton::kMargin);
  // A QRect's bottom right is the last pixel inside it, hence the extra 1. With a margin of 16 in
  // a window 390 wide, that column is 390 - 16 - 1 = 373.
  EXPECT_EQ(add->geometry().bottomRight(),
            QPoint(window.width() - margin - 1, window.height() - margin - 1));
  EXPECT_GE(add->width(), Theme::kMinTouchTarget);
  EXPECT_GT(add->listGap(), 0);
  EXPECT_LT(lastRowAtTheEnd(list).bottom(), add->y());

  window.resize(360, 640);
  QCoreApplication::processEvents();
  EXPECT_EQ(add->geometry().bottomRight(), QPoint(360 - margin - 1, 640 - margin - 1));
  EXPECT_LT(lastRowAtTheEnd(list).bottom(), add->y());

  // The gap belongs to the visible button: hiding it hands the list its end back, and showing it
  // claims the space again.
  add->hide();
  EXPECT_EQ(add->listGap(), 0);
  add->show();
  EXPECT_GT(add->listGap(), 0);

  // Starting from the list proves that Tab leads to the button although no layout holds it.
  list->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 1000));
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), add);
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), add);
  // Return, Space and a click must each press it once, which makes 3.
  QTest::keyClick(add, Qt::Key_Return);
  QTest::keyClick(add, Qt::Key_Space);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(pressed, 3);
}

TEST(FloatingPiecesContrast, EveryTextAndIconReadsOnItsFace) {
  struct Pair {
    const char* name;
    QRgb ink, face;
    double least;
  };
  // Texts and icons have to reach a ratio of 4.5, while the separator and the badge's border only
  // need 3. A new colour pair belongs here with the limit for its use.
  const Pair pairs[] = {
      {"bar texts on the deepened orange", AppColors::surface, AppColors::primary, 4.5},
      {"badge count on its face", AppColors::surface, kCountBadgeFace, 4.5},
      {"highlighted icon on white", kAppBarHighlight, AppColors::surface, 4.5},
      {"highlighted icon on the pill", kAppBarHighlight, kAppBarPill, 4.5},
      {"bottom-bar label on white", AppColors::text, AppColors::surface, 4.5},
      {"bag on its white square", AppColors::primary, AppColors::surface, 4.5},
      {"separator on white", AppColors::outline, AppColors::surface, 3},
      {"badge border against the orange", AppColors::surface, AppColors::primary, 3},
  };
  for (const Pair& p : pairs) EXPECT_GE(contrastRatio(p.ink, p.face), p.least) << p.name;
  // The literal is an orange on which the surface colour stays below 4.5. The first pair shows
  // that AppColors::primary reaches it.
  EXPECT_LT(contrastRatio(AppColors::surface, 0xFFFB7331), 4.5) << "why the orange is deepened";
}

}  // namespace
}  // namespace zelmora
