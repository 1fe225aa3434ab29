/*
 * Checks how print job reports turn into a stack of small cards over a screen and how the cards
 * leave again. Tests report to the controller, which keeps the cards and their timers; the layer
 * watches it and creates an overlay on the root widget while there are cards. All timers run on a
 * manual scheduler, so lifetimes are checked to the millisecond without waiting. The overlay and
 * its cards can be replaced or deleted after a report, so tests fetch them anew instead of keeping
 * pointers.
 */
#include "app/presentation/widgets/print_progress/print_progress_overlay.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;

// Two cards built with the same arguments are equal in content, which the test for needless
// redraws relies on. Without an error argument the error stays unset.
PrintDeviceProgress card(const QString& id, PrintDeviceStatus status,
                         std::optional<QString> error = std::nullopt) {
  PrintDeviceProgress p;
  p.id = id;
  p.title = QStringLiteral("Kitchen ticket");
  p.jobType = PrintJobType::kitchen;
  p.status = status;
  p.error = std::move(error);
  return p;
}

// The root holds a full-size button as the screen below the cards, which lets tests see whether a
// pointer reaches that screen. The layer gets the root and the controller, and its overlay exists
// only while cards are shown.
class PrintProgressTest : public testing::Test {
 protected:
  PrintProgressTest() {
    // The locale is shared by the whole process, and many checks compare English texts, so each
    // test sets it first.
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QStringLiteral("en")));
    root = new QWidget;
    root->resize(1280, 800);
    screenButton = new QPushButton(QStringLiteral("Pay"), root);
    screenButton->setGeometry(root->rect());  // the screen below covers the whole root
    layer = std::make_unique<PrintProgressLayer>(controller, root);
    root->show();
  }
  // The layer goes before the root it was given. Left to the member destructors, it would be
  // destroyed only after the root had been deleted here.
  ~PrintProgressTest() override {
    layer.reset();
    delete root;
  }

  // Null while there are no cards. Fetch it again after the stack has been empty, as a new overlay
  // is made then.
  PrintProgressOverlay* overlay() const { return layer->overlay(); }
  std::vector<PrintProgressToast*> shown() const {
    return overlay() ? overlay()->cards() : std::vector<PrintProgressToast*>{};
  }
  // The ids come from a property on the card widgets, so this shows what is really drawn and not
  // just what the controller holds.
  QStringList shownIds() const {
    QStringList ids;
    for (auto* c : shown()) ids << c->property("cardId").toString();
    return ids;
  }
  // Null unless exactly one card is shown, so a non-null result also proves that no other card is
  // there.
  PrintProgressToast* only() const {
    const auto cards = shown();
    return cards.size() == 1 ? cards.front() : nullptr;
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // Moves by advance alone, so a card stays up however long the test itself takes.
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<PrintProgressController> controller =
      std::make_shared<PrintProgressController>(timers);
  QWidget* root;
  QPushButton* screenButton;
  std::unique_ptr<PrintProgressLayer> layer;
};

// At most six cards are kept; the oldest makes room for the seventh. Its timer has to go with it,
// or it would fire later for a card that is no longer shown.
TEST_F(PrintProgressTest, SevenJobsShowSixCardsAndThePushedOutCardsTimerIsGone) {
  EXPECT_EQ(overlay(), nullptr) << "no cards, no layer";
  // A success has the shortest lifetime, 2 s, while printing cards last 90 s. After 2 s only a
  // timer left over from this card could fire.
  controller->report(card(QStringLiteral("1"), PrintDeviceStatus::success));
  for (int i = 2; i <= 7; ++i)
    controller->report(card(QString::number(i), PrintDeviceStatus::printing));
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(shownIds(), QStringList({"2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(timers->pending(), 6u) << "the first card's 2 s timer was cancelled";
  // The spy starts after the reports, so it counts only what the passing time causes.
  QSignalSpy redrawn(overlay(), &PrintProgressOverlay::redrawn);
  timers->advance(2s);
  EXPECT_EQ(redrawn.count(), 0);
  EXPECT_EQ(shown().size(), 6u);
}

// The lifetime depends on the status: 90 s while printing, 2 s after a success, 5 s after a
// failure. Each is checked one millisecond before its end and exactly at it.
TEST_F(PrintProgressTest, CardsLeaveByTheirTimersRestartedByEachReport) {
  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::printing));
  ASSERT_NE(only(), nullptr);
  EXPECT_EQ(only()->messageLabel()->fullText(), QStringLiteral("Printing..."));
  timers->advance(89999ms);
  ASSERT_NE(only(), nullptr);
  timers->advance(1ms);
  EXPECT_TRUE(controller->cards().empty()) << "90 s without news";
  EXPECT_EQ(overlay(), nullptr) << "the layer goes with the last card";

  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::printing));
  // 80 of the 90 seconds are used up. If the success did not restart the timer, the card would
  // stay for another 10 s instead of 2 s.
  timers->advance(80s);
  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::success));
  ASSERT_NE(only(), nullptr);
  EXPECT_EQ(only()->messageLabel()->fullText(), QStringLiteral("Printed"));
  timers->advance(1999ms);
  EXPECT_EQ(controller->cards().size(), 1u) << "the timer restarted at the success";
  timers->advance(1ms);
  EXPECT_TRUE(controller->cards().empty());

  controller->report(card(QStringLiteral("bad"), PrintDeviceStatus::failed));
  timers->advance(4999ms);
  EXPECT_EQ(controller->cards().size(), 1u);
  timers->advance(1ms);
  EXPECT_TRUE(controller->cards().empty());
}

// Closing by hand hides the job and not just the card: further progress is ignored until the job
// ends. The final report removes the id from the remembered ones, so a later job with the same id
// is shown again.
TEST_F(PrintProgressTest, ACardClosedWhilePrintingStaysAwayUntilItsJobEnds) {
  struct Way {
    const char* name;
    std::function<void(PrintProgressToast*)> close;
  };
  const std::vector<Way> ways{
      {"close mark",
       [](PrintProgressToast* c) { QTest::mouseClick(c->closeButton(), Qt::LeftButton); }},
      {"swipe",
       [](PrintProgressToast* c) {
         // Starts 60 pixels in from the right edge, half way down, and drags 200 pixels to the
         // left. The end may lie outside the card, which is fine because the events are sent to it
         // directly.
         const QPointF from(c->width() - 60, c->height() / 2.0);
         const QPointF to(from.x() - 200, from.y());
         QMouseEvent press(QEvent::MouseButtonPress, from, c->mapToGlobal(from), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
         // A move event names no button that caused it; the held left button is given only in the
         // list of pressed buttons, which is how a drag is told from a plain hover.
         QMouseEvent move(QEvent::MouseMove, to, c->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
         QMouseEvent release(QEvent::MouseButtonRelease, to, c->mapToGlobal(to), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
         QApplication::sendEvent(c, &press);
         QApplication::sendEvent(c, &move);
         QApplication::sendEvent(c, &release);
       }},
      {"keyboard",
       [](PrintProgressToast* c) {
         c->closeButton()->setFocus(Qt::TabFocusReason);
         QTest::keyClick(c->closeButton(), Qt::Key_Escape);
       }},
  };
  for (const Way& way : ways) {
    const QString id = QString::fromUtf8(way.name);
    controller->report(card(id, PrintDeviceStatus::printing));
    ASSERT_NE(only(), nullptr) << way.name;
    way.close(only());
    EXPECT_TRUE(controller->cards().empty()) << way.name;
    EXPECT_TRUE(controller->isDismissedByUser(id)) << way.name;
    // Still the same job, so this report must bring nothing back. The success that follows ends
    // the job and is not shown either.
    controller->report(card(id, PrintDeviceStatus::printing));
    controller->report(card(id, PrintDeviceStatus::success));
    EXPECT_TRUE(controller->cards().empty()) << way.name << ": its success shows nothing";
    EXPECT_FALSE(controller->isDismissedByUser(id)) << way.name << ": then the id is forgotten";
    controller->report(card(id, PrintDeviceStatus::printing));
    EXPECT_EQ(controller->cards().size(), 1u) << way.name;
    // The plain dismiss clears the card without marking the job as closed by the user, so the next
    // way starts with an empty stack.
    controller->dismiss(id);
    QApplication::processEvents();  // the closed cards are deleted later
  }
  // None of the three ways of closing, nor the plain dismiss, may leave a timer behind.
  EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(PrintProgressTest, TheReturnKeyOnTheCloseMarkClosesTheCard) {
  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::printing));
  ASSERT_NE(only(), nullptr);
  QWidget* close = only()->findChild<QWidget*>(QStringLiteral("printProgressClose"));
  ASSERT_NE(close, nullptr);
  EXPECT_NE(close->focusPolicy() & Qt::TabFocus, 0) << "a Tab stop";
  close->setFocus(Qt::TabFocusReason);
  QTest::keyClick(close, Qt::Key_Return);
  EXPECT_TRUE(controller->cards().empty());
}

// Covers texts that come from outside: a failure without a text gets the general message, long
// ones are limited in height and width, and markup is shown as typed. Cards on screen also follow
// a change of language.
TEST_F(PrintProgressTest, FailureMessagesAndOutsideTexts) {
  controller->report(card(QStringLiteral("empty"), PrintDeviceStatus::failed, QString()));
  ASSERT_NE(only(), nullptr);
  EXPECT_EQ(only()->messageLabel()->text(), QStringLiteral("Print failed"));
  // Removed so that the next card is the only one, as only() requires.
  controller->dismiss(QStringLiteral("empty"));

  PrintDeviceProgress many = card(QStringLiteral("many"), PrintDeviceStatus::failed,
                                  QStringLiteral("Print failed (4/4)\nBar: Host is down\n"
                                                 "Grill: No route to host\nDessert: timed out\n"
                                                 "Drinks: Connection refused"));
  // A title can come from user data. As plain text the tags appear as characters instead of making
  // the title bold.
  many.title = QStringLiteral("<b>Bar</b>");
  many.orderTag = QStringLiteral("#12");
  many.ip = QStringLiteral("10.0.0.7");
  controller->report(many);
  ASSERT_NE(only(), nullptr);
  // The layout has to run first, because the width and the shortened message depend on it.
  QApplication::processEvents();
  const QString message = only()->messageLabel()->text();
  // Three line breaks make four lines, although the error has five: the summary and four printers.
  // The summary is the first line and must be kept.
  EXPECT_EQ(message.count(QLatin1Char('\n')), 3) << message.toStdString();
  EXPECT_LE(only()->width(), 420);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Print failed (4/4)")));
  EXPECT_EQ(only()->titleLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(only()->titleLabel()->text(), QStringLiteral("<b>Bar</b>"));
  EXPECT_EQ(only()->ipLabel()->text(), QStringLiteral("10.0.0.7"));
  EXPECT_TRUE(only()->ipLabel()->isVisible());

  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QStringLiteral("vi")));
  controller->report(card(QStringLiteral("vi"), PrintDeviceStatus::preparing));
  // The failed card is still in the stack, so the new one is found at the end and not through
  // only().
  EXPECT_EQ(shown().back()->messageLabel()->fullText(),
            QString::fromUtf8("Đang chuẩn bị hoá đơn..."));
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QStringLiteral("en")));
  // The redraw follows the language change with a delay, so the card is fetched and read anew on
  // each turn of the wait.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return shown().back()->messageLabel()->fullText() == QStringLiteral("Preparing receipt...");
      },
      2000))
      << "a language change redraws the cards";

  // Every status draws its text in a colour readable on the white card.
  for (PrintDeviceStatus status : {PrintDeviceStatus::preparing, PrintDeviceStatus::printing,
                                   PrintDeviceStatus::success, PrintDeviceStatus::failed}) {
    EXPECT_GE(contrastRatio(PrintProgressToast::statusColor(status), AppColors::surface), 4.5);
  }
}

// A redraw is expected only when something visible changes. Unknown ids, whether dismissed by the
// program or by the user, and a repeated report leave the overlay alone; a new status causes one
// redraw.
TEST_F(PrintProgressTest, DismissingAnUnknownIdDoesNotRedraw) {
  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::printing));
  ASSERT_NE(overlay(), nullptr);
  QSignalSpy redrawn(overlay(), &PrintProgressOverlay::redrawn);
  controller->dismiss(QStringLiteral("nobody"));
  controller->dismissByUser(QStringLiteral("nobody either"));
  EXPECT_EQ(redrawn.count(), 0);
  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::printing));
  EXPECT_EQ(redrawn.count(), 0) << "the same card again changes nothing";
  controller->report(card(QStringLiteral("job"), PrintDeviceStatus::success));
  EXPECT_EQ(redrawn.count(), 1);
}

// The overlay is as wide as its widest card, so there is an empty area beside a narrow one. That
// area belongs to the screen below, while a card keeps clicks to itself.
TEST_F(PrintProgressTest, TheColumnSitsBottomRightAndOnlyTheCardsTakeThePointer) {
  PrintDeviceProgress wide =
      card(QStringLiteral("wide"), PrintDeviceStatus::failed, QString(200, QLatin1Char('x')));
  controller->report(card(QStringLiteral("short"), PrintDeviceStatus::success));
  controller->report(wide);
  QApplication::processEvents();
  ASSERT_NE(overlay(), nullptr);
  const QRect box = overlay()->geometry();
  EXPECT_LE(box.width(), 420);
  // QRect::bottom() and right() name the last pixel inside the rectangle, so one is added to get
  // the edge: 100 pixels are free below the stack and 16 to its right.
  EXPECT_EQ(box.bottom() + 1, root->height() - 100);
  EXPECT_EQ(box.right() + 1, root->width() - 16);
  const auto cards = shown();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_LT(cards[0]->width(), cards[1]->width()) << "as wide as their content";
  EXPECT_EQ(cards[0]->geometry().right(), cards[1]->geometry().right()) << "right-aligned";

  int clicks = 0;
  QObject::connect(screenButton, &QPushButton::clicked, [&] { ++clicks; });
  // On the short card, away from its close mark: eaten.
  QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(8, cards[0]->height() / 2));
  // Left of the short card, inside the column: the screen below gets it.
  const QPoint beside = overlay()->mapTo(root, cards[0]->geometry().topLeft()) + QPoint(-10, 10);
  QWidget* under = root->childAt(beside);
  // This is the real check for the pointer, since the click below is sent straight to the button.
  EXPECT_EQ(under, screenButton);
  QTest::mouseClick(screenButton, Qt::LeftButton, {}, beside);
  // One click in total: the one beside the card arrived and the one on the card did not.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(controller->cards().size(), 2u);
}

// Draws one card of each status over a plain page and saves a picture per language. Apart from the
// number of cards and the success of writing, the result is meant to be looked at.
TEST_F(PrintProgressTest, Screenshots) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  auto* page = new QWidget(root);
  page->setGeometry(root->rect());
  // A plain QWidget paints no background by itself; without this flag the palette colour set below
  // would have no effect.
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, color(AppColors::background));
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new ThemedLabel(QStringLiteral("Orders"), TextRole::displayMedium, page));
  column->addStretch();
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  page->show();
  layer.reset();
  layer = std::make_unique<PrintProgressLayer>(controller, root);
  for (const char* locale : {"en", "vi"}) {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QString::fromUtf8(locale)));
    PrintDeviceProgress preparing = card(QStringLiteral("p"), PrintDeviceStatus::preparing);
    preparing.title = t().common().printerBillCustomerReceipt();
    preparing.orderTag = QStringLiteral("#1042");
    PrintDeviceProgress printing = card(QStringLiteral("k"), PrintDeviceStatus::printing);
    printing.title = QStringLiteral("Bếp nóng");
    printing.ip = QStringLiteral("192.0.2.15");
    printing.orderTag = QStringLiteral("#1042");
    PrintDeviceProgress printed = card(QStringLiteral("s"), PrintDeviceStatus::success);
    printed.title = QStringLiteral("Quầy bar");
    printed.ip = QStringLiteral("192.0.2.16");
    PrintDeviceProgress failed = card(QStringLiteral("f"), PrintDeviceStatus::failed);
    failed.title = t().common().printerBillKitchenTicket();
    failed.orderTag = QStringLiteral("#1042");
    // The first line is translated and the second is the printer's own text, so the picture shows
    // both kinds in one message.
    failed.error = t().common().printPartialFailed({.failed = 1, .total = 2}) +
                   QStringLiteral("\nGrill: Connection refused");
    for (const auto& p : {preparing, printing, printed, failed}) controller->report(p);
    QApplication::processEvents();
    QApplication::processEvents();
    // All four are still there, even the success with its 2 s, because the manual scheduler does
    // not move here.
    ASSERT_EQ(shown().size(), 4u);
    const QImage image = root->grab().toImage();
    EXPECT_TRUE(zelmora_test::writePng(
        image, folder + QStringLiteral("/print_progress_%1.png").arg(QString::fromUtf8(locale))));
    // Empties the stack for the next language. Reusing the ids without this would update the old
    // cards instead of building new ones.
    for (const auto& p : {preparing, printing, printed, failed}) controller->dismiss(p.id);
  }
  // Put back because the locale outlives this test.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QStringLiteral("en")));
}

// Phones stack the cards at the top centre, each as wide as the stack; elsewhere bottom right,
// each as wide as its content. A resize keeps the place.
TEST(PrintProgressPlacement, TopCentreOnPhonesBottomRightElsewhere) {
  // This test does not use the fixture, so it has to set the language by itself.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QStringLiteral("en")));
  const struct {
    bool phone;
    QSize window;
  } cases[] = {{true, {390, 844}}, {true, {360, 640}}, {false, {1280, 800}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
    // The layout and scale guards come before the widgets, so the widgets are built under them and
    // destroyed first. The optional keeps the compact layout to the phone cases.
    std::optional<zelmora_test::ScopedCompactLayout> compact;
    if (c.phone) compact.emplace();
    zelmora_test::ScopedWindowScale scale(c.window);
    zelmora_test::ScopedThrottleClock throttle;
    auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();
    auto controller = std::make_shared<PrintProgressController>(timers);
    QWidget root;
    root.resize(c.window);
    // The screen below, a phone's app bar controls included.
    QPushButton below(QStringLiteral("Back"), &root);
    below.setGeometry(root.rect());
    PrintProgressLayer layer(controller, &root);
    root.show();
    PrintDeviceProgress bar = card(QStringLiteral("bar"), PrintDeviceStatus::printing);
    bar.title = QStringLiteral("Bar");
    bar.ip = QStringLiteral("192.0.2.15");
    PrintDeviceProgress kitchen = card(QStringLiteral("kitchen"), PrintDeviceStatus::success);
    PrintDeviceProgress bill = card(QStringLiteral("bill"), PrintDeviceStatus::failed,
                                    QStringLiteral("Print failed (1/2)\nGrill: timed out"));
    bill.title = QStringLiteral("Customer receipt");
    bill.orderTag = QStringLiteral("#1042");
    // The order of the reports is the order in the stack, from top to bottom. Below, index 0 is
    // the bar, 1 the kitchen and 2 the bill.
    for (const auto& p : {bar, kitchen, bill}) controller->report(p);
    QApplication::processEvents();
    PrintProgressOverlay* overlay = layer.overlay();
    ASSERT_NE(overlay, nullptr);
    const auto cards = overlay->cards();
    ASSERT_EQ(cards.size(), 3u);
    const int margin = Scale::px(Scale::w(PrintProgressOverlay::kEdgeMargin));

    // Runs once for the first size and once after the resize. It uses the same overlay and card
    // pointers both times, so a resize is expected to move the cards and not to rebuild them.
    const auto checkPlace = [&] {
      QApplication::processEvents();
      const QRect box = overlay->geometry();
      if (c.phone) {
        EXPECT_EQ(box.top(), margin) << "at the top";
        // One pixel of tolerance, because halving an odd width rounds.
        EXPECT_LE(std::abs(box.center().x() - root.width() / 2), 1) << "centred";
        // The stack takes the window's width less a margin on both sides, but no more than 600
        // design units.
        EXPECT_EQ(box.width(), std::min(Scale::px(Scale::w(600)), root.width() - 2 * margin));
        for (auto* card : cards) EXPECT_EQ(card->width(), box.width()) << "spanning the stack";
      } else {
        EXPECT_LE(box.width(), Scale::px(Scale::w(PrintProgressOverlay::kMaxWidth)));
        EXPECT_EQ(box.right() + 1, root.width() - margin);
        EXPECT_EQ(box.bottom() + 1,
                  root.height() - Scale::px(Scale::w(PrintProgressOverlay::kBottomOffset)));
        EXPECT_EQ(cards[0]->geometry().right(), cards[2]->geometry().right()) << "right-aligned";
      }
      for (std::size_t i = 1; i < cards.size(); ++i)
        EXPECT_GE(cards[i]->geometry().top(), cards[i - 1]->geometry().bottom()) << "stacked";
      EXPECT_TRUE(root.rect().contains(box)) << "inside the window";
    };
    checkPlace();
    if (c.phone) {
      zelmora_test::saveShot(
          &root, zelmora_test::sizedShotName(QStringLiteral("print_progress_phone"), c.window));
    }
    // Only the window shrinks; the scale guard stays as it was, so the margin computed above
    // remains valid.
    root.resize(c.window.width() - 30, c.window.height() - 40);
    checkPlace();

    // Input only where a card is: the gap between two cards reaches the screen below.
    const QRect first = cards[0]->geometry();
    const QRect second = cards[1]->geometry();
    // Cards that touch would have second.top() equal to first.bottom() + 1, so anything greater
    // leaves at least one free row. With a bottom of 99 and a top of 101 the middle is 100, which
    // is in the gap.
    ASSERT_GT(second.top(), first.bottom() + 1) << "a gap between the cards";
    const auto onRoot = [&](QPoint inOverlay) { return overlay->mapTo(&root, inOverlay); };
    // The hit may be a label inside the card, so the check asks whether it lies anywhere under the
    // overlay.
    EXPECT_TRUE(overlay->isAncestorOf(root.childAt(onRoot(first.center()))));
    EXPECT_EQ(root.childAt(onRoot({first.center().x(), (first.bottom() + second.top()) / 2})),
              &below);

    // The close mark of each card is a Tab stop, and Return on it closes that card.
    QWidget* close = cards[2]->findChild<QWidget*>(QStringLiteral("printProgressClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_NE(close->focusPolicy() & Qt::TabFocus, 0);
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_EQ(controller->cards().size(), 2u);

    // Once the cards are gone, nothing of the stack keeps the pointer from the screen below.
    const QPoint top = onRoot(first.center());
    // The bill was closed by its key above, so dismissing these two empties the stack.
    for (const auto& p : {bar, kitchen}) controller->dismiss(p.id);
    QApplication::processEvents();
    EXPECT_EQ(root.childAt(top), &below);
  }
}

}  // namespace
}  // namespace zelmora
