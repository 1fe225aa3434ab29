/*
 * Checks sheets and popups as they open over a page, take input and hand a value back to the code
 * that opened them. Most tests run on a root navigator whose page holds a nested one: the frame is
 * opened through show(), closed by a gesture, a button or pop(), and the awaited result is then
 * compared. Results and slides need the event loop, so the tests wait for a result to be done or a
 * box to come to rest before they go on. The last test opens sheets by route on a window of phone
 * size and checks their height bounds.
 */
#include "app/presentation/kit/modal_frames.h"

#include <gtest/gtest.h>

#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// A root navigator over the whole design-size window whose "orders" page holds a nested
// navigator with one page, as the printer settings and order screens do.
class ModalFramesTest : public testing::Test {
 protected:
  // The order matters: opening "orders" runs the builder that makes inner, and only then can a
  // page be opened on inner. That second open() sets innerPage, the context from which the tests
  // open their frames.
  ModalFramesTest() {
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("orders")}, [this] {
      auto* page = new QWidget;
      inner = new Navigator(page);
      inner->resize(600, 600);
      return page;
    }));
    inner->open(std::make_unique<Route>(RouteSettings{QStringLiteral("list")},
                                        [this] { return innerPage = new QWidget; }));
    root->show();
  }
  // The body of the destructor runs before the members are destroyed, so the pages go while the
  // scale and the throttle clock still exist.
  ~ModalFramesTest() override { delete root; }

  // Gives null when the navigator is empty or its top page is of another type, so a test can
  // assert on the pointer before using it.
  template <typename Frame>
  Frame* topFrame(Navigator* navigator) {
    return navigator->top() ? dynamic_cast<Frame*>(navigator->top()->widget()) : nullptr;
  }

  // The close button is a widget around an InkwellWidget. The click has to go to the inner one,
  // which is the part that reacts.
  static void clickInkwell(QWidget* around) {
    auto* inkwell = around->findChild<InkwellWidget*>();
    ASSERT_NE(inkwell, nullptr);
    QTest::mouseClick(inkwell, Qt::LeftButton);
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  Navigator* root;
  Navigator* inner = nullptr;
  QWidget* innerPage = nullptr;
};

// A popup's focus starts on its first safe control (not on a destructive one), Tab and Backtab
// go round inside it, a click on a key leaves the focus where it was, and closing it gives the
// focus back to the control that opened it.
TEST_F(ModalFramesTest, FocusStartsSafeStaysInsideAndComesBack) {
  // The opener gets the focus before the popup is shown, so that there is a place for the focus to
  // return to.
  auto* opener = new QPushButton(QStringLiteral("open"), innerPage);
  opener->setObjectName(QStringLiteral("opener"));
  opener->show();
  opener->setFocus(Qt::TabFocusReason);
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  ButtonOptions destructive;
  // The background colour is the one thing that marks this button as destructive. It also comes
  // first in the row, so a popup that simply took the first control would fail here.
  destructive.background = color(AppColors::destructive);
  auto* end = new ButtonContainer(
      QStringLiteral("End shift"), [] {}, destructive);
  end->setObjectName(QStringLiteral("end"));
  bool breakTaken = false;
  auto* pause = new ButtonContainer(QStringLiteral("Break"), [&] { breakTaken = true; });
  pause->setObjectName(QStringLiteral("break"));
  auto* key = new InkwellWidget(new QLabel(QStringLiteral("1")), [] {});
  key->setObjectName(QStringLiteral("key"));
  row->addWidget(end);
  row->addWidget(pause);
  row->addWidget(key);
  auto shown = zelmora_test::start(BasePopup::show<bool>(innerPage, content, PopupOptions()));
  // The first focus is set by a queued call. This delivers it now, without running the rest of the
  // event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  auto focusName = [this] {
    // Asks the window for its focus widget and not the application, so the test also works when
    // the window is not the active one.
    QWidget* w = root->window()->focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
  };
  EXPECT_EQ(focusName(), QStringLiteral("break"));
  QTest::keyClick(root->window()->focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(breakTaken) << "Return takes the safe choice";
  QTest::mouseClick(key, Qt::LeftButton);
  EXPECT_EQ(focusName(), QStringLiteral("break")) << "a click on a key takes no focus";

  QStringList walk;
  // Six steps are more than the three controls of the row, so the walk has to pass the end and
  // start again from the front.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(root->window()->focusWidget(), Qt::Key_Tab);
    walk << focusName();
  }
  for (const QString& name : walk) {
    // The walk kept names only, so each one is looked up in the whole window. A stop on the opener
    // would be found there and then fail the check below.
    QWidget* w = root->window()->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    EXPECT_TRUE(root->top()->widget()->isAncestorOf(w)) << name.toStdString() << " is outside";
  }
  QTest::keyClick(root->window()->focusWidget(), Qt::Key_Backtab);
  EXPECT_TRUE(root->top()->widget()->isAncestorOf(root->window()->focusWidget()));

  ASSERT_TRUE(root->pop());
  // The focus must be back on the opener right after pop(), before the awaited result is checked.
  EXPECT_EQ(focusName(), QStringLiteral("opener"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// Three sheets are opened in turn: one closed with a value, one by its close button and one on the
// nested navigator. The depth of both navigators tells where each sheet went.
TEST_F(ModalFramesTest, SheetOpenedFromNestedNavigatorReturnsItsResultToTheCaller) {
  auto* content = new QWidget;
  SheetOptions options;
  options.title = QStringLiteral("Split payment");
  options.routeSettings.name = QStringLiteral("splitPayment");
  auto result = zelmora_test::start(BaseBottomSheet::show<QString>(innerPage, content, options));
  // Sheets open on the root navigator by default, over the page that holds the nested one.
  EXPECT_EQ(root->depth(), 2);
  EXPECT_EQ(inner->depth(), 1);
  EXPECT_EQ(root->top()->settings().name, "splitPayment");

  // The content finds its navigator by itself, as real sheet content would. Here that is the root,
  // and the value given to pop() becomes the result of show().
  Navigator::of(content)->pop(QStringLiteral("two ways"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_EQ(result->get(), std::optional<QString>(QStringLiteral("two ways")));
  EXPECT_EQ(root->depth(), 1);

  // The close button of the title row closes it with no value.
  auto closed =
      zelmora_test::start(BaseBottomSheet::show<QString>(innerPage, new QWidget, options));
  auto* sheet = topFrame<BaseBottomSheet>(root);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->closeButton(), nullptr);
  clickInkwell(sheet->closeButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 2000));
  EXPECT_EQ(closed->get(), std::nullopt);
  // The result can be there before the route has left the navigator, so the depth is waited for on
  // its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 2000));

  // A sheet asked for on the nearest navigator opens inside the nested one.
  options.useRootNavigator = false;
  auto nearest =
      zelmora_test::start(BaseBottomSheet::show<QString>(innerPage, new QWidget, options));
  EXPECT_EQ(root->depth(), 1);
  ASSERT_EQ(inner->depth(), 2);
  EXPECT_EQ(inner->top()->settings().name, "splitPayment");
  inner->pop(QStringLiteral("inside"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nearest->done; }, 2000));
  EXPECT_EQ(nearest->get(), std::optional<QString>(QStringLiteral("inside")));
}

enum class Gesture { barrierTap, escape, dragDown };

// The gestures are worked out from where the box is now, so the sheet must have finished sliding
// in before this is called.
void perform(BaseBottomSheet* sheet, Gesture gesture) {
  const QRect box = sheet->box()->geometry();
  switch (gesture) {
    case Gesture::barrierTap:
      // The point lies halfway between the window's left edge and the box. With the box at 240
      // that is x 120, well on the barrier.
      QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(box.left() / 2, box.center().y()));
      break;
    case Gesture::escape:
      QTest::keyClick(sheet, Qt::Key_Escape);
      break;
    case Gesture::dragDown: {
      // Pressed on the content, the way a finger drags a sheet down.
      const QPoint from(box.center().x(), box.center().y());
      QWidget* target = sheet->childAt(from);
      ASSERT_NE(target, nullptr);
      // The press goes to the child under the point, in that child's own coordinates, as a real
      // press would.
      QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(sheet, from));
      auto* grabber = sheet->findChild<AutoHideKeyboard*>();
      ASSERT_NE(grabber, nullptr);
      // The drag goes down by three quarters of the box: 675 pixels for a box 900 high. The target
      // is the AutoHideKeyboard inside the sheet, so the point is mapped to it.
      const QPoint to = grabber->mapFrom(sheet, from + QPoint(0, box.height() * 3 / 4));
      // The event is built by hand so that it says the left button is still held. Without that the
      // move would not be a drag.
      QMouseEvent move(QEvent::MouseMove, QPointF(to), grabber->mapToGlobal(QPointF(to)),
                       Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(grabber, &move);
      QTest::mouseRelease(grabber, Qt::LeftButton, {}, to);
      break;
    }
  }
}

// The six combinations share one root navigator, so each round has to end with its sheet gone
// before the next one starts.
TEST_F(ModalFramesTest, OnlyADismissibleSheetClosesByBarrierEscapeOrDrag) {
  for (Gesture gesture : {Gesture::barrierTap, Gesture::escape, Gesture::dragDown}) {
    for (bool dismissible : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "gesture " << int(gesture) << " dismissible " << dismissible);
      SheetOptions options;
      options.title = QStringLiteral("Note");
      options.isDismissible = dismissible;
      auto result =
          zelmora_test::start(BaseBottomSheet::show<int>(innerPage, new QWidget, options));
      auto* sheet = topFrame<BaseBottomSheet>(root);
      ASSERT_NE(sheet, nullptr);
      // A box at y 0 has reached its full height in the window. Before that, a tap or drag would
      // aim at a moving box.
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->box()->y() == 0; }, 2000)) << "risen";
      // The title row is there in both cases, but the close button comes only with a dismissible
      // sheet.
      EXPECT_EQ(sheet->closeButton() != nullptr, dismissible);
      perform(sheet, gesture);
      if (dismissible) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
        // Closing by a gesture gives no value, which the caller sees as an empty optional.
        EXPECT_EQ(result->get(), std::nullopt);
      } else {
        QCoreApplication::processEvents();
        EXPECT_FALSE(result->done);
        EXPECT_EQ(root->depth(), 2);
        // Code (or back navigation) still closes it.
        root->pop(7);
        // Dismissibility limits the user and not the code: pop(7) closes the sheet and its value
        // arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
        EXPECT_EQ(result->get(), std::optional<int>(7));
      }
      ASSERT_EQ(root->depth(), 1);
    }
  }
}

// The window is 1280 by 900. 0.6 of the width is 768, which is less than 800, so the box is 800
// wide and starts at (1280 - 800) / 2 = 240.
TEST_F(ModalFramesTest, SheetSizesAndTitleRow) {
  // Without constraints on a large screen: the larger of 0.6 sw and 800.w wide, full height.
  auto plain =
      zelmora_test::start(BaseBottomSheet::show<int>(innerPage, new QLabel(QStringLiteral("x"))));
  auto* sheet = topFrame<BaseBottomSheet>(root);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sheet->box()->geometry() == QRect(240, 0, 800, 900); }, 2000))
      << sheet->box()->geometry().x() << "," << sheet->box()->geometry().y() << " "
      << sheet->box()->width() << "x" << sheet->box()->height();
  EXPECT_EQ(sheet->titleRow(), nullptr) << "no title, no title row, no close button";
  EXPECT_EQ(sheet->closeButton(), nullptr);
  root->pop();

  // Given constraints win; a long title is one line cut with an ellipsis.
  SheetOptions options;
  // The width is fixed at 300 and the height may be anything up to 400. The 200 letters of the
  // title are far too long for that width.
  options.boxConstraints = BoxConstraints{300, 300, 0, 400};
  options.title = QString(200, u'W');
  auto limited = zelmora_test::start(BaseBottomSheet::show<int>(innerPage, new QWidget, options));
  sheet = topFrame<BaseBottomSheet>(root);
  // QRect::bottom() is the last row inside the box, so 899 means that the box stands on the lower
  // edge of a window 900 high.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->box()->geometry().bottom() == 899; }, 2000));
  EXPECT_EQ(sheet->box()->width(), 300);
  EXPECT_LE(sheet->box()->height(), 400);
  auto* title = sheet->findChild<ElidedLabel*>(QStringLiteral("sheetTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  EXPECT_FALSE(title->text().contains(u'\n'));
  root->pop();
}

// Content that grows while its sheet slides in (a keypad taking its room) ends inside the
// window: the slide's end is where the box stood when it began.
TEST_F(ModalFramesTest, ASheetThatGrowsWhileItSlidesInEndsInsideTheWindow) {
  SheetOptions options;
  options.boxConstraints = BoxConstraints{300, 300, 0, 800};
  auto* content = new QWidget;
  content->setFixedHeight(100);
  auto shown = zelmora_test::start(BaseBottomSheet::show<int>(innerPage, content, options));
  auto* sheet = topFrame<BaseBottomSheet>(root);
  ASSERT_NE(sheet, nullptr);
  // The content grows from 100 to 600 right after opening, while the slide still aims at the place
  // that suited the small box.
  content->setFixedHeight(600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->box()->height() >= 600; }, 2000));
  // Once the slide is over (its animation goes when it ends).
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sheet->box()->findChildren<QPropertyAnimation*>().isEmpty(); },
                      ModalRoute::kSheetEnterMs + 2000));
  // Layout requests still in the queue are carried out first, so that the geometry read next is
  // the final one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(sheet->box()->geometry().bottom(), 899)
      << sheet->box()->geometry().y() << "+" << sheet->box()->height();
}

// One popup setup with its two expected effects. The close button needs both options at once,
// while the barrier follows dismissible alone.
struct PopupCase {
  const char* name;
  bool dismissible;
  bool hasIconClose;
  bool expectClose;
  bool barrierCloses;
};

TEST_F(ModalFramesTest, PopupCloseButtonAndBarrierFollowDismissibility) {
  const PopupCase cases[] = {
      {"default", true, true, true, true},
      {"no icon", true, false, false, true},
      {"not dismissible", false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PopupOptions options;
    options.isDismissible = c.dismissible;
    options.hasIconClose = c.hasIconClose;
    auto result = zelmora_test::start(BasePopup::show<int>(innerPage, new QWidget, options));
    auto* popup = topFrame<BasePopup>(root);
    ASSERT_NE(popup, nullptr) << "popups open on the root navigator by default";
    EXPECT_EQ(popup->closeButton() != nullptr, c.expectClose);
    // A point near the window's corner is outside the centred box, so the click lands on the
    // barrier.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(root->depth() == 1, c.barrierCloses);
    if (c.expectClose) {
      // Reopen and close by the button: no value.
      result = zelmora_test::start(BasePopup::show<int>(innerPage, new QWidget, options));
      clickInkwell(topFrame<BasePopup>(root)->closeButton());
    } else if (!c.barrierCloses) {
      // A popup that cannot be dismissed is still open here and has to be closed by code before
      // the next case.
      root->pop();
    }
    // By now the popup has been closed by the barrier, the button or pop() without a value. The
    // result must be empty whichever way it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
    EXPECT_EQ(result->get(), std::nullopt);
    ASSERT_EQ(root->depth(), 1);
  }
}

// The width must come from the window and not from the content: 0.4 of 1280 is 512, and content
// that asks for 50 or for 900 does not change it.
TEST_F(ModalFramesTest, PopupWidthIsFixedAndItMayOpenOnTheNearestNavigator) {
  // 0.4 sw (512) is wider than 400.w here; the width holds for small and wide content alike.
  for (int contentWidth : {50, 900}) {
    auto* content = new QWidget;
    content->setMinimumSize(contentWidth, 80);
    auto result = zelmora_test::start(BasePopup::show<int>(innerPage, content));
    auto* popup = topFrame<BasePopup>(root);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->box()->width(), 512) << contentWidth;
    // A box 512 wide in the middle of 1280 covers 384 to 895. QRect rounds the centre of that down
    // to 639.
    EXPECT_EQ(popup->box()->geometry().center().x(), 639);
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  }

  PopupOptions nearest;
  nearest.useRootNavigator = false;
  auto* content = new QWidget;
  auto result = zelmora_test::start(BasePopup::show<bool>(innerPage, content, nearest));
  EXPECT_EQ(root->depth(), 1);
  EXPECT_EQ(inner->depth(), 2);
  EXPECT_EQ(Navigator::of(content), inner);
  Navigator::of(content)->pop(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_EQ(result->get(), std::optional<bool>(true));
}

// The phone sheet frame at both phone sizes: each height bound as a fraction of the window, the
// window's width, the drag handle and top corners; a taller content scrolls and nothing is cut.
TEST(PhoneSheetFrameTest, HeightBoundsAtBothPhoneSizes) {
  // Small content gets the low bound and content that is too tall the high one. With upTo70 in a
  // window 800 high, content of 60 gives a sheet of 400 and content of 3000 one of 560. For
  // fixed40 and fullScreen the two bounds are the same.
  const struct {
    PhoneSheetHeight height;
    double low;
    double high;
  } bounds[] = {
      {PhoneSheetHeight::upTo70, 0.5, 0.7},  {PhoneSheetHeight::upTo75, 0.5, 0.75},
      {PhoneSheetHeight::upTo80, 0.5, 0.8},  {PhoneSheetHeight::upTo85, 0.5, 0.85},
      {PhoneSheetHeight::upTo90, 0.5, 0.9},  {PhoneSheetHeight::upTo95, 0.5, 0.95},
      {PhoneSheetHeight::fixed40, 0.4, 0.4}, {PhoneSheetHeight::fullScreen, 1, 1},
  };
  // The compact layout must be in force before the navigator and its sheets are made.
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedThrottleClock throttle;
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    Navigator root;
    zelmora_test::useWindowSize(&root, size);
    root.open(
        std::make_unique<Route>(RouteSettings{QStringLiteral("page")}, [] { return new QWidget; }));
    root.show();
    for (const auto& b : bounds) {
      for (const int contentHeight : {60, 3000}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " bound "
                                        << b.high << " content " << contentHeight);
        auto* content = new QLabel(QStringLiteral("Guests"));
        content->setMinimumHeight(contentHeight);
        SheetOptions options;
        options.phoneHeight = b.height;
        options.title = QStringLiteral("Number of guests");
        // The sheet is opened as a route and not through show(), since no result is awaited here.
        root.open(BaseBottomSheet::route(content, std::move(options)));
        auto* sheet = dynamic_cast<BaseBottomSheet*>(root.top()->widget());
        ASSERT_NE(sheet, nullptr);
        const int low = qRound(size.height() * b.low);
        const int high = qRound(size.height() * b.high);
        // The contents of 60 and 3000 lie far from the bounds, so the height of the handle and the
        // title need not be counted in.
        const int expected = contentHeight > high ? high : low;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              return sheet->box()->geometry() ==
                     QRect(0, size.height() - expected, size.width(), expected);
            },
            2000))
            << sheet->box()->geometry().y() << " " << sheet->box()->width() << "x"
            << sheet->box()->height();
        EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("sheetDragHandle")), nullptr);
        auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("sheetScroll"));
        ASSERT_NE(scroll, nullptr);
        // A maximum of 0 means there is nothing to scroll. The two sides are compared as booleans,
        // so scrolling without need fails as well as missing scrolling.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, contentHeight > high)
            << "only a taller content scrolls";
        EXPECT_TRUE(zelmora_test::cutTexts(sheet).isEmpty())
            << zelmora_test::cutTexts(sheet).join(u'\n').toStdString();
        root.pop();
        // The sheet has to be gone before the next one opens, because root.top() is taken to be
        // the new sheet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return root.depth() == 1; }, 2000));
      }
    }
  }
}

}  // namespace
}  // namespace zelmora
