// The decimal edit rule of the inventory's quantity inputs: the table of edits, a text the
// program sets, and typing into a bound line edit.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/inventory/common/widgets/decimal_text_input_formatter.h"
#include "app/presentation/kit/form/text_input_binding.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

struct EditCase {
  QString before;
  QString edited;
  int caret;
  QString expected;
  int expectedCaret;
};

TEST(DecimalTextInputFormatter, AnEditWithTooManyDecimalsKeepsTheTextShownBefore) {
  const std::vector<EditCase> cases = {
      {u""_s, u"."_s, 1, u"0."_s, 2},
      {u"12.3"_s, u"12.34"_s, 5, u"12.34"_s, 5},
      {u"12.34"_s, u"12.345"_s, 6, u"12.34"_s, 5},
      {u""_s, u".5"_s, 2, u".5"_s, 2},
      {u"1."_s, u"1.."_s, 3, u"1.."_s, 3},
      {u"1"_s, u"1.2.3"_s, 5, u"1"_s, 1},  // pasted
      {u"7"_s, u"75"_s, 2, u"75"_s, 2},
      {u"0.5"_s, u""_s, 0, u""_s, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edited.toStdString());
    DecimalTextInputFormatter formatter(2);
    formatter.setEditingValue(c.before, int(c.before.size()));
    int told = 0;
    QObject::connect(&formatter, &TextController::changed, [&told] { ++told; });
    formatter.setEditingValue(c.edited, c.caret);
    EXPECT_EQ(formatter.text(), c.expected);
    EXPECT_EQ(formatter.cursor(), c.expectedCaret);
    EXPECT_EQ(told, c.expected == c.before ? 0 : 1);
  }
}

TEST(DecimalTextInputFormatter, TheCaretMovedBeforeARefusedEditComesBack) {
  DecimalTextInputFormatter formatter(1);
  formatter.setEditingValue(u"3.5"_s, 3);
  formatter.setCursor(1);
  formatter.setEditingValue(u"3.55"_s, 4);
  EXPECT_EQ(formatter.text(), u"3.5"_s);
  EXPECT_EQ(formatter.cursor(), 1);
  // No decimals allowed: the point alone still becomes "0.", any digit after it is refused.
  DecimalTextInputFormatter whole(0);
  whole.setEditingValue(u"."_s, 1);
  EXPECT_EQ(whole.text(), u"0."_s);
  whole.setEditingValue(u"0.1"_s, 3);
  EXPECT_EQ(whole.text(), u"0."_s);
}

TEST(DecimalTextInputFormatter, ATextTheProgramSetsIsKeptAsGiven) {
  DecimalTextInputFormatter formatter(2, u"1.23456"_s);
  EXPECT_EQ(formatter.text(), u"1.23456"_s);
  formatter.setText(u"."_s);
  EXPECT_EQ(formatter.text(), u"."_s);
  formatter.setText(u"9.876"_s);
  EXPECT_EQ(formatter.text(), u"9.876"_s);
}

TEST(DecimalTextInputFormatter, TypingIntoABoundInputShowsTheRule) {
  DecimalTextInputFormatter formatter(2);
  QLineEdit input;
  bindTextInput(&input, &formatter);
  input.show();
  QTest::keyClicks(&input, u"."_s);
  EXPECT_EQ(input.text(), u"0."_s);
  EXPECT_EQ(input.cursorPosition(), 2);
  QTest::keyClicks(&input, u"256"_s);
  EXPECT_EQ(input.text(), u"0.25"_s);
  EXPECT_EQ(formatter.text(), u"0.25"_s);
  EXPECT_EQ(input.cursorPosition(), 4);
  input.selectAll();
  // Typed key by key, the second point is one decimal and the "3" after it a third.
  QTest::keyClicks(&input, u"1.2.3"_s);
  EXPECT_EQ(input.text(), u"1.2."_s);
  EXPECT_EQ(formatter.text(), u"1.2."_s);
}

}  // namespace
}  // namespace zelmora
