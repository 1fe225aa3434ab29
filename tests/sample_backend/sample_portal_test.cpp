// The sample shop's stand-ins for the invoice portal and the sales report page: pages that sign
// in by the access token in their address, checked as the API checks a bearer token, and never
// show the token.

#include <gtest/gtest.h>

#include "tests/sample_backend/sample_shop_fixture.h"

namespace zelmora_test {
namespace {

// Signs in to the sample shop for a real token, then asks for the portal pages with that token, a
// forged one, none, or a good one after its lifetime. A refused session still answers 200 with
// HTML, so the verdict is read from the text: the session marker and the person's name must be
// there for a live token and missing otherwise. The fixture's clock, nowMs, is shared state: each
// case sets it from kStart, and both tests put it back before their last request.
class SamplePortalTest : public SampleShopTest {};

TEST_F(SamplePortalTest, ThePageSaysWhetherTheTokenItWasGivenIsALiveSession) {
  const QByteArray token = signIn("0901000002", "222222", "shop-hcm");
  ASSERT_FALSE(token.isEmpty());
  const std::string t = token.toStdString();
  const struct {
    const char* name;
    std::string query;
    qint64 later;  // ms after the sign-in
    bool valid;
  } cases[] = {
      {"token, mode and tenant", "token=" + t + "&mode=invoice&tenantId=tenant-zelcafe", 0, true},
      {"without a tenant id", "lang=vi&token=" + t + "&mode=invoice", 0, true},
      {"another tenant", "token=" + t + "&mode=invoice&tenantId=tenant-other", 0, false},
      {"another mode", "token=" + t + "&mode=view", 0, false},
      {"no token", "mode=invoice&tenantId=tenant-zelcafe", 0, false},
      {"a token nobody was given", "token=forged&mode=invoice", 0, false},
      {"an expired token", "token=" + t + "&mode=invoice", kLifetimeSeconds * 1000 + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set from kStart and not added to the last value, so the offsets of earlier cases don't pile
    // up.
    nowMs = kStart + c.later;
    const auto page = send("GET", ("/portal/invoice?" + c.query).c_str());
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    const QString body = QString::fromUtf8(page.body);
    // Comparing with c.valid tests both ways: a live session must show the marker, and a refused
    // one must not.
    EXPECT_EQ(body.contains(QStringLiteral("Session valid")), c.valid) << body.toStdString();
    EXPECT_EQ(body.contains(QStringLiteral("Minh Trần Văn")), c.valid);
    EXPECT_FALSE(page.body.contains(token)) << "the page never shows the token";
    // The header may stand anywhere in the list, but its name and value must match exactly.
    bool noStore = false;
    for (const auto& [name, value] : page.headers)
      noStore = noStore || (name == "Cache-Control" && value == "no-store");
    EXPECT_TRUE(noStore);
  }
  // The last case left the clock one millisecond past the token's lifetime. With the session alive
  // again, the 405 below comes from the method and not from an expired token.
  nowMs = kStart;
  EXPECT_EQ(send("POST", ("/portal/invoice?token=" + t + "&mode=invoice").c_str()).status, 405);
}

TEST_F(SamplePortalTest, TheReportPageUnderTheBrandSaysWhoseSessionItIs) {
  const QByteArray token = signIn("0901000001", "111111", "shop-hcm");
  ASSERT_FALSE(token.isEmpty());
  const std::string t = token.toStdString();
  const struct {
    const char* name;
    std::string path;
    qint64 later;  // ms after the sign-in
    bool valid;
  } cases[] = {
      {"token and language", "/portal/ZELCAFE/pos/embed/reports/sales?token=" + t + "&lang=vi", 0,
       true},
      {"no token", "/portal/ZELCAFE/pos/embed/reports/sales?lang=vi", 0, false},
      {"a token nobody was given", "/portal/ZELCAFE/pos/embed/reports/sales?token=forged", 0,
       false},
      {"an expired token", "/portal/ZELCAFE/pos/embed/reports/sales?token=" + t,
       kLifetimeSeconds * 1000 + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nowMs = kStart + c.later;
    const auto page = send("GET", c.path.c_str());
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    const QString body = QString::fromUtf8(page.body);
    EXPECT_EQ(body.contains(QStringLiteral("Session valid")), c.valid) << body.toStdString();
    EXPECT_EQ(body.contains(QStringLiteral("Lan Nguyễn Thị")), c.valid) << body.toStdString();
    EXPECT_EQ(body.contains(QStringLiteral("Zel Café Nguyễn Huệ")), c.valid);
    // The language is echoed for a live session; the case without a token also sends lang=vi and
    // must not show it.
    EXPECT_EQ(body.contains(QStringLiteral("<p id=lang>vi</p>")), c.valid);
    EXPECT_FALSE(page.body.contains(token)) << "the page never shows the token";
    bool noStore = false;
    for (const auto& [name, value] : page.headers)
      noStore = noStore || (name == "Cache-Control" && value == "no-store");
    EXPECT_TRUE(noStore);
  }
  // Back within the token's lifetime, so the 404 below is owed to the brand in the path.
  nowMs = kStart;
  // Another brand's address is not this shop's page.
  EXPECT_EQ(send("GET", ("/portal/OTHER/pos/embed/reports/sales?token=" + t).c_str()).status, 404);
}

}  // namespace
}  // namespace zelmora_test
