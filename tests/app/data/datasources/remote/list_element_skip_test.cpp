// One element of a list answer that cannot be decoded is skipped with one log line naming the
// operation, the index and the key path, never a value of the answer; the rest is delivered.
// A list whose every element fails still fails the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "api_case_table.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/product_api.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

template <class R>
QCoro::Task<std::vector<QString>> ids(QCoro::Task<R> task) {
  const R response = co_await std::move(task);
  std::vector<QString> out;
  for (const auto& item : response.data.value()) out.push_back(item.id.value_or(u"?"_s));
  co_return out;
}

QCoro::Task<std::vector<QString>> pageIds(
    QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> task) {
  const auto response = co_await std::move(task);
  std::vector<QString> out;
  for (const PosOrder& order : response.data.value().data.value())
    out.push_back(order.id.value_or(u"?"_s));
  co_return out;
}

// A catalogue past the fast parser's threshold, with bad products at `bad`.
QByteArray largeCatalogue(int count, const std::vector<int>& bad) {
  QByteArray data = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) data += ',';
    data += R"({"id":"p)" + QByteArray::number(i) + R"(","name":")" + QByteArray(200, 'n') +
            R"(","visibility":")" +
            (std::find(bad.begin(), bad.end(), i) != bad.end() ? "glowing" : "visible") + "\"}";
  }
  return data + "]";
}

class ListElementSkipTest : public NetworkFixture {
 protected:
  ListElementSkipTest() { tokens->access = QStringLiteral("access-A"); }

  std::shared_ptr<HttpClient> client = pos();
  KdsOrderApiImpl kitchen{client};
  OrderApiImpl orders{client};
  ProductApiImpl products{client};
  CategoryApiImpl categories{client};
};

TEST_F(ListElementSkipTest, ABadElementIsSkippedAndLoggedWithoutItsValues) {
  struct Case {
    const char* operation;
    QByteArray path;
    QByteArray data;            // the answer's "data"
    std::vector<QString> kept;  // ids delivered
    std::string logged;         // the log line's tail
    const char* secret;         // a value of the bad element that must not be logged
    std::function<QCoro::Task<std::vector<QString>>()> call;
  };
  const std::vector<Case> cases = {
      {"KdsOrderApi.getOrders",
       "/api/v1/kds/management/orders",
       R"([{"id":"k1"},{"id":"k2","orderType":"teleportSecret"},{"id":"k3"}])",
       {u"k1"_s, u"k3"_s},
       "KdsOrderApi.getOrders: skipped list element 1 that cannot be decoded at data[1].orderType",
       "teleportSecret",
       [&] { return ids(kitchen.getOrders()); }},
      {"OrderApi.getPosOrders",
       "/api/v1/kiosk/pos/orders",
       R"({"data":[{"id":"o1"},{"id":"o2"},{"id":"o3","createdAt":"yesterdaySecret"}],"total":3})",
       {u"o1"_s, u"o2"_s},
       "OrderApi.getPosOrders: skipped list element 2 that cannot be decoded at "
       "data.data[2].createdAt",
       "yesterdaySecret",
       [&] { return pageIds(orders.getPosOrders({})); }},
      {"ProductApi.getProducts",
       "/api/v1/kiosk/catalog/products",
       R"([{"id":"p0","visibility":"glowingSecret"},{"id":"p1"},{"id":"p2","price":"12"}])",
       {u"p1"_s},
       "ProductApi.getProducts: skipped list element 2 that cannot be decoded at data[2].price",
       "glowingSecret",
       [&] { return ids(products.getProducts()); }},
      {"CategoryApi.getCategories",
       "/api/v1/kiosk/catalog/categories",
       R"([{"id":"c1"},{"id":"c2","itemIds":"allSecret"}])",
       {u"c1"_s},
       "CategoryApi.getCategories: skipped list element 1 that cannot be decoded at "
       "data[1].itemIds",
       "allSecret",
       [&] { return ids(categories.getCategories(std::nullopt, std::nullopt, std::nullopt)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    server.route("GET", c.path,
                 CannedResponse::json(200, R"({"isSuccess":true,"data":)" + c.data + "}"));
    StdoutCapture capture;
    const std::vector<QString> kept = runTask(c.call());
    const std::string log = capture.stop().toStdString();
    EXPECT_EQ(kept, c.kept);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find(c.secret), std::string::npos) << log;
  }
}

// The same through the fast parser: a catalogue answer above its threshold.
TEST_F(ListElementSkipTest, ALargeCatalogueKeepsEveryGoodProduct) {
  const QByteArray data = largeCatalogue(400, {123});
  ASSERT_GE(size_t(data.size()), kFastParseMinBytes);
  server.route("GET", "/api/v1/kiosk/catalog/products",
               CannedResponse::json(200, R"({"isSuccess":true,"data":)" + data + "}"));
  StdoutCapture capture;
  const std::vector<QString> kept = runTask(ids(products.getProducts()));
  const std::string log = capture.stop().toStdString();
  ASSERT_EQ(kept.size(), 399u);
  EXPECT_EQ(kept[122], u"p122"_s);
  EXPECT_EQ(kept[123], u"p124"_s);
  EXPECT_NE(log.find("ProductApi.getProducts: skipped list element 123 that cannot be decoded at "
                     "data[123].visibility"),
            std::string::npos)
      << log;
}

// Long enough to be decoded in parts on several threads: bad products in the first, a middle
// and the last part are each skipped and logged, and the rest arrive in the server's order.
TEST_F(ListElementSkipTest, ALongCatalogueDecodedInPartsKeepsTheServersOrder) {
  const std::vector<int> bad = {7, 2'600, 4'999};
  server.route(
      "GET", "/api/v1/kiosk/catalog/products",
      CannedResponse::json(200, R"({"isSuccess":true,"data":)" + largeCatalogue(5'000, bad) + "}"));
  StdoutCapture capture;
  const std::vector<QString> kept = runTask(ids(products.getProducts()));
  const std::string log = capture.stop().toStdString();
  std::vector<QString> expected;
  for (int i = 0; i < 5'000; ++i)
    if (std::find(bad.begin(), bad.end(), i) == bad.end()) expected.push_back(u"p%1"_s.arg(i));
  EXPECT_EQ(kept, expected);
  std::size_t at = 0;
  for (int i : bad) {
    const std::string line = "ProductApi.getProducts: skipped list element " + std::to_string(i) +
                             " that cannot be decoded at data[" + std::to_string(i) +
                             "].visibility";
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log.substr(0, 2000);
    at = found;  // logged in index order
  }
}

// The operations' own view of an answer's unparsed body.
class RawAnswers : public RestApi {
 public:
  explicit RawAnswers(std::shared_ptr<HttpClient> client) : RestApi(std::move(client)) {}
  QCoro::Task<AnswerText> fetch(RestCall call) const { co_return co_await fetchAnswer(call); }
};

// A large body arrives with the fast parser's room past its end (so it is read where it is,
// not copied); a small one as it came.
TEST_F(ListElementSkipTest, ALargeBodyArrivesWithRoomForTheFastParser) {
  const RawAnswers raw{client};
  for (const int count : {400, 1}) {
    const QByteArray body = R"({"isSuccess":true,"data":)" + largeCatalogue(count, {}) + "}";
    server.route("GET", "/api/v1/kiosk/catalog/products", CannedResponse::json(200, body));
    const AnswerText answer = runTask(raw.fetch({.path = u"/api/v1/kiosk/catalog/products"_s}));
    EXPECT_EQ(answer.body, body);
    if (count == 1) {
      EXPECT_EQ(answer.room, 0u);
      continue;
    }
    ASSERT_TRUE(readsFast(static_cast<std::size_t>(body.size())));
    EXPECT_EQ(answer.room, FastJsonDocument::kPadding);
    EXPECT_GE(answer.body.capacity() - answer.body.size(),
              static_cast<qsizetype>(FastJsonDocument::kPadding));
  }
}

TEST_F(ListElementSkipTest, AListOfOnlyBadElementsFailsTheCall) {
  for (const QByteArray& data :
       {largeCatalogue(1, {0}), largeCatalogue(400, {}).replace("\"visible\"", "\"glowing\""),
        largeCatalogue(5'000, {}).replace("\"visible\"", "\"glowing\"")}) {
    server.route("GET", "/api/v1/kiosk/catalog/products",
                 CannedResponse::json(200, R"({"isSuccess":true,"data":)" + data + "}"));
    try {
      runTask(products.getProducts());
      ADD_FAILURE() << "a list of undecodable products was accepted";
    } catch (const JsonError& error) {
      EXPECT_EQ(error.path(), "data[0].visibility");
      EXPECT_NE(std::string(error.what()).find("the answer of ProductApi.getProducts"),
                std::string::npos);
    }
  }
}

}  // namespace
