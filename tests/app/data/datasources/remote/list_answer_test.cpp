// A list answer whose "data" is not a list fails as a decoding error that names the operation;
// it never passes for an empty list. A null "data" is still no data.
#include <gtest/gtest.h>

#include <string>

#include "api_case_table.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/table_api.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Whether the envelope carried data at all.
template <class R>
QCoro::Task<bool> hasData(QCoro::Task<R> task) {
  // Reducing the answer to a bool lets calls with different result types share one std::function
  // signature in the table. The task is taken by value, so it lives in this coroutine while it is
  // awaited, and a decoding error thrown by it passes through to the caller.
  const R response = co_await std::move(task);
  co_return response.data.has_value();
}

// Builds ten API objects on one HttpClient, which must be declared first because they are
// initialised from it. The test walks a table of their list operations and gives each the same
// malformed answers.
class ListAnswerTest : public NetworkFixture {
 protected:
  ListAnswerTest() { tokens->access = QStringLiteral("access-A"); }

  std::shared_ptr<HttpClient> client = pos();
  AppApiImpl app{client};
  TableApiImpl tables{client};
  OrderApiImpl orders{client};
  ProductApiImpl products{client};
  DiscountApiImpl discounts{client};
  PaymentApiImpl payments{client};
  CustomerApiImpl customers{client};
  KdsOrderApiImpl kitchen{client};
  ServingOrderApiImpl serving{client};
  ShiftApiImpl shifts{client};
};

TEST_F(ListAnswerTest, DataThatIsNotAListFailsNamingTheOperation) {
  struct Case {
    // Used both as the trace label and as the text searched for in the error message, so it must
    // match the name the API reports.
    const char* operation;
    QByteArray method;
    QByteArray path;
    // Makes a new task on each call. A row is run four times, three times with a wrong shape and
    // once with null, and a task that has been moved from cannot be run again.
    std::function<QCoro::Task<bool>()> call;
  };
  // Arguments matter to the route where they are part of the path, as with the table id t1; there
  // the path and the argument have to agree.
  const std::vector<Case> cases = {
      {"AppApi.getExtraFees", "GET", "/api/v1/kiosk/management/extra-fees",
       [&] { return hasData(app.getExtraFees()); }},
      {"AppApi.getRefundSetting", "GET", "/api/v1/kiosk/management/refund-setting",
       [&] { return hasData(app.getRefundSetting()); }},
      {"TableApi.getTableGroups", "GET", "/api/v1/kiosk/management/group-table",
       [&] { return hasData(tables.getTableGroups(u"s1"_s)); }},
      {"OrderApi.getOrderByTable", "GET", "/api/v1/kiosk/orders-table/t1",
       [&] { return hasData(orders.getOrderByTable(u"t1"_s)); }},
      {"OrderApi.getOrderByIds", "GET", "/api/v1/kiosk/orders-by-ids",
       [&] { return hasData(orders.getOrderByIds(std::vector{u"o1"_s})); }},
      {"ProductApi.getProducts", "GET", "/api/v1/kiosk/catalog/products",
       [&] { return hasData(products.getProducts()); }},
      {"DiscountApi.getCoupons", "GET", "/api/v1/kiosk/management/customer-coupons",
       [&] { return hasData(discounts.getCoupons(u"s1"_s, std::nullopt, std::nullopt)); }},
      {"PaymentApi.paymentTerminals", "GET", "/api/v1/kiosk/management/payment/terminals",
       [&] { return hasData(payments.paymentTerminals()); }},
      {"CustomerApi.getCustomerAttributes", "GET", "/api/v1/kiosk/customer-attributes",
       [&] { return hasData(customers.getCustomerAttributes()); }},
      {"KdsOrderApi.getOrders", "GET", "/api/v1/kds/management/orders",
       [&] { return hasData(kitchen.getOrders()); }},
      {"KdsOrderApi.getShopSetting", "GET", "/api/v1/kds/management/shop-setting",
       [&] { return hasData(kitchen.getShopSetting()); }},
      {"ServingOrderApi.servedAllByTable", "PUT", "/api/v1/kiosk/serving/served-all-by-table/t1",
       [&] { return hasData(serving.servedAllByTable(u"t1"_s)); }},
      {"ShiftApi.getShiftEmployees", "GET", "/api/v1/kiosk/employees/shift",
       [&] { return hasData(shifts.getShiftEmployees()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // An object, a string and a number cover the shapes that could be mistaken for a list or for
    // an empty one.
    for (const char* data : {R"({"id":"x"})", R"("x")", "7"}) {
      SCOPED_TRACE(data);
      // Puts the value into an otherwise successful envelope; for 7 the body is
      // {"isSuccess":true,"data":7}. The first piece is a QByteArray so that + joins the texts.
      server.route(
          c.method, c.path,
          CannedResponse::json(200, QByteArray(R"({"isSuccess":true,"data":)") + data + "}"));
      try {
        runTask(c.call());
        // Reached when no exception was thrown. It records the failure without leaving the loop,
        // so the other shapes and operations are still tried.
        ADD_FAILURE() << "a data that is not a list was accepted";
      } catch (const JsonError& error) {
        // Kind and path together pin the cause to the type of data itself, not to broken JSON or
        // to a field deeper inside.
        EXPECT_EQ(error.kind(), JsonError::Kind::type);
        EXPECT_EQ(error.path(), "data");
        // For the first row the message must contain "the answer of AppApi.getExtraFees"; the text
        // around it is left free.
        EXPECT_NE(std::string(error.what()).find(std::string("the answer of ") + c.operation),
                  std::string::npos)
            << error.what();
      }
    }
    // Replaces the malformed answer on the same route. Null must not raise: the call succeeds and
    // hasData gives false.
    server.route(c.method, c.path, CannedResponse::json(200, R"({"isSuccess":true,"data":null})"));
    EXPECT_FALSE(runTask(c.call()));
  }
}

}  // namespace
