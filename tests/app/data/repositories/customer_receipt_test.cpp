// The customer bill bound on the device: the amounts with and without tax-included prices, the
// lines, the shop, Wi-Fi, cashier and device fallbacks, the failure results, and the sample
// café's templates of both shops. A fake order repository, a fixed clock and a fixed zone.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <fstream>

#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/repositories/receipt_repository_impl.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "receipt_test_support.h"
#include "repository_fixture.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_paths.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The one text callers get for any failed bill; the cause of a binding error goes to the log
// instead.
constexpr const char* kCustomerTemplateFailure = "Failed to retrieve customer receipt template";

// A paid café order: two drinks, a cake and a line voided earlier. Cents.
const char* const kCafeOrder = R"({
  "id": "o-7", "incrementId": 1042, "toGo": false, "tableName": "T5", "pax": 2,
  "createdAt": "2026-03-05T02:15:00Z", "updatedAt": "2026-03-05T02:20:00Z",
  "subTotal": 15000, "taxAmount": 0, "grandTotal": 15000, "totalProceed": 20000,
  "totalChange": 5000, "paymentMethod": "cash", "status": "completed",
  "orderItems": [
    {"id": "l1", "productName": "Latte", "productSizeName": "L", "qty": 2, "price": 4500,
     "note": "No ice", "optionTypes": [{"name": "Sugar", "options": ["Less"]}],
     "linkedProductGroups": [{"name": "Toppings", "type": "addons",
       "linkedProducts": [{"name": "Pearl", "qty": 1, "price": 500}]}]},
    {"id": "l2", "productName": "Cheesecake", "qty": 1, "price": 5000},
    {"id": "l3", "productName": "Soup", "qty": 1, "price": 3000,
     "deletedAt": "2026-03-05T02:18:00Z"}
  ],
  "orderTransactions": [{"id": "t1", "status": "succeeded", "amount": 15000,
                         "paymentMethod": "cash"}]})";

// Parses either the full café order or a fragment. The amount tests pass fragments with a few
// keys, so whatever a fragment leaves out is absent from the bill's input too.
OrderPrint cafeOrder(const char* json = kCafeOrder) {
  return OrderPrint::fromJson(Json::parse(json));
}

// Binds a bill through the real repository with fake orders and a template the test chooses. Tests
// change the fields between calls, and each call builds a new repository, so the changes take
// effect at once.
class CustomerReceiptTest : public ReceiptFakesFixture {
 protected:
  CustomerReceiptTest() {
    orders->print = cafeOrder();
    templateRecord = probe("<p>{Title}</p>");
  }

  std::shared_ptr<ReceiptRepositoryImpl> repository() {
    ReceiptRepositoryOptions options = fakeOptions();
    // Captures the fixture and reads shopInfo when the repository asks for it, not when the
    // options are made.
    options.cachedShopInfo = [this] { return ready(shopInfo); };
    return repositoryWith(std::move(options));
  }
  BaseResponse<CustomerReceiptImageRes> receipt(const QString& device = u"Front"_s,
                                                const QString& cashier = u"Mai"_s) {
    return runTask(repository()->getCustomerReceipt(u"o-7"_s, device, cashier));
  }
  // The probe's paragraph of the bound HTML, without the binder's style block and footer.
  std::string bound(const QString& device = u"Front"_s, const QString& cashier = u"Mai"_s) {
    const auto answer = receipt(device, cashier);
    EXPECT_TRUE(answer.isSuccess);
    const std::string html =
        answer.data && answer.data->html ? answer.data->html->toStdString() : std::string();
    const std::size_t start = html.find("<p>");
    const std::size_t end = html.find("</p>", start);
    if (start == std::string::npos || end == std::string::npos) return html;
    // The 4 is the length of "</p>", so the closing tag is part of the result.
    return html.substr(start, end + 4 - start);
  }
  // The smallest template record the binder takes: the content, and the settings nested under the
  // metadata.
  static Json probe(const char* content, Json settings = Json::object()) {
    return Json{{"content", content}, {"metaData", {{"settings", std::move(settings)}}}};
  }
  void saveShop(const char* json) { runTask(data->saveShop(Shop::fromJson(Json::parse(json)))); }

  // In this notation the sign is reversed: "ICT-7" is seven hours ahead of UTC. An order made at
  // 02:15 UTC therefore prints 09:15 on any machine.
  ScopedTimeZone zone{"ICT-7"};
  // 2026-03-05 03:00 UTC, after the order's times.
  ScopedFixedClock clock{1772679600LL * 1000 * 1000};
  // Empty means that the cached information offers nothing, so the other sources are used.
  Json shopInfo = Json::object();
};

// Each case binds one order with the tax preference switched as it says, and compares all eight
// amounts at once.
TEST_F(CustomerReceiptTest, AmountsWithAndWithoutTaxIncludedPrices) {
  struct Case {
    const char* name;
    bool included;
    const char* order;
    const char* expected;  // Subtotal|Discount|After_Discount|Taxable_Amount|Tax|Total|Tip|
                           // Total_With_Tip
  };
  // First case: 1000 plus 100 tax gives the subtotal 11.00, less 0.50 is 10.50, less the tax is
  // the taxable 9.50. Second case: 9.50 after the discount plus the fee of 0.20 is 9.70. In the
  // third the total of 12.00 exceeds 11.00, so the discount stays at zero instead of turning
  // negative.
  const Case cases[] = {
      {"tax included: recomputed on cents", true,
       R"({"subTotal": 1000, "taxAmount": 100, "discountAmount": 50, "grandTotal": 1050})",
       "$11.00|$0.50|$10.50|$9.50|$1.00|$10.50|$0.00|$10.50"},
      {"without tax: a fee counts into the taxable amount", false,
       R"({"subTotal": 1000, "discountAmount": 50, "extraFee": 20, "grandTotal": 970})",
       "$10.00|$0.50|$9.50|$9.70|$0.00|$9.70|$0.00|$9.70"},
      {"tax included, a total above subtotal, tax and fees: no discount", true,
       R"({"subTotal": 1000, "taxAmount": 100, "grandTotal": 1200})",
       "$11.00|$0.00|$11.00|$10.00|$1.00|$12.00|$0.00|$12.00"},
      {"no subtotal: the order's own values", true, R"({"discountAmount": 100, "grandTotal": 800})",
       "$8.00|$1.00|$7.00|$7.00|$0.00|$8.00|$0.00|$8.00"},
      {"a tip: the grand total stays, the printed total carries it", false,
       R"({"subTotal": 1000, "grandTotal": 1000, "tipAmount": 150})",
       "$10.00|$0.00|$10.00|$10.00|$0.00|$10.00|$1.50|$11.50"},
  };
  templateRecord = probe(
      "<p>{Subtotal}|{Discount}|{After_Discount}|{Taxable_Amount}|{Tax}|{Total}|{Tip}|"
      "{Total_With_Tip}</p>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Saved before binding, because the bill reads the preference while its amounts are computed.
    data->preferences().savePriceIncludedTax(c.included);
    orders->print = cafeOrder(c.order);
    EXPECT_EQ(bound(), std::string("<p>") + c.expected + "</p>");
  }
}

// A server that keeps no money handed over: what was paid is what the screens charged, the tip
// in it, in the paid amount and in the payment row alike.
TEST_F(CustomerReceiptTest, WithoutTheMoneyHandedOverThePaidAmountCarriesTheTip) {
  // The order has neither proceeds nor transactions, so the payment row is made from the order's
  // payment method. All three places must then show 1000 + 150 = 1150 cents.
  templateRecord =
      probe("<p>{Paid_Amount}|<!--#each Payments-->{Total}<!--/each-->|{Total_With_Tip}</p>");
  orders->print = cafeOrder(
      R"({"subTotal": 1000, "grandTotal": 1000, "tipAmount": 150, "paymentMethod": "cash"})");
  EXPECT_EQ(bound(), "<p>$11.50|$11.50|$11.50</p>");
}

// Cash tendered is the cash handed over: card and gift-card money prints on its own payment
// rows, never in the tendered amount.
TEST_F(CustomerReceiptTest, TheTenderedAmountIsTheCashHandedOverOnly) {
  struct Case {
    const char* name;
    const char* order;
    const char* expected;
  };
  // In the second case the customer handed over 500 in cash and paid 50 by card, so the proceeds
  // of 550 must print as $5.00. The failed attempt with 900 adds neither to the amount nor to the
  // rows. A card alone has no cash, so its 150 is printed as paid.
  const std::vector<Case> cases = {
      {"exact cash and a gift card",
       R"({"grandTotal": 150, "totalProceed": 150, "totalChange": 0, "orderTransactions": [
            {"status": "succeeded", "amount": 100, "proceeds": 100, "paymentMethod": "cash"},
            {"status": "succeeded", "amount": 50, "paymentMethod": "gift_card"}]})",
       "$1.00|$0.00|$1.00;$0.50;"},
      {"cash with change and a card",
       R"({"grandTotal": 150, "totalProceed": 550, "totalChange": 400, "orderTransactions": [
            {"status": "succeeded", "amount": 50, "paymentMethod": "credit"},
            {"status": "succeeded", "amount": 100, "proceeds": 500, "paymentMethod": "cash"},
            {"status": "failed", "amount": 100, "proceeds": 900, "paymentMethod": "cash"}]})",
       "$5.00|$4.00|$0.50;$1.00;"},
      {"card alone: the amount paid",
       R"({"grandTotal": 150, "totalProceed": 150, "orderTransactions": [
            {"status": "succeeded", "amount": 150, "paymentMethod": "credit"}]})",
       "$1.50|$0.00|$1.50;"},
  };
  // The semicolon after each payment makes the number of rows visible, so an extra or missing row
  // fails the comparison even when the totals agree.
  templateRecord =
      probe("<p>{Paid_Amount}|{Change_Amount}|<!--#each Payments-->{Total};<!--/each--></p>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orders->print = cafeOrder(c.order);
    EXPECT_EQ(bound(), std::string("<p>") + c.expected + "</p>");
  }
}

TEST_F(CustomerReceiptTest, LinesHeaderAndPaymentKeys) {
  // Binds one template that uses both repeated blocks and the header keys, so a key that is not
  // replaced shows up in the text.
  templateRecord = probe(
      "<!--#each Items-->{Item_Name}x{Qty}={Item_Total};<!--/each-->|{Order_No}|{Order_Type}|"
      "{Table}|{Pax_Count}|{Title}|{Created_Date}|{Paid_Amount}|{Total_Change}|"
      "<!--#each Payments-->{Method_Name}:{Total}<!--/each-->|{trademark}");
  // The order type and the title are translated, so the language has to be set before binding.
  const test::ScopedLanguage english("en");
  const std::string html = bound();
  EXPECT_EQ(html.find("Soup"), std::string::npos) << html;  // the voided line
  EXPECT_NE(html.find("Latte"), std::string::npos) << html;
  // The amounts are in cents: the cake's 5000 prints as $50.00 and the 20000 handed over as
  // $200.00. The search starts at the cake, so the exact text of the latte row, with its size and
  // add-on, is left open.
  EXPECT_NE(
      html.find(
          "Cheesecakex1=$50.00;|1042|Dine in|T5|2|Sales Invoice|05/03/2026 09:15|$200.00|$50.00|"),
      std::string::npos)
      << html;
  // The template settings hold no trademark, so the default text is used.
  EXPECT_NE(html.find("|Powered by "), std::string::npos) << html;
  // One bill asks for one template and one order.
  EXPECT_EQ(asked, std::vector<QString>{u"customer_receipt"_s});
  EXPECT_EQ(orders->asked, std::vector<QString>{u"o-7"_s});
}

// The sources are added from the weakest to the strongest: first the order alone, then the cached
// information, then the saved shop. Each new source has to replace every value of the one before.
TEST_F(CustomerReceiptTest, ShopAddressAndPhoneFallBackToTheInformationThenTheOrder) {
  templateRecord = probe("<p>{Branch_Name}|{Address}|{Phone}|{Tax_Code}</p>");
  // The address is put together from four fields, with commas between street, city and state but a
  // space before the postal code.
  orders->print = cafeOrder(R"({"orderingAddress": "9 Main St", "city": "Oakland",
                            "stateName": "CA", "postalCode": "94607",
                            "phoneNumber": "5105550100"})");
  // Starts at the separator after the branch name, because the order supplies no such name to
  // compare.
  EXPECT_NE(bound().find("|9 Main St, Oakland, CA 94607|5105550100|"), std::string::npos)
      << bound();
  shopInfo =
      Json{{"name", "Info Café"}, {"address", "1 Info Rd"}, {"phone", "111"}, {"taxCode", "T-1"}};
  EXPECT_EQ(bound(), "<p>Info Café|1 Info Rd|111|T-1</p>");
  saveShop(R"({"shopId": "s", "shopName": "Zel", "address": "2 Shop Ave", "phone": "222",
               "taxCode": "T-2"})");
  EXPECT_EQ(bound(), "<p>Zel|2 Shop Ave|222|T-2</p>");
}

// With no template cached, the built-in bill still shows when the order was made.
TEST_F(CustomerReceiptTest, TheBuiltInBillShowsTheOrdersTime) {
  templateRecord = ReceiptSyncManager::fallbackTemplate(u"customer_receipt"_s);
  const auto answer = receipt();
  ASSERT_TRUE(answer.isSuccess && answer.data && answer.data->html);
  const std::string html = answer.data->html->toStdString();
  // Checks the date and the space after it, so the built-in layout may print the time in its own
  // form.
  EXPECT_NE(html.find("<b>Date:</b> 05/03/2026 "), std::string::npos) << html;
}

// Walks down each chain of fall-backs: for the Wi-Fi password, the cashier and the device name. A
// text of spaces counts as missing at each of them.
TEST_F(CustomerReceiptTest, WifiCashierAndDeviceFallbacks) {
  templateRecord = probe("<p>{Wifi}|{Cashier_Name}|{staffName}|{Device_Name}|{Equipment}</p>",
                         Json{{"wifiPassword", "  "}});
  // The template's own password is blank, so this one is used, and the spaces around it are
  // trimmed.
  shopInfo = Json{{"passwordWifi", " info-pw "}};
  EXPECT_EQ(bound(u"Front"_s, u"Mai"_s), "<p>info-pw|Mai|Mai|Front|Front</p>");

  // Emptied so that the password has to come from the saved shop in the next check.
  shopInfo = Json::object();
  saveShop(R"({"shopId": "s", "passwordWifi": "shop-pw"})");
  EXPECT_EQ(bound(u" "_s, u"  "_s), "<p>shop-pw|||Printer|Printer</p>")
      << "blank cashier, no user; no printer ever stored";

  // With a signed-in user and a stored printer name, the same blank arguments now print these two
  // instead of nothing and "Printer".
  signedIn = u"Lan"_s;
  data->preferences().setPrinterName(u"Bar"_s);
  EXPECT_EQ(bound(u""_s, u""_s), "<p>shop-pw|Lan|Lan|Bar|Bar</p>");
}

// The first part makes the order unavailable in three ways; the second has a good order but
// settings or shop information of a wrong type. Callers see the same answer in both.
TEST_F(CustomerReceiptTest, FailuresGiveTheFailureResponseAndLogNoReceipt) {
  for (const auto mode :
       {FakeOrders::Mode::throws, FakeOrders::Mode::failed, FakeOrders::Mode::empty}) {
    // The enum has no text form for the trace, so its number is shown.
    SCOPED_TRACE(static_cast<int>(mode));
    orders->mode = mode;
    const auto answer = receipt();
    EXPECT_FALSE(answer.isSuccess);
    EXPECT_FALSE(answer.data);
    EXPECT_EQ(answer.errors, Json::array({kCustomerTemplateFailure}));
  }
  // Back to a readable order, so the cases below can fail only through their own values.
  orders->mode = FakeOrders::Mode::order;

  struct Case {
    const char* name;
    Json settings;
    Json info;
  };
  // Each case holds one value whose JSON type does not fit. It must end the bill with a failure
  // and must not be converted or skipped, so 5 is not accepted as a header text.
  const Case cases[] = {
      {"a header that is no text", Json{{"headerText", 5}, {"wifiPassword", "secret-wifi"}},
       Json::object()},
      {"a title that is no text", Json{{"Title", true}}, Json::object()},
      {"shop information of the wrong type", Json::object(), Json{{"address", 7}}},
      {"a tax flag that is no flag", Json::object(), Json{{"isPriceIncludedTax", "yes"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    templateRecord = probe("<p>{Wifi}</p>", c.settings);
    shopInfo = c.info;
    const LogTail log;
    const auto answer = receipt();
    EXPECT_FALSE(answer.isSuccess);
    EXPECT_EQ(answer.errors, Json::array({kCustomerTemplateFailure}));
    const std::string lines = log.text();
    EXPECT_NE(lines.find("[ReceiptRepository] Local customer receipt binding error: "),
              std::string::npos)
        << lines;
    // The first case has a Wi-Fi password in the same settings as the broken header. The logged
    // error may name the problem but must not print the settings themselves.
    EXPECT_EQ(lines.find("secret-wifi"), std::string::npos);
  }
}

// The dollar shop's bill of a to-go order with a coupon and the to-go fee: the ticket, the
// coupon's line and the fee's line are on it, and the lines above the total add up to it.
TEST_F(CustomerReceiptTest, TheSampleBillShowsTicketCouponAndFeeAndItsLinesAddUp) {
  const Json packages = Json::parse(readFile(
      zelmora_test::sourcePath(u"sample_backend/data/receipt_templates.json").toStdString()));
  const test::ScopedLanguage language("en");
  templateRecord = ReceiptSyncManager::extractTemplate(packages["shop-sf"], u"customer_receipt"_s);
  ASSERT_TRUE(templateRecord.is_object());
  // The template is written for dollars; with another currency the amounts expected below would be
  // formatted differently.
  data->preferences().saveCurrency(Currency::usd);
  // The amounts are in cents: 1550 less the coupon's 155 plus the fee of 25 is the 1420 of the
  // total.
  orders->print = cafeOrder(R"({
    "id": "o-9", "incrementId": 1050, "toGo": true, "ticketNumber": 42,
    "subTotal": 1550, "discountAmount": 155, "extraFee": 25, "taxAmount": 0, "grandTotal": 1420,
    "coupon": {"couponCode": "ZEL10"}, "status": "confirm",
    "orderItems": [{"id": "l1", "productName": "Latte", "qty": 1, "price": 1550}]})");
  const auto answer = receipt();
  ASSERT_TRUE(answer.isSuccess && answer.data && answer.data->html);
  const std::string html = answer.data->html->toStdString();
  // Builds a label and its amount as neighbouring elements, so an amount printed beside the wrong
  // label is not accepted.
  const auto row = [](const char* label, const char* amount) {
    return std::string("<span>") + label + "</span><span>" + amount + "</span>";
  };
  // The discount row carries the coupon code as its label and a minus sign before the amount.
  for (const std::string& shown :
       {std::string("<p>Order type: To go</p>"), std::string("<p>Ticket: 42</p>"),
        row("Subtotal", "$15.50"), row("ZEL10", "-$1.55"), row("Fee", "$0.25"), row("Tax", "$0.00"),
        row("Total", "$14.20")})
    EXPECT_NE(html.find(shown), std::string::npos) << shown << "\nin\n" << html;
  EXPECT_EQ(html.find("Tip"), std::string::npos) << "no tip, no tip line";
}

// ---- the sample café's customer templates -----------------------------------------------------

std::string customerGoldenPath(const std::string& name) {
  return zelmora_test::fixturesDir().toStdString() + "/repositories/fixtures/customer_receipt/" +
         name;
}

// Compares the whole HTML with a stored file for each shop, so any change of the template, the
// binder or the formats shows up here. The currency, the language and the saved shop are switched
// together, since the bill depends on all three.
TEST_F(CustomerReceiptTest, TheSampleCafeTemplatesBindToTheirGoldenBills) {
  const Json packages = Json::parse(readFile(
      zelmora_test::sourcePath(u"sample_backend/data/receipt_templates.json").toStdString()));
  const Json brand = Json::parse(
      readFile(zelmora_test::sourcePath(u"sample_backend/data/brand.json").toStdString()));
  struct Shop {
    const char* id;
    Currency currency;
    const char* language;
    const char* staticQr;
  };
  // The first shop gets a static payment code link with a placeholder for the amount; the null of
  // the second leaves its saved data as they are.
  const Shop shops[] = {{"shop-hcm", Currency::vnd, "vi",
                         "https://img.vietqr.io/image/vcb-0123456789-compact2.png?amount=[AMOUNT]"},
                        {"shop-sf", Currency::usd, "en", nullptr}};
  for (const Shop& shop : shops) {
    SCOPED_TRACE(shop.id);
    const test::ScopedLanguage language(shop.language);
    templateRecord = ReceiptSyncManager::extractTemplate(packages[shop.id], u"customer_receipt"_s);
    ASSERT_TRUE(templateRecord.is_object());
    data->preferences().saveCurrency(shop.currency);
    Json shopJson;
    // The brand file is searched by id. Without a match the value stays null, which the assertion
    // below reports before an empty shop can be saved.
    for (const Json& entry : brand.at("shops"))
      if (entry.at("shop").value("shopId", "") == shop.id) shopJson = entry.at("shop");
    ASSERT_TRUE(shopJson.is_object());
    // Has to be set before the shop is saved, since the bill reads the saved shop.
    if (shop.staticQr) shopJson["staticQrLink"] = shop.staticQr;
    runTask(data->saveShop(zelmora::Shop::fromJson(shopJson)));
    const std::string file = std::string(shop.id) + ".golden.html";
    const auto answer = receipt(u"Front"_s, u"Mai"_s);
    ASSERT_TRUE(answer.isSuccess);
    // The code's pixels depend on the centre logo other tests may have loaded; its payload is
    // covered where the QR is built.
    QString shown = answer.data->html.value_or(QString());
    shown.replace(QRegularExpression(u"data:image/png;base64,[A-Za-z0-9+/=]+"_s),
                  u"data:image/png;base64,(code)"_s);
    const std::string html = shown.toStdString();
    // With the variable set, the new bill overwrites the stored one and the comparison below reads
    // back what was just written. The temporary stream closes at the end of its statement, so the
    // file is complete by then. Such a run proves nothing about the bill.
    if (qEnvironmentVariableIsSet("ZELMORA_UPDATE_GOLDEN"))
      std::ofstream(customerGoldenPath(file)) << html;
    EXPECT_EQ(html, readFile(customerGoldenPath(file)));
  }
}

}  // namespace
