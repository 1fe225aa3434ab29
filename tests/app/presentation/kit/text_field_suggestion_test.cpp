/*
 * Checks the suggestion filter by itself, then a field with its drop-down list in an active
 * window. Gaining focus starts a delay on a manual clock, and the list opens when it ends if
 * something matches. Typing then narrows, hides or brings back a list that has opened, and
 * choosing a row fills the input and gives up focus.
 */
#include "app/presentation/kit/text_field_suggestion.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;

TEST(SuggestionMatchTest, ComparesDigitsAnywhere) {
  const QStringList numbers{u"0912345678"_s, u"0987654321"_s, u"+14155550100"_s};
  // The digits of the typed text are searched for as one run: "(091)-2" becomes 0912, which
  // 0912345678 contains. Text without a digit filters nothing out, while digits found nowhere give
  // an empty list.
  struct Case {
    QString typed;
    QStringList shown;
  } cases[] = {
      {u""_s, numbers},
      {u"345"_s, {u"0912345678"_s}},      // inside, not at the start
      {u"(091)-2"_s, {u"0912345678"_s}},  // mask punctuation is ignored
      {u"09"_s, {u"0912345678"_s, u"0987654321"_s}},
      {u"(___)"_s, numbers},  // no digits yet
      {u"4155"_s, {u"+14155550100"_s}},
      {u"777"_s, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    EXPECT_EQ(SuggestionMatch::filter(numbers, c.typed, SuggestionInputType::phone), c.shown);
  }
}

class SuggestionFieldTest : public testing::Test {
 protected:
  SuggestionFieldTest() {
    // The scheduler is static, so it is set before the field exists and put back to null in the
    // destructor, or the next test would inherit this clock.
    SingleTextFieldSuggestion::setScheduler(clock);
    window.resize(500, 400);
    auto* column = new QVBoxLayout(&window);
    controller = new QLineEdit;
    other = new QLineEdit;
    SingleTextFieldSuggestion::Options options;
    options.label = u"Employee's Phone Number"_s;
    options.suggestions = {u"0912345678"_s, u"0987654321"_s};
    field = new SingleTextFieldSuggestion(controller, options);
    controller->setFocusPolicy(Qt::ClickFocus);  // no focus until a test gives it
    other->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(field);
    column->addWidget(other);
    column->addStretch(1);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~SuggestionFieldTest() override { SingleTextFieldSuggestion::setScheduler(nullptr); }
  // A failed ASSERT here ends this helper only; the calling test goes on.
  void focus(QWidget* w) {
    w->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }, 1000));
  }

  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  QWidget window;
  QLineEdit* controller;
  QLineEdit* other;
  SingleTextFieldSuggestion* field;
};

TEST_F(SuggestionFieldTest, OpensOnFocusAfterTheDelayAndChoosingFillsAndEndsEditing) {
  focus(controller);
  // The two steps bracket the delay: nothing at 149 ms, the list at 150.
  clock->advance(149ms);
  EXPECT_FALSE(field->isListShown());
  clock->advance(1ms);
  ASSERT_TRUE(field->isListShown());
  auto* panel = field->listPanel();
  // The panel is a child of the window, not of the field, so its position is compared in window
  // coordinates, 5 pixels below the input.
  EXPECT_EQ(panel->parentWidget(), &window);
  EXPECT_EQ(panel->y(), controller->mapTo(&window, QPoint(0, controller->height())).y() + 5);

  // "765" occurs inside 0987654321 alone; the next key makes it "7650", which neither number
  // contains.
  QTest::keyClicks(controller, u"765"_s);
  EXPECT_EQ(field->filtered(), QStringList{u"0987654321"_s});
  QTest::keyClicks(controller, u"0"_s);
  EXPECT_FALSE(field->isListShown()) << "no empty box over the fields below";
  EXPECT_TRUE(panel->isHidden());

  controller->clear();
  EXPECT_TRUE(field->isListShown()) << "matches again while the field has focus";
  auto* list = panel->findChild<QListView*>(u"suggestions"_s);
  const QRect row = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(controller->text(), u"0987654321"_s);
  EXPECT_FALSE(field->isListShown());
  EXPECT_FALSE(controller->hasFocus());
}

TEST_F(SuggestionFieldTest, TypingNeverOpensTheList) {
  // The delay runs out while nothing matches, so this focus never opens the list. A matching text
  // set later does not make up for it, unlike the test above, where the list had already opened
  // before it was hidden.
  controller->setText(u"555"_s);  // nothing matches
  focus(controller);
  clock->advance(200ms);
  EXPECT_FALSE(field->isListShown());
  controller->setText(u"09"_s);
  clock->advance(200ms);
  EXPECT_FALSE(field->isListShown()) << "opens only at the next focus";
  focus(other);
  focus(controller);
  clock->advance(200ms);
  EXPECT_TRUE(field->isListShown());
  focus(other);
  // The clock moves before the check, so the test does not pin whether the list closes at once or
  // after a delay.
  clock->advance(150ms);
  EXPECT_FALSE(field->isListShown());
}

TEST_F(SuggestionFieldTest, ADelayDueAfterTheFieldIsGoneDoesNothing) {
  focus(controller);
  EXPECT_EQ(clock->pending(), 1u);
  delete field;
  EXPECT_EQ(clock->pending(), 0u) << "disposal cancels the pending opening";
}

}  // namespace
}  // namespace zelmora
