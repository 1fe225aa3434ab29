/*
 * Runs the sample shop backend in process and compares its answers with what the client's own
 * records decode. The data tests work on copies handed out by sampleData(), so a change made in
 * one test does not reach the next. The request tests sign in first, pass the token to send() and
 * read the answer through the client's envelopes, so a mismatch in the wire format fails here as
 * well. Time is the fixture's nowMs, and messages the shop publishes collect in `published`. Steps
 * within a test build on each other: tokens get used up, shifts open and close, and published
 * messages add up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/data/models/discount.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/product.h"
#include "app/data/models/recipe.h"
#include "app/data/models/split_payment.h"

#include "app/data/models/realtime_message.h"
#include "app/data/models/table_info.h"
#include "sample_backend/control.h"
#include "sample_shop_fixture.h"

namespace zelmora_test {
namespace {

using zelmora::BaseListResponse;
using zelmora::BaseResponse;

// The phone is a Json value and not a string, so that a case can also send it as a JSON number and
// check that the backend refuses the wrong type. The device fields are the same for each caller.
std::string loginBody(const char* brand, const Json& phone, const char* pin) {
  return Json{{"brandCode", brand},
              {"phoneNumber", phone},
              {"password", pin},
              {"deviceUUID", "dev-1"},
              {"deviceName", "Till 1"}}
      .dump();
}

// Pins the counts and positions that the request tests below rely on, such as 70 products per
// shop, 20 tables in two groups, and the order of the four users. A change to the data files that
// breaks one of these shows up here first, before it surfaces as a confusing failure in a request
// test.
TEST(SampleData, HoldsTheSampleBrand) {
  const auto data = sampleData();
  EXPECT_EQ(data.brandCode, QStringLiteral("ZELCAFE"));
  ASSERT_EQ(data.shops.size(), 2u);
  EXPECT_EQ(data.shops[0].generalSetting.currency, zelmora::Currency::vnd);
  EXPECT_EQ(data.shops[1].generalSetting.currency, zelmora::Currency::usd);
  for (const auto& shop : data.shops) {
    SCOPED_TRACE(shop.id().toStdString());
    EXPECT_EQ(shop.categories.size(), 10u);
    EXPECT_EQ(shop.products.size(), 70u);
    EXPECT_EQ(shop.tableGroups.size(), 2u);
    EXPECT_EQ(shop.tables.size(), 20u);
    // Every category lists products of its own shop, each once over the whole catalogue.
    std::set<std::string> ids;
    for (const auto& product : shop.products) ids.insert(product["id"].get<std::string>());
    // Two checks together make the categories a partition of the catalogue. insert().second is
    // false for an id seen before, which catches a product listed twice; the comparison with `ids`
    // after the loop catches a product that no category lists.
    std::set<std::string> listed;
    for (const auto& category : shop.categories)
      for (const auto& item : category["itemIds"]) {
        EXPECT_TRUE(ids.count(item.get<std::string>())) << item;
        EXPECT_TRUE(listed.insert(item.get<std::string>()).second) << item;
      }
    EXPECT_EQ(listed, ids);
    std::set<std::string> groupIds;
    for (const auto& group : shop.tableGroups) groupIds.insert(group.id->toStdString());
    for (const auto& table : shop.tables)
      EXPECT_TRUE(groupIds.count(table.tableGroupId.value_or(QString()).toStdString()));
    // Each comparison adds 0 or 1, so these count products and not sizes or options. The bounds
    // further down are minimums, which leaves room to extend the sample data without touching the
    // test.
    int withSizes = 0, withOptions = 0, withTimePrices = 0;
    for (const auto& product : shop.products) {
      withSizes += !product["productSizes"].empty();
      withOptions += !product["productOptionTypes"].empty();
      withTimePrices += !product["openingHours"].empty();
    }
    EXPECT_GE(withSizes, 30);
    EXPECT_GE(withOptions, 30);
    EXPECT_GE(withTimePrices, 5);
  }
  EXPECT_EQ(data.shops[0].products[1]["name"], "Cà phê sữa đá");
  // Prices are cents of the shop's currency: 29,000 dong and $1.15.
  EXPECT_EQ(data.shops[0].products[1]["price"], 2900000.0);
  EXPECT_EQ(data.shops[1].products[1]["price"], 115.0);
  // Stops the test here if the count is off, because the lines below index the users by position:
  // 0 is the manager, 3 the cook.
  ASSERT_EQ(data.users.size(), 4u);
  EXPECT_EQ(data.users[0].user.role, zelmora::UserRole::manager);
  EXPECT_TRUE(data.users[0].user.isKioskManager());
  EXPECT_FALSE(data.users[1].user.isKioskManager());
  EXPECT_FALSE(data.users[2].user.isKioskManager());
  // The cook works the kitchen only.
  EXPECT_EQ(data.users[3].user.role, zelmora::UserRole::kitchen);
  EXPECT_EQ(data.users[3].user.rights,
            std::vector<zelmora::UserPermissionEnum>{zelmora::UserPermissionEnum::kiosk_kitchen});
}

// Both shops carry an item of every kind the product detail rules tell apart.
TEST(SampleData, CatalogueHoldsEveryKindOfProductDetail) {
  using zelmora::LinkedProductType;
  using zelmora::ProductType;
  // The copy returned by sampleData() lives until the loop ends because the range refers to a data
  // member of that temporary. Reaching the shops through a function that returns a reference would
  // not extend its life in the same way before C++23.
  for (const auto& shop : sampleData().shops) {
    SCOPED_TRACE(shop.id().toStdString());
    // Counted afresh for each shop, so one shop cannot make up for a kind of product the other
    // lacks.
    int drinksWithGroups = 0, toppingsBySize = 0, combos = 0, configurables = 0, services = 0,
        quick = 0, discountedSizes = 0, unavailable = 0, hidden = 0;
    for (const auto& json : shop.products) {
      const auto p = zelmora::Product::fromJson(json);
      unavailable += p.visibility == zelmora::ItemVisibilityEnum::unavailable;
      hidden += p.visibility == zelmora::ItemVisibilityEnum::hidden;
      quick += p.isCreateQuickly;
      services += p.type == ProductType::billable;
      // Adds up sizes, not products: one drink with two reduced sizes counts as 2.
      for (const auto& size : p.productSizes) discountedSizes += size.discount.has_value();
      // A product that takes toppings by size counts only if each of its sizes carries its own
      // groups. all_of is true for an empty range, so a product with the flag and no sizes would
      // count too and push the total past the expected 1.
      if (p.applyToppingBySize)
        toppingsBySize += std::all_of(p.productSizes.begin(), p.productSizes.end(),
                                      [](const auto& s) { return s.linkedProductGroups; });
      const auto& groups = p.linkedProductGroups;
      // Finds the first add-on group that allows two toppings. The combo and drink checks below
      // look at this one group only, so a product whose second such group fits the rule but whose
      // first does not is not counted.
      const auto addOnOfTwo = std::find_if(groups.begin(), groups.end(), [](const auto& g) {
        return g.type == LinkedProductType::addons && g.maxTopping == 2;
      });
      // A combo here is a bundle in which the customer must take at least one and at most two
      // add-ons, with at least one of them costing extra. The test against end() has to come
      // before addOnOfTwo is dereferenced; the && chain stops there when the product has no such
      // group.
      if (p.type == ProductType::bundle && addOnOfTwo != groups.end() &&
          addOnOfTwo->minTopping == 1 &&
          std::any_of(addOnOfTwo->linkedProducts.begin(), addOnOfTwo->linkedProducts.end(),
                      [](const auto& e) { return e.extraPrice > 0; }))
        ++combos;
      // Only the presence of the two-topping group matters here, not its minimum or its extra
      // prices. The product must also have a modifiers group, so both kinds of group are found on
      // one drink.
      if (p.type == ProductType::product && addOnOfTwo != groups.end() &&
          std::any_of(groups.begin(), groups.end(),
                      [](const auto& g) { return g.type == LinkedProductType::modifiers; }))
        ++drinksWithGroups;
      // One hidden size is enough, which gives a configurable product where the sizes on offer
      // differ from the sizes in the record.
      if (p.type == ProductType::configurable &&
          std::any_of(p.productSizes.begin(), p.productSizes.end(), [](const auto& s) {
            return s.visibility == zelmora::ItemVisibilityEnum::hidden;
          }))
        ++configurables;
    }
    EXPECT_GE(drinksWithGroups, 1);
    EXPECT_EQ(toppingsBySize, 1);
    EXPECT_EQ(combos, 2);
    EXPECT_EQ(configurables, 1);
    EXPECT_EQ(services, 1);
    EXPECT_EQ(quick, 4);
    EXPECT_GE(discountedSizes, 1);
    EXPECT_EQ(unavailable, 1);
    EXPECT_EQ(hidden, 1);
  }
}

// Generated products take the place of the loaded ones: the total is exactly 1000 and not 1070.
// The categories must be rebuilt along with them, since their item lists also add up to 1000, and
// the menus shrink to one. Only the local copy changes, so the other tests still see 70 products.
TEST(SampleData, GeneratesLargeCatalogues) {
  auto data = sampleData();
  data.generateProducts(1000);
  for (const auto& shop : data.shops) {
    EXPECT_EQ(shop.products.size(), 1000u);
    size_t listed = 0;
    for (const auto& category : shop.categories) listed += category["itemIds"].size();
    EXPECT_EQ(listed, 1000u);
    EXPECT_EQ(shop.menus.size(), 1u);
  }
  // Amounts are in cents of the shop's currency, so the first generated product costs 20,000 dong
  // in one shop and $1.00 in the other.
  EXPECT_EQ(data.shops[0].products[0]["price"], 2000000.0);
  EXPECT_EQ(data.shops[1].products[0]["price"], 100.0);
  EXPECT_EQ(data.shops[0].products[0]["productSizes"].size(), 3u);
}

TEST(SampleData, ServesTheHomeVersionItIsGiven) {
  auto data = sampleData();
  EXPECT_EQ(data.featureConfig["featureConfig"]["home"]["version"], "1");
  // Each refused value must also leave the stored version at "1". A setter that wrote first and
  // validated afterwards would return false and still fail the second check.
  for (const char* refused : {"02", "0", "100", "2a", ""}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(data.setHomeVersion(QString::fromLatin1(refused)));
    EXPECT_EQ(data.featureConfig["featureConfig"]["home"]["version"], "1");
  }
  ASSERT_TRUE(data.setHomeVersion(QStringLiteral("2")));
  EXPECT_EQ(data.featureConfig["featureConfig"]["home"]["version"], "2");
  EXPECT_EQ(data.featureConfig["featureConfig"]["crm"], false) << "the rest stays";
}

// The switch is flipped off and on again on one copy, which shows that it can be set both ways and
// that the home version next to it is left alone.
TEST(SampleData, ServesTheKitchenSwitchItIsGivenAndTheWaiterMayServe) {
  auto data = sampleData();
  EXPECT_EQ(data.featureConfig["featureConfig"]["kds"], true);
  data.setKds(false);
  EXPECT_EQ(data.featureConfig["featureConfig"]["kds"], false);
  EXPECT_EQ(data.featureConfig["featureConfig"]["home"]["version"], "1") << "the rest stays";
  data.setKds(true);
  EXPECT_EQ(data.featureConfig["featureConfig"]["kds"], true);

  // Looked up by id and not by position, so this part holds if the users are reordered. The check
  // against end() must stop the test before the iterator is dereferenced.
  const auto waiter =
      std::find_if(data.users.begin(), data.users.end(), [](const sample_backend::SampleUser& u) {
        return u.user.id == QStringLiteral("user-waiter");
      });
  ASSERT_NE(waiter, data.users.end());
  EXPECT_TRUE(waiter->user.hasRight(zelmora::UserPermissionEnum::kiosk_kitchen));
  // The kitchen right comes on top of the waiter's other rights. The cook, whose list holds that
  // single right, is the contrasting case in the brand test above.
  EXPECT_FALSE(waiter->user.onlyViewKitchen()) << "the waiter still takes orders";
}

TEST_F(SampleShopTest, LoginChecksBrandPhoneAndPin) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* error;  // nullptr: success
  };
  // The brand is matched without regard to case or a leading space, and 84901000001 finds the same
  // user as 0901000001. A wrong PIN of a known user is 401; an unknown brand or phone, a missing
  // field, a wrong JSON type or a body that is no object is 400. The PIN must belong to the phone
  // given: 111111 is a valid PIN, yet it fails for the second user's phone.
  const Case cases[] = {
      {"manager", loginBody("ZELCAFE", "0901000001", "111111"), 200, nullptr},
      {"brand in other case", loginBody(" zelcafe", "0901000001", "111111"), 200, nullptr},
      {"phone with country code", loginBody("ZELCAFE", "84901000001", "111111"), 200, nullptr},
      {"wrong PIN", loginBody("ZELCAFE", "0901000001", "222222"), 401, "user_incorrect_password"},
      {"other user's PIN", loginBody("ZELCAFE", "0901000002", "111111"), 401,
       "user_incorrect_password"},
      {"unknown brand", loginBody("OTHER", "0901000001", "111111"), 400, "tenant_not_found"},
      {"unknown phone", loginBody("ZELCAFE", "0909999999", "111111"), 400, "user_not_found"},
      {"phone as a number", loginBody("ZELCAFE", 901000001, "111111"), 400, "invalid_request"},
      {"no PIN", Json{{"brandCode", "ZELCAFE"}, {"phoneNumber", "0901000001"}}.dump(), 400,
       "invalid_request"},
      {"not an object", "[1,2]", 400, "invalid_request"},
      {"not JSON", "brandCode=ZELCAFE", 400, "invalid_request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto response = send("POST", "/api/v1/auth/kiosk/login", c.body);
    EXPECT_EQ(response.status, c.status);
    // Success and failure come in different envelopes, so a case is decoded either as a list of
    // shops or as an error. The ASSERT lines leave the whole test, not just this case, when they
    // fail.
    if (!c.error) {
      const auto shops = BaseListResponse<zelmora::Shop>::fromJson(json(response));
      EXPECT_TRUE(shops.isSuccess);
      ASSERT_TRUE(shops.data);
      ASSERT_EQ(shops.data->size(), 2u);
      EXPECT_EQ((*shops.data)[0].shopName, QStringLiteral("Zel Café Nguyễn Huệ"));
      EXPECT_EQ((*shops.data)[1].role, zelmora::UserRole::manager);
      continue;
    }
    const auto body = error(response);
    EXPECT_EQ(body.error, QString::fromUtf8(c.error));
    EXPECT_EQ(body.message, QString::fromUtf8(c.error));
    EXPECT_EQ(body.code, c.status);
    EXPECT_EQ(body.path, QStringLiteral("/api/v1/auth/kiosk/login"));
    EXPECT_EQ(body.method, QStringLiteral("POST"));
    ASSERT_TRUE(body.timestamp);
    // The error is stamped from the clock given to the shop, which is nowMs. This test does not
    // move it, so the time is exactly kStart; a stamp from the system clock would fail here.
    EXPECT_EQ(body.timestamp->millisecondsSinceEpoch(), kStart);
  }
  // Nobody is signed in by a login alone: it names shops and hands out no token.
  EXPECT_EQ(send("GET", "/api/v1/auth/kiosk/profile").status, 401);
}

TEST_F(SampleShopTest, SelectShopGivesATokenForShopsOfTheUserOnly) {
  // Phone and PIN are right, but the waiter does not belong to this shop. The answer is 400 with
  // shop_not_found and not 401, so it reads as a wrong choice of shop and not as a failed sign-in.
  const auto waiterAtSecondShop = send("POST", "/api/v1/auth/kiosk/select-shop",
                                       Json{{"brandCode", "ZELCAFE"},
                                            {"phoneNumber", "0901000003"},
                                            {"password", "333333"},
                                            {"shopId", "shop-sf"}}
                                           .dump());
  EXPECT_EQ(waiterAtSecondShop.status, 400);
  EXPECT_EQ(error(waiterAtSecondShop).error, QStringLiteral("shop_not_found"));

  const QByteArray token = signIn("0901000002", "222222", "shop-sf");
  ASSERT_FALSE(token.isEmpty());
  const auto profile = send("GET", "/api/v1/auth/kiosk/profile", {}, token);
  ASSERT_EQ(profile.status, 200);
  const auto dto = BaseResponse<zelmora::ProfileDto>::fromJson(json(profile));
  ASSERT_TRUE(dto.data);
  EXPECT_EQ(dto.data->user.id, QStringLiteral("user-cashier"));
  EXPECT_EQ(dto.data->user.shopId, QStringLiteral("shop-sf"));
  // The profile repeats the token it was asked with, so fetching a profile does not exchange the
  // session for a new one.
  EXPECT_EQ(dto.data->token, QString::fromLatin1(token));
  ASSERT_TRUE(dto.data->shop);
  EXPECT_EQ(dto.data->shop->shopId, QStringLiteral("shop-sf"));
  // Tokens are random: a second sign-in gets another one.
  EXPECT_NE(signIn("0901000002", "222222", "shop-sf"), token);
}

TEST_F(SampleShopTest, TokensExpireAndAreRefreshedOnce) {
  const QByteArray first = signIn();
  ASSERT_FALSE(first.isEmpty());
  const char* profilePath = "/api/v1/auth/kiosk/profile";
  EXPECT_EQ(send("GET", profilePath, {}, first).status, 200);
  // Moves the clock by 60,000 ms, exactly the lifetime of 60 seconds. The token counts as expired
  // at that very instant and not one step later, so the boundary belongs to the expired side.
  nowMs += kLifetimeSeconds * 1000;
  const auto expired = send("GET", profilePath, {}, first);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(error(expired).error, QStringLiteral("token_expired"));

  // A refresh names the token twice, in the body and as the bearer. Both are parameters here so
  // that a case can make them disagree.
  auto refresh = [&](const QByteArray& presented, const QByteArray& bearer) {
    return send("POST", "/api/v1/auth/kiosk/refresh-token",
                Json{{"token", presented.toStdString()}}.dump(), bearer);
  };
  // A bearer that differs from the token in the body is refused. The refusal must not use the
  // token up, because the next line renews with the same token and expects 200.
  EXPECT_EQ(refresh(first, "someone-else").status, 401);
  // The access token has expired for ordinary requests but still renews the session, as the
  // refresh window of one hour is much longer than its lifetime of 60 seconds.
  const auto renewed = refresh(first, first);
  ASSERT_EQ(renewed.status, 200);
  const Json data = json(renewed)["data"];
  const QByteArray second = QByteArray::fromStdString(data["token"].get<std::string>());
  const QByteArray refreshToken =
      QByteArray::fromStdString(data["refreshToken"].get<std::string>());
  EXPECT_NE(second, first);
  EXPECT_EQ(send("GET", profilePath, {}, second).status, 200);
  // A presented token is used up.
  EXPECT_EQ(refresh(first, first).status, 401);

  nowMs += kLifetimeSeconds * 1000;
  // Renews with the separate refresh token this time, where the first renewal presented the access
  // token; the backend takes either. The refresh token is used up in the same way, as the repeated
  // call shows.
  const auto third = refresh(refreshToken, refreshToken);
  ASSERT_EQ(third.status, 200);
  EXPECT_EQ(refresh(refreshToken, refreshToken).status, 401);

  // Past the refresh window nothing renews the session.
  const QByteArray last =
      QByteArray::fromStdString(json(third)["data"]["token"].get<std::string>());
  // Two hours are 7,200,000 ms, twice the refresh window of one hour. The key then is
  // invalid_refresh_token and not token_expired, which lets a client tell a session that can be
  // renewed from one that is over.
  nowMs += 2 * 60 * 60 * 1000;
  const auto late = refresh(last, last);
  EXPECT_EQ(late.status, 401);
  EXPECT_EQ(error(late).error, QStringLiteral("invalid_refresh_token"));
  EXPECT_EQ(refresh({}, {}).status, 401);
  // A token of the wrong JSON type is a malformed request and gives 400, even though this call
  // carries no bearer at all.
  EXPECT_EQ(send("POST", "/api/v1/auth/kiosk/refresh-token", R"({"token":7})").status, 400);
}

// The key is "unauthorized" for a missing or unknown token, as opposed to token_expired for one
// that was valid once. The routes mix reads and writes so that the check is not tied to one verb.
TEST_F(SampleShopTest, EverySignedInOperationRefusesAMissingOrUnknownToken) {
  const std::pair<const char*, const char*> routes[] = {
      {"GET", "/api/v1/kiosk/management/general-setting"},
      {"GET", "/api/v1/kiosk/catalog/products"},
      {"GET", "/api/v1/kiosk/management/tables"},
      {"PUT", "/api/v1/kiosk/management/tables/solve/hcm-t1"},
      {"POST", "/api/v1/kiosk/management/shift/check-in"},
      {"POST", "/api/v1/auth/kiosk/switch-account"},
      {"POST", "/api/v1/auth/kiosk/verify-manager"},
      {"GET", "/api/v1/kiosk/count-online-orders"},
  };
  for (const auto& [method, path] : routes) {
    SCOPED_TRACE(path);
    for (const QByteArray& token : {QByteArray(), QByteArray("not-a-token")}) {
      // The body is an empty object, which several of these operations would refuse as incomplete.
      // Getting 401 and not 400 shows that the token is checked before the body.
      const auto response = send(method, path, "{}", token);
      EXPECT_EQ(response.status, 401);
      EXPECT_EQ(error(response).error, QStringLiteral("unauthorized"));
    }
  }
  const QByteArray token = signIn();
  EXPECT_EQ(send("GET", "/api/v1/kiosk/nothing-here", {}, token).status, 404);
  // The path exists but only for another verb, so the answer is 405; a path nobody serves gives
  // 404 just above. Both are asked with a valid token, since without one a signed-in route answers
  // 401.
  const auto wrongVerb = send("GET", "/api/v1/kiosk/management/shift/check-in", {}, token);
  EXPECT_EQ(wrongVerb.status, 405);
  EXPECT_EQ(send("POST", "/api/v1/auth/kiosk/profile", "{}", token).status, 405);
}

TEST_F(SampleShopTest, PinChecksOfASignedInDevice) {
  const QByteArray token = signIn("0901000002", "222222");  // the cashier
  struct Case {
    const char* path;
    const char* pin;
    int status;
    const char* error;
  };
  // The two operations compare the PIN with different people. verify-manager looks for anyone
  // holding it: 222222 is the cashier's, so the answer is user_not_manager, while 999999 is
  // nobody's and is simply incorrect. verify accepts only the PIN of the signed-in user, so the
  // manager's 111111 fails there.
  const Case cases[] = {
      {"/api/v1/auth/kiosk/verify-manager", "111111", 200, nullptr},
      {"/api/v1/auth/kiosk/verify-manager", "222222", 401, "user_not_manager"},
      {"/api/v1/auth/kiosk/verify-manager", "999999", 401, "user_incorrect_password"},
      {"/api/v1/auth/kiosk/verify", "222222", 200, nullptr},
      {"/api/v1/auth/kiosk/verify", "111111", 401, "user_incorrect_password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.pin);
    const auto response = send("POST", c.path, Json{{"password", c.pin}}.dump(), token);
    EXPECT_EQ(response.status, c.status);
    if (c.error) {
      EXPECT_EQ(error(response).error, QString::fromUtf8(c.error));
    }
  }
  // The answer names the manager whose PIN matched and not the cashier who is signed in on the
  // device.
  const auto manager =
      send("POST", "/api/v1/auth/kiosk/verify-manager", Json{{"password", "111111"}}.dump(), token);
  EXPECT_EQ(BaseResponse<zelmora::VerifyManagerRes>::fromJson(json(manager)).data->userId,
            QStringLiteral("user-manager"));
  const auto own =
      send("POST", "/api/v1/auth/kiosk/verify", Json{{"password", "222222"}}.dump(), token);
  EXPECT_EQ(BaseResponse<bool>::fromJson(json(own)).data, true);
  // The digits are the right ones, but they are sent as a JSON number. The backend does not
  // convert them and refuses the request, which also keeps PINs with leading zeros from being
  // mangled into shorter numbers.
  EXPECT_EQ(
      send("POST", "/api/v1/auth/kiosk/verify", Json{{"password", 222222}}.dump(), token).status,
      400);
}

TEST_F(SampleShopTest, SwitchAccountByPinWithinTheShop) {
  const QByteArray managerAtSf = signIn("0901000001", "111111", "shop-sf");
  const char* path = "/api/v1/auth/kiosk/switch-account";
  // The new session belongs to the cashier but stays at shop-sf, the shop of the session that
  // asked. The new token is then used for a profile request, which proves that it works and is not
  // merely well formed.
  const auto toCashier = send("POST", path, Json{{"pin", "222222"}}.dump(), managerAtSf);
  ASSERT_EQ(toCashier.status, 200);
  const auto login = BaseResponse<zelmora::LoginRes>::fromJson(json(toCashier));
  ASSERT_TRUE(login.data && login.data->token && login.data->user);
  EXPECT_EQ(login.data->user->id, QStringLiteral("user-cashier"));
  EXPECT_EQ(login.data->user->shopId, QStringLiteral("shop-sf"));
  const auto profile = send("GET", "/api/v1/auth/kiosk/profile", {}, login.data->token->toLatin1());
  EXPECT_EQ(BaseResponse<zelmora::ProfileDto>::fromJson(json(profile)).data->user.id,
            QStringLiteral("user-cashier"));
  // The waiter works at the first shop only; a wrong PIN is no 401 here, so it is not mistaken
  // for an expired session.
  EXPECT_EQ(error(send("POST", path, Json{{"pin", "333333"}}.dump(), managerAtSf)).error,
            QStringLiteral("employee_not_found"));
  // The manager's token still works after the switch above: it reaches the PIN check and gets 400.
  // Had the switch ended that session, this call and the one before it would answer 401 with
  // another key.
  const auto wrong = send("POST", path, Json{{"pin", "000000"}}.dump(), managerAtSf);
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(error(wrong).error, QStringLiteral("user_incorrect_password"));
}

TEST_F(SampleShopTest, ShopDataDecodesThroughTheClientRecords) {
  // Signed in at shop-sf, so each setting read below must come from that shop; the currency is the
  // quickest sign, being usd here and vnd at the other shop.
  const QByteArray token = signIn("0901000001", "111111", "shop-sf");
  const auto general = BaseResponse<zelmora::GeneralSetting>::fromJson(
      json(send("GET", "/api/v1/kiosk/management/general-setting", {}, token)));
  ASSERT_TRUE(general.data);
  EXPECT_EQ(general.data->currency, zelmora::Currency::usd);
  EXPECT_EQ(general.data->businessType, zelmora::BusinessType::FNB);
  const auto payment = BaseResponse<zelmora::PaymentSetting>::fromJson(
      json(send("GET", "/api/v1/kiosk/management/payment-settings", {}, token)));
  ASSERT_TRUE(payment.data);
  EXPECT_EQ(payment.data->shopId, QStringLiteral("shop-sf"));
  EXPECT_EQ(payment.data->tipOptions, (std::vector<int>{10, 15, 20}));
  // Three extra fees: required for dine-in, applied by default, optional.
  const auto fees = BaseResponse<std::vector<zelmora::ExtraFee>>::fromJson(
      json(send("GET", "/api/v1/kiosk/management/extra-fees", {}, token)));
  ASSERT_TRUE(fees.data);
  // Collected in the order of the answer, so the comparison checks the order of the fees as well
  // as their kinds.
  std::vector<std::optional<QString>> dineIn;
  for (const auto& fee : *fees.data) dineIn.push_back(fee.dineInApplyType);
  EXPECT_EQ(dineIn, (std::vector<std::optional<QString>>{QStringLiteral("REQUIRED"),
                                                         QStringLiteral("DEFAULT_APPLIED"),
                                                         QStringLiteral("OPTIONAL")}));
  // The printer profiles are in sample_receipts_test.
  const Json refunds = json(send("GET", "/api/v1/kiosk/management/refund-setting", {}, token));
  // No refund settings are answered as an empty list and not as null, which is why the raw JSON is
  // compared here and not a decoded record.
  EXPECT_EQ(refunds["data"], Json::array());
  EXPECT_EQ(refunds["isSuccess"], true);
  const auto waiting = BaseResponse<zelmora::CountOnlineOrder>::fromJson(
      json(send("GET", "/api/v1/kiosk/count-online-orders", {}, token)));
  ASSERT_TRUE(waiting.data);
  EXPECT_EQ(waiting.data->count, 2);  // the two sample online orders
  // The expected address is the peerAddress that the fixture puts on each request.
  const auto ip =
      BaseResponse<QString>::fromJson(json(send("GET", "/api/v1/kiosk/management/ip", {}, token)));
  EXPECT_EQ(ip.data, QStringLiteral("127.0.0.1"));
}

// Each shop pays by card on an online terminal and lists one terminal; --terminals gives a
// shop more, the third without a serial number.
TEST_F(SampleShopTest, CardTerminalsOfEachShop) {
  using Terminals = std::vector<zelmora::PaymentTerminalDevice>;
  // Signs in again on each call, so it also works after the shop object has been replaced below.
  // It uses EXPECT and not ASSERT because ASSERT returns without a value and cannot be used in a
  // lambda that returns the list; a missing list comes back empty.
  auto terminalsAt = [&](const char* shopId) {
    const QByteArray token = signIn("0901000001", "111111", shopId);
    const auto payment = BaseResponse<zelmora::PaymentSetting>::fromJson(
        json(send("GET", "/api/v1/kiosk/management/payment-settings", {}, token)));
    EXPECT_TRUE(payment.data &&
                std::any_of(payment.data->methods.begin(), payment.data->methods.end(),
                            [](const zelmora::PaymentMethodModel& m) {
                              return m.isActive &&
                                     m.terminalType() == zelmora::PaymentTerminalType::online;
                            }))
        << shopId;
    const auto answer = send("GET", "/api/v1/kiosk/management/payment/terminals", {}, token);
    EXPECT_EQ(answer.status, 200);
    const auto listed = BaseResponse<Terminals>::fromJson(json(answer));
    EXPECT_TRUE(listed.isSuccess);
    return listed.data.value_or(Terminals{});
  };
  auto serials = [](const Terminals& list) {
    std::vector<std::optional<QString>> out;
    for (const auto& t : list) out.push_back(t.serialNumber);
    return out;
  };
  using Serials = std::vector<std::optional<QString>>;
  const Serials one{QStringLiteral("SIM-0001")};
  EXPECT_EQ(serials(terminalsAt("shop-hcm")), one);
  EXPECT_EQ(serials(terminalsAt("shop-sf")), one);

  auto data = zelmora_test::sampleData();
  // Reports whether the shop exists: true for shop-sf, false for an id that no shop has.
  ASSERT_TRUE(data.setTerminals(QStringLiteral("shop-sf"), 3));
  EXPECT_FALSE(data.setTerminals(QStringLiteral("shop-nowhere"), 3));
  // Replaces the fixture's shop, and the sessions opened on the old one go with it. The new one is
  // built without the fixture's options and publisher, so nowMs does not drive its clock and
  // nothing it publishes reaches `published`.
  shop = std::make_unique<sample_backend::SampleShop>(std::move(data));
  const Terminals three = terminalsAt("shop-sf");
  EXPECT_EQ(serials(three),
            (Serials{QStringLiteral("SIM-0001"), QStringLiteral("SIM-0002"), std::nullopt}));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2].name, QStringLiteral("Card reader 3"));
  // The other shop still lists its single terminal, so the setting applies to the named shop only.
  EXPECT_EQ(serials(terminalsAt("shop-hcm")), one);
  EXPECT_EQ(send("GET", "/api/v1/kiosk/management/payment/terminals").status, 401);
}

TEST_F(SampleShopTest, CatalogueOperations) {
  const QByteArray token = signIn();
  struct Case {
    const char* target;
    int status;
    std::vector<std::string> ids;  // of the data list, in order
  };
  // Without a shopId the menus come from the session's shop, while the single product operation
  // insists on one and answers 400. products-by-ids keeps the order asked for, p010 before p002,
  // and drops unknown ids silently; asking for none gives an empty list and not the whole
  // catalogue. In the targets %5B%5D is the encoded form of [].
  const Case cases[] = {
      {"/api/v1/kiosk/catalog/categories?shopId=shop-hcm",
       200,
       {"hcm-cat-coffee", "hcm-cat-tea", "hcm-cat-milktea", "hcm-cat-smoothie", "hcm-cat-ice",
        "hcm-cat-cake", "hcm-cat-food", "hcm-cat-topping", "hcm-cat-combo", "hcm-cat-other"}},
      {"/api/v1/kiosk/catalog/menus?shopId=shop-hcm",
       200,
       {"hcm-menu-drinks", "hcm-menu-food", "hcm-menu-seasonal"}},
      {"/api/v1/kiosk/catalog/menus",
       200,
       {"hcm-menu-drinks", "hcm-menu-food", "hcm-menu-seasonal"}},
      {"/api/v1/kiosk/catalog/products-by-ids?shopId=shop-hcm&ids%5B%5D=hcm-p010&ids%5B%5D="
       "nope&ids%5B%5D=hcm-p002",
       200,
       {"hcm-p010", "hcm-p002"}},
      {"/api/v1/kiosk/catalog/products-by-ids?shopId=shop-hcm", 200, {}},
      {"/api/v1/kiosk/catalog/categories?shopId=shop-sf", 403, {}},
      {"/api/v1/kiosk/catalog/product?shopId=shop-hcm&id=nope", 404, {}},
      {"/api/v1/kiosk/catalog/product?id=hcm-p001", 400, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto response = send("GET", c.target, {}, token);
    EXPECT_EQ(response.status, c.status);
    if (c.status != 200) continue;
    std::vector<std::string> ids;
    // The decoded answer needs a name of its own: looping over json(response)["data"] directly
    // would leave the loop with a reference into a temporary that is already destroyed.
    const Json body = json(response);
    for (const auto& item : body["data"]) ids.push_back(item["id"].get<std::string>());
    EXPECT_EQ(ids, c.ids);
  }
  const Json all =
      json(send("GET", "/api/v1/kiosk/catalog/products?isVerifyProduct=false", {}, token))["data"];
  EXPECT_EQ(all.size(), 70u);
  const Json one =
      json(send("GET", "/api/v1/kiosk/catalog/product?shopId=shop-hcm&id=hcm-p002", {}, token));
  EXPECT_EQ(one["data"]["name"], "Cà phê sữa đá");
  EXPECT_EQ(one["data"]["productSizes"].size(), 3u);
  EXPECT_EQ(one["data"]["productOptionTypes"][0]["name"], "Đường");

  // Recipes of the items that have them; an empty list for the others.
  struct RecipeCase {
    const char* id;
    int status;
    size_t lines;
  };
  for (const RecipeCase& c : {RecipeCase{"hcm-p017", 200, 3}, RecipeCase{"hcm-p001", 200, 0},
                              RecipeCase{"nope", 404, 0}}) {
    SCOPED_TRACE(c.id);
    // The pointer from c_str() stays valid because the temporary string lives until the whole call
    // to send() has finished. Storing the pointer in a variable first would leave it dangling.
    const auto response = send(
        "GET", ("/api/v1/kiosk/catalog/product/get-detail-recipes?id=" + std::string(c.id)).c_str(),
        {}, token);
    EXPECT_EQ(response.status, c.status);
    if (c.status != 200) continue;
    const auto recipes = BaseResponse<std::vector<zelmora::Recipe>>::fromJson(json(response));
    ASSERT_TRUE(recipes.data);
    EXPECT_EQ(recipes.data->size(), c.lines);
  }
}

// A quick-sale item needs a name and a price in cents not below 0; a made one is listed by
// later catalogue loads of its shop only.
TEST_F(SampleShopTest, QuickSaleItemsAreCreatedAndListed) {
  const QByteArray token = signIn();
  const char* path = "/api/v1/kiosk/catalog/products";
  struct Refusal {
    const char* body;
    const char* field;
  };
  // In the last case both fields are bad, the name missing and the price a string, and the error
  // must mention the name: it is checked first. A name of blanks only counts as missing.
  for (const Refusal& r :
       {Refusal{R"({"name": "  ", "price": 100})", "name"},
        Refusal{R"({"name": "Nuoc", "price": -1})", "price"},
        Refusal{R"({"name": "Nuoc"})", "price"}, Refusal{R"({"name": 5, "price": 100})", "name"},
        Refusal{R"({"price": "100"})", "name"}}) {
    SCOPED_TRACE(r.body);
    const auto response = send("POST", path, r.body, token);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(error(response).error, QStringLiteral("invalid_request"));
    EXPECT_NE(response.body.indexOf(r.field), -1);
  }
  EXPECT_EQ(send("POST", path, R"({"name": "Nuoc", "price": 100})", {}).status, 401);

  // A price of 0 is the lowest one allowed, the counterpart to the refused -1 above.
  const auto made = send("POST", path, R"({"name": "Khăn lạnh", "price": 0})", token);
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  const auto item = BaseResponse<zelmora::Product>::fromJson(json(made));
  ASSERT_TRUE(item.data && item.data->id);
  EXPECT_EQ(item.data->name, QStringLiteral("Khăn lạnh"));
  EXPECT_DOUBLE_EQ(item.data->price, 0);
  EXPECT_TRUE(item.data->isCreateQuickly);

  const Json listed = json(send("GET", path, {}, token))["data"];
  // 70 products of the sample data plus the new one, which is added at the end of the list. The
  // size check has to stop the test, as back() on an empty list is undefined.
  ASSERT_EQ(listed.size(), 71u);
  EXPECT_EQ(listed.back()["id"], item.data->id->toStdString());
  const QByteArray other = signIn("0901000001", "111111", "shop-sf");
  EXPECT_EQ(json(send("GET", path, {}, other))["data"].size(), 70u);
}

TEST_F(SampleShopTest, VisibilityChangeIsPublishedOnTheProductTopic) {
  const QByteArray token = signIn();
  const char* path = "/api/v1/kiosk/catalog/product/update-status";
  struct Case {
    Json body;
    int status;
  };
  // In order: a visibility that does not exist, an id of the wrong type, an unknown product, and a
  // shop other than the one signed in to. Together with the empty `published` below this shows
  // that a refused change is not announced to other devices.
  const Case refused[] = {
      {Json{{"id", "hcm-p001"}, {"visibility", "gone"}, {"approvedById", "user-manager"}}, 400},
      {Json{{"id", 1}, {"visibility", "hidden"}}, 400},
      {Json{{"id", "nope"}, {"visibility", "hidden"}}, 404},
      {Json{{"id", "hcm-p001"}, {"visibility", "hidden"}, {"shopId", "shop-sf"}}, 403},
  };
  for (const Case& c : refused)
    EXPECT_EQ(send("PUT", path, c.body.dump(), token).status, c.status) << c.body;
  EXPECT_TRUE(published.empty());
  // The product list answered before the change must not be answered after it.
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/catalog/products", {}, token))["data"][0]["visibility"],
            "visible");

  const auto response = send("PUT", path,
                             Json{{"id", "hcm-p001"},
                                  {"visibility", "hidden"},
                                  {"shopId", "shop-hcm"},
                                  {"approvedById", "user-manager"}}
                                 .dump(),
                             token);
  EXPECT_EQ(BaseResponse<bool>::fromJson(json(response)).data, true);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].topic, QStringLiteral("product_shop_shop-hcm"));
  const Json& message = published[0].message;
  EXPECT_EQ(message["event"], "change_product");
  EXPECT_EQ(message["result"]["catalogType"], "product");
  const Json& data = message["result"]["data"];
  EXPECT_EQ(data["channels"], Json::array({"pos"}));
  EXPECT_EQ(data["categoryId"], "hcm-cat-coffee");
  EXPECT_EQ(data["action"], "update");
  // The message carries the changed product alone, not the whole category named in categoryId.
  ASSERT_EQ(data["products"].size(), 1u);
  EXPECT_EQ(data["products"][0]["visibility"], "hidden");
  // Names travel as base64 of their UTF-8 text on this topic.
  EXPECT_EQ(data["products"][0]["name"], QByteArray("Cà phê đen").toBase64().toStdString());
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/catalog/product?shopId=shop-hcm&id=hcm-p001", {},
                      token))["data"]["visibility"],
            "hidden");
  // The list is read again after the single product, because it was already answered once before
  // the change. A stored answer that is not dropped on update would still say "visible" here.
  const Json list = json(send("GET", "/api/v1/kiosk/catalog/products", {}, token));
  EXPECT_EQ(list["data"][0]["visibility"], "hidden");
}

TEST_F(SampleShopTest, TablesAndHelpRequests) {
  const QByteArray token = signIn();
  const auto groups = BaseListResponse<zelmora::TableGroup>::fromJson(
      json(send("GET", "/api/v1/kiosk/management/group-table?shopId=shop-hcm", {}, token)));
  ASSERT_TRUE(groups.data);
  ASSERT_EQ(groups.data->size(), 2u);
  EXPECT_EQ((*groups.data)[1].name, QStringLiteral("Sân vườn"));

  // Free: T3 (its paid order cleared at start) and the garden's T13-T20.
  struct Case {
    const char* target;
    size_t tables;
    std::int64_t free;
  };
  // The free count follows the same filters as the list. Of the 20 tables 9 are free: T3 and the
  // eight garden tables T13 to T20. Group hcm-g1 has 12 tables with only T3 free. The filter "t2"
  // ignores case and within the garden matches T20 alone, so both numbers are 1.
  const Case cases[] = {
      {"/api/v1/kiosk/management/tables?shopId=shop-hcm&includeOrderInfo=true", 20, 9},
      {"/api/v1/kiosk/management/tables?shopId=shop-hcm&tableGroupId=hcm-g1&includeOrderInfo=true",
       12, 1},
      {"/api/v1/kiosk/management/tables?shopId=shop-hcm&tableGroupId=hcm-g2&filter=t2&"
       "includeOrderInfo=true",
       1, 1},
  };
  for (const Case& c : cases) {
    const auto answer = zelmora::BaseResponse<zelmora::KioskTableManagement>::fromJson(
        json(send("GET", c.target, {}, token)));
    ASSERT_TRUE(answer.data && answer.data->tables) << c.target;
    EXPECT_EQ(answer.data->tables->size(), c.tables) << c.target;
    EXPECT_EQ(answer.data->freeTables, c.free) << c.target;
  }
  const auto counts = BaseResponse<zelmora::KioskCountTableByStatus>::fromJson(json(send(
      "GET", "/api/v1/kiosk/management/tables/count-by-status?tableGroupId=hcm-g2", {}, token)));
  EXPECT_EQ(counts.data->freeTables, 8);

  // No shop is named here, and T3 resolves to the table of shop-hcm. The answer is the table's id;
  // an unknown table gives no value and publishes nothing, which is why exactly one message is
  // expected after both calls.
  ASSERT_EQ(shop->requestTableHelp(QString(), QStringLiteral("T3")), QStringLiteral("hcm-t3"));
  EXPECT_FALSE(shop->requestTableHelp(QStringLiteral("shop-hcm"), QStringLiteral("T99")));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].topic, QStringLiteral("table_shop_shop-hcm"));
  // Compares the whole object, so an additional field in the message would fail the test just as a
  // missing one would.
  EXPECT_EQ(published[0].message["data"],
            (Json{{"shopId", "shop-hcm"}, {"tableId", "hcm-t3"}, {"tableName", "T3"}}));
  // Reads the flag from the server each time, so it shows stored state and not the answer of the
  // previous call. at(0) throws on an empty list, where indexing a const value past its end would
  // be undefined.
  auto helpOfT3 = [&] {
    const Json tables =
        json(send("GET", "/api/v1/kiosk/management/tables?filter=T3", {}, token))["data"]["tables"];
    return tables.at(0)["isHelp"].get<bool>();
  };
  EXPECT_TRUE(helpOfT3());
  EXPECT_EQ(send("PUT", "/api/v1/kiosk/management/tables/solve/hcm-t3", {}, token).status, 200);
  EXPECT_FALSE(helpOfT3());
  // The session is at shop-hcm, so a table id of the other shop is answered as not found.
  EXPECT_EQ(send("PUT", "/api/v1/kiosk/management/tables/solve/sf-t3", {}, token).status, 404);
  EXPECT_EQ(send("PUT", "/api/v1/kiosk/management/clear/hcm-t3", {}, token).status, 200);
  EXPECT_EQ(send("PUT", "/api/v1/kiosk/management/tables/clear", {}, token).status, 200);
}

TEST_F(SampleShopTest, ShiftOpensOnceAndCloses) {
  const QByteArray token = signIn("0901000002", "222222");
  const char* summary = "/api/v1/kiosk/management/shift/summary";
  const char* checkIn = "/api/v1/kiosk/management/shift/check-in";
  // No open shift is an ordinary answer with null data and not an error; the same is expected
  // again after check-out.
  EXPECT_EQ(json(send("GET", summary, {}, token))["data"], nullptr);

  struct Case {
    Json body;
    const char* error;
  };
  // A wrong type, a missing amount and a negative one are invalid_request; a number that is not a
  // whole count of cents is invalid_amount. 114.99999999999999 is what 1.15 * 100 yields in double
  // arithmetic, so a client that converts $1.15 without rounding is refused and not silently
  // rounded.
  const Case refused[] = {
      {Json{{"shopId", "shop-hcm"}, {"startingCash", "100000"}}, "invalid_request"},
      {Json{{"shopId", "shop-hcm"}}, "invalid_request"},
      {Json{{"shopId", "shop-hcm"}, {"startingCash", -1.0}}, "invalid_request"},
      {Json{{"shopId", "shop-hcm"}, {"startingCash", 114.99999999999999}}, "invalid_amount"},
      {Json{{"shopId", "shop-hcm"}, {"startingCash", 0.5}}, "invalid_amount"},
      {Json{{"shopId", "shop-sf"}, {"startingCash", 0.0}}, "shop_not_allowed"},
  };
  for (const Case& c : refused)
    EXPECT_EQ(error(send("POST", checkIn, c.body.dump(), token)).error, QString::fromUtf8(c.error))
        << c.body;

  // The amount is in cents, so the drawer starts with 100,000 dong. The refused attempts above
  // must not have opened a shift, or this check-in would fail as a second one.
  const auto opened = send(
      "POST", checkIn, Json{{"shopId", "shop-hcm"}, {"startingCash", 10000000.0}}.dump(), token);
  ASSERT_EQ(opened.status, 200);
  const Json shortShift = json(opened)["data"];
  EXPECT_EQ(shortShift["employeeId"], "user-cashier");
  EXPECT_EQ(shortShift["shopId"], "shop-hcm");
  EXPECT_EQ(shortShift["startingCash"], 10000000.0);
  // The time comes from the fixture's clock, written as UTC with milliseconds, and nowMs still
  // stands at kStart.
  EXPECT_EQ(shortShift["checkInTime"], "2026-01-01T00:00:00.000Z");

  const Json current = json(send("GET", summary, {}, token))["data"];
  EXPECT_EQ(current["id"], shortShift["id"]);
  EXPECT_EQ(current["employee"]["firstname"], "Minh");
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/management/shift/shop-hcm", {}, token))["data"]["id"],
            shortShift["id"]);
  EXPECT_EQ(send("GET", "/api/v1/kiosk/management/shift/shop-sf", {}, token).status, 403);
  // Every staff member of the shop works in its open shift.
  EXPECT_EQ(json(send("GET", "/api/v1/kiosk/employees/shift", {}, token))["data"].size(), 4u);
  // A null shopId stands for the session's shop and a whole 0 is a valid amount, so the request
  // passes the checks that refused the earlier ones. What stops it is the shift that is already
  // open.
  EXPECT_EQ(
      error(send("POST", checkIn, Json{{"shopId", nullptr}, {"startingCash", 0}}.dump(), token))
          .error,
      QStringLiteral("shift_already_opened"));

  // Check-out is reachable under v2 as well as v1 and both act on the same shift: closing it
  // through v2 makes the v1 call below answer shift_not_found.
  const auto closed = send("PUT", "/api/v2/kiosk/management/shift/check-out",
                           Json{{"shopId", "shop-hcm"}}.dump(), token);
  EXPECT_EQ(BaseResponse<bool>::fromJson(json(closed)).data, true);
  EXPECT_EQ(json(send("GET", summary, {}, token))["data"], nullptr);
  // The client's shift step knows this key: a closed shift sends the user to open one.
  EXPECT_EQ(error(send("PUT", "/api/v1/kiosk/management/shift/check-out",
                       Json{{"shopId", "shop-hcm"}}.dump(), token))
                .error,
            QStringLiteral("shift_not_found"));
}

// The sample customer is 0912345678; "hcm-d-tet" ended in 2025, "hcm-d-big" needs 200,000 dong.
TEST_F(SampleShopTest, DiscountsAndCouponsFollowTheCustomersPhone) {
  const QByteArray token = signIn();
  // Returns the ids in the order of the answer, so the comparisons below also check sorting. The
  // decoded answer is kept in a variable because the loop refers into it.
  const auto ids = [&](const char* target) {
    std::vector<std::string> out;
    const Json answer = json(send("GET", target, {}, token));
    for (const auto& d : answer["data"]) out.push_back(d["id"]);
    return out;
  };
  using Ids = std::vector<std::string>;
  const char* discounts = "/api/v1/kiosk/management/discounts?shopId=shop-hcm";
  // Without a phone the member discount is left out, while the ended hcm-d-tet is still listed:
  // ended discounts are turned down when an order is priced, not hidden here.
  EXPECT_EQ(ids(discounts), (Ids{"hcm-d-big", "hcm-d-tet"}));
  // %2B is an encoded plus sign; a bare + in a query may be read as a space. The number
  // +84912345678 must find the customer stored as 0912345678.
  EXPECT_EQ(ids("/api/v1/kiosk/management/discounts?shopId=shop-hcm&customerPhone=%2B84912345678"),
            (Ids{"hcm-d-member", "hcm-d-big", "hcm-d-tet"}));
  EXPECT_EQ(ids("/api/v1/kiosk/management/discounts?shopId=shop-hcm&filter=T%E1%BA%BFT"),
            Ids{"hcm-d-tet"});
  EXPECT_EQ(ids("/api/v1/kiosk/management/discounts?ids%5B%5D=hcm-d-big"), Ids{"hcm-d-big"});
  EXPECT_EQ(
      error(send("GET", "/api/v1/kiosk/management/discounts?shopId=shop-sf", {}, token)).error,
      QStringLiteral("shop_not_allowed"));
  // Every discount decodes through the client's record.
  const auto listed = BaseResponse<std::vector<zelmora::Discount>>::fromJson(
      json(send("GET", discounts, {}, token)));
  ASSERT_TRUE(listed.data);
  // 20,000,000 cents are the 200,000 dong that hcm-d-big asks for as a minimum.
  EXPECT_EQ(listed.data->at(0).discountActionSetting->minimumSpendRequired, 20000000.0);

  EXPECT_EQ(ids("/api/v1/kiosk/management/customer-coupons"), (Ids{"hcm-c-zel10", "hcm-c-slash"}));
  EXPECT_EQ(ids("/api/v1/kiosk/management/customer-coupons?customerPhone=0912345678"),
            (Ids{"hcm-c-zel10", "hcm-c-slash", "hcm-c-anh"}));
  const char* base = "/api/v1/kiosk/management/discount-coupon/";
  struct Lookup {
    std::string target;
    const char* id;  // none: refused with `refusal`
    const char* refusal = "coupon_not_found";
  };
  // The code is one path segment that is decoded after the path has been split: A%2FB%3F%25 stands
  // for A/B?% and must not be cut at the slash or the question mark. Codes are case sensitive, so
  // zel10 is unknown. ANH5 belongs to one customer, and without that phone it is answered like a
  // code that does not exist. An expired code has a key of its own.
  const Lookup lookups[] = {
      {"ZEL10", "hcm-c-zel10"},
      {"A%2FB%3F%25", "hcm-c-slash"},
      {"ANH5?customerPhone=0912345678", "hcm-c-anh"},
      {"ANH5", nullptr},
      {"ANH5?customerPhone=0901000009", nullptr},
      {"zel10", nullptr},
      {"NOPE", nullptr},
      {"TET20", nullptr, "coupon_expire"},
  };
  for (const Lookup& l : lookups) {
    const auto response = send("GET", (base + l.target).c_str(), {}, token);
    if (l.id) {
      EXPECT_EQ(json(response)["data"]["id"], l.id) << l.target;
    } else {
      EXPECT_EQ(response.status, 400) << l.target;
      EXPECT_EQ(error(response).error, QString::fromLatin1(l.refusal)) << l.target;
    }
  }
}

TEST_F(SampleShopTest, TheOrderIsPricedWithTheShopsOwnDiscountValues) {
  const QByteArray token = signIn();
  const char* apply = "/api/v1/kiosk/order/apply-discount";
  // The prices claimed here add up to 110,000 dong, well above the shop's own 79,000, so a result
  // computed from them would differ visibly from the expected one.
  const Json lines = Json::array({{{"productId", "hcm-p001"}, {"qty", 2}, {"price", 3500000.0}},
                                  {{"productId", "hcm-p002"}, {"qty", 1}, {"price", 4000000.0}}});
  const auto price = [&](Json body) {
    return json(send("POST", apply, body.dump(), token))["data"];
  };
  // The lines as the shop prices them: 79,000 dong including 8 % tax, 73,148.15 net of it. 10 %
  // of the net subtotal for the member (7,315 dong), the big-order discount refused, the ended
  // one refused. What the client sent as prices does not count.
  Json member = price({{"orderItems", lines},
                       {"discountIds", {"hcm-d-member", "hcm-d-big", "hcm-d-tet"}},
                       {"shopId", "shop-hcm"},
                       {"customerPhone", "0912345678"}});
  // The net subtotal is 7,900,000 / 1.08 = 7,314,814.81 cents. Ten percent of it is 731,481.48
  // cents, or 7,314.81 dong, which is rounded to whole dong: 7,315 dong are 731,500 cents.
  EXPECT_EQ(member["discountedAmount"], 731500.0);
  EXPECT_EQ(member["discountErrorIds"], Json::array({"hcm-d-big", "hcm-d-tet"}));
  // The same member discount without a phone. The order is still priced; the discount takes off
  // nothing and its id is reported back among the refused ones.
  Json stranger = price({{"orderItems", lines}, {"discountIds", {"hcm-d-member"}}});
  EXPECT_EQ(stranger["discountedAmount"], 0.0);
  EXPECT_EQ(stranger["discountErrorIds"], Json::array({"hcm-d-member"}));

  // A coupon counts with the shop's value, whatever the client claims for it.
  Json claimed = {{"id", "hcm-c-zel10"}, {"couponCode", "ZEL10"}, {"discountValue", 90}};
  EXPECT_EQ(price({{"orderItems", lines},
                   {"discountIds", Json::array()},
                   {"coupon", claimed}})["discountedAmount"],
            731500.0);
  // A manual discount: made, changed, priced, deleted; never below zero.
  const auto made = json(send("POST", "/api/v1/kiosk/management/discounts",
                              Json{{"name", "Manual_Discount_1"},
                                   {"shopId", "shop-hcm"},
                                   {"value", 20000000.0},
                                   {"reason", "regular"},
                                   {"discountAction", "fixed_amount"}}
                                  .dump(),
                              token));
  const auto manual = zelmora::Discount::fromJson(made["data"]);
  ASSERT_TRUE(manual.id);
  EXPECT_EQ(manual.discountType, zelmora::DiscountType::kiosk);
  const std::string id = manual.id->toStdString();
  // The manual discount of 200,000 dong exceeds the order, so it is capped at the net subtotal:
  // 7,900,000 less the 585,185.19 of tax contained in it leaves 7,314,814.81 cents. The cap is not
  // rounded to whole dong, hence the comparison with a tolerance.
  const double net = 7900000.0 - 7900000.0 * 8 / 108;
  EXPECT_NEAR(price({{"orderItems", lines}, {"discountIds", {id}}})["discountedAmount"], net, 1e-6);
  EXPECT_EQ(send("PUT", "/api/v1/kiosk/management/discounts",
                 Json{{"id", id}, {"value", 50}, {"discountAction", "fixed_percent"}}.dump(), token)
                .status,
            200);
  // Half of the net 7,314,814.81 is 3,657,407.41 cents, or 36,574.07 dong; rounded to whole dong
  // that is 3,657,400 cents. The change of the discount applies at once to the next pricing.
  EXPECT_EQ(price({{"orderItems", lines}, {"discountIds", {id}}})["discountedAmount"], 3657400.0);
  // A percentage above 100 is refused when the discount is changed, before an order can be priced
  // with it.
  EXPECT_EQ(error(send("PUT", "/api/v1/kiosk/management/discounts",
                       Json{{"id", id}, {"value", 150}, {"discountAction", "fixed_percent"}}.dump(),
                       token))
                .error,
            QStringLiteral("invalid_request"));
  EXPECT_EQ(send("DELETE", ("/api/v1/kiosk/management/discounts/" + id).c_str(), {}, token).status,
            200);
  // The second delete of the same id finds nothing, which shows that the first one really removed
  // the discount.
  EXPECT_EQ(send("DELETE", ("/api/v1/kiosk/management/discounts/" + id).c_str(), {}, token).status,
            404);
  EXPECT_EQ(error(send("POST", apply, Json{{"orderItems", "none"}}.dump(), token)).error,
            QStringLiteral("invalid_request"));

  // The line price edit: the new price of the item (size L of p001 costs 29,000 dong).
  const auto edit = [&](Json discount) {
    return send(
        "POST", "/api/v1/kiosk/management/discount-item",
        Json{{"productId", "hcm-p001"}, {"shopId", "shop-hcm"}, {"discount", discount}}.dump(),
        token);
  };
  const auto edited = json(edit({{"value", 500000.0}, {"discountAction", "fixed_amount"}}))["data"];
  EXPECT_TRUE(edited["discountId"].is_string());
  // Fetches the list price from the catalogue so that the expected values follow the sample data.
  // The lambda returns a copy of the product, which outlives the catalogue it was found in.
  const auto base = zelmora::decodeJson<zelmora::Product>([&] {
    const Json catalogue = json(send("GET", "/api/v1/kiosk/catalog/products", {}, token));
    for (const auto& p : catalogue["data"])
      if (p["id"] == "hcm-p001") return p;
    return Json();
  }());
  EXPECT_EQ(edited["price"], base.price - 500000.0);
  // One cent more than the price would make the line negative, so it is refused and not cut down
  // to the price.
  EXPECT_EQ(edit({{"value", base.price + 1}, {"discountAction", "fixed_amount"}}).status, 400);
}

// A line discount is taken off the price the line had: the sale price the client names, else the
// list price; never off the list price of a size on sale, which would raise the line.
TEST_F(SampleShopTest, ALineDiscountIsTakenOffTheSizesPriceInForce) {
  const QByteArray sf = signIn("0901000002", "222222", "shop-sf");
  struct Case {
    const char* size;
    const char* applied;  // the sale the line had, named by the client
    double value;         // the amount off, cents
    double price;         // the line's new unit price
  };
  // Black coffee: S $1.00; L $1.40 on sale at $1.16.
  const Case cases[] = {
      {"sf-p001-S", nullptr, 10, 90},
      {"sf-p001-L", "sf-disc-black-l", 12, 104},
      {"sf-p001-L", "sf-disc-black-l", 116, 0},
      {"sf-p001-L", "sf-other", 14, 126},  // an unknown sale gives the list price
  };
  for (const Case& c : cases) {
    const auto answer =
        send("POST", "/api/v1/kiosk/management/discount-item",
             Json{{"productId", "sf-p001"},
                  {"productSizeId", c.size},
                  {"applyDiscountedId", c.applied ? Json(c.applied) : Json()},
                  {"shopId", "shop-sf"},
                  {"discount", {{"value", c.value}, {"discountAction", "fixed_amount"}}}}
                 .dump(),
             sf);
    ASSERT_EQ(answer.status, 200) << c.size << ' ' << answer.body.toStdString();
    EXPECT_EQ(json(answer)["data"]["price"], c.price) << c.size << ' ' << c.value;
  }
  // More than the sale price is refused.
  EXPECT_EQ(send("POST", "/api/v1/kiosk/management/discount-item",
                 Json{{"productId", "sf-p001"},
                      {"productSizeId", "sf-p001-L"},
                      {"applyDiscountedId", "sf-disc-black-l"},
                      {"shopId", "shop-sf"},
                      {"discount", {{"value", 117}, {"discountAction", "fixed_amount"}}}}
                     .dump(),
                 sf)
                .status,
            400);
}

TEST_F(SampleShopTest, ControlCommandsNeedTheRunKey) {
  // Builds the request by hand, as the fixture's controlCommand() sends the right key each time.
  // An empty key leaves the header out altogether, which is a different case from a wrong key.
  auto control = [&](const QByteArray& key, const Json& body) {
    HttpRequest request;
    request.method = "POST";
    request.path = sample_backend::kControlPath;
    if (!key.isEmpty()) request.headers.emplace_back(sample_backend::kControlKeyHeader, key);
    request.body = QByteArray::fromStdString(body.dump());
    return sample_backend::handleControl(*shop, request, "run-key");
  };
  const Json help = {{"command", "table-help"}, {"target", "T3"}};
  // Both refusals come before the command is run: the same command succeeds three lines later, and
  // nothing may have been published until then.
  EXPECT_EQ(control({}, help).status, 403);
  EXPECT_EQ(control("other-key", help).status, 403);
  EXPECT_TRUE(published.empty());
  EXPECT_EQ(control("run-key", help).status, 200);
  // With the right key the faults are told apart: 404 for a table that does not exist, 400 for a
  // command the backend does not know.
  EXPECT_EQ(control("run-key", {{"command", "table-help"}, {"target", "T77"}}).status, 404);
  EXPECT_EQ(control("run-key", {{"command", "dance"}, {"target", "T3"}}).status, 400);
  // The product is named by its display name and not its id. The price is in cents, so 3,300,000
  // stands for 33,000 dong.
  EXPECT_EQ(control("run-key", {{"command", "catalog-change"},
                                {"target", "Bạc xỉu"},
                                {"shopId", "shop-hcm"},
                                {"price", 3300000}})
                .status,
            200);
  // One message from the accepted table-help and one from the catalogue change; the refused
  // commands in between add none, so the change is at index 1.
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1].topic, QStringLiteral("product_shop_shop-hcm"));
  // The command sent an integer and the message is compared with a floating point value. Json
  // numbers compare by value across these types, so the check does not depend on which of them the
  // shop writes.
  EXPECT_EQ(published[1].message["result"]["data"]["products"][0]["price"], 3300000.0);
}

}  // namespace
}  // namespace zelmora_test
