// The customer views' shared order pieces: the date grouping and the shares as tables (local
// clock on Wednesday 20 May 2026, 10:00), then the order and favourite rows and the cards that
// hold them.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_order_entries.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/fixed_clock.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Checks how orders and favourite products become date captions, rows, cards and percentages. The
// pure functions run over tables of cases; the widgets are built straight from small structs of
// properties and read back through their accessors. The fixture fixes the clock at the moment
// below, so captions such as Today and This week do not depend on the day the tests run. Presses
// also depend on a throttle clock, which the tests move by hand between one press and the next.
const DateTime kRowsNow = DateTime::local(2026, 5, 20, 10, 0);

// The one text serves as both id and code, and a null time makes an undated order. Total, item
// count and payment method stay unset, so a test that needs them sets them itself.
CrmOrderSummary order(const char* id, std::optional<DateTime> at) {
  CrmOrderSummary o;
  o.id = QString::fromUtf8(id);
  o.code = QString::fromUtf8(id);
  o.createdAt = at;
  return o;
}

// Counts back within May 2026 from the 20th, at a quarter past the given hour: daysBefore(3, 14)
// is 17 May at 14:15.
DateTime daysBefore(int days, int hour = 9) {
  return DateTime::local(2026, 5, 20 - days, hour, 15);
}

// Captions as "[caption]", rows as their id with "*" when the date is hidden.
QStringList shape(const std::vector<CrmOrderListEntry>& entries) {
  // Flattens the entry list into strings so that one comparison covers the captions, the order of
  // the rows and the hidden dates together.
  QStringList out;
  for (const auto& entry : entries) {
    if (const auto* header = std::get_if<CrmOrderHeaderEntry>(&entry))
      out << u"["_s + header->caption + u"]"_s;
    else {
      // An entry that is not a header has to be a row: std::get throws on any other alternative,
      // which fails the test instead of passing over the entry. A row without an id is written as
      // an empty string.
      const auto& row = std::get<CrmOrderRowEntry>(entry);
      out << row.order.id.value_or(QString()) + (row.hideDate ? u"*"_s : QString());
    }
  }
  return out;
}

class CrmRowsTest : public ::testing::Test {
 protected:
  FakeUtilsContext utils;
  // Fixture members are built before the test body runs, so the fixed time already holds when the
  // first entry or widget is made.
  ScopedFixedClock clock{kRowsNow.microsecondsSinceEpoch()};
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
};

// Captions appear from three orders on; the two-order case gives bare rows with their dates shown.
// Dated orders are not sorted: a caption is written whenever it differs from the one before, so
// Yesterday can appear twice around Today. Undated orders are the exception and move behind all
// dated ones, keeping their own order.
TEST_F(CrmRowsTest, OrdersGroupUnderTheirDateCaptions) {
  struct Case {
    const char* name;
    std::vector<CrmOrderSummary> orders;
    QStringList expected;
  };
  // In the first case 17 May is a Sunday, three days back, and still falls under This week, while
  // 10 May falls under This month and 10 April under 04/2026. The star appears under Today and
  // Yesterday alone, where the caption already tells the day; under the wider captions the row has
  // to keep its date.
  const std::vector<Case> cases{
      {"every caption",
       {order("t", daysBefore(0)), order("y", daysBefore(1)), order("w", daysBefore(3)),
        order("m", daysBefore(10)), order("a", DateTime::local(2026, 4, 10, 9, 0)),
        order("u", std::nullopt)},
       {u"[Today]"_s, u"t*"_s, u"[Yesterday]"_s, u"y*"_s, u"[This week]"_s, u"w"_s,
        u"[This month]"_s, u"m"_s, u"[04/2026]"_s, u"a"_s, u"[Earlier]"_s, u"u"_s}},
      {"two orders: plain rows",
       {order("t", daysBefore(0)), order("u", std::nullopt)},
       {u"t"_s, u"u"_s}},
      {"a caption wherever it changes",
       {order("y1", daysBefore(1)), order("t", daysBefore(0)), order("y2", daysBefore(1))},
       {u"[Yesterday]"_s, u"y1*"_s, u"[Today]"_s, u"t*"_s, u"[Yesterday]"_s, u"y2*"_s}},
      {"later this month, then next month",
       {order("f", DateTime::local(2026, 5, 25, 9, 0)), order("j", DateTime::local(2026, 6, 3, 9)),
        order("t", daysBefore(0))},
       {u"[This month]"_s, u"f"_s, u"[06/2026]"_s, u"j"_s, u"[Today]"_s, u"t*"_s}},
      {"the undated keep their order at the end",
       {order("u1", std::nullopt), order("t", daysBefore(0)), order("u2", std::nullopt)},
       {u"[Today]"_s, u"t*"_s, u"[Earlier]"_s, u"u1"_s, u"u2"_s}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case name
  // tells which one it was.
  for (const Case& c : cases)
    EXPECT_EQ(shape(buildCrmOrderEntries(c.orders)), c.expected) << c.name;
}

// A share is the count over the total in percent, rounded to a whole number on its own, so the
// shares need not add up to 100: 1, 1, 1 gives 33 three times, 99 in all, and 1, 7 gives 13 and
// 88, 101 in all. The 12.5 also tells the rounding apart from half-to-even, which would give 12.
TEST_F(CrmRowsTest, SharesRoundHalfAwayAndAreZeroWithoutPurchases) {
  struct Case {
    std::vector<std::optional<std::int64_t>> counts;
    std::vector<int> shares;
  };
  for (const Case& c : {Case{{6, 3, 1}, {60, 30, 10}}, Case{{1, 1, 1}, {33, 33, 33}},
                        Case{{1, 7}, {13, 88}},  // 12.5 and 87.5 away from zero
                        Case{{0, std::nullopt}, {0, 0}}, Case{{std::nullopt}, {0}}}) {
    std::vector<CrmFavoriteProduct> favorites;
    for (const auto& count : c.counts) favorites.push_back({.purchaseCount = count});
    // The total is taken over the whole list before any share. A missing count adds nothing to it,
    // and a total of zero has to give shares of 0 rather than a division by zero.
    const std::int64_t total = crmTotalPurchases(favorites);
    std::vector<int> shares;
    for (const auto& f : favorites) shares.push_back(crmPurchaseShare(f.purchaseCount, total));
    EXPECT_EQ(shares, c.shares);
  }
}

// A missing code leaves the bare "#", a missing total a dash, and the parts of the meta line drop
// out together with their separators. Hiding the date removes the day but keeps the time, so
// 17/05/26 · 02:15 PM becomes 02:15 PM.
TEST_F(CrmRowsTest, TheOrderRowLeavesOutWhatItLacks) {
  struct Case {
    const char* name;
    CrmOrderSummary order;
    bool hideDate;
    QString code, total, meta;
  };
  CrmOrderSummary full = order("1042", daysBefore(3, 14));
  // Totals are in hundredths of the currency: 12345 reads $123.45. The payment method set below is
  // expected nowhere in the row's texts.
  full.total = 12345;
  full.itemCount = 3;
  full.paymentMethod = u"cash"_s;
  CrmOrderSummary bare;
  CrmOrderSummary undatedCount = bare;
  undatedCount.itemCount = 2;
  for (const Case& c :
       {Case{"full", full, false, u"#1042"_s, u"$123.45"_s, u"17/05/26 · 02:15 PM · 3 items"_s},
        Case{"date hidden", full, true, u"#1042"_s, u"$123.45"_s, u"02:15 PM · 3 items"_s},
        Case{"nothing but the row", bare, false, u"#"_s, u"—"_s, QString()},
        Case{"a count without a date", undatedCount, false, u"#"_s, u"—"_s, u"2 items"_s}}) {
    CrmOrderRow row({.order = c.order, .hideDate = c.hideDate});
    EXPECT_EQ(row.codeLabel()->text(), c.code) << c.name;
    EXPECT_EQ(row.totalLabel()->text(), c.total) << c.name;
    // A row with nothing to say may have no meta label at all, so a null label and an empty text
    // count as the same.
    EXPECT_EQ(row.metaLabel() ? row.metaLabel()->text() : QString(), c.meta) << c.name;
    // No case passes onReorder, and without that callback the row has no reorder button.
    EXPECT_EQ(row.reorderButton(), nullptr) << c.name;
  }
}

// The callback holds a reference to the list of reordered ids, which is declared before both rows
// and so outlives them. The idle row must call it once per press; the running row shows its button
// as loading and must not call it.
TEST_F(CrmRowsTest, ReorderRunsOnceAndNotWhileItsOrderIsRunning) {
  CrmOrderSummary past = order("880", daysBefore(10));
  std::vector<QString> reordered;
  auto onReorder = [&](const CrmOrderSummary& o) { reordered.push_back(o.id.value_or(QString())); };
  CrmOrderRow idle({.order = past, .compact = true, .onReorder = onReorder});
  idle.show();
  ASSERT_NE(idle.reorderButton(), nullptr);
  // The compact form still has to keep this minimum height.
  EXPECT_GE(idle.minimumHeight(), 64);
  QTest::mouseClick(idle.reorderButton(), Qt::LeftButton);
  EXPECT_EQ(reordered, std::vector<QString>{u"880"_s});
  // Moves the throttle clock past the click before, so the key press counts as a new press and not
  // as a repeat of it.
  throttle.clock->advance(std::chrono::seconds(1));
  idle.reorderButton()->setFocus();
  QTest::keyClick(idle.reorderButton(), Qt::Key_Space);
  EXPECT_EQ(reordered.size(), 2u) << "Space presses it too";

  CrmOrderRow running({.order = past, .onReorder = onReorder, .reordering = true});
  running.show();
  ASSERT_NE(running.reorderButton(), nullptr);
  EXPECT_TRUE(running.reorderButton()->isLoading());
  // The clock moves on here too, so that a click without effect is down to the running order and
  // not to the throttle.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(running.reorderButton(), Qt::LeftButton);
  EXPECT_EQ(reordered.size(), 2u);
  // The orange label is deepened to read on its light face.
  auto* label = idle.reorderButton()->findChild<ThemedLabel*>();
  ASSERT_NE(label, nullptr);
  // Measures the colour the label's palette really holds against the button face. A ratio of 4.5
  // is the usual minimum for normal-sized text.
  EXPECT_GE(
      contrastRatio(label->palette().color(QPalette::WindowText).rgba(), CrmRowColors::reorderFace),
      4.5);
}

// The row does not work out the share; it prints the number it is given, here 60 beside a count of
// 6. Without a share there is no share label, and a product with neither name nor count still
// gives a row, with an empty name and 0×.
TEST_F(CrmRowsTest, TheFavouriteRowShowsItsShareOrItsCount) {
  const CrmFavoriteProduct tea{.name = u"Trà đào"_s, .purchaseCount = 6};
  CrmFavoriteProductRow shared({.product = tea, .colors = crmFavoritePair(4), .share = 60});
  EXPECT_EQ(shared.nameLabel()->fullText(), u"Trà đào"_s);
  ASSERT_NE(shared.shareLabel(), nullptr);
  EXPECT_EQ(shared.shareLabel()->text(), u"60% of purchases"_s);
  EXPECT_EQ(shared.countLabel()->text(), u"6×"_s);
  // Indexes beyond the last colour pair start again, so a row's position can be passed in however
  // long the list is.
  EXPECT_EQ(crmFavoritePair(4), crmFavoritePair(1));

  CrmFavoriteProductRow plain({.product = {.name = std::nullopt}, .colors = crmFavoritePair(0)});
  EXPECT_EQ(plain.nameLabel()->fullText(), QString());
  EXPECT_EQ(plain.shareLabel(), nullptr);
  EXPECT_EQ(plain.countLabel()->text(), u"0×"_s);

  CrmFavoriteProductRow preview(
      {.product = tea, .colors = crmFavoritePair(2), .balancedPreview = true});
  EXPECT_EQ(preview.shareLabel(), nullptr);
  EXPECT_EQ(preview.countLabel()->text(), u"6×"_s);  // under the name, nothing at the end
}

// The card shows at most five rows, while its footer speaks for the customer's whole history
// through the count and total passed in beside the orders.
TEST_F(CrmRowsTest, RecentOrdersShowFiveWithTheirTotalsAndSeeAllOnlyWithAnAction) {
  // An order count of 3 and a See all callback are both given, yet the empty list decides: the
  // card shows its empty text, with no footer and no action.
  CrmRecentOrders none({.orders = {}, .orderCount = 3, .onSeeAll = [] {}, .showTotals = true});
  ASSERT_NE(none.emptyText(), nullptr);
  EXPECT_EQ(none.emptyText()->text(), u"No orders yet"_s);
  EXPECT_EQ(none.footer(), nullptr);
  EXPECT_EQ(none.card()->action(), nullptr);

  std::vector<CrmOrderSummary> six;
  // One order more than the card shows, so the limit of five is really tested. order() copies the
  // characters into QStrings, so the temporary std::string may end with the statement.
  for (int i = 0; i < 6; ++i) six.push_back(order(std::to_string(i).c_str(), daysBefore(i * 9)));
  struct Case {
    const char* name;
    std::optional<std::int64_t> count;
    std::optional<double> total;
    bool balanced;
    QString footer;
  };
  // The count carries the footer: with 12 orders and no total it reads "12 orders", but a total
  // without a count gives no footer at all.
  for (const Case& c : {Case{"count and total", 12, 12345, true, u"12 orders · $123.45 total"_s},
                        Case{"count only", 12, std::nullopt, false, u"12 orders"_s},
                        Case{"no count", std::nullopt, 12345, true, QString()}}) {
    // Declared before the card whose callback refers to it, and new for each case, so one key
    // press must bring it to exactly 1.
    int seen = 0;
    CrmRecentOrders card({.orders = six,
                          .orderCount = c.count,
                          .totalSpent = c.total,
                          .onSeeAll = [&] { ++seen; },
                          .showTotals = true,
                          .balancedPreview = c.balanced});
    EXPECT_EQ(card.findChildren<CrmOrderRow*>().size(), 5) << c.name;
    EXPECT_EQ(card.footer() ? card.footer()->label()->text() : QString(), c.footer) << c.name;
    ASSERT_NE(card.card()->action(), nullptr) << c.name;
    card.card()->action()->setFocus();
    QTest::keyClick(card.card()->action(), Qt::Key_Space);
    EXPECT_EQ(seen, 1) << c.name;
  }
  CrmRecentOrders quiet({.orders = six});
  EXPECT_EQ(quiet.card()->action(), nullptr) << "no See all without an action";
  EXPECT_FALSE(quiet.findChildren<ThemedLabel*>(u"orderCaption"_s).isEmpty())
      << "the grouped form has its captions";
}

TEST_F(CrmRowsTest, FavouritesShowFiveAndCountTheWholeList) {
  // Six products, one more than the card shows. The last two share the name P1 and have no id, and
  // they still count as two.
  std::vector<CrmFavoriteProduct> six;
  for (const std::int64_t n : {5, 4, 3, 2, 1, 1})
    six.push_back({.name = u"P%1"_s.arg(n), .purchaseCount = n});
  CrmFavoriteProducts balanced({.products = six, .balancedPreview = true});
  EXPECT_EQ(balanced.findChildren<CrmFavoriteProductRow*>().size(), 5);
  ASSERT_NE(balanced.footer(), nullptr);
  // The sum runs over all six products: 5 + 4 + 3 + 2 + 1 + 1 = 16. The five visible rows alone
  // would give 15.
  EXPECT_EQ(balanced.footer()->label()->text(), u"6 products · 16 purchases"_s);
  CrmFavoriteProducts plain({.products = six});
  EXPECT_EQ(plain.footer(), nullptr);
  CrmFavoriteProducts none({.products = {}});
  ASSERT_NE(none.emptyText(), nullptr);
  EXPECT_EQ(none.emptyText()->text(), u"No products yet"_s);
  EXPECT_FALSE(CrmNotesCard::hasContent(CrmCustomerDetail{}));
}

TEST_F(CrmRowsTest, AccentChipFooterAndShareTextsRead) {
  struct Pair {
    const char* name;
    QRgb text, face;
  };
  // Pairs of text and face colours as constants, with opaque white standing in where the text has
  // no face of its own. The checks after the loop tie the chip and the section action to these
  // constants, so the ratios hold for what those widgets draw.
  for (const Pair& c : {Pair{"section action", CrmCardColors::accentText, 0xFFFFFFFF},
                        Pair{"chip", CrmCardColors::chipText, CrmCardColors::chipFace},
                        Pair{"footer", CrmCardColors::footerText, CrmCardColors::footerFace},
                        Pair{"reorder", CrmRowColors::reorderText, CrmRowColors::reorderFace},
                        Pair{"share", AppColors::secondaryLabel, 0xFFFFFFFF}})
    EXPECT_GE(contrastRatio(c.text, c.face), 4.5) << c.name;
  CrmChip chip(u"VIP"_s, {});
  EXPECT_EQ(chip.face().rgba(), CrmCardColors::chipFace);
  EXPECT_EQ(chip.label()->palette().color(QPalette::WindowText).rgba(), CrmCardColors::chipText);
  CrmSectionAction action(u"See all"_s, [] {});
  // Short text must not shrink the area to press below 48 by 48.
  EXPECT_GE(action.minimumWidth(), 48);
  EXPECT_GE(action.minimumHeight(), 48);
  EXPECT_EQ(action.label()->palette().color(QPalette::WindowText).rgba(),
            CrmCardColors::accentText);
}

}  // namespace
}  // namespace zelmora
