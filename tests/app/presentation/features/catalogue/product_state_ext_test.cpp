/*
 * Checks how a product state and a price session become the product rows and category lists to
 * show, comparing ids or names in their exact order wherever order matters. A test builds a state
 * with copyWith over a shared list, adds a search text, a sort direction, a category or a menu,
 * and passes it to the ProductStateExt functions. Rows are first narrowed by visibility, selling
 * hours, category and search, then ordered by priority and name. Some tests call the functions
 * repeatedly on purpose, because parts of the work are kept between calls and must not leak into a
 * later answer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_text.h"

namespace zelmora::catalogue_test {
namespace {

// The shop id decides which priorities count. No clock is set here, so a test about selling hours
// adds its own.
PriceSession shopSession() {
  PriceSession session;
  session.shopId = qs("shop-1");
  return session;
}

// Takes the category first, whereas ProductPriority wants shop, channel, priority and category.
// The default shop is that of shopSession(), so another shop has to be named on purpose.
ProductPriority posPriority(const char* categoryId, std::int64_t priority,
                            const char* shopId = "shop-1") {
  return ProductPriority{qs(shopId), ChannelEnum::pos, priority, qs(categoryId)};
}

template <typename Products>
std::vector<QString> names(const Products& products) {
  std::vector<QString> out;
  for (const auto& p : products) out.push_back(p.name.value_or(QString()));
  return out;
}

using zelmora_test::qsList;

// Fields other than the products keep the defaults of an empty ProductState.
ProductState stateWith(std::vector<Product> products) {
  return ProductState{}.copyWith({.products = makeSharedList(std::move(products))});
}

TEST(FilterProductsTest, SearchMatchesNormalisedNamesAndSkus) {
  Product coffee = item("p1", "Cà phê sữa đá");
  Product labelled = item("p2", "Bánh quy");
  labelled.skuCode = qs("AB-12");
  Product spaced = item("p3", "Trà");
  spaced.skuCode = qs("T 01");
  // This product and the topping below would both match "caphe", so their absence from the results
  // comes from the hidden and topping flags, not from their names.
  Product hidden = item("p4", "Cà phê ẩn");
  hidden.visibility = ItemVisibilityEnum::hidden;
  Product topping = item("p5", "Cà phê shot");
  topping.isTopping = true;
  const ProductState base = stateWith({coffee, labelled, spaced, hidden, topping});

  // Names and search texts lose accents, case and blanks before they are compared, so "Cà Phê"
  // becomes "caphe" and matches "caphesuada". Three blanks become an empty key, which keeps every
  // row that may be shown, in name order.
  const struct {
    const char* search;
    std::vector<QString> found;
  } cases[] = {
      {"caphesuada", qsList({"Cà phê sữa đá"})},
      {"Cà Phê", qsList({"Cà phê sữa đá"})},
      {"ab-12", qsList({"Bánh quy"})},
      {"t01", {}},  // the SKU keeps its blank, the key loses it
      {"t", qsList({"Trà"})},
      {"   ", qsList({"Bánh quy", "Cà phê sữa đá", "Trà"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    const ProductState s = base.copyWith({.filter = qs(c.search)});
    EXPECT_EQ(names(*ProductStateExt::filterProducts(s, shopSession())), c.found);
  }
}

// The keys of a list are searched end to end: a match never runs from a name into its SKU or
// from one product into the next, and a row with such a run may still match further on.
TEST(FilterProductsTest, ASearchStaysInsideOneNameOrSku) {
  Product coded = item("p1", "Xa");
  coded.skuCode = qs("BAB");  // "xa" then "bab"
  // Run together, the keys read "xababzo". "ab" occurs at index 1, across name and SKU, and at
  // index 3, inside the SKU, so giving up after the first hit would lose the row. "xab" and "bz"
  // occur only across a border.
  const ProductState base = stateWith({coded, item("p2", "Zo")});
  const struct {
    const char* search;
    std::vector<QString> found;
  } cases[] = {
      {"ab", qsList({"Xa"})},  // "x|ab|ab": the second one, inside the SKU
      {"xab", {}},             // name into SKU
      {"bz", {}},              // one product into the next
      {"ba", qsList({"Xa"})},
      {"o", qsList({"Zo"})},  // the last key of the list
      {"zo", qsList({"Zo"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    const ProductState s = base.copyWith({.filter = qs(c.search)});
    EXPECT_EQ(names(*ProductStateExt::filterProducts(s, shopSession())), c.found);
  }
}

// Keys that all fit in Latin-1 are searched as bytes, by the key's rarest byte or, for a key of
// common bytes, whole; a list with any other character is searched as UTF-16. Both give the
// same rows, in a category (a table of some of the rows) as in the whole list.
TEST(FilterProductsTest, ASearchFindsTheSameRowsInOneOrTwoBytesACharacter) {
  Product beer = item("p2", "Weißbier");
  beer.skuCode = qs("ÆB-1");
  const std::vector<Product> latin = {item("p1", "Bánh"), beer, item("p3", "Aaaa a"),
                                      item("p4", "Trà")};
  std::vector<Product> wide = latin;
  // One name outside Latin-1 is enough to change how the whole list is searched, although the
  // other four rows are the same as before.
  wide.push_back(item("p5", "Trà 抹茶"));
  const SharedList<Product> lists[] = {makeSharedList(latin), makeSharedList(std::move(wide))};
  // Leaves out the first row, so the category's table starts at another offset.
  const Category someRows = category("c1", "Some", qsList({"p2", "p3", "p4", "p5"}));

  // With blanks gone, "Aaaa a" has the key "aaaaa". "at" would join its end to the start of "tra",
  // and "ræ" would join "weißbier" to "æb-1", so neither may match.
  const struct {
    const char* search;
    std::vector<QString> inLatin;
    std::vector<QString> inWide;
  } cases[] = {
      {"ßb", qsList({"p2"}), qsList({"p2"})},
      {"æb-", qsList({"p2"}), qsList({"p2"})},  // the SKU's byte above 0x7f
      {"iß", qsList({"p2"}), qsList({"p2"})},
      {"aaaaa", qsList({"p3"}), qsList({"p3"})},  // the blank is gone from the key
      {"aaab", {}, {}},                           // common bytes only
      {"ra", qsList({"p4"}), qsList({"p4", "p5"})},
      {"a抹", {}, qsList({"p5"})},
      {"抹茶", {}, qsList({"p5"})},
      {"-1", qsList({"p2"}), qsList({"p2"})},  // up to the SKU's end
      {"ræ", {}, {}},                          // name into SKU
      {"at", {}, {}},                          // one product into the next
  };
  for (const auto& c : cases)
    for (int list = 0; list < 2; ++list)
      for (bool inCategory : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.search << " list " << list << " " << inCategory);
        ProductState s = ProductState{}.copyWith({.products = lists[list], .filter = qs(c.search)});
        if (inCategory) s = s.copyWith({.category = someRows});
        std::vector<QString> want = list == 0 ? c.inLatin : c.inWide;
        if (inCategory) std::erase(want, qs("p1"));
        std::vector<QString> got = idsOf(*ProductStateExt::filterProducts(s, shopSession()));
        // This test is about which rows are found, not their order, so the ids are sorted to match
        // the expected lists.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
      }
}

TEST(FilterProductsTest, ACategoryOrdersByItsPrioritiesThenByName) {
  Product second = item("a", "Second");
  second.priority = {posPriority("c1", 2)};
  Product first = item("b", "First");
  // Only the priority for the category being shown counts: in c1 this product ranks with 1, and
  // its 9 for c2 plays no part.
  first.priority = {posPriority("c1", 1), posPriority("c2", 9)};
  Product otherShop = item("c", "zed other shop");
  // A 0 would come first, but it belongs to another shop, so the product is ordered as if it had
  // no priority.
  otherShop.priority = {posPriority("c1", 0, "shop-2")};
  Product plain = item("d", "apple");
  Product outside = item("e", "Outside");
  const Category c1 = category("c1", "Tea", {qs("a"), qs("b"), qs("c"), qs("d")});
  const ProductState base = stateWith({second, first, otherShop, plain, outside});

  // In the category, priorities 1 and 2 lead and the two products without one follow by name;
  // descending turns the whole order round, so those two come first. Without a category priorities
  // are ignored, and case does not matter, which puts "apple" before "First".
  const struct {
    Sort sort;
    bool withCategory;
    std::vector<QString> order;
  } cases[] = {
      {Sort::asc, true, qsList({"First", "Second", "apple", "zed other shop"})},
      {Sort::desc, true, qsList({"zed other shop", "apple", "Second", "First"})},
      {Sort::asc, false, qsList({"apple", "First", "Outside", "Second", "zed other shop"})},
      {Sort::desc, false, qsList({"zed other shop", "Second", "Outside", "First", "apple"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.sort == Sort::asc ? "asc" : "desc") << c.withCategory);
    ProductState s = base.copyWith({.sort = c.sort});
    if (c.withCategory) s = s.copyWith({.category = c1});
    EXPECT_EQ(names(*ProductStateExt::filterProducts(s, shopSession())), c.order);
  }
}

TEST(FilterProductsTest, EqualNamesKeepTheirListOrder) {
  const ProductState base = stateWith({item("x1", "Latte"), item("m", "Mocha"), item("x2", "latte"),
                                       item("a", "Americano"), item("x3", "LATTE")});
  const Category all = category("c1", "All", {qs("x1"), qs("m"), qs("x2"), qs("a"), qs("x3")});
  // The three spellings of latte are equal once lower-cased and stay x1, x2, x3 in both
  // directions. Descending is therefore not the ascending list reversed, which would give x3, x2,
  // x1.
  const struct {
    Sort sort;
    bool withCategory;
    std::vector<QString> ids;
  } cases[] = {
      {Sort::asc, false, qsList({"a", "x1", "x2", "x3", "m"})},
      {Sort::desc, false, qsList({"m", "x1", "x2", "x3", "a"})},
      {Sort::asc, true, qsList({"a", "x1", "x2", "x3", "m"})},
      {Sort::desc, true, qsList({"m", "x1", "x2", "x3", "a"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.sort == Sort::asc ? "asc" : "desc") << c.withCategory);
    ProductState s = base.copyWith({.sort = c.sort});
    if (c.withCategory) s = s.copyWith({.category = all});
    EXPECT_EQ(idsOf(*ProductStateExt::filterProducts(s, shopSession())), c.ids);
  }
}

// Over a list of many rows and few distinct names, the shown rows are those a plain stable sort
// by lower-cased name gives (equal names in list order, also when descending).
TEST(FilterProductsTest, ALongListKeepsTheNameOrderAcrossItsRows) {
  // The first and third names differ only in case, so their rows tie and interleave in list order.
  // This array hides the names() helper within the test, and results are compared by id.
  const char* const names[] = {"Cà phê A", "Trà B", "cà phê a", "Trà A", "Cà phê C"};
  std::vector<Product> products;
  std::vector<QString> everyOther;
  for (int i = 0; i < 300; ++i) {
    const QString id = QString::number(i);
    Product p = item("", names[i % 5]);
    p.id = id;
    // Rows 0, 11, 22 and so on are hidden, some with even and some with odd ids, so they fall both
    // inside and outside the category of even ids.
    if (i % 11 == 0) p.visibility = ItemVisibilityEnum::hidden;
    if (i % 2 == 0) everyOther.push_back(id);
    products.push_back(p);
  }
  const ProductState base = stateWith(products);
  const Category half = category("c1", "Half", everyOther);

  // The empty text keeps all visible rows, "phea" matches across a blank, and "x" matches nothing,
  // which must give an empty list.
  for (const char* search : {"", "ca", "phea", "tra", "x"})
    for (Sort sort : {Sort::asc, Sort::desc})
      for (bool inCategory : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << search << (sort == Sort::asc ? " asc " : " desc ") << inCategory);
        std::vector<const Product*> expected;
        for (const Product& p : products)
          if (p.visibility != ItemVisibilityEnum::hidden &&
              (!inCategory || p.id->toInt() % 2 == 0) &&
              ProductStateExt::searchKey(*p.name).contains(qs(search)))
            expected.push_back(&p);
        // Descending swaps the operands instead of reversing the result, because a reversal would
        // also turn round the rows with equal names.
        std::stable_sort(expected.begin(), expected.end(), [&](const Product* a, const Product* b) {
          return sort == Sort::asc ? a->name->toLower() < b->name->toLower()
                                   : b->name->toLower() < a->name->toLower();
        });
        std::vector<QString> want;
        for (const Product* p : expected) want.push_back(*p->id);
        ProductState s = base.copyWith({.filter = qs(search), .sort = sort});
        if (inCategory) s = s.copyWith({.category = half});
        EXPECT_EQ(idsOf(*ProductStateExt::filterProducts(s, shopSession())), want);
      }
}

TEST(FilterProductsTest, AFieldChangedInPlaceIsNotServedAStaleList) {
  ProductState s = stateWith({item("p1", "Tea"), item("p2", "Coffee")});
  // This first call gives the function a chance to keep a result for this very state before its
  // filter is assigned directly, without copyWith.
  ASSERT_EQ(ProductStateExt::filterProducts(s, shopSession())->size(), 2u);
  s.filter = qs("tea");
  EXPECT_EQ(idsOf(*ProductStateExt::filterProducts(s, shopSession())), qsList({"p1"}));
}

// A list's sale flags and a category's rows are kept between keystrokes; the selling hours are
// judged at each key, and a new list or another category is never served the kept part.
TEST(FilterProductsTest, KeptSearchPartsFollowTheListTheCategoryAndTheHours) {
  Product plain = item("p1", "Cà phê sữa");
  Product lunch = item("p2", "Cà phê trưa");
  lunch.openingHours = {everyDay("11:00", "14:00")};
  Product hidden = item("p3", "Cà phê ẩn");
  hidden.visibility = ItemVisibilityEnum::hidden;
  Product topping = item("p4", "Cà phê shot");
  topping.isTopping = true;
  const Product tea = item("p5", "Trà chanh");
  const SharedList<Product> first = makeSharedList(std::vector{plain, lunch, hidden, topping, tea});
  // The same products again, the hidden one shown and the plain one hidden.
  hidden.visibility = ItemVisibilityEnum::visible;
  plain.visibility = ItemVisibilityEnum::hidden;
  const SharedList<Product> replaced =
      makeSharedList(std::vector{plain, lunch, hidden, topping, tea});
  const Category coffee = category("c1", "Cà phê", qsList({"p1", "p2", "p3", "p4"}));
  // This category also names the hidden product and the topping, so belonging to a category does
  // not get a row past the sale flags.
  const Category teas = category("c2", "Trà", qsList({"p5", "p2"}));
  // It has the same id as the first coffee category but fewer items. Rows kept by category id
  // alone would still include p2 at 12:30.
  const Category coffeeEdited = category("c1", "Cà phê", qsList({"p1"}));

  FixedClock clock;
  PriceSession session = shopSession();
  // In UTC the clock's hour can be compared directly with the opening hours. The session holds a
  // pointer to the clock, so the clock is declared first and outlives it.
  session.timeZone = qs("UTC");
  session.clock = &clock;

  // The steps run in this order over the same lists, and each may find parts kept by those before
  // it, so reordering them changes what is tested.
  const struct {
    const char* step;
    const SharedList<Product>* list;
    const Category* category;
    const char* search;
    int hour;  // UTC
    std::vector<QString> ids;
  } steps[] = {
      {"before the hours", &first, nullptr, "ca", 10, qsList({"p1"})},
      {"the hours start between two keys", &first, nullptr, "cap", 12, qsList({"p1", "p2"})},
      {"a category inside the hours", &first, &coffee, "ca", 12, qsList({"p1", "p2"})},
      {"the hours end between two keys", &first, &coffee, "cap", 15, qsList({"p1"})},
      {"another category", &first, &teas, "", 12, qsList({"p2", "p5"})},
      {"the first category again", &first, &coffee, "", 10, qsList({"p1"})},
      {"the category's items changed", &first, &coffeeEdited, "", 12, qsList({"p1"})},
      {"the list replaced, in the category", &replaced, &coffee, "ca", 12, qsList({"p2", "p3"})},
      {"the list replaced, no category", &replaced, nullptr, "", 15, qsList({"p3", "p5"})},
      {"the first list still has its own flags", &first, nullptr, "", 15, qsList({"p1", "p5"})},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // The half hour keeps every step off the limits of 11:00 and 14:00: 10:30 is before, 12:30
    // inside and 15:30 after.
    clock.setUtc(QDateTime(QDate(2026, 1, 5), QTime(s.hour, 30), Qt::UTC));
    ProductState state = ProductState{}.copyWith({.products = *s.list, .filter = qs(s.search)});
    if (s.category) state = state.copyWith({.category = *s.category});
    EXPECT_EQ(idsOf(*ProductStateExt::filterProducts(state, session)), s.ids);
  }
}

Category prioritised(const char* id, const char* name, std::optional<std::int64_t> priority,
                     const char* shopId = "shop-1") {
  // Without a priority the category stays as the helper built it. The default shop matches
  // shopSession().
  Category c = category(id, name);
  if (priority) c.jsonPriority = {CategoryPriority{qs(shopId), ChannelEnum::pos, priority}};
  return c;
}

TEST(CategoryListsTest, MenuCategoriesAndTheSortedListFollowPriorityThenName) {
  HomeMenu drinks;
  drinks.id = qs("m1");
  // c2 is left out of the menu although it has the best priority, so it must vanish from the
  // menu's list while leading the full one.
  drinks.categoryIds = qsList({"c1", "c3", "c4", "c5"});
  const ProductState base = ProductState{}.copyWith({.categories = makeSharedList<Category>({
                                                         prioritised("c1", "tea", std::nullopt),
                                                         prioritised("c2", "Cakes", 1),
                                                         prioritised("c3", "Juice", 2),
                                                         prioritised("c4", "Beer", 0, "shop-9"),
                                                         prioritised("c5", "Soda", 2),
                                                     })});
  const auto idsOfCategories = [](const SharedList<Category>& list) {
    std::vector<QString> ids;
    for (const auto& c : *list) ids.push_back(*c.id);
    return ids;
  };
  EXPECT_EQ(idsOfCategories(ProductStateExt::categoriesByMenu(base, shopSession())),
            qsList({"c1", "c2", "c3", "c4", "c5"}))
      << "no menu: the list as it is";
  // c2 has 1, then c3 and c5 share 2 and go by name, Juice before Soda. The 0 of c4 is for another
  // shop, so it joins c1 among those without a priority, Beer before tea.
  EXPECT_EQ(idsOfCategories(ProductStateExt::sortedCategories(base, shopSession())),
            qsList({"c2", "c3", "c5", "c4", "c1"}));
  const ProductState inMenu = base.copyWith({.menu = drinks});
  EXPECT_EQ(idsOfCategories(ProductStateExt::categoriesByMenu(inMenu, shopSession())),
            qsList({"c3", "c5", "c4", "c1"}));
}

TEST(CategoryListsTest, MapCategoriesGroupsByInitial) {
  // c1 appears twice, and the second one must not appear in its group again.
  const ProductState base = ProductState{}.copyWith({.categories = makeSharedList<Category>({
                                                         category("c1", "bánh"),
                                                         category("c2", "7Up"),
                                                         category("c3", "Bún"),
                                                         category("c4", "(Combo)"),
                                                         category("c1", "bánh"),
                                                     })});
  // The group key is the first letter without accent and in upper case, so "bánh" and "Bún" share
  // B. A digit is its own key, and a bracket falls under "#". Groups come in key order, #, 7, B,
  // and the search drops blanks and accents, so "B un" finds "Bún".
  const struct {
    const char* search;
    std::vector<std::pair<const char*, std::vector<QString>>> groups;
  } cases[] = {
      {"", {{"#", qsList({"(Combo)"})}, {"7", qsList({"7Up"})}, {"B", qsList({"bánh", "Bún"})}}},
      {"B un", {{"B", qsList({"Bún"})}}},
      {"zz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    const ProductState s = base.copyWith({.categoryFilter = qs(c.search)});
    const auto groups = ProductStateExt::mapCategories(s);
    // An assertion, not an expectation, because the loop below indexes the result by the expected
    // count.
    ASSERT_EQ(groups->size(), c.groups.size());
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      EXPECT_EQ((*groups)[i].key, qs(c.groups[i].first));
      std::vector<QString> inGroup;
      for (const auto& cat : (*groups)[i].categories) inGroup.push_back(*cat.name);
      EXPECT_EQ(inGroup, c.groups[i].second) << "each category once, in list order";
    }
  }
}

}  // namespace
}  // namespace zelmora::catalogue_test
