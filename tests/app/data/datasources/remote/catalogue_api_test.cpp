// The catalogue operations against the rig: what each sends and how its answer decodes.
#include <gtest/gtest.h>

#include "api_table.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/product_api.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Drives the product and category clients against the fixture's server, checking both directions
// of the traffic. Requests are described as rows of verb, path, query and body and handed to
// runTable; answers are canned on a route first, then the operation is run and its decoded result
// inspected. Both clients share one HttpClient and take their base address from it, so client has
// to stay declared ahead of them: members are initialised in declaration order. The last test
// feeds answers of the wrong shape and expects the failure to carry the operation's name.
class CatalogueApiTest : public ApiTableFixture {
 protected:
  std::shared_ptr<HttpClient> client = pos();
  ProductApiImpl products{client, client->baseUrl()};
  CategoryApiImpl categories{client, client->baseUrl()};
};

TEST_F(CatalogueApiTest, EachOperationSendsItsVerbPathQueryAndBody) {
  // The same text comes back as the expected body in the table below, so the operation has to pass
  // the caller's object on without adding or dropping a key.
  const Json visibility = Json::parse(R"({"id":"p1","visibility":"hidden","approvedById":"u1"})");
  const Json product = Json::parse(R"({"name":"Tea","price":12500.0})");
  // The queries are written percent-encoded, as they appear on the wire: ids%5B%5D is ids[],
  // repeated once per id in the order given, and the id p/1 becomes p%2F1 so that its slash stays
  // inside the value. An absent shop or an empty id list drops its key altogether instead of
  // sending it blank.
  const std::vector<ApiCase> cases = {
      {"getProducts", "GET", "/api/v1/kiosk/catalog/products", "isVerifyProduct=false", "",
       API_CALL(products.getProducts())},
      {"getProductById", "GET", "/api/v1/kiosk/catalog/product", "shopId=s1&id=p%2F1", "",
       API_CALL(products.getProductById("s1", "p/1"))},
      {"getProductsByIds", "GET", "/api/v1/kiosk/catalog/products-by-ids",
       "shopId=s1&ids%5B%5D=a&ids%5B%5D=b", "",
       API_CALL(products.getProductsByIds(QString("s1"), {"a", "b"}))},
      {"getProductsByIds without ids", "GET", "/api/v1/kiosk/catalog/products-by-ids", "shopId=s1",
       "", API_CALL(products.getProductsByIds(QString("s1"), {}))},
      {"getProductsByIds without shop", "GET", "/api/v1/kiosk/catalog/products-by-ids",
       "ids%5B%5D=a", "", API_CALL(products.getProductsByIds(std::nullopt, {"a"}))},
      {"createProduct", "POST", "/api/v1/kiosk/catalog/products", "",
       R"({"name":"Tea","price":12500.0})", API_CALL(products.createProduct(product))},
      {"updateProductVisibility", "PUT", "/api/v1/kiosk/catalog/product/update-status", "",
       R"({"id":"p1","visibility":"hidden","approvedById":"u1"})",
       API_CALL(products.updateProductVisibility(visibility))},
      {"getProductRecipes", "GET", "/api/v1/kiosk/catalog/product/get-detail-recipes", "id=p1", "",
       API_CALL(products.getProductRecipes("p1"))},
      {"getCategories with the shop alone", "GET", "/api/v1/kiosk/catalog/categories", "shopId=s1",
       "", API_CALL(categories.getCategories(QString("s1")))},
      {"getCategories with channels and filter", "GET", "/api/v1/kiosk/catalog/categories",
       "shopId=s1&channels%5B%5D=pos&channels%5B%5D=web&filter=a%20b", "",
       API_CALL(categories.getCategories(
           QString("s1"), std::vector{ChannelEnum::pos, ChannelEnum::web}, QString("a b")))},
      {"getMenus", "GET", "/api/v1/kiosk/catalog/menus", "shopId=s1", "",
       API_CALL(categories.getMenus(QString("s1")))},
      {"getMenus without shop", "GET", "/api/v1/kiosk/catalog/menus", "", "",
       API_CALL(categories.getMenus(std::nullopt))},
  };
  runTable(cases);
}

TEST_F(CatalogueApiTest, AnswersDecodeIntoTheirRecords) {
  // The second product has an id and nothing else, so this also checks that a missing name or
  // price does not fail the list.
  server.route(
      "GET", "/api/v1/kiosk/catalog/products",
      CannedResponse::json(200, R"({"data":[{"id":"p1","name":"Tea","price":12500},{"id":"p2"}],)"
                                R"("isSuccess":true})"));
  const auto list = runTask(products.getProducts());
  ASSERT_TRUE(list.data);
  // An assertion that stops the test, since the lines below index elements 0 and 1 and would read
  // past the end of a shorter list.
  ASSERT_EQ(list.data->size(), 2u);
  EXPECT_EQ((*list.data)[0].name, QString("Tea"));
  EXPECT_EQ((*list.data)[0].price, 12500.0);
  EXPECT_EQ((*list.data)[1].id, QString("p2"));

  server.route("GET", "/api/v1/kiosk/catalog/product",
               CannedResponse::json(200, R"({"data":{"id":"p9","name":"Cake"},"isSuccess":true})"));
  EXPECT_EQ(runTask(products.getProductById("s1", "p9")).data->name, QString("Cake"));

  // A list payload that is an object is a malformed answer; null gives none.
  server.route("GET", "/api/v1/kiosk/catalog/product/get-detail-recipes",
               CannedResponse::json(200, R"({"data":{"id":"r1"},"isSuccess":true})"));
  // The JsonError leaves through runTask, so decoding fails the call itself and the caller gets no
  // half-filled result.
  EXPECT_THROW(runTask(products.getProductRecipes("p1")), JsonError);
  // Takes over from the object answer just registered for the same verb and path; the order of
  // route and call matters throughout this test.
  server.route("GET", "/api/v1/kiosk/catalog/product/get-detail-recipes",
               CannedResponse::json(200, R"({"data":null,"isSuccess":true})"));
  EXPECT_FALSE(runTask(products.getProductRecipes("p1")).data);

  server.route("PUT", "/api/v1/kiosk/catalog/product/update-status",
               CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
  // The empty request body is enough here, as only the decoding of a bare boolean payload is being
  // checked.
  EXPECT_EQ(runTask(products.updateProductVisibility(Json::object())).data, true);

  server.route(
      "GET", "/api/v1/kiosk/catalog/categories",
      CannedResponse::json(200, R"({"data":[{"id":"c1","name":"Drinks","itemIds":["p1","p2"]}],)"
                                R"("isSuccess":true})"));
  const auto cats = runTask(categories.getCategories(QString("s1")));
  ASSERT_EQ(cats.data->size(), 1u);
  // Vector equality compares order as well as content, so the item ids must keep the sequence of
  // the answer.
  EXPECT_EQ((*cats.data)[0].itemIds, (std::vector<QString>{"p1", "p2"}));

  server.route("GET", "/api/v1/kiosk/catalog/menus",
               CannedResponse::json(200, R"({"data":[{"id":"m1"}],"isSuccess":true})"));
  EXPECT_EQ(runTask(categories.getMenus(QString("s1"))).data->size(), 1u);
}

TEST_F(CatalogueApiTest, ErrorAndWrongShapedAnswersFail) {
  // The call is passed as a lambda so that the request starts only when the helper invokes it, not
  // while its arguments are being built.
  expectServerError("GET", "/api/v1/kiosk/catalog/products",
                    [&] { return products.getProducts(); });
  // Each body breaks a different level: an array in place of the envelope, a bare string in place
  // of the envelope, and a sound envelope whose product has a number for its id.
  for (const QByteArray& body :
       {QByteArray("[]"), QByteArray(R"("ok")"), QByteArray(R"({"data":[{"id":7}]})")})
    expectNamedFailure("GET", "/api/v1/kiosk/catalog/products", body, "ProductApi.getProducts",
                       [&] { return products.getProducts(); });
  // A list is refused where one product is expected, even though it holds exactly one.
  expectNamedFailure("GET", "/api/v1/kiosk/catalog/product", R"({"data":[{"id":"p1"}]})",
                     "ProductApi.getProductById",
                     [&] { return products.getProductById("s", "p"); });
  // The string "true" is not taken for the boolean true; no conversion between JSON types is made.
  expectNamedFailure("PUT", "/api/v1/kiosk/catalog/product/update-status", R"({"data":"true"})",
                     "ProductApi.updateProductVisibility",
                     [&] { return products.updateProductVisibility(Json::object()); });
  // The list envelope of categories requires an array.
  expectNamedFailure("GET", "/api/v1/kiosk/catalog/categories", R"({"data":{"id":"c1"}})",
                     "CategoryApi.getCategories",
                     [&] { return categories.getCategories(QString("s1")); });
  // Text that does not parse at all must be reported under the operation's name too, just like
  // JSON of the wrong shape.
  expectNamedFailure("GET", "/api/v1/kiosk/catalog/menus", "not json", "CategoryApi.getMenus",
                     [&] { return categories.getMenus(std::nullopt); });
}

}  // namespace
