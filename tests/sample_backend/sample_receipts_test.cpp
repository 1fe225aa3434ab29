// The sample shop's receipt operations: the template package per shop (and the control command
// that breaks it for tests), the logo on the content host, the print log with its listing, and
// the server-rendered receipts in the forms asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/utils/money_utils.h"
#include "app/data/models/customer.h"
#include "app/data/models/printer_profile.h"
#include "app/data/models/shift_model.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "sample_backend/control.h"
#include "sample_shop_fixture.h"

namespace zelmora_test {
namespace {

using zelmora::BaseResponse;
using zelmora::ReceiptSyncManager;

// Drives the sample shop through two doors: send carries API requests signed by a session token,
// and control hands commands to handleControl with the run's key. Many tests use both, switching
// or reading the shop's state by a command and then checking what the API answers. Set-up replaces
// the fixture's shop with one that writes its log into logLines and knows the address of its
// content host. A last test uses the base fixture with printer ports of its own.
class SampleReceiptsTest : public SampleShopTest {
 protected:
  // The base set-up runs first, so the shop built here is the one the tests see. The clock
  // callback reads nowMs at each call, so a test can move the time after the shop is built.
  void SetUp() override {
    SampleShopTest::SetUp();
    sample_backend::SampleShop::Options options;
    options.now = [this] { return nowMs; };
    options.log = [this](const QString& line) { logLines << line; };
    shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
    shop->setContentBaseUrl(QStringLiteral("http://127.0.0.1:18480"));
  }

  // Goes straight to handleControl without a session token; the key in the header is what lets the
  // command in. The same key is passed as the expected one, so a refusal seen through this helper
  // is about the command itself.
  HttpResponse control(const Json& body) {
    HttpRequest request;
    request.method = "POST";
    request.path = sample_backend::kControlPath;
    request.headers.emplace_back(sample_backend::kControlKeyHeader, key);
    request.body = QByteArray::fromStdString(body.dump());
    return sample_backend::handleControl(*shop, request, key);
  }

  // Serves as both the key sent and the key expected; a request that leaves the header out gets
  // 403.
  const QByteArray key = "run-key";
  // Collects the shop's log lines in order, so a test can check how many were written as well as
  // their text.
  QStringList logLines;
};

TEST_F(SampleReceiptsTest, EachShopServesItsTemplatePackage) {
  const auto hcm = send("GET", "/api/v1/receipt-templates/sync-all", {}, signIn());
  ASSERT_EQ(hcm.status, 200) << hcm.body.toStdString();
  const Json package = json(hcm)["data"];
  ASSERT_TRUE(package.is_array());
  // The package is one array for all receipt types, and the app's own extractTemplate picks from
  // it. The test therefore also shows that the app can read what the shop serves.
  const Json customer =
      ReceiptSyncManager::extractTemplate(package, QStringLiteral("customer_receipt"));
  const Json kitchen =
      ReceiptSyncManager::extractTemplate(package, QStringLiteral("kitchen_receipt"));
  ASSERT_TRUE(customer.is_object());
  ASSERT_TRUE(kitchen.is_object());
  EXPECT_EQ(customer["templateType"], "customer_receipt");
  const std::string html = customer["content"].get<std::string>();
  // The placeholders and the loop marker must arrive unfilled, since this is a template and not a
  // finished receipt.
  for (const char* part : {"Thành tiền", "Tổng cộng", "<!--#each Items-->", "{logoUrl}"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  const Json settings = customer["metaData"]["settings"];
  EXPECT_EQ(settings["showQR"], true);
  EXPECT_EQ(settings["fontSize"], 24);
  EXPECT_EQ(settings["headerText"], "Chào mừng quý khách đến Zel Café Nguyễn Huệ");
  EXPECT_EQ(settings["footerText"], "Cảm ơn quý khách, hẹn gặp lại!");
  // The logo is on the content host, by its full address.
  EXPECT_EQ(settings["logoUrl"], "http://127.0.0.1:18480/content/zel-cafe-logo.png");
  EXPECT_NE(kitchen["content"].get<std::string>().find("Ghi chú: {Note}"), std::string::npos);
  EXPECT_EQ(kitchen["metaData"]["settings"]["showPrice"], false);

  // The other shop has its own set.
  const auto sf = send("GET", "/api/v1/receipt-templates/sync-all", {},
                       signIn("0901000001", "111111", "shop-sf"));
  // Asks by the short name customer, where the calls above use customer_receipt.
  const Json other =
      ReceiptSyncManager::extractTemplate(json(sf)["data"], QStringLiteral("customer"));
  EXPECT_NE(other["metaData"]["settings"]["footerText"], settings["footerText"]);
  EXPECT_EQ(send("GET", "/api/v1/receipt-templates/sync-all").status, 401);
}

TEST_F(SampleReceiptsTest, AControlCommandSwitchesTheTemplateAnswer) {
  const QByteArray token = signIn();
  struct Case {
    const char* mode;
    int status;
  };
  // Checks just that each mode is accepted or refused. The unknown mode comes last, after normal,
  // and the answers themselves are tested in the next loop.
  for (const Case& c : {Case{"failure", 200}, Case{"empty", 200}, Case{"hang", 200},
                        Case{"normal", 200}, Case{"sideways", 400}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(control({{"command", "receipt-templates"}, {"target", c.mode}}).status, c.status);
  }
  struct Answer {
    const char* mode;
    bool hang;
    // A null pointer and an empty string differ here: null accepts any successful package, while
    // "" demands a body of no bytes.
    const char* body;  // none: any package
  };
  for (const Answer& a :
       {Answer{"failure", false,
               R"({"isSuccess":false,"message":"template_sync_failed",)"
               R"("errors":["template_sync_failed"]})"},
        Answer{"empty", false, ""}, Answer{"hang", true, ""}, Answer{"normal", false, nullptr}}) {
    SCOPED_TRACE(a.mode);
    // Each pass switches the same shop again, so normal at the end also proves that the shop
    // recovers from the three modes before it.
    ASSERT_EQ(control({{"command", "receipt-templates"}, {"target", a.mode}}).status, 200);
    const auto answer = send("GET", "/api/v1/receipt-templates/sync-all", {}, token);
    // The hang is a flag on the response, so the test can check it without waiting for a timeout.
    EXPECT_EQ(answer.hang, a.hang);
    // Tests the pointer and not the text, so the "" of the empty and hang modes is still compared.
    if (a.body) {
      EXPECT_EQ(answer.body.toStdString(), a.body);
    } else {
      EXPECT_EQ(json(answer)["isSuccess"], true);
    }
  }
  // Without the run's key nothing switches.
  HttpRequest stranger;
  // A well-formed command with a known target, lacking just the key header, so the 403 can't be
  // blamed on its content.
  stranger.method = "POST";
  stranger.path = sample_backend::kControlPath;
  stranger.body = R"({"command":"receipt-templates","target":"hang"})";
  EXPECT_EQ(sample_backend::handleControl(*shop, stranger, key).status, 403);
}

TEST_F(SampleReceiptsTest, TheLogoIsServedForAnyPageToDraw) {
  // Sent without a token: an image drawn by a page has no bearer header to offer.
  const auto logo = send("GET", "/content/zel-cafe-logo.png");
  ASSERT_EQ(logo.status, 200);
  EXPECT_EQ(logo.contentType, "image/png");
  // The eight bytes that open a PNG file. The hex escape ends at the P, which is no hex digit, so
  // the literal holds the bytes meant.
  EXPECT_TRUE(logo.body.startsWith("\x89PNG\r\n\x1a\n"));
  ASSERT_EQ(logo.headers.size(), 1u);
  EXPECT_EQ(logo.headers[0],
            (std::pair<QByteArray, QByteArray>("Access-Control-Allow-Origin", "*")));
  // Looks for the header in the raw response as well, between line breaks, since a header kept in
  // the list but not written out would not reach a browser.
  EXPECT_TRUE(logo.serialize(true).contains("\r\nAccess-Control-Allow-Origin: *\r\n"));
}

TEST_F(SampleReceiptsTest, PrintLogRecordsAreKeptListedAndLoggedWithoutTheirBody) {
  const QByteArray token = signIn();
  // Keys without a value are present as null. That matters: a null shiftId is accepted, while a
  // record with orderId left out is refused below.
  const Json record =
      Json::parse(R"({"printType":"kitchen","orderId":"o1","shiftId":null,"printerName":"Bếp",)"
                  R"("printerIp":"127.0.0.9","status":"failed","error":"paper out",)"
                  R"("oldTableName":null,"newTableName":null,"metaData":{"productIds":["p1"]}})");
  const auto saved = send("POST", "/api/v2/receipts/print-log", record.dump(), token);
  ASSERT_EQ(saved.status, 200) << saved.body.toStdString();
  EXPECT_EQ(BaseResponse<bool>::fromJson(json(saved)).data, true);
  // The line names the print type and the status; the printer's name and the error text stay out
  // of it.
  EXPECT_EQ(logLines, QStringList{QStringLiteral("PRINT LOG kitchen failed")});

  struct Case {
    const char* name;
    std::string body;
    const char* field;
  };
  // Each copy breaks one rule of the good record, so the answer can be tied to that one field.
  Json noOrder = record;
  noOrder.erase("orderId");
  Json numericStatus = record;
  numericStatus["status"] = 1;
  Json listMeta = record;
  listMeta["metaData"] = Json::array();
  // The third value is text the refusal must contain: the name of the offending key or, for a body
  // that is no object, the word expected.
  const Case refused[] = {{"not an object", "[1]", "expected"},
                          {"a key left out", noOrder.dump(), "orderId"},
                          {"a status that is no text", numericStatus.dump(), "status"},
                          {"metadata that is no object", listMeta.dump(), "metaData"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const auto answer = send("POST", "/api/v2/receipts/print-log", c.body, token);
    EXPECT_EQ(answer.status, 400);
    EXPECT_NE(answer.body.toStdString().find(c.field), std::string::npos)
        << answer.body.toStdString();
  }
  // A good record without a session is turned away, and it must not show up in the listing below
  // either.
  EXPECT_EQ(send("POST", "/api/v2/receipts/print-log", record.dump()).status, 401);

  const auto listed = control({{"command", "print-logs"}});
  ASSERT_EQ(listed.status, 200);
  const Json logs = json(listed)["printLogs"];
  // Six records were posted: one accepted, four refused for their form and one without a token.
  // Just the accepted one is kept.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["shopId"], "shop-hcm");
  // The record comes back whole, nulls and nested metaData included, with the shop's id beside it
  // and not mixed in.
  EXPECT_EQ(logs[0]["record"], record);
  // Still the one line from the accepted record, so refusals write nothing to this log.
  EXPECT_EQ(logLines.size(), 1);
}

// The shift total of a shift the shop knows prints the figures of its clock-in/out report, to
// the cent; another shift id only names itself.
TEST_F(SampleReceiptsTest, TheShiftTotalOfAKnownShiftPrintsItsReportsFigures) {
  const QByteArray token = signIn();
  // A seeded closed shift of the shop.
  const auto listed = send("GET", "/api/v2/kiosk/management/shift/clock-in-out", {}, token);
  ASSERT_EQ(listed.status, 200) << listed.body.toStdString();
  const Json shifts = json(listed)["data"];
  ASSERT_TRUE(shifts.is_array() && !shifts.empty()) << listed.body.toStdString();
  // The id is taken from the list and not written down here, so the test holds whichever shift the
  // seed puts first.
  const std::string id = shifts[0]["id"].get<std::string>();
  const auto detail =
      send("GET", ("/api/v2/kiosk/management/shift/clock-in-out/" + id).c_str(), {}, token);
  ASSERT_EQ(detail.status, 200) << detail.body.toStdString();
  const auto report = BaseResponse<zelmora::ShiftClockInOutDetail>::fromJson(json(detail));
  // Both are optional and are dereferenced below, so the test stops here if either is missing.
  ASSERT_TRUE(report.data && report.data->netSale);
  const auto receipt =
      send("GET", ("/api/v2/receipts/shift-total?shiftId=" + id + "&types%5B%5D=html").c_str(), {},
           token);
  const auto drawn = BaseResponse<zelmora::CustomerReceiptImageRes>::fromJson(json(receipt));
  ASSERT_TRUE(drawn.data && drawn.data->html);
  const QString html = *drawn.data->html;
  // Builds the whole paragraph, tags included, so a figure can't match as part of a longer one:
  // 1.000 inside 11.000 would not do. Title and value are escaped as one text, as the page is
  // expected to do.
  const auto line = [](const QString& title, const QString& value) {
    return QStringLiteral("<p>") + (title + QStringLiteral(": ") + value).toHtmlEscaped() +
           QStringLiteral("</p>");
  };
  // Amounts are in cents and go through the app's own formatter, so the expected text follows its
  // rounding and separators.
  const auto money = [](double cents) {
    return zelmora::formatCurrency(cents, {.currency = zelmora::Currency::vnd});
  };
  // A report without an extra fee must still print the line, with a zero amount.
  QStringList expected{
      line(QStringLiteral("Ca"), QString::fromStdString(id)),
      line(QStringLiteral("Sold orders"), QString::number(report.data->soldOrders)),
      line(QStringLiteral("Extra Fee(s)"), money(report.data->extraFee.value_or(0))),
      line(QStringLiteral("Net Sale"), money(*report.data->netSale))};
  // One line for each payment of the report; a payment without a name is expected with an empty
  // title.
  for (const auto& payment : report.data->payments)
    expected << line(payment.name.value_or(QString()), money(payment.total));
  for (const QString& part : expected) EXPECT_TRUE(html.contains(part)) << part.toStdString();

  // No shift of the shop has the id s1, so the receipt is still drawn but carries no sales
  // figures.
  const auto other =
      send("GET", "/api/v2/receipts/shift-total?shiftId=s1&types%5B%5D=html", {}, token);
  const auto unknown = BaseResponse<zelmora::CustomerReceiptImageRes>::fromJson(json(other));
  ASSERT_TRUE(unknown.data && unknown.data->html);
  EXPECT_FALSE(unknown.data->html->contains(QStringLiteral("Net Sale")));
}

TEST_F(SampleReceiptsTest, RenderedReceiptsComeInTheFormsAskedFor) {
  const QByteArray token = signIn();
  // Some of the paths already have a query and some have none, which decides how the types are
  // appended below.
  const char* const paths[] = {"/api/v2/receipts/transaction/t-1",
                               "/api/v2/receipts/transaction/decline/t-2",
                               "/api/v1/receipts/staff-bank?shiftId=s1",
                               "/api/v2/receipts/shift-manager-withdraw",
                               "/api/v2/receipts/shift-ingredient?shiftId=s1",
                               "/api/v2/receipts/shift-product",
                               "/api/v2/receipts/shift-total?shiftId=s1&isNewShift=true"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    // For example, shift-product gets ?types%5B%5D=html, while staff-bank?shiftId=s1 gets
    // &types%5B%5D=html. The escaped brackets spell types[], a key that may be repeated.
    const std::string separator = std::string(path).find('?') == std::string::npos ? "?" : "&";
    const auto html = send("GET", (path + separator + "types%5B%5D=html").c_str(), {}, token);
    ASSERT_EQ(html.status, 200) << html.body.toStdString();
    const auto asHtml = BaseResponse<zelmora::CustomerReceiptImageRes>::fromJson(json(html));
    ASSERT_TRUE(asHtml.data && asHtml.data->html);
    EXPECT_TRUE(asHtml.data->html->contains(QStringLiteral("Zel Café Nguyễn Huệ")));
    // Asking for HTML alone must leave both byte lists empty.
    EXPECT_TRUE(asHtml.data->size58.empty() && asHtml.data->size80.empty());

    // Both widths are asked for in one request by repeating the key; HTML is not asked for and
    // must then be unset.
    const auto bytes = send(
        "GET", (path + separator + "types%5B%5D=size80&types%5B%5D=size58").c_str(), {}, token);
    const auto asBytes = BaseResponse<zelmora::CustomerReceiptImageRes>::fromJson(json(bytes));
    ASSERT_TRUE(asBytes.data);
    EXPECT_FALSE(asBytes.data->html);
    for (const auto* list : {&asBytes.data->size58, &asBytes.data->size80}) {
      // Two fixed bytes at the start and three at the end are compared next. With at least five,
      // those ranges stay inside the list and don't overlap.
      ASSERT_GE(list->size(), 5u);
      EXPECT_EQ(std::vector<int>(list->begin(), list->begin() + 2), (std::vector<int>{27, 64}));
      EXPECT_EQ(std::vector<int>(list->end() - 3, list->end()), (std::vector<int>{29, 86, 48}));
      // Letters such as the é of the shop's name can't go through as UTF-8, whose bytes for them
      // are 128 or more.
      for (int b : *list) EXPECT_TRUE(b >= 0 && b < 128) << "plain ASCII for the printer";
    }
    // One rule across the paper: 32 characters on 58 mm, 48 on 80 mm.
    const auto dashes = [](const std::vector<int>& list, int width) {
      return std::search_n(list.begin(), list.end(), width, int('-')) != list.end() &&
             std::search_n(list.begin(), list.end(), width + 1, int('-')) == list.end();
    };
    EXPECT_TRUE(dashes(asBytes.data->size58, 32));
    EXPECT_TRUE(dashes(asBytes.data->size80, 48));
    EXPECT_EQ(send("GET", path).status, 401);
  }
  // What the path names goes into the HTML as text.
  const auto odd = send("GET", "/api/v2/receipts/transaction/%3Cb%3E?types%5B%5D=html", {}, token);
  const auto asOdd = BaseResponse<zelmora::CustomerReceiptImageRes>::fromJson(json(odd));
  ASSERT_TRUE(asOdd.data && asOdd.data->html);
  EXPECT_TRUE(asOdd.data->html->contains(QStringLiteral("&lt;b&gt;")));
  EXPECT_FALSE(asOdd.data->html->contains(QStringLiteral("<b>")));
}

// The control command changes one station's setting of the named profile in that shop only.
TEST_F(SampleReceiptsTest, AProfileChangeEditsOneStationOfThatShopsProfile) {
  // Signs in anew for the shop asked about and returns its profiles by value, so an earlier result
  // stays as it was when the shop changes. An answer without data becomes an empty list.
  const auto profilesOf = [&](const char* shopId) {
    const auto answer = send("GET", "/api/v1/kiosk/management/printer-profiles", {},
                             signIn("0901000002", "222222", shopId));
    return zelmora::BaseListResponse<zelmora::PrinterProfile>::fromJson(json(answer))
        .data.value_or(std::vector<zelmora::PrinterProfile>{});
  };
  const auto before = profilesOf("shop-hcm");
  const auto otherBefore = profilesOf("shop-sf");
  ASSERT_FALSE(before.empty());
  // The command finds the profile by its name, while the answer reports the id of the profile it
  // published.
  const auto changed = control(
      {{"command", "printer-profile-change"}, {"target", "Quầy chính"}, {"shopId", "shop-hcm"}});
  ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
  EXPECT_EQ(json(changed)["published"], "pp-hcm-main");
  const auto after = profilesOf("shop-hcm");
  // Guards the indexing below and shows that the command neither added nor dropped a profile.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after[0].printers[0].setting.showPrice, before[0].printers[0].setting.showPrice);
  // Undoes the one expected change in a copy and compares the complete lists, so a change in any
  // other compared field of any profile would show.
  auto restored = after;
  restored[0].printers[0].setting.showPrice = before[0].printers[0].setting.showPrice;
  EXPECT_EQ(restored, before) << "nothing else changed";
  EXPECT_EQ(profilesOf("shop-sf"), otherBefore);
  // A name that no profile has gives 404; a command with no target at all gives 400.
  EXPECT_EQ(control({{"command", "printer-profile-change"}, {"target", "no-such"}}).status, 404);
  EXPECT_EQ(control({{"command", "printer-profile-change"}}).status, 400);
}

// The control command refuses the printer-profile list with a server error until it is
// switched back; an unknown mode is refused and changes nothing.
TEST_F(SampleReceiptsTest, AControlCommandRefusesThePrinterProfileList) {
  const QByteArray token = signIn();
  // Fetches the list afresh at each call with the same token, so a changed status comes from the
  // switch and not from the session.
  const auto listStatus = [&] {
    return send("GET", "/api/v1/kiosk/management/printer-profiles", {}, token).status;
  };
  // The order matters: the unknown mode comes while the list is failing, and the 503 after it
  // shows that a refused command did not reset the mode.
  const struct {
    const char* mode;
    int control;
    int list;
  } steps[] = {{"failure", 200, 503}, {"sideways", 400, 503}, {"normal", 200, 200}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.mode);
    EXPECT_EQ(control({{"command", "printer-profiles"}, {"target", step.mode}}).status,
              step.control);
    EXPECT_EQ(listStatus(), step.list);
  }
  // A 200 alone could hide an empty list, so the profiles are read once more after the switch
  // back.
  const auto answer = send("GET", "/api/v1/kiosk/management/printer-profiles", {}, token);
  EXPECT_FALSE(zelmora::BaseListResponse<zelmora::PrinterProfile>::fromJson(json(answer))
                   .data.value_or(std::vector<zelmora::PrinterProfile>{})
                   .empty());
}

}  // namespace
}  // namespace zelmora_test

namespace zelmora_test {
namespace {

// The "Quầy chính" profile of each shop: bill, kitchen and label stations on 127.0.0.1 at the
// ports of the run.
TEST_F(SampleShopTest, ThePrinterProfileOfEachShopPointsAtTheRunsPorts) {
  sample_backend::SampleShop::Options options;
  options.now = [this] { return nowMs; };
  // The ports are in the order bill, kitchen, label, and each station below is checked against its
  // own.
  options.printerPorts = {19100, 19101, 19102};
  shop = std::make_unique<sample_backend::SampleShop>(sampleData(), options);
  for (const char* shopId : {"shop-hcm", "shop-sf"}) {
    SCOPED_TRACE(shopId);
    const QByteArray token = signIn("0901000002", "222222", shopId);
    const auto response = send("GET", "/api/v1/kiosk/management/printer-profiles", {}, token);
    ASSERT_EQ(response.status, 200);
    const auto profiles =
        zelmora::BaseListResponse<zelmora::PrinterProfile>::fromJson(json(response));
    ASSERT_TRUE(profiles.data);
    // The exact count also makes the fixed indexes 0 to 2 used below valid.
    ASSERT_EQ(profiles.data->size(), 3u);
    const auto& profile = profiles.data->front();
    EXPECT_EQ(profile.name, QStringLiteral("Quầy chính"));
    // Stations are told apart by position in this profile, so their number is settled before the
    // references are taken.
    ASSERT_EQ(profile.printers.size(), 3u);
    const auto& bill = profile.printers[0];
    const auto& kitchen = profile.printers[1];
    const auto& label = profile.printers[2];
    EXPECT_TRUE(bill.hasCustomerReceipt());
    EXPECT_EQ(bill.deviceType, zelmora::POSDeviceType::thermal);
    EXPECT_EQ(bill.paperSize, zelmora::DevicePaperSize::mm80);
    EXPECT_EQ(bill.port, 19100);
    EXPECT_TRUE(kitchen.hasKitchenReceiptSetting());
    EXPECT_EQ(kitchen.deviceType, zelmora::POSDeviceType::dot_matrix);
    EXPECT_EQ(kitchen.port, 19101);
    EXPECT_EQ(label.mode, zelmora::DevicePrinterMode::label);
    EXPECT_EQ(label.port, 19102);
    for (const auto& station : profile.printers) EXPECT_EQ(station.ip, QStringLiteral("127.0.0.1"));

    // A kiosk's built-in printer beside a network one, and a profile of built-in ones only.
    using zelmora::ConnectionType;
    // Reduces a profile to its connection types in station order, so one comparison checks the
    // number, the kinds and the order.
    const auto typesOf = [](const zelmora::PrinterProfile& p) {
      std::vector<ConnectionType> types;
      for (const auto& station : p.printers) types.push_back(station.type);
      return types;
    };
    EXPECT_EQ((*profiles.data)[1].name, QStringLiteral("Kiosk"));
    EXPECT_EQ(typesOf((*profiles.data)[1]),
              (std::vector{ConnectionType::sunmi_internal, ConnectionType::tcp}));
    EXPECT_EQ((*profiles.data)[2].name, QStringLiteral("Máy in tích hợp"));
    EXPECT_EQ(typesOf((*profiles.data)[2]),
              (std::vector{ConnectionType::sunmi_internal, ConnectionType::sunmi_internal}));
  }
}

}  // namespace
}  // namespace zelmora_test
