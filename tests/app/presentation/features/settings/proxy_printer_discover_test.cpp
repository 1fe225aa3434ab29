// Searching another station's shared printers: against a loopback HTTP server for the answers a
// relay may give, and against the relay server itself for the signed request.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/settings/bloc/proxy_printer_discover_cubit.h"
#include "printer_bridge/src/utils/relay_signature.h"
#include "tests/app/data/printer_proxy/relay_test_support.h"
#include "tests/support/http_test_server.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using Status = ProxyPrinterDiscoverStatus;
namespace sig = printer_bridge::relay_signature;

// Runs printer searches to their end and checks the state the cubit is left in, first with canned
// answers and then with a running relay. The search() helpers of both fixtures block until
// discover() has finished, so a test reads a settled state; the newest-search test drives the
// coroutines itself to keep two open at once. Requests are signed through a shared key provider,
// so a SharingKey has to be alive while a signed search runs. The relay fixture holds no key of
// its own, which lets its tests choose between the right key, a wrong one and none.
QString pdq(const char* text) {
  return QString::fromUtf8(text);
}

// Signs as this station does while the test runs; unset again after.
class SharingKey {
 public:
  explicit SharingKey(std::optional<QByteArray> key) {
    // The lambda keeps its own copy of the key, so the provider outlives the constructor argument.
    // An empty optional stands for a station without a key.
    sig::setShopKeyProvider([key] { return key; });
  }
  ~SharingKey() { sig::setShopKeyProvider({}); }
};

class ProxyPrinterDiscoverTest : public ::testing::Test {
 protected:
  // Builds a new cubit for each call, so no status or printer list from an earlier search can
  // reach the result. The state is returned by value because the cubit goes out of scope here.
  ProxyPrinterDiscoverState search(quint16 port, const QString& host = pdq("127.0.0.1")) {
    auto cubit = std::make_shared<ProxyPrinterDiscoverCubit>(ProxyPrinterDiscoverDeps{port});
    zelmora_test::runTask(cubit->discover(host));
    return cubit->state();
  }

  SharingKey key{test::kShopKey};
  zelmora_test::HttpTestServer server;
};

TEST_F(ProxyPrinterDiscoverTest, ReadsWhatTheRelayAnswers) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    Status expected;
    size_t printers;
  };
  // An element that is not an object is passed over, but an object with a missing id or a mistyped
  // name fails the whole answer: [{"id":"a"}, {"name":"b"}] gives an error with 0 printers, not a
  // list of one.
  const Case cases[] = {
      {"not found", 404, "{}", Status::error, 0},
      {"an empty list", 200, "[]", Status::loaded, 0},
      {"an object", 200, R"({"id":"a"})", Status::error, 0},
      {"a number is skipped", 200, R"([1, {"id":"a"}])", Status::loaded, 1},
      {"an element without an id", 200, R"([{"id":"a"}, {"name":"b"}])", Status::error, 0},
      {"a name that is no text", 200, R"([{"id":"a","name":5}])", Status::error, 0},
      {"not JSON", 200, "[{", Status::error, 0},
      {"not UTF-8", 200, "[\"\xff\"]", Status::error, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.route("GET", "/printers", zelmora_test::CannedResponse::json(c.status, c.body));
    const ProxyPrinterDiscoverState state = search(server.port());
    EXPECT_EQ(state.status, c.expected);
    EXPECT_EQ(state.printers.size(), c.printers);
    EXPECT_EQ(state.hostIp, pdq("127.0.0.1"));
    // A refusal is kept apart from a plain error: a 404 or a broken body leaves it unset.
    EXPECT_EQ(state.refusal, std::nullopt);
  }
  // Every search was signed with the sharing key.
  for (const auto& request : server.requestsTo("GET", "/printers")) {
    // Presence is enough here, since the canned server does not judge the signature; the relay
    // tests below do.
    EXPECT_TRUE(request.header("X-Relay-Time").has_value());
    EXPECT_TRUE(request.header("X-Relay-Signature").has_value());
  }
}

TEST_F(ProxyPrinterDiscoverTest, ValuesMatchByExactNameWithTheirDefaults) {
  server.route("GET", "/printers", zelmora_test::CannedResponse::json(200, R"([
    {"id":"a","paperSize":"mm58","mode":"RECEIPT","billTypes":["customer_receipt","fax"]},
    {"id":"b","name":"Bar","type":"tcp","deviceType":"dot_matrix","mode":"label",
     "modelName":"TM","modelSeries":"T8","billTypes":null}])"));
  const ProxyPrinterDiscoverState state = search(server.port());
  ASSERT_EQ(state.status, Status::loaded);
  ASSERT_EQ(state.printers.size(), 2u);
  const RemotePrinterInfo& a = state.printers[0];
  EXPECT_EQ(a.paperSize, DevicePaperSize::mm58);
  EXPECT_EQ(a.mode, DevicePrinterMode::receipt);
  // An unknown bill type such as "fax" is dropped without failing the printer or the types beside
  // it.
  EXPECT_EQ(a.billTypes, (std::vector<BillType>{BillType::customer_receipt}));
  // A missing name stays unset, while a missing type reads as an empty string.
  EXPECT_EQ(a.name, std::nullopt);
  EXPECT_EQ(a.type, QString());
  const RemotePrinterInfo& b = state.printers[1];
  EXPECT_EQ(b.name, pdq("Bar"));
  EXPECT_EQ(b.paperSize, DevicePaperSize::mm80);  // the relay's default, not the station's
  EXPECT_EQ(b.deviceType, POSDeviceType::dot_matrix);
  EXPECT_EQ(b.mode, DevicePrinterMode::label);
  EXPECT_EQ(b.modelSeries, pdq("T8"));
  // A null list counts as no bill types and is not an error.
  EXPECT_TRUE(b.billTypes.empty());
}

TEST_F(ProxyPrinterDiscoverTest, AnAddressThatIsMoreThanAHostSendsNothing) {
  // The route would answer with an empty list, so a request that slipped out would end as loaded
  // and show up in the status as well as in the request log.
  server.route("GET", "/printers", zelmora_test::CannedResponse::json(200, "[]"));
  for (const char* host : {"127.0.0.1/x", "http://127.0.0.1", "127.0.0.1:80", "staff@127.0.0.1",
                           "127.0.0", "", "127.0.0.1 ", "a..b", "127.0.0.1?x"}) {
    SCOPED_TRACE(host);
    const ProxyPrinterDiscoverState state = search(server.port(), pdq(host));
    EXPECT_EQ(state.status, Status::error);
    // The refused text is kept exactly as given, even when it is empty or ends in a blank.
    EXPECT_EQ(state.hostIp, pdq(host));
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(ProxyPrinterDiscoverCubit::isRelayHost(pdq("pos-2.local")));
  EXPECT_TRUE(ProxyPrinterDiscoverCubit::isRelayHost(pdq("192.168.1.20")));
}

TEST_F(ProxyPrinterDiscoverTest, TheNewestSearchDecides) {
  int asked = 0;
  server.route("GET", "/printers", [&asked](const zelmora_test::RecordedRequest&) {
    // The first search's answer comes last.
    return ++asked == 1 ? zelmora_test::CannedResponse::json(200, R"([{"id":"old"}])").after(300)
                        : zelmora_test::CannedResponse::json(200, R"([{"id":"new"}])");
  });
  auto cubit = std::make_shared<ProxyPrinterDiscoverCubit>(ProxyPrinterDiscoverDeps{server.port()});
  int done = 0;
  // The host is taken by value so that it lives in the coroutine's frame across the suspension.
  // The lambda itself must outlive both tasks, because its captures are reached through it.
  auto run = [&](QString host) -> QCoro::Task<> {
    co_await cubit->discover(host);
    ++done;
  };
  auto first = run(pdq("127.0.0.1"));
  // The second search may start only once the first has reached the server; otherwise the delayed
  // answer could go to the wrong one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 5000));
  auto second = run(pdq("127.0.0.1"));
  // Both calls have to end before the check, so that the late "old" answer has had its chance to
  // overwrite "new".
  ASSERT_TRUE(QTest::qWaitFor([&] { return done == 2; }, 10000));
  ASSERT_EQ(cubit->state().status, Status::loaded);
  ASSERT_EQ(cubit->state().printers.size(), 1u);
  EXPECT_EQ(cubit->state().printers.front().id, pdq("new"));
}

TEST_F(ProxyPrinterDiscoverTest, AHostThatDoesNotAnswerIsAnErrorAfterFiveSeconds) {
  QTcpServer silent;  // takes the connection and says nothing
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QElapsedTimer clock;
  clock.start();
  const ProxyPrinterDiscoverState state = search(silent.serverPort());
  EXPECT_EQ(state.status, Status::error);
  // The lower bound shows that the search really waited and was not turned away at once; it leaves
  // half a second of slack below the limit, and the upper bound leaves room for a slow machine.
  EXPECT_GE(clock.elapsed(), 4500);
  EXPECT_LT(clock.elapsed(), 15000);
}

class ProxyPrinterDiscoverRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    POSPrinterDevice shared;
    shared.id = pdq("p1");
    shared.name = pdq("Quầy");
    shared.ip = pdq("127.0.0.1");
    shared.port = 9;
    shared.paperSize = DevicePaperSize::mm58;
    shared.billTypes = {BillType::customer_receipt};
    // The second station differs from the first in its id alone, so a result of one printer can
    // come only from the sharing list set below.
    POSPrinterDevice other = shared;
    other.id = pdq("p2");
    rig.stations = {shared, other};
    rig.shared = {pdq("p1")};
    rig.start();
    // A fatal failure in SetUp keeps the test body from running against a relay that never
    // started.
    ASSERT_EQ(rig.server->status(), ProxyPrintServerStatus::running);
  }

  ProxyPrinterDiscoverState search() {
    auto cubit = std::make_shared<ProxyPrinterDiscoverCubit>(ProxyPrinterDiscoverDeps{rig.port()});
    zelmora_test::runTask(cubit->discover(pdq("127.0.0.1")));
    return cubit->state();
  }

  test::RelayRig rig;
};

TEST_F(ProxyPrinterDiscoverRelayTest, ASignedSearchListsTheSharedPrinters) {
  const SharingKey key{test::kShopKey};
  const ProxyPrinterDiscoverState state = search();
  ASSERT_EQ(state.status, Status::loaded);
  ASSERT_EQ(state.printers.size(), 1u);
  EXPECT_EQ(state.printers.front().id, pdq("p1"));
  EXPECT_EQ(state.printers.front().name, pdq("Quầy"));
  // A missing paper size would read as mm80, so mm58 shows that the relay's own value came
  // through.
  EXPECT_EQ(state.printers.front().paperSize, DevicePaperSize::mm58);
}

TEST_F(ProxyPrinterDiscoverRelayTest, AnUnsignedOrWronglySignedSearchIsRefused) {
  for (const std::optional<QByteArray>& key :
       {std::optional<QByteArray>(), std::optional(QByteArray(32, '\x01'))}) {
    SCOPED_TRACE(key ? "wrong key" : "no key");
    // Scoped to one pass of the loop, so the provider is unset again before the next key is tried.
    const SharingKey sharing{key};
    const ProxyPrinterDiscoverState state = search();
    EXPECT_EQ(state.status, Status::error);
    EXPECT_TRUE(state.printers.empty());
    // Unlike the other errors, this one carries a text for the user, which tells a key mismatch
    // from a relay that cannot be reached.
    EXPECT_EQ(state.refusal, t().setting().sharingKeyWrong());
  }
}

}  // namespace
}  // namespace zelmora
