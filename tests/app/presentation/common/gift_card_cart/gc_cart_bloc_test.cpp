/*
 * Checks the gift-card cart bloc: how cards become lines, which quantities and prices are refused,
 * and what request goes out when an order is placed. The fixture joins a fake shop source, a fake
 * interactor and the bloc, and the tests send events with add and read the state straight after,
 * since the fakes answer within the call unless a closed gate holds them. The interactor records a
 * request before it answers, so a test can tell a placing that was never sent from one that
 * failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/data/models/cart.h"
#include "app/data/repositories/auth_repository.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "tests/support/coro_gate.h"
#include "tests/support/qt_text.h"

namespace zelmora {
namespace {

using zelmora_test::CoroGate;

using zelmora_test::qs;

// The uuid is not set here. The tests read one from the line once the card is in the cart, and
// need it to name that line in an edit or a removal.
GiftCard card(const char* id, double price, int quantity = 1) {
  GiftCard c;
  c.id = qs(id);
  c.name = qs("Card ") + qs(id);
  c.price = price;
  c.balance = price;
  c.quantity = quantity;
  return c;
}

class FakeShops final : public AuthRepository {
 public:
  std::optional<Shop> getShop() override {
    Shop shop;
    // The order request is expected to carry this id as its shopId.
    shop.shopId = qs("shop-1");
    return shop;
  }

  // The rest is not used by the gift-card cart.
  QCoro::Task<BaseListResponse<Shop>> login(LoginRequest) override { throw unused(); }
  QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest) override { throw unused(); }
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override { throw unused(); }
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest) override {
    throw unused();
  }
  QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest) override { throw unused(); }
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(VerifyPasswordRequest) override {
    throw unused();
  }
  QCoro::Task<> saveToken(QString) override { throw unused(); }
  QCoro::Task<std::optional<QString>> getAccessToken() override { throw unused(); }
  QCoro::Task<bool> isLoggedIn() override { throw unused(); }
  QCoro::Task<> saveShop(Shop) override { throw unused(); }
  std::optional<UserCache> getUserCache() override { throw unused(); }
  QCoro::Task<> saveUserCache(UserCache) override { throw unused(); }
  DeviceInformation getDeviceInfo() override { throw unused(); }
  void logout() override { throw unused(); }

 private:
  static std::logic_error unused() { return std::logic_error("not used by the gift-card cart"); }
};

class FakeGCInteractor final : public GCCartInteractor {
 public:
  // Requests in order of arrival, including those whose answer then fails.
  std::vector<PlaceOrderRequest> placed;
  CoroGate* gate = nullptr;
  // Runs once for each request and may throw. The default sets an order id because the cart treats
  // a success that holds a bare PlaceOrderRes{} as a failure.
  std::function<BaseResponse<PlaceOrderRes>()> answer = [] {
    PlaceOrderRes res;
    res.orderId = qs("gc-order-1");
    return BaseResponse<PlaceOrderRes>{.data = res, .isSuccess = true};
  };

  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) override {
    // Recorded before the wait, so a request held at the gate already counts.
    placed.push_back(request);
    if (gate) co_await gate->wait();
    co_return answer();
  }
};

class GCCartBlocTest : public ::testing::Test {
 protected:
  // The reference points into the bloc's current state, so copy a line or its uuid before sending
  // the next event.
  const std::vector<GiftCard>& lines() const { return *bloc->state().items; }
  // With isUpdate set, the card's uuid picks the line to change; otherwise the card is added or
  // merged.
  void addCard(GiftCard c, bool isUpdate = false) { bloc->add(AddItemGCEvent{c, isUpdate}); }

  // Has to stay declared above bloc: members are initialised in this order, and the bloc's
  // initialiser uses this pointer.
  std::shared_ptr<FakeGCInteractor> interactor = std::make_shared<FakeGCInteractor>();
  std::shared_ptr<GCCartBloc> bloc =
      std::make_shared<GCCartBloc>(std::make_shared<FakeShops>(), interactor);
};

TEST_F(GCCartBlocTest, TheSameCardMergesIntoItsFirstLine) {
  addCard(card("g1", 100000, 2));
  addCard(card("g2", 500000));
  const QString firstId = *lines()[0].uuid;
  // A UUID in text form without braces has 32 hex digits and 4 hyphens, 36 characters.
  EXPECT_EQ(firstId.size(), 36);
  addCard(card("g1", 100000, 3));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0].quantity, 5);
  EXPECT_EQ(lines()[0].uuid, firstId);

  // The same id at another price is another card.
  addCard(card("g1", 120000));
  EXPECT_EQ(lines().size(), 3u);
}

TEST_F(GCCartBlocTest, EditingALineIntoAnotherAddsToTheOtherInItsPlace) {
  addCard(card("g1", 100000, 2));
  addCard(card("g2", 500000));
  GiftCard edited = card("g1", 100000, 4);
  // The edit carries the uuid of the g2 line but the id, name and price of g1, so it turns the
  // second line into a double of the first.
  edited.uuid = lines()[1].uuid;
  edited.id = qs("g1");
  edited.name = qs("Card g1");
  edited.balance = 100000;
  addCard(edited, true);
  ASSERT_EQ(lines().size(), 1u);
  // The first line's 2 plus the edit's 4 make 6. The g2 line is gone, and its own quantity of 1 is
  // not added.
  EXPECT_EQ(lines()[0].quantity, 6);

  // Without an equal line the edit replaces the line; an unknown uuid changes nothing.
  GiftCard fewer = lines()[0];
  // The copy keeps the line's uuid, so this edit sets the quantity to 1 instead of merging to 6 +
  // 1 = 7.
  fewer.quantity = 1;
  addCard(fewer, true);
  EXPECT_EQ(lines()[0].quantity, 1);
  GiftCard stray = fewer;
  stray.uuid = qs("nowhere");
  // The stray card equals the line in all but its uuid, which shows that removal goes by uuid and
  // not by content.
  bloc->add(RemoveItemGCCartEvent{stray});
  EXPECT_EQ(lines().size(), 1u);
  bloc->add(RemoveItemGCCartEvent{fewer});
  EXPECT_TRUE(lines().empty());
}

TEST_F(GCCartBlocTest, QuantitiesOutsideTheBoundAreRefused) {
  // The maximum itself is allowed. One more card would pass it, so the second add leaves the line
  // as it is, and 0 and -1 do not open new lines.
  addCard(card("g1", 100000, static_cast<int>(kMaxLineQuantity)));
  addCard(card("g1", 100000, 1));
  addCard(card("g2", 100000, 0));
  addCard(card("g3", 100000, -1));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].quantity, kMaxLineQuantity);
}

// Prices come from the server or a person: one that is not finite, below zero or beyond 10^13
// cents, or a line or a cart whose amount goes beyond it, never enters the cart, so no order
// is placed with it.
TEST_F(GCCartBlocTest, PricesOutsideTheAmountBoundAreRefused) {
  // Finite by itself, but doubled it passes the largest double, about 1.8e308, and becomes
  // infinity.
  const double huge = 1e308;
  for (const double price :
       {std::numeric_limits<double>::infinity(), std::nan(""), huge * 2, -5000.0, 1e15}) {
    SCOPED_TRACE(price);
    addCard(card("bad", price));
    EXPECT_TRUE(lines().empty());
  }
  // Below the bound of 1e13 by itself, so the next two adds are refused for their sums and not for
  // their own prices.
  addCard(card("g1", 6e12));
  addCard(card("g1", 6e12));  // the merged line would be 1.2e13
  addCard(card("g2", 5e12));  // the cart would be 1.1e13
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].quantity, 1);
  GiftCard edited = lines()[0];
  // An edit is held to the same bound as an add, and a refused one leaves the old price in place.
  edited.price = std::nan("");
  addCard(edited, true);
  EXPECT_EQ(lines()[0].price, 6e12);

  bloc->add(PlaceOrderGCEvent{});
  ASSERT_EQ(interactor->placed.size(), 1u);
  EXPECT_EQ(interactor->placed[0].grandTotal, 6e12);
}

TEST_F(GCCartBlocTest, ChoosingTheSameCustomerAgainClearsIt) {
  Customer lan;
  lan.id = qs("c1");
  bloc->add(UpdateCustomerGCEvent{lan});
  EXPECT_EQ(bloc->state().customer, lan);
  bloc->add(UpdateCustomerGCEvent{lan});
  EXPECT_EQ(bloc->state().customer, std::nullopt);
}

TEST_F(GCCartBlocTest, PlacesAPayLaterGiftCardOrder) {
  addCard(card("g1", 100000, 2));
  addCard(card("g2", 500000));
  Customer lan;
  lan.id = qs("c1");
  lan.fullName = qs("Lan Tran");
  lan.phoneNumber = qs("0900");
  bloc->add(UpdateCustomerGCEvent{lan});
  bloc->add(PlaceOrderGCEvent{});
  ASSERT_EQ(interactor->placed.size(), 1u);
  // The subtotal is 2 * 100000 + 1 * 500000 = 700000. itemCount counts the lines, 2, while
  // itemQuantity adds up their quantities, 2 + 1 = 3.
  const Json expected = parseJson(R"({
    "quoteId":null,"customerId":"c1","customerName":"Lan Tran","customerEmail":null,
    "customerPhone":"0900","isGuest":false,"note":null,"subTotal":700000.0,
    "grandTotal":700000.0,"itemCount":2,"itemQuantity":3,"discountAmount":null,"taxAmount":0.0,
    "tableId":null,"tableName":null,"stateId":null,"cityId":null,"address":null,
    "paymentMethod":"pay_later","shopId":"shop-1","toGo":null,
    "orderItems":[
      {"id":null,"productId":"g1","productName":"Card g1","productSizeId":null,
       "productSizeName":null,"qty":2,"price":100000.0,"discountAmount":null,"note":null,
       "linkedProductGroups":null,"optionTypes":null,"discountIds":[],"metaData":null,
       "productType":null,"seat":null},
      {"id":null,"productId":"g2","productName":"Card g2","productSizeId":null,
       "productSizeName":null,"qty":1,"price":500000.0,"discountAmount":null,"note":null,
       "linkedProductGroups":null,"optionTypes":null,"discountIds":[],"metaData":null,
       "productType":null,"seat":null}],
    "extraFee":null,"extraFeeIds":[],"pax":1,"discountIds":[],"ticketNumber":null,
    "orderItemType":"gift_card","coupon":null})");
  // The whole text is compared, nulls included, so a key that toJson gains or loses fails here.
  EXPECT_EQ(dumpJson(interactor->placed[0].toJson()), dumpJson(expected));
  EXPECT_EQ(bloc->state().status, GCCartStatus::success);
  ASSERT_TRUE(bloc->state().order);
  EXPECT_EQ(bloc->state().order->orderId, qs("gc-order-1"));
  // The fake's answer sets only the order id, so this total is filled in by the cart.
  EXPECT_EQ(bloc->state().order->grandTotal, 700000);
  EXPECT_EQ(lines().size(), 2u) << "lines stay after a success";
}

TEST_F(GCCartBlocTest, PlacingNeedsLinesAndRunsOnceAtATime) {
  bloc->add(PlaceOrderGCEvent{});
  EXPECT_TRUE(interactor->placed.empty());
  EXPECT_EQ(bloc->state().status, GCCartStatus::initial);

  addCard(card("g1", 100000));
  CoroGate gate;
  interactor->gate = &gate;
  bloc->add(PlaceOrderGCEvent{});
  // Sent while the first request is held at the gate; a second entry in placed would mean a double
  // order.
  bloc->add(PlaceOrderGCEvent{});
  EXPECT_EQ(interactor->placed.size(), 1u);
  EXPECT_EQ(bloc->state().status, GCCartStatus::loading);
  gate.open();
  EXPECT_EQ(bloc->state().status, GCCartStatus::success);
}

TEST_F(GCCartBlocTest, AFailedPlacingKeepsLinesCustomerAndTheEarlierOrder) {
  addCard(card("g1", 100000));
  bloc->add(PlaceOrderGCEvent{});
  ASSERT_TRUE(bloc->state().order);
  const auto earlier = bloc->state().order;
  // The first two answers report isSuccess as true, one without data and one with an empty result,
  // so that flag alone does not make a placing succeed. The third throws.
  const auto failures = std::vector<std::function<BaseResponse<PlaceOrderRes>()>>{
      [] { return BaseResponse<PlaceOrderRes>{.isSuccess = true}; },
      [] { return BaseResponse<PlaceOrderRes>{.data = PlaceOrderRes{}, .isSuccess = true}; },
      []() -> BaseResponse<PlaceOrderRes> { throw std::runtime_error("offline"); },
  };
  for (size_t i = 0; i < failures.size(); ++i) {
    interactor->answer = failures[i];
    bloc->add(PlaceOrderGCEvent{});
    EXPECT_EQ(bloc->state().status, GCCartStatus::failure) << i;
    EXPECT_EQ(bloc->state().order, earlier) << i;
    EXPECT_EQ(lines().size(), 1u) << i;
  }
  bloc->add(ClearGCCartEvent{});
  // Comparing with a fresh state covers the lines, the earlier order and the failure status in one
  // step.
  EXPECT_EQ(bloc->state(), GCCartState{});
}

}  // namespace
}  // namespace zelmora
