/*
 * Runs a product bloc on events and checks the states it publishes, the calls that reach a fake
 * data source and the answers handed to callbacks. Each test builds its own CatalogueFixture,
 * fills the fake before adding events, and reads the result straight after add, so work finishes
 * within that call unless a gate or a timer holds it back. The fixture's seen list keeps the
 * published states in order. Its clock and its timers are moved by separate calls, and time-based
 * tests move both. The last test listens through a feed built on the same bloc.
 */
#include <gtest/gtest.h>

#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"

namespace zelmora::catalogue_test {
namespace {

using namespace std::chrono_literals;
using zelmora_test::runTask;

// One entry per answer: nullopt means the load succeeded, a string is its error. The vector's size
// therefore tells how often the callback ran.
struct Calls {
  std::vector<std::optional<QString>> outcomes;
  Completion make() {
    // The callback captures this, so the Calls object must neither move nor die while a load can
    // still answer. That is why the throttling test sizes its vector to five up front instead of
    // growing it.
    return [this](std::optional<QString> error) { outcomes.push_back(std::move(error)); };
  }
};

// Loads arrive at 0, 100, 200, 300 and 400 ms. The first opens a stream at once, while the other
// four wait and share a second stream at 500 ms, whose outcome answers them all.
TEST(ProductBlocLoadTest, FiveLoadsInOneWindowMakeTwoAndAnswerEveryCallbackOnce) {
  CatalogueFixture f;
  f.fake->cache = {item("p1", "Tea")};
  std::vector<Calls> calls(5);
  for (int i = 0; i < 5; ++i) {
    f.bloc->add(GetProductsEvent{calls[i].make(), std::nullopt});
    // There is no advance after the fifth load, so time stands at 400 ms and the waiting callbacks
    // must still be unanswered below.
    if (i < 4) f.timers->advance(100ms);
  }
  EXPECT_EQ(f.fake->productStreams, 1);
  EXPECT_EQ(calls[0].outcomes.size(), 1u) << "the first load answers at once";
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(calls[i].outcomes.empty()) << i;

  f.timers->advance(100ms);
  // Runs well past the window, so a third stream or a repeated answer would show up in the checks
  // that follow.
  f.timers->advance(2000ms);
  EXPECT_EQ(f.fake->streamTimes, (std::vector<std::chrono::milliseconds>{0ms, 500ms}));
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(calls[i].outcomes.size(), 1u) << i;
    EXPECT_EQ(calls[i].outcomes[0], std::nullopt) << i;
  }
}

// The two requests take their gates and failures in order. The first waits on the gate and would
// succeed; the second has no gate and fails with "server down". Both callbacks must report that
// failure, although the first load's own request never failed.
TEST(ProductBlocLoadTest, AReplacedLoadAnswersWithTheOutcomeOfTheLoadThatReplacedIt) {
  CatalogueFixture f;
  f.fake->cache = {item("p1", "Tea")};
  f.fake->server = {item("p1", "Tea"), item("p2", "Stale")};
  CoroGate slowServer;
  f.fake->requestGates = {&slowServer};
  f.fake->requestFailures = {std::nullopt, "server down"};
  Calls first, second;
  f.bloc->add(GetProductsEvent{first.make(), true});
  // Proves the first load is suspended in its request; had it already finished, there would be
  // nothing to replace.
  ASSERT_TRUE(slowServer.hasWaiters());
  // 600 ms is past the 500 ms window, so the second load starts as soon as it is added.
  f.timers->advance(600ms);
  f.bloc->add(GetProductsEvent{second.make(), true});

  ASSERT_EQ(first.outcomes.size(), 1u);
  EXPECT_EQ(first.outcomes[0], qs("server down"));
  ASSERT_EQ(second.outcomes.size(), 1u);
  EXPECT_EQ(second.outcomes[0], qs("server down"));
  EXPECT_EQ(f.bloc->state().status, ProductStatus::failure);
  EXPECT_EQ(idsOf(*f.bloc->state().products), std::vector<QString>{qs("p1")})
      << "a failure keeps the products held";

  // Counted before the gate opens, so that publishing the late list with p2 would show as an extra
  // state.
  const auto published = f.seen.size();
  slowServer.open();
  EXPECT_EQ(first.outcomes.size(), 1u) << "the replaced load never answers again";
  EXPECT_EQ(f.seen.size(), published) << "nor publishes its late list";
}

// A plain load with a filled cache makes no request; a refresh or an empty cache makes one.
// Statuses start with loading, then add one success per list that arrives, so a refresh over a
// filled cache gives two. The callback still answers just once, with the final outcome.
TEST(ProductBlocLoadTest, CacheFirstLoads) {
  const struct {
    const char* name;
    bool cacheFilled;
    std::optional<bool> isRefresh;
    std::optional<std::string> serverFailure;
    std::vector<ProductStatus> statuses;
    int requests;
    // After a failed refresh this is still c1, since the cached list stays in the state.
    std::vector<const char*> finalIds;
    std::optional<const char*> callbackError;
  } cases[] = {
      {"plain, cache filled",
       true,
       std::nullopt,
       std::nullopt,
       {ProductStatus::loading, ProductStatus::success},
       0,
       {"c1"},
       std::nullopt},
      {"refresh, cache filled",
       true,
       true,
       std::nullopt,
       {ProductStatus::loading, ProductStatus::success, ProductStatus::success},
       1,
       {"s1", "s2"},
       std::nullopt},
      {"plain, cache empty",
       false,
       false,
       std::nullopt,
       {ProductStatus::loading, ProductStatus::success},
       1,
       {"s1", "s2"},
       std::nullopt},
      {"refresh fails after the cached copy",
       true,
       true,
       "timeout",
       {ProductStatus::loading, ProductStatus::success, ProductStatus::failure},
       1,
       {"c1"},
       "timeout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueFixture f;
    if (c.cacheFilled) f.fake->cache = {item("c1", "Cached")};
    f.fake->server = {item("s1", "One"), item("s2", "Two")};
    if (c.serverFailure) f.fake->requestFailures = {c.serverFailure};
    Calls done;
    f.bloc->add(GetProductsEvent{done.make(), c.isRefresh});
    EXPECT_EQ(f.statuses(), c.statuses);
    EXPECT_EQ(f.fake->requests, c.requests);
    std::vector<QString> ids;
    for (const char* id : c.finalIds) ids.push_back(qs(id));
    EXPECT_EQ(idsOf(*f.bloc->state().products), ids);
    ASSERT_EQ(done.outcomes.size(), 1u);
    EXPECT_EQ(done.outcomes[0],
              c.callbackError ? std::optional(qs(*c.callbackError)) : std::nullopt);
  }
}

HomeMenu menu(const char* id, std::int64_t priority, ItemVisibilityEnum visibility,
              std::vector<QString> categoryIds = {}) {
  HomeMenu m;
  m.id = qs(id);
  m.name = qs(id);
  m.priority = priority;
  m.visibility = visibility;
  m.categoryIds = std::move(categoryIds);
  return m;
}

// Menus are listed by rising priority, and only when at least two are visible. Unavailable ones
// are listed but do not count towards the two, and hidden ones are dropped. In the second case m2
// and m3 make the two, so m1 appears as well, while m0 is left out despite having the lowest
// priority.
TEST(ProductBlocMenuTest, MenusShowOnlyWithTwoVisibleAndCategoriesClearTheSelection) {
  using V = ItemVisibilityEnum;
  const struct {
    const char* name;
    std::vector<HomeMenu> sent;
    std::vector<const char*> listed;
  } cases[] = {
      {"one visible", {menu("m1", 1, V::visible), menu("m2", 0, V::unavailable)}, {}},
      {"two visible, one unavailable",
       {menu("m3", 3, V::visible), menu("m1", 1, V::unavailable), menu("m2", 2, V::visible),
        menu("m0", 0, V::hidden)},
       {"m1", "m2", "m3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueFixture f(true);
    f.fake->serverMenus = c.sent;
    f.fake->serverCategories = {category("c1", "Tea"), category("c2", "Gone", {}, V::hidden)};
    f.bloc->add(SetProductCategoryEvent{category("c1", "Tea")});
    // Selected before the lists load, to show that loading keeps it. In the first case it survives
    // even though the menu list ends up empty.
    f.bloc->add(SetMenuEvent{menu("m2", 2, V::visible)});
    f.bloc->add(InitProductEvent{qs("shop-1")});
    const ProductState& s = f.bloc->state();
    EXPECT_TRUE(s.isV2);
    std::vector<QString> listed;
    for (const auto& m : *s.menus) listed.push_back(*m.id);
    std::vector<QString> expected;
    for (const char* id : c.listed) expected.push_back(qs(id));
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(s.categories->size(), 1u);
    EXPECT_EQ(s.categories->front().id, qs("c1"));
    EXPECT_FALSE(s.category) << "a category load of the menu layout clears the selection";
    EXPECT_TRUE(s.menu) << "the selected menu stays";
  }
}

// Menus are held at a gate while categories first deliver their cached copy and then fail. The
// failure empties both lists without waiting for the menus, and opening the gate afterwards must
// not bring them back.
TEST(ProductBlocMenuTest, AFailedStreamEmptiesMenusAndCategoriesWhileTheOtherStillWaits) {
  CatalogueFixture f(true);
  CoroGate menusLate;
  f.fake->menusGate = &menusLate;
  f.fake->serverMenus = {menu("m1", 1, ItemVisibilityEnum::visible),
                         menu("m2", 2, ItemVisibilityEnum::visible)};
  f.fake->cachedCategories = std::vector<Category>{category("c1", "Tea")};
  f.fake->categoriesFailure = "no network";
  f.bloc->add(GetMenusEvent{qs("shop-1")});
  EXPECT_TRUE(f.bloc->state().categories->empty());
  EXPECT_TRUE(f.bloc->state().menus->empty());
  ASSERT_GE(f.seen.size(), 2u);
  EXPECT_EQ(f.seen[0].categories->size(), 1u) << "the cached categories came first";

  menusLate.open();
  EXPECT_TRUE(f.bloc->state().menus->empty()) << "a failed merge applies nothing more";
}

TEST(ProductBlocTest, ClearReturnsToTheInitialState) {
  CatalogueFixture f(true);
  f.fake->cache = {item("p1", "Tea")};
  f.fake->server = f.fake->cache;
  f.fake->serverCategories = {category("c1", "Tea", {qs("p1")})};
  f.fake->serverMenus = {menu("m1", 1, ItemVisibilityEnum::visible),
                         menu("m2", 2, ItemVisibilityEnum::visible)};
  f.bloc->add(InitProductEvent{qs("shop-1")});
  // Set to desc because clearing restores asc; an untouched sort would prove nothing.
  f.bloc->add(SetProductSortEvent{Sort::desc});
  f.bloc->add(SetProductCategoryEvent{category("c1", "Tea")});
  ASSERT_FALSE(f.bloc->state().products->empty());
  ASSERT_TRUE(f.bloc->state().isV2);

  f.bloc->add(ClearProductEvent{});
  const ProductState& s = f.bloc->state();
  EXPECT_TRUE(s.products->empty());
  EXPECT_TRUE(s.categories->empty());
  EXPECT_TRUE(s.menus->empty());
  EXPECT_FALSE(s.category);
  EXPECT_EQ(s.status, ProductStatus::initial);
  EXPECT_EQ(s.sort, Sort::asc);
  EXPECT_FALSE(s.isV2);
}

// A search text and a chosen category are never held together: setting either one drops the other.
// Sending the selected category again works as a toggle.
TEST(ProductBlocTest, SelectionAndSearchExcludeEachOther) {
  CatalogueFixture f;
  const Category tea = category("c1", "Tea");
  f.bloc->add(SetFilterEvent{qs("lat")});
  f.bloc->add(SetProductCategoryEvent{tea});
  EXPECT_EQ(f.bloc->state().category, tea);
  EXPECT_EQ(f.bloc->state().filter, QString()) << "choosing a category empties the search";

  f.bloc->add(SetProductCategoryEvent{tea});
  EXPECT_FALSE(f.bloc->state().category) << "a second tap deselects";

  f.bloc->add(SetProductCategoryEvent{tea});
  f.bloc->add(SetFilterEvent{qs("ca")});
  EXPECT_FALSE(f.bloc->state().category) << "a search clears the category";
  EXPECT_EQ(f.bloc->state().filter, qs("ca"));

  f.bloc->add(SetProductCategoryEvent{tea});
  // A menu event without a menu stands for leaving the menu level, and it takes the category with
  // it.
  f.bloc->add(SetMenuEvent{std::nullopt});
  EXPECT_FALSE(f.bloc->state().category) << "leaving the menu level clears the category";
}

// Unlike the menu layout, this layout keeps the selection across a category load as long as the id
// is still listed. The match is by id, so the renamed c1 replaces the old record instead of
// counting as gone.
TEST(ProductBlocTest, ClassicCategoryLoadKeepsAListedSelectionAndFailureEmptiesIt) {
  CatalogueFixture f;
  f.bloc->add(SetProductCategoryEvent{category("c1", "Tea")});
  f.fake->cachedCategories = std::vector<Category>{category("c1", "Tea")};
  f.fake->serverCategories = {category("c1", "Tea renamed"), category("c2", "Cakes")};
  f.bloc->add(GetCategoryEvent{qs("shop-1")});
  ASSERT_TRUE(f.bloc->state().category);
  EXPECT_EQ(f.bloc->state().category->name, qs("Tea renamed")) << "the new record is selected";

  // The fake's cached categories still contain c1, so it is the server's list that decides the
  // selection.
  f.fake->serverCategories = {category("c2", "Cakes")};
  f.bloc->add(GetCategoryEvent{qs("shop-1")});
  EXPECT_FALSE(f.bloc->state().category) << "a category no longer listed is deselected";

  f.fake->categoriesFailure = "offline";
  f.bloc->add(GetCategoryEvent{qs("shop-1")});
  EXPECT_TRUE(f.bloc->state().categories->empty());
}

// The clock starts at 14:59, one minute before p1 opens, so at first only p2 is shown. Opening
// hours are judged when a state is filtered, and each state keeps its filtered list, so a newly
// published state is needed for p1 to appear.
TEST(ProductBlocTest, SellingHoursAreJudgedAgainWhenTheScheduleReemits) {
  CatalogueFixture f;
  Product lunch = item("p1", "Bánh mì");
  lunch.openingHours = {everyDay("15:00", "23:00")};
  f.fake->cache = {lunch, item("p2", "Trà")};
  f.bloc->add(GetProductsEvent{});
  const ProductState before = f.bloc->state();
  const auto shown = ProductStateExt::filterProducts(before, f.bloc->priceSession());
  EXPECT_EQ(idsOf(*shown), std::vector<QString>{qs("p2")});
  // Compares the shared lists themselves, not their ids: filtering the same state twice must
  // return the same list.
  EXPECT_EQ(ProductStateExt::filterProducts(before, f.bloc->priceSession()), shown)
      << "one list per state, shared by every view";

  // The argument is in microseconds, so this is one minute. The clock moves before the timers so
  // that the firing already reads 15:00.
  f.clock->advance(60'000'000);  // 15:00
  const auto published = f.seen.size();
  f.timers->advance(60s);
  ASSERT_EQ(f.seen.size(), published + 1) << "the minute-15 firing publishes again";
  const auto after = ProductStateExt::filterProducts(f.seen.back(), f.bloc->priceSession());
  EXPECT_EQ(idsOf(*after), (std::vector<QString>{qs("p1"), qs("p2")}));

  f.clock->advance(60'000'000);  // 15:01, the next minute of the schedule
  f.timers->advance(60s);
  EXPECT_EQ(f.seen.size(), published + 2);
}

// With tax included in the price, 10% is taken out of 110000 rather than added: 110000 / 1.10 =
// 100000, which leaves 10000 as tax and the total unchanged. The stored note is emptied, and an
// item not marked for quick creation, or an unknown id, gives no product.
TEST(ProductBlocTest, QuickProductPricesABaseItemUnderTheStoredTaxFlag) {
  CatalogueFixture f;
  Shop shop = *f.store.data->getShop();
  shop.isPriceIncludedTax = true;
  runTask(f.store.data->saveShop(shop));
  Product quick = item("p1", "Nước", 110000);
  quick.isCreateQuickly = true;
  quick.tax = 10;
  quick.note = qs("old note");
  f.fake->cache = {quick, item("p2", "Combo")};
  f.bloc->add(GetProductsEvent{});

  const auto priced = f.bloc->quickProduct(qs("p1"));
  ASSERT_TRUE(priced);
  EXPECT_EQ(priced->note, QString());
  EXPECT_DOUBLE_EQ(priced->totalPrice, 110000);
  EXPECT_DOUBLE_EQ(priced->priceWithoutDiscount, 110000);
  EXPECT_DOUBLE_EQ(priced->taxAmount, 10000);
  EXPECT_FALSE(f.bloc->quickProduct(qs("p2"))) << "an item that needs choices";
  EXPECT_FALSE(f.bloc->quickProduct(qs("missing")));
}

// The callback gets either an error or a priced product. A response without a product is reported
// as "error", and a thrown exception as its own message.
TEST(ProductBlocTest, CreatedQuickSaleItemsArePricedOrReportTheirError) {
  const struct {
    const char* name;
    std::function<BaseResponse<Product>(const CreateProductRequest&)> answer;
    std::optional<const char*> error;
  } cases[] = {
      {"created",
       [](const CreateProductRequest& r) {
         return BaseResponse<Product>{.data = item("n1", "Open item", r.price), .isSuccess = true};
       },
       std::nullopt},
      {"no product", [](const CreateProductRequest&) { return BaseResponse<Product>{}; }, "error"},
      {"thrown",
       [](const CreateProductRequest&) -> BaseResponse<Product> {
         // A body that only throws would deduce void, so the lambda names its return type to fit
         // the std::function.
         throw std::runtime_error("refused");
       },
       "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueFixture f;
    f.fake->createAnswer = c.answer;
    std::vector<std::pair<std::optional<QString>, std::optional<Product>>> answers;
    CreateProductRequest request{qs("Open item"), 12345};
    f.bloc->add(CreateProductEvent{
        request, 8, [&](auto error, auto product) { answers.emplace_back(error, product); }});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, c.error ? std::optional(qs(*c.error)) : std::nullopt);
    EXPECT_EQ(answers[0].second.has_value(), !c.error);
    if (answers[0].second) {
      const Product& p = *answers[0].second;
      EXPECT_EQ(p.tax, 8);
      EXPECT_DOUBLE_EQ(p.totalPrice, 12345);
      EXPECT_DOUBLE_EQ(p.priceWithoutDiscount, 12345);
      // 12345 / 100 * 8 = 987.6, not 988. The total stays 12345, so the tax is reported beside the
      // price and not added to it.
      EXPECT_DOUBLE_EQ(p.taxAmount, 12345 / 100.0 * 8) << "unrounded cents";
    }
    EXPECT_TRUE(f.bloc->state().products->empty()) << "the new item is not added to the list";
  }
}

// Groups are filtered out and the remaining categories keep the server's order.
TEST(ProductBlocTest, DefaultCategoriesLeaveOutGroups) {
  CatalogueFixture f;
  Category group = category("g1", "Group");
  group.type = CategoryType::group;
  f.fake->serverCategories = {category("c1", "Tea"), group, category("c2", "Cakes")};
  f.bloc->add(GetCategoryEvent{qs("shop-1")});
  std::vector<QString> ids;
  for (const auto& c : f.bloc->defaultCategories()) ids.push_back(*c.id);
  EXPECT_EQ(ids, (std::vector<QString>{qs("c1"), qs("c2")}));
}

}  // namespace
}  // namespace zelmora::catalogue_test

namespace zelmora::catalogue_test {
namespace {

// The feed passes on product lists, not every state. Search and sort publish states without a new
// list and stay silent, whereas the scheduled re-emit is passed on although the list still has two
// products.
TEST(ProductCatalogueFeedTest, TheCartSeesNewListsAndReemitsButNotSearchesOrAnUnloadedList) {
  CatalogueFixture f;
  f.fake->cache = {item("p1", "Tea")};
  f.fake->server = {item("p1", "Tea"), item("p2", "Coffee")};
  ProductCatalogueFeed feed(f.bloc);
  std::vector<std::size_t> sizes;
  auto subscription =
      feed.listenProducts([&](const SharedList<Product>& list) { sizes.push_back(list->size()); });

  f.bloc->add(InitProductEvent{qs("shop-1")});  // publishes its flag before anything is loaded
  // A leading 0 here would mean that subscribing, or the state published before loading, had
  // delivered the empty list.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2})) << "the cached list, then the server's";
  f.bloc->add(SetFilterEvent{qs("te")});
  f.bloc->add(SetProductSortEvent{Sort::desc});
  EXPECT_EQ(sizes.size(), 2u);

  f.clock->advance(60'000'000);
  f.timers->advance(std::chrono::seconds(60));
  EXPECT_EQ(sizes.size(), 3u) << "the scheduled re-emit";

  f.bloc->add(ClearProductEvent{});
  // Clearing empties the products in the state, but listeners must not take that for a shop that
  // sells nothing.
  EXPECT_EQ(sizes.size(), 3u) << "a cleared catalogue is not an empty shop";
}

}  // namespace
}  // namespace zelmora::catalogue_test
