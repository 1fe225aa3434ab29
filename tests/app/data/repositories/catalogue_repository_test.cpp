// The cache-first lists of the catalogue and table repositories against the rig and a real
// store in a temporary folder: order of emissions, what is stored, failures after a stored
// emission, and a consumer that stops early. Then the product detail and visibility calls.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/repositories/category_repository_impl.h"
#include "app/data/repositories/product_repository_impl.h"
#include "app/data/repositories/table_repository_impl.h"
#include "repository_fixture.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Paths are given without a query. The rig routes and counts by path alone, and the tests check
// the query separately through the recorded target.
constexpr const char* kProducts = "/api/v1/kiosk/catalog/products";
constexpr const char* kProduct = "/api/v1/kiosk/catalog/product";
constexpr const char* kCategories = "/api/v1/kiosk/catalog/categories";
constexpr const char* kMenus = "/api/v1/kiosk/catalog/menus";
constexpr const char* kGroups = "/api/v1/kiosk/management/group-table";
constexpr const char* kTables = "/api/v1/kiosk/management/tables";

// Sets the id and leaves everything else at its default, which is enough because lists are
// compared by id.
template <class T>
T withId(const char* id) {
  T item;
  item.id = QString::fromLatin1(id);
  return item;
}

// Items by id, "p1,p2"; "-" for an envelope without data.
template <class T>
std::string ids(const std::vector<T>& items) {
  std::string text;
  // The id is dereferenced unchecked, so each item passed in must have one. An empty list gives an
  // empty text, which differs from the "-" of a missing list.
  for (const T& item : items) text += (text.empty() ? "" : ",") + item.id->toStdString();
  return text;
}
template <class T>
std::string ids(const std::optional<std::vector<T>>& items) {
  return items ? ids(*items) : "-";
}
// One emission: its ids, marked when unsuccessful.
template <class Envelope>
std::string shown(const Envelope& answer) {
  // An unsuccessful answer with an empty list therefore shows as "!" alone, and a successful one
  // without data as "-".
  return ids(answer.data) + (answer.isSuccess ? "" : "!");
}
// The table answer keeps its list one level down, in data->tables. Being no template, this
// overload wins over the generic one for that type.
std::string shown(const BaseResponse<KioskTableManagement>& answer) {
  return (answer.data ? ids(answer.data->tables) : "-") + (answer.isSuccess ? "" : "!");
}
// Has to stay below both versions of shown: a helper of this file that is declared later would not
// be found when the template is instantiated.
template <class T>
std::vector<std::string> shownAll(const Collected<T>& seen) {
  std::vector<std::string> all;
  for (const T& item : seen.items) all.push_back(shown(item));
  return all;
}

// Joins the three repositories to one client and one store, so a test can fill the store directly,
// call a repository, and then check both the rig's requests and what is stored. The members are
// built before the constructor body runs, so the repositories exist before the shop is saved.
class CatalogueRepositoryTest : public RepositoryFixture {
 protected:
  CatalogueRepositoryTest() {
    // getProducts is called without a shop id while the tests store and read products under s1, so
    // this shop has to be saved before a test starts.
    Shop shop;
    shop.shopId = u"s1"_s;
    runTask(data->saveShop(shop));
  }

  // Reads the store directly and not through the repository, so checking it adds no request to the
  // rig's count.
  std::vector<Product> storedProducts() { return runTask(data->getProducts(u"s1"_s)); }

  ProductRepositoryImpl products{std::make_shared<ProductApiImpl>(client), data};
  CategoryRepositoryImpl categories{std::make_shared<CategoryApiImpl>(client), data};
  TableRepositoryImpl tables{std::make_shared<TableApiImpl>(client), data};
};

// No test saves p9 itself, so wherever it shows up it came from the server.
const QByteArray kP9 = R"({"data":[{"id":"p9"}],"isSuccess":true})";

TEST_F(CatalogueRepositoryTest, ProductsComeFromTheStoreUnlessRefreshedOrNothingIsStored) {
  server.route("GET", kProducts, CannedResponse::json(200, kP9));

  // Nothing stored: the server's list alone, and it is stored.
  auto first = runTask(collect(products.getProducts()));
  // One emission, not two: an empty store is skipped and not emitted as an empty list.
  EXPECT_EQ(shownAll(first), (std::vector<std::string>{"p9"}));
  EXPECT_FALSE(first.error);
  EXPECT_EQ(ids(storedProducts()), "p9");
  // Asserted so that back() below has a request to return.
  ASSERT_EQ(server.countOf("GET", kProducts), 1);
  EXPECT_EQ(server.requests().back().target,
            "/api/v1/kiosk/catalog/products?isVerifyProduct=false");

  // Stored, no refresh: one emission and no request.
  runTask(data->saveProducts({withId<Product>("p1"), withId<Product>("p2")}, u"s1"_s));
  // The save above replaced p9, so p1,p2 can only be the stored list. The request count staying at
  // 1 shows that the server was not asked.
  auto cached = runTask(collect(products.getProducts(false)));
  EXPECT_EQ(shownAll(cached), (std::vector<std::string>{"p1,p2"}));
  EXPECT_EQ(server.countOf("GET", kProducts), 1);

  // Stored, refresh: the stored list, then the server's, which replaces it.
  auto refreshed = runTask(collect(products.getProducts(true)));
  EXPECT_EQ(shownAll(refreshed), (std::vector<std::string>{"p1,p2", "p9"}));
  EXPECT_EQ(server.countOf("GET", kProducts), 2);
  // The server's list replaces the stored one and is not merged into it: p1 and p2 are gone.
  EXPECT_EQ(ids(storedProducts()), "p9");
}

// What the server answers after a stored emission decides what the consumer sees and what
// stays stored: a good answer replaces the stored list (an empty one too), anything that
// failed keeps it and reaches the consumer as the failure it was.
TEST_F(CatalogueRepositoryTest, AServerAnswerReplacesTheStoredListOnlyWhenItSucceeded) {
  struct Case {
    const char* name;
    CannedResponse answer;
    // Texts as made by shown, in order of arrival. Each row starts with p1, the list stored before
    // the call.
    std::vector<std::string> emitted;
    bool failed;
    std::string storedAfter;
    const char* errorNames = nullptr;  // a text the failure must hold
  };
  // Two kinds of bad answer are told apart. An unsuccessful envelope is still emitted, as "!", and
  // the stream ends without an error; an answer that cannot be read, a server error or a hang-up
  // ends it with one. Success without data counts as a good answer and empties the store. A list
  // whose elements are all unreadable must fail, because taking it as an empty list would wipe the
  // stored products.
  const std::vector<Case> cases = {
      {"good list", CannedResponse::json(200, kP9), {"p1", "p9"}, false, "p9"},
      {"data that is not a list",
       CannedResponse::json(200, R"({"data":{"id":"p8"},"isSuccess":true})"),
       {"p1"},
       true,
       "p1",
       "ProductApi.getProducts"},
      {"success without data",
       CannedResponse::json(200, R"({"isSuccess":true})"),
       {"p1", "-"},
       false,
       ""},
      {"unsuccessful envelope",
       CannedResponse::json(200, R"({"data":[],"isSuccess":false})"),
       {"p1", "!"},
       false,
       "p1"},
      // One bad element is skipped: the rest of the list still replaces the stored one.
      {"element of the wrong shape",
       CannedResponse::json(200, R"({"data":[{"id":"p8"},{"id":7}],"isSuccess":true})"),
       {"p1", "p8"},
       false,
       "p8"},
      {"every element of the wrong shape",
       CannedResponse::json(200, R"({"data":[{"id":7},{"id":8}],"isSuccess":true})"),
       {"p1"},
       true,
       "p1"},
      {"not JSON", CannedResponse::json(200, "<html>"), {"p1"}, true, "p1"},
      {"server error", CannedResponse::json(500, R"({"message":"down"})"), {"p1"}, true, "p1"},
      {"hang-up", CannedResponse{.closeWithoutAnswer = true}, {"p1"}, true, "p1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts p1 back for every row, since the row before may have replaced or emptied the stored
    // list.
    runTask(data->saveProducts({withId<Product>("p1")}, u"s1"_s));
    server.route("GET", kProducts, c.answer);
    // Refresh has to be true: with a stored list and no refresh, the answer under test would never
    // be requested.
    auto seen = runTask(collect(products.getProducts(true)));
    EXPECT_EQ(shownAll(seen), c.emitted);
    EXPECT_EQ(seen.error.has_value(), c.failed);
    // A missing error is already reported above; the check here only keeps the dereference from
    // running on an empty value.
    if (c.errorNames && seen.error) {
      EXPECT_NE(seen.error->find(c.errorNames), std::string::npos) << *seen.error;
    }
    EXPECT_EQ(ids(storedProducts()), c.storedAfter);
  }
}

// Unlike getProducts, these calls take no refresh flag: with something stored they emit it and
// then ask the server as well. The equal category lists show that the second emission is not
// dropped as a duplicate.
TEST_F(CatalogueRepositoryTest, CategoriesMenusAndTableGroupsEmitStoredThenServerAndStoreIt) {
  runTask(data->saveCategories({withId<Category>("c1")}, u"s1"_s));
  runTask(data->saveMenus({withId<HomeMenu>("m1")}, u"s1"_s));
  runTask(data->saveTableGroups({withId<TableGroup>("g1")}, u"s1"_s));
  // The same list as stored still gives two emissions.
  server.route("GET", kCategories,
               CannedResponse::json(200, R"({"data":[{"id":"c1"}],"isSuccess":true})"));
  server.route("GET", kMenus,
               CannedResponse::json(200, R"({"data":[{"id":"m2"}],"isSuccess":true})"));
  server.route("GET", kGroups,
               CannedResponse::json(200, R"({"data":[{"id":"g2"},{"id":"g3"}],"isSuccess":true})"));

  EXPECT_EQ(shownAll(runTask(collect(categories.getCategories(u"s1"_s)))),
            (std::vector<std::string>{"c1", "c1"}));
  EXPECT_EQ(shownAll(runTask(collect(categories.getMenus(u"s1"_s)))),
            (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(shownAll(runTask(collect(tables.getTableGroups(u"s1"_s)))),
            (std::vector<std::string>{"g1", "g2,g3"}));
  EXPECT_EQ(ids(runTask(data->getMenus(u"s1"_s))), "m2");
  EXPECT_EQ(ids(runTask(data->getTableGroups(u"s1"_s))), "g2,g3");
  // A group record where the list belongs fails after the stored emission and stores nothing.
  server.route("GET", kGroups,
               CannedResponse::json(200, R"({"data":{"id":"g4"},"isSuccess":true})"));
  // The stored emission is now g2,g3, saved by the call before, and not the g1 from the start of
  // the test.
  const auto malformed = runTask(collect(tables.getTableGroups(u"s1"_s)));
  EXPECT_EQ(shownAll(malformed), (std::vector<std::string>{"g2,g3"}));
  ASSERT_TRUE(malformed.error);
  EXPECT_NE(malformed.error->find("TableApi.getTableGroups"), std::string::npos)
      << *malformed.error;
  EXPECT_EQ(ids(runTask(data->getTableGroups(u"s1"_s))), "g2,g3");
  // Categories are asked for by shop alone.
  ASSERT_EQ(server.countOf("GET", kCategories), 1);
  EXPECT_EQ(server.requestsTo("GET", kCategories).front().target,
            "/api/v1/kiosk/catalog/categories?shopId=s1");

  // Another shop has nothing stored: the server's list alone.
  EXPECT_EQ(shownAll(runTask(collect(categories.getMenus(u"s2"_s)))),
            (std::vector<std::string>{"m2"}));
}

TEST_F(CatalogueRepositoryTest, AConsumerThatStopsAfterTheStoredListStopsTheRequest) {
  runTask(data->saveCategories({withId<Category>("c1")}, u"s1"_s));
  server.route("GET", kCategories,
               CannedResponse::json(200, R"({"data":[{"id":"c2"}],"isSuccess":true})"));
  server.route("GET", kMenus, CannedResponse::json(200, R"({"data":[],"isSuccess":true})"));

  // The limit of 1 makes collect stop after the stored list, before the stream gets to its
  // request.
  auto seen = runTask(collect(categories.getCategories(u"s1"_s), 1));
  EXPECT_EQ(shownAll(seen), (std::vector<std::string>{"c1"}));
  // A later call reaches the rig; the dropped stream never sent its request.
  runTask(collect(categories.getMenus(u"s1"_s)));
  // The menus call works as a barrier. Checked right after the stop, a count of zero could just
  // mean that the request had not arrived yet; once a later request has been answered, the zero
  // for categories says more.
  EXPECT_EQ(server.countOf("GET", kMenus), 1);
  EXPECT_EQ(server.countOf("GET", kCategories), 0);
  EXPECT_EQ(ids(runTask(data->getCategories(u"s1"_s))), "c1");

  // A stream nobody listens to does nothing at all.
  { auto unread = categories.getCategories(u"s1"_s); }
  // The same barrier again, this time for a stream that was created and destroyed without being
  // read.
  runTask(collect(categories.getMenus(u"s1"_s)));
  EXPECT_EQ(server.countOf("GET", kCategories), 0);
}

TEST_F(CatalogueRepositoryTest, TablesUseTheStoreOnlyForOneGroupWithoutAFilter) {
  struct Case {
    const char* name;
    // A missing filter and an empty one both use the store, but they differ on the wire: the empty
    // one is sent as filter= and the missing one is left out.
    std::optional<QString> filter;
    std::optional<QString> group;
    // Compared as a whole, so the order of the parameters and the escaping count too: "A 1" must
    // go out as A%201.
    QByteArray target;
    std::vector<std::string> emitted;
    std::string storedAfter;  // group g1
  };
  // The first two rows emit the stored t1 and then save the server's tables for g1. A filtered
  // list or one across all groups must not be saved under g1, so there the server's answer is the
  // only emission and t1 stays stored.
  const std::vector<Case> cases = {
      {"one group",
       std::nullopt,
       u"g1"_s,
       "/api/v1/kiosk/management/tables?shopId=s1&tableGroupId=g1&includeOrderInfo=true",
       {"t1", "t7,t8"},
       "t7,t8"},
      {"one group, empty filter",
       u""_s,
       u"g1"_s,
       "/api/v1/kiosk/management/tables?shopId=s1&tableGroupId=g1&filter=&includeOrderInfo=true",
       {"t1", "t7,t8"},
       "t7,t8"},
      {"filtered",
       u"A 1"_s,
       u"g1"_s,
       "/api/v1/kiosk/management/tables?shopId=s1&tableGroupId=g1&filter=A%201&"
       "includeOrderInfo=true",
       {"t7,t8"},
       "t1"},
      {"every group",
       std::nullopt,
       std::nullopt,
       "/api/v1/kiosk/management/tables?shopId=s1&includeOrderInfo=true",
       {"t7,t8"},
       "t1"},
  };
  server.route(
      "GET", kTables,
      CannedResponse::json(
          200, R"({"data":{"freeTables":2,"tables":[{"id":"t7"},{"id":"t8"}]},"isSuccess":true})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(data->saveTables({withId<TableInfo>("t1")}, u"g1"_s, u"s1"_s));
    // Cleared for each row, so that the single request checked below belongs to this call and not
    // to an earlier row.
    server.clearRequests();
    auto seen = runTask(collect(tables.getTables(c.filter, false, u"s1"_s, c.group)));
    EXPECT_EQ(shownAll(seen), c.emitted);
    EXPECT_FALSE(seen.error);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().target, c.target);
    EXPECT_EQ(ids(runTask(data->getTables(u"g1"_s, u"s1"_s))), c.storedAfter);
  }
}

TEST_F(CatalogueRepositoryTest, ProductDetailIsFetchedOnceAndThenServedFromTheStore) {
  // Saved without being marked as detailed, so having p1 in the store is not enough to answer a
  // detail call. The two names, stored and detail, tell which copy came back.
  Product stored = withId<Product>("p1");
  stored.name = u"stored"_s;
  runTask(data->saveProducts({stored}, u"s1"_s));
  server.route("GET", kProduct,
               CannedResponse::json(
                   200, R"({"data":{"id":"p1","name":"detail"},"errors":"x","isSuccess":true})"));

  // Not detailed yet: the server's product, in an envelope of its own.
  const BaseResponse<Product> fetched = runTask(products.getProductById(u"p1"_s, u"s1"_s));
  ASSERT_TRUE(fetched.data);
  EXPECT_EQ(fetched.data->name, u"detail"_s);
  EXPECT_TRUE(fetched.isSuccess);
  // The server sent errors "x" along with its success; the caller gets a new envelope without it.
  EXPECT_FALSE(fetched.errors);
  // Only the stored copy is marked as detailed, as the wait below shows; the one handed to the
  // caller is not.
  EXPECT_FALSE(fetched.data->isDetail);
  ASSERT_EQ(server.countOf("GET", kProduct), 1);
  EXPECT_EQ(server.requests().back().target, "/api/v1/kiosk/catalog/product?shopId=s1&id=p1");
  // The detailed copy is written without the caller waiting for it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        auto p = runTask(data->getProduct(u"p1"_s, u"s1"_s));
        return p && p->isDetail;
      },
      5000));

  // Must come after the wait. Until the detailed copy is in the store, this call could go to the
  // server again and the count below would be 2.
  const BaseResponse<Product> again = runTask(products.getProductById(u"p1"_s, u"s1"_s));
  ASSERT_TRUE(again.data);
  EXPECT_EQ(again.data->name, u"detail"_s);
  EXPECT_TRUE(again.isSuccess);
  EXPECT_EQ(server.countOf("GET", kProduct), 1);

  // A server failure reaches the caller.
  server.route("GET", kProduct, CannedResponse::json(500, "{}"));
  // p2 is not in the store, so there is no copy to fall back on.
  EXPECT_THROW(runTask(products.getProductById(u"p2"_s, u"s1"_s)), std::exception);
  // A refusal comes back as it was sent, and nothing of it is stored.
  server.route("GET", kProduct,
               CannedResponse::json(
                   200, R"({"data":{"id":"p2","name":"refused"},"errors":"e","isSuccess":false})"));
  const BaseResponse<Product> refused = runTask(products.getProductById(u"p2"_s, u"s1"_s));
  EXPECT_FALSE(refused.isSuccess);
  // Here the errors are kept, in contrast to the successful answer above, where they were dropped.
  EXPECT_EQ(refused.errors, Json("e"));
  EXPECT_FALSE(runTask(data->getProduct(u"p2"_s, u"s1"_s)));
  // No product in the answer: none, still successful, nothing stored.
  server.route("GET", kProduct, CannedResponse::json(200, R"({"isSuccess":true})"));
  const BaseResponse<Product> missing = runTask(products.getProductById(u"p3"_s, u"s1"_s));
  EXPECT_FALSE(missing.data);
  EXPECT_TRUE(missing.isSuccess);
}

// For a product with applyToppingBySize set, withModifiersInSizes appends the product's own
// modifier groups to each size, behind the groups the size already has. Addon groups are not
// copied.
TEST(ProductModifiersInSizes, ModifierGroupsFollowEachSizesOwnGroups) {
  auto group = [](const char* id, LinkedProductType type) {
    LinkedProductGroup g;
    g.id = QString::fromLatin1(id);
    g.type = type;
    return g;
  };
  auto sizeGroups = [](const Product& p) {
    std::vector<std::string> all;
    for (const ProductSize& size : p.productSizes) all.push_back(ids(size.linkedProductGroups));
    return all;
  };
  Product product;
  product.applyToppingBySize = true;
  product.linkedProductGroups = {group("mod1", LinkedProductType::modifiers),
                                 group("add1", LinkedProductType::addons),
                                 group("mod2", LinkedProductType::modifiers)};
  ProductSize small;
  small.linkedProductGroups =
      std::vector<LinkedProductGroup>{group("own", LinkedProductType::addons)};
  product.productSizes = {small, ProductSize{}};

  // The first size keeps own in front and gains mod1 and mod2 in the product's order; add1 is
  // passed over. The second size had no groups and gets a list of just the two modifiers.
  EXPECT_EQ(sizeGroups(ProductRepositoryImpl::withModifiersInSizes(product)),
            (std::vector<std::string>{"own,mod1,mod2", "mod1,mod2"}));

  Product bySizeWithoutModifiers = product;
  bySizeWithoutModifiers.linkedProductGroups = {group("add1", LinkedProductType::addons)};
  Product notBySize = product;
  notBySize.applyToppingBySize = false;
  for (const Product& unchanged : {bySizeWithoutModifiers, notBySize}) {
    // Whole products are compared, so a change outside the size groups would fail as well.
    EXPECT_EQ(ProductRepositoryImpl::withModifiersInSizes(unchanged), unchanged);
  }
}

TEST_F(CatalogueRepositoryTest, VisibilityBodyNamesTheShopOnlyWhenGiven) {
  const char* path = "/api/v1/kiosk/catalog/product/update-status";
  server.route("PUT", path, CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
  // The arguments are the approver, the product, the shop and the visibility. The ids are plain
  // texts, so swapping two of them would still compile; the bodies below catch it.
  EXPECT_EQ(runTask(products.updateProductVisibility(u"u1"_s, u"p1"_s, u"s1"_s, u"hidden"_s)).data,
            true);
  runTask(products.updateProductVisibility(u"u1"_s, u"p1"_s, std::nullopt, u"visible"_s));
  const auto sent = server.requestsTo("PUT", path);
  ASSERT_EQ(sent.size(), 2u);
  // Compared as text, so the order of the keys is fixed too. Without a shop the shopId key is
  // missing altogether, not sent as null.
  EXPECT_EQ(sent[0].body, R"({"id":"p1","visibility":"hidden","shopId":"s1","approvedById":"u1"})");
  EXPECT_EQ(sent[1].body, R"({"id":"p1","visibility":"visible","approvedById":"u1"})");
}

}  // namespace
