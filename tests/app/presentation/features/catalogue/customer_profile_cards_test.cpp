// The customer detail's profile cards: what each says, how many stand in a row, and which of
// them lead to the edit tab by pointer and keyboard.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/features/catalogue/customer/widgets/customer_profile_cards.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Pins down the seven profile items derived from a customer and an optional CRM detail, then the
// widget that draws them as cards. The item test compares formatted text and fallbacks without
// building a widget. The widget tests share a fixture that holds the design scale and throttle
// clock, and feed an empty customer through the same item function, so layout and focus are judged
// on placeholder values. Item order matters throughout, because the tests pick cards by index: the
// first five are editable, the last two are read-only.
QStringList values(const std::vector<CustomerProfileItem>& items) {
  QStringList out;
  for (const auto& item : items) out << item.value;
  return out;
}

TEST(CustomerProfileItems, ValuesFallbacksAndWhichAreEditable) {
  FakeUtilsContext utils;
  // A zone behind UTC exposes any shift to local time: midnight UTC on 7 September is still the
  // evening of the 6th there, so expecting 07/09/90 proves the birthday keeps its UTC date.
  zelmora_test::ScopedTimeZone west{"PST8PDT"};
  Customer full;
  full.phoneNumber = u"+84912345678"_s;
  full.email = u"anh@example.com"_s;
  full.firstName = u"Minh Anh"_s;
  full.lastName = u"Phạm"_s;
  full.gender = Gender::female;
  full.dob = DateTime::utc(1990, 9, 7, 0, 0);
  full.tierName = u"Silver"_s;
  CrmCustomerDetail detail;
  detail.loyalty.tierName = u"Gold"_s;
  detail.memberSince = DateTime::utc(2025, 3, 10, 12, 0);
  CrmCustomerDetail noTier;
  // A detail that is present but has no tier name must not hide the record's Silver; its unset
  // memberSince yields the placeholder.
  noTier.loyalty.tierName = QString();

  struct Case {
    const char* name;
    Customer customer;
    std::optional<CrmCustomerDetail> detail;
    QStringList expected;
  };
  for (const Case& c : std::vector<Case>{
           {"everything known, the detail's tier wins",
            full,
            detail,
            {u"+84 912 345 678"_s, u"anh@example.com"_s, u"Minh Anh Phạm"_s, u"Female"_s,
             u"07/09/90"_s, u"Gold"_s, u"10/03/25"_s}},
           {"an empty detail tier falls back to the record's",
            full,
            noTier,
            {u"+84 912 345 678"_s, u"anh@example.com"_s, u"Minh Anh Phạm"_s, u"Female"_s,
             u"07/09/90"_s, u"Silver"_s, u"--"_s}},
           {"nothing known", Customer{}, std::nullopt, QStringList(7, u"--"_s)},
       })
    EXPECT_EQ(values(customerProfileItems(c.customer, c.detail)), c.expected) << c.name;

  // Tier and registration date, the last two items, are the ones the customer's edit form cannot
  // change.
  const auto items = customerProfileItems(full, detail);
  std::vector<bool> editable;
  for (const auto& item : items) editable.push_back(item.editable);
  EXPECT_EQ(editable, (std::vector<bool>{true, true, true, true, true, false, false}));
  EXPECT_EQ(items.front().label, u"Phone number"_s);
  EXPECT_EQ(items.back().label, u"Registration date"_s);
}

class CustomerProfileCardsTest : public ::testing::Test {
 protected:
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
};

TEST_F(CustomerProfileCardsTest, ThreeOrFourEqualCardsARowByTheWidth) {
  // The argument is in design units, not pixels; the step from three to four falls between 750 and
  // 760.
  EXPECT_EQ(customerProfileCardsPerRow(740), 3);
  EXPECT_EQ(customerProfileCardsPerRow(750), 3);
  EXPECT_EQ(customerProfileCardsPerRow(760), 4);

  CustomerProfileCards cards(customerProfileItems(Customer{}, std::nullopt), {});
  const double unit = Scale::w(1);
  for (const auto& [units, perRow] : std::vector<std::pair<int, int>>{{740, 3}, {760, 4}}) {
    // The widget takes pixels, so design units are multiplied by the current scale before
    // resizing.
    cards.resize(static_cast<int>(units * unit), 300);
    cards.show();
    QApplication::processEvents();
    EXPECT_EQ(cards.cardsPerRow(), perRow) << units;
    const int top = cards.cards()[0]->y();
    // Cards sharing the first card's y make up the first row, which checks the real layout against
    // the reported count.
    int inFirstRow = 0;
    for (QWidget* card : cards.cards()) {
      if (card->y() == top) ++inFirstRow;
      EXPECT_NEAR(card->width(), cards.cards()[0]->width(), 1) << units;
    }
    EXPECT_EQ(inFirstRow, perRow) << units;
    // QRect::right() is x + width - 1, hence the extra 1: a card at 0 of width 100 has right 99,
    // and a neighbour at 108 leaves 108 - 99 - 1 = 8.
    const int gap = cards.cards()[1]->x() - cards.cards()[0]->geometry().right() - 1;
    EXPECT_NEAR(gap, Scale::px(Scale::w(8)), 1) << units;
  }
}

TEST_F(CustomerProfileCardsTest, EditableCardsLeadToTheEditTabAndReadOnlyOnesDoNot) {
  int edits = 0;
  QWidget window;
  // The window owns the cards. The counter is declared before the window, so it outlives the
  // callback that refers to it.
  auto* cards = new CustomerProfileCards(
      customerProfileItems(Customer{}, std::nullopt), [&] { ++edits; }, &window);
  window.resize(1000, 300);
  cards->resize(1000, 300);
  window.show();
  // Without an active window QApplication::focusWidget() can be null, and the loop below
  // dereferences it.
  QApplication::setActiveWindow(&window);
  ASSERT_EQ(cards->cards().size(), 7u);

  // Tab walks the five editable cards only; Return and Space on one ask for the edit tab.
  cards->cards()[0]->setFocus(Qt::TabFocusReason);
  QStringList walked;
  // Even steps press Return and odd ones Space, so five cards give five edits. The name is
  // recorded before Tab moves the focus on.
  for (int i = 0; i < 5; ++i) {
    walked << QApplication::focusWidget()->accessibleName();
    EXPECT_TRUE(showsFocusFrame(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Space : Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(walked, (QStringList{u"Phone number"_s, u"Email address"_s, u"Full name"_s, u"Gender"_s,
                                 u"Birthday"_s}));
  EXPECT_EQ(edits, 5);
  // These clicks are judged by the final count: 5 from the keyboard, 0 from these two and 1 from
  // the editable card make 6.
  for (QWidget* card : {cards->cards()[5], cards->cards()[6]}) {
    EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(card->findChild<QWidget*>(u"profileEditMark"_s), nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
  }
  QTest::mouseClick(cards->cards()[2], Qt::LeftButton);
  EXPECT_EQ(edits, 6);

  // Caption and value read at 4.5:1 on the white card.
  for (QWidget* card : cards->cards())
    for (QLabel* label : card->findChildren<QLabel*>())
      EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText).rgba(), 0xFFFFFFFF), 4.5)
          << label->text().toStdString();
}

}  // namespace
}  // namespace zelmora
