// The single-call repositories against the rig: payments and the chosen terminal, shifts
// (instants sent in UTC), the kitchen display (seven calls that never fail), serving,
// customers (both implementations), discounts, gift cards, shop settings and sign-in with its
// local session side.
#include <gtest/gtest.h>

#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/repositories/app_repository_impl.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/customer_repository_impl.h"
#include "app/data/repositories/discount_repository_impl.h"
#include "app/data/repositories/gift_card_repository_impl.h"
#include "app/data/repositories/kds_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/serving_order_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "operation_table.h"
#include "repository_fixture.h"
#include "tests/support/scoped_time_zone.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

using ServiceRepositoriesTest = RepositoryFixture;

// The table covers the calls that go to the server, each row giving the method, path, body and
// canned answer together with the call itself. The terminal part below uses the store and is
// synchronous, so it needs no runTask.
TEST_F(ServiceRepositoriesTest, PaymentsPassThroughAndTheTerminalIsAPreference) {
  PaymentRepositoryImpl payments(std::make_shared<PaymentApiImpl>(client), data);
  // The first two rows send this same request to different paths. Their lambdas capture it by
  // reference, so it has to stay alive and unchanged until the table has run.
  PaymentRequest pay;
  pay.orderId = u"o1"_s;
  // clang-format off
  runOperationRows(server, {
      {"paymentOrder", "PUT", "/api/v1/kiosk/orders/payment", bodyOf(pay), kObject,
       [&] { return briefly(payments.paymentOrder(pay)); }},
      {"paymentGiftCard", "PUT", "/api/v1/kiosk/orders/payment-gift-card", bodyOf(pay), kObject,
       [&] { return briefly(payments.paymentGiftCard(pay)); }},
      {"splitPayment", "PUT", "/api/v1/kiosk/orders/split-payment",
       bodyOf(SplitPaymentRequest{}), kObject, [&] { return briefly(payments.splitPayment({})); }},
      {"cancelPayment", "PUT", "/api/v1/kiosk/orders/cancel-processing-payment",
       bodyOf(CancelPaymentRequest{}), kTrue, [&] { return briefly(payments.cancelPayment({})); }},
      {"signTransaction", "PUT", "/api/v1/kiosk/transactions/sign/tx%201",
       bodyOf(SignTransactionRequest{}), kTrue,
       [&] { return briefly(payments.signTransaction(u"tx 1"_s, {})); }},
      {"getOrderTransaction", "GET", "/api/v1/kiosk/orders-transaction/tx1", std::nullopt,
       kObject, [&] { return briefly(payments.getOrderTransaction(u"tx1"_s)); }},
      {"paymentTerminals", "GET", "/api/v1/kiosk/management/payment/terminals", std::nullopt,
       kList, [&] { return briefly(payments.paymentTerminals()); }},
      {"batchClose", "PUT", "/api/v2/kiosk/orders/batch-close", bodyOf(BatchCloseRequest{}),
       kTrue, [&] { return briefly(payments.batchClose({})); }},
  });
  // clang-format on

  EXPECT_EQ(payments.getSelectedPaymentTerminal(), std::nullopt);
  // The read just before gave nullopt, so the value found afterwards must come from this save and
  // not from an earlier state of the store. The second repository is built with a null API, which
  // works because reading the terminal needs the store alone.
  payments.savePaymentTerminalDevice(u"term-7"_s);
  EXPECT_EQ(payments.getSelectedPaymentTerminal(), u"term-7"_s);
  // Another repository over the same store sees it (nothing is kept in the repository).
  EXPECT_EQ(PaymentRepositoryImpl(nullptr, data).getSelectedPaymentTerminal(), u"term-7"_s);
  // Removal must bring back nullopt, the same state as before the first save, so callers have one
  // way to recognise that no terminal is chosen.
  payments.removePaymentTerminalDevice();
  EXPECT_EQ(payments.getSelectedPaymentTerminal(), std::nullopt);
}

// Several rows differ from a neighbour by little more than the API version: checkOut and
// checkOutV2 send the same body type to v1 and v2, and so do addWithDrawal and
// addManagerWithdrawal. The path is what tells such a pair apart, so a mixed-up version shows up
// there.
TEST_F(ServiceRepositoriesTest, ShiftCallsSendInstantsInUtc) {
  ShiftRepositoryImpl shifts(std::make_shared<ShiftApiImpl>(client));
  // It is set before the local instants are made and lasts to the end of the test, so their
  // creation and their sending see the same zone whatever the machine uses.
  ScopedTimeZone plusSeven("UTC-7");  // POSIX sign: seven hours ahead of UTC
  // Local midnight on 1 May is 17:00 on 30 April in UTC, so the date in the expected query moves
  // back by a day. The colons of the time appear there as %3A.
  const DateTime start = DateTime::local(2024, 5, 1, 0, 0);
  // 23:59 local becomes 16:59 UTC on the same date, so one local day spans two UTC dates in the
  // history query.
  const DateTime end = DateTime::local(2024, 5, 1, 23, 59);
  // clang-format off
  runOperationRows(server, {
      {"getClockInOutHistory", "GET",
       "/api/v2/kiosk/management/shift/clock-in-out?startDate=2024-04-30T17%3A00%3A00.000Z&"
       "endDate=2024-05-01T16%3A59%3A00.000Z",
       std::nullopt, kList, [&] { return briefly(shifts.getClockInOutHistory(start, end)); }},
      {"getHistoryShift", "GET", "/api/v1/shift/employee?date=2024-04-30T17%3A00%3A00.000Z",
       std::nullopt, kList, [&] { return briefly(shifts.getHistoryShift(start)); }},
      {"checkIn", "POST", "/api/v1/kiosk/management/shift/check-in",
       bodyOf(ShiftCheckInRequest{}), kObject, [&] { return briefly(shifts.checkIn({})); }},
      {"checkOut", "PUT", "/api/v1/kiosk/management/shift/check-out",
       bodyOf(ShiftCheckOutRequest{}), kTrue, [&] { return briefly(shifts.checkOut({})); }},
      {"checkOutV2", "PUT", "/api/v2/kiosk/management/shift/check-out",
       bodyOf(ShiftCheckOutRequest{}), kTrue, [&] { return briefly(shifts.checkOutV2({})); }},
      {"getShift", "GET", "/api/v1/kiosk/management/shift/sh1", std::nullopt, kObject,
       [&] { return briefly(shifts.getShift(u"sh1"_s)); }},
      {"getShiftV2", "GET", "/api/v2/kiosk/management/shift/sh1", std::nullopt, kObject,
       [&] { return briefly(shifts.getShiftV2(u"sh1"_s)); }},
      {"getCurrentShiftSummary", "GET", "/api/v1/kiosk/management/shift/summary", std::nullopt,
       kObject, [&] { return briefly(shifts.getCurrentShiftSummary()); }},
      {"getShiftEmployees", "GET", "/api/v1/kiosk/employees/shift", std::nullopt, kList,
       [&] { return briefly(shifts.getShiftEmployees()); }},
      {"getCloseBatchData", "GET", "/api/v1/kiosk/transactions/employees?deviceSerialNumber=SN1",
       std::nullopt, kObject, [&] { return briefly(shifts.getCloseBatchData(u"SN1"_s)); }},
      {"getCashSafeSetting", "GET", "/api/v1/kiosk/management/shift/cash-safe-setting",
       std::nullopt, kObject, [&] { return briefly(shifts.getCashSafeSetting()); }},
      {"addCashCount", "PUT", "/api/v1/kiosk/management/shift/add-cash-count",
       bodyOf(ShiftAddCashCountRequest{}), kTrue, [&] { return briefly(shifts.addCashCount({})); }},
      {"addWithDrawal", "PUT", "/api/v1/kiosk/management/shift/withdrawal",
       bodyOf(ShiftAddWithdrawalRequest{}), kTrue,
       [&] { return briefly(shifts.addWithDrawal({})); }},
      {"addManagerWithdrawal", "PUT", "/api/v2/kiosk/management/shift/withdrawal",
       bodyOf(ShiftAddWithdrawalRequest{}), kTrue,
       [&] { return briefly(shifts.addManagerWithdrawal({})); }},
      {"addCashSafe", "PUT", "/api/v1/kiosk/management/shift/cash-safe",
       bodyOf(CashSafeRequest{}), kTrue, [&] { return briefly(shifts.addCashSafe({})); }},
      {"getClockInOutDetail", "GET", "/api/v2/kiosk/management/shift/clock-in-out/h1",
       std::nullopt, kObject, [&] { return briefly(shifts.getClockInOutDetail(u"h1"_s)); }},
  });
  // clang-format on
}

// Each call is run once with a good answer and then with every failure in the list, on the same
// route. A failure must give an ordinary result that the caller can inspect, so an exception out
// of runTask would fail the test.
TEST_F(ServiceRepositoriesTest, KitchenCallsThatNeverFailGiveTheirFixedEnvelope) {
  KdsRepositoryImpl kds(std::make_shared<KdsOrderApiImpl>(client));
  // The paths in the cases are relative to this prefix, and the routes are registered under the
  // joined path.
  const QByteArray base = "/api/v1/kds/management/";
  // One kitchen call with its route, the body of a good answer and the result expected when the
  // call fails. The method is part of the route: shop-setting serves GET and POST, and recall
  // serves GET and PUT, as separate cases.
  struct Case {
    const char* name;
    QByteArray method;
    QByteArray path;
    QByteArray answer;
    std::string fallback;  // brief of the fixed envelope
    // It is a function and not a ready task because a task stands for one run, while each case
    // needs five: one good answer and four failures.
    std::function<QCoro::Task<std::string>()> call;
  };
  // The lambda in the cases captures this request by reference and it is used again after the
  // loop, so it must outlive both.
  KdsOrderByIdRequest byIds;
  byIds.orderIds = {u"o1"_s};
  // clang-format off
  const std::vector<Case> cases = {
      {"getShopSetting", "GET", "shop-setting", kList, "data!",
       [&] { return briefly(kds.getShopSetting()); }},
      {"updateShopSetting", "POST", "shop-setting", kObject, "none!",
       [&] { return briefly(kds.updateShopSetting({})); }},
      {"getOrdersByIds", "GET", "orders-by-ids", kList, "data!",
       [&] { return briefly(kds.getOrdersByIds(byIds)); }},
      {"getHistoryCompletedOrders", "GET", "recall", kList, "data!",
       [&] { return briefly(kds.getHistoryCompletedOrders()); }},
      {"clearAllHistoryCompletedOrders", "PUT", "clear-recall", kTrue, "data!",
       [&] { return briefly(kds.clearAllHistoryCompletedOrders()); }},
      {"recallOrder", "PUT", "recall", kTrue, "data!",
       [&] { return briefly(kds.recallOrder({})); }},
      {"releaseHeldOrder", "PUT", "release", kTrue, "data!",
       [&] { return briefly(kds.releaseHeldOrder({})); }},
  };
  // clang-format on
  const std::vector<std::pair<const char*, CannedResponse>> failures = {
      {"server error", CannedResponse::json(500, R"({"message":"down"})")},
      {"hang-up", CannedResponse{.closeWithoutAnswer = true}},
      {"wrong shape", CannedResponse::json(200, R"({"data":[7],"isSuccess":true})")},
      {"not JSON", CannedResponse::json(200, "<html>")},
  };
  // Seven cases with five runs each make 35 calls. Each case registers its own route before
  // calling, so no case depends on the answers left by the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.route(c.method, base + c.path, CannedResponse::json(200, c.answer));
    // The good answer comes first, and its brief lacks the mark that ends every fallback. This
    // proves that the fixed envelope is a reaction to failure and not what the method gives each
    // time.
    EXPECT_EQ(runTask(c.call()), "data");
    // The failures strike at different stages: the HTTP status, the connection, the decoding and
    // the JSON parsing. The wrong shape, a list holding the number 7, suits every case, since it
    // is neither an object, nor a boolean, nor a list of objects.
    for (const auto& [what, failure] : failures) {
      SCOPED_TRACE(what);
      // Registering the same method and path again must replace the earlier answer; the loop
      // relies on the newest route being the one served.
      server.route(c.method, base + c.path, failure);
      EXPECT_EQ(runTask(c.call()), c.fallback);
    }
  }
  // The fixed envelopes hold an empty list or false.
  server.route("GET", base + "orders-by-ids", CannedResponse::json(500, "{}"));
  // The briefs in the loop do not tell what the data holds, so the content is checked here on one
  // list call and below on one boolean call.
  const auto none = runTask(kds.getOrdersByIds(byIds));
  // The data must be present and empty. A missing value would not compare equal to an empty
  // vector, so callers can loop over the result without a special case for failure.
  EXPECT_EQ(none.data, std::vector<KdsOrder>{});
  server.route("PUT", base + "recall", CannedResponse::json(500, "{}"));
  // Again a present false is required, since an absent value does not equal false. The server was
  // never able to confirm the recall, and the result says so.
  EXPECT_EQ(runTask(kds.recallOrder({})).data, false);
  // A refusal from the server comes back as it was sent.
  server.route("PUT", base + "recall",
               CannedResponse::json(200, R"({"data":true,"errors":"held","isSuccess":false})"));
  // An answer with status 200 and isSuccess false is a valid reply, not a failed call. The fixed
  // envelope would hold false, so finding true in data proves that the server's own envelope came
  // through, together with its error text.
  const auto refused = runTask(kds.recallOrder({}));
  EXPECT_EQ(refused.data, true);
  EXPECT_EQ(refused.errors, Json("held"));
  EXPECT_FALSE(refused.isSuccess);
}

// Whether a failure is swallowed is decided for each method and not for the whole class: the same
// kitchen repository that answers recallOrder with a fixed envelope must let errors from holdOrder
// out.
TEST_F(ServiceRepositoriesTest, OtherKitchenAndServingCallsLetFailuresThrough) {
  // The kitchen rows that name an item or order in the path, such as mark-as-done/i1, expect no
  // body, while those that take a request object expect it as JSON.
  KdsRepositoryImpl kds(std::make_shared<KdsOrderApiImpl>(client));
  // The serving servedItem takes a list, which becomes one orderItemIds[] parameter per id in the
  // order given, with the brackets encoded as %5B%5D. The calls for a whole order or table put the
  // id in the path.
  ServingOrderRepositoryImpl serving(std::make_shared<ServingOrderApiImpl>(client));
  // clang-format off
  runOperationRows(server, {
      {"kds getOrders", "GET", "/api/v1/kds/management/orders", std::nullopt, kList,
       [&] { return briefly(kds.getOrders()); }},
      {"kds getSummaryItems", "GET", "/api/v1/kds/management/summary-items", std::nullopt,
       kObject, [&] { return briefly(kds.getSummaryItems()); }},
      {"kds holdOrder", "PUT", "/api/v1/kds/management/hold", bodyOf(KdsHoldOrderRequest{}),
       kTrue, [&] { return briefly(kds.holdOrder({})); }},
      {"kds setOrderPosition", "PUT", "/api/v1/kds/management/order-position",
       bodyOf(KdsPositionOrderRequest{}), kTrue,
       [&] { return briefly(kds.setOrderPosition({})); }},
      {"kds setPriority", "PUT", "/api/v1/kds/management/priority",
       bodyOf(KdsPriorityRequest{}), kObject, [&] { return briefly(kds.setPriority({})); }},
      {"kds servedItem", "PUT", "/api/v1/kds/management/mark-as-done/i1", std::nullopt, kObject,
       [&] { return briefly(kds.servedItem(u"i1"_s)); }},
      {"kds servedAllByOrder", "PUT", "/api/v1/kds/management/order-completed/o1", std::nullopt,
       kObject, [&] { return briefly(kds.servedAllByOrder(u"o1"_s)); }},
      {"kds servedAll", "PUT", "/api/v1/kds/management/served-all-orders", std::nullopt, kTrue,
       [&] { return briefly(kds.servedAll()); }},
      {"serving getOrder", "GET", "/api/v1/kiosk/serving/by-orders/o1", std::nullopt, kObject,
       [&] { return briefly(serving.getOrder(u"o1"_s)); }},
      {"serving getOrderByTable", "GET", "/api/v1/kiosk/serving/by-tables/t1", std::nullopt,
       kObject, [&] { return briefly(serving.getOrderByTable(u"t1"_s)); }},
      {"serving getOrderByItem", "GET", "/api/v1/kiosk/serving/by-items/i1", std::nullopt,
       kObject, [&] { return briefly(serving.getOrderByItem(u"i1"_s)); }},
      {"serving servedItem", "PUT",
       "/api/v1/kiosk/serving/served-item?orderItemIds%5B%5D=i1&orderItemIds%5B%5D=i2",
       std::nullopt, kObject, [&] { return briefly(serving.servedItem({u"i1"_s, u"i2"_s})); }},
      {"serving servedAllByOrder", "PUT", "/api/v1/kiosk/serving/served-all-by-order/o1",
       std::nullopt, kObject, [&] { return briefly(serving.servedAllByOrder(u"o1"_s)); }},
      {"serving servedAllByTable", "PUT", "/api/v1/kiosk/serving/served-all-by-table/t1",
       std::nullopt, kList, [&] { return briefly(serving.servedAllByTable(u"t1"_s)); }},
      {"serving servedAll", "PUT", "/api/v1/kiosk/serving/shop-orders", std::nullopt, kTrue,
       [&] { return briefly(serving.servedAll()); }},
  });
  // clang-format on
  // A dropped connection on a kitchen action reaches the caller too.
  server.route("PUT", "/api/v1/kds/management/hold", CannedResponse{.closeWithoutAnswer = true});
  // The exception is held in the task and comes out of runTask. Any std::exception is accepted, so
  // the test fixes that the failure arrives but not its exact type.
  EXPECT_THROW(runTask(kds.holdOrder({})), std::exception);
}

// Both implementations are driven against the same rig, and some of their paths are equal:
// getCustomerById goes to customers/id1 for each. They part where the older API has no
// counterpart, which the second half of the test covers.
TEST_F(ServiceRepositoriesTest, CustomersFollowTheirImplementation) {
  // The code C/1 must be sent as C%2F1, since a bare slash would split it into two path segments.
  // The list call sends its page size, page index, order and filter, in that order, whatever the
  // order of the arguments.
  CustomerRepositoryImpl crm(std::make_shared<CustomerApiImpl>(client));
  // For the list call the two absent arguments must leave no trace in the query: the expected path
  // ends after pageSize and pageIndex, with no empty order or filter.
  CustomerRepositoryImplV1 v1(std::make_shared<CustomerApiV1Impl>(client));
  // Used as the body of the creation row and again below for the refused creation, so the two
  // implementations are given the same customer.
  Customer customer;
  customer.code = u"C1"_s;
  // clang-format off
  runOperationRows(server, {
      {"crm getCustomers", "GET", "/api/v1/kiosk/customers?pageSize=30&pageIndex=2&order=name&filter=an",
       std::nullopt, kObject,
       [&] { return briefly(crm.getCustomers(u"an"_s, u"name"_s, 2, 30)); }},
      {"crm getCustomerByCode", "GET", "/api/v1/kiosk/customers/code/C%2F1", std::nullopt,
       kObject, [&] { return briefly(crm.getCustomerByCode(u"C/1"_s)); }},
      {"crm getCustomerById", "GET", "/api/v1/kiosk/customers/id1", std::nullopt, kObject,
       [&] { return briefly(crm.getCustomerById(u"id1"_s)); }},
      {"crm createCustomer", "POST", "/api/v1/kiosk/customers", bodyOf(customer), kObject,
       [&] { return briefly(crm.createCustomer(customer)); }},
      {"crm updateCustomer", "PUT", "/api/v1/kiosk/customers", bodyOf(UpdateCustomerRequest{}),
       kObject, [&] { return briefly(crm.updateCustomer({})); }},
      {"crm getCustomerAttributes", "GET", "/api/v1/kiosk/customer-attributes?isEnabledOnly=true",
       std::nullopt, kList, [&] { return briefly(crm.getCustomerAttributes()); }},
      {"crm getPresetDynamicSources", "GET",
       "/api/v1/kiosk/customer-attributes/dynamic-sources/presets", std::nullopt, kList,
       [&] { return briefly(crm.getPresetDynamicSources()); }},
      {"v1 getCustomers", "GET", "/api/v1/kiosk/customers?pageSize=30&pageIndex=1", std::nullopt,
       kObject, [&] { return briefly(v1.getCustomers(std::nullopt, std::nullopt, 1, 30)); }},
      {"v1 getCustomerById asks the code path", "GET", "/api/v1/kiosk/customers/id1",
       std::nullopt, kObject, [&] { return briefly(v1.getCustomerById(u"id1"_s)); }},
      {"v1 updateCustomer", "PUT", "/api/v1/kiosk/customers", bodyOf(UpdateCustomerRequest{}),
       kObject, [&] { return briefly(v1.updateCustomer({})); }},
  });
  // clang-format on

  // Without the customer API: empty successful lists and a refused creation, all unsent.
  server.clearRequests();
  // The request record has just been cleared of the table's traffic, so whatever it holds at the
  // end of the test would have been sent by the calls from here on.
  const auto attributes = runTask(v1.getCustomerAttributes());
  EXPECT_TRUE(attributes.isSuccess);
  // The data has to be a present, empty list, as a missing value would not compare equal. Callers
  // then see a shop without attributes and not an error.
  EXPECT_EQ(attributes.data, std::vector<CustomerAttributeDefinition>{});
  const auto presets = runTask(v1.getPresetDynamicSources());
  EXPECT_TRUE(presets.isSuccess);
  EXPECT_EQ(presets.data, std::vector<DynamicSourcePreset>{});
  // Creating cannot be answered with an empty success, because the caller would believe the
  // customer exists; the exception makes the refusal plain.
  EXPECT_THROW(runTask(v1.createCustomer(customer)), NotImplementedError);
  // This covers all three calls above, so the creation has to be refused before anything is sent.
  EXPECT_TRUE(server.requests().empty());
}

// The arguments hold characters with a meaning of their own in a URL. The filter 10% must become
// 10%25, the phone +8490 must become %2B8490 because a bare plus in a query is often read as a
// space, and the code AB?1 must become AB%3F1 or the query would start too early.
TEST_F(ServiceRepositoriesTest, DiscountsAndGiftCards) {
  // Argument order and query order differ: getDiscounts takes shop, phone, filter and ids, while
  // the query has the phone last, and getCoupons takes the shop last but sends it first. These are
  // mostly strings, so swapped arguments would compile; the distinct values in the rows reveal
  // them.
  DiscountRepositoryImpl discounts(std::make_shared<DiscountApiImpl>(client));
  // The list row passes a page size of 50 and expects pageSize=20 in the query, so the last
  // argument has no effect on what is asked. The page index, 2, is sent as given.
  GiftCardRepositoryImpl giftCards(std::make_shared<GiftCardApiImpl>(client));
  // clang-format off
  runOperationRows(server, {
      {"getDiscounts", "GET",
       "/api/v1/kiosk/management/discounts?shopId=s1&filter=10%25&ids%5B%5D=d1&ids%5B%5D=d2&"
       "customerPhone=%2B8490",
       std::nullopt, kList,
       [&] { return briefly(discounts.getDiscounts(u"s1"_s, u"+8490"_s, u"10%"_s, {u"d1"_s, u"d2"_s})); }},
      {"getDiscounts shop only", "GET", "/api/v1/kiosk/management/discounts?shopId=s1",
       std::nullopt, kList,
       [&] { return briefly(discounts.getDiscounts(u"s1"_s, std::nullopt, std::nullopt, {})); }},
      {"getCoupons", "GET",
       "/api/v1/kiosk/management/customer-coupons?shopId=s1&customerPhone=090&filter=x",
       std::nullopt, kList, [&] { return briefly(discounts.getCoupons(u"090"_s, u"x"_s, u"s1"_s)); }},
      {"getCoupon", "GET",
       "/api/v1/kiosk/management/discount-coupon/AB%3F1?customerPhone=090&orderId=o1",
       std::nullopt, kObject,
       [&] { return briefly(discounts.getCoupon(u"AB?1"_s, u"090"_s, u"o1"_s)); }},
      {"createDiscount", "POST", "/api/v1/kiosk/management/discounts",
       bodyOf(CreateDiscountRequest{}), kObject, [&] { return briefly(discounts.createDiscount({})); }},
      {"updateDiscount", "PUT", "/api/v1/kiosk/management/discounts",
       bodyOf(UpdateDiscountRequest{}), kObject, [&] { return briefly(discounts.updateDiscount({})); }},
      {"deleteDiscount", "DELETE", "/api/v1/kiosk/management/discounts/d1", std::nullopt, kTrue,
       [&] { return briefly(discounts.deleteDiscount(u"d1"_s)); }},
      {"createDiscountItem", "POST", "/api/v1/kiosk/management/discount-item",
       bodyOf(CreateDiscountItemRequest{}), kObject,
       [&] { return briefly(discounts.createDiscountItem({})); }},
      {"getGiftCards asks twenty a page", "GET",
       "/api/v1/kiosk/gift-card?pageSize=20&pageIndex=2&order=code&filter=g", std::nullopt,
       kObject, [&] { return briefly(giftCards.getGiftCards(u"g"_s, u"code"_s, 2, 50)); }},
      {"getGiftCardCode", "GET", "/api/v1/kiosk/gift-card/gift-card-code/g1", std::nullopt,
       kObject, [&] { return briefly(giftCards.getGiftCardCode(u"g1"_s)); }},
  });
  // clang-format on

  // The list envelope carries the server's members over unchanged.
  server.route(
      "GET", "/api/v1/kiosk/management/discounts",
      CannedResponse::json(200, R"({"data":[{"id":"d1"}],"errors":["late"],"isSuccess":false})"));
  // The request carries a shopId query although the route was registered without one, so the rig
  // matches this route by its path.
  const auto listed = runTask(discounts.getDiscounts(u"s1"_s, std::nullopt, std::nullopt, {}));
  // These two asserts guard the lines after them: data is optional, and front on an empty vector
  // is undefined.
  ASSERT_TRUE(listed.data);
  ASSERT_EQ(listed.data->size(), 1u);
  EXPECT_EQ(listed.data->front().id, u"d1"_s);
  // Here errors is a list, while the kitchen test has a plain string in the same place. The
  // envelope keeps it as JSON, so either form survives.
  EXPECT_EQ(listed.errors, Json::parse(R"(["late"])"));
  // The refusal flag and the data arrive together; a false isSuccess must not empty the list.
  EXPECT_FALSE(listed.isSuccess);
}

// Two kinds of call meet here. The settings in the table return the server's envelope, whereas
// getPublicIP and isZuzu reduce each outcome to a plain value, so that a failed probe reads as no
// address or as false.
TEST_F(ServiceRepositoriesTest, ShopSettingsPassThroughAndTheProbesNeverFail) {
  // A second server stands in for the other host, so the probe can be answered or refused without
  // touching the routes of the main rig.
  HttpTestServer cafe;
  // Both API objects are given the same client, although the second one sends to an address set
  // separately further down.
  AppRepositoryImpl app(std::make_shared<AppApiImpl>(client),
                        std::make_shared<ZuzuApiImpl>(client));
  // clang-format off
  runOperationRows(server, {
      {"getGeneralSetting", "GET", "/api/v1/kiosk/management/general-setting", std::nullopt,
       kObject, [&] { return briefly(app.getGeneralSetting()); }},
      {"getPaymentSetting", "GET", "/api/v1/kiosk/management/payment-settings", std::nullopt,
       kObject, [&] { return briefly(app.getPaymentSetting()); }},
      {"getRefundSetting", "GET", "/api/v1/kiosk/management/refund-setting", std::nullopt, kList,
       [&] { return briefly(app.getRefundSetting()); }},
      {"getExtraFees", "GET", "/api/v1/kiosk/management/extra-fees", std::nullopt, kList,
       [&] { return briefly(app.getExtraFees()); }},
      {"getPrinterProfiles", "GET", "/api/v1/kiosk/management/printer-profiles", std::nullopt,
       kList, [&] { return briefly(app.getPrinterProfiles()); }},
      {"getOrderPrint", "GET", "/api/v1/kiosk/order/print/o1", std::nullopt, kObject,
       [&] { return briefly(app.getOrderPrint(u"o1"_s)); }},
      {"getUserPayouts", "GET", "/api/v1/kiosk/management/employee/payouts", std::nullopt,
       kObject, [&] { return briefly(app.getUserPayouts()); }},
  });
  // clang-format on
  EXPECT_FALSE(server.requests().back().header("origin"));

  const QByteArray ip = "/api/v1/kiosk/management/ip";
  server.route("GET", ip, CannedResponse::json(200, R"({"data":"203.0.113.9","isSuccess":true})"));
  // The method unwraps the envelope and gives the bare string, so callers do not see isSuccess or
  // errors.
  EXPECT_EQ(runTask(app.getPublicIP()), u"203.0.113.9"_s);
  // The three failures are an error status, a dropped connection and a number where a string
  // belongs. The last is a successful reply in form, so the decoding has to be covered by the same
  // fallback as the network.
  for (const CannedResponse& failure :
       {CannedResponse::json(500, "{}"), CannedResponse{.closeWithoutAnswer = true},
        CannedResponse::json(200, R"({"data":7,"isSuccess":true})")}) {
    // The new answer replaces the good one on the same path, so an address remembered from the
    // first call would show up here as a failure.
    server.route("GET", ip, failure);
    EXPECT_EQ(runTask(app.getPublicIP()), std::nullopt);
  }

  // The address is set through a static function and not on the object held by the repository, so
  // app picks it up although it was built earlier. The port is taken from the running server.
  ZuzuApi::setZuzuUrl(u"127.0.0.1"_s, cafe.port());
  cafe.route("POST", "/fninf", CannedResponse::json(200, R"({"rd":5,"ver":"2.1"})"));
  EXPECT_TRUE(runTask(app.isZuzu()));
  cafe.route("POST", "/fninf", CannedResponse::json(503, "{}"));
  // The host still answers at this point, so being reachable is not enough: the 503 status has to
  // count as a no.
  EXPECT_FALSE(runTask(app.isZuzu()));
  // The address is static and outlives this test, so resetting it also keeps later tests in the
  // process from calling a server that is gone.
  ZuzuApi::setZuzuUrl(QString(), 0);
  EXPECT_FALSE(runTask(app.isZuzu()));
}

// After the server calls, the test builds up a full local session, signs out and then checks piece
// by piece what is gone and what remains.
TEST_F(ServiceRepositoriesTest, SignInCallsAndTheLocalSessionSide) {
  // The fixture's access-A token belongs to the HTTP side and not to this store, which is why the
  // first login check below must still be false.
  AuthRepositoryImpl auth(std::make_shared<AuthApiImpl>(client), data);
  // clang-format off
  runOperationRows(server, {
      {"login", "POST", "/api/v1/auth/kiosk/login", bodyOf(LoginRequest{}), kList,
       [&] { return briefly(auth.login({})); }},
      {"selectShop", "POST", "/api/v1/auth/kiosk/select-shop", bodyOf(SelectShopRequest{}),
       kObject, [&] { return briefly(auth.selectShop({})); }},
      {"switchAccount", "POST", "/api/v1/auth/kiosk/switch-account",
       bodyOf(SwitchAccountRequest{}), kObject, [&] { return briefly(auth.switchAccount({})); }},
      {"verifyManager", "POST", "/api/v1/auth/kiosk/verify-manager",
       bodyOf(VerifyPasswordRequest{}), kObject, [&] { return briefly(auth.verifyManager({})); }},
      {"verifyPassword", "POST", "/api/v1/auth/kiosk/verify", bodyOf(VerifyPasswordRequest{}),
       kTrue, [&] { return briefly(auth.verifyPassword({})); }},
      {"getUserInfo", "GET", "/api/v1/auth/kiosk/profile", std::nullopt,
       R"({"data":{"user":{}},"isSuccess":true})", [&] { return briefly(auth.getUserInfo()); }},
  });
  // clang-format on

  EXPECT_FALSE(runTask(auth.isLoggedIn()));
  runTask(auth.saveToken(QString()));  // even an empty token counts
  EXPECT_TRUE(runTask(auth.isLoggedIn()));
  runTask(auth.saveToken(u"tok-1"_s));
  EXPECT_EQ(runTask(auth.getAccessToken()), u"tok-1"_s);
  // Written through the store directly, so that sign-out has a refresh token to remove; without it
  // the nullopt check after logout would prove nothing.
  runTask(data->writeRefreshToken(u"refresh-1"_s));

  Shop shop;
  shop.shopId = u"s1"_s;
  runTask(auth.saveShop(shop));
  // The whole record is compared, not just the id, so a field lost on its way through the store
  // would be noticed.
  EXPECT_EQ(auth.getShop(), shop);
  runTask(data->saveProducts({}, u"s1"_s));
  // Like the refresh token, this gives sign-out something to clear. The text is an empty JSON
  // list, which still counts as a stored value and differs from nullopt.
  runTask(data->preferences().saveKitchenPrintFailures(u"[]"_s));
  // The user cache is the counterpart to the cleared values: it is saved before sign-out and must
  // still be equal at the end.
  UserCache cache;
  cache.brandCode = u"B1"_s;
  runTask(auth.saveUserCache(cache));
  EXPECT_EQ(auth.getUserCache(), cache);

  // Called without runTask, so the test does not wait for it. The tokens and the kitchen failures
  // are checked straight away, while the shop is given time to disappear.
  auth.logout();
  EXPECT_FALSE(runTask(auth.isLoggedIn()));
  EXPECT_EQ(runTask(data->readRefreshToken()), std::nullopt);
  EXPECT_EQ(data->preferences().getKitchenPrintFailures(), std::nullopt);
  // The wait keeps the event loop turning, so pending work can finish, and it ends as soon as the
  // shop is gone; 5000 milliseconds is the limit, not the usual delay.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !auth.getShop(); }, 5000));
  // The shop record stays: saving it again makes it current again.
  runTask(auth.saveShop(shop));
  EXPECT_EQ(auth.getShop(), shop);
  // Sign-out must leave the user cache alone. Nothing has saved it again since, so the equal value
  // is the one written before logout.
  EXPECT_EQ(auth.getUserCache(), cache);
  // The repository has to pass on what the preferences hold, so both sides are read at the same
  // moment and no particular device is assumed.
  EXPECT_EQ(auth.getDeviceInfo(), data->preferences().getDeviceInfo());
}

}  // namespace
