/*
 * Follows toasts from the moment they are shown to their removal, then checks the eliding label on
 * its own. Toast lifetimes run on a manual clock, while the end of a closed toast's widget is
 * awaited in real time. The host's list is ordered newest first and drops a toast as soon as it
 * closes, so the tests watch the widget separately through a QPointer. The label tests cover both
 * the cutting function and a label that must keep its whole text in a tight row.
 */
#include "app/presentation/kit/toast.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;

class ToastTest : public testing::Test {
 protected:
  ToastTest() {
    // The scheduler is static and has to be in place before the first toast starts its timer.
    ToastHost::setScheduler(clock);
    window = new QWidget;
    window->resize(Scale::kDesignSize);
    screen = new QWidget(window);
    screen->resize(window->size());
    window->show();
  }
  ~ToastTest() override {
    // The window goes first, so that toasts still open are destroyed while the test's scheduler is
    // set.
    delete window;
    ToastHost::setScheduler(nullptr);
  }
  ToastHost* host() { return ToastHost::of(screen); }

  zelmora_test::ScopedDesignScale scale;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  QWidget* window;
  QWidget* screen;
};

TEST_F(ToastTest, ClosesByItselfAfterThreeSecondsOrByItsButton) {
  ToastContainer::showSuccess(screen, QStringLiteral("Order saved"),
                              QStringLiteral("Notification"));
  ASSERT_EQ(host()->toasts().size(), 1u);
  QPointer<ToastWidget> toast(host()->toasts().front());
  EXPECT_EQ(toast->kind(), ToastKind::success);
  EXPECT_EQ(toast->titleLabel()->fullText(), "Notification");
  EXPECT_EQ(toast->messageLabel()->fullText(), "Order saved");

  clock->advance(2999ms);
  EXPECT_EQ(host()->toasts().size(), 1u);
  clock->advance(1ms);
  EXPECT_TRUE(host()->toasts().empty());
  // Then it fades out and goes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return toast.isNull(); }, 2000));

  ToastContainer::showError(screen, QStringLiteral("Printer offline"));
  QPointer<ToastWidget> error(host()->toasts().front());
  EXPECT_EQ(error->titleLabel(), nullptr) << "no title given, none shown";
  QTest::mouseClick(error->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(host()->toasts().empty());
  EXPECT_EQ(clock->pending(), 0u) << "its 3 s timer is cancelled";
  ASSERT_TRUE(QTest::qWaitFor([&] { return error.isNull(); }, 2000));
}

TEST_F(ToastTest, StacksNewestOnTopAndAFifthPushesTheOldestOutAtOnce) {
  auto* behind = new QPushButton(QStringLiteral("Pay"), screen);
  behind->setGeometry(500, 20, 100, 40);  // beside the toasts, at their height
  behind->show();
  std::vector<QPointer<ToastWidget>> shown;
  // The toasts appear at 0, 100, 200, 300 and 400 ms, and the clock stands at 500 when the loop
  // ends. The newest is taken from the front of the list each time, so shown runs from oldest to
  // newest.
  for (int i = 1; i <= 5; ++i) {
    ToastContainer::showInfo(screen, QStringLiteral("Message %1").arg(i));
    shown.emplace_back(host()->toasts().front());
    clock->advance(100ms);
  }
  const auto live = host()->toasts();
  ASSERT_EQ(live.size(), 4u);
  // The two lists run in opposite directions: live[0] is shown[4], the fifth toast, and live[3] is
  // shown[1], the second.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(live[i], shown[4 - i].data()) << i;
  EXPECT_TRUE(shown[0].isNull() || !shown[0]->isVisible()) << "the first one goes at once";
  QCoreApplication::processEvents();
  // Forces the pending layout, since the positions compared next would otherwise be stale.
  host()->layout()->activate();
  EXPECT_LT(live[0]->y(), live[1]->y()) << "newest on top";
  // Top right of the window, and the screen around the toasts stays usable.
  EXPECT_EQ(host()->geometry().right(), window->width() - 16 - 1);
  // childAt returns the topmost child at that point, so a host that took the mouse across the
  // whole row would be found here instead of the button. The button's coordinates serve for the
  // window because the screen lies at its origin.
  EXPECT_EQ(window->childAt(behind->geometry().center()), behind);
  // Each keeps its own 3 s: the second shown goes 3 s after it came, the rest later.
  clock->advance(2600ms);
  // The clock is now at 500 + 2600 = 3100 ms: the second toast, shown at 100, is due exactly now,
  // and the third not before 3200.
  EXPECT_EQ(host()->toasts().size(), 3u);
  EXPECT_EQ(host()->toasts().back(), shown[2].data());
}

TEST(ElidedLabelTest, CutsAfterTheGivenNumberOfLines) {
  QFont font = Theme::font(TextRole::bodyMedium);
  const QString longText = QString(QStringLiteral("lorem ipsum dolor ")).repeated(40);
  struct Case {
    int maxLines;
    QString text;
    int lines;
    bool cut;
  } cases[] = {{1, longText, 1, true},
               {2, longText, 2, true},
               {2, QStringLiteral("Saved"), 1, false},
               // Spaces that lay out a line are kept where the text fits.
               {2, QStringLiteral(" 50.0%  "), 1, false},
               {1, QString(), 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLines);
    const QString shown = ElidedLabel::elide(c.text, font, 200, c.maxLines);
    // Lines are counted by their breaks, so an empty text still counts as one line.
    EXPECT_EQ(shown.count(u'\n') + 1, c.lines);
    EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
    // A text that fits on one line must come back unchanged, outer spaces included.
    if (!c.cut && c.lines == 1) EXPECT_EQ(shown, c.text);
    for (const auto& line : shown.split(u'\n'))
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), 200);
  }
}

TEST(ElidedLabelTest, AWholeLabelKeepsItsTextAndAsksForItsRoomAtEveryScale) {
  zelmora_test::ScopedDesignScale scale;
  QWidget page;
  auto* row = new QHBoxLayout(&page);
  auto* name = new ElidedLabel(QStringLiteral("Banquet for twelve guests"), TextRole::bodyMedium);
  auto* price = new ElidedLabel(QStringLiteral("172.050.000\u00A0đ"), TextRole::headlineMedium);
  price->setWhole(true);
  row->addWidget(name, 1);
  row->addWidget(price);
  // 120 pixels cannot hold both texts, so one has to be cut; the label set whole must not be the
  // one.
  page.resize(120, 40);
  page.show();
  QApplication::processEvents();
  EXPECT_EQ(price->text(), price->fullText());
  EXPECT_GE(price->width(), QFontMetrics(price->font()).horizontalAdvance(price->fullText()));
  EXPECT_NE(name->text(), name->fullText()) << "the name gives way";
  // A larger font (a wider window) needs more room: the layout gives it at once.
  QFont bigger = price->font();
  bigger.setPixelSize(bigger.pixelSize() * 3 / 2);
  price->setFont(bigger);
  // Lets the layout request posted by the font change run before the width is read.
  QApplication::processEvents();
  EXPECT_EQ(price->text(), price->fullText());
  EXPECT_GE(price->width(), QFontMetrics(bigger).horizontalAdvance(price->fullText()));
}

}  // namespace
}  // namespace zelmora
