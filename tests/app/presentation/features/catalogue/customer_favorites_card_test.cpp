// The customer detail's favourite products: which catalogue item a favourite stands for, what
// its tile says, and the card by keyboard.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Checks how a customer's favourite products are tied to catalogue items and drawn. The table test
// runs each favourite through matchFavoriteProduct and hands that same match on to
// favoriteTileAmount, so a wrong match also shows as a wrong amount. The fixture test then builds
// the card from favourites and candidates, reads its tiles' texts and drives it by key events.
// item() builds the catalogue side; a null id or name leaves the field unset, not empty, which one
// candidate relies on.
Product item(const char* id, const char* name, double price) {
  Product p;
  if (id) p.id = QString::fromUtf8(id);
  if (name) p.name = QString::fromUtf8(name);
  p.price = price;
  return p;
}

TEST(CustomerFavorites, MatchingByIdThenNameAndTheTileAmount) {
  const std::vector<Product> candidates{
      item("HCM-P002", "Cà phê sữa đá", 29000), item("p017", "Trà sữa trân châu", 45000),
      item(nullptr, nullptr, 1000), item(" p9 ", "Sinh tố bơ", 3000)};
  struct Case {
    const char* name;
    CrmFavoriteProduct favorite;
    std::optional<QString> matched;  // the match's id, or "" for the unnamed one
    std::optional<double> amount;
    QString chip;
  };
  for (const Case& c : std::vector<Case>{
           {"id, trimmed and any case",
            {.id = u" hcm-p002 "_s, .purchaseCount = 3},
            u"HCM-P002"_s,
            87000,
            u"3 lần"_s},
           {"name when the id is unknown",
            {.id = u"gone"_s, .name = u"  TRÀ SỮA TRÂN CHÂU "_s},
            u"p017"_s,
            45000,
            u"1 lần"_s},
           {"the total spend wins",
            {.id = u"p017"_s, .purchaseCount = 2, .totalSpend = 99000},
            u"p017"_s,
            99000,
            u"2 lần"_s},
           {"an item id with blanks around it is not trimmed",
            {.id = u"p9"_s, .name = u"Sinh tố xoài"_s},
            std::nullopt,
            std::nullopt,
            u"1 lần"_s},
           {"no name matches the unnamed item", {.id = u" "_s}, QString(), 1000, u"1 lần"_s},
           {"nothing matches",
            {.id = u"x"_s, .name = u"Bánh mì"_s},
            std::nullopt,
            std::nullopt,
            u"1 lần"_s},
           {"a zero total is none",
            {.name = u"Bánh mì"_s, .totalSpend = 0},
            std::nullopt,
            std::nullopt,
            u"1 lần"_s},
       }) {
    const auto match = matchFavoriteProduct(candidates, c.favorite);
    // An unset id folds to an empty string, so matching the item without an id stays distinct from
    // matching nothing, which is nullopt.
    EXPECT_EQ(match ? std::optional<QString>(match->id.value_or(QString())) : std::nullopt,
              c.matched)
        << c.name;
    // Where the favourite gives no total, the amount is the matched price times the count: 29000 x
    // 3 = 87000, and a missing count counts as 1. A total of 99000 replaces 45000 x 2 = 90000.
    EXPECT_EQ(favoriteTileAmount(c.favorite, match), c.amount) << c.name;
    EXPECT_EQ(favoriteCountChip(c.favorite), c.chip) << c.name;
  }
}

class CustomerFavoritesCardTest : public ::testing::Test {
 protected:
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
};

TEST_F(CustomerFavoritesCardTest, TilesInARowEachTappableByKeyboard) {
  CustomerFavoriteProductsCard none({});
  ASSERT_NE(none.emptyText(), nullptr);
  EXPECT_EQ(none.emptyText()->text(), u"No favorite products"_s);
  EXPECT_EQ(none.seeAll(), nullptr);

  // Declared before the card, since its callbacks write to them by reference.
  std::vector<QString> tapped;
  int seeAll = 0;
  CustomerFavoriteProductsCard card(
      {.favorites = {{.id = u"p1"_s, .name = u"Cà phê sữa đá"_s, .purchaseCount = 2},
                     {.name = u"Bánh flan"_s}},
       .candidates = {item("p1", "Cà phê sữa đá", 2500)},
       .onSeeAll = [&] { ++seeAll; },
       .onTap =
           [&](const CrmFavoriteProduct& f) { tapped.push_back(f.name.value_or(QString())); }});
  card.resize(800, 300);
  card.show();
  // Keyboard focus is only given inside the active window, so this has to precede the setFocus
  // calls.
  QApplication::setActiveWindow(&card);
  ASSERT_EQ(card.tiles().size(), 2u);
  EXPECT_EQ(card.tiles()[0]->width(), card.tiles()[1]->width());
  QStringList amounts;
  for (QWidget* tile : card.tiles())
    amounts << tile->findChild<ThemedLabel*>(u"favoriteAmount"_s)->text();
  // 2500 x 2 is 5000 cents, shown as $50.00; the second favourite has no candidate to price it.
  EXPECT_EQ(amounts, (QStringList{u"$50.00"_s, u"--"_s}));
  card.tiles()[1]->setFocus(Qt::TabFocusReason);
  // The second tile has neither id nor match, yet it still hands its own favourite to onTap.
  QTest::keyClick(card.tiles()[1], Qt::Key_Return);
  EXPECT_EQ(tapped, std::vector<QString>{u"Bánh flan"_s});
  ASSERT_NE(card.seeAll(), nullptr);
  card.seeAll()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(card.seeAll(), Qt::Key_Space);
  EXPECT_EQ(seeAll, 1);
}

}  // namespace
}  // namespace zelmora
