/*
 * Checks how the pick list filters and sizes itself, then drives the pick list, note, ticket
 * number and customer sheets as a user would. Each sheet test opens its sheet from a page on a
 * fresh navigator, acts on it through clicks, keys or set text, and waits until the sheet's task
 * is done before reading the answer. Search delay and toasts run on one manual clock and the tap
 * throttle on another, so that time passes for them when a test advances it. A sheet that stays
 * open after Confirm is popped by the test, in the caller's place.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/sheets/geo_bottom_sheet.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;

// Both sides are compared without case and marks, so "phở" and "pho" find the same two labels. "đ"
// counts as "d" too: "dau" finds "Đậu hũ" and "đao" finds "Trà đào". The match may start anywhere
// in a label, the answer holds indices into `labels` in their order, and an empty query keeps all
// of them.
TEST(GeoSearchTest, MatchesWithoutCaseOrDiacritics) {
  const QStringList labels{u"Cà Phê Sữa"_s, u"Phở bò"_s, u"Pho"_s, u"Đậu hũ"_s, u"Trà đào"_s};
  struct Case {
    QString query;
    std::vector<int> shown;
  } cases[] = {
      {u""_s, {0, 1, 2, 3, 4}}, {u"ca phe"_s, {0}}, {u"CÀ PHÊ"_s, {0}}, {u"phở"_s, {1, 2}},
      {u"pho"_s, {1, 2}},       {u"dau"_s, {3}},    {u"đao"_s, {4}},    {u"d"_s, {3, 4}},
      {u"bo"_s, {1}},           {u"xyz"_s, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    EXPECT_EQ(GeoSearch::filter(labels, c.query), c.shown);
  }
}

// The height is 80 x (items + 1), raised to at least 320 and then cut to half the screen. Ten
// items on 2000 give 80 x 11 = 880. The cut comes last and beats the minimum: two items on 600
// give 300, not 320.
TEST(GeoSearchTest, SheetHeightCountsGivenItemsAndStopsAtHalfTheScreen) {
  struct Case {
    int items, screen, height;
  } cases[] = {{0, 2000, 320},  {2, 2000, 320}, {3, 2000, 320},
               {10, 2000, 880}, {2, 600, 300},  {30, 1080, 540}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items, screen " << c.screen);
    EXPECT_EQ(GeoSearch::sheetHeight(c.items, c.screen), c.height);
  }
}

// Holds one navigator with a blank page at depth 1, so an open sheet makes the depth 2. The
// schedulers are set on the classes, not on a widget, so they are shared by whatever sheet or
// toast is alive and have to be in place before the first one is built.
class SheetsTest : public testing::Test {
 protected:
  SheetsTest() {
    GeoBottomSheetBody::setScheduler(clock);
    ToastHost::setScheduler(clock);
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    root->open(
        std::make_unique<Route>(RouteSettings{u"home"_s}, [this] { return page = new QWidget; }));
    root->show();
  }
  // The navigator goes first, taking its sheets and toasts along while their scheduler is still
  // set; after that the shared schedulers are reset, so the next test doesn't inherit this clock.
  ~SheetsTest() override {
    delete root;
    GeoBottomSheetBody::setScheduler(nullptr);
    ToastHost::setScheduler(nullptr);
  }
  ModalFrame* frame() const {
    return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
  }
  // Needs an open sheet, since `frame()` is used without a check. Gives null when no child has
  // both the type and the name.
  template <typename W>
  W* find(const char* name) const {
    return frame()->findChild<W*>(QString::fromLatin1(name));
  }
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    // Moves the throttle's clock on after each click, so a second tap on the same key counts as a
    // new one; typing twelve nines depends on it.
    throttle.clock->advance(300ms);
  }
  void key(const QString& k) { tap(frame()->findChild<InkwellWidget*>(u"key_"_s + k)); }
  QStringList toastTexts() {
    QStringList out;
    // Reads the full text, because the label may show a shortened one.
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  // `row` counts the rows now in the list, not the items it was opened with. The click goes to the
  // viewport, which is where an item view takes its mouse events and what `visualRect` is relative
  // to.
  void clickRow(QListView* list, int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }

  // These guards and the clock are members declared ahead of the navigator, so they exist before
  // the constructor body builds any widget and outlast the destructor body that deletes them.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  Navigator* root;
  QWidget* page = nullptr;
};

TEST_F(SheetsTest, PickListSearchWaitsForTheLastChangeAndHandsBackTheTappedValue) {
  std::vector<GeoBottomItem<int>> items{
      {u"Tất cả"_s, std::nullopt}, {u"Phở bò"_s, 1}, {u"Bún chả"_s, 2}, {u"Pho"_s, 3}};
  auto done = zelmora_test::start(GeoBottomSheet::show<int>(page, items, u"Dish"_s));
  auto* body = frame()->findChild<GeoBottomSheetBody*>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(frame()->box()->height(), 400);  // 80 x (4 + 1), below half of 900
  EXPECT_EQ(body->search()->placeholderText(), u"Find by name"_s);
  EXPECT_TRUE(body->list()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(body->list()->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());

  // The second change, at 200 ms, starts the wait again: at 499 ms the old rows are still there,
  // and the filter runs at 500 ms, 300 ms after the last change.
  body->search()->setText(u"pho"_s);
  clock->advance(200ms);
  body->search()->setText(u"phở"_s);
  clock->advance(299ms);
  EXPECT_EQ(body->shown(), (std::vector<int>{0, 1, 2, 3})) << "still waiting";
  clock->advance(1ms);
  EXPECT_EQ(body->shown(), (std::vector<int>{1, 3}));

  body->search()->setText(QString());
  clock->advance(300ms);
  EXPECT_EQ(body->shown(), (std::vector<int>{0, 1, 2, 3}));

  // Leaves only "Bún chả", so row 0 is now the item at index 2. The answer must be its value 2,
  // which shows that a row is mapped back through the filter.
  body->search()->setText(u"bun"_s);
  clock->advance(300ms);
  clickRow(body->list(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_EQ(done->get(), std::optional(2));
}

// A caller can't tell the two apart: the entry without a value and the close button both end the
// task with `std::nullopt`.
TEST_F(SheetsTest, PickListNullEntryAndCloseBothAnswerNone) {
  std::vector<GeoBottomItem<QString>> items{{u"None"_s, std::nullopt}, {u"Kg"_s, u"kg"_s}};
  auto done = zelmora_test::start(GeoBottomSheet::show<QString>(page, items, u"Unit"_s));
  clickRow(frame()->findChild<GeoBottomSheetBody*>()->list(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_EQ(done->get(), std::nullopt);

  auto closed = zelmora_test::start(GeoBottomSheet::show<QString>(page, items, u"Unit"_s));
  tap(frame()
          ->findChild<GeoBottomSheetBody*>()
          ->findChild<CloseModalButton*>()
          ->findChild<InkwellWidget*>());
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 2000));
  EXPECT_EQ(closed->get(), std::nullopt);
}

// Setting 600 characters leaves 500. After the clear, Confirm still gives a result with an empty
// note inside, so a caller has to check the optional and the note separately.
TEST_F(SheetsTest, NoteIsCutAt500AndAnEmptiedNoteIsStillAnAnswer) {
  auto done = zelmora_test::start(
      BaseBottomSheet::show<NoteResult>(page, new NoteBottomSheet(u"no onion"_s)));
  auto* editor = find<QPlainTextEdit>("note");
  EXPECT_EQ(editor->toPlainText(), u"no onion"_s);
  editor->setPlainText(QString(600, u'x'));
  EXPECT_EQ(editor->toPlainText().size(), NoteBottomSheet::kMaxLength);
  editor->clear();
  tap(find<ButtonContainer>("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  ASSERT_TRUE(done->get().has_value());
  EXPECT_EQ(done->get()->note, QString());
}

// A number is handed over without closing the sheet, while clearing closes it. Key 3 after a set
// 12 gives 123, and twelve nines need the 64-bit type. Deleting the 5 leaves nothing: the ticket
// is removed if the shop allows it, otherwise there is a toast and neither callback runs.
TEST_F(SheetsTest, TicketSendsTheTypedNumberAndClearsOnlyWhenTheShopAllowsIt) {
  struct Case {
    const char* name;
    std::optional<qint64> start;
    std::vector<const char*> keys;
    bool requiresTicket;
    std::vector<qint64> selected;
    bool removed;
    bool closed;
    QString toast;
  } cases[] = {
      {"starts from the set number", 12, {"3"}, false, {123}, false, false, {}},
      {"00 alone is 0", std::nullopt, {"00"}, false, {0}, false, false, {}},
      {"twelve digits fit",
       std::nullopt,
       {"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"},
       false,
       {999999999999},
       false,
       false,
       {}},
      {"empty clears the ticket", 5, {"delete"}, false, {}, true, true, {}},
      {"empty while required",
       5,
       {"delete"},
       true,
       {},
       false,
       false,
       u"Ticket number is required!"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<qint64> selected;
    bool removed = false;
    auto done = zelmora_test::start(BaseBottomSheet::show<bool>(
        page, new InputTicketBottomSheet(
                  c.start, [&](qint64 n) { selected.push_back(n); }, [&] { removed = true; },
                  [&] { return c.requiresTicket; })));
    for (const char* k : c.keys) key(QString::fromLatin1(k));
    tap(find<ButtonContainer>("confirmButton"));
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(removed, c.removed);
    // `value(0)` gives an empty string when there is no toast, so the same check covers the cases
    // that expect none.
    EXPECT_EQ(toastTexts().value(0), c.toast);
    if (!c.closed) {
      EXPECT_EQ(root->depth(), 2) << "the caller closes it";
      root->pop();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    clock->advance(5000ms);  // the toast goes before the next case
  }
}

// The keyboard types the ticket number as the keypad does, wherever the sheet's focus is: the
// number it opens with is shown selected and the first key replaces it; Return confirms.
TEST_F(SheetsTest, TheTicketNumberTakesTheKeyboard) {
  std::vector<qint64> selected;
  auto done = zelmora_test::start(BaseBottomSheet::show<bool>(
      page, new InputTicketBottomSheet(
                12, [&](qint64 n) { selected.push_back(n); }, [] {}, [] { return false; })));
  // Runs the calls queued while the sheet opened, before its focus is looked up.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  QWidget* focus = frame()->window()->focusWidget();
  ASSERT_NE(focus, nullptr);
  ASSERT_TRUE(frame()->isAncestorOf(focus)) << focus->objectName().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return find<QLineEdit>("ticketNumber")->selectedText() == u"12"_s; }, 2000));
  // Backspace removes the whole selected "12"; if it took one digit, the text would end up as
  // "145". The "x" is dropped, which leaves "45".
  QTest::keyClick(focus, Qt::Key_Backspace);
  QTest::keyClicks(focus, u"4x5"_s);
  EXPECT_EQ(find<QLineEdit>("ticketNumber")->text(), u"45"_s);
  // The key is typed where the sheet's focus is, not only in the number.
  QWidget* other = find<ButtonContainer>("confirmButton");
  other->setFocus(Qt::TabFocusReason);
  QTest::keyClick(other, Qt::Key_6);
  EXPECT_EQ(find<QLineEdit>("ticketNumber")->text(), u"456"_s);
  // Return on the focused button hands over 456 once, and the sheet remains open until the pop
  // below.
  QTest::keyClick(other, Qt::Key_Return);
  EXPECT_EQ(selected, std::vector<qint64>{456});
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
}

TEST_F(SheetsTest, CustomerIsNoneWhenEmptyAndAPhoneAloneGivesOne) {
  struct Case {
    const char* name;
    QString typedName;
    QString typedPhone;
    bool closes;
    std::optional<std::pair<QString, bool>> customer;  // name, has a phone
  } cases[] = {
      {"both empty", {}, {}, true, std::nullopt},
      {"name only", u"an nguyen"_s, {}, true, std::pair(u"An Nguyen"_s, false)},
      {"phone only", {}, u"0912345678"_s, true, std::pair(QString(), true)},
      {"invalid phone", u"Bo"_s, u"12"_s, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two levels: the outer optional says whether the callback ran, the inner one whether it got a
    // customer. Both fields empty means called with none; an invalid phone means not called at
    // all.
    std::optional<std::optional<Customer>> entered;
    // No navigator has depth -1, so a callback that never ran can't pass for one that ran at depth
    // 1.
    int depthAtEntry = -1;
    auto done = zelmora_test::start(BaseBottomSheet::show<bool>(
        page, new InputCustomerInfoBottomSheet([&](std::optional<Customer> customer) {
          entered = std::move(customer);
          depthAtEntry = root->depth();
        })));
    auto* name = find<QLineEdit>("name");
    name->setFocus();
    QTest::keyClicks(name, c.typedName);
    find<QLineEdit>("phone")->setText(c.typedPhone);
    tap(find<ButtonContainer>("confirmButton"));
    // The phone "12" is refused: the error text appears, nothing is handed over and the sheet
    // stays, so the test pops it to end the task.
    if (!c.closes) {
      EXPECT_FALSE(entered.has_value());
      EXPECT_FALSE(find<ThemedLabel>("phoneError")->text().isEmpty());
      root->pop();
      ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
      continue;
    }
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(depthAtEntry, 1) << "closed before handing over";
    ASSERT_EQ(entered->has_value(), c.customer.has_value());
    if (c.customer) {
      EXPECT_EQ((*entered)->fullName, c.customer->first);
      // A missing phone and an empty one both count as no phone.
      EXPECT_EQ(!(*entered)->phoneNumber.value_or(QString()).isEmpty(), c.customer->second);
      if (c.customer->second) {
        // Typed as 0912345678 but handed over in the form that starts with "+", so it can't be
        // compared with the typed text.
        EXPECT_TRUE((*entered)->phoneNumber->startsWith(u'+'));
      }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

}  // namespace
}  // namespace zelmora
