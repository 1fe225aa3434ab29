/*
 * Lets a test drive a real OrderBloc with events and look at what it requested, saved and printed.
 * OrderFixture wires the bloc to the fakes; the test sets their answers, sends an event through
 * load or save, then reads the recorded requests, the print log or the bloc's state. The helpers
 * that return an outcome expect the work to finish inside add, while a gated call stays open until
 * its gate lets it go. The sample builders share ids, so the choices on teaLine can be found in
 * teaRecord.
 */
#pragma once

// Fakes for the order-edit holder: an interactor answering from what the test sets (waiting at
// a gate when one is given), fixed settings, and a printer recording what the save hands it.
// The cart and discount holders are the real ones over the cart fakes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_interactor.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::order_test {

using cart_test::CoroGate;
using cart_test::Gates;
using cart_test::qs;

// Methods with gates keep one order: record the request, wait at the gate with the same index,
// then work out the answer. A test can therefore see a request that is still waiting and change
// the answer before it goes on. Gate 0 holds the first call, gate 1 the second, and a null gate
// means no wait.
class FakeOrderEditInteractor final : public OrderEditInteractor {
 public:
  std::optional<Shop> shop = cart_test::shopAllowing(true, true, CartType::dineIn);
  Gates shopGates;
  int shopCalls = 0;

  std::vector<QString> orderCalls;
  Gates orderGates;
  // The default sets neither an order nor success, so a test that needs a fetched order has to
  // supply its own answer.
  std::function<BaseResponse<Order>(const QString&)> orderAnswer = [](const QString&) {
    return BaseResponse<Order>{};
  };

  std::vector<std::vector<QString>> productCalls;
  Gates productGates;
  std::vector<Product> products;

  std::vector<QString> productByIdCalls;
  std::function<BaseResponse<Product>()> productByIdAnswer = [] { return BaseResponse<Product>{}; };

  std::vector<std::vector<QString>> discountCalls;
  std::vector<Discount> discounts;

  std::vector<ApplyDiscountRequest> priced;
  Gates pricingGates;
  // Gives the same 1000 for whatever is priced. What was sent is checked through the priced list,
  // not through this result.
  std::function<BaseResponse<ApplyDiscountRes>(const ApplyDiscountRequest&)> pricingAnswer =
      [](const ApplyDiscountRequest&) {
        return BaseResponse<ApplyDiscountRes>{.data = ApplyDiscountRes{.discountedAmount = 1000},
                                              .isSuccess = true};
      };

  std::vector<VoidOrderRequest> saves;
  Gates saveGates;
  std::function<BaseResponse<bool>()> saveAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };

  // Recalls use the same request type as saves, so a separate list and separate gates are what
  // tell the two calls apart.
  std::vector<VoidOrderRequest> recalls;
  Gates recallGates;
  std::function<BaseResponse<bool>()> recallAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };

  std::vector<ApplyItemDiscountQtyRequest> itemDiscounts;
  std::vector<UpdatePaxOrderRequest> paxCalls;
  std::function<BaseResponse<bool>()> paxAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };

  QCoro::Task<std::optional<Shop>> getShop() override {
    ++shopCalls;
    // There is no argument to record, so a counter takes the place of a list; subtracting one
    // turns it into the zero-based gate index.
    if (auto* gate = shopGates.at(static_cast<size_t>(shopCalls - 1))) co_await gate->wait();
    std::optional<Shop> copy = shop;
    co_return copy;
  }
  QCoro::Task<BaseResponse<Order>> getOrder(QString id) override {
    orderCalls.push_back(id);
    if (auto* gate = orderGates.at(orderCalls.size() - 1)) co_await gate->wait();
    // The answer function runs after the wait and gets the requested id, so it can return a
    // different order for each id.
    co_return orderAnswer(id);
  }
  QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(std::vector<QString> ids,
                                                                   QString) override {
    productCalls.push_back(ids);
    if (auto* gate = productGates.at(productCalls.size() - 1)) co_await gate->wait();
    // The ids do not filter the answer: the whole products list comes back, as it stands once the
    // wait is over.
    std::vector<Product> copy = products;
    co_return BaseResponse<std::vector<Product>>{.data = copy, .isSuccess = true};
  }
  // Has no gate, so it completes without suspending; the answer function is not given the id,
  // which can be read from productByIdCalls.
  QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString) override {
    productByIdCalls.push_back(id);
    co_return productByIdAnswer();
  }
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(std::optional<QString>,
                                                       std::vector<QString> ids, QString) override {
    // Only the ids are kept. The answer is the full discounts list, even for ids that are not in
    // it.
    discountCalls.push_back(ids);
    std::vector<Discount> copy = discounts;
    co_return BaseListResponse<Discount>{.data = copy, .isSuccess = true};
  }
  std::vector<std::pair<QString, std::optional<QString>>> couponCalls;  // code, phone
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code, std::optional<QString> phone,
                                              std::optional<QString>) override {
    couponCalls.emplace_back(code, phone);
    co_return BaseResponse<Coupon>{};
  }
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(ApplyDiscountRequest request) override {
    // Must be pushed before the gate lookup, since the index is taken from the list's size; the
    // first request gives size 1 and so gate 0.
    priced.push_back(request);
    if (auto* gate = pricingGates.at(priced.size() - 1)) co_await gate->wait();
    co_return pricingAnswer(request);
  }
  QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(ApplyItemDiscountQtyRequest r) override {
    itemDiscounts.push_back(r);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  std::vector<CheckUniqueTicketRequest> ticketChecks;
  std::function<BaseResponse<bool>()> ticketAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) override {
    ticketChecks.push_back(request);
    co_return ticketAnswer();
  }
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) override {
    paxCalls.push_back(request);
    co_return paxAnswer();
  }
  QCoro::Task<BaseResponse<bool>> voidOrder(VoidOrderRequest request) override {
    saves.push_back(request);
    if (auto* gate = saveGates.at(saves.size() - 1)) co_await gate->wait();
    co_return saveAnswer();
  }
  QCoro::Task<BaseResponse<bool>> recallOrder(VoidOrderRequest request) override {
    recalls.push_back(request);
    if (auto* gate = recallGates.at(recalls.size() - 1)) co_await gate->wait();
    co_return recallAnswer();
  }
};

class FakeOrderEditSettings final : public OrderEditSettings {
 public:
  // Counted in microseconds since 1970. Both sessions carry a pointer to this clock, so the
  // settings object must outlive any session made from it.
  FixedClock clock{1'765'800'000'000'000};  // 2025-12-15 12:00 UTC
  // Read each time a session is made, and fed to both kinds so they cannot disagree. Changing it
  // does not alter a session already handed out.
  bool pricesIncludeTax = false;
  std::vector<Category> storedCategories;

  PriceSession priceSession() override {
    PriceSession session;
    session.shopId = qs("shop-1");
    session.isPriceIncludedTax = pricesIncludeTax;
    session.clock = &clock;
    return session;
  }
  OrderSession orderSession() override {
    OrderSession session;
    session.priceIncludedTaxPreference = pricesIncludeTax;
    session.clock = &clock;
    return session;
  }
  Currency currency() override { return Currency::vnd; }
  std::optional<Shop> storedShop() override {
    return cart_test::shopAllowing(true, true, CartType::dineIn);
  }
  QCoro::Task<std::vector<Category>> categories(QString) override {
    std::vector<Category> copy = storedCategories;
    co_return copy;
  }
};

// Records what the save hands over, in one log shared with the test.
class RecordingPrinter final : public EditOrderPrinter {
 public:
  // The log is borrowed, not owned, and must outlive the printer.
  explicit RecordingPrinter(std::vector<QString>* log) : log_(log) {}
  void startPrintPreparedEditOrder(std::optional<PreparedKitchenPrint> a,
                                   std::optional<PreparedKitchenPrint> v) override {
    log_->push_back(qs("kitchen"));
    // Each kitchen print replaces the previous pair, so only the latest is kept here; the log
    // still shows how many there were and where they fell among the table moves.
    added = std::move(a);
    voided = std::move(v);
  }
  void startPrintMoveTable(QString, QString from, QString to, Order) override {
    // A move from T1 to T2 is logged as "move T1 -> T2".
    log_->push_back(qs("move ") + from + qs(" -> ") + to);
  }
  // Failed jobs go to their own list and leave no entry in the log.
  void reportFailedJob(EditOrderFailedPrint job) override { failed.push_back(job); }

  std::optional<PreparedKitchenPrint> added, voided;
  std::vector<EditOrderFailedPrint> failed;

 private:
  std::vector<QString>* log_;
};

// Derives total from price and qty, so 2 at 30000 gives 60000. Toppings added to the line
// afterwards are not counted in it. The name is the product id in capitals, which keeps the two
// distinguishable in a check.
inline OrderItem orderLine(const char* id, const char* productId, std::int64_t qty, double price) {
  OrderItem line;
  line.id = qs(id);
  line.productId = qs(productId);
  line.productName = qs(productId).toUpper();
  line.qty = qty;
  line.price = price;
  line.total = price * static_cast<double>(qty);
  line.taxAmount = 0;
  line.productType = ProductType::simple;
  return line;
}

inline Order placedOrder(const char* id = "o1") {
  Order order;
  order.id = qs(id);
  order.status = OrderStatusEnum::confirm;
  // Agrees with the two lines below: 2 x 30000 + 20000. Change them together.
  order.grandTotal = 80000;
  order.pax = 2;
  order.tableId = qs("t1");
  order.tableName = qs("T1");
  order.toGo = false;
  order.orderItems = {orderLine("l1", "tea", 2, 30000), orderLine("l2", "cake", 1, 20000)};
  return order;
}

inline Product record(const char* id, double price) {
  return cart_test::line(id, price);
}

// The id doubles as the size's name, so "L" matches both the id and the name on teaLine.
inline ProductSize size(const char* id, double price) {
  ProductSize s;
  s.id = qs(id);
  s.size = qs(id);
  s.price = price;
  return s;
}

// Tea with sizes M and L, a sugar option type and a topping group.
inline Product teaRecord() {
  Product p = record("tea", 30000);
  // Tests address these by position: M is index 0 and L is index 1.
  p.productSizes = {size("M", 30000), size("L", 35000)};
  ProductOption less, none;
  less.id = qs("o1");
  less.name = qs("Less");
  none.id = qs("o2");
  none.name = qs("None");
  ProductOptionType sugar;
  sugar.id = qs("pot1");
  // The option type has two ids. Order lines refer to it by optionTypeId, so teaLine carries "ot1"
  // and not "pot1".
  sugar.optionTypeId = qs("ot1");
  sugar.name = qs("Sugar");
  sugar.productOptions = std::vector{less, none};
  p.productOptionTypes = {sugar};
  LinkedProduct pearl, jelly;
  pearl.id = qs("lp1");
  pearl.name = qs("Pearl");
  pearl.linkedProductId = qs("pearl");
  pearl.price = 5000;
  jelly.id = qs("lp2");
  jelly.name = qs("Jelly");
  jelly.linkedProductId = qs("jelly");
  jelly.price = 4000;
  LinkedProductGroup toppings;
  toppings.id = qs("g1");
  toppings.name = qs("Toppings");
  toppings.linkedProducts = {pearl, jelly};
  p.linkedProductGroups = {toppings};
  return p;
}

// Two large teas with less sugar, two pearls, "hot", seat 3.
inline OrderItem teaLine() {
  // 35000 is the price of size L in teaRecord; total becomes 70000, without the pearls.
  OrderItem line = orderLine("l1", "tea", 2, 35000);
  line.productSizeId = qs("L");
  line.productSizeName = qs("L");
  OrderOption less;
  less.id = qs("o1");
  less.name = qs("Less");
  OrderOptionType sugar;
  sugar.id = qs("ot1");
  sugar.name = qs("Sugar");
  sugar.options = {less};
  line.optionTypes = std::vector{sugar};
  OrderLinkProduct pearl;
  pearl.id = qs("lp1");
  pearl.qty = 2;
  // No price is set on the line's topping. A rebuild takes the 5000 per pearl from the product
  // record.
  pearl.linkedProductId = qs("pearl");
  OrderLinkedProductGroup toppings;
  toppings.id = qs("g1");
  toppings.linkedProducts = {pearl};
  line.linkedProductGroups = std::vector{toppings};
  line.note = qs("hot");
  line.seat = qs("3");
  BillableProductMetadata prices;  // what the line was placed at
  // Equal to the record's current price for L. With a different value here, the same dish added
  // again becomes a separate row instead of joining this line.
  prices.discountedPrice = 35000;
  line.metaData = prices;
  return line;
}

// An order-edit holder over a real cart and discount holder with fakes below them.
class OrderFixture : public ::testing::Test {
 protected:
  // The members below are already built when this body runs. The cart's shop is set before the
  // cart is created and initialised, and the order bloc comes last because it takes the finished
  // cart.
  OrderFixture() {
    cartInteractor->shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    cart = std::make_shared<CartBloc>(analytics, cartSettings, discountBloc, cartInteractor,
                                      catalogue);
    cart->add(InitCartEvent{});
    interactor->products = {record("tea", 30000), record("cake", 20000)};
    OrderEditEnvironment env;
    env.printer = printer;
    env.staffName = [] { return qs("Mai"); };
    // Captures this, so the ids run new-1, new-2 and so on for one fixture, and the function must
    // not be called after the fixture is gone.
    env.newId = [this] { return qs("new-%1").arg(++ids); };
    bloc = std::make_shared<OrderBloc>(cart, settings, discountBloc, interactor, env);
  }
  // Closes the order bloc before the cart it was built over.
  ~OrderFixture() override {
    bloc->close();
    cart->close();
  }

  // Loads the order and returns what the load's callback got ("none" for success).
  QString load(const Order& order = placedOrder()) {
    QString outcome = qs("not called");
    bloc->add(AddOrderEvent{
        order, [&outcome](std::optional<QString> e) { outcome = e.value_or(qs("none")); }});
    return outcome;
  }
  // For saves that finish at once. One that waits at a gate needs saveInto, with an outcome that
  // lives in the test.
  QString save(std::optional<std::uint64_t> generation = std::nullopt) {
    QString outcome = qs("not called");
    saveInto(outcome, generation);
    return outcome;
  }
  // The caller's outcome must stay alive until the callback has run. Without a generation the
  // bloc's current one is used; a test can pass an earlier number to send a save that belongs to a
  // previous generation.
  void saveInto(QString& outcome, std::optional<std::uint64_t> generation = std::nullopt) {
    bloc->add(
        VoidOrderEvent{[&outcome](std::optional<QString> e) { outcome = e.value_or(qs("none")); },
                       generation.value_or(bloc->generation())});
  }
  // Needs a loaded order, since the value is dereferenced without a check. Read it again after
  // each event rather than keeping the reference.
  const Order& order() const { return *bloc->state().order; }

  std::shared_ptr<cart_test::FakeCartInteractor> cartInteractor =
      std::make_shared<cart_test::FakeCartInteractor>();
  std::shared_ptr<cart_test::FakeCartSettings> cartSettings =
      std::make_shared<cart_test::FakeCartSettings>();
  std::shared_ptr<cart_test::FakeCatalogue> catalogue =
      std::make_shared<cart_test::FakeCatalogue>();
  std::shared_ptr<cart_test::RecordingAnalytics> analytics =
      std::make_shared<cart_test::RecordingAnalytics>();
  std::shared_ptr<cart_test::FakeDiscountInteractor> discountInteractor =
      std::make_shared<cart_test::FakeDiscountInteractor>();
  std::shared_ptr<DiscountBloc> discountBloc = std::make_shared<DiscountBloc>(discountInteractor);
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<FakeOrderEditInteractor> interactor = std::make_shared<FakeOrderEditInteractor>();
  std::shared_ptr<FakeOrderEditSettings> settings = std::make_shared<FakeOrderEditSettings>();
  // Declared before the printer, which holds its address, so it is built first and destroyed last.
  std::vector<QString> log;
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>(&log);
  int ids = 0;
  std::shared_ptr<OrderBloc> bloc;
};

}  // namespace zelmora::order_test
