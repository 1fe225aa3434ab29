/*
 * Feeds published product and category messages to the catalogue holder and checks the cached
 * products, the categories and the selection that result. Tests start from three stored products
 * in two categories; JSON text is parsed into a result and sent as a SyncProductEvent. The holder
 * then reloads its products through the fake, which reads the same store the sync writes to. That
 * reload waits on virtual time, so a test advances the timers first and then lets the Qt event
 * loop run until the state settles.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/support/qt_text.h"

namespace zelmora::catalogue_test {
namespace {

using zelmora_test::runTask;

using zelmora_test::qsList;

using CategoryRows = std::vector<std::pair<QString, std::vector<QString>>>;

// Keeps the ids and item ids in their order, so a comparison also catches a category that moved;
// names and visibility are left out. A missing id becomes an empty string.
CategoryRows rows(const std::vector<Category>& categories) {
  CategoryRows out;
  for (const auto& c : categories) out.emplace_back(c.id.value_or(QString()), c.itemIds);
  return out;
}

// Goes through the real event parser by wrapping the text in its envelope. The result is
// dereferenced unchecked, so the text must be one the parser accepts.
PublishProductRes result(const char* json) {
  const std::string message = std::string(R"({"event":"change_product","result":)") + json + "}";
  return *parsePublishProductEvent(message).result;
}

// A shop with three stored items in two categories, the categories loaded into the holder, and
// the holder reading its products from the store.
class SyncFixture : public CatalogueFixture {
 public:
  // The products are saved under the id the fake reads and the categories are loaded with; if
  // these differed, a reload would show another shop's list.
  explicit SyncFixture(bool withShop = true, const char* shopId = "shop-1")
      : CatalogueFixture(false, withShop) {
    runTask(store.data->saveProducts({item("p1", "Tea"), item("p2", "Coffee"), item("p3", "Juice")},
                                     qs(shopId)));
    // Makes a reload show what the sync wrote; without a store the fake would answer from its own
    // `cache`.
    fake->store = store.data;
    fake->storeShopId = qs(shopId);
    fake->serverCategories = {category("c1", "Tea", qsList({"p1", "p2"})),
                              category("c2", "Juice", qsList({"p3"}))};
    // Tests read the loaded categories right after construction, without waiting for them.
    bloc->add(GetCategoryEvent{qs(shopId)});
  }

  // Applies one message and waits for the reload it ends with.
  void apply(const char* json) {
    // Taken before the event, since the wait below asks for exactly one more product stream; a
    // second reload would make it time out.
    const int streams = fake->productStreams;
    bloc->add(SyncProductEvent{result(json)});
    timers->advance(std::chrono::milliseconds(600));  // past the previous load's window
    // Runs the event loop for up to five real seconds, because advancing the virtual timers does
    // not by itself finish the coroutines. A failed ASSERT returns from apply() alone, and the
    // calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return fake->productStreams == streams + 1 &&
                 bloc->state().status == ProductStatus::success;
        },
        5000));
  }
};

// Each case sends one message to a fresh fixture. The channels decide first: a web-only item
// change takes p1 and p3 out of the cache and out of their categories, leaving c1 with p2 and c2
// empty. A web-only category change removes c1 itself and the products it names in productIds or
// as hidden, so p2 and p3 go while p1 stays cached.
TEST(CatalogueSyncTest, ChangesReachTheCacheTheCategoriesAndTheSelection) {
  const struct {
    const char* name;
    const char* message;
    std::optional<const char*> selectedBefore;
    // Hiding an item touches the cache but not the category lists. In the first case p2 leaves the
    // cache, giving p1, p3, p4, while c1 still lists p1, p2, p4.
    std::vector<QString> cachedIds;
    CategoryRows categories;
    // A selection survives an update that keeps its category visible, and is cleared when the
    // category is removed or turns unavailable.
    std::optional<const char*> selectedAfter;
  } cases[] = {
      {"a visible and a hidden item in one update",
       R"({"catalogType":"product","data":{"channels":["pos"],"categoryId":"c1","action":"update",
          "products":[{"id":"p4","name":"TGF0dGU=","visibility":"visible","price":30000},
                      {"id":"p2","name":"Q29mZmVl","visibility":"hidden"}],"visibility":"visible"}})",
       "c1",
       qsList({"p1", "p3", "p4"}),
       {{qs("c1"), qsList({"p1", "p2", "p4"})}, {qs("c2"), qsList({"p3"})}},
       "c1"},
      {"an item change for an unknown category",
       R"({"catalogType":"product","data":{"channels":["pos","web"],"categoryId":"c9",
          "action":"create","products":[{"id":"p4","name":"TGF0dGU=","visibility":"visible"}]}})",
       std::nullopt,
       qsList({"p1", "p2", "p3", "p4"}),
       {{qs("c1"), qsList({"p1", "p2"})}, {qs("c2"), qsList({"p3"})}},
       std::nullopt},
      {"a category appended",
       R"({"catalogType":"category","data":{"channels":["pos"],"categoryId":"c9","action":"create",
          "name":"VHLDoCDEkcOgbw==","visibility":"visible",
          "products":[{"id":"p4","name":"TGF0dGU=","visibility":"visible"}]}})",
       std::nullopt,
       qsList({"p1", "p2", "p3", "p4"}),
       {{qs("c1"), qsList({"p1", "p2"})}, {qs("c2"), qsList({"p3"})}, {qs("c9"), qsList({"p4"})}},
       std::nullopt},
      {"web only, as an item change",
       R"({"catalogType":"product","data":{"channels":["web"],"categoryId":"c1","action":"update",
          "products":[{"id":"p1","visibility":"visible"},{"id":"p3","visibility":"visible"}]}})",
       std::nullopt,
       qsList({"p2"}),
       {{qs("c1"), qsList({"p2"})}, {qs("c2"), {}}},
       std::nullopt},
      {"web only, as a category change",
       R"({"catalogType":"category","data":{"channels":["web"],"categoryId":"c1","action":"update",
          "productIds":["p2"],"visibility":"visible",
          "products":[{"id":"p1","visibility":"visible"},{"id":"p3","visibility":"hidden"}]}})",
       "c1",
       qsList({"p1"}),
       {{qs("c2"), qsList({"p3"})}},
       std::nullopt},
      {"a hidden item without productIds",
       R"({"catalogType":"product","data":{"channels":["pos"],"categoryId":"c2","action":"update",
          "products":[{"id":"p3","visibility":"hidden"}]}})",
       std::nullopt,
       qsList({"p1", "p2"}),
       {{qs("c1"), qsList({"p1", "p2"})}, {qs("c2"), qsList({"p3"})}},
       std::nullopt},
      {"no catalogType is an item change",
       R"({"data":{"channels":["pos"],"categoryId":"c2","action":"create",
          "products":[{"id":"p4","visibility":"visible"}]}})",
       std::nullopt,
       qsList({"p1", "p2", "p3", "p4"}),
       {{qs("c1"), qsList({"p1", "p2"})}, {qs("c2"), qsList({"p3", "p4"})}},
       std::nullopt},
      {"the selection turned unavailable",
       R"({"catalogType":"category","data":{"channels":["pos"],"categoryId":"c1",
          "action":"update","name":"VGVh","visibility":"unavailable"}})",
       "c1",
       qsList({"p1", "p2", "p3"}),
       {{qs("c1"), {}}, {qs("c2"), qsList({"p3"})}},
       std::nullopt},
      {"the selection kept visible",
       R"({"catalogType":"category","data":{"channels":["pos"],"categoryId":"c1",
          "action":"update","name":"VHLDoCDEkcOgbw==","visibility":"visible",
          "products":[{"id":"p2","visibility":"visible"}]}})",
       "c1",
       qsList({"p1", "p2", "p3"}),
       {{qs("c1"), qsList({"p2"})}, {qs("c2"), qsList({"p3"})}},
       "c1"},
      {"an item stored and then deleted by the same message",
       R"({"catalogType":"product","data":{"channels":["pos"],"categoryId":"c2","action":"update",
          "productIds":["p4"],"products":[{"id":"p4","visibility":"visible"}]}})",
       std::nullopt,
       qsList({"p1", "p2", "p3"}),
       {{qs("c1"), qsList({"p1", "p2"})}, {qs("c2"), qsList({"p3", "p4"})}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so stored rows and the selection do not carry over.
    SyncFixture f;
    if (c.selectedBefore) {
      // The event carries a whole category, so the one the holder already has is passed back to
      // it.
      for (const auto& cat : *f.bloc->state().categories)
        if (cat.id == qs(*c.selectedBefore)) f.bloc->add(SetProductCategoryEvent{cat});
      // Without this, a case that expects no selection afterwards would pass even if none had been
      // made.
      ASSERT_TRUE(f.bloc->state().category);
    }
    f.apply(c.message);
    EXPECT_EQ(idsOf(f.cached()), c.cachedIds);
    EXPECT_EQ(idsOf(*f.bloc->state().products), c.cachedIds) << "re-read from the cache";
    // The fake counts a request when a refresh is asked for or the store holds no products, so
    // zero shows the reload did neither.
    EXPECT_EQ(f.fake->requests, 0) << "no catalogue request";
    EXPECT_EQ(rows(*f.bloc->state().categories), c.categories);
    // The store must agree with the published state, or the next start would show the old
    // categories.
    EXPECT_EQ(rows(f.storedCategories()), c.categories);
    const auto& selected = f.bloc->state().category;
    // Both sides are optional, so one comparison covers the right id and the absence of a
    // selection.
    EXPECT_EQ(selected ? selected->id : std::nullopt,
              c.selectedAfter ? std::optional(qs(*c.selectedAfter)) : std::nullopt);
  }
}

TEST(CatalogueSyncTest, NamesAreDecodedOrShownAsSent) {
  SyncFixture f;
  // Selects c1, the category the message renames, so the selected copy is checked for the new name
  // too.
  f.bloc->add(SetProductCategoryEvent{f.bloc->state().categories->front()});
  f.apply(R"({"catalogType":"category","data":{"channels":["pos"],"categoryId":"c1",
      "action":"update","name":"VHLDoCDEkcOgbw","visibility":"visible",
      "products":[{"id":"p1","name":"QuG6oWMgeOG7iXU=","description":"bm90IGJhc2U2NA!"}]}})");
  ASSERT_TRUE(f.bloc->state().category);
  EXPECT_EQ(f.bloc->state().category->name, qs("Trà đào")) << "unpadded base64 decodes";
  EXPECT_EQ(f.bloc->state().category->imageUrl, std::nullopt);
  const auto stored = f.cached();
  // The message names p1 alone; p2 and p3 stay stored.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].name, qs("Bạc xỉu"));
  EXPECT_EQ(stored[0].description, qs("bm90IGJhc2U2NA!")) << "not base64: as sent";

  f.apply(R"({"catalogType":"category","data":{"channels":["pos"],"categoryId":"c2",
      "action":"update","name":"Drinks","visibility":"visible"}})");
  // An update keeps the category's place, so c2 is still second; its plain name comes back as
  // sent.
  EXPECT_EQ((*f.bloc->state().categories)[1].name, qs("Drinks"));
}

// The messages are added back to back without waiting. The second puts p5 into c9, which exists
// once the first is applied; run too early, it would meet an unknown category and c9 would end
// with p4 alone.
TEST(CatalogueSyncTest, TwoMessagesApplyInOrder) {
  SyncFixture f;
  f.bloc->add(SyncProductEvent{result(
      R"({"catalogType":"category","data":{"channels":["pos"],"categoryId":"c9","name":"TmV3",
          "visibility":"visible","products":[{"id":"p4","visibility":"visible"}]}})")});
  f.bloc->add(SyncProductEvent{result(
      R"({"catalogType":"product","data":{"channels":["pos"],"categoryId":"c9",
          "products":[{"id":"p5","visibility":"visible"}]}})")});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return f.bloc->state().categories->size() == 3 &&
               f.bloc->state().categories->back().itemIds.size() == 2;
      },
      5000));
  EXPECT_EQ(f.bloc->state().categories->back().itemIds, qsList({"p4", "p5"}))
      << "the second message saw the category the first appended";
  // The reload window is passed after both changes are in, so the list can reach five: the three
  // stored products, p4 and p5.
  f.timers->advance(std::chrono::milliseconds(600));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.bloc->state().products->size() == 5; }, 5000));
  EXPECT_EQ(idsOf(f.cached()), qsList({"p1", "p2", "p3", "p4", "p5"}));
}

TEST(CatalogueSyncTest, WithoutAStoredShopTheEmptyIdKeysTheCache) {
  // No shop is saved, so the products, the categories and the final read share the same empty key;
  // p4 must land beside p1 to p3.
  SyncFixture f(false, "");
  f.apply(R"({"catalogType":"product","data":{"channels":["pos"],"categoryId":"c1",
      "products":[{"id":"p4","visibility":"visible"}]}})");
  EXPECT_EQ(idsOf(f.cached("")), qsList({"p1", "p2", "p3", "p4"}));
}

TEST(CatalogueSyncTest, AResultWithoutDataChangesNothing) {
  SyncFixture f;
  // Counted after construction, so the states published by the category load are not mistaken for
  // an effect of the message.
  const auto published = f.seen.size();
  f.bloc->add(SyncProductEvent{PublishProductRes{CatalogTypeEnum::product, std::nullopt}});
  // Gives a reload that had been scheduled the chance to start, so the zero below means none was.
  f.timers->advance(std::chrono::milliseconds(600));
  EXPECT_EQ(f.seen.size(), published);
  EXPECT_EQ(f.fake->productStreams, 0);
}

}  // namespace
}  // namespace zelmora::catalogue_test
