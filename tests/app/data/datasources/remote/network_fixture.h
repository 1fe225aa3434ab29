// Shared set-up of the network tests: the rig on 127.0.0.1, fake token storage and device
// facts, and the session signals counted.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/auth_interceptor.h"
#include "app/common/network/dio_client.h"
#include "app/common/network/network_session.h"
#include "tests/support/http_test_server.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

// Bodies of answers that carry no data of interest.
constexpr const char* kTrue = R"({"data":true,"isSuccess":true})";
constexpr const char* kObject = R"({"data":{},"isSuccess":true})";
constexpr const char* kList = R"({"data":[],"isSuccess":true})";

// Tokens held in memory. Tests set the public fields directly, which leaves the write lists alone,
// so those lists hold just what was stored through the interface, in order.
class FakeTokens : public zelmora::TokenStorage {
 public:
  std::optional<QString> access;
  std::optional<QString> refresh;
  QString device = QStringLiteral("dev-1");
  // Goes up even when there is no refresh token to return.
  int refreshReads = 0;
  std::vector<QString> accessWrites;
  std::vector<QString> refreshWrites;

  std::optional<QString> readAccessToken() override { return access; }
  std::optional<QString> readRefreshToken() override {
    ++refreshReads;
    return refresh;
  }
  // No co_await precedes the copies, so `token` is read while the caller's string still exists.
  QCoro::Task<> writeAccessToken(const QString& token) override {
    access = token;
    accessWrites.push_back(token);
    co_return;
  }
  QCoro::Task<> writeRefreshToken(const QString& token) override {
    refresh = token;
    refreshWrites.push_back(token);
    co_return;
  }
  QString deviceId() override { return device; }
};

// Setting ip or version to nullopt plays a device that cannot tell; the look-up is counted all the
// same.
class FakeDevice : public zelmora::DeviceLookup {
 public:
  std::optional<QString> ip = QStringLiteral("127.0.0.77");
  std::optional<QString> version = QStringLiteral("1.4.6.49");
  int ipLookups = 0;
  int versionLookups = 0;

  QCoro::Task<std::optional<QString>> wifiIp() override {
    ++ipLookups;
    co_return ip;
  }
  QCoro::Task<std::optional<QString>> appVersion() override {
    ++versionLookups;
    co_return version;
  }
};

// Everything the process writes to standard output while it lives (the logger's console).
class StdoutCapture {
 public:
  StdoutCapture() {
    // Text buffered before the capture must reach the real output first, or it would end up in the
    // file.
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(fileno(stdout));
    // The descriptor itself is redirected, so writers that bypass the stdio buffer are caught too.
    dup2(fileno(file_), fileno(stdout));
  }
  // Gives standard output back when a test leaves early through an exception or a failed ASSERT.
  ~StdoutCapture() { stop(); }
  // saved_ at -1 marks a finished capture, so a second call, the destructor's included, touches no
  // descriptor and returns the same text.
  QByteArray stop() {
    if (saved_ >= 0) {
      // Flushed while the descriptor still points at the file; after the switch the buffered tail
      // would go to the real output.
      std::fflush(stdout);
      dup2(saved_, fileno(stdout));
      close(saved_);
      saved_ = -1;
      // The redirected descriptor shared its offset with file_, which therefore stands at the end
      // of what was written.
      std::rewind(file_);
      char buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
      std::fclose(file_);
    }
    return text_;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  QByteArray text_;
};

class NetworkFixture : public ::testing::Test {
 protected:
  NetworkFixture() {
    session->onLogout([this] { ++logouts; });
    session->onRenewShift([this](const QString& code) { renewals.push_back(code); });
  }

  // Each call hands out the same shared pointers, so the clients of one test work on the same
  // tokens, session signals and auth state.
  zelmora::NetworkServices services() {
    return {.defaultBaseUrl = server.baseUrl(),
            .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
            .network = nullptr,
            .ssl = std::nullopt};
  }
  std::shared_ptr<zelmora::HttpClient> pos() { return zelmora::DioClient::setup(services()); }
  // The customer service's client as the API module builds it: renewed at the main host.
  std::shared_ptr<zelmora::HttpClient> crm(const QString& url) {
    return zelmora::DioClient::setup(services(), {.url = url, .renewAt = server.baseUrl()});
  }

  static zelmora::HttpRequest request(QByteArray method, QString path) {
    zelmora::HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    return r;
  }

  // Declared first, so it is destroyed after the other members here and after those of derived
  // fixtures, their clients included.
  HttpTestServer server;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  int logouts = 0;
  std::vector<QString> renewals;
};

// An inventory answer as the endpoint sends it: every object under "data" with the
// "__typename" its strict parse expects.
inline void addGqlTypenames(zelmora::Json& value) {
  // The name is added after the loop, as inserting during it could invalidate the iterators.
  // Scalars and null are left alone: {"a":[{"b":1},null]} gains a name on the outer object and on
  // the one in the list.
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) addGqlTypenames(member);
    if (!value.contains("__typename")) value["__typename"] = "T";
  } else if (value.is_array()) {
    for (zelmora::Json& element : value) addGqlTypenames(element);
  }
}

// Takes its own copy of the body because it edits it. Errors lie outside "data" and get no type
// names, null data stays null, and the status is 200 even when the body carries errors.
inline CannedResponse gqlAnswer(zelmora::Json body) {
  if (body.contains("data") && body["data"].is_object()) addGqlTypenames(body["data"]);
  return CannedResponse::json(200, QByteArray::fromStdString(zelmora::dumpJson(body)));
}

}  // namespace zelmora_test
