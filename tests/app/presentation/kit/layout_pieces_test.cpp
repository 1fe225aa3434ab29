/*
 * Checks the small layout pieces by their numbers: the width of a sidebar while it is dragged, the
 * outline of a ticket, the colour of counts and the loop of a scrolling text. The rules that are
 * plain calculations, such as widthAfterDrag() and getClip(), are called directly with tables of
 * values. The rest are driven as live widgets through mouse and hover events, resizes and new
 * texts. The scrolling text runs on real time, so its test waits for states and does not expect
 * them at once.
 */
#include "app/presentation/kit/layout_pieces.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/kit/resizable_sidebar.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The drag is divided by the scale and added to the width, and the result is held between 200 and
// 500. A drag of 50 at scale 0.5 adds 100, so 300 becomes 400; a drag of -20 at scale 2 takes 10
// off, so 500 becomes 490.
TEST(ResizableSidebarTest, DragWidthStaysWithinItsLimits) {
  const SidebarLimits limits;
  struct Case {
    double current, dx, scale, width;
  } cases[] = {{300, 50, 1, 350}, {300, -1000, 1, 200}, {300, 1000, 1, 500},
               {200, 10, 1, 210}, {300, 50, 0.5, 400},  {500, -20, 2, 490}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " + " << c.dx << " at " << c.scale);
    EXPECT_DOUBLE_EQ(ResizableSidebar::widthAfterDrag(c.current, c.dx, c.scale, limits), c.width);
  }
}

// Hover events are sent straight to the handle, so the result does not depend on where the real
// pointer is.
TEST(ResizableSidebarTest, DraggingTheHandleMovesTheEdgeAndHoverLightsIt) {
  zelmora_test::ScopedDesignScale scale;
  QWidget window;
  window.resize(1000, 400);
  auto* sidebar = new ResizableSidebar(new QWidget, {}, &window);
  sidebar->resize(sidebar->sizeHint().width(), 400);
  window.show();
  auto* handle = sidebar->handle();
  const QColor idle = sidebar->lineColor();

  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(handle, &enter);
  EXPECT_TRUE(sidebar->isHovering());
  EXPECT_NE(sidebar->lineColor(), idle);
  EXPECT_EQ(sidebar->lineColor().rgb(), color(AppColors::primary).rgb());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(handle, &leave);
  EXPECT_EQ(sidebar->lineColor(), idle);

  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(4, 100));
  EXPECT_TRUE(sidebar->isDragging());
  // The pointer goes 1000 to the left of the press, which is far past the lower limit, so the
  // width stops at 200.
  QTest::mouseMove(handle, QPoint(-996, 100));
  EXPECT_DOUBLE_EQ(sidebar->currentWidth(), 200);
  // Coming back by 20 makes the width 220. The part of the drag beyond the limit does not have to
  // be made up first.
  QTest::mouseMove(handle, QPoint(-976, 100));  // back again: moves at once
  EXPECT_DOUBLE_EQ(sidebar->currentWidth(), 220);
  QTest::mouseMove(handle, QPoint(2000, 100));
  EXPECT_DOUBLE_EQ(sidebar->currentWidth(), 500);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2000, 100));
  EXPECT_FALSE(sidebar->isDragging());
  // The box inside must have taken the width too, not just the number kept by the sidebar.
  EXPECT_EQ(sidebar->findChild<QWidget*>(u"sidebarBox"_s)->width(), 500);
}

TEST(TicketClipperTest, NotchesAndHolesSitOnThePerforation) {
  const TicketClipper clipper;
  const QPainterPath path = clipper.getClip(QSizeF(300, 100));
  // The perforation is at 300 / 5 + 8 = 68.
  struct Case {
    QPointF point;
    bool inside;
  } cases[] = {
      {{68, 4}, false},    {{68, 96}, false},  // notches
      {{68, 18.5}, false}, {{68, 39.5}, false},   {{68, 60.5}, false},
      {{68, 81.5}, false}, {{68, 29}, true},      {{68, 50}, true},  // between holes
      {{71, 18.5}, true},  {{69.5, 18.5}, false},                    // holes are 4 wide
      {{68, 22}, false},   {{68, 23}, true},                         // and 8 high
      {{68, 15}, false},   {{68, 14}, true},      {{150, 50}, true},
      {{20, 50}, true},    {{0.5, 0.5}, false},  // rounded corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
    EXPECT_EQ(path.contains(c.point), c.inside);
  }
  EXPECT_FALSE(clipper.shouldReclip());
}

TEST(CountListTest, ZeroCountsAreGreyOthersOrange) {
  zelmora_test::ScopedDesignScale scale;
  CountListWidget strip({{u"Waiting"_s, 0}, {u"Serving"_s, 1}});
  // The items come in the order in which they were given, so index 0 is the count of zero.
  const auto items = strip.findChildren<CountItemWidget*>();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->countColor(), color(CountItemWidget::kZeroColor));
  EXPECT_EQ(items[1]->countColor(), color(AppColors::primary));
  EXPECT_EQ(items[1]->findChild<ThemedLabel*>(u"countValue"_s)->text(), u"1"_s);
}

// Follows one marquee from a text that fits, to one that does not, to one that just fills its
// space.
TEST(TextMarqueeTest, ScrollsOnlyWhatDoesNotFitWithOneLoop) {
  zelmora_test::ScopedDesignScale scale;
  QWidget window;
  window.resize(400, 50);
  auto* marquee =
      new TextMarquee(u"Lan"_s, TextRole::titleMedium, color(AppColors::primary), 72, 0, &window);
  marquee->resize(200, 30);
  window.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(marquee->shouldScroll());
  EXPECT_FALSE(marquee->isLooping());

  marquee->setText(u"Nguyễn Thị Thanh Lan – ca sáng và ca chiều, quầy số hai"_s);
  // The new text has to be laid out before it can be measured, so the loop cannot have begun yet.
  EXPECT_FALSE(marquee->isLooping()) << "starts only after the next frame";
  ASSERT_TRUE(QTest::qWaitFor([&] { return marquee->isLooping(); }, 1000));
  EXPECT_TRUE(marquee->shouldScroll());
  // One pass moves the text by its own width and the gap of 72, at a fixed time for each pixel. A
  // longer text takes longer but moves at the same speed.
  EXPECT_EQ(marquee->passDurationMs(),
            static_cast<int>(TextMarquee::kMsPerPixel * (marquee->textWidth() + 72)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return marquee->offset() > 0; }, 2000));

  // A resize or a new long text does not start a second loop: the pass goes on.
  const double before = marquee->offset();
  marquee->resize(199, 30);
  marquee->setText(marquee->text() + u"!"_s);
  QCoreApplication::processEvents();
  // A second start would set the offset back to 0, so an offset that has not dropped shows that
  // the first pass is still going.
  EXPECT_GE(marquee->offset(), before);

  // A text exactly as wide as its space scrolls too.
  marquee->setText(u"Lan"_s);
  // Widget widths are whole numbers. Rounding down makes sure the space is never wider than the
  // text.
  marquee->resize(static_cast<int>(std::floor(marquee->textWidth())), 30);
  EXPECT_TRUE(marquee->shouldScroll());
}

}  // namespace
}  // namespace zelmora
