// The relay client against an HTTP server on 127.0.0.1 that plays the relay.

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>

#include <set>

#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_bridge/src/connectors/proxy_connector.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "printer_bridge/src/utils/status_error_hook.h"
#include "tests/printer_bridge/printer_test_util.h"
#include "tests/support/http_test_server.h"

namespace printer_bridge {
namespace {

using printer_test::run;
using zelmora_test::CannedResponse;
using zelmora_test::HttpTestServer;
using zelmora_test::RecordedRequest;

// Every test uses the same printer id, st-far, which is the value the checks of the X-Printer-Id
// header and of the signed fields count on. Only the port differs, because the test server chooses
// its own.
DeviceConnectorPtr relayAt(quint16 port) {
  return std::make_shared<ProxyPrinterDeviceConnector>(
      QStringLiteral("Bar"), QStringLiteral("127.0.0.1"), port, QStringLiteral("st-far"));
}

// Both parts of this answer matter to connect: the connection test varies the status code and the
// service name one at a time, and either change alone must make it fail.
CannedResponse healthy() {
  return CannedResponse::json(200, R"({"ok":true,"service":"pos-proxy"})");
}

// Each test gets its own relay that already passes the health check, so a test only has to route
// /print. The status hook and the key provider are set through free functions and would outlive
// the fixture, so TearDown clears both; otherwise a later test would sign its jobs or throw the
// wrong exception type.
class ProxyConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override { relay.route("GET", "/health", healthy()); }
  void TearDown() override {
    setStatusErrorHook({});
    relay_signature::setShopKeyProvider({});
  }

  // Connects, buffers `bytes` and delivers them; the delivery's error goes on.
  bool deliver(const QByteArray& bytes) {
    // Connect and send must succeed even in tests whose delivery fails, since send only buffers
    // and the POST goes out in disconnect. An exception from there is rethrown by run and reaches
    // the caller with its type intact.
    ProxyPrinterConnector connector;
    EXPECT_TRUE(run(connector.connect(relayAt(relay.port()))));
    EXPECT_TRUE(run(connector.send(bytes)));
    return run(connector.disconnect());
  }

  HttpTestServer relay;
};

TEST_F(ProxyConnectorTest, ConnectsOnlyToAHealthyRelay) {
  struct Case {
    const char* what;
    CannedResponse health;
    bool healthy;
  };
  // Each bad answer breaks one thing: the 500 carries the right body and the "web" answer has the
  // right status, so neither check can stand in for the other.
  const Case cases[] = {
      {"the relay", healthy(), true},
      {"another service", CannedResponse::json(200, R"({"ok":true,"service":"web"})"), false},
      {"an error status", CannedResponse::json(500, R"({"ok":true,"service":"pos-proxy"})"), false},
      {"not JSON", CannedResponse::json(200, "pos-proxy"), false},
      {"no answer", CannedResponse{200, {}, {}, 0, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This takes the place of the healthy route from SetUp, so the next connect sees the answer of
    // this case.
    relay.route("GET", "/health", c.health);
    ProxyPrinterConnector connector;
    EXPECT_EQ(run(connector.connect(relayAt(relay.port()))), c.healthy);
    EXPECT_EQ(run(connector.send("x")), c.healthy) << "nothing is buffered before a connect";
  }
  quint16 closedPort = 0;
  {
    // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
    // block, so nothing is listening when the connector tries that number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  ProxyPrinterConnector connector;
  EXPECT_FALSE(run(connector.connect(relayAt(closedPort))));
}

TEST_F(ProxyConnectorTest, ASessionWithoutPrintingStillSendsItsInitialiseCommand) {
  relay.route("POST", "/print", CannedResponse::json(200, R"({"ok":true,"status":"ready"})"));
  const CapabilityProfile profile = run(CapabilityProfile::load());
  PrinterManager session(PaperSize::mm80, profile);
  ASSERT_TRUE(
      run(session.connect(relayAt(relay.port()), std::make_unique<ProxyPrinterConnector>())));
  EXPECT_TRUE(run(session.disconnect()));
  const auto posts = relay.requestsTo("POST", "/print");
  ASSERT_EQ(posts.size(), 1u);
  // The expected bytes come from a fresh Generator of the same paper size. The literal ESC @ check
  // below is independent of it, so a change in the generator cannot slip through on both sides.
  Generator generator(PaperSize::mm80);
  EXPECT_EQ(posts[0].body.toHex(' '), generator.reset().toHex(' '));
  EXPECT_TRUE(posts[0].body.startsWith("\x1b\x40"));
  EXPECT_EQ(posts[0].header("X-Printer-Id"), QByteArray("st-far"));
  EXPECT_EQ(posts[0].header("Content-Type"), QByteArray("application/octet-stream"));
}

TEST_F(ProxyConnectorTest, RetriesAResetDeliveryOnceUnderTheSameJobId) {
  // The postfix increment makes the first POST see 0 and get the reset, while the second sees 1
  // and is accepted.
  int answered = 0;
  relay.route("POST", "/print", [&answered](const RecordedRequest&) {
    if (answered++ == 0) return CannedResponse{200, {}, {}, 0, true};
    return CannedResponse::json(200, R"({"ok":true,"status":"ready"})");
  });
  EXPECT_TRUE(deliver("JOB"));
  const auto posts = relay.requestsTo("POST", "/print");
  ASSERT_EQ(posts.size(), 2u);
  // A reset does not tell the sender whether the job was already taken, so the repeat has to carry
  // the same id to be recognisable as the same job.
  EXPECT_EQ(posts[0].header("X-Job-Id"), posts[1].header("X-Job-Id"));
  EXPECT_EQ(posts[1].body, QByteArray("JOB"));
}

// A type of its own lets the catch below tell the hook's exception from the connector's
// ProxyPrinterStatusException.
struct HookError : std::runtime_error {
  explicit HookError(PrinterStatus s) : std::runtime_error("hook"), status(s) {}
  PrinterStatus status;
};

TEST_F(ProxyConnectorTest, JudgesTheRelaysAnswer) {
  struct Case {
    const char* what;
    CannedResponse answer;
    // Compared as a prefix, because the text after "network error: " depends on the network stack.
    const char* flushStatus;  // null: not a ProxyFlushException
    // Any HTTP answer, even a 503, is final after one POST; only the reset is tried again, which
    // makes two.
    int posts;
  };
  const CannedResponse reset{200, {}, {}, 0, true};
  const Case cases[] = {
      {"refused without a status", CannedResponse::json(200, R"({"ok":false})"), "rejected by host",
       1},
      {"refused with its status",
       CannedResponse::json(200, R"({"ok":false,"status":"connectFailed"})"), "connectFailed", 1},
      {"not JSON", CannedResponse::json(200, "ok"), "malformed response", 1},
      {"bad request", CannedResponse::json(400, R"({"ok":false})"), "http 400", 1},
      {"unknown printer", CannedResponse::json(404, R"({"ok":false})"), "http 404", 1},
      {"too large", CannedResponse::json(413, R"({"ok":false})"), "http 413", 1},
      {"busy", CannedResponse::json(503, R"({"ok":false})"), "http 503", 1},
      {"two resets", reset, "network error: ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the counts would add up over the cases, and the second would see 2 posts
    // instead of 1.
    relay.clearRequests();
    relay.route("POST", "/print", c.answer);
    try {
      deliver("J");
      // Unlike FAIL, this records the failure without returning, so the remaining cases still run.
      ADD_FAILURE() << "delivered";
    } catch (const ProxyFlushException& e) {
      EXPECT_TRUE(e.status().startsWith(QString::fromUtf8(c.flushStatus))) << e.what();
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("ProxyFlushException(%1)").arg(e.status()));
    }
    EXPECT_EQ(relay.countOf("POST", "/print"), c.posts);
  }

  // paperOut is a PrinterStatus name, so the error carries the enum value, whereas connectFailed
  // above stayed plain text in a ProxyFlushException. The route stays in place for the hook check
  // that follows.
  relay.route("POST", "/print", CannedResponse::json(200, R"({"ok":false,"status":"paperOut"})"));
  try {
    deliver("J");
    ADD_FAILURE() << "delivered";
  } catch (const ProxyPrinterStatusException& e) {
    EXPECT_EQ(e.status(), PrinterStatus::paperOut);
    EXPECT_STREQ(e.what(), "ProxyPrinterStatusException(paperOut)");
  }
  // With a hook set, the same paperOut answer must raise the exception the hook builds instead of
  // the connector's own.
  setStatusErrorHook([](PrinterStatus s) { return std::make_exception_ptr(HookError(s)); });
  try {
    deliver("J");
    ADD_FAILURE() << "delivered";
  } catch (const HookError& e) {
    EXPECT_EQ(e.status, PrinterStatus::paperOut);
  }
}

TEST_F(ProxyConnectorTest, SignsEveryDeliveryWithTheShopKey) {
  const QByteArray key(32, '\x07');
  relay_signature::setShopKeyProvider([key] { return std::optional<QByteArray>(key); });
  relay.route("POST", "/print", CannedResponse::json(200, R"({"ok":true,"status":"ready"})"));
  EXPECT_TRUE(deliver("SIGNED"));
  const RecordedRequest post = relay.requestsTo("POST", "/print").at(0);
  // The job id, time and body are taken from the request as received, so the signature is checked
  // against what really crossed the wire. A missing time header becomes 0, which is far too old to
  // verify.
  relay_signature::SignedFields fields{"POST",
                                       "/print",
                                       "st-far",
                                       post.header("X-Job-Id").value_or(QByteArray()),
                                       post.header("X-Relay-Time").value_or("0").toLongLong(),
                                       post.body};
  EXPECT_TRUE(relay_signature::verify(key, fields, post.header("X-Relay-Signature").value_or(""),
                                      QDateTime::currentSecsSinceEpoch()));
  EXPECT_FALSE(relay.requestsTo("GET", "/health").at(0).header("X-Relay-Signature"))
      << "the health check is not signed";
}

TEST(RelaySignature, RefusesWrongKeysStaleTimesAndChangedBodies) {
  const QByteArray key(32, '\x11');
  const relay_signature::SignedFields fields{"POST", "/print", "p1", "j1", 1'000'000, "BODY"};
  const QByteArray signature = relay_signature::sign(key, fields);
  EXPECT_EQ(signature.size(), 64);
  // The limit is inclusive: a signature made at 1,000,000 still holds at 1,000,600 and is refused
  // one second later. The checks below use the signing time itself, so age cannot be what makes
  // them fail.
  EXPECT_TRUE(relay_signature::verify(key, fields, signature, 1'000'000 + 600));
  EXPECT_FALSE(relay_signature::verify(key, fields, signature, 1'000'000 + 601));
  EXPECT_FALSE(relay_signature::verify(QByteArray(32, '\x12'), fields, signature, 1'000'000));
  relay_signature::SignedFields changed = fields;
  changed.body = "BODY!";
  EXPECT_FALSE(relay_signature::verify(key, changed, signature, 1'000'000));
  EXPECT_FALSE(relay_signature::verify({}, fields, signature, 1'000'000)) << "no key, no match";
  EXPECT_NE(relay_signature::newKey(), relay_signature::newKey());
  EXPECT_EQ(relay_signature::newKey().size(), 32);
}

TEST(ProxyJobIds, DifferWithinOneMicrosecond) {
  const QRegularExpression form(QStringLiteral("^\\d{16}-\\d+-[0-9a-f]{6}$"));
  std::set<QString> seen;
  for (int i = 0; i < 1000; ++i) {
    const QString id = ProxyPrinterConnector::newJobId();
    EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    // Sections 0 to 1 turn "1700000000000000-5-0a1b2c" into "1700000000000000-5". Dropping the hex
    // tail means the ids must differ without its help, and the set would shrink below 1000 on any
    // repeat.
    seen.insert(id.section(QLatin1Char('-'), 0, 1));  // time and counter alone
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(ProxyPrintProtocol, ReadsStatusNames) {
  EXPECT_EQ(ProxyPrintProtocol::statusFromWire(QStringLiteral("coverOpen")),
            PrinterStatus::coverOpen);
  // A name outside the enum and a missing status both end as unknown rather than as an error.
  EXPECT_EQ(ProxyPrintProtocol::statusFromWire(QStringLiteral("jammed")), PrinterStatus::unknown);
  EXPECT_EQ(ProxyPrintProtocol::statusFromWire(std::nullopt), PrinterStatus::unknown);
}

}  // namespace
}  // namespace printer_bridge
