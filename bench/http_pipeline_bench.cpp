// One GET through the application's HTTP pipeline (interceptor chain: token and device headers,
// then the envelope decode of a REST operation) against a bare QNetworkAccessManager GET of the
// same URL on the same local server, in the same run. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <cstdio>
#include <map>
#include <string>

#include "app/common/network/app_http_overrides.h"
#include "app/common/network/dio_client.h"
#include "app/data/datasources/remote/auth_api.h"
#include "tests/support/http_test_server.h"

namespace {

using namespace zelmora;

constexpr const char* kPath = "/api/v1/auth/kiosk/profile";
const QByteArray kBody =
    R"({"data":{"user":{"id":"u1","firstname":"An","lastname":"Tran","role":"cashier"},"token":null},"errors":null,"isSuccess":true})";

// Tokens come from memory, so the pipeline's timing includes no storage access. Writes are
// dropped: a token written here would not be read back.
class MemoryTokens : public TokenStorage {
 public:
  std::optional<QString> readAccessToken() override { return QStringLiteral("access-token-1234"); }
  std::optional<QString> readRefreshToken() override { return QStringLiteral("refresh"); }
  QCoro::Task<> writeAccessToken(const QString&) override { co_return; }
  QCoro::Task<> writeRefreshToken(const QString&) override { co_return; }
  QString deviceId() override { return QStringLiteral("device-1"); }
};

// Both lookups complete without suspending, so they add no wait to a timed request.
class FixedDevice : public DeviceLookup {
 public:
  QCoro::Task<std::optional<QString>> wifiIp() override { co_return QStringLiteral("127.0.0.2"); }
  QCoro::Task<std::optional<QString>> appVersion() override {
    co_return QStringLiteral("1.4.6.49");
  }
};

// The server is declared first and so destroyed last, after the client and the API that were set
// up with its address.
struct Rig {
  zelmora_test::HttpTestServer server;
  std::shared_ptr<HttpClient> client;
  std::shared_ptr<AuthApiImpl> api;
  QUrl url;

  Rig() {
    server.route("GET", kPath, zelmora_test::CannedResponse::json(200, kBody));
    NetworkServices services{.defaultBaseUrl = server.baseUrl(),
                             .auth = {.tokens = std::make_shared<MemoryTokens>(),
                                      .device = std::make_shared<FixedDevice>(),
                                      .session = std::make_shared<SessionSignals>(),
                                      .shared = std::make_shared<AuthSharedState>()},
                             .network = nullptr,
                             .ssl = std::nullopt};
    // The API is built on this same client, so the fetch and REST cases share one pipeline and can
    // be compared with each other.
    client = DioClient::setup(services);
    api = std::make_shared<AuthApiImpl>(client);
    // The bare cases need the full URL. The pipeline request carries only kPath and gets its base
    // from defaultBaseUrl above.
    url = QUrl(server.baseUrl() + kPath);
  }
};

// Built on first use, inside a benchmark and so after main has created the QCoreApplication. Later
// cases reuse the same server and client.
Rig& rig() {
  static Rig r;
  return r;
}

// Turns one asynchronous request into a blocking step: start receives a callback that ends the
// wait, and it must call it exactly when its request is finished.
template <class Start>
void runOnce(Start&& start) {
  QEventLoop loop;
  bool done = false;
  start([&] {
    done = true;
    loop.quit();
  });
  // The callback may already have run inside start. Quitting a loop that is not yet running has no
  // effect, so entering it then would block forever.
  if (!done) loop.exec();
}

// quit is taken by value because the coroutine outlives the lambda that starts it; a reference
// would dangle after the first suspension.
QCoro::Task<> fetchThenQuit(std::function<void()> quit) {
  HttpRequest request;
  request.path = QString::fromLatin1(kPath);
  const HttpResponse response = co_await rig().client->fetch(std::move(request));
  benchmark::DoNotOptimize(response.body.size());
  quit();
}

QCoro::Task<> operationThenQuit(std::function<void()> quit) {
  const auto profile = co_await rig().api->getUserInfo();
  benchmark::DoNotOptimize(profile.isSuccess);
  quit();
}

void BM_BareNetworkAccessManager(benchmark::State& state) {
  QNetworkAccessManager* network = AppHttpOverrides::networkAccessManager();
  rig().server.clearRequests();
  for (auto _ : state) {
    runOnce([&](auto quit) {
      QNetworkRequest request(rig().url);
      // The same token that MemoryTokens gives the pipeline, written out by hand. The device
      // headers are not added here, so they count towards the pipeline's side of the ratio.
      request.setRawHeader("Authorization", "Bearer access-token-1234");
      QNetworkReply* reply = network->get(request);
      QObject::connect(reply, &QNetworkReply::finished, [reply, quit] {
        benchmark::DoNotOptimize(reply->readAll().size());
        // This runs inside the reply's own finished signal, so deletion is left to the event loop
        // rather than done while the signal is being emitted.
        reply->deleteLater();
        quit();
      });
    });
  }
}

// The same request sent as a custom "GET", as the pipeline sends every call (a GET may carry a
// body): whether the custom verb costs anything beside the plain get().
void BM_BareCustomGet(benchmark::State& state) {
  QNetworkAccessManager* network = AppHttpOverrides::networkAccessManager();
  rig().server.clearRequests();
  for (auto _ : state) {
    runOnce([&](auto quit) {
      QNetworkRequest request(rig().url);
      request.setRawHeader("Authorization", "Bearer access-token-1234");
      QNetworkReply* reply = network->sendCustomRequest(request, "GET");
      QObject::connect(reply, &QNetworkReply::finished, [reply, quit] {
        benchmark::DoNotOptimize(reply->readAll().size());
        reply->deleteLater();
        quit();
      });
    });
  }
}

// The task handles are kept until the case ends, so releasing them falls outside the timed loop.
// The vector grows by one entry per iteration.
void BM_PipelineFetch(benchmark::State& state) {
  std::vector<QCoro::Task<>> keep;
  rig().server.clearRequests();
  for (auto _ : state) runOnce([&](auto quit) { keep.push_back(fetchThenQuit(quit)); });
}

void BM_RestOperation(benchmark::State& state) {
  std::vector<QCoro::Task<>> keep;
  rig().server.clearRequests();
  for (auto _ : state) runOnce([&](auto quit) { keep.push_back(operationThenQuit(quit)); });
}

// MinTime(1.0) becomes part of the reported name as "/min_time:1.000". Finalize looks results up
// by that full name, so change both together.
BENCHMARK(BM_BareNetworkAccessManager)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareCustomGet)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PipelineFetch)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RestOperation)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps each case's time per iteration for Finalize, then lets the base class print its usual
  // table. All cases report microseconds, so the times divide directly.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A name that never ran reads as 0, so without the bare case no ratio is printed. If only
    // another case was filtered out, its ratio shows as 0.00. With 200 us bare and 260 us for the
    // fetch, the line reads 1.30.
    const double bare = times_["BM_BareNetworkAccessManager/min_time:1.000"];
    if (bare > 0) {
      std::printf("pipeline fetch / bare request: %.2f\n",
                  times_["BM_PipelineFetch/min_time:1.000"] / bare);
      std::printf("bare custom GET / bare request: %.2f\n",
                  times_["BM_BareCustomGet/min_time:1.000"] / bare);
      std::printf("REST operation (with envelope decode) / bare request: %.2f\n",
                  times_["BM_RestOperation/min_time:1.000"] / bare);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
