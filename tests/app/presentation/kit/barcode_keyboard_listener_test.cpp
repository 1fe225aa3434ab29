/*
 * Checks barcode scanning in three stages: the buffer alone, fed with characters at chosen times;
 * the mapping from key events to buffer items; and listeners in a real window that receives key
 * releases. An item joins the buffer if it follows the last one closely enough, and the end marker
 * turns the buffer into a code, which a listener hands to its callback. Time comes from a counter
 * that the tests set themselves, so gaps are exact and do not depend on the speed of the machine.
 */
#include "app/presentation/kit/barcode_keyboard_listener.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;

// Items at given times (ms); '\n' is Enter.
struct Step {
  // Time on the test's clock, not the distance from the step before.
  qint64 atMs;
  char item;
};

// The gap counts from the previous item and also applies to Enter. In the third case 'y' comes at
// 10 and 'a' at 111, a gap of 101, so "xy" is dropped and "ab" remains. In the fourth, Enter at
// 101 drops the 'a' and still ends a code, an empty one.
TEST(BarcodeBufferTest, CodesFollowTheGapRule) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<QString> codes;
  } cases[] = {
      {"burst within 100 ms", {{0, 'a'}, {40, 'b'}, {80, '1'}, {120, '\n'}}, {u"ab1"_s}},
      {"a gap of exactly 100 ms still joins", {{0, 'a'}, {100, 'b'}, {200, '\n'}}, {u"ab"_s}},
      {"a gap drops what came before",
       {{0, 'x'}, {10, 'y'}, {111, 'a'}, {150, 'b'}, {160, '\n'}},
       {u"ab"_s}},
      {"Enter after a pause gives an empty code", {{0, 'a'}, {101, '\n'}}, {QString()}},
      {"Enter alone", {{0, '\n'}}, {QString()}},
      {"two codes in a row", {{0, '1'}, {5, '\n'}, {10, '2'}, {15, '\n'}}, {u"1"_s, u"2"_s}},
      {"hand typing never completes", {{0, 'a'}, {300, 'b'}, {600, 'c'}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 now = 0;
    // The lambda holds a reference to now, so setting now before feed() is what moves the buffer's
    // clock.
    BarcodeBuffer buffer(100ms, [&now] { return now; });
    std::vector<QString> codes;
    for (const Step& step : c.steps) {
      now = step.atMs;
      // feed() gives a value only when a code ends. An empty code is a value too, so Enter alone
      // adds one entry while hand typing adds none.
      if (auto code = buffer.feed(QChar::fromLatin1(step.item))) codes.push_back(*code);
    }
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(BarcodeBufferTest, AHugeBurstKeepsOnlyItsTailAndStaysBounded) {
  // Stays at 0 throughout, so no gap ever clears the buffer and only the length limit can shorten
  // it.
  qint64 now = 0;
  BarcodeBuffer buffer(100ms, [&now] { return now; });
  QString expected;
  for (int i = 0; i < 10000; ++i) {
    const QChar c = QChar::fromLatin1(static_cast<char>('a' + i % 26));
    buffer.feed(c);
    ASSERT_LE(buffer.size(), BarcodeBuffer::kMaxLength);
    expected += c;
  }
  // The oldest characters go first: the last one fed has i = 9999, and 9999 % 26 = 15, so the code
  // ends in 'p'.
  EXPECT_EQ(buffer.feed(BarcodeBuffer::kEndMarker), expected.right(BarcodeBuffer::kMaxLength));
  EXPECT_EQ(buffer.size(), 0);
}

// An empty optional means the event adds nothing to the buffer. The accepted range ends at 'z'
// (122), so '{' (123) is the first character beyond it, and a shifted letter is lowered before it
// counts.
TEST(BarcodeBufferTest, KeyEventsMapToItems) {
  struct Case {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    std::optional<QChar> item;
  } cases[] = {
      {"letter release", QEvent::KeyRelease, Qt::Key_A, {}, u"a"_s, false, QChar(u'a')},
      {"shifted letter counts lower-case", QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, u"A"_s,
       false, QChar(u'a')},
      {"digit", QEvent::KeyRelease, Qt::Key_1, {}, u"1"_s, false, QChar(u'1')},
      {"space", QEvent::KeyRelease, Qt::Key_Space, {}, u" "_s, false, QChar(u' ')},
      {"press ignored", QEvent::KeyPress, Qt::Key_A, {}, u"a"_s, false, std::nullopt},
      {"repeat ignored", QEvent::KeyRelease, Qt::Key_A, {}, u"a"_s, true, std::nullopt},
      {"main Enter ends",
       QEvent::KeyRelease,
       Qt::Key_Return,
       {},
       u"\r"_s,
       false,
       BarcodeBuffer::kEndMarker},
      {"keypad Enter ignored", QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, u"\r"_s,
       false, std::nullopt},
      {"keypad digit ignored", QEvent::KeyRelease, Qt::Key_5, Qt::KeypadModifier, u"5"_s, false,
       std::nullopt},
      {"shift ignored", QEvent::KeyRelease, Qt::Key_Shift, {}, QString(), false, std::nullopt},
      {"tab ignored", QEvent::KeyRelease, Qt::Key_Tab, {}, u"\t"_s, false, std::nullopt},
      {"arrow ignored", QEvent::KeyRelease, Qt::Key_Left, {}, QString(), false, std::nullopt},
      {"brace beyond 122 ignored", QEvent::KeyRelease, Qt::Key_BraceLeft, Qt::ShiftModifier, u"{"_s,
       false, std::nullopt},
      {"non-Latin letter ignored", QEvent::KeyRelease, 0, {}, u"\u00E9"_s, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QKeyEvent event(c.type, c.key, c.modifiers, c.text, c.autoRepeat);
    EXPECT_EQ(barcodeItemOf(event), c.item);
  }
}

// Keys go through the window as a real keyboard's do.
class BarcodeListenerTest : public testing::Test {
 protected:
  // Despite their names, outer and inner are siblings in one layout; neither contains the other.
  // Both read the same now, so one step of the clock moves both.
  BarcodeListenerTest() {
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    field = new QLineEdit;
    field->setObjectName(u"search"_s);
    field->setFocusPolicy(Qt::ClickFocus);  // no focus until a test gives it
    outer = new BarcodeKeyboardListener(nullptr, [this](const QString& c) { outerCodes << c; });
    inner = new BarcodeKeyboardListener(nullptr, [this](const QString& c) { innerCodes << c; });
    outer->setNow([this] { return now; });
    inner->setNow([this] { return now; });
    layout->addWidget(outer);
    layout->addWidget(inner);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    // A field can only take keyboard focus in an active window. ASSERT macros return from the
    // function and cannot be used in a constructor, hence EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Sends releases only, since presses add nothing. The clock moves after each key: "ab1\n" from
  // 1000 arrives at 1000, 1010, 1020 and 1030, and the next call starts at 1040.
  void type(const QString& keys, qint64 stepMs = 10) {
    for (QChar c : keys) {
      // QKeySequence turns a printable character into its key code, 'a' into Qt::Key_A; Enter is
      // mapped by hand.
      const int key = c == u'\n' ? int(Qt::Key_Return) : QKeySequence(QString(c))[0].key();
      QTest::keyRelease(window.windowHandle(), Qt::Key(key), {});
      QCoreApplication::processEvents();
      now += stepMs;
    }
  }

  qint64 now = 1000;
  QWidget window;
  QLineEdit* field;
  BarcodeKeyboardListener* outer;
  BarcodeKeyboardListener* inner;
  QStringList outerCodes, innerCodes;
};

TEST_F(BarcodeListenerTest, EveryMountedListenerDeliversTheCodeOnce) {
  type(u"ab1\n"_s);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !outerCodes.isEmpty() && !innerCodes.isEmpty(); }, 1000));
  // Comparing the whole list also catches a code that was delivered twice.
  EXPECT_EQ(outerCodes, QStringList{u"ab1"_s});
  EXPECT_EQ(innerCodes, QStringList{u"ab1"_s});
}

TEST_F(BarcodeListenerTest, AFocusedTextFieldTakesTheKeysAndTheListenerCollectsNothing) {
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
  type(u"ab1\n"_s);
  // Gives a late delivery one more turn to arrive before the lists are checked for being empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(outerCodes.isEmpty());
  EXPECT_EQ(outer->buffer().size(), 0);
  // Once the field lets go, scanning works again.
  field->clearFocus();
  type(u"9\n"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !outerCodes.isEmpty(); }, 1000));
  // Exactly "9": nothing of the "ab1" typed into the field has leaked into this code.
  EXPECT_EQ(outerCodes, QStringList{u"9"_s});
}

TEST_F(BarcodeListenerTest, AFlood10000KeysLongIsBoundedAndStillEndsInACode) {
  // Sent straight to the window without type(), so now stands still and no gap interrupts the
  // flood.
  for (int i = 0; i < 10000; ++i) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_7, {}, u"7"_s);
    QCoreApplication::sendEvent(window.windowHandle(), &release);
    ASSERT_LE(outer->buffer().size(), BarcodeBuffer::kMaxLength);
  }
  // A step of 0 is enough, as Enter arrives at the same clock time as the last 7 and therefore
  // ends the full buffer.
  type(u"\n"_s, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !outerCodes.isEmpty(); }, 2000));
  EXPECT_EQ(outerCodes.front(), QString(BarcodeBuffer::kMaxLength, u'7'));
}

}  // namespace
}  // namespace zelmora
