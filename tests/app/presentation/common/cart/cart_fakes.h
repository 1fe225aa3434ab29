#pragma once

// Fakes for the cart holder: an interactor answering from what the test sets (waiting at a
// gate when one is given, throwing when the answer throws), fixed settings, a catalogue the
// test pushes lists through, and a recording analytics sink.

#include <QtCore/QByteArray>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/http_error.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_interactor.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_text.h"

namespace zelmora::cart_test {

using zelmora_test::CoroGate;

using zelmora_test::qs;

// The HTTP failure of a refused request with the given JSON body.
inline HttpError serverRefusal(const char* body, int status = 400) {
  HttpRequest request;
  request.method = "POST";
  // The path is the same whichever call a test lets fail, so only the status and the body tell
  // refusals apart.
  request.path = qs("/api/v1/kiosk/orders/place-order");
  HttpResponse response;
  response.statusCode = status;
  // Copies the text up to its terminating null, so the caller's buffer need not live on.
  response.body = QByteArray(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, qs("Status %1").arg(status), request, response);
}

// Each call waits at the gate of its number when there is one.
struct Gates {
  // Indexed from zero. A null entry lets its call through, so {nullptr, &gate} holds only the
  // second one. The gates are not owned and must outlive the calls waiting on them.
  std::vector<CoroGate*> byCall;
  CoroGate* at(size_t call) const { return call < byCall.size() ? byCall[call] : nullptr; }
};

// Every answer is a replaceable function with a default: orders, pricings, ticket checks and fee
// loads succeed, while coupon lookups and line discounts return an empty response that tests see
// reported as an error.
class FakeCartInteractor final : public CartInteractor {
 public:
  std::optional<Shop> shop;

  // Requests in the order they arrived; the position is also the call number that Gates uses.
  std::vector<PlaceOrderRequest> placed;
  Gates placeGates;
  std::function<BaseResponse<PlaceOrderRes>(const PlaceOrderRequest&)> placeAnswer =
      [](const PlaceOrderRequest&) {
        PlaceOrderRes res;
        res.result = true;
        res.orderId = qs("order-1");
        return BaseResponse<PlaceOrderRes>{.data = res, .isSuccess = true};
      };

  std::vector<ApplyDiscountRequest> priced;
  Gates pricingGates;
  std::function<BaseResponse<ApplyDiscountRes>(const ApplyDiscountRequest&)> pricingAnswer =
      [](const ApplyDiscountRequest&) {
        // A flat 1000 for any request, with no refused ids set.
        return BaseResponse<ApplyDiscountRes>{.data = ApplyDiscountRes{.discountedAmount = 1000},
                                              .isSuccess = true};
      };

  // The code and the phone of each lookup, recorded even when the answer throws.
  std::vector<std::pair<QString, std::optional<QString>>> couponCalls;
  std::function<BaseResponse<Coupon>()> couponAnswer = [] { return BaseResponse<Coupon>{}; };

  std::vector<CheckUniqueTicketRequest> ticketChecks;
  Gates ticketGates;
  std::function<BaseResponse<bool>()> ticketAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };

  std::vector<CreateDiscountItemRequest> discountItems;
  std::function<BaseResponse<DiscountItemRes>()> discountItemAnswer = [] {
    return BaseResponse<DiscountItemRes>{};
  };

  int extraFeeCalls = 0;
  // Unlike Gates, this single gate applies to every fee load for as long as it is set.
  CoroGate* extraFeeGate = nullptr;
  std::function<BaseListResponse<ExtraFee>()> extraFeesAnswer = [] {
    return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{}, .isSuccess = true};
  };

  QCoro::Task<std::optional<Shop>> getShop() override {
    std::optional<Shop> copy = shop;  // co_return of a member would move it away
    co_return copy;
  }

  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) override {
    placed.push_back(request);
    // The call number is taken before suspending, so requests arriving during the wait cannot
    // shift it.
    if (auto* gate = placeGates.at(placed.size() - 1)) co_await gate->wait();
    // Evaluated after the gate, so an answer replaced during the wait is the one used. An
    // exception thrown here surfaces where the caller awaits the task.
    co_return placeAnswer(request);
  }
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString code, std::optional<QString> phone) override {
    couponCalls.emplace_back(code, phone);
    co_return couponAnswer();
  }
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest request) override {
    discountItems.push_back(request);
    co_return discountItemAnswer();
  }
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) override {
    ticketChecks.push_back(request);
    if (auto* gate = ticketGates.at(ticketChecks.size() - 1)) co_await gate->wait();
    co_return ticketAnswer();
  }
  // Taken by value so that the request lives in the coroutine's frame while it waits at the gate.
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(ApplyDiscountRequest request) override {
    priced.push_back(request);
    if (auto* gate = pricingGates.at(priced.size() - 1)) co_await gate->wait();
    co_return pricingAnswer(request);
  }
  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override {
    ++extraFeeCalls;
    if (extraFeeGate) co_await extraFeeGate->wait();
    co_return extraFeesAnswer();
  }
};

class FakeCartSettings final : public CartSettings {
 public:
  // Counted in microseconds since the Unix epoch.
  FixedClock clock{1'765'800'000'000'000};  // 2025-12-15 12:00 UTC
  bool pricesIncludeTax = false;
  Currency displayCurrency = Currency::vnd;

  // Built anew on each call, so a test that changes pricesIncludeTax affects the next session and
  // not those already handed out.
  PriceSession priceSession() override {
    PriceSession session;
    session.shopId = qs("shop-1");
    session.isPriceIncludedTax = pricesIncludeTax;
    // The session points at this object's clock, so the settings must outlive it.
    session.clock = &clock;
    return session;
  }
  Currency currency() override { return displayCurrency; }
};

// Holds one listener at a time; listening again replaces the earlier one.
class FakeCatalogue final : public CatalogueFeed {
 public:
  Subscription listenProducts(std::function<void(const SharedList<Product>&)> l) override {
    listener = std::move(l);
    // Captures this, so the catalogue must still exist whenever the subscription runs it.
    return Subscription([this] { listener = nullptr; });
  }
  void push(std::vector<Product> products) {
    // Products pushed while nobody listens are dropped, not saved for a later listener.
    if (listener) listener(makeSharedList(std::move(products)));
  }
  std::function<void(const SharedList<Product>&)> listener;
};

class RecordingAnalytics final : public AnalyticsService {
 public:
  // Stored as text, so tests can compare events without knowing their types.
  void logEvent(const AnalyticsEvent& event) override { events.push_back(event.toString()); }
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString&) override { return nullptr; }
  std::vector<QString> events;
};

// Answers the discount loads from `discounts` (or the list of the search text), recording
// each; a load whose search text has a gate waits there.
class FakeDiscountInteractor final : public DiscountInteractor {
 public:
  // The defaulted comparison lets a test check a whole load at once, search text and phone
  // included.
  struct Load {
    QString shopId;
    std::optional<QString> filter, customerPhone;
    bool operator==(const Load&) const = default;
  };
  std::vector<QString> shopIds;
  std::vector<Load> loads;
  std::vector<Discount> discounts;
  std::vector<Coupon> coupons;
  // Lists by search text. A text without an entry here gets the general `discounts` list.
  std::map<QString, std::vector<Discount>> byFilter;
  std::map<QString, CoroGate*> filterGates;

  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString shopId,
                                                       std::optional<QString> filter,
                                                       std::optional<QString> phone) override {
    shopIds.push_back(shopId);
    loads.push_back({shopId, filter, phone});
    // A load without search text shares the key of an empty one, for gates and for lists.
    const QString key = filter.value_or(QString());
    if (auto gate = filterGates.find(key); gate != filterGates.end()) co_await gate->second->wait();
    // Looked up after the gate, so the list is the one set when the load is answered, not when it
    // was asked.
    if (auto found = byFilter.find(key); found != byFilter.end())
      co_return BaseListResponse<Discount>{.data = found->second, .isSuccess = true};
    co_return BaseListResponse<Discount>{.data = discounts, .isSuccess = true};
  }
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString>, std::optional<QString>,
                                                   QString) override {
    co_return BaseListResponse<Coupon>{.data = coupons, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest) override {
    co_return BaseResponse<Discount>{};
  }
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString) override {
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
};

// A priced line: unit total and tax as the product detail stored them.
inline Product line(const char* id, double unitTotal, std::int64_t quantity = 1) {
  Product p;
  p.id = qs(id);
  p.name = qs(id).toUpper();
  // The same figure in all three prices means that the line starts without any discount.
  p.price = unitTotal;
  p.totalPrice = unitTotal;
  p.priceWithoutDiscount = unitTotal;
  p.quantity = quantity;
  return p;
}

// The default type is optional, so a shop that names none can be built as well.
inline Shop shopAllowing(bool dineIn, bool toGo, std::optional<CartType> byDefault) {
  Shop shop;
  shop.shopId = qs("shop-1");
  shop.setting.orderType.dineIn = dineIn;
  shop.setting.orderType.toGo = toGo;
  shop.setting.orderType.orderDefault = byDefault;
  return shop;
}

inline TableInfo table(const char* id) {
  TableInfo t;
  t.id = qs(id);
  t.name = qs("Table ") + qs(id);
  t.tableGroupId = qs("group-1");
  return t;
}

// A cart holder over the fakes, initialised for a shop allowing both types (dine-in first),
// with every published state recorded.
class CartFixture : public ::testing::Test {
 protected:
  // The order matters: the shop has to be set before the init event reads it, and the listener is
  // attached before that event is posted.
  CartFixture() {
    interactor->shop = shopAllowing(true, true, CartType::dineIn);
    bloc = std::make_shared<CartBloc>(analytics, settings, discountBloc, interactor, catalogue);
    subscription = bloc->listen([this](const CartState& s) { states.push_back(s); });
    bloc->add(InitCartEvent{});
    // Drops the states published by the init, so tests count only what their own events publish.
    states.clear();
  }

  // Refers into the bloc's current state. Copy the cart to compare it across events.
  const Cart& active() const { return bloc->activeCart(); }
  const SharedItems<Product>& lines() const { return *bloc->activeCart().items; }

  // Adds a line and returns what the callback got ("none" for success).
  QString addLine(Product product, bool isEdit = false) {
    // The callback writes to this local by reference, so it has to run before add returns. "not
    // called" comes back if it did not run.
    QString outcome = qs("not called");
    bloc->add(AddItemEvent{std::move(product), isEdit, [&](std::optional<QString> error) {
                             outcome = error.value_or(qs("none"));
                           }});
    return outcome;
  }

  std::shared_ptr<FakeCartInteractor> interactor = std::make_shared<FakeCartInteractor>();
  std::shared_ptr<FakeCartSettings> settings = std::make_shared<FakeCartSettings>();
  std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<FakeDiscountInteractor> discountInteractor =
      std::make_shared<FakeDiscountInteractor>();
  // Built from discountInteractor, which must therefore stay declared above it.
  std::shared_ptr<DiscountBloc> discountBloc = std::make_shared<DiscountBloc>(discountInteractor);
  std::shared_ptr<CartBloc> bloc;
  std::vector<CartState> states;
  // Declared last so that it is destroyed first, before the vector its listener writes to and
  // before the bloc.
  Subscription subscription;
};

}  // namespace zelmora::cart_test
