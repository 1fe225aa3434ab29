// The sample shop's customers on the customer service's host and on the main host: the list
// with its search, creation and update with their refusals, the two summaries, the figures by
// phone and the gift-card catalogue.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <set>

#include "app/data/models/customer.h"
#include "app/data/models/gift_card.h"
#include "tests/sample_backend/sample_shop_fixture.h"
#include "tests/support/test_paths.h"

namespace zelmora_test {
namespace {

using zelmora::BaseResponse;
using zelmora::PaginationResponse;

// Helpers that send one request, expect status 200 and hand back the unwrapped data: crmGet asks
// the customer service's host, posGet the main host. Tests of refusals call send or sendCrm
// directly, because they need the status and the error key.
class SampleCustomersTest : public SampleShopTest {
 protected:
  Json data(const HttpResponse& response) {
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    const Json body = json(response);
    // A body without data gives a null value, which the lookups below use to recognise a customer
    // that was not found.
    return body.value("data", Json());
  }
  Json crmGet(const std::string& target, const QByteArray& token) {
    return data(sendCrm("GET", target.c_str(), {}, token));
  }
  Json posGet(const std::string& target, const QByteArray& token) {
    return data(send("GET", target.c_str(), {}, token));
  }
  // A set, so the comparison does not depend on the order of the rows.
  static std::set<std::string> phonesOf(const Json& page) {
    std::set<std::string> phones;
    for (const Json& c : page["data"]) phones.insert(c.value("phoneNumber", std::string()));
    return phones;
  }
  // Wraps the phones in the one filter form the endpoint accepts: field phone, operator in, and a
  // list of values.
  Json metrics(const QByteArray& token, Json values) {
    const Json body = {
        {"filters",
         Json::array({{{"field", "phone"}, {"operator", "in"}, {"values", std::move(values)}}})}};
    return data(send("POST", "/api/v1/kiosk/customers/query-metrics", body.dump(), token));
  }
};

TEST_F(SampleCustomersTest, ListPagesSearchesAndNarrowsOnBothHosts) {
  const QByteArray token = signIn();
  struct Case {
    const char* query;
    size_t onPage;
    std::int64_t total;
  };
  // 28 customers in pages of 20 give 20, 8 and then an empty page, while the total stays at 28. An
  // empty filter narrows nothing.
  const Case cases[] = {
      {"pageIndex=1&pageSize=20", 20, 28},
      {"pageIndex=2&pageSize=20", 8, 28},
      {"pageIndex=3&pageSize=20", 0, 28},
      {"pageIndex=1&pageSize=20&filter=", 20, 28},
      {"pageIndex=1&pageSize=20&filter=nguyen", 3, 3},
      {"pageIndex=1&pageSize=20&filter=912345678", 2, 2},
      {"pageIndex=1&pageSize=20&tierId=t-vip", 4, 4},
  };
  for (const Case& c : cases) {
    const std::string target = std::string("/api/v1/kiosk/customers?") + c.query;
    for (const Json& page : {crmGet(target, token), posGet(target, token)}) {
      // Every record read through the client's codec.
      const auto decoded =
          BaseResponse<PaginationResponse<zelmora::Customer>>::fromJson(Json{{"data", page}});
      ASSERT_TRUE(decoded.data) << c.query;
      EXPECT_EQ(decoded.data->data.value_or(std::vector<zelmora::Customer>{}).size(), c.onPage)
          << c.query;
      EXPECT_EQ(decoded.data->total, c.total) << c.query;
    }
  }
  const Json nguyen = crmGet("/api/v1/kiosk/customers?filter=NGUYEN", token);
  bool lan = false;
  for (const Json& c : nguyen["data"]) lan = lan || c["code"] == "KH0001";
  EXPECT_TRUE(lan) << "accents and case do not matter";
  // The digits without a leading zero or country code are found in both ways of writing, so two
  // separate records match.
  EXPECT_EQ(phonesOf(crmGet("/api/v1/kiosk/customers?filter=912345678", token)),
            (std::set<std::string>{"0912345678", "+84912345678"}));
  // Named: a range over a member of a temporary outlives the temporary.
  const Json vip = crmGet("/api/v1/kiosk/customers?tierId=t-vip", token);
  for (const Json& c : vip["data"]) EXPECT_EQ(c["tierName"], "VIP");

  // With sort given and no order, the newest come first. A page of 28 holds every customer, so the
  // neighbour checks cover the whole list.
  const Json newest = crmGet("/api/v1/kiosk/customers?pageSize=28&sort=createdAt", token);
  for (size_t i = 1; i < newest["data"].size(); ++i)
    EXPECT_GE(newest["data"][i - 1]["createdAt"].get<std::string>(),
              newest["data"][i]["createdAt"].get<std::string>());
  // Pages count from 1, so 0 is refused, as is an unknown sort direction.
  EXPECT_EQ(sendCrm("GET", "/api/v1/kiosk/customers?pageIndex=0", {}, token).status, 400);
  EXPECT_EQ(sendCrm("GET", "/api/v1/kiosk/customers?order=UP", {}, token).status, 400);
}

TEST_F(SampleCustomersTest, LookupsOnEachHost) {
  const QByteArray token = signIn();
  EXPECT_EQ(crmGet("/api/v1/kiosk/customers/hcm-cus-1", token)["code"], "KH0001");
  EXPECT_EQ(crmGet("/api/v1/kiosk/customers/code/KH0002", token)["id"], "hcm-cus-2");
  // A miss still answers 200, with null data. Only refusals such as a foreign shop or an unknown
  // path use an error status.
  EXPECT_TRUE(crmGet("/api/v1/kiosk/customers/code/NOPE", token).is_null());
  EXPECT_TRUE(crmGet("/api/v1/kiosk/customers/nope", token).is_null());
  // The main host finds one by id or by code.
  EXPECT_EQ(posGet("/api/v1/kiosk/customers/hcm-cus-2", token)["code"], "KH0002");
  EXPECT_EQ(posGet("/api/v1/kiosk/customers/KH0001", token)["id"], "hcm-cus-1");
  // Another shop's customer is not found.
  EXPECT_TRUE(posGet("/api/v1/kiosk/customers/CUS001", token).is_null());
  // The same tokens and refusals as the main host.
  EXPECT_EQ(sendCrm("GET", "/api/v1/kiosk/customers").status, 401);
  EXPECT_EQ(sendCrm("GET", "/api/v1/kiosk/customers?shopId=shop-sf", {}, token).status, 403);
  EXPECT_EQ(sendCrm("GET", "/api/v1/kiosk/nothing", {}, token).status, 404);
  EXPECT_EQ(sendCrm("DELETE", "/api/v1/kiosk/customers", {}, token).status, 405);
  // The customer service serves nothing else of the main host.
  EXPECT_EQ(sendCrm("POST", "/api/v1/auth/kiosk/login", "{}").status, 404);
}

TEST_F(SampleCustomersTest, CreateGivesIdAndCodeAndRefusesClashes) {
  const QByteArray token = signIn();
  const auto create = [&](Json body) {
    return sendCrm("POST", "/api/v1/kiosk/customers", body.dump(), token);
  };
  const auto created = create({{"firstName", "Hạnh"},
                               {"lastName", "Lê"},
                               {"phoneNumber", "0977000111"},
                               {"email", "hanh.le@example.com"},
                               {"shopId", "shop-hcm"}});
  const auto customer = BaseResponse<zelmora::Customer>::fromJson(json(created)).data;
  ASSERT_TRUE(customer && customer->id && customer->code) << created.body.toStdString();
  EXPECT_EQ(crmGet("/api/v1/kiosk/customers?filter=0977000111", token)["total"], 1);
  // One more than the 28 the shop starts with.
  EXPECT_EQ(crmGet("/api/v1/kiosk/customers", token)["total"], 29);

  struct Refusal {
    Json body;
    int status;
    const char* key;
  };
  // These rely on the customer created above, whose number the first entry repeats with a country
  // code. The other entries use either a stored number or a fresh one, so each meets only the
  // refusal it names. The email clash is written in capitals to show that case is ignored.
  const Refusal refusals[] = {
      // The same number written otherwise.
      {{{"phoneNumber", "+84977000111"}, {"shopId", "shop-hcm"}}, 400, "duplicate_phone_number"},
      {{{"phoneNumber", "0912345678"}, {"shopId", "shop-hcm"}}, 400, "duplicate_phone_number"},
      {{{"phoneNumber", "0977000222"}, {"email", "LAN.NGUYEN@example.com"}, {"shopId", "shop-hcm"}},
       400,
       "duplicate_email"},
      {{{"firstName", "No phone"}, {"shopId", "shop-hcm"}}, 400, "invalid_request"},
      {{{"phoneNumber", "0977000333"}}, 400, "invalid_request"},
      {{{"phoneNumber", "0977000444"}, {"shopId", "shop-hcm"}, {"gender", "female"}},
       400,
       "invalid_request"},
      {{{"phoneNumber", "0977000555"}, {"shopId", "shop-sf"}}, 403, "shop_not_allowed"},
  };
  for (const Refusal& r : refusals) {
    const auto answer = create(r.body);
    EXPECT_EQ(answer.status, r.status) << r.body.dump();
    EXPECT_EQ(error(answer).error, QString::fromUtf8(r.key)) << r.body.dump();
  }
  // A wrong shape names its field.
  EXPECT_EQ(json(create({{"phoneNumber", 5}, {"shopId", "shop-hcm"}}))["response"]["field"],
            "phoneNumber");
  EXPECT_EQ(crmGet("/api/v1/kiosk/customers", token)["total"], 29) << "refused ones not stored";
  // The main host creates none.
  EXPECT_EQ(send("POST", "/api/v1/kiosk/customers",
                 Json{{"phoneNumber", "0977000666"}, {"shopId", "shop-hcm"}}.dump(), token)
                .status,
            405);
}

TEST_F(SampleCustomersTest, UpdateKeepsThePhoneAndRefusesClashes) {
  const QByteArray token = signIn();
  const auto update = [&](Json body, bool crm) {
    return crm ? sendCrm("PUT", "/api/v1/kiosk/customers", body.dump(), token)
               : send("PUT", "/api/v1/kiosk/customers", body.dump(), token);
  };
  // Each pass writes a different first name, so the second read can't succeed on what the first
  // pass stored. Both passes read back through the customer service, which shows that the two
  // hosts share one set of customers.
  for (const bool crm : {true, false}) {
    const auto changed =
        update({{"id", "hcm-cus-1"},
                {"firstName", crm ? "Lan Anh" : "Lan"},
                {"phoneNumber", "0901234567"},  // the stored one, written otherwise
                {"note", "Thích trà"}},
               crm);
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    EXPECT_EQ(crmGet("/api/v1/kiosk/customers/hcm-cus-1", token)["firstName"],
              crm ? "Lan Anh" : "Lan");
    // Differs from the stored phone in the last digit. A phone may be sent along, but only if it
    // is the same number.
    EXPECT_EQ(error(update({{"id", "hcm-cus-1"}, {"phoneNumber", "0901234568"}}, crm)).error,
              QStringLiteral("not_allowed_change_phone_number"));
    EXPECT_EQ(error(update({{"id", "hcm-cus-1"}, {"email", "bao.tran@example.com"}}, crm)).error,
              QStringLiteral("duplicate_email"));
    EXPECT_EQ(update({{"id", "nobody"}, {"note", "x"}}, crm).status, 404);
    // Without an id there is nothing to look up, so the request itself is invalid, unlike the
    // unknown id above, which gives 404.
    EXPECT_EQ(error(update({{"note", "x"}}, crm)).error, QStringLiteral("invalid_request"));
  }
  // The local form sent in both passes was accepted as the same number and did not replace the
  // stored form.
  EXPECT_EQ(crmGet("/api/v1/kiosk/customers/hcm-cus-1", token)["phoneNumber"], "+84901234567");
}

TEST_F(SampleCustomersTest, TheSummaryPathAnswersTotalsOnOneHostAndFiguresOnTheOther) {
  const QByteArray token = signIn("0901000001", "111111", "shop-sf");
  const Json totals = crmGet("/api/v1/kiosk/customers/summary", token);
  EXPECT_EQ(
      totals,
      (Json{{"totalCustomers", 28}, {"vipCount", 5}, {"todayCount", 1}, {"birthdayCount", 1}}));
  const Json figures = posGet("/api/v1/kiosk/customers/summary?phone=0912345678", token);
  // A lower bound, so further orders by this customer do not break the test.
  EXPECT_GE(figures["orderCount"].get<int>(), 7);
  EXPECT_LE(figures["lowestOrder"].get<double>(), figures["highestOrder"].get<double>());
  EXPECT_TRUE(figures["frequency"].is_number());
  EXPECT_FALSE(figures.contains("totalCustomers"));
  // On the main host the path needs a phone. The customer service answers the same path without
  // one.
  EXPECT_EQ(send("GET", "/api/v1/kiosk/customers/summary", {}, token).status, 400);
  // The dong shop's average is whole dong.
  const QByteArray hcm = signIn();
  const Json dong = posGet("/api/v1/kiosk/customers/summary?phone=0912345678", hcm);
  // Amounts are held in hundredths, so whole dong are multiples of 100: 12500 passes, 12550 would
  // not. The average is the one that needs rounding, since a division seldom comes out whole.
  EXPECT_EQ(dong["averageOrderValue"].get<std::int64_t>() % 100, 0);
  EXPECT_EQ(dong["lifetimeSpend"].get<std::int64_t>() % 100, 0);
}

TEST_F(SampleCustomersTest, MetricsByPhoneMatchStoredPhonesExactly) {
  const QByteArray token = signIn("0901000001", "111111", "shop-sf");
  // Four values, one unknown and one given twice, give two rows in the order asked: duplicates are
  // merged and unknown phones left out.
  const Json found = metrics(token, {"0912345678", "+10000000000", "+14155550123", "0912345678"});
  ASSERT_EQ(found.size(), 2u) << found.dump();
  EXPECT_EQ(found[0]["phone"], "0912345678");
  EXPECT_GT(found[0]["revenue"].get<double>(), 0);
  EXPECT_EQ(found[0]["tierName"], "VIP");
  EXPECT_EQ(found[1]["phone"], "+14155550123");
  // Here the text must equal the stored phone. The list's search is looser and finds a number by
  // its digits.
  EXPECT_TRUE(metrics(token, {"+84912345678"}).empty()) << "written otherwise: no match";

  Json many = Json::array();
  // Counting from 1000 to 1100 keeps the suffix at four digits, so all 101 phones are distinct and
  // the refusal can't come from duplicates.
  for (int i = 0; i < 101; ++i) many.push_back("+1415555" + std::to_string(1000 + i));
  const Json tooMany = {
      {"filters", Json::array({{{"field", "phone"}, {"operator", "in"}, {"values", many}}})}};
  // In turn: too many values, filters that are not a list, a field other than phone, and a value
  // that is not text.
  const Json wrongShapes[] = {
      tooMany,
      {{"filters", "phone"}},
      {{"filters", Json::array({{{"field", "email"}, {"operator", "in"}, {"values", {"x"}}}})}},
      {{"filters", Json::array({{{"field", "phone"}, {"operator", "in"}, {"values", {1}}}})}}};
  for (const Json& body : wrongShapes) {
    const auto answer = send("POST", "/api/v1/kiosk/customers/query-metrics", body.dump(), token);
    // The message is cut to 80 characters, as the first body holds 101 phones.
    EXPECT_EQ(answer.status, 400) << body.dump().substr(0, 80);
    EXPECT_EQ(error(answer).error, QStringLiteral("invalid_request"));
  }
}

// Adds up the customer's orders and compares the sums with the summary and the favourite products,
// so the three endpoints must agree on the same history.
TEST_F(SampleCustomersTest, OrdersAndFavouritesAgreeWithTheHistory) {
  const QByteArray token = signIn("0901000001", "111111", "shop-sf");
  const std::string phone = "phone=0912345678";
  // A page of 50 is meant to hold the whole history, because the sums below are compared with
  // figures over all orders.
  const Json orders =
      posGet("/api/v1/kiosk/customers/orders?" + phone + "&pageIndex=1&pageSize=50", token);
  ASSERT_GE(orders.size(), 7u);
  std::int64_t units = 0;
  double spent = 0;
  for (size_t i = 0; i < orders.size(); ++i) {
    units += orders[i]["itemCount"].get<std::int64_t>();
    spent += orders[i]["total"].get<double>();
    EXPECT_TRUE(orders[i]["orderNo"].is_number_integer());
    if (i > 0)
      EXPECT_GE(orders[i - 1]["createdAt"].get<std::string>(),
                orders[i]["createdAt"].get<std::string>());
  }
  // Paged as asked.
  EXPECT_EQ(posGet("/api/v1/kiosk/customers/orders?" + phone + "&pageIndex=2&pageSize=3", token),
            Json(orders.begin() + 3, orders.begin() + 6));
  const Json figures = posGet("/api/v1/kiosk/customers/summary?" + phone, token);
  EXPECT_EQ(figures["orderCount"].get<size_t>(), orders.size());
  EXPECT_DOUBLE_EQ(figures["lifetimeSpend"].get<double>(), spent);

  const Json favourites = posGet(
      "/api/v1/kiosk/customers/favorite-products?" + phone + "&pageIndex=1&pageSize=50", token);
  std::int64_t bought = 0;
  double favouriteSpend = 0;
  std::set<std::string> aliases;
  for (const Json& f : favourites) {
    bought += f["purchaseCount"].get<std::int64_t>();
    // A row may carry its spend under any of three keys. The first one that is set counts and the
    // loop stops, so a row with several keys is not added twice.
    for (const char* key : {"totalSpend", "totalAmount", "total"})
      if (f.contains(key) && !f[key].is_null()) {
        favouriteSpend += f[key].get<double>();
        aliases.insert(key);
        break;
      }
  }
  // Every unit in the orders must appear as a purchase of some product, and the spend must match
  // as well.
  EXPECT_EQ(bought, units);
  EXPECT_DOUBLE_EQ(favouriteSpend, spent);
  // All three keys have to occur in the sample data, so a reader that knows only one of them would
  // be noticed.
  EXPECT_EQ(aliases, (std::set<std::string>{"totalSpend", "totalAmount", "total"}));
  EXPECT_TRUE(
      posGet("/api/v1/kiosk/customers/orders?phone=+10000000000&pageIndex=1&pageSize=6", token)
          .empty());
}

TEST_F(SampleCustomersTest, GiftCardCataloguePagesFiltersAndOrders) {
  const QByteArray token = signIn("0901000001", "111111", "shop-sf");
  // Decodes each page through the client's codec, so the price and balance checks see what the
  // client would.
  const auto page = [&](const std::string& query) {
    const auto answer = BaseResponse<PaginationResponse<zelmora::GiftCard>>::fromJson(
        Json{{"data", posGet("/api/v1/kiosk/gift-card?" + query, token)}});
    return *answer.data;
  };
  EXPECT_EQ(page("pageIndex=1&pageSize=20").data->size(), 20u);
  EXPECT_EQ(page("pageIndex=2&pageSize=20").data->size(), 3u);
  EXPECT_EQ(page("pageIndex=1&pageSize=20").total, 23);
  // The query is percent-encoded: %20 is a space and %24 a dollar sign, so the filter reads "gift
  // card $50".
  const auto fifty = *page("pageIndex=1&pageSize=20&filter=gift%20card%20%2450").data;
  ASSERT_EQ(fifty.size(), 1u);
  EXPECT_EQ(fifty[0].price, 5000);
  EXPECT_EQ(fifty[0].balance, 5000);
  const auto hundred = *page("filter=%24100").data;
  ASSERT_EQ(hundred.size(), 1u);
  // Price and balance are separate figures: this card holds 10000 and sells for 8000, while the
  // one above has 5000 for both.
  EXPECT_EQ(hundred[0].price, 8000);
  EXPECT_EQ(hundred[0].balance, 10000);
  // A page of 30 holds all 23 cards. Names are compared in upper case, so the check does not
  // depend on letter case.
  const auto descending = *page("pageSize=30&order=DESC").data;
  for (size_t i = 1; i < descending.size(); ++i)
    EXPECT_GE(descending[i - 1].name->toUpper(), descending[i].name->toUpper());
  const QByteArray hcm = signIn();
  const Json dong = posGet("/api/v1/kiosk/gift-card?pageSize=30", hcm);
  EXPECT_EQ(dong["total"], 22);
  for (const Json& card : dong["data"])
    EXPECT_EQ(card["price"].get<std::int64_t>() % 100, 0) << card["name"];
}

TEST_F(SampleCustomersTest, AttributeDefinitionsAndPresets) {
  const QByteArray token = signIn();
  const auto all = BaseResponse<std::vector<zelmora::CustomerAttributeDefinition>>::fromJson(
      json(sendCrm("GET", "/api/v1/kiosk/customer-attributes", {}, token)));
  const auto enabled = BaseResponse<std::vector<zelmora::CustomerAttributeDefinition>>::fromJson(
      json(sendCrm("GET", "/api/v1/kiosk/customer-attributes?isEnabledOnly=true", {}, token)));
  ASSERT_TRUE(all.data && enabled.data);
  // Exactly one definition is disabled. If the flag were ignored, both lists would have the same
  // size.
  EXPECT_EQ(enabled.data->size() + 1, all.data->size());
  for (const auto& d : *enabled.data) EXPECT_NE(d.isEnabled, false) << d.code.toStdString();
  const auto presets = BaseResponse<std::vector<zelmora::DynamicSourcePreset>>::fromJson(
      json(sendCrm("GET", "/api/v1/kiosk/customer-attributes/dynamic-sources/presets", {}, token)));
  ASSERT_TRUE(presets.data);
  EXPECT_FALSE(presets.data->empty());
}

// The client's codecs read every sample record at start: a customer it cannot decode stops
// the shop.
TEST(SampleCustomersData, ABrokenCustomersFileStopsTheShop) {
  // Works on a full copy of the data folder, so the customers file is the only thing that differs
  // from data that loads.
  QTemporaryDir dir;
  const QDir source(zelmora_test::sourcePath(u"sample_backend/data"));
  for (const QString& name : source.entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(dir.path()).filePath(name)));
  QFile file(QDir(dir.path()).filePath(QStringLiteral("customers.json")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  file.close();
  // Replacing text that is not there changes nothing, and the load would then succeed for the
  // wrong reason. This stops the test first.
  ASSERT_TRUE(text.contains("\"phoneNumber\": \"0912345678\""));
  text.replace("\"phoneNumber\": \"0912345678\"", "\"phoneNumber\": 912345678");
  // QFile::copy carries the permissions over, so a read-only source gives a read-only copy.
  // Removing it and writing a new file avoids that.
  ASSERT_TRUE(QFile::remove(file.fileName()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  try {
    (void)sample_backend::SampleData::load(dir.path());
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    // The error must name both the file and the field, so whoever edits the data can find the
    // broken record.
    EXPECT_NE(std::string(e.what()).find("customers.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("phoneNumber"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zelmora_test
