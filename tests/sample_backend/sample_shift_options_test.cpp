// The options of the sample shop's program: --open-shift, --new-shift and --cash-safe, as
// scripts/run passes them, and the customer service's --crm and --crm-metrics-delay, seen
// through its HTTP answers on 127.0.0.1.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <memory>

#include "app/common/json/json_codec.h"
#include "tests/support/test_paths.h"

namespace {

using zelmora::Json;
using namespace Qt::Literals::StringLiterals;

// Starts the sample backend as a child process with the options under test and checks their effect
// through its HTTP answers, its log or its exit code. ShopProcess owns the child and gathers its
// output. port() has to run first, because it waits for the ready line and collects the text that
// crmPort() later searches. call() then turns an answer into JSON, and signIn() supplies the token
// that the customer requests carry.
const QString kProgram = zelmora_test::binPath(u"sample_backend");

// One run of the program, from construction to destruction. The text read from standard output
// stays in out_, which port(), crmPort() and log() share.
class ShopProcess {
 public:
  // Port 0 lets the system choose a free port, so runs do not collide; the real number is learnt
  // from the output. The test's options go after the fixed ones.
  explicit ShopProcess(const QStringList& options) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's temporary files land in a directory of its own, removed together with this
    // object.
    env.insert(QStringLiteral("TMPDIR"), tmp_.path());
    process_.setProcessEnvironment(env);
    process_.start(kProgram, QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                         QStringLiteral("--no-broker")} +
                                 options);
  }
  // Asks the child to end, kills it after five seconds, and waits again so that it is gone before
  // its directory is removed. For a child that has already exited, the waits return at once and
  // kill() has no effect.
  ~ShopProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  // The port once ready; 0 when the program said no such thing within the bound.
  quint16 port() {
    const QRegularExpression ready(QStringLiteral("ready: http://127\\.0\\.0\\.1:(\\d+)"));
    (void)QTest::qWaitFor(
        [&] {
          // Reading drains the process buffer and the ready line may arrive in pieces, so the text
          // is appended and the whole of it searched again.
          out_ += QString::fromUtf8(process_.readAllStandardOutput());
          // An exit ends the wait early: a program that refuses its options does not cost the full
          // 20 seconds.
          return ready.match(out_).hasMatch() || process_.state() == QProcess::NotRunning;
        },
        20000);
    const auto match = ready.match(out_);
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
  }
  // The customer service's port, announced before the shop is ready; 0 without one.
  quint16 crmPort() const {
    // Searches what port() has already collected and reads nothing itself, so it gives 0 when
    // called before port().
    const QRegularExpression ready(
        QStringLiteral("customer service ready at http://127\\.0\\.0\\.1:(\\d+)"));
    const auto match = ready.match(out_);
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
  }
  // What it logged so far.
  QString log() {
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    // Standard error is drained here and not kept in out_, so a second call returns just what was
    // written to it since the first.
    return out_ + QString::fromUtf8(process_.readAllStandardError());
  }
  // Gives -1 when the program is still running after 20 seconds, which tells a program that
  // accepted its options from one that refused them.
  int exitCode() {
    process_.waitForFinished(20000);
    return process_.state() == QProcess::NotRunning ? process_.exitCode() : -1;
  }

 private:
  // Declared before process_ and so destroyed after it: the directory outlives the child that
  // writes there.
  QTemporaryDir tmp_;
  QProcess process_;
  QString out_;
};

// The answer's body read as JSON; null when there was none within the bound.
Json call(QNetworkAccessManager& network, quint16 port, const char* method, const QString& path,
          const QByteArray& token = {}, const Json& body = nullptr) {
  // The path is filled in last, so a percent sign in it is not taken for a placeholder. It may
  // carry a query string.
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
  // Shorter than the 15 second wait below, so a stalled transfer normally ends as a finished reply
  // with an error.
  request.setTransferTimeout(10000);
  std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(
      request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump())));
  if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000)) return nullptr;
  // The HTTP status is not looked at: an error answer with a JSON body is returned like any other,
  // while an empty or non-JSON body gives null.
  try {
    return zelmora::parseJson(reply->readAll().toStdString());
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The option is given twice, once with a shop's id and once with a shop's name, and both shops
// must then have an open shift.
TEST(SampleShopShiftOptions, OpenShiftNewShiftAndCashSafe) {
  ShopProcess shop({QStringLiteral("--open-shift"), QStringLiteral("shop-sf"),
                    QStringLiteral("--open-shift"), QStringLiteral("Zel Café Nguyễn Huệ"),
                    QStringLiteral("--new-shift"), QStringLiteral("--cash-safe"),
                    QStringLiteral("off"), QStringLiteral("--shop"), QStringLiteral("shop-sf")});
  const quint16 port = shop.port();
  ASSERT_NE(port, 0);
  QNetworkAccessManager network;
  const Json config = call(network, port, "GET", QStringLiteral("/releases/config.json"));
  EXPECT_EQ(config["featureConfig"]["shift"]["newShift"], true);

  for (const char* shopId : {"shop-sf", "shop-hcm"}) {
    SCOPED_TRACE(shopId);
    const Json login =
        call(network, port, "POST", QStringLiteral("/api/v1/auth/kiosk/select-shop"), {},
             {{"brandCode", "ZELCAFE"},
              {"phoneNumber", "0901000002"},
              {"password", "222222"},
              {"shopId", shopId}});
    const QByteArray token = QByteArray::fromStdString(login["data"].value("token", std::string()));
    ASSERT_FALSE(token.isEmpty());
    const Json shift =
        call(network, port, "GET", QStringLiteral("/api/v1/kiosk/management/shift/summary"), token);
    ASSERT_TRUE(shift["data"].is_object()) << shift.dump();
    EXPECT_EQ(shift["data"]["employee"]["id"], "user-cashier");
    // Amounts are in hundredths: 10000 is 100.00 dollars and 100000000 is 1,000,000 dong.
    // Comparing with a std::string compares the text, not the pointers.
    EXPECT_EQ(shift["data"]["startingCash"], shopId == std::string("shop-sf") ? 10000 : 100000000);
    EXPECT_GT(shift["data"]["soldOrders"].get<int>(), 0) << "today's orders are its sales";
    const Json safe =
        call(network, port, "GET",
             QStringLiteral("/api/v1/kiosk/management/shift/cash-safe-setting"), token);
    EXPECT_EQ(safe["data"]["isActive"], false);
  }
}

// Signs the cashier in to the given shop. An answer without a token gives an empty array, which
// the caller has to check.
QByteArray signIn(QNetworkAccessManager& network, quint16 port, const char* shopId) {
  const Json login =
      call(network, port, "POST", QStringLiteral("/api/v1/auth/kiosk/select-shop"), {},
           {{"brandCode", "ZELCAFE"},
            {"phoneNumber", "0901000002"},
            {"password", "222222"},
            {"shopId", shopId}});
  return QByteArray::fromStdString(login["data"].value("token", std::string()));
}

TEST(SampleShopCustomerOptions, TheCustomerServiceItsSwitchAndTheHeldMetrics) {
  QNetworkAccessManager network;
  {
    // Without options the customer service is off. The inner block ends this run before the next
    // one starts.
    ShopProcess plain({});
    const quint16 port = plain.port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(
        call(network, port, "GET", QStringLiteral("/releases/config.json"))["featureConfig"]["crm"],
        false);
  }
  ShopProcess shop(
      {QStringLiteral("--crm"), QStringLiteral("--crm-metrics-delay"), QStringLiteral("1500")});
  // port() comes before crmPort(), which finds its line in the text that port() gathered.
  const quint16 port = shop.port();
  const quint16 crmPort = shop.crmPort();
  ASSERT_NE(port, 0);
  ASSERT_NE(crmPort, 0);
  ASSERT_NE(crmPort, port);
  EXPECT_EQ(
      call(network, port, "GET", QStringLiteral("/releases/config.json"))["featureConfig"]["crm"],
      true);
  const QByteArray token = signIn(network, port, "shop-sf");
  ASSERT_FALSE(token.isEmpty());
  // The same token on both hosts; each summary is its own record.
  const Json totals =
      call(network, crmPort, "GET", QStringLiteral("/api/v1/kiosk/customers/summary"), token);
  EXPECT_EQ(totals["data"]["totalCustomers"], 28);
  const Json figures =
      call(network, port, "GET", QStringLiteral("/api/v1/kiosk/customers/summary?phone=0912345678"),
           token);
  EXPECT_GE(figures["data"]["orderCount"].get<int>(), 7);

  QElapsedTimer held;
  held.start();
  const Json metrics =
      call(network, port, "POST", QStringLiteral("/api/v1/kiosk/customers/query-metrics"), token,
           {{"filters",
             Json::array({{{"field", "phone"}, {"operator", "in"}, {"values", {"0912345678"}}}})}});
  // The delay is a lower bound on the answer's time. The clock was started before the request was
  // sent, so the whole hold falls inside the measurement.
  EXPECT_GE(held.elapsed(), 1500);
  EXPECT_EQ(metrics["data"].size(), 1u);
  // Other answers are not held.
  held.restart();
  (void)call(network, port, "GET", QStringLiteral("/api/v1/kiosk/customers?pageSize=1"), token);
  EXPECT_LT(held.elapsed(), 1500);
  // Method, path and status only: nothing of a customer in the log.
  const QString log = shop.log();
  EXPECT_TRUE(log.contains(u"HTTP crm GET /api/v1/kiosk/customers/summary -> 200"_s))
      << log.toStdString();
  // The number was sent in a query string and in a request body, so its absence shows that neither
  // reaches the log.
  EXPECT_FALSE(log.contains(u"0912345678"_s));
}

TEST(SampleShopShiftOptions, AnUnknownShopOrValueIsRefused) {
  for (const QStringList& options :
       {QStringList{QStringLiteral("--open-shift"), QStringLiteral("shop-none")},
        QStringList{QStringLiteral("--cash-safe"), QStringLiteral("maybe")}}) {
    SCOPED_TRACE(options.join(u' ').toStdString());
    // port() is not called, since no ready line is expected; exitCode() does the waiting.
    ShopProcess shop(options);
    EXPECT_EQ(shop.exitCode(), 2);
  }
}

}  // namespace
