// The customer relationship clients: what each operation sends, how their answers decode
// (integer parts, older names, list payloads that are no list) and what fails the call.
#include <gtest/gtest.h>

#include "api_table.h"
#include "app/data/datasources/remote/crm_api.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Exercises two clients for customer data, one on the CRM HttpClient and one on the main client,
// both answered by the fixture's server. Some paths are shared between them, such as the customer
// summary, so what tells the operations apart is the client, the query and the record the answer
// decodes into. The tests move from what is sent, through the lenient decoding of numbers, older
// key names and lists, to the type errors that still fail a call. A final test checks the metrics
// request body by itself, without HTTP.
class CrmApiTest : public ApiTableFixture {
 protected:
  std::shared_ptr<HttpClient> crmClient = crm(server.baseUrl());
  std::shared_ptr<HttpClient> posClient = pos();
  CrmCustomerApiImpl customers{crmClient};
  CrmCustomer360ApiImpl figures{posClient};

  // Registers a body under status 200; an error status needs another route. The path is given
  // without its query, and a later answer for the same verb and path is the one the next call is
  // expected to see, so call this right before the operation it serves.
  void answer(const QByteArray& method, const QByteArray& path, const QByteArray& body) {
    server.route(method, path, CannedResponse::json(200, body));
  }
};

TEST_F(CrmApiTest, EachOperationSendsItsVerbPathQueryAndBody) {
  // The repeated phone is deliberate input: the expected body in the table lists 0901 twice, so
  // duplicates must not be merged on the way out.
  const Json metrics = Customer360MetricsRequest{.values = {"0901", "0901"}}.toJson();
  // An empty string and a missing value differ: QString("") sends "filter=" with nothing after it,
  // while std::nullopt leaves the key out. Text is encoded as UTF-8 bytes, so "Phạm an" becomes
  // Ph%E1%BA%A1m%20an, and the plus of +84901 becomes %2B because a bare plus in a query is often
  // read as a space. The id a/b?c turns into a%2Fb%3Fc, which keeps it from opening a new segment
  // or a query.
  const std::vector<ApiCase> cases = {
      {"getCustomers as the list asks", "GET", "/api/v1/kiosk/customers",
       "pageIndex=1&pageSize=20&sort=createdAt&filter=&tierId=t-gold", "",
       API_CALL(customers.getCustomers(QString(""), 1, 20, QString("createdAt"), std::nullopt,
                                       QString("t-gold")))},
      {"getCustomers with every entry", "GET", "/api/v1/kiosk/customers",
       "pageIndex=2&pageSize=5&sort=name&order=DESC&filter=Ph%E1%BA%A1m%20an&tierId=t", "",
       API_CALL(customers.getCustomers(QString("Phạm an"), 2, 5, QString("name"), QString("DESC"),
                                       QString("t")))},
      {"getCustomers without filter and tier", "GET", "/api/v1/kiosk/customers",
       "pageIndex=1&pageSize=20", "",
       API_CALL(
           customers.getCustomers(std::nullopt, 1, 20, std::nullopt, std::nullopt, std::nullopt))},
      {"getDetail, one segment whatever the id", "GET", "/api/v1/kiosk/customers/a%2Fb%3Fc", "", "",
       API_CALL(customers.getDetail("a/b?c"))},
      {"getDetail of an ordinary id", "GET", "/api/v1/kiosk/customers/hcm-cus-1", "", "",
       API_CALL(customers.getDetail("hcm-cus-1"))},
      {"getTiers", "GET", "/api/v1/kiosk/customers/tiers", "", "", API_CALL(customers.getTiers())},
      {"getSummary", "GET", "/api/v1/kiosk/customers/summary", "", "",
       API_CALL(customers.getSummary())},
      {"queryMetrics sends the map as given", "POST", "/api/v1/kiosk/customers/query-metrics", "",
       R"({"filters":[{"field":"phone","operator":"in","values":["0901","0901"]}]})",
       API_CALL(figures.queryMetrics(metrics))},
      {"360 getSummary", "GET", "/api/v1/kiosk/customers/summary", "phone=%2B84901", "",
       API_CALL(figures.getSummary("+84901"))},
      {"getOrders", "GET", "/api/v1/kiosk/customers/orders", "phone=0901&pageIndex=1&pageSize=6",
       "", API_CALL(figures.getOrders("0901", 1, 6))},
      {"getFavoriteProducts", "GET", "/api/v1/kiosk/customers/favorite-products",
       "phone=0901&pageIndex=2&pageSize=20", "",
       API_CALL(figures.getFavoriteProducts("0901", 2, 20))},
  };
  runTable(cases);
}

TEST_F(CrmApiTest, AnswersDecodeUnderTheValueRules) {
  // The outer data is the page and the inner data its rows. The numbers carry fractions on
  // purpose, to show what integer fields do with them.
  answer("GET", "/api/v1/kiosk/customers",
         R"({"isSuccess":false,"data":{"total":28,"pageIndex":1,"pageSize":20,"data":[)"
         R"({"id":"c1","gender":1.9,"pointsBalance":250.0,"meta":{"currentPoints":40.2},)"
         R"("attributes":{"vip":true},"createdAt":"2026-01-01T00:00:00.000Z"}]}})");
  const auto page = runTask(
      customers.getCustomers(std::nullopt, 1, 20, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_FALSE(page.isSuccess) << "passed on; the data source decides";
  // Both levels are checked before the dereferences below, since either the page or its list of
  // rows may be absent.
  ASSERT_TRUE(page.data && page.data->data);
  EXPECT_EQ(page.data->total, 28);
  // A reference into page, which stays alive until the end of the test.
  const CrmKioskCustomerDto& first = page.data->data->front();
  // The fraction is dropped, not rounded: 1.9 gives 1, where rounding would give 2. In the same
  // way 250.0 gives 250 and 40.2 gives 40.
  EXPECT_EQ(first.gender, 1);
  EXPECT_EQ(first.pointsBalance, 250);
  EXPECT_EQ(first.meta->currentPoints, 40);
  EXPECT_EQ((*first.attributes)["vip"], true);

  // One product per way of naming the spend: another key alone, a null totalSpend beside total, a
  // real totalSpend beside total, revenue alone, and no amount at all.
  answer("GET", "/api/v1/kiosk/customers/favorite-products",
         R"({"data":[{"productId":"p1","totalAmount":120},)"
         R"({"productId":"p2","totalSpend":null,"total":80},)"
         R"({"productId":"p3","totalSpend":15.5,"total":99},)"
         R"({"productId":"p4","revenue":7}, {"productId":"p5"}]})");
  // Taken out by value, because the answer returned by runTask is a temporary that is gone at the
  // end of this statement.
  const auto favourites = *runTask(figures.getFavoriteProducts("0901", 1, 6)).data;
  ASSERT_EQ(favourites.size(), 5u);
  // The expected spends in row order. p2 falls through its null totalSpend to total and gets 80,
  // while p3 keeps its own 15.5 and ignores the 99. p5 must stay empty, not become 0, so that an
  // unknown spend is not shown as a spend of nothing.
  const std::optional<double> spends[] = {120, 80, 15.5, 7, std::nullopt};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(favourites[i].totalSpend, spends[i]) << i;
  // Reading accepts several names but writing uses one: the 120 that arrived as totalAmount leaves
  // as totalSpend.
  EXPECT_EQ(favourites[0].toJson()["totalSpend"], 120);
  EXPECT_FALSE(favourites[0].toJson().contains("totalAmount"));

  // lowestOrder, highestOrder and frequency are older names for minOrderValue, maxOrderValue and
  // visitFrequency. The frequency keeps its 2.5, as it is not an integer field like orderCount.
  answer("GET", "/api/v1/kiosk/customers/summary",
         R"({"data":{"orderCount":10.0,"lifetimeSpend":12345,"lowestOrder":5,)"
         R"("highestOrder":90,"frequency":2.5}})");
  const auto summary = *runTask(figures.getSummary("0901")).data;
  EXPECT_EQ(summary.orderCount, 10);
  EXPECT_EQ(summary.minOrderValue, 5);
  EXPECT_EQ(summary.maxOrderValue, 90);
  EXPECT_EQ(summary.visitFrequency, 2.5);
  const Json written = summary.toJson();
  EXPECT_EQ(written["minOrderValue"], 5);
  EXPECT_EQ(written["maxOrderValue"], 90);
  EXPECT_EQ(written["visitFrequency"], 2.5);
  EXPECT_FALSE(written.contains("lowestOrder"));

  // A list result: anything but a list is an empty list, null is none.
  answer("GET", "/api/v1/kiosk/customers/orders", R"({"data":{}})");
  // Unlike the product recipes, where an object payload throws, this list operation turns it into
  // a present but empty list.
  const auto notAList = runTask(figures.getOrders("0901", 1, 6));
  ASSERT_TRUE(notAList.data);
  EXPECT_TRUE(notAList.data->empty());
  answer("GET", "/api/v1/kiosk/customers/orders", R"({"data":null,"isSuccess":true})");
  EXPECT_FALSE(runTask(figures.getOrders("0901", 1, 6)).data);

  answer("GET", "/api/v1/kiosk/customers/summary", R"({"data":{"vipCount":3.7}})");
  // The whole record is compared, so besides 3.7 becoming 3, the fields the answer leaves out must
  // equal those of a default CrmKpi.
  EXPECT_EQ(runTask(customers.getSummary()).data, (CrmKpi{.vipCount = 3}));
  answer("GET", "/api/v1/kiosk/customers/tiers", R"({"data":"none"})");
  EXPECT_TRUE(runTask(customers.getTiers()).data->empty());
}

TEST_F(CrmApiTest, AFieldOfTheWrongTypeOrABodyThatIsNoObjectFailsTheCall) {
  // The call is held as a std::function returning a task without a value, so operations with
  // different result types fit in one array.
  struct Case {
    QByteArray path;
    QByteArray body;
    std::string operation;
    std::function<QCoro::Task<>()> call;
  };
  // The lenience shown above has limits: a payload that is no list is tolerated, but an element or
  // field of the wrong type is not. The last two rows break the envelope itself, with a root array
  // and with an empty body.
  const Case cases[] = {
      {"/api/v1/kiosk/customers/orders", R"({"data":[{"orderNo":"12"}]})",
       "CrmCustomer360Api.getOrders", API_CALL(figures.getOrders("0901", 1, 6))},
      // One element of the wrong shape costs the whole list: nothing is half read.
      {"/api/v1/kiosk/customers/query-metrics",
       R"({"data":[{"phone":"0901","revenue":5},{"phone":901}]})", "CrmCustomer360Api.queryMetrics",
       API_CALL(figures.queryMetrics(Json::object()))},
      {"/api/v1/kiosk/customers/query-metrics", R"({"data":[{"phone":"0901"}, 5]})",
       "CrmCustomer360Api.queryMetrics", API_CALL(figures.queryMetrics(Json::object()))},
      {"/api/v1/kiosk/customers/tiers", R"({"data":[{"isBaseTier":"yes"}]})",
       "CrmCustomerApi.getTiers", API_CALL(customers.getTiers())},
      {"/api/v1/kiosk/customers/c1", R"({"data":{"attributes":[1]}})", "CrmCustomerApi.getDetail",
       API_CALL(customers.getDetail("c1"))},
      {"/api/v1/kiosk/customers/c1", R"({"data":{"phoneNumber":901}})", "CrmCustomerApi.getDetail",
       API_CALL(customers.getDetail("c1"))},
      {"/api/v1/kiosk/customers", R"({"data":{"data":[{"id":"c1"},{"id":2}]}})",
       "CrmCustomerApi.getCustomers",
       API_CALL(
           customers.getCustomers(std::nullopt, 1, 20, std::nullopt, std::nullopt, std::nullopt))},
      {"/api/v1/kiosk/customers/summary", R"([1, 2])", "CrmCustomerApi.getSummary",
       API_CALL(customers.getSummary())},
      {"/api/v1/kiosk/customers/tiers", "", "CrmCustomerApi.getTiers",
       API_CALL(customers.getTiers())},
  };
  for (const Case& c : cases) {
    // The verb is derived from the path, since in this table only query-metrics is sent by POST. A
    // new row for another POST operation needs this line extended.
    const QByteArray method = c.path.endsWith("query-metrics") ? "POST" : "GET";
    expectNamedFailure(method, c.path, c.body, c.operation, c.call);
  }
  expectServerError("GET", "/api/v1/kiosk/customers/summary", API_CALL(customers.getSummary()));
}

// Needs no fixture, as nothing is sent.
TEST(CrmMetricsRequestTest, OneFilterWithThePhonesAsGiven) {
  const Json twice = Customer360MetricsRequest{{"a", "a"}}.toJson();
  EXPECT_EQ(twice,
            Json::parse(R"({"filters":[{"field":"phone","operator":"in","values":["a","a"]}]})"));
  // With no phones the filter is still written, holding an empty array, so the body keeps its
  // shape.
  const Json none = Customer360MetricsRequest{}.toJson();
  EXPECT_EQ(none["filters"][0]["values"], Json::array());
}

}  // namespace
