// The net-café client with the rig standing in for the service on 127.0.0.1.
#include <gtest/gtest.h>

#include <vector>

#include "app/data/datasources/remote/zuzu_api.h"
#include "network_fixture.h"
#include "tests/support/fixed_clock.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Two servers keep the traffic apart: a test can tell whether a request reached the net-café
// service or the inherited shop API server.
class ZuzuApiTest : public NetworkFixture {
 protected:
  // With a token present, a missing Authorization header in the tests below shows that it was left
  // out on purpose. With no token set, the header would be missing anyway.
  ZuzuApiTest() { tokens->access = QStringLiteral("access-A"); }

  HttpTestServer service;  // the net-café service, apart from the shop API
  // Must stay declared above zuzu: members are initialised in declaration order, and zuzu is built
  // from this pointer.
  std::shared_ptr<HttpClient> client = pos();
  ZuzuApiImpl zuzu{client};

  // An unsigned request with fixed values, so the form text and its signature can be worked out by
  // hand. Tests that don't look at the signature send it as it is.
  static DeductRequest sampleDeduct() {
    DeductRequest r;
    r.orderid = QStringLiteral("15");
    r.total = 50.0;
    r.user = QStringLiteral("u");
    r.pcn = QStringLiteral("PC01");
    r.pcip = QStringLiteral("10.0.0.5");
    r.tid = QStringLiteral("t1");
    r.m = DeductRequest::kDeduct;
    return r;
  }
};

TEST_F(ZuzuApiTest, DeductPostsTheSignedFormWithoutTheBearerToken) {
  service.route(
      "POST", "/udeduct",
      CannedResponse::json(200, R"({"data":null,"error":null,"message":"ok","status":"1"})"));
  const FixedClock clock(100'000'000);  // 100 s
  // bindToken returns the signed request, taking ts from the clock in whole seconds: 100'000'000
  // microseconds become ts=100, which also opens the signed text.
  const DeductRequest signed_ = sampleDeduct().bindToken(QStringLiteral("k3y"), clock);
  const ZuzuDeductRes res = runTask(zuzu.deduct(signed_.toJson(), service.baseUrl()));
  EXPECT_TRUE(res.isSuccess());
  EXPECT_EQ(res.message, QString("ok"));

  // ASSERT stops the test here on a wrong count, because back() on an empty list would be
  // undefined.
  ASSERT_EQ(service.requests().size(), 1u);
  const RecordedRequest& sent = service.requests().back();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.target, QByteArray("/udeduct"));
  // tk = md5("k3y" + md5("100|15|50.0|u|PC01|10.0.0.5|zelmora|t1|1")), worked out with md5sum.
  EXPECT_EQ(sent.body, QByteArray("orderid=15&total=50.0&user=u&pcn=PC01&pcip=10.0.0.5&pdn=zelmora"
                                  "&tid=t1&ts=100&tk=c9532aaf0ba46bbfa0843f1715bee6d3&m=1"));
  EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  EXPECT_FALSE(sent.header("Authorization"));
  EXPECT_EQ(sent.header("device-id"), QByteArray("dev-1"));
}

// Even an address on the shop API's own host gets no token.
TEST_F(ZuzuApiTest, NoCredentialsEvenUnderTheApiBaseUrl) {
  // A refresh token is set as well, so the client holds a full set of credentials while it calls
  // the shop API's own host.
  tokens->refresh = QStringLiteral("refresh-R");
  server.route("POST", "/mess", CannedResponse::json(200, R"({"status":"1"})"));
  ZuzuMessRequest mess;
  mess.content = QStringLiteral("Order confirmed");
  EXPECT_TRUE(runTask(zuzu.mess(mess.bindToken(QStringLiteral("k"), FixedClock(5'000'000)).toJson(),
                                server.baseUrl()))
                  .isSuccess());
  // A copy: requestsTo() returns a new list, and a reference into it would dangle.
  const std::vector<RecordedRequest> sentToMess = server.requestsTo("POST", "/mess");
  ASSERT_EQ(sentToMess.size(), 1u);
  const RecordedRequest& sent = sentToMess.back();
  EXPECT_FALSE(sent.header("Authorization"));
  // Form encoding turns the space into a plus sign. Only the start of the body is compared, as the
  // signed fields follow the last ampersand.
  EXPECT_TRUE(sent.body.startsWith("content=Order+confirmed&sender=ZELMORA&"));
}

// Tells a refusal by the service from an unreadable answer: status "0" returns a result whose
// isSuccess() is false, while a body of the wrong shape throws JsonError.
TEST_F(ZuzuApiTest, StatusAndAnswerShapes) {
  struct Case {
    const char* body;
    bool fails;
    bool success;
  };
  const std::vector<Case> cases = {
      {R"({"status":"1"})", false, true},
      {R"({"status":"0","message":"Not enough balance"})", false, false},
      {R"({"status":1})", true, false},  // a number is not the text "1"
      {R"(["1"])", true, false},
      {"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Each pass registers the same path again, so the newest answer has to replace the one before
    // it.
    service.route("POST", "/udeduct", CannedResponse::json(200, c.body));
    try {
      const ZuzuDeductRes res = runTask(zuzu.deduct(sampleDeduct().toJson(), service.baseUrl()));
      // Reached only when no exception was thrown, so a case that should fail is caught here
      // rather than passing unnoticed.
      EXPECT_FALSE(c.fails);
      EXPECT_EQ(res.isSuccess(), c.success);
    } catch (const JsonError& error) {
      EXPECT_TRUE(c.fails);
      // The error text has to name the call, so that a log shows which request got the bad answer.
      EXPECT_NE(std::string(error.what()).find("ZuzuApi.deduct"), std::string::npos);
    }
  }
  service.route("POST", "/fninf", CannedResponse::json(200, R"({"rd":5,"ver":"2.1"})"));
  const ZuzuInfo info = runTask(zuzu.getZuzuInfo(service.baseUrl()));
  // ver is compared as a Json value, not as a QString. The numeric rd beside it does not make the
  // decode fail.
  EXPECT_EQ(info.ver, Json("2.1"));
  EXPECT_TRUE(service.requestsTo("POST", "/fninf").back().body.isEmpty());
}

TEST_F(ZuzuApiTest, AddressesOtherThanHttpAreRefusedBeforeAnyRequest) {
  // In order: empty, two foreign schemes, no scheme, no host, user data before the host, and a
  // query. Each one must throw before a connection is opened.
  for (const char* address :
       {"", "ftp://127.0.0.1:81", "file:///etc/passwd", "127.0.0.1:81", "http://",
        "http://user:pw@127.0.0.1:81", "http://127.0.0.1:81?x=1"}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(runTask(zuzu.deduct(sampleDeduct().toJson(), QString::fromUtf8(address))),
                 ZuzuAddressError);
  }
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(server.requests().empty());
  // Despite the test's name, https passes the check too.
  EXPECT_NO_THROW(ZuzuApiImpl::checkAddress(QStringLiteral("https://10.0.0.2:81")));

  ZuzuApi::setZuzuUrl(QStringLiteral("10.0.0.2"), 81);
  EXPECT_EQ(ZuzuApi::zuzuUrl(), QString("http://10.0.0.2:81"));
  // The setter takes a host text with a path and a question mark without throwing; it is
  // checkAddress that refuses the resulting address.
  ZuzuApi::setZuzuUrl(QStringLiteral("evil.example/x?"), 81);
  EXPECT_THROW(ZuzuApiImpl::checkAddress(ZuzuApi::zuzuUrl()), ZuzuAddressError);
  // The address is static and outlives this test, so it is reset to keep later tests from seeing
  // it.
  ZuzuApi::setZuzuUrl(QString(), 0);
}

}  // namespace
