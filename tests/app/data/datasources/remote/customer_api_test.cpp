// The customer operations on the customer-API client and on the main client.
#include <gtest/gtest.h>

#include "api_table.h"
#include "app/data/datasources/remote/customer_api.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Checks two customer clients that overlap: one on the CRM HttpClient and one on the main client.
// They share the customer list and update paths but look up a code differently, and their failures
// carry different names, CustomerApi and CustomerApiV1. The tests cover the requests, the decoding
// and the refusal of wrong shapes. The last one follows a 401 through token renewal and replay,
// using the token store and logout counter that come from the fixture.
class CustomerApiTest : public ApiTableFixture {
 protected:
  std::shared_ptr<HttpClient> crmClient = crm(server.baseUrl());
  std::shared_ptr<HttpClient> posClient = pos();
  CustomerApiImpl customers{crmClient};
  CustomerApiV1Impl customersV1{posClient};
};

TEST_F(CustomerApiTest, EachOperationSendsItsVerbPathQueryAndBody) {
  // Used for create, update and the v1 update alike; each must send it unchanged, so the three
  // rows expect the same body.
  const Json update = Json::parse(R"({"id":"c1","firstName":"An","phoneNumber":"0901"})");
  // The page size comes before the page index, in the arguments as in the query: getCustomers(20,
  // 2) asks for page 2 with 20 rows. The code A/1?x#y% z has each reserved character escaped, the
  // percent sign itself as %25, so the server can recover it exactly. The v1 lookup has no "code"
  // segment and puts whatever it is given straight after customers, so an id and a code take the
  // same route.
  const std::vector<ApiCase> cases = {
      {"getCustomers", "GET", "/api/v1/kiosk/customers",
       "pageSize=20&pageIndex=2&order=name&filter=0901", "",
       API_CALL(customers.getCustomers(20, 2, QString("name"), QString("0901")))},
      {"getCustomers without order and filter", "GET", "/api/v1/kiosk/customers",
       "pageSize=10&pageIndex=1", "", API_CALL(customers.getCustomers(10, 1))},
      {"getCustomerByCode", "GET", "/api/v1/kiosk/customers/code/A%2F1%3Fx%23y%25%20z", "", "",
       API_CALL(customers.getCustomerByCode("A/1?x#y% z"))},
      {"getCustomerById", "GET", "/api/v1/kiosk/customers/c-1", "", "",
       API_CALL(customers.getCustomerById("c-1"))},
      {"createCustomer", "POST", "/api/v1/kiosk/customers", "",
       R"({"id":"c1","firstName":"An","phoneNumber":"0901"})",
       API_CALL(customers.createCustomer(update))},
      {"updateCustomer", "PUT", "/api/v1/kiosk/customers", "",
       R"({"id":"c1","firstName":"An","phoneNumber":"0901"})",
       API_CALL(customers.updateCustomer(update))},
      {"getCustomerAttributes", "GET", "/api/v1/kiosk/customer-attributes", "isEnabledOnly=true",
       "", API_CALL(customers.getCustomerAttributes())},
      {"getPresetDynamicSources", "GET",
       "/api/v1/kiosk/customer-attributes/dynamic-sources/presets", "", "",
       API_CALL(customers.getPresetDynamicSources())},
      {"v1 getCustomers", "GET", "/api/v1/kiosk/customers", "pageSize=10&pageIndex=3", "",
       API_CALL(customersV1.getCustomers(10, 3))},
      {"v1 getCustomerByCode with an id", "GET", "/api/v1/kiosk/customers/c-1", "", "",
       API_CALL(customersV1.getCustomerByCode("c-1"))},
      {"v1 getCustomerByCode with a code", "GET", "/api/v1/kiosk/customers/%2B84%20901", "", "",
       API_CALL(customersV1.getCustomerByCode("+84 901"))},
      {"v1 updateCustomer", "PUT", "/api/v1/kiosk/customers", "",
       R"({"id":"c1","firstName":"An","phoneNumber":"0901"})",
       API_CALL(customersV1.updateCustomer(update))},
  };
  runTable(cases);
}

TEST_F(CustomerApiTest, AnswersDecodeIntoTheirRecords) {
  // One route answers both clients, because they ask for the list under the same verb and path.
  server.route("GET", "/api/v1/kiosk/customers",
               CannedResponse::json(200, R"({"data":{"data":[{"id":"c1","firstName":"An"},)"
                                         R"({"id":"c2"}],"total":41,"pageIndex":2,"pageSize":20},)"
                                         R"("isSuccess":true})"));
  // Both clients must decode the page to the same values. The conditional below evaluates only the
  // chosen side, so each pass sends one request.
  for (const bool viaCrm : {true, false}) {
    const auto page =
        runTask(viaCrm ? customers.getCustomers(20, 2) : customersV1.getCustomers(20, 2));
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->total, 41);
    EXPECT_EQ(page.data->pageIndex, 2);
    // The total of 41 counts the matches on the server, not the rows in this answer, which are
    // two.
    ASSERT_EQ(page.data->data->size(), 2u);
    EXPECT_EQ((*page.data->data)[0].firstName, QString("An"));
  }

  // The route includes the code, so the lookup must build that exact path; the id c7 shows that
  // the record comes from the answer and not from the argument.
  server.route("GET", "/api/v1/kiosk/customers/code/K7",
               CannedResponse::json(200, R"({"data":{"id":"c7","code":"K7"},"isSuccess":true})"));
  EXPECT_EQ(runTask(customers.getCustomerByCode("K7")).data->id, QString("c7"));

  // Attribute lists: an object payload is a malformed answer.
  server.route("GET", "/api/v1/kiosk/customer-attributes",
               CannedResponse::json(200, R"({"data":{"code":"x"},"isSuccess":true})"));
  // An object payload is not turned into an empty or one-element list here; the error reaches the
  // caller.
  EXPECT_THROW(runTask(customers.getCustomerAttributes()), JsonError);
  server.route("GET", "/api/v1/kiosk/customer-attributes/dynamic-sources/presets",
               CannedResponse::json(200, R"({"data":[{"key":"shops","name":"Shops"},)"
                                         R"({"key":"tiers","name":"Tiers"}],"isSuccess":true})"));
  const auto presets = runTask(customers.getPresetDynamicSources());
  ASSERT_EQ(presets.data->size(), 2u);
  EXPECT_EQ((*presets.data)[1].key, QString("tiers"));
}

TEST_F(CustomerApiTest, ErrorsAndWrongShapedAnswersFail) {
  expectServerError("GET", "/api/v1/kiosk/customers/c-1",
                    [&] { return customers.getCustomerById("c-1"); });
  // An array holding one fitting customer is still refused, as the envelope must be an object.
  expectNamedFailure("GET", "/api/v1/kiosk/customers/c-1", R"([{"id":"c1"}])",
                     "CustomerApi.getCustomerById",
                     [&] { return customers.getCustomerById("c-1"); });
  // Here data is a plain list, while the operation needs a page object with the rows nested
  // inside. The expected name has V1 in it, which tells this client's failure from the other's on
  // the same path.
  expectNamedFailure("GET", "/api/v1/kiosk/customers", R"({"data":[{"id":"c1"}]})",
                     "CustomerApiV1.getCustomers", [&] { return customersV1.getCustomers(1, 1); });
  // An empty body under a successful status counts as a failure, not as an update without a
  // result.
  expectNamedFailure("PUT", "/api/v1/kiosk/customers", "", "CustomerApi.updateCustomer",
                     [&] { return customers.updateCustomer(Json::object()); });
}

// The customer-API client has no 401 handling: no refresh, no sign-out.
// The customer API shares the main API's sign-in: its 401 renews the token there once and
// replays; a second 401 fails the call and leaves the session alone.
TEST_F(CustomerApiTest, UnauthorizedFromTheCustomerApiRenewsOnceAndLeavesTheSessionAlone) {
  // A refresh token has to be in place before the call, or there would be nothing to renew with.
  tokens->refresh = QString("refresh-R");
  // The route answers 401 each time, so the replay with the new token is rejected as well. That is
  // what drives the call to its second 401.
  server.route("GET", "/api/v1/kiosk/customers", CannedResponse::json(401, "{}"));
  server.route("POST", AuthInterceptor::kRefreshPath,
               CannedResponse::json(200, R"({"data":{"token":"access-B"}})"));
  EXPECT_THROW(runTask(customers.getCustomers(20, 1)), HttpError);
  // One renewal for two rejections: the second 401 must not start another, which would otherwise
  // go round for as long as the server refuses.
  EXPECT_EQ(server.countOf("POST", AuthInterceptor::kRefreshPath), 1);
  // The first attempt and one replay make two requests.
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/customers"), 2);
  EXPECT_EQ(logouts, 0);
  // The renewed token is kept although the call failed, since the renewal itself succeeded.
  EXPECT_EQ(tokens->access, QString("access-B"));
}

}  // namespace
