// A call stopped on purpose (a screen left, a payment the cashier stops) ends as cancelled:
// never as a time-out, logged at debug level only, and shown to nobody.
#include <gtest/gtest.h>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <functional>

#include "app/presentation/mixins/error_handler_mixin.h"
#include "tests/app/data/datasources/remote/network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

constexpr const char* kQuiet = "/api/v1/kiosk/quiet";

// The quiet route has an answer ready, but the server holds it back, so each call stays open until
// the test ends it. That leaves the cancel as the only thing that can finish the call.
class CancelTest : public NetworkFixture {
 protected:
  CancelTest() {
    server.route("GET", kQuiet, CannedResponse::json(200, R"({"data":"late"})"));
    // Without the hold the 200 could arrive before the cancel, and the call would succeed.
    server.hold("GET", kQuiet);
  }

  std::shared_ptr<HttpClient> client() {
    NetworkServices s = services();
    // The client gets a manager the test owns, so the abort case can find the open replies among
    // that manager's children.
    s.network = &manager_;
    return DioClient::setup(s);
  }

  QNetworkAccessManager manager_;
};

TEST_F(CancelTest, ACancelledCallEndsAsCancelledWhereverItWas) {
  const struct {
    const char* name;
    bool beforeSending;
    std::function<void(CancelToken&, QNetworkAccessManager&)> cancel;
  } cases[] = {
      {"before it is sent", true,
       [](CancelToken& token, QNetworkAccessManager&) { token.cancel(); }},
      {"on the wire", false, [](CancelToken& token, QNetworkAccessManager&) { token.cancel(); }},
      // What the network layer reports for any abort: not a time-out either.
      {"its reply aborted", false,
       [](CancelToken&, QNetworkAccessManager& manager) {
         for (auto* reply : manager.findChildren<QNetworkReply*>()) reply->abort();
       }},
  };
  auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts its own requests, so the ones from the case before must go first.
    server.clearRequests();
    auto token = std::make_shared<CancelToken>();
    HttpRequest call = request("GET", kQuiet);
    call.cancelToken = token;
    StdoutCapture capture;
    // Here the token is already cancelled when fetch() sees it.
    if (c.beforeSending) c.cancel(*token, manager_);
    auto outcome = start(http->fetch(call));
    if (!c.beforeSending) {
      // A held request proves that the call is on the wire; cancelling earlier would only repeat
      // the first case.
      ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 5000));
      c.cancel(*token, manager_);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 5000));
    std::exception_ptr failure;
    try {
      outcome->get();
      ADD_FAILURE() << "a cancelled call must not succeed";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::cancel) << error.message().toStdString();
      // Only the call cancelled before sending can be sure of this, so the other two cases leave
      // it unchecked.
      if (c.beforeSending) {
        EXPECT_FALSE(error.mayHaveReachedServer());
      }
      failure = std::current_exception();
    }
    // One request and no more for a call cut on the wire: a cancel must not be retried.
    EXPECT_EQ(server.countOf("GET", kQuiet), c.beforeSending ? 0 : 1);

    int shown = 0;
    int afterwards = 0;
    ErrorHandlerMixin().handleError(failure, std::nullopt,
                                    {.callback = [&](const QString&) { ++shown; },
                                     .additionalCallback = [&] { ++afterwards; }});
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(afterwards, 0);
    // The capture has run since before the fetch, so it covers both the client's lines and those
    // of handleError.
    const QByteArray log = capture.stop();
    EXPECT_FALSE(log.contains("Request failed")) << log.constData();
    EXPECT_FALSE(log.contains("No data from the server")) << log.constData();
    // Lets the held call go and holds the route again, because the next case waits for exactly one
    // held request.
    server.release("GET", kQuiet);
    server.hold("GET", kQuiet);
  }
  EXPECT_EQ(logouts, 0);
}

}  // namespace
