// The header of PinnedHeaderList, pinned or scrolling away with the rows.

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"

using namespace Qt::StringLiterals;
using zelmora::PinnedHeaderList;

namespace {

constexpr int kHeader = 56;

struct Rig {
  explicit Rig(PinnedHeaderList::Form form) {
    QStringList rows;
    for (int i = 0; i < 60; ++i) rows << u"Row %1"_s.arg(i + 1);
    model.setStringList(rows);
    view = new QListView;
    view->setModel(&model);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    header = new QLineEdit;
    list = new PinnedHeaderList(view, header, kHeader, form, [this] { ++refreshes; });
    list->resize(390, 500);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
  }
  ~Rig() { delete list; }
  QScrollBar* bar() const { return view->verticalScrollBar(); }
  // Where the first row's top is, in the list's coordinates.
  int firstRowTop() const {
    return view->viewport()->mapTo(list, view->visualRect(model.index(0)).topLeft()).y();
  }
  void dragDown(int dy) {
    QWidget* vp = view->viewport();
    const auto send = [vp](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton, buttons,
                    Qt::NoModifier);
      QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
    for (int i = 1; i <= 8; ++i)
      send(QEvent::MouseMove, QPoint(100, 20 + dy * i / 8), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(100, 20 + dy), Qt::NoButton);
  }

  QStringListModel model;
  QListView* view;
  QLineEdit* header;
  PinnedHeaderList* list;
  int refreshes = 0;
};

TEST(PinnedHeaderListTest, APinnedHeaderStaysAboveTheScrollingRows) {
  Rig rig(PinnedHeaderList::Form::pinned);
  EXPECT_EQ(rig.header->geometry(), QRect(0, 0, 390, kHeader));
  const int top = rig.firstRowTop();
  EXPECT_GE(top, kHeader) << "the rows start under the header";
  rig.bar()->setValue(200);
  EXPECT_EQ(rig.header->geometry(), QRect(0, 0, 390, kHeader));
  EXPECT_EQ(rig.firstRowTop(), top - 200);
  EXPECT_EQ(rig.list->headerOffset(), 0);
}

TEST(PinnedHeaderListTest, AHeaderThatScrollsAwayMovesWithTheRowsBothWays) {
  Rig rig(PinnedHeaderList::Form::scrollsAway);
  const int top = rig.firstRowTop();
  // Down: header and rows move together, the header's part first.
  rig.bar()->setValue(30);
  EXPECT_EQ(rig.list->headerOffset(), 30);
  EXPECT_EQ(rig.header->y(), -30);
  EXPECT_EQ(rig.firstRowTop(), top - 30);
  rig.bar()->setValue(rig.bar()->value() + 200);
  EXPECT_EQ(rig.list->headerOffset(), kHeader);
  EXPECT_FALSE(rig.header->isVisible());
  EXPECT_EQ(rig.firstRowTop(), top - 230);
  // Up: the header comes back first, with the rows.
  rig.bar()->setValue(rig.bar()->value() - 20);
  EXPECT_EQ(rig.list->headerOffset(), kHeader - 20);
  EXPECT_EQ(rig.firstRowTop(), top - 210);
  EXPECT_EQ(rig.header->y(), -(kHeader - 20));

  // At the rows' top, a wheel up or a drag down brings the header back before any refresh.
  rig.bar()->setValue(0);  // the header's part of the way comes back first
  EXPECT_EQ(rig.list->headerOffset(), 0);
  rig.bar()->setValue(0);
  rig.bar()->setValue(10);  // the header takes it: rows at their top, header partly out
  ASSERT_EQ(rig.bar()->value(), 0);
  ASSERT_GT(rig.list->headerOffset(), 0);
  const QPointF at(100, 100);
  QWheelEvent up(at, rig.view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(rig.view->viewport(), &up);
  EXPECT_EQ(rig.list->headerOffset(), 0);
  rig.bar()->setValue(40);
  ASSERT_EQ(rig.list->headerOffset(), 40);
  rig.dragDown(40 + zelmora::PullToRefresh::kDragSlop);
  EXPECT_EQ(rig.list->headerOffset(), 0);
  EXPECT_EQ(rig.refreshes, 0);
  rig.dragDown(zelmora::PullToRefresh::kThreshold + 40);
  EXPECT_EQ(rig.refreshes, 1) << "with the header back, a pull refreshes";
}

}  // namespace
