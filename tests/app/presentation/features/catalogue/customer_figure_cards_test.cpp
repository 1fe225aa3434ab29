// The customer detail's eight figure cards: what each card says for known and unknown
// figures, and the cards' rows.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "app/presentation/features/catalogue/customer/widgets/customer_figure_cards.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/fixed_clock.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Checks the eight customer figure cards, first as plain texts from customerFigureTexts and then
// as laid-out widgets. The text test goes through an empty CustomerFigures, a full one and single
// frequencies, reading the cards by position, so the order of captions is part of what it fixes.
// The clock is held at 15:00 on 20 May 2026 because the last visit is worded relative to now. The
// widget test checks positions, widths and text contrast.
class CustomerFigureCardsTest : public ::testing::Test {
 protected:
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 15, 0).microsecondsSinceEpoch()};
};

TEST_F(CustomerFigureCardsTest, EachCardsTextKnownAndUnknown) {
  const QString none = u"\u2014"_s;
  const auto unknown = customerFigureTexts(CustomerFigures{});
  ASSERT_EQ(unknown.size(), 8u);
  QStringList captions, values;
  for (const auto& card : unknown) {
    captions << card.caption;
    values << card.value;
    EXPECT_TRUE(card.secondLine.isEmpty()) << card.caption.toStdString();
  }
  EXPECT_EQ(captions, (QStringList{u"Last visit"_s, u"Visit frequency"_s, u"Total visits"_s,
                                   u"Points balance"_s, u"Total spent"_s, u"Avg order value"_s,
                                   u"Lowest order"_s, u"Highest order"_s}));
  EXPECT_EQ(values, QStringList(8, none));
  EXPECT_EQ(unknown[1].unit, u"visits / mo"_s);  // the unit follows even "—"

  // Amounts are in cents: 10000 reads $100.00. The visit on 18 May against the fixed 20 May reads
  // "2 days ago", with the exact time on the second line.
  const auto known = customerFigureTexts({.totalSpent = 10000,
                                          .totalVisits = 4,
                                          .averageOrder = 2500,
                                          .lastVisit = DateTime::local(2026, 5, 18, 9, 5),
                                          .points = 850,
                                          .lowestOrder = 1500,
                                          .highestOrder = 4500,
                                          .visitFrequency = 2.0});
  values.clear();
  for (const auto& card : known) values << card.value;
  EXPECT_EQ(values, (QStringList{u"2 days ago"_s, u"2.0"_s, u"4"_s, u"850"_s, u"$100.00"_s,
                                 u"$25.00"_s, u"$15.00"_s, u"$45.00"_s}));
  EXPECT_EQ(known[0].secondLine, u"18/05/26 09:05 AM"_s);
  // A whole frequency keeps one decimal, 2.0, where QString::number would give 2; fractions such
  // as 3.25 are written as QString::number gives them.
  for (double frequency : {1.3, 3.25})
    EXPECT_EQ(customerFigureTexts({.visitFrequency = frequency})[1].value,
              QString::number(frequency));
}

TEST_F(CustomerFigureCardsTest, FourEqualCardsARowTenUnitsApartReadableOnWhite) {
  CustomerFigureCards cards(CustomerFigures{.totalVisits = 3});
  cards.resize(900, 300);
  cards.show();
  QApplication::processEvents();
  ASSERT_EQ(cards.cards().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    // Cards 0 to 3 are held to the top of card 0 and 4 to 7 to that of card 4, which makes two
    // rows.
    EXPECT_EQ(cards.cards()[i]->y(), cards.cards()[i < 4 ? 0 : 4]->y()) << i;
    EXPECT_NEAR(cards.cards()[i]->width(), cards.cards()[0]->width(), 1) << i;
  }
  EXPECT_GT(cards.cards()[4]->y(), cards.cards()[0]->y());
  // QRect's right() is x + width - 1, hence the further 1 taken off to get the true gap.
  EXPECT_NEAR(cards.cards()[1]->x() - cards.cards()[0]->geometry().right() - 1,
              Scale::px(Scale::w(10)), 1);
  for (QLabel* label : cards.findChildren<QLabel*>())
    EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText).rgba(), 0xFFFFFFFF), 4.5)
        << label->text().toStdString();
}

}  // namespace
}  // namespace zelmora
